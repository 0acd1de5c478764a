// The decision of an update run for one track: keep the MP3 file that stands under the track's
// name, or make the track (again), and why. The fast path needs no audio: when the track's
// sources (file size, modification time, frame range) and the settings that shape the file are
// the record's, the file is kept. When only the sources differ, the PCM digest decides, so that
// re-tagging or touching an image re-makes only the tracks whose audio changed.
#pragma once

#include "update/existingmp3.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// What the run would make for the track now.
struct TUpdateWanted {
  QByteArray SettingsDigest;
  // The track's sources now; empty when one of them cannot be examined (the fast path is out).
  std::vector<TUpdateSource> Sources;
};

enum class TUpdateVerdict {
  KeepUnchanged, // same sources, same settings
  KeepSameAudio, // other sources, but the same PCM and the same settings
  CheckAudio,    // the PCM digest must decide: ask again with it
  MakeMissing,
  MakeNotOurs,
  MakeIncomplete,
  MakeOtherSettings,
  MakeOtherAudio,
  MakeAlbumAudio, // the audio file changed and the album's loudness goes into every file
};

// pcmDigest: the track's PCM digest when it has been computed, else none.
TUpdateVerdict DecideUpdate(const TExistingMP3 &existing, const TUpdateWanted &wanted,
                            const std::optional<QByteArray> &pcmDigest = std::nullopt);

inline bool IsKeep(TUpdateVerdict verdict) {
  return verdict == TUpdateVerdict::KeepUnchanged || verdict == TUpdateVerdict::KeepSameAudio;
}
// Whether making the track replaces a file that stands under its name.
inline bool ReplacesFile(TUpdateVerdict verdict) {
  return !IsKeep(verdict) && verdict != TUpdateVerdict::CheckAudio &&
         verdict != TUpdateVerdict::MakeMissing;
}

// The reason as the log gives it.
QString UpdateReasonText(TUpdateVerdict verdict);
