// TSheetReport: what a cue sheet came to, as data, for the front ends' summaries. The log says
// the same in words; nothing reads the words back.
#pragma once

#include <QList>
#include <QString>

struct TSheetReport {
  // The folder its MP3 files go to: the one the run made, else the one it named (which may not
  // have been made); empty when the run did not get as far as naming it.
  QString OutputDir;
  // The image CRC's verdict as the log words it ("一致", "不一致", ...); empty when the CRC was not
  // checked. CrcMismatch: the verdict is a mismatch.
  QString CrcVerdict;
  bool CrcMismatch = false;
  // Tracks (their numbers in the log) whose check against the rip log found a difference.
  QList<int> TracksDifferingFromRipLog;
  // Update mode: the sheet's counts (tracks kept, made anew, made over a file that stood under
  // their names) and which tracks were kept.
  bool Update = false;
  int Kept = 0;
  int Made = 0;
  int Replaced = 0;
  QList<int> KeptTracks;
  // Update mode: another run held the sheet's output folder, so this run left the sheet to it.
  bool PassedBy = false;
};
