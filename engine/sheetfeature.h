// TSheetFeature: one thing a cue sheet's run does beside encoding its tracks (the check of each
// track against the rip log, ReplayGain, the cover picture, the cue sheet for the MP3 files,
// update mode), behind the points at which the run calls every feature. A feature keeps its own
// state; what it needs of the run comes in its TSheetFeatureContext. TSheetFeatures holds the
// features of one run and calls them in the order they were added, which is the order their
// lines reach the log and their frames the tag (see MakeSheetFeatures).
#pragma once

#include "id3/outputfile.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TACCList;
class TCancelToken;
class TCrc32Base;
class TCueSheet;
class TID3Tag;
class TSheetReports;
class TSimpleID3TagList;
class TTrackJob;
class TWaveStreamManager;
struct TRunSettings;

// What every feature of a run may use; all of it outlives the features.
struct TSheetFeatureContext {
  const TRunSettings &Settings;
  const TCueSheet &Sheet;
  TWaveStreamManager &Manager;
  const TACCList *ACCList;
  const TSimpleID3TagList *ID3TagList;
  QString TargetDir;
  const TCancelToken &Cancel;
  TSheetReports &Reports;
};

// The jobs of the tracks that started, in track order.
using TStartedJobs = std::vector<const TTrackJob *>;

class TSheetFeature {
public:
  virtual ~TSheetFeature() = default;

  // On the sheet's thread, before the first track: what the feature finds and logs.
  virtual void BeforeTracks() {}
  // On the sheet's thread as a track's job is made: sinks on its PCM (it may throw, which fails
  // the track). A track that never got a job is told instead (TrackNotStarted).
  virtual void PrepareJob(int index, TTrackJob &job) {
    (void)index;
    (void)job;
  }
  virtual void TrackNotStarted(int index) { (void)index; }
  // Whether every track's final file waits until all tracks have ended.
  virtual bool DefersFinal() const { return false; }

  // On the track's thread. What its frames go through as they are read, given what they go
  // through otherwise (null: nothing).
  virtual TCrc32Base *TrackCrc(int index, TCrc32Base *next) {
    (void)index;
    return next;
  }
  // Once its name is chosen: true when the file under that name stays and the track is kept
  // without encoding (the feature says so in the log). It may throw to fail the track.
  virtual bool KeepFile(int index, const QString &mp3Path) {
    (void)index;
    (void)mp3Path;
    return false;
  }
  // What the final file may replace under its name; none: this feature allows nothing.
  virtual std::optional<TReplaceRule> ReplaceRule(int index) {
    (void)index;
    return std::nullopt;
  }
  // Whether the final file needs a tag for this feature's frames when the settings write none.
  virtual bool NeedsTag() const { return false; }
  // As the final file is made from the encoder's output at encodedPath.
  virtual void AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) {
    (void)index;
    (void)tag;
    (void)encodedPath;
  }
  // After the track's end line.
  virtual void AfterTrack(int index) { (void)index; }

  // On the sheet's thread once every job has ended, before the final files that waited are made.
  virtual void AfterJobs(const TStartedJobs &jobs) { (void)jobs; }
  // On the sheet's thread after the tracks and their final files.
  virtual void AfterTracks(const TStartedJobs &jobs) { (void)jobs; }
};

class TSheetFeatures {
public:
  void Add(std::unique_ptr<TSheetFeature> feature) { features_.push_back(std::move(feature)); }

  void BeforeTracks();
  void PrepareJob(int index, TTrackJob &job);
  void TrackNotStarted(int index) noexcept;
  bool DefersFinal() const;
  // Every feature's in turn, the first given the track's part of the image's CRC.
  TCrc32Base *TrackCrc(int index, TCrc32Base *imagePart) const;
  // True when any feature keeps the file (the later ones are not asked).
  bool KeepFile(int index, const QString &mp3Path) const;
  // The first feature's rule; nothing may be replaced when none gives one.
  TReplaceRule ReplaceRule(int index) const;
  bool NeedsTag() const;
  void AddTagFrames(int index, TID3Tag &tag, const QString &encodedPath) const;
  void AfterTrack(int index) const;
  void AfterJobs(const TStartedJobs &jobs);
  void AfterTracks(const TStartedJobs &jobs);

private:
  std::vector<std::unique_ptr<TSheetFeature>> features_;
};
