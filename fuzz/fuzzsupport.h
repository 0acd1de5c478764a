// What the fuzz harnesses share: a private scratch directory and whole-file writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// A directory of this process's own, made on first use under $TMPDIR (or /tmp) and removed
// when the process ends normally.
const QString &ScratchDir();

// Writes the bytes as the whole file at path; false when that fails.
bool WriteFile(const QString &path, const std::uint8_t *data, std::size_t size);
bool WriteFile(const QString &path, const QByteArray &bytes);

// Stops the process the way a sanitizer finding does, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char *what);

} // namespace fuzzsupport
