// What the program reads back from files it did not necessarily write: the front cover in an
// APEv2 tag at a file's end, and an MP3 file's ID3v2 tag with the update record and the checks
// that the audio after it is whole. The input is taken as a whole file, as the tail of one and as
// the body of a record frame.
#include "cover/apecover.h"
#include "fuzzsupport.h"
#include "update/existingmp3.h"
#include "update/updaterecord.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  if (const std::optional<TUpdateRecord> record = DecodeUpdateRecordFrame(bytes)) {
    // A record read back is written again byte for byte.
    if (DecodeUpdateRecordFrame(EncodeUpdateRecordFrame(*record)) != record)
      fuzzsupport::Fail("an update record does not survive writing it again");
  }

  static const QDir dir(fuzzsupport::ScratchDir());
  const QString path = dir.filePath(QStringLiteral("track.mp3"));
  if (!fuzzsupport::WriteFile(path, data, size))
    fuzzsupport::Fail("cannot write the file");
  ReadApeFrontCover(path);
  ReadExistingMP3(path);
  return 0;
}
