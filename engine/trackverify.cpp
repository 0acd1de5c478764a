// The per-track check of a conversion run.
#include "engine/trackverify.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/trackaudio.h"
#include "messages/format.h"
#include "messages/str.h"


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

std::unique_ptr<TTrackVerify> TTrackVerify::Make(const TCueSheet &sheet, bool checkTrackCrc,
                                                 int crcMode, const QString &crcCaption) {
  // The log's values are of CD audio; the checksums read the frames as CD audio's.
  if (!checkTrackCrc || !IsCdAudioFormat(sheet.Format))
    return nullptr;
  std::optional<TRipLogTracks> log = FindRipLogTracks(sheet.CueFileName, crcCaption);
  if (!log)
    return nullptr;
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
    const TCueTrack &track = sheet.Items(i);
    TTrackChecksumSpan span;
    // The sheet's first track starts at the file's first frame; the audio before its INDEX 01
    // is in the track's file (its Copy CRC) but no track of the disc's (AccurateRip).
    span.LeadingFrames = i == 0 ? track.Index01 : 0;
    const std::uint64_t frames = TrackFrameCount(TrackAudio(sheet, i));
    span.FrameCount = frames > span.LeadingFrames ? frames - span.LeadingFrames : 0;
    span.FirstTrack = track.TrackNo == 1;
    span.LastTrack = i == count - 1;
    trackNos_.push_back(track.TrackNo);
    spans_.push_back(span);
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
  const std::optional<TRipLogTracks> log = FindRipLogTracks(sheet.CueFileName, caption);
  if (!log) {
    report(0, str::_log_TrackCheckNoLog);
    return;
  }
  report(0, str::Format(str::_log_ss_TrackCheckLog, {log->LogPath, RipLogKindName(log->Kind)}));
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
