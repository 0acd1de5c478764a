// What stands under a track's MP3 name before an update run decides about it: nothing, a file
// this program did not make (or cannot be shown to have made), a file it made that is no longer
// whole, or a whole file with its update record.
#pragma once

#include "id3/outputfile.h"
#include "update/updaterecord.h"

#include <QString>

enum class TExistingState {
  Missing,    // nothing at all under the name
  NotOurs,    // something else: no record of ours, not a regular file, a link
  Incomplete, // our record, but the audio after the tag is not what the record describes
  Ours,       // our record and the audio it describes, whole
};

struct TExistingMP3 {
  TExistingState State = TExistingState::Missing;
  TUpdateRecord Record; // for Ours and Incomplete
  // What was examined (none for Missing): the only file a run may replace on this verdict.
  std::optional<TFileStamp> Stamp;
};

// Reads the ID3v2 tag at the start of path and looks for the update record in it; then checks,
// reading only the head and the tail of the file, that the audio after the tag is whole: its
// length is the record's, its last bytes have the record's CRC, it starts with an MPEG audio frame,
// and a LAME/Xing header there, when it gives the stream's length, agrees with it.
TExistingMP3 ReadExistingMP3(const QString &path);
