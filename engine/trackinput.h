// TTrackInput: what a track in work reads. Each piece of the track's audio (TrackAudio) gets an
// input stream of its own, standing at the piece's first frame, so that tracks in work at the
// same time never share a stream; the feeder delivers the pieces in order, and whatever it left
// unread goes through the track's CRC part afterwards.
#pragma once

#include "cuesheet/trackaudio.h"
#include "engine/wavestream.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCrc32Base;
class TCueSheet;
class TWaveInputStream;
class TWaveStreamManager;

class TTrackInput {
public:
  // Opens and positions a stream for every piece. Raises _err_s_WaveStreamNoPlugin (with the
  // file's name) when no plug-in reads a piece's file, the plug-in host's errors, and
  // _err_d_WSSeekError when a stream cannot be brought to its piece's first frame.
  TTrackInput(TWaveStreamManager &manager, const TTrackAudio &audio);
  ~TTrackInput();

  // Reads the pieces that are only counted in the CRC (CrcOnly; they come first) through crc,
  // before the others are read; nothing without a CRC.
  void ReadCrcOnlyPieces(TCrc32Base *crc);
  // The pieces as the feeder takes them (CrcOnly pieces not).
  std::vector<TFeedPiece> FeedPieces() const;

  // Reads what the feeder left of every piece through crc (may be null) and drops it. The frames
  // the audio lacks: 0 when every piece is complete, or when a piece reaches beyond the frames
  // its plug-in announced (the feeder's range rule decided that track). Without a CRC nothing is
  // read unless the audio ended early (audioEnded), since only the count of missing frames is
  // wanted then. After a short read of the feeder the frames it left count as missing even when
  // reading them again succeeds: the encoder's input was cut.
  std::uint32_t ReadRest(TCrc32Base *crc, bool audioEnded);

  // Opens the streams of every piece of the sheet's audio files once, to learn that a plug-in
  // reads each; raises as the constructor does.
  static void CheckReadable(TWaveStreamManager &manager, const std::vector<QString> &fileNames);

private:
  struct TPiece {
    TAudioSegment Segment;
    std::unique_ptr<TWaveInputStream> Stream;
  };
  std::vector<TPiece> pieces_;
};

// The audio files the tracks of a read sheet lie in, each once, in the order the tracks reach them.
std::vector<QString> SheetAudioFiles(const TCueSheet &sheet);
