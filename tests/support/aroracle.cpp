// Running the AccurateRip oracle.
#include "aroracle.h"

#include "testwav.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace testsupport {

// findExecutable searches the PATH and gives an empty string when no accuraterip-checksum is found
// there; callers take empty as "the oracle is not installed".
QString AccurateRipOracle() {
  return QStandardPaths::findExecutable(QStringLiteral("accuraterip-checksum"));
}

std::optional<std::uint32_t> OracleArChecksum(const QString &wavPath, int trackNo, int trackCount,
                                              int version) {
  const QString program = AccurateRipOracle();
  if (program.isEmpty())
    return std::nullopt;
  QProcess process;
  // The version flag comes first, then the WAV path, track number and track count; any version
  // other than 1 asks for v2.
  process.start(program, {version == 1 ? QStringLiteral("--accuraterip-v1")
                                       : QStringLiteral("--accuraterip-v2"),
                          wavPath, QString::number(trackNo), QString::number(trackCount)});
  // Waits at most 120 seconds; a timeout, a crash and a nonzero exit all give no checksum rather
  // than a wrong one.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  bool ok = false;
  // The oracle prints the checksum as hexadecimal text; the trailing newline is trimmed before
  // parsing in base 16, so "1a2b3c4d\n" gives 0x1a2b3c4d, and anything that is not hex gives none.
  const std::uint32_t value =
      QString::fromLatin1(process.readAllStandardOutput()).trimmed().toUInt(&ok, 16);
  if (!ok)
    return std::nullopt;
  return value;
}

bool WritePcmWav(const QString &path, const QByteArray &pcm) {
  QByteArray bytes;
  const auto u32 = [&](std::uint32_t v) {
    char le[4];
    qToLittleEndian(v, le);
    bytes.append(le, 4);
  };
  const auto u16 = [&](std::uint16_t v) {
    char le[2];
    qToLittleEndian(v, le);
    bytes.append(le, 2);
  };
  bytes.append("RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt header and body (8
  // + 16) and the data header (8) make 36, plus the PCM.
  u32(static_cast<std::uint32_t>(pcm.size()) + 36);
  bytes.append("WAVEfmt ", 8);
  u32(16);
  // Format tag 1 (PCM), two channels, 44100 Hz, 44100 * 4 bytes a second because each 16-bit
  // stereo frame takes 4 bytes, block align 4, 16 bits.
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  bytes.append("data", 4);
  u32(static_cast<std::uint32_t>(pcm.size()));
  bytes.append(pcm);
  return WriteFileBytes(path, bytes);
}

} // namespace testsupport
