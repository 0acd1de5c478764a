// Guessing the encoding of text that carries no byte-order mark, the way cue sheets and rip logs
// arrive from Windows rippers: UTF-16 told by its NUL bytes, then UTF-8 when the bytes are valid
// UTF-8, then CP932 or a single-byte code page weighed on the bytes themselves.
//
// Japanese rips are this program's home, so CP932 wins wherever the bytes decode cleanly as
// CP932 and hold Japanese: a kana, a symbol or a kanji of the common rows, or a word of
// half-width katakana. The evidence against it is a double-byte pair glued into a Latin word
// (an ASCII letter before the lead byte and a letter as the trail byte with nothing non-ASCII
// after it): that is a CP1252 curly apostrophe or accented letter ("Wond’ring" is 0x92 0x72,
// which CP932 reads as one kanji), and one such pair outweighs one Japanese pair.
#pragma once

#include <QByteArray>
#include <QList>

// The encodings worth trying for bytes without a byte-order mark, the likeliest first, each a
// name the platform's converters know: "UTF-16LE" or "UTF-16BE" alone for UTF-16 text, "UTF-8"
// alone for valid UTF-8, otherwise "windows-31j" (CP932) and one other code page (the one
// uchardet names, or "windows-1252") in the order the evidence gives, followed by the other
// ANSI code pages (windows-1250 to 1254, 1256, 1257), for a caller that can test each reading.
QList<QByteArray> GuessTextEncodings(const QByteArray &bytes);
