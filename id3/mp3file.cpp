// Producing the MP3 file: tag, encoder output without its own tag, temporary file and rename.
#include "id3/mp3file.h"

#include "id3/id3tag.h"
#include "id3/outputfile.h"
#include "messages/error.h"
#include "messages/str.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <exception>

namespace {

// The copy buffer is a std::array of this size on the stack.
constexpr qint64 CopyChunk = 64 * 1024;
constexpr qint64 HeaderSize = 10;
// This bit in the header's flags byte (index 5) marks an ID3v2.4 footer.
constexpr char FooterFlag = 0x10;

void Require(bool ok, const QString &message) {
  if (!ok)
    throw TError(message);
}

// Copies src from its current position to the end; returns the number of bytes copied.
qint64 CopyRest(QFile &src, QIODevice &dst, const QString &message) {
  std::array<char, CopyChunk> buffer;
  qint64 copied = 0;
  for (;;) {
    const qint64 n = src.read(buffer.data(), CopyChunk);
    Require(n >= 0, message);
    // A read of 0 bytes marks the end of src. A negative read is an error and has already thrown.
    if (n == 0)
      return copied;
    Require(dst.write(buffer.data(), n) == n, message);
    copied += n;
  }
}

void OpenPair(QFile &src, TOutputFile &dst, const QString &message) {
  Require(src.open(QIODevice::ReadOnly), message);
  Require(dst.Open(), message);
}

// A name conflict is raised as TNameTakenError, so MakeMP3File reports NameTaken instead of
// retrying with a copy.
void CommitOrThrow(TOutputFile &dst, const QString &message) {
  if (dst.Commit())
    return;
  if (dst.NameTaken())
    throw TNameTakenError();
  throw TError(message);
}

} // namespace

// Bytes 6 to 9 hold the sync-safe size of what follows the header. For example, 00 00 02 2C gives
// 300, so the tag is 310 bytes, or 320 with a v2.4 footer.
qint64 ID3v2TagSize(const char *header, qint64 n) {
  if (n < HeaderSize || header[0] != 'I' || header[1] != 'D' || header[2] != '3')
    return 0;
  qint64 size = 0;
  for (int i = 6; i < 10; ++i)
    size = (size << 7) | (static_cast<unsigned char>(header[i]) & 0x7F);
  // An ID3v2.4 footer repeats the header after the frames.
  if (header[3] == 4 && (header[5] & FooterFlag))
    size += HeaderSize;
  return HeaderSize + size;
}

void WriteTaggedMP3(const TID3Tag &tag, const QString &encodedPath, const QString &mp3Path,
                    const TReplaceRule &rule) {
  const QString &message = str::_err_MargeTagToMP3;
  QFile src(encodedPath);
  TOutputFile dst(mp3Path, rule);
  OpenPair(src, dst, message);
  // The new tag goes first, before any byte of the encoder's output.
  tag.WriteTo(dst.Device());

  char header[HeaderSize];
  // n may be below 10 for a short file, in which case ID3v2TagSize returns 0.
  const qint64 n = src.read(header, HeaderSize);
  Require(n >= 0, message);
  qint64 audio = 0;
  if (const qint64 skip = ID3v2TagSize(header, n); skip > 0) {
    // A tag that claims more than the file holds leaves no audio.
    Require(skip < src.size() && src.seek(skip), message);
  } else {
    // Bytes that begin no tag are already audio and must not be lost.
    Require(dst.Device().write(header, n) == n, message);
    audio = n;
  }
  audio += CopyRest(src, dst.Device(), message);
  Require(audio > 0, message);
  CommitOrThrow(dst, message);
}

void CopyMP3File(const QString &encodedPath, const QString &mp3Path, const TReplaceRule &rule) {
  const QString &message = str::_err_CreateMP3File;
  QFile src(encodedPath);
  TOutputFile dst(mp3Path, rule);
  OpenPair(src, dst, message);
  Require(CopyRest(src, dst.Device(), message) > 0, message);
  CommitOrThrow(dst, message);
}

void PlaceMP3File(const QString &encodedPath, const QString &mp3Path, const TReplaceRule &rule) {
  Require(QFileInfo(encodedPath).size() > 0, str::_err_CreateMP3File);
  bool taken = false;
  if (PlaceFile(encodedPath, mp3Path, rule, &taken))
    return;
  if (taken)
    throw TNameTakenError();
  throw TError(str::_err_CreateMP3File);
}

// A taken name from the tagged attempt returns at once, since the copy would meet the same name.
// Any other std::exception falls through to the untagged copy.
TMP3FileResult MakeMP3File(const TID3Tag &tag, const QString &encodedPath, const QString &mp3Path,
                           const TReplaceRule &rule) {
  try {
    WriteTaggedMP3(tag, encodedPath, mp3Path, rule);
    return TMP3FileResult::Tagged;
  } catch (const TNameTakenError &) {
    return TMP3FileResult::NameTaken;
  } catch (const std::exception &) {
    // Tagging failed: the audio is still worth keeping untagged.
  }
  try {
    CopyMP3File(encodedPath, mp3Path, rule);
    return TMP3FileResult::Untagged;
  } catch (const TNameTakenError &) {
    return TMP3FileResult::NameTaken;
  } catch (const std::exception &) {
    return TMP3FileResult::Failed;
  }
}
