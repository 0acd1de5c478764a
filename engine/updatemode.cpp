// Update mode of one sheet's run: the plan per track, the record of a new file, the counts.
#include "engine/updatemode.h"

#include "crc/crc32.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "engine/encodercmd.h"
#include "engine/pcmdigest.h"
#include "engine/runsettings.h"
#include "engine/sheetcover.h"
#include "engine/trackinput.h"
#include "engine/trackoutput.h"
#include "id3/id3tag.h"
#include "update/recordwriter.h"
#include "update/updatecounts.h"

#include <exception>

TSheetUpdate::TSheetUpdate(const TCueSheet &sheet, TWaveStreamManager &manager)
    : sheet_(sheet), manager_(manager) {}

TUpdateExtras SheetUpdateExtras(const TRunSettings &settings, const TCoverChoice &cover) {
  TUpdateExtras extras;
  // Without the settings' tag there is neither cover nor loudness in the file.
  if (!settings.UseTagInfo) {
    return extras;
  }
  // The cover frames are wanted whenever the tag is written, even with ReplayGain off.
  extras.AddFrames = [&cover](TID3Tag &tag) { AddCoverFrame(tag, cover); };
  if (settings.ReplayGain != TReplayGainMode::Off) {
    extras.Settings =
        QStringLiteral(" replaygain=%1%2")
            .arg(static_cast<int>(settings.ReplayGain))
            .arg(settings.ReplayGainTruePeak ? QStringLiteral(" truepeak") : QString());
  }
  // Only album ReplayGain stops the PCM digest from deciding.
  extras.AudioMayDecide = settings.ReplayGain != TReplayGainMode::Album;
  return extras;
}

TReplaceRule UpdateReplaceRule(const TUpdatePlan *plan) {
  if (plan == nullptr || !plan->Examined) {
    return TReplaceRule(false);
  }
  return TReplaceRule::OnlyFile(*plan->Examined);
}

TUpdatePlan TSheetUpdate::Plan(int index, const QString &mp3Path, const QString &options,
                               const TID3Tag *tag, bool audioMayDecide) const {
  TUpdatePlan plan;
  const TTrackAudio audio = TrackAudio(sheet_, index);
  TUpdateWanted wanted;
  // With no tag the digest takes an empty byte array, so only the options and the frames added to
  // the tag move it.
  wanted.SettingsDigest = UpdateSettingsDigest(options, tag ? ID3TagBytes(*tag) : QByteArray());
  for (const TAudioSegment &segment : audio) {
    if (segment.CrcOnly) {
      continue; // not in the MP3 file
    }
    const std::optional<TUpdateSource> source =
        CurrentUpdateSource(segment.FileName, segment.FirstFrame, segment.FrameCount);
    // One segment without a current source empties the whole list, so the wanted sources are
    // either every segment's or none, never a partial list.
    if (!source) {
      wanted.Sources.clear();
      break;
    }
    wanted.Sources.push_back(*source);
  }
  // Filled before the decision so that a track made now carries this run's settings digest and
  // sources.
  plan.Record.SettingsDigest = wanted.SettingsDigest;
  plan.Record.Sources = wanted.Sources;

  const TExistingMP3 existing = ReadExistingMP3(mp3Path);
  plan.Examined = existing.Stamp;
  plan.Verdict = DecideUpdate(existing, wanted);
  if (plan.Verdict == TUpdateVerdict::KeepUnchanged) {
    // A kept file keeps the record it already carries, not this run's.
    plan.Record = existing.Record;
    return plan;
  }
  // Only CheckAudio goes on; any other verdict is final without reading audio.
  if (plan.Verdict != TUpdateVerdict::CheckAudio) {
    return plan;
  }
  if (!audioMayDecide) {
    plan.Verdict = TUpdateVerdict::MakeAlbumAudio;
    return plan;
  }
  // The sources changed: the digest decides whether the audio did.
  TPcmDigestSink digest;
  try {
    TTrackInput input(manager_, audio);
    // Reads the whole track's PCM into the digest alone, apart from any encoder.
    ReadTrackPcm(input, digest, nullptr);
  } catch (const std::exception &) {
    // Unreadable audio: the encoder's run says why; the digest stays empty and the track is made.
  }
  plan.Verdict = DecideUpdate(existing, wanted, digest.Result());
  return plan;
}

TUpdatePlan TSheetUpdate::PlanTrack(const TRunSettings &settings, int index, const QString &mp3Path,
                                    const TACCList *accList, const TSimpleID3TagList *id3TagList,
                                    const TUpdateExtras &extras) const {
  const TCueTrack &track = sheet_.Items(index);
  // The empty callback drops the option choice's log lines; the extras' settings are appended so
  // that a ReplayGain change moves the settings digest.
  const QString options =
      ChooseEncoderOptions(settings, sheet_, track, accList, [](int, const TLogLine &) {}) +
      extras.Settings;
  const std::unique_ptr<TID3Tag> tag =
      settings.UseTagInfo ? MakeTrackID3Tag(settings, id3TagList, sheet_, track) : nullptr;
  // The cover frames go into the tag before Plan digests its bytes, so a changed cover makes the
  // file again.
  if (tag && extras.AddFrames) {
    extras.AddFrames(*tag);
  }
  return Plan(index, mp3Path, options, tag.get(), extras.AudioMayDecide);
}

bool TSheetUpdate::AddRecord(TID3Tag &tag, const TUpdatePlan &plan, const QByteArray &pcmDigest,
                             const QString &encodedPath) {
  if (pcmDigest.isEmpty()) {
    return false;
  }
  // A copy, so the plan's record stays without the PCM digest and the encoder's facts.
  TUpdateRecord record = plan.Record;
  record.PcmDigest = pcmDigest;
  if (!MeasureEncodedAudio(encodedPath, record)) {
    return false;
  }
  AddUpdateRecordFrame(tag, record);
  return true;
}

QString TSheetUpdate::CountsLine() const {
  return UpdateCountsLine(Counts());
}
