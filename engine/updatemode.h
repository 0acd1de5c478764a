// TSheetUpdate: update mode in the run of one cue sheet. For each track it decides, before any
// encoder starts, whether the MP3 file under the track's name is kept (made by this program from
// the same audio with the same settings) or the track is made again; it hands the run the record
// that a file made now carries, and counts what was kept, made anew and replaced. The PCM digest
// of a track that is made comes from the sink on its way to the encoder (TPcmDigestSink); the
// audio is read apart from the encoder only where the digest decides whether to keep a file.
#pragma once

#include "update/updatecheck.h"
#include "update/updatecounts.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class TACCList;
class TCrc32Base;
class TCueSheet;
struct TCoverChoice;
class TID3Tag;
class TSimpleID3TagList;
class TWaveStreamManager;
struct TRunSettings;

// The decision for one track and the record its new file would carry (without the PCM digest and
// the facts of the encoder's audio, which AddRecord adds).
struct TUpdatePlan {
  TUpdateVerdict Verdict = TUpdateVerdict::MakeMissing;
  TUpdateRecord Record;
  // What stood under the track's name when it was examined; none when nothing did.
  std::optional<TFileStamp> Examined;
};

// What the new file of a track made on plan may replace: exactly the file that was examined, or,
// when there was none, nothing (a file that appeared since stays).
TReplaceRule UpdateReplaceRule(const TUpdatePlan *plan);

// What a track's file carries beyond the encoder's options and the settings' tag, so that a
// change of it makes the file again: the frames the sheet adds (the cover picture) and the
// ReplayGain setting; and whether the PCM digest may decide when the audio file changed (not
// with the album's values, which every track's audio moves).
struct TUpdateExtras {
  std::function<void(TID3Tag &tag)> AddFrames; // may be empty
  QString Settings;
  bool AudioMayDecide = true;
};

// The extras of a run with settings whose sheet has the picture cover (referred to, not copied).
TUpdateExtras SheetUpdateExtras(const TRunSettings &settings, const TCoverChoice &cover);

class TSheetUpdate {
public:
  TSheetUpdate(const TCueSheet &sheet, TWaveStreamManager &manager);

  // The plan for the track at index, whose file is mp3Path, made with the encoder options and
  // the tag (null when no tag is written). The audio is read only when the file's sources
  // changed and its PCM digest must decide. Thread-safe: tracks in work plan at the same time.
  TUpdatePlan Plan(int index, const QString &mp3Path, const QString &options, const TID3Tag *tag,
                   bool audioMayDecide = true) const;

  // Plan with the options and the tag the run would use for the track: chosen and built as
  // the run chooses and builds them (without their log lines), the tag only when tagging, with
  // the extras added.
  TUpdatePlan PlanTrack(const TRunSettings &settings, int index, const QString &mp3Path,
                        const TACCList *accList, const TSimpleID3TagList *id3TagList,
                        const TUpdateExtras &extras) const;

  // Adds the record of plan, completed by the digest of the PCM the encoder got and the facts
  // of the encoder's output at encodedPath, to tag. False (tag unchanged) when the digest is
  // missing (the track's PCM did not all reach the encoder) or the output cannot be measured.
  static bool AddRecord(TID3Tag &tag, const TUpdatePlan &plan, const QByteArray &pcmDigest,
                        const QString &encodedPath);

  // A track kept, or made (replacing a file or not).
  void CountKept() { ++kept_; }
  void CountMade(TUpdateVerdict verdict) { ++(ReplacesFile(verdict) ? replaced_ : made_); }
  // "更新モード : スキップ %d / 変換 %d / 置き換え %d"
  QString CountsLine() const;
  TUpdateCounts Counts() const { return {kept_.load(), made_.load(), replaced_.load()}; }

private:
  const TCueSheet &sheet_;
  TWaveStreamManager &manager_;
  std::atomic<int> kept_{0};
  std::atomic<int> made_{0};
  std::atomic<int> replaced_{0};
};
