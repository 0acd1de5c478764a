// The per-track check of a conversion run.
#include "engine/trackverify.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/trackaudio.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"

#include <algorithm>
#include <cstdint>

// A track's frames into its checksums and on into the image's CRC part. The image's part takes
// exactly the track's frames in the Copy CRC's mode, so where there is one it is the Copy CRC.
class TTrackVerify::TTee final : public TCrc32Base {
public:
  TTee(const TTrackChecksumSpan &span, int crcMode, TCrc32Base *image)
      : Sums(span, crcMode, image == nullptr), Image(image) {}

  void Update(const void *data, std::size_t size) override {
    Sums.Update(data, size);
    if (Image != nullptr)
      Image->Update(data, size);
  }
  void UpdateByte(std::uint8_t byte) override { Update(&byte, 1); }

  std::uint32_t CopyCrc() const { return Image != nullptr ? Image->GetValue() : Sums.CopyCrc(); }

  TTrackChecksums Sums;
  TCrc32Base *Image;
};

namespace {

// The frames of the track at index as the disc's table of contents counts them, from its INDEX 01
// to the next track's. The sheet's first track starts at the file's first frame: the audio before
// its INDEX 01 is in the track's file (its Copy CRC) but in no track of the disc's (AccurateRip).
TTrackChecksumSpan TocSpan(const TCueSheet &sheet, int index) {
  const TCueTrack &track = sheet.Items(index);
  TTrackChecksumSpan span;
  span.LeadingFrames = index == 0 && !sheet.HiddenTrackLeftOut ? track.Index01 : 0;
  const std::uint64_t frames = TrackFrameCount(TrackAudio(sheet, index));
  span.FrameCount = frames > span.LeadingFrames ? frames - span.LeadingFrames : 0;
  span.FirstTrack = track.TrackNo == 1;
  span.LastTrack = index == sheet.Count() - 1;
  return span;
}

} // namespace

std::vector<TRipLogSheetTrack> RipLogSheetTracks(const TCueSheet &sheet) {
  constexpr std::uint64_t kFramesPerSector = 588;
  std::vector<TRipLogSheetTrack> tracks;
  for (int i = 0; i < sheet.Count(); ++i) {
    if (sheet.Items(i).TrackNo == 0) {
      continue; // the hidden first track made a track of its own: on no disc's table
    }
    const std::uint64_t sectors =
        (TocSpan(sheet, i).FrameCount + kFramesPerSector / 2) / kFramesPerSector;
    tracks.push_back({sheet.Items(i).TrackNo,
                      static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, UINT32_MAX))});
  }
  return tracks;
}

std::unique_ptr<TTrackVerify> TTrackVerify::Make(const TCueSheet &sheet, bool checkTrackCrc,
                                                 int crcMode, const QString &crcCaption,
                                                 QString &unused) {
  // The log's values are of CD audio; the checksums read the frames as CD audio's.
  if (!checkTrackCrc || !IsCdAudioFormat(sheet.Format))
    return nullptr;
  std::optional<TRipLogTracks> log =
      FindRipLogTracks(sheet.CueFileName, crcCaption, RipLogSheetTracks(sheet));
  if (!log)
    return nullptr;
  if (!log->Usable()) {
    unused = RipLogChoiceText(*log);
    return nullptr;
  }
  bool listed = false;
  for (int i = 0; i < sheet.Count() && !listed; ++i)
    listed = log->Find(sheet.Items(i).TrackNo) != nullptr;
  if (!listed)
    return nullptr;
  return std::make_unique<TTrackVerify>(sheet, std::move(*log), crcMode);
}

TTrackVerify::TTrackVerify(const TCueSheet &sheet, TRipLogTracks log, int crcMode)
    : log_(std::move(log)) {
  const int count = sheet.Count();
  for (int i = 0; i < count; ++i) {
    trackNos_.push_back(sheet.Items(i).TrackNo);
    spans_.push_back(TocSpan(sheet, i));
  }
  tees_.resize(static_cast<std::size_t>(count));
  crcMode_ = crcMode;
}

TTrackVerify::~TTrackVerify() = default;

TCrc32Base *TTrackVerify::Feed(int index, TCrc32Base *imagePart) {
  std::unique_ptr<TTee> &tee = tees_.at(static_cast<std::size_t>(index));
  if (!tee)
    tee = std::make_unique<TTee>(spans_.at(static_cast<std::size_t>(index)), crcMode_, imagePart);
  return tee.get();
}

TTrackCheck TTrackVerify::Check(int index) {
  const TTee *tee = tees_.at(static_cast<std::size_t>(index)).get();
  const TRipLogTrack *logged = log_.Find(trackNos_.at(static_cast<std::size_t>(index)));
  if (logged == nullptr || tee == nullptr || !tee->Sums.Complete())
    return TTrackCheck();
  TTrackCheck check =
      CheckTrack(*logged, TTrackChecksumValues{tee->CopyCrc(), tee->Sums.ArV1(), tee->Sums.ArV2()});
  if (check.Mismatch)
    anyMismatch_ = true;
  return check;
}

void PlanTrackVerify(const TCueSheet &sheet, bool checkTrackCrc, const QString &caption,
                     const std::function<void(int, const QString &)> &report) {
  if (!checkTrackCrc || !IsCdAudioFormat(sheet.Format))
    return;
  const std::optional<TRipLogTracks> log =
      FindRipLogTracks(sheet.CueFileName, caption, RipLogSheetTracks(sheet));
  if (!log) {
    report(0, str::_log_TrackCheckNoLog);
    return;
  }
  report(0, str::Format(str::_log_ss_TrackCheckLog, {log->LogPath, RipLogKindName(log->Kind)}));
  if (const QString choice = RipLogChoiceText(*log); !choice.isEmpty())
    report(0, choice);
  if (!log->Usable())
    return;
  bool any = false;
  for (int i = 0; i < sheet.Count(); ++i) {
    const TCueTrack &track = sheet.Items(i);
    // The log numbers the disc's tracks as the sheet writes them; the report goes by place.
    if (const TRipLogTrack *logged = log->Find(track.TrackNo)) {
      any = true;
      report(track.Position,
             str::Format(str::_log_s_TrackCheckPlan, {TrackCheckPlanText(*logged)}));
    }
  }
  if (!any)
    report(0, str::_log_TrackCheckNoValues);
}
