// The update record's facts of the encoder's audio and its frame in the tag.
#include "update/recordwriter.h"

#include "id3/id3tag.h"
#include "id3/mp3file.h"

#include <QBuffer>
#include <QFile>

// The audio is everything after the encoder's leading tag: its length is the file's size less the
// tag size read from the first 10 bytes. Its tail is read from the file's end, as ReadExistingMP3
// reads it from the final file.
bool MeasureEncodedAudio(const QString &encodedPath, TUpdateRecord &record) {
  QFile file(encodedPath);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const qint64 size = file.size();
  const QByteArray header = file.read(10);
  const qint64 skip = ID3v2TagSize(header.constData(), header.size());
  // An empty file (size 0) also ends here, since a tag size is never negative.
  if (skip >= size) {
    return false;
  }
  const qint64 audio = size - skip;
  // With size 5000 and skip 1000, audio is 4000, and the whole 4000 bytes form the tail, being
  // fewer than AudioTailBytes.
  const qint64 tailBytes = std::min<qint64>(audio, AudioTailBytes);
  if (!file.seek(size - tailBytes)) {
    return false;
  }
  const QByteArray tail = file.read(tailBytes);
  if (tail.size() != tailBytes) {
    return false;
  }
  record.AudioBytes = static_cast<std::uint64_t>(audio);
  record.AudioTailCrc = AudioTailCrc(tail);
  return true;
}

void AddUpdateRecordFrame(TID3Tag &tag, const TUpdateRecord &record) {
  tag.AddRawFrame(QByteArrayLiteral("PRIV"), EncodeUpdateRecordFrame(record));
}

// Writes the tag into a buffer in memory, so that exactly its bytes can be hashed.
QByteArray ID3TagBytes(const TID3Tag &tag) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  tag.WriteTo(buffer);
  return bytes;
}
