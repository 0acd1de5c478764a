// TPcmDigestSink: the SHA-256 of a track's PCM as the encoder gets it (its format, its frame
// count and every byte of its frames), which an update record keeps; and ReadTrackPcm, which
// hands a track's frames to a sink without encoding them, so that an update run can compare a
// track's audio with the record of the file made from it.
#pragma once

#include "plugins/pcmsink.h"

#include <QByteArray>
#include <QCryptographicHash>

class TCrc32Base;
class TTrackInput;

class TPcmDigestSink final : public TTrackPcmSink {
public:
  void Begin(const WaveStreamFormat &format, std::uint64_t frameCount) override;
  void Block(const char *bytes, std::size_t count) override;
  void End() override;

  // The digest once End has come; empty before, and for a track that did not end.
  const QByteArray &Result() const { return result_; }

private:
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  QByteArray result_;
};

// Reads every frame of input's pieces in order, the way the feeder reads them for the encoder,
// into sink (Begin, the blocks, End) and crc (may be null). False, without End, when the audio
// cannot give every frame or the thread is asked to stop.
bool ReadTrackPcm(TTrackInput &input, TTrackPcmSink &sink, TCrc32Base *crc);
