// Cue sheets kept inside an image: FLAC's Vorbis comment CUESHEET or its binary CUESHEET block,
// and the APEv2 item Cuesheet of WavPack and Monkey's Audio files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Where a sheet's text came from.
enum TCueOrigin : int {
  coFile = 0,        // a .cue file
  coFlacComment = 1, // FLAC: the Vorbis comment CUESHEET
  coFlacBlock = 2,   // FLAC: only the binary CUESHEET block (positions, no titles)
  coApeTag = 3,      // WavPack or Monkey's Audio: the APEv2 item Cuesheet
};

// The exact sample positions of one track of a binary block.
struct TBlockTrack {
  std::uint64_t Index01 = 0;
  bool HasIndex00 = false;
  std::uint64_t Index00 = 0;
};

struct TEmbeddedCue {
  TCueOrigin Origin = coFile;
  // The sheet's lines as a .cue file would give them (made up from the block when there is no
  // text); its FILE line stands for the image itself whatever it names.
  QStringList Lines;
  // For a binary block, every track's positions in sample frames, which the made-up lines can
  // only give to the nearest cue frame.
  std::vector<TBlockTrack> BlockTracks;
};

// Whether the file is of a kind that can keep its cue sheet inside (.flac, .wv, .ape).
bool MayHoldCueSheet(const QString &fileName);

// Reads the sheet kept inside the image fileName: a text (comment or tag item) first, else
// FLAC's binary block. The text's bytes are decoded as a .cue file's are (DecodeCueSheetBytes):
// rippers put Shift_JIS and other code pages there too, whatever the container's rules say;
// codePage forces an encoding on a text without a byte-order mark. Only a regular file is
// examined (regularfile.h): a link to a FIFO or a device holds no sheet. False when the file
// holds none, or holds one without a track.
bool ReadEmbeddedCueSheet(const QString &fileName, TEmbeddedCue &cue,
                          const QByteArray &codePage = QByteArray());

// The audio files that the FILE lines of a .cue file name, resolved beside it; what is not
// readable as a sheet names nothing.
QStringList CueSheetAudioFiles(const QString &cueFileName);
