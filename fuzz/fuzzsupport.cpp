// The fuzz harnesses' scratch directory and file writes.
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// The directory is made once per process; if it cannot be made, the harness aborts instead of
// writing into an empty path.
const QString &ScratchDir() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarrow-fuzz-XXXXXX"));
  static const QString path = dir.isValid() ? dir.path() : QString();
  if (path.isEmpty())
    Fail("no scratch directory");
  return path;
}

// Truncate makes each input replace the last; a failed open, short write or failed flush gives
// false.
bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size() && file.flush();
}

bool WriteFile(const QString &path, const std::uint8_t *data, std::size_t size) {
  // fromRawData wraps the fuzzer's bytes without copying them, which is enough because they are
  // only read during this call.
  return WriteFile(path, QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                 static_cast<qsizetype>(size)));
}

// Aborting makes the fuzzer keep the input as a crash.
void Fail(const char *what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

} // namespace fuzzsupport
