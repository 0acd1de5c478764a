// The update record's bytes, the settings digest and the sources' state.
#include "update/updaterecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace {

// Follows the owner's NUL; with LayoutVersion it lets the decoder reject data of any other layout.
constexpr char Magic[] = "QRWU";
constexpr char LayoutVersion = 1;
// Each digest takes exactly this many bytes: the encoder pads a shorter one with NULs and cuts a
// longer one.
constexpr int DigestBytes = 32;

// Little-endian whatever the host is, e.g. a u16 of 3 becomes the bytes 03 00.
template <typename T> void Put(QByteArray &out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

// Reads numbers off the front of a byte run; Ok turns false once it ran past the end.
class TCursor {
public:
  explicit TCursor(QByteArrayView data) : data_(data) {}
  // On too few bytes it returns zero without moving, and ok_ stays false from then on, so a caller
  // may read on and check Ok once at the end.
  template <typename T> T Take() {
    if (data_.size() - pos_ < static_cast<qsizetype>(sizeof(T))) {
      ok_ = false;
      return T{};
    }
    const T value = qFromLittleEndian<T>(data_.data() + pos_);
    pos_ += sizeof(T);
    return value;
  }
  QByteArray TakeBytes(qsizetype n) {
    if (data_.size() - pos_ < n) {
      ok_ = false;
      return {};
    }
    QByteArray bytes = data_.sliced(pos_, n).toByteArray();
    pos_ += n;
    return bytes;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return pos_ == data_.size(); }

private:
  QByteArrayView data_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

} // namespace

// The length follows from the source count: a 22-byte owner with its NUL, 5, 64, 2, then 32 per
// source and 12; one source gives 137 bytes.
QByteArray EncodeUpdateRecordFrame(const TUpdateRecord &record) {
  QByteArray body(UpdateRecordOwner, sizeof UpdateRecordOwner); // the owner with its NUL
  body.append(Magic, 4);
  body.append(LayoutVersion);
  body.append(record.PcmDigest.leftJustified(DigestBytes, '\0', true));
  body.append(record.SettingsDigest.leftJustified(DigestBytes, '\0', true));
  Put<std::uint16_t>(body, static_cast<std::uint16_t>(record.Sources.size()));
  for (const TUpdateSource &source : record.Sources) {
    Put<std::uint64_t>(body, source.Size);
    Put<std::int64_t>(body, source.ModifiedMs);
    Put<std::uint64_t>(body, source.Start);
    Put<std::uint64_t>(body, source.Frames);
  }
  Put<std::uint64_t>(body, record.AudioBytes);
  Put<std::uint32_t>(body, record.AudioTailCrc);
  return body;
}

// The owner runs to the first NUL and must equal ours exactly, and the data must be used up to its
// last byte, so a short or over-long body is rejected.
std::optional<TUpdateRecord> DecodeUpdateRecordFrame(const QByteArray &body) {
  const qsizetype ownerEnd = body.indexOf('\0');
  if (ownerEnd < 0 || QByteArrayView(body).first(ownerEnd) != QByteArrayView(UpdateRecordOwner)) {
    return std::nullopt;
  }
  TCursor in(QByteArrayView(body).sliced(ownerEnd + 1));
  if (in.TakeBytes(4) != QByteArrayView(Magic, 4) || in.Take<char>() != LayoutVersion) {
    return std::nullopt;
  }
  TUpdateRecord record;
  record.PcmDigest = in.TakeBytes(DigestBytes);
  record.SettingsDigest = in.TakeBytes(DigestBytes);
  const std::uint16_t sources = in.Take<std::uint16_t>();
  // Stops at the first short read; the final Ok check then rejects the record.
  for (int i = 0; i < sources && in.Ok(); ++i) {
    TUpdateSource source;
    source.Size = in.Take<std::uint64_t>();
    source.ModifiedMs = in.Take<std::int64_t>();
    source.Start = in.Take<std::uint64_t>();
    source.Frames = in.Take<std::uint64_t>();
    record.Sources.push_back(source);
  }
  record.AudioBytes = in.Take<std::uint64_t>();
  record.AudioTailCrc = in.Take<std::uint32_t>();
  if (!in.Ok() || !in.AtEnd()) {
    return std::nullopt;
  }
  return record;
}

// Both lengths go first, fixing where the options end: options "ab" with tag "c" and options "a"
// with tag "bc" hash differently.
QByteArray UpdateSettingsDigest(const QString &encoderOptions, const QByteArray &tagBytes) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const QByteArray options = encoderOptions.toUtf8();
  QByteArray lengths;
  Put<std::uint64_t>(lengths, static_cast<std::uint64_t>(options.size()));
  Put<std::uint64_t>(lengths, static_cast<std::uint64_t>(tagBytes.size()));
  hash.addData(lengths);
  hash.addData(options);
  hash.addData(tagBytes);
  return hash.result();
}

// A longer tail is cut to its last 4096 bytes, so a caller may pass more.
std::uint32_t AudioTailCrc(const QByteArray &tail) {
  const QByteArrayView last = tail.size() > AudioTailBytes
                                  ? QByteArrayView(tail).last(AudioTailBytes)
                                  : QByteArrayView(tail);
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef *>(last.data()), static_cast<uInt>(last.size())));
}

std::optional<TUpdateSource> CurrentUpdateSource(const QString &fileName, std::uint64_t start,
                                                 std::uint64_t frames) {
  const QFileInfo info(fileName);
  if (!info.isFile()) {
    return std::nullopt;
  }
  TUpdateSource source;
  source.Size = static_cast<std::uint64_t>(info.size());
  // Milliseconds since the epoch do not depend on the time zone, so a stored time compares equal
  // after a zone change.
  source.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
  source.Start = start;
  source.Frames = frames;
  return source;
}
