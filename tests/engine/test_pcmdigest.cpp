// The PCM digest: the format, the frame count and the bytes, whatever the blocks they come in.
#include "engine/pcmdigest.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

WaveStreamFormat Stereo16() {
  WaveStreamFormat f{};
  f.formatTag = 1;
  f.channels = 2;
  f.samplesPerSec = 44100;
  f.avgBytesPerSec = 44100 * 4;
  f.blockAlign = 4;
  f.bitsPerSample = 16;
  f.size = 18;
  return f;
}

// The PCM is fed in pieces of block bytes; mid gives a shorter last piece when block does not
// divide the size.
QByteArray Digest(const WaveStreamFormat &format, std::uint64_t frames, const QByteArray &pcm,
                  qsizetype block) {
  TPcmDigestSink sink;
  sink.Begin(format, frames);
  for (qsizetype at = 0; at < pcm.size(); at += block) {
    const QByteArray piece = pcm.mid(at, block);
    sink.Block(piece.constData(), static_cast<std::size_t>(piece.size()));
  }
  // No digest may exist before End, however many blocks came in.
  EXPECT_TRUE(sink.Result().isEmpty());
  sink.End();
  return sink.Result();
}

} // namespace

TEST(PcmDigest, FormatCountAndBytesWhateverTheBlocks) {
  QByteArray pcm;
  // i × 31 truncated to a byte gives a pattern that does not repeat every few bytes, so block
  // boundaries matter if mishandled.
  for (int i = 0; i < 4000; ++i) {
    pcm.append(static_cast<char>(i * 31));
  }
  const WaveStreamFormat f = Stereo16();
  QCryptographicHash expected(QCryptographicHash::Sha256);
  // The expected digest is SHA-256 over the first 16 bytes of the format, then the frame count as
  // 8 little-endian bytes, then the PCM. 4000 bytes at blockAlign 4 are the 1000 frames.
  expected.addData(QByteArrayView(reinterpret_cast<const char *>(&f), 16));
  char count[8];
  qToLittleEndian<std::uint64_t>(1000, count);
  expected.addData(QByteArrayView(count, 8));
  expected.addData(pcm);
  for (qsizetype block : {4, 400, 1000, 4000}) {
    EXPECT_EQ(Digest(f, 1000, pcm, block), expected.result()) << block;
  }
  WaveStreamFormat mono = f;
  mono.channels = 1;
  mono.blockAlign = 2;
  // Same bytes read as 2000 mono frames still differ, because the format bytes change.
  EXPECT_NE(Digest(mono, 2000, pcm, 400), expected.result());
  EXPECT_NE(Digest(f, 999, pcm, 400), expected.result());
  QByteArray other = pcm;
  // The original byte is 3999 × 31 mod 256 = 0x41, so 0x7F is a real change.
  other[3999] = 0x7F;
  EXPECT_NE(Digest(f, 1000, other, 400), expected.result());
}

// A track that does not end leaves no digest, also after an earlier one ended.
TEST(PcmDigest, OnlyAnEndedTrackHasADigest) {
  TPcmDigestSink sink;
  sink.Begin(Stereo16(), 1);
  sink.Block("abcd", 4);
  sink.End();
  // 32 bytes is the SHA-256 length.
  EXPECT_EQ(sink.Result().size(), 32);
  sink.Begin(Stereo16(), 1);
  // A new Begin discards the previous track's digest until its own End.
  EXPECT_TRUE(sink.Result().isEmpty());
}
