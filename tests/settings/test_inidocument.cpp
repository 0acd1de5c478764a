// The INI document: Windows INI rules, and values that survive writing and reading unchanged.
#include "settings/inidocument.h"

#include <gtest/gtest.h>

namespace {

// Wraps the literal in a QByteArray and passes the bytes to TIniDocument::Parse unchanged, so each
// case can give its INI text inline.
TIniDocument Parse(const char *text) {
  return TIniDocument::Parse(QByteArray(text));
}

// Lookups ignore case, and a write to an existing key keeps the stored spelling and place:
// "Quality" stays in [Lame] with 7. A new key in an existing section goes after that section's
// last entry (CBRPreset after VBRLevel). A new section goes at the end. Serialize puts one empty
// line between sections.
TEST(settings_ini_document, NamesMatchWithoutRegardToCaseAndKeepTheirOrder) {
  TIniDocument doc = Parse("[Lame]\nQuality=5\nVBRLevel=2\n[tag]\nTagVerMJ=4\n");
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("LAME"), QStringLiteral("quality"), 0), 5);
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("Tag"), QStringLiteral("TAGVERMJ"), 0), 4);
  doc.WriteInteger(QStringLiteral("lame"), QStringLiteral("QUALITY"), 7);
  doc.WriteInteger(QStringLiteral("System"), QStringLiteral("ShowMenu"), 1);
  doc.WriteInteger(QStringLiteral("LAME"), QStringLiteral("CBRPreset"), 3);
  EXPECT_EQ(doc.Serialize(), QByteArray("[Lame]\nQuality=7\nVBRLevel=2\nCBRPreset=3\n\n"
                                        "[tag]\nTagVerMJ=4\n\n[System]\nShowMenu=1\n"));
}

// A section holding only comments, or nothing, is reported absent and left out of Sections.
// ReadItemList on it returns false and leaves the caller's list untouched, so a default already in
// the list stays.
TEST(settings_ini_document, SectionWithoutEntriesCountsAsAbsent) {
  const TIniDocument doc = Parse("[TagList]\n; nothing here\n[ACCInfo]\n[Status]\nWidth=3\n");
  EXPECT_FALSE(doc.SectionExists(QStringLiteral("TagList")));
  EXPECT_FALSE(doc.SectionExists(QStringLiteral("ACCInfo")));
  EXPECT_FALSE(doc.SectionExists(QStringLiteral("Missing")));
  EXPECT_TRUE(doc.SectionExists(QStringLiteral("status")));
  EXPECT_EQ(doc.Sections(), QStringList{QStringLiteral("Status")});
  QStringList list{QStringLiteral("kept")};
  EXPECT_FALSE(doc.ReadItemList(QStringLiteral("TagList"), list));
  EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
}

TEST(settings_ini_document, ItemListsReadUpToTheEntryCount) {
  // The list length is the number of entries in the section, whatever their names, and slot i
  // comes from key "Item<i>". In the first case two entries give two slots, so Item2 is never read
  // and the missing Item1 gives "". With the duplicate Item0, slot 0 takes the first value "a". An
  // entry with an empty value still counts.
  const std::pair<const char *, QStringList> cases[] = {
      {"[L]\nItem0=a\nItem2=c\n", {"a", ""}},
      {"[L]\nitem1=b\nITEM0=a\n", {"a", "b"}},
      {"[L]\nOther=x\n", {""}},
      {"[L]\nItem0=a\nItem0=b\n", {"a", ""}},
      {"[L]\nItem0=\n", {""}},
  };
  for (const auto &[text, expected] : cases) {
    QStringList list{QStringLiteral("old")};
    // The section is asked for as "l" while the text says [L], so this also checks that item lists
    // are looked up without regard to case.
    EXPECT_TRUE(Parse(text).ReadItemList(QStringLiteral("l"), list));
    EXPECT_EQ(list, expected) << text;
  }
  TIniDocument doc = Parse("[L]\nItem0=old\nItem1=old\nItem2=old\n");
  // WriteItemList replaces every entry of the section: three old items become one. An empty list
  // removes the section, so the document then serializes to nothing.
  doc.WriteItemList(QStringLiteral("L"), {QStringLiteral("x")});
  EXPECT_EQ(doc.Serialize(), QByteArray("[L]\nItem0=x\n"));
  doc.WriteItemList(QStringLiteral("L"), {});
  EXPECT_EQ(doc.Serialize(), QByteArray());
}

TEST(settings_ini_document, EveryKeyAndValueSurvivesWritingAndReading) {
  // The texts hold leading and trailing white space, quotes, '=', lines that look like section
  // headers or comments, a trailing backslash, line breaks and backslash escapes. The writer must
  // encode each so that Parse gives the same key or value back.
  const QStringList texts = {QString(),
                             QStringLiteral("plain"),
                             QStringLiteral(" leading"),
                             QStringLiteral("trailing\t"),
                             QStringLiteral("\"quoted\""),
                             QStringLiteral("\"half"),
                             QStringLiteral("a=b=c"),
                             QStringLiteral("[EAC]"),
                             QStringLiteral("^[EAC]"),
                             QStringLiteral("; not a comment"),
                             QStringLiteral("C:\\dir\\"),
                             QStringLiteral("two\nlines\r\n"),
                             QStringLiteral("\\\"\\n"),
                             QStringLiteral("!￥／：＊？”＜＞｜!"),
                             QStringLiteral("%APerformer%%ADate,\" - \"%")};
  TIniDocument doc;
  for (const QString &text : texts) {
    // The empty text is written only as a value, so "Keys" holds one entry fewer than "Values".
    // This is why keys are compared at index i - 1.
    if (!text.isEmpty())
      doc.AppendString(QStringLiteral("Keys"), text, QStringLiteral("v"));
    doc.AppendString(QStringLiteral("Values"), QStringLiteral("k"), text);
  }
  const TIniDocument back = TIniDocument::Parse(doc.Serialize());
  const QList<TIniDocument::TEntry> keys = back.Entries(QStringLiteral("Keys"));
  const QList<TIniDocument::TEntry> values = back.Entries(QStringLiteral("Values"));
  ASSERT_EQ(keys.size(), texts.size() - 1);
  ASSERT_EQ(values.size(), texts.size());
  // Entries returns entries in the order they were appended, so values[i] pairs with texts[i].
  for (qsizetype i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(values[i].Value, texts[i]);
    if (i > 0) {
      EXPECT_EQ(keys[i - 1].Key, texts[i]);
    }
  }
}

// The reader trims every Unicode white space from keys and values (QString::trimmed), so the
// writer quotes whatever starts or ends with one: an ideographic space in a Japanese caption, a
// no-break space pasted from a web page, VT and FF, a line or paragraph separator.
TEST(settings_ini_document, EveryWhiteSpaceTheReaderTrimsSurvivesAtEitherEnd) {
  // The spaces named above come first. The loop then adds every other code unit below 0xFFFF that
  // QChar::isSpace accepts, skipping any already listed so none is tried twice.
  QList<QChar> spaces = {QChar(0x3000), QChar(0x00A0), QChar(0x000B), QChar(0x000C),
                         QChar(0x0085), QChar(0x2028), QChar(0x2029), QChar(0x202F)};
  for (char16_t c = 0; c < 0xFFFF; ++c) {
    if (QChar(c).isSpace() && !spaces.contains(QChar(c)))
      spaces << QChar(c);
  }
  TIniDocument doc;
  QStringList texts;
  for (QChar space : spaces) {
    // A bare line feed or carriage return is left out here; the earlier round trip has a value
    // holding both.
    if (space == u'\n' || space == u'\r')
      continue;
    // Each space is tried at the start, at the end, alone and at both ends, once as a value and
    // once as a key.
    for (const QString &text : {space + QStringLiteral("コピーCRC"), QStringLiteral("x") + space,
                                QString(space), space + QStringLiteral("a") + space}) {
      texts << text;
      doc.AppendString(QStringLiteral("Values"), QStringLiteral("k"), text);
      doc.AppendString(QStringLiteral("Keys"), text, QStringLiteral("v"));
    }
  }
  const TIniDocument back = TIniDocument::Parse(doc.Serialize());
  const QList<TIniDocument::TEntry> values = back.Entries(QStringLiteral("Values"));
  const QList<TIniDocument::TEntry> keys = back.Entries(QStringLiteral("Keys"));
  ASSERT_EQ(values.size(), texts.size());
  ASSERT_EQ(keys.size(), texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) {
    // On failure the first and last code points are printed in hex, so the space that was lost can
    // be identified.
    const auto code = texts[i].toUcs4();
    EXPECT_EQ(values[i].Value, texts[i]) << std::hex << code.front() << " " << code.back();
    EXPECT_EQ(keys[i].Key, texts[i]) << std::hex << code.front() << " " << code.back();
  }
}

TEST(settings_ini_document, ReadsFilesWrittenByOthers) {
  // The text has a byte order mark, CRLF line ends, spaces around '=', a quoted path ending in a
  // backslash, a line without '=', a header missing its ']', and a second block named [lame].
  const TIniDocument doc =
      Parse("\xEF\xBB\xBF; made by hand\r\n[Lame]\r\n  Quality = 4  \r\nLamePath=\"C:\\lame\\\"\r\n"
            "junk line\r\n[Output\r\nCharMap=!x!\r\n[lame]\r\nQuality=9\r\nVBRLevel=6\r\n");
  // Quality reads 4 from the first [Lame] although the later [lame] holds 9. VBRLevel is found
  // only in that later block. So same-named blocks are searched together, and the first match
  // wins.
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("Lame"), QStringLiteral("Quality"), 0), 4);
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("Lame"), QStringLiteral("VBRLevel"), 0), 6);
  // The surrounding quotes are removed, and the final backslash stays as written instead of
  // escaping the closing quote.
  EXPECT_EQ(doc.ReadString(QStringLiteral("Lame"), QStringLiteral("LamePath"), {}),
            QStringLiteral("C:\\lame\\"));
  EXPECT_EQ(doc.ReadString(QStringLiteral("Output"), QStringLiteral("CharMap"), {}),
            QStringLiteral("!x!"));
  // Comments and lines that hold nothing stay where they were when the file is written again.
  const QByteArray again = doc.Serialize();
  // The rewritten text drops the byte order mark, ends lines with LF, and puts an empty line
  // between the comment and [Lame].
  EXPECT_TRUE(again.startsWith("; made by hand\n\n[Lame]\n")) << again.constData();
  EXPECT_TRUE(again.contains("junk line\n"));
}

TEST(settings_ini_document, CorruptBytesNeverStopTheRest) {
  QByteArray text("[Lame]\nQuality=5\n");
  // Since 37 is odd, i * 37 modulo 256 runs through each of the 256 byte values exactly once. This
  // includes NUL, line feeds, '[', ']' and '='.
  for (int i = 0; i < 256; ++i)
    text += static_cast<char>(i * 37);
  text += "\n[Tag]\nTagPadSize=100\n";
  const TIniDocument doc = TIniDocument::Parse(text);
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("Lame"), QStringLiteral("Quality"), 0), 5);
  EXPECT_EQ(doc.ReadInteger(QStringLiteral("Tag"), QStringLiteral("TagPadSize"), 0), 100);
  // The result is discarded. The check passes as long as parsing what was written completes.
  TIniDocument::Parse(doc.Serialize()); // and what it writes reads again
}

TEST(settings_ini_document, NumbersAndBools) {
  // Only a plain decimal with an optional sign reads as a number. Hex, a '$' prefix, trailing
  // text, an empty value, a lone sign, a value too large for int, a fraction and a full-width
  // digit all give the default 77. "-2147483648" reads as INT_MIN.
  const std::pair<const char *, int> ints[] = {{"12", 12},
                                               {"-3", -3},
                                               {"+4", 4},
                                               {" 5 ", 5},
                                               {"0x10", 77},
                                               {"$10", 77},
                                               {"12abc", 77},
                                               {"", 77},
                                               {"-", 77},
                                               {"99999999999", 77},
                                               {"1.5", 77},
                                               {"２", 77},
                                               {"-2147483648", INT_MIN}};
  for (const auto &[value, expected] : ints) {
    TIniDocument doc = Parse("[S]\n");
    // The value is trimmed before it is written, so " 5 " is stored as "5".
    doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString::fromUtf8(value).trimmed());
    EXPECT_EQ(doc.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 77), expected) << value;
  }
  // For ReadBool, any nonzero integer is true (2 and -1) and 0 is false. A non-number such as
  // "yes" gives back whichever default is passed, as does a missing key.
  const TIniDocument doc = Parse("[S]\nA=2\nB=0\nC=yes\nD=-1\n");
  EXPECT_TRUE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("A"), false));
  EXPECT_FALSE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("B"), true));
  EXPECT_TRUE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("C"), true));
  EXPECT_FALSE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("C"), false));
  EXPECT_TRUE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("D"), false));
  EXPECT_TRUE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
}

TEST(settings_ini_document, DuplicateKeysReadTheFirstAndAllAreListed) {
  // The two keys differ only in case, so they are duplicates of one name.
  TIniDocument doc = Parse("[R]\nabc=x\nABC=y\n");
  EXPECT_EQ(doc.ReadString(QStringLiteral("R"), QStringLiteral("Abc"), {}), QStringLiteral("x"));
  // ReadString returns the first match. ReadSectionValues lists every entry as key=value with its
  // stored spelling, and WriteString changes only that first match.
  EXPECT_EQ(doc.ReadSectionValues(QStringLiteral("R")),
            (QStringList{QStringLiteral("abc=x"), QStringLiteral("ABC=y")}));
  doc.WriteString(QStringLiteral("R"), QStringLiteral("aBc"), QStringLiteral("z"));
  EXPECT_EQ(doc.ReadSectionValues(QStringLiteral("R")),
            (QStringList{QStringLiteral("abc=z"), QStringLiteral("ABC=y")}));
}

} // namespace
