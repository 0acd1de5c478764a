// The feeder: one track's PCM as a WAV stream (header, then the frames block by block, strictly
// forward), feeding the audio CRC and the track's sinks and reporting progress on the way.
// FeedWaveStream does the work for any output; TWaveStreamWriteThread runs it into a pipe on a
// thread of its own.
#pragma once

#include "platform/event.h"
#include "plugins/wavestream.h"

#include <QByteArray>
#include <QThread>
#include <cstdint>
#include <functional>
#include <vector>

class TWaveInputStream;
class TCrc32Base;
class TTrackPcmSink;

// The bytes of PCM moved per block: one plug-in read and one pipe write each.
inline constexpr int kWaveStreamBlockBytes = 204800;

// The 44-byte header of a WAV stream of sampleCount frames in format: RIFF size sampleCount *
// blockAlign + 36, the format's first 16 bytes unchanged (the tag says integer or float), data
// size sampleCount * blockAlign; a stream too long for these 32-bit sizes gets both sizes
// 0xFFFFFFFF, which the encoder takes as "read to the end".
QByteArray MakeWaveStreamHeader(const WaveStreamFormat &format, std::uint32_t sampleCount);

// One run of frames of one stream that the feeder delivers; the stream stands at StartSample.
struct TFeedPiece {
  TWaveInputStream *Stream = nullptr;
  int StartSample = 0;
  int SampleCount = 0;
};

// Where the feeder writes.
class TWaveFeedOutput {
public:
  virtual ~TWaveFeedOutput() = default;
  // Writes all count bytes; false when the reader took fewer (it closed its side, or a stop).
  virtual bool Write(const char *bytes, std::size_t count) = 0;
  // Tested before each block (and after the header): the feed stops there when true.
  virtual bool StopRequested() = 0;
};

enum class TFeedResult {
  Complete,     // the header and every frame were written
  BeyondStream, // a piece lies beyond its stream: nothing was written
  Stopped,      // StopRequested
  AudioEnded,   // the plug-in delivered fewer frames than asked (or failed)
  OutputClosed, // the output took less than it was given: the reader stopped reading
  NoFormat,     // the stream gives no frame size
};

// Feeds pieces, in order, as one WAV stream in the first piece's format to output. Every frame
// read goes through crc (may be null), also when the track stops there; the sinks (none may be
// null) see exactly the bytes written, Begin first and End only when Complete. progress (may be
// empty) gets the frames of each block written.
TFeedResult FeedWaveStream(const std::vector<TFeedPiece> &pieces, TCrc32Base *crc,
                           const std::vector<TTrackPcmSink *> &sinks, TWaveFeedOutput &output,
                           const std::function<void(int frames)> &progress);

class TWaveStreamWriteThread : public QThread {
public:
  using ProgressHandler = std::function<void(TWaveStreamWriteThread &feeder, int frames)>;

  // Takes ownership of writeHandle (closed last when the body ends, so the encoder sees the end
  // of its input) and starts at once. stream stands at startSample already; crc may be null.
  // A missing handle raises _err_WSInvalidWH.
  TWaveStreamWriteThread(int writeHandle, TWaveInputStream *stream, int startSample,
                         int sampleCount, TCrc32Base *crc, ProgressHandler onProgress);
  // The same for a track made of several pieces, delivered in order as one WAV stream in the
  // first piece's format. Nothing is written when any piece lies beyond its stream.
  TWaveStreamWriteThread(int writeHandle, std::vector<TFeedPiece> pieces, TCrc32Base *crc,
                         ProgressHandler onProgress);
  ~TWaveStreamWriteThread() override;

  TEvent StartedEvent{TEvent::AutoReset};
  // 0: every frame delivered, or nothing attempted because the range lies beyond the stream;
  // -1: stopped early, including a header the encoder did not take.
  int Result() const { return result_; }
  // The plug-in delivered fewer frames than asked (the audio ended, or it failed), which is what
  // stopped the feeder; a stop on the pipe or the termination flag leaves it false.
  bool AudioEnded() const { return audioEnded_; }

protected:
  void run() override;

private:
  int WriteHandle;
  std::vector<TFeedPiece> Pieces;
  TCrc32Base *Crc;
  ProgressHandler OnProgress;
  int result_ = 0;
  bool audioEnded_ = false;
};
