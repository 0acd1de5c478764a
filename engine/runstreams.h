// The input streams of one conversion run: one per audio file of the cue sheet, all opened
// before the first track, and a track's audio as pieces of them.
#pragma once

#include "cuesheet/trackaudio.h"
#include "engine/trackread.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TCueSheet;
class TWaveInputStream;
class TWaveStreamManager;

class TRunStreams {
public:
  explicit TRunStreams(TWaveStreamManager &manager);
  ~TRunStreams();
  TRunStreams(const TRunStreams &) = delete;
  TRunStreams &operator=(const TRunStreams &) = delete;

  // Opens every audio file of the sheet, in the order of its FILE lines. Raises
  // _err_s_WaveStreamNoPlugin with the file name of the first file no plug-in takes; the plug-in
  // host's own errors pass through.
  void OpenAll(const TCueSheet &sheet);
  // The track's pieces over the open streams (a file not opened has a null stream).
  TFeedPieces Pieces(const TTrackAudio &audio) const;

private:
  TWaveStreamManager &manager_;
  std::vector<std::pair<QString, std::unique_ptr<TWaveInputStream>>> streams_;
};
