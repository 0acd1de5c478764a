// The tests' oracle for AccurateRip checksums: Debian's whipper package ships
// accuraterip-checksum, an implementation independent of ours. Tests only; the program never
// runs it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace testsupport {

// The oracle's program, or empty when it is not installed (scripts/setup installs it).
QString AccurateRipOracle();

// The AccurateRip checksum (v1 or v2) of the track whose audio is the WAV file at wavPath, as the
// trackNo-th of trackCount tracks; none when the oracle failed.
std::optional<std::uint32_t> OracleArChecksum(const QString &wavPath, int trackNo, int trackCount,
                                              int version);

// 16-bit stereo 44100 Hz PCM bytes as a WAV file.
bool WritePcmWav(const QString &path, const QByteArray &pcm);

} // namespace testsupport
