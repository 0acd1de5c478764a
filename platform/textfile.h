// Text files read as lines, the way cue sheets and rip logs arrive: a byte-order mark selects
// UTF-8, UTF-16LE or UTF-16BE; without one the encoding is guessed from the bytes (UTF-16 by its
// NUL bytes, UTF-8 when valid, else CP932 or a single-byte code page: textfiledetect.h). CRLF,
// LF and CR each end a line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The encoding that the bytes' byte-order mark names ("UTF-8", "UTF-16LE", "UTF-16BE"), or
// empty when they start with none.
QByteArray ByteOrderMarkEncoding(const QByteArray &bytes);

// The encodings worth trying for these bytes, the likeliest first: the byte-order mark's alone
// when there is one, else GuessTextEncodings. Each is a name the platform's converters know.
QList<QByteArray> CandidateTextEncodings(const QByteArray &bytes);

// The name of the encoding DecodeText uses for these bytes: the first candidate.
QByteArray DetectTextEncoding(const QByteArray &bytes);

// The bytes as text in the named encoding; a byte-order mark of that encoding is not part of
// the text.
QString DecodeTextAs(const QByteArray &bytes, const QByteArray &encoding);

// The bytes as text in their detected encoding.
QString DecodeText(const QByteArray &bytes);

// The converter name for an encoding a user names: a name or alias the platform knows
// ("windows-1251", "UTF-8", "EUC-JP"), "Shift_JIS", "SJIS" or "CP932" (all read as CP932, which
// is what Japanese rippers write), or a Windows code-page number ("932", "1251", "65001",
// "1200"). Empty for an empty name and for one the platform has no converter for.
QByteArray TextEncodingByName(const QString &name);

// The text split at CRLF, LF and CR. A break at the very end does not start another line, so
// "a\r\nb\r\n" and "a\r\nb" are both two lines and the empty text is no line at all.
QStringList SplitTextLines(const QString &text);

// The most a cue sheet or rip log may hold; a longer file is not one.
constexpr std::int64_t MaxTextFileBytes = 16 * 1024 * 1024;

// Reads the whole file at path. False, with bytes empty, when it is not a regular file (a
// directory, a FIFO, a device, a missing file), is longer than MaxTextFileBytes or cannot be
// read; never blocks and never throws.
bool ReadTextFileBytes(const QString &path, QByteArray &bytes);

// Reads the file at path as lines. False, with lines empty, when it is not a regular file (a
// directory, a FIFO, a missing file) or cannot be read; never throws.
bool LoadTextFileLines(const QString &path, QStringList &lines);

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no truncated or
// overlong sequences, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray &bytes);
