// TTrackVerify: the check of each track of one conversion run against the values its rip log
// lists (Copy CRC, AccurateRip v1 and v2). The checksums take the frames of each track's range
// as they are read from the audio file (the same frames, in the same order, that the image's
// CRC takes, also of a track that is not encoded), so they see the PCM the ripper wrote, before
// any change made for the encoder.
#pragma once

#include "crc/crc32.h"
#include "crc/riplogtracks.h"
#include "crc/trackcheck.h"
#include "crc/trackchecksums.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TCueSheet;

class TTrackVerify {
public:
  // The check for the sheet when the per-track check is on and the sheet's rip log lists a
  // value for one of its tracks; none otherwise. crcMode is the image CRC's mode, which the
  // Copy CRCs follow. A log that cannot be read throws (as the image's CRC check does). Of a log
  // file of several discs' logs none or more than one of which fits the sheet, unused gets the
  // line that says so (RipLogChoiceText) and the tracks are compared with nothing.
  static std::unique_ptr<TTrackVerify> Make(const TCueSheet &sheet, bool checkTrackCrc, int crcMode,
                                            const QString &crcCaption, QString &unused);

  TTrackVerify(const TCueSheet &sheet, TRipLogTracks log, int crcMode);
  ~TTrackVerify();

  // What reads the frames of the track at index (0-based) passes them to: a CRC object whose
  // Update feeds the track's checksums and then imagePart (the track's part of the image's CRC,
  // may be null; when given, it serves as the track's Copy CRC). Made on the first call for the
  // track, the same imagePart every time; it lives as long as this object, and each track's is
  // used on one thread at a time.
  TCrc32Base *Feed(int index, TCrc32Base *imagePart);

  // The track's check; no lines when the log lists nothing for it or not every frame of the
  // track was read (a track broken off or cut short is not compared).
  TTrackCheck Check(int index);

  // Whether a track's check found a mismatch so far.
  bool AnyMismatch() const { return anyMismatch_; }

private:
  class TTee;

  TRipLogTracks log_;
  int crcMode_ = 0;
  std::vector<TTrackChecksumSpan> spans_;
  std::vector<int> trackNos_;               // the numbers the sheet and the log give the tracks
  std::vector<std::unique_ptr<TTee>> tees_; // made when a track's frames are first read
  std::atomic<bool> anyMismatch_{false};
};

// The sheet's tracks as a disc's table of contents counts them, for choosing among the logs of
// a rip log file.
std::vector<TRipLogSheetTrack> RipLogSheetTracks(const TCueSheet &sheet);

// For the dry run: which log and which values each track would be checked against, as the
// lines report (track number, text) gives them (track 0 for the sheet), with which disc's log a
// file of several is taken for, or why none; the settings as Make takes them.
void PlanTrackVerify(const TCueSheet &sheet, bool checkTrackCrc, const QString &caption,
                     const std::function<void(int, const QString &)> &report);
