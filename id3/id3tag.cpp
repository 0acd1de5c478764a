// TID3Tag: frames from tag names, frame bodies in the four encodings, the ID3v2 header and the
// padding.
#include "id3/id3tag.h"

#include "id3/tagname.h"
#include "id3/tagsettings.h"
#include "id3/textencoding.h"
#include "id3/yearframe.h"
#include "messages/error.h"
#include "messages/str.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

namespace {

// Sizes that four sync-safe bytes can hold.
constexpr std::int64_t MaxSyncSafe = 0x0FFFFFFF;
// Padding is written in pieces of at most this many zero bytes from one static buffer, so a large
// padding needs no buffer of its own size.
constexpr std::int64_t PaddingPiece = 256;

// A sync-safe integer: four bytes of 7 bits each, most significant first, with every high bit
// clear. For example, 300 gives 00 00 02 2C, since 300 >> 7 is 2 and 300 & 0x7F is 0x2C.
void AppendSyncSafe(QByteArray &out, std::uint32_t value) {
  out.append(static_cast<char>((value >> 21) & 0x7F));
  out.append(static_cast<char>((value >> 14) & 0x7F));
  out.append(static_cast<char>((value >> 7) & 0x7F));
  out.append(static_cast<char>(value & 0x7F));
}

// Plain 32-bit big-endian. WriteTo uses it for ID3v2.3 frame sizes, which are not sync-safe.
void AppendBigEndian32(QByteArray &out, std::uint32_t value) {
  out.append(static_cast<char>(value >> 24));
  out.append(static_cast<char>(value >> 16));
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value));
}

// A short write counts as a failure and raises the same error as any other failure of the tag.
void WriteAll(QIODevice &stream, const char *data, std::int64_t size) {
  if (stream.write(data, size) != size)
    throw TError(str::_err_MargeTagToMP3);
}

} // namespace

// An encoding above teUTF8 is clamped to teUTF16LE here, so FrameWriter only ever writes a known
// encoding byte.
TID3Tag::TID3Tag(std::uint16_t version, std::uint16_t padding, bool terminate, bool omitBOM,
                 std::uint8_t encoding)
    : version_(version), padding_(padding), terminate_(terminate), omitBOM_(omitBOM),
      encoding_(encoding > teUTF8 ? std::uint8_t(teUTF16LE) : encoding) {}

TID3Tag::TID3Tag(const TID3TagOptions &options)
    : TID3Tag(options.Version, options.Padding, options.Terminate, options.OmitBOM,
              options.Encoding) {}

// Searches only the frames of AddFrame and AddPicture, comparing keys without regard to case; raw
// frames have no key.
int TID3Tag::IndexOf(const QString &key) const {
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].Key.compare(key, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// The key omits the "@" prefix, so "@TALB" added after "TALB" gets the same key "TALB" and is
// rejected as a duplicate.
int TID3Tag::AddFrame(const QString &tagName, const QString &text, std::uint16_t flags) {
  const TTagName name = ParseTagName(tagName);
  if (!name.IsValid())
    return -1;
  const QString key = CanonicalTagName(name.ID, name.Extension);
  if (IndexOf(key) >= 0)
    return -1;

  auto info = std::make_unique<TID3TagInfo>();
  info->Type = name.Type;
  info->ID = name.ID;
  info->Latin1 = name.Latin1;
  info->Text = text;
  // Only text frames pass through YearFrameText, which returns any id other than a year frame's
  // unchanged. version_ >> 8 is the major version.
  if (name.Type == ftText) {
    const TYearFrameText year = YearFrameText(version_ >> 8, name.ID, text);
    info->Text = year.Text;
    info->DateKept = year.Kept;
  }
  info->Flags = flags;
  if (name.Type == ftUserText || name.Type == ftUserURL) {
    info->Description = name.Extension;
  } else if (name.Type == ftComment) {
    // The extension is "lng" or "lng.description": "jpn.memo" gives language "jpn" and description
    // "memo", and "jpn" alone gives an empty description, since mid(4) skips the dot.
    info->Language = name.Extension.left(3);
    info->Description = name.Extension.mid(4);
  }
  frames_.push_back({key, std::move(info)});
  // The frame was pushed last, so its index is Count() - 1.
  return Count() - 1;
}

void TID3Tag::AddRawFrame(const QByteArray &id, const QByteArray &body) {
  // The id is padded with spaces or cut to exactly four bytes: "PRI" becomes "PRI " and "PRIVX"
  // becomes "PRIV".
  rawFrames_.emplace_back(id.leftJustified(4, ' ', true), body);
}

int TID3Tag::AddPicture(const QString &mimeType, std::uint8_t pictureType,
                        const QString &description, const QByteArray &picture) {
  const QString key = QStringLiteral("APIC");
  // A tag holds at most one picture frame.
  if (picture.isEmpty() || IndexOf(key) >= 0)
    return -1;
  auto info = std::make_unique<TID3TagInfo>();
  info->Type = ftPicture;
  info->ID = key;
  info->Description = description;
  info->MimeType = mimeType;
  info->PictureType = pictureType;
  info->Picture = picture;
  frames_.push_back({key, std::move(info)});
  return Count() - 1;
}

namespace {

struct FrameWriter {
  std::uint8_t encoding;
  bool bom;
  bool terminate;

  QByteArray Enc(const QString &text, bool terminated) const {
    return EncodeID3Text(text, encoding, bom, terminated);
  }
  QByteArray Ansi(const QString &text, bool terminated) const {
    return EncodeID3Text(text, teLatin1, false, terminated);
  }

  QByteArray Body(const TID3TagInfo &frame) const {
    QByteArray body;
    // URL frames carry no encoding byte because their URL is always Latin-1. Every other type
    // starts with the encoding byte.
    if (frame.Type != ftURL)
      body.append(static_cast<char>(encoding));
    switch (frame.Type) {
    case ftText:
      body.append(Enc(frame.Text, terminate));
      break;
    case ftUserText:
      // A description is always terminated because the text follows it. The last text is
      // terminated only when the tag asks for it.
      body.append(Enc(frame.Description, true));
      body.append(Enc(frame.Text, terminate));
      break;
    case ftURL:
      body.append(Ansi(frame.Text, terminate));
      break;
    case ftUserURL:
      body.append(Enc(frame.Description, true));
      body.append(Ansi(frame.Text, terminate));
      break;
    case ftComment:
      // The language is always exactly three bytes: it is padded with spaces or cut.
      body.append(Ansi(frame.Language, false).leftJustified(3, ' ', true));
      body.append(Enc(frame.Description, true));
      body.append(Enc(frame.Text, terminate));
      break;
    case ftPicture:
      // The MIME type is always Latin-1 and terminated; the description is a text of the tag's
      // encoding, always terminated, since the picture's bytes follow it.
      body.append(Ansi(frame.MimeType, true));
      body.append(static_cast<char>(frame.PictureType));
      body.append(Enc(frame.Description, true));
      body.append(frame.Picture);
      break;
    }
    return body;
  }
};

} // namespace

// Every frame is built before anything is written, so the header can carry the total size and an
// oversized tag throws before the device receives a byte.
std::int64_t TID3Tag::WriteTo(QIODevice &stream) const {
  const int major = version_ >> 8;
  std::vector<QByteArray> buffers;
  buffers.reserve(frames_.size());
  std::int64_t total = 10;
  const auto addFrame = [&](const QByteArray &id, const QByteArray &body, std::uint16_t flags) {
    // Bodies larger than the tag can describe are caught by the total below.
    const auto bodySize = static_cast<std::uint32_t>(body.size());
    QByteArray buffer;
    buffer.reserve(10 + body.size());
    buffer.append(id);
    // ID3v2.3 frame sizes are plain big-endian. Any other major version gets sync-safe sizes.
    if (major == 3)
      AppendBigEndian32(buffer, bodySize);
    else
      AppendSyncSafe(buffer, bodySize);
    buffer.append(static_cast<char>(flags >> 8));
    buffer.append(static_cast<char>(flags & 0xFF));
    buffer.append(body);
    total += buffer.size();
    buffers.push_back(std::move(buffer));
  };
  for (const Entry &entry : frames_) {
    const TID3TagInfo &frame = *entry.Info;
    // A frame named with "@" gets the Latin-1 encoding byte whatever the tag's encoding. A BOM is
    // written unless omitBOM_ is set.
    const FrameWriter writer{frame.Latin1 ? std::uint8_t(teLatin1) : encoding_, !omitBOM_,
                             terminate_};
    addFrame(EncodeLatin1(frame.ID).leftJustified(4, ' ', true), writer.Body(frame), frame.Flags);
  }
  for (const auto &[id, body] : rawFrames_)
    addFrame(id, body, 0);
  total += padding_;
  // The header's size excludes its own 10 bytes and must fit 28 bits. For example, 1000 bytes of
  // frames and 2048 of padding give a total of 3058 and a header size of 3048.
  if (total - 10 > MaxSyncSafe)
    throw TError(str::_err_MargeTagToMP3);

  QByteArray header("ID3", 3);
  header.append(static_cast<char>(major));
  header.append(static_cast<char>(version_ & 0xFF));
  // The flags byte is zero, so no unsynchronisation, extended header or footer is declared.
  header.append('\0');
  AppendSyncSafe(header, static_cast<std::uint32_t>(total - 10));
  WriteAll(stream, header.constData(), header.size());
  for (const QByteArray &buffer : buffers)
    WriteAll(stream, buffer.constData(), buffer.size());

  static const char zeros[PaddingPiece] = {};
  // For example, a padding of 600 is written as pieces of 256, 256 and 88 bytes.
  for (std::int64_t left = padding_; left > 0; left -= PaddingPiece)
    WriteAll(stream, zeros, std::min(left, PaddingPiece));
  return total;
}
