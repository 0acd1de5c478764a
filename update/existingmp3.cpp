// Reading an MP3 file's tag back for its update record, and the cheap checks of its audio.
#include "update/existingmp3.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr qint64 HeaderBytes = 10;
// A tag larger than this is not one of ours (ours hold texts and a small record).
constexpr qint64 MaxTagBytes = 64 * 1024 * 1024;
// An ID3v1 tag at the end of the audio, which the encoder adds after the stream when it tags.
constexpr qint64 ID3v1Bytes = 128;
// Enough of the first frame to reach its Xing/Info header's length field.
constexpr qint64 FirstFrameBytes = 64;

std::uint32_t SyncSafe(const char *bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value = (value << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
  }
  return value;
}

std::uint32_t BigEndian32(const char *bytes) {
  return qFromBigEndian<std::uint32_t>(bytes);
}

// The record among the frames of a tag (its bytes after the 10-byte header).
std::optional<TUpdateRecord> FindRecord(const QByteArray &frames, int major) {
  qsizetype pos = 0;
  while (frames.size() - pos >= HeaderBytes && frames.at(pos) != '\0') {
    const char *header = frames.constData() + pos;
    const qint64 size = major == 3 ? BigEndian32(header + 4) : SyncSafe(header + 4);
    if (size > frames.size() - pos - HeaderBytes) {
      return std::nullopt;
    }
    if (QByteArrayView(header, 4) == "PRIV") {
      if (auto record = DecodeUpdateRecordFrame(frames.mid(pos + HeaderBytes, size))) {
        return record;
      }
    }
    pos += HeaderBytes + size;
  }
  return std::nullopt;
}

// Whether head (the audio's first bytes) starts with an MPEG audio frame whose Xing/Info header,
// when it has one with the stream's length, agrees with streamBytes.
bool FirstFrameAgrees(const QByteArray &head, qint64 streamBytes) {
  if (head.size() < 4) {
    return false;
  }
  const auto b1 = static_cast<unsigned char>(head.at(1));
  const auto b3 = static_cast<unsigned char>(head.at(3));
  if (static_cast<unsigned char>(head.at(0)) != 0xFF || (b1 & 0xE0) != 0xE0) {
    return false;
  }
  const bool mpeg1 = ((b1 >> 3) & 3) == 3;
  const bool mono = ((b3 >> 6) & 3) == 3;
  const bool crcProtected = (b1 & 1) == 0;
  const qsizetype at = 4 + (crcProtected ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  if (head.size() < at + 8) {
    return true;
  }
  const QByteArrayView id(head.constData() + at, 4);
  if (id != "Xing" && id != "Info") {
    return true;
  }
  const std::uint32_t flags = BigEndian32(head.constData() + at + 4);
  qsizetype field = at + 8;
  if (flags & 1) {
    field += 4; // the frame count
  }
  if (!(flags & 2) || head.size() < field + 4) {
    return true;
  }
  return BigEndian32(head.constData() + field) == static_cast<std::uint64_t>(streamBytes);
}

bool ReadAt(QFile &file, qint64 offset, qint64 count, QByteArray &bytes) {
  if (!file.seek(offset)) {
    return false;
  }
  bytes = file.read(count);
  return bytes.size() == count;
}

} // namespace

TExistingMP3 ReadExistingMP3(const QString &path) {
  TExistingMP3 result;
  result.Stamp = FileStampOf(path);
  if (!result.Stamp) {
    return result;
  }
  const QFileInfo info(path);
  result.State = TExistingState::NotOurs;
  // The run's rename replaces a link itself and never writes through it; a link is never ours.
  if (info.isSymLink() || !info.isFile()) {
    return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return result;
  }
  // What is read is what a replacement may take the place of.
  result.Stamp = FileStampOfOpen(file.handle());
  const qint64 fileBytes = file.size();
  QByteArray header;
  if (!ReadAt(file, 0, HeaderBytes, header) || !header.startsWith("ID3")) {
    return result;
  }
  const int major = header.at(3);
  // Our tags are ID3v2.3 or 2.4 without unsynchronisation, extended header or footer.
  if ((major != 3 && major != 4) || header.at(5) != 0) {
    return result;
  }
  const qint64 tagBytes = HeaderBytes + SyncSafe(header.constData() + 6);
  if (tagBytes > MaxTagBytes || tagBytes > fileBytes) {
    return result;
  }
  QByteArray frames;
  if (!ReadAt(file, HeaderBytes, tagBytes - HeaderBytes, frames)) {
    return result;
  }
  const std::optional<TUpdateRecord> record = FindRecord(frames, major);
  if (!record) {
    return result;
  }
  result.Record = *record;
  result.State = TExistingState::Incomplete;

  const qint64 audioBytes = fileBytes - tagBytes;
  if (audioBytes <= 0 || static_cast<std::uint64_t>(audioBytes) != record->AudioBytes) {
    return result;
  }
  const qint64 tailBytes = std::min<qint64>(audioBytes, AudioTailBytes);
  QByteArray tail;
  if (!ReadAt(file, fileBytes - tailBytes, tailBytes, tail) ||
      AudioTailCrc(tail) != record->AudioTailCrc) {
    return result;
  }
  QByteArray head;
  if (!ReadAt(file, tagBytes, std::min<qint64>(audioBytes, FirstFrameBytes), head)) {
    return result;
  }
  // The Xing/Info length leaves out an ID3v1 tag that follows the stream.
  const bool id3v1 =
      tail.size() >= ID3v1Bytes && tail.sliced(tail.size() - ID3v1Bytes).startsWith("TAG");
  if (!FirstFrameAgrees(head, audioBytes - (id3v1 ? ID3v1Bytes : 0))) {
    return result;
  }
  result.State = TExistingState::Ours;
  return result;
}
