// The rip-log reader: the bytes decoded as a log beside a cue sheet is, and the CRC looked for
// with the default captions and with captions taken from the input itself.
#include "crc/riplog.h"
#include "fuzzsupport.h"
#include "messages/str.h"
#include "platform/textfile.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QStringList lines = SplitTextLines(DecodeText(bytes));
  FindCrcInLines(lines, SplitCrcCaption(str::_env_default_CRCCaption));
  if (!lines.isEmpty())
    FindCrcInLines(lines, SplitCrcCaption(lines.front()));

  // The same through the file: a log named after its cue sheet.
  static const QDir dir(fuzzsupport::ScratchDir());
  if (!fuzzsupport::WriteFile(dir.filePath(QStringLiteral("album.log")), data, size))
    fuzzsupport::Fail("cannot write the log");
  std::uint32_t crc = 0;
  try {
    FindRipLogCRC(dir.filePath(QStringLiteral("album.cue")), str::_env_default_CRCCaption, crc);
  } catch (...) {
    // Refusing the input is an answer; only a crash or a sanitizer report is a finding.
  }
  return 0;
}
