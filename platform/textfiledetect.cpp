// The encoding guess for text without a byte-order mark; see textfiledetect.h for the rule.
#include "platform/textfiledetect.h"

#include "platform/textfile.h"

#include <QStringDecoder>
#include <algorithm>
#include <uchardet.h>

namespace {

const char *const kCp932 = "windows-31j";
const char *const kLatin = "windows-1252";
// The ANSI code pages of Windows for Japanese, Western, Cyrillic, Central European, Greek,
// Turkish, Baltic and Arabic text.
const char *const kAnsiCodePages[] = {kCp932,         kLatin,         "windows-1251",
                                      "windows-1250", "windows-1253", "windows-1254",
                                      "windows-1257", "windows-1256"};

// UTF-16 text of the ASCII range without a byte-order mark: every other byte is NUL. Counted on
// the first 64 KiB; text in any 8-bit encoding holds no NUL at all.
QByteArray Utf16ByNulPattern(const QByteArray &bytes) {
  const qsizetype size = std::min<qsizetype>(bytes.size(), 65536) & ~qsizetype(1);
  if (size < 4)
    return {};
  qsizetype evenNuls = 0, oddNuls = 0;
  for (qsizetype i = 0; i < size; i += 2) {
    evenNuls += bytes[i] == 0;
    oddNuls += bytes[i + 1] == 0;
  }
  const qsizetype units = size / 2;
  QByteArray encoding;
  if (oddNuls * 10 >= units * 3 && evenNuls * 8 <= oddNuls)
    encoding = "UTF-16LE";
  else if (evenNuls * 10 >= units * 3 && oddNuls * 8 <= evenNuls)
    encoding = "UTF-16BE";
  if (encoding.isEmpty())
    return {};
  // Unpaired surrogates mean the NULs were a coincidence.
  QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(QByteArrayView(bytes).first(size));
  return decoder.hasError() || text.contains(QChar::ReplacementCharacter) ? QByteArray() : encoding;
}

QString Decoded(const QByteArray &bytes, const char *encoding) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

// uchardet's guess among the Latin code pages is weak on short texts (a sheet whose only
// non-ASCII byte is an apostrophe comes back as ISO-8859-2 or Mac Central European). Rippers
// on Windows write the ANSI code page, so a Mac code page is read as its Windows sibling, and
// any Latin guess that reads the bytes exactly as windows-1252 does is windows-1252.
QByteArray PreferWindowsCodePage(const QByteArray &name, const QByteArray &bytes) {
  const QByteArray upper = name.toUpper();
  if (upper == "MAC-CYRILLIC")
    return "windows-1251";
  // An ISO guess reads the bytes 0x80 to 0x9F as control characters, which no text holds; in
  // the Windows code page of the same layout they are letters ("Ž", "ť" in windows-1250).
  static const std::pair<const char *, const char *> kSameLayout[] = {
      {"ISO-8859-1", kLatin},         {"ISO-8859-15", kLatin},
      {"ISO-8859-2", "windows-1250"}, {"ISO-8859-7", "windows-1253"},
      {"ISO-8859-9", "windows-1254"}, {"ISO-8859-13", "windows-1257"}};
  const bool controls = std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F;
  });
  for (const auto &[iso, windows] : kSameLayout) {
    if (controls && upper == iso && Decoded(bytes, windows).count(QChar::ReplacementCharacter) == 0)
      return windows;
  }
  const bool latin = upper.startsWith("ISO-8859-") || upper.startsWith("WINDOWS-125") ||
                     upper.startsWith("MAC-") || upper.startsWith("IBM85");
  if (!latin || upper == "ISO-8859-5" || upper == "ISO-8859-7" || upper == "ISO-8859-8" ||
      upper == "WINDOWS-1251" || upper == "WINDOWS-1253" || upper == "WINDOWS-1255" ||
      upper == "WINDOWS-1256")
    return name;
  if (upper.startsWith("MAC-") || upper.startsWith("IBM85"))
    return kLatin;
  return Decoded(bytes, name.constData()) == Decoded(bytes, kLatin) ? QByteArray(kLatin) : name;
}

// What uchardet names, or empty when it names nothing this rule can use. Its "UTF-8" and
// "ASCII" are wrong guesses here, since the bytes have already failed the UTF-8 check; its
// "SHIFT_JIS" is taken as CP932, which is what such files hold.
QByteArray DetectWithUchardet(const QByteArray &bytes) {
  uchardet_t detector = uchardet_new();
  if (detector == nullptr)
    return {};
  QByteArray name;
  if (uchardet_handle_data(detector, bytes.constData(), static_cast<size_t>(bytes.size())) == 0) {
    uchardet_data_end(detector);
    name = QByteArray(uchardet_get_charset(detector));
  }
  uchardet_delete(detector);
  const QByteArray upper = name.toUpper();
  if (upper.isEmpty() || upper == "ASCII" || upper == "UTF-8")
    return {};
  if (upper == "SHIFT_JIS")
    return kCp932;
  if (!QStringDecoder(name.constData()).isValid())
    return {};
  return PreferWindowsCodePage(name, bytes);
}

bool IsLatinCodePage(const QByteArray &name) {
  const QByteArray upper = name.toUpper();
  return upper.isEmpty() || upper == "WINDOWS-1252" || upper == "ISO-8859-1" ||
         upper == "ISO-8859-15";
}

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsTrailByte(unsigned char c) {
  return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

bool IsHalfWidthKana(unsigned char c) {
  return c >= 0xA1 && c <= 0xDF;
}

// The rows of CP932 that Japanese titles are made of: symbols, kana (0x81 to 0x83) and the
// kanji of both JIS levels up to 0x9F. A single-byte code page's lower-case letters land in
// the rows from 0xE0 instead.
bool IsCommonJapaneseRow(unsigned char lead) {
  return (lead >= 0x81 && lead <= 0x83) || (lead >= 0x88 && lead <= 0x9F);
}

// What the bytes say about CP932.
struct TCp932Evidence {
  bool Clean = true;     // every byte decodes to an assigned, non-private character
  int JapanesePairs = 0; // pairs of the common rows, not glued into a Latin word
  int LatinPairs = 0;    // pairs glued into a Latin word: a lead byte after an ASCII
                         // letter, a letter as its trail byte, nothing non-ASCII after it
  int KanaWords = 0;     // runs of two or more half-width katakana
  int LatinSingles = 0;  // one byte of 0xA1 to 0xDF between two ASCII letters ("Straße")

  bool FavoursCp932(const QByteArray &other) const {
    if (!Clean)
      return false;
    if (JapanesePairs > 0 || LatinPairs > 0)
      return JapanesePairs > LatinPairs;
    // Half-width katakana alone read as symbols and capital accented letters in CP1252
    // ("ｲﾝﾄﾛ" as "²ÝÄÛ"); a Cyrillic or Greek code page reads them as capital letters, so
    // only a Latin guess is overruled.
    return KanaWords > 0 && LatinSingles == 0 && IsLatinCodePage(other);
  }
};

TCp932Evidence WeighCp932(const QByteArray &bytes) {
  TCp932Evidence e;
  const QString text = Decoded(bytes, kCp932);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == QChar::ReplacementCharacter || u == 0x1A || (u >= 0xE000 && u <= 0xF8FF)) {
      e.Clean = false;
      return e;
    }
  }
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    const unsigned char before = i > 0 ? b[i - 1] : 0;
    if (IsHalfWidthKana(b[i])) {
      qsizetype end = i;
      while (end < size && IsHalfWidthKana(b[end]))
        ++end;
      if (end - i >= 2)
        ++e.KanaWords;
      else if (IsAsciiLetter(before) && end < size && IsAsciiLetter(b[end]))
        ++e.LatinSingles;
      i = end;
      continue;
    }
    if (!IsLeadByte(b[i]) || i + 1 >= size || !IsTrailByte(b[i + 1])) {
      e.Clean = false;
      return e;
    }
    const unsigned char lead = b[i], trail = b[i + 1];
    const unsigned char after = i + 2 < size ? b[i + 2] : 0;
    if (IsAsciiLetter(before) && IsAsciiLetter(trail) && after < 0x80)
      ++e.LatinPairs;
    else if (IsCommonJapaneseRow(lead))
      ++e.JapanesePairs;
    i += 2;
  }
  return e;
}

} // namespace

namespace {

// The likeliest readings by the bytes alone, CP932 always among them.
QList<QByteArray> WeighedEncodings(const QByteArray &bytes) {
  const QByteArray detected = DetectWithUchardet(bytes);
  if (detected == kCp932)
    return {kCp932, kLatin};
  const TCp932Evidence evidence = WeighCp932(bytes);
  if (detected.isEmpty()) {
    // Nothing guessed: CP932 stays the fallback unless the bytes look like Latin text.
    const bool latin = evidence.LatinPairs > evidence.JapanesePairs || evidence.LatinSingles > 0;
    return latin ? QList<QByteArray>{kLatin, kCp932} : QList<QByteArray>{kCp932, kLatin};
  }
  if (evidence.FavoursCp932(detected))
    return {kCp932, detected};
  return {detected, kCp932};
}

} // namespace

QList<QByteArray> GuessTextEncodings(const QByteArray &bytes) {
  const QByteArray utf16 = Utf16ByNulPattern(bytes);
  if (!utf16.isEmpty())
    return {utf16};
  if (IsValidUtf8(bytes))
    return {"UTF-8"};
  QList<QByteArray> candidates = WeighedEncodings(bytes);
  // A short text gives the guess little to go on (a few Cyrillic letters read as Arabic, Czech
  // ones as Latin-1), so every ANSI code page of the rippers' Windows follows the guesses.
  for (const char *page : kAnsiCodePages) {
    const bool listed =
        std::any_of(candidates.begin(), candidates.end(), [page](const QByteArray &c) {
          return c.compare(page, Qt::CaseInsensitive) == 0;
        });
    if (!listed)
      candidates.append(page);
  }
  return candidates;
}
