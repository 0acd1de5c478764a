// The MPEG audio frame header and the check of an encoder's output; see mpegaudio.h.
#include "engine/mpegaudio.h"

#include "platform/regularfile.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr std::int64_t kID3v2HeaderBytes = 10;
// More than the longest frame there is (MPEG-2.5 layer II at 160 kbit/s and 8 kHz, padded:
// 2881 bytes).
constexpr std::int64_t kMaxFrameBytes = 4096;
constexpr std::int64_t kID3v1Bytes = 128;

// kbit/s by bit rate index 1..14; row: MPEG-1 layer I, II, III, MPEG-2/2.5 layer I, II and III.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000}; // MPEG-1; halved for 2, quartered for 2.5

std::int64_t SyncSafe(const unsigned char *b) {
  return (std::int64_t{b[0]} << 21) | (b[1] << 14) | (b[2] << 7) | b[3];
}

// The bytes of an ID3v2 tag at head's start (its header, body and footer), 0 when there is
// none, -1 when the bytes start like a tag but are not one.
std::int64_t ID3v2Bytes(QByteArrayView head) {
  if (head.size() < kID3v2HeaderBytes || !head.startsWith("ID3")) {
    return 0;
  }
  const auto *b = reinterpret_cast<const unsigned char *>(head.data());
  const int major = b[3];
  if (major < 2 || major > 4 || b[4] == 0xFF || ((b[6] | b[7] | b[8] | b[9]) & 0x80) != 0) {
    return -1;
  }
  const bool footer = major == 4 && (b[5] & 0x10) != 0;
  return kID3v2HeaderBytes + SyncSafe(b + 6) + (footer ? kID3v2HeaderBytes : 0);
}

// Whether audio, the first bytes of audioBytes bytes of audio, begins with a frame that the next
// frame (or an ID3v1 tag at the very end) follows where its length says.
bool AudioBeginsWithFrames(QByteArrayView audio, std::int64_t audioBytes) {
  TMpegFrameHeader first;
  if (audioBytes < 4 || !ParseMpegFrameHeader(audio, first)) {
    return false;
  }
  const std::int64_t next = first.FrameBytes;
  if (next == 0 || next + 4 > audioBytes) {
    return true;
  }
  if (next + 4 > audio.size()) {
    return false;
  }
  const QByteArrayView after = audio.sliced(next);
  if (after.startsWith("TAG") && next + kID3v1Bytes == audioBytes) {
    return true;
  }
  TMpegFrameHeader second;
  return ParseMpegFrameHeader(after, second) && second.Version == first.Version &&
         second.Layer == first.Layer && second.SampleRate == first.SampleRate;
}

} // namespace

bool ParseMpegFrameHeader(QByteArrayView bytes, TMpegFrameHeader &header) {
  if (bytes.size() < 4) {
    return false;
  }
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
    return false;
  }
  const int versionBits = (b[1] >> 3) & 3;
  const int layerBits = (b[1] >> 1) & 3;
  const int bitRateIndex = b[2] >> 4;
  const int sampleRateIndex = (b[2] >> 2) & 3;
  const int padding = (b[2] >> 1) & 1;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || sampleRateIndex == 3 ||
      (b[3] & 3) == 2) {
    return false;
  }
  header.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  header.Layer = 4 - layerBits;
  header.SampleRate = kSampleRates[sampleRateIndex] / (header.Version == 1   ? 1
                                                       : header.Version == 2 ? 2
                                                                             : 4);
  const int row = header.Version == 1 ? header.Layer - 1 : header.Layer == 1 ? 3 : 4;
  const int bitRate = kBitRates[row][bitRateIndex] * 1000;
  if (bitRate == 0) {
    header.FrameBytes = 0;
  } else if (header.Layer == 1) {
    header.FrameBytes = (12 * bitRate / header.SampleRate + padding) * 4;
  } else {
    // Layer III of MPEG-2 and 2.5 has half the samples per frame.
    const int factor = header.Layer == 3 && header.Version != 1 ? 72 : 144;
    header.FrameBytes = factor * bitRate / header.SampleRate + padding;
  }
  return true;
}

bool StartsWithMpegAudio(QByteArrayView head, std::int64_t fileBytes) {
  const std::int64_t tag = ID3v2Bytes(head);
  if (tag < 0 || tag > head.size()) {
    return false;
  }
  return AudioBeginsWithFrames(head.sliced(tag), fileBytes - tag);
}

bool FileStartsWithMpegAudio(const QString &path) {
  TRegularFile file(path);
  if (!file.IsOpen()) {
    return false;
  }
  QByteArray head(kID3v2HeaderBytes, '\0');
  ssize_t got = pread(file.Descriptor(), head.data(), static_cast<size_t>(head.size()), 0);
  if (got < 0) {
    return false;
  }
  head.truncate(got);
  const std::int64_t tag = ID3v2Bytes(head);
  if (tag < 0) {
    return false;
  }
  // Of the tag only its size is needed: the audio is read from where it ends.
  const std::int64_t audioBytes = file.Size() - tag;
  const std::int64_t want = std::min(audioBytes, kMaxFrameBytes + 4);
  if (want < 4) {
    return false;
  }
  QByteArray audio(static_cast<qsizetype>(want), '\0');
  got = pread(file.Descriptor(), audio.data(), static_cast<size_t>(want), tag);
  if (got < 0) {
    return false;
  }
  audio.truncate(got);
  return AudioBeginsWithFrames(audio, audioBytes);
}
