// Text files: byte-order marks, UTF-8 validation, decoding, lines; see textfile.h.
#include "platform/textfile.h"

#include "platform/regularfile.h"
#include "platform/textfiledetect.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// A byte-order mark: its bytes, their count, and the converter name it selects.
struct ByteOrderMark {
  const char *bytes;
  int size;
  const char *encoding;
};

// None of these marks is a prefix of another, so the first match is the only one.
const ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8"},
    {"\xFF\xFE", 2, "UTF-16LE"},
    {"\xFE\xFF", 2, "UTF-16BE"},
};

const ByteOrderMark *FindByteOrderMark(const QByteArray &bytes) {
  for (const ByteOrderMark &mark : kMarks) {
    if (bytes.startsWith(QByteArrayView(mark.bytes, mark.size)))
      return &mark;
  }
  return nullptr;
}

} // namespace

bool IsValidUtf8(const QByteArray &bytes) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  const auto *end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length;
    char32_t code;
    char32_t minimum;
    // The lead's high bits give the sequence length and its low bits the first bits of the code
    // point; minimum is the least value that length may encode, so C0 80 decodes to 0, below 0x80,
    // and is rejected as overlong.
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      // A stray continuation byte (10xxxxxx) or a lead of F8 or above.
      return false;
    }
    // The sequence would run past the end of the data.
    if (end - p < length)
      return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 to 0x110000; both fail here.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    p += length;
  }
  return true;
}

QByteArray ByteOrderMarkEncoding(const QByteArray &bytes) {
  const ByteOrderMark *mark = FindByteOrderMark(bytes);
  return mark ? QByteArray(mark->encoding) : QByteArray();
}

QList<QByteArray> CandidateTextEncodings(const QByteArray &bytes) {
  if (const ByteOrderMark *mark = FindByteOrderMark(bytes))
    return {mark->encoding};
  return GuessTextEncodings(bytes);
}

QByteArray DetectTextEncoding(const QByteArray &bytes) {
  return CandidateTextEncodings(bytes).front();
}

QString DecodeTextAs(const QByteArray &bytes, const QByteArray &encoding) {
  QByteArrayView body(bytes);
  const ByteOrderMark *mark = FindByteOrderMark(bytes);
  // The mark is cut only when it names the chosen encoding, compared without case; decoded as
  // windows-1252, a UTF-8 mark stays in the text as three characters.
  if (mark && encoding.compare(mark->encoding, Qt::CaseInsensitive) == 0)
    body = body.sliced(mark->size);
  QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
  return decoder.decode(body);
}

QString DecodeText(const QByteArray &bytes) {
  return DecodeTextAs(bytes, DetectTextEncoding(bytes));
}

QByteArray TextEncodingByName(const QString &name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty())
    return {};
  QByteArray encoding = trimmed.toLatin1();
  // Windows code-page numbers, as users of Windows rippers know them.
  bool number = false;
  // Only a whole number parses, so "932" takes the code-page branch while "cp932" falls to the
  // aliases; 1251 becomes windows-1251.
  const int page = trimmed.toInt(&number);
  if (number) {
    switch (page) {
    case 932:
      encoding = "windows-31j";
      break;
    case 65001:
      encoding = "UTF-8";
      break;
    case 1200:
      encoding = "UTF-16LE";
      break;
    case 1201:
      encoding = "UTF-16BE";
      break;
    default:
      encoding = "windows-" + QByteArray::number(page);
    }
  } else if (encoding.compare("cp932", Qt::CaseInsensitive) == 0 ||
             encoding.compare("Shift_JIS", Qt::CaseInsensitive) == 0 ||
             encoding.compare("sjis", Qt::CaseInsensitive) == 0) {
    // Japanese rippers write the Windows superset whatever they call it.
    encoding = "windows-31j";
  }
  // Any character beyond ASCII makes the Latin-1 and UTF-8 bytes differ, so such names are
  // refused, as is any name with no converter.
  if (trimmed.toLatin1() != trimmed.toUtf8() || !QStringDecoder(encoding.constData()).isValid())
    return {};
  return encoding;
}

QStringList SplitTextLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n')
      continue;
    // Consecutive breaks give empty lines: "a\n\nb" yields "a", "", "b".
    lines.append(text.mid(start, i - start));
    // A CR directly followed by an LF is one break, not two.
    if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
      ++i;
    start = i + 1;
  }
  // After a final break start equals size, so no empty line follows.
  if (start < size)
    lines.append(text.mid(start));
  return lines;
}

bool ReadTextFileBytes(const QString &path, QByteArray &bytes) {
  // Only regular files, checked on the open descriptor, and never more than a text file of this
  // kind can hold: a link to a FIFO or a device must neither block nor fill the memory.
  return ReadRegularFile(path, MaxTextFileBytes, bytes) == TRegularFileError::None;
}

bool LoadTextFileLines(const QString &path, QStringList &lines) {
  lines.clear();
  QByteArray bytes;
  if (!ReadTextFileBytes(path, bytes))
    return false;
  // The text is decoded before it is split, since in UTF-16 a CR or LF byte can be half of another
  // character.
  lines = SplitTextLines(DecodeText(bytes));
  return true;
}
