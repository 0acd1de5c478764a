// The encoding of cue sheets: one table over every real sheet of the shared test data and the
// sheets rippers write without a byte-order mark (UTF-16 without one, Shift-JIS with little
// Japanese among Latin text, CP1252 whose curly apostrophe CP932 also reads), each with the
// title it must show; the FILE line deciding between readings; the forced code page.
#include "cuefixture.h"

#include "cuesheet/cuetext.h"
#include "cuesheet/splitcueline.h"
#include "macros/quoting.h"
#include "messages/format.h"
#include "messages/str.h"
#include "testwav.h"

#include <QFile>
#include <iostream>

namespace {

QString U(const char *utf8) {
  return QString::fromUtf8(utf8);
}

// An EAC-style sheet with the given album title, audio file name and track titles.
QString Sheet(const QString &performer, const QString &title, const QString &file,
              const QStringList &tracks) {
  QString text = QStringLiteral("REM GENRE Pop\r\nREM DATE 2003\r\nREM DISCID 8A0B3C0D\r\n"
                                "REM COMMENT \"ExactAudioCopy v0.99pb5\"\r\n");
  text += QStringLiteral("PERFORMER \"%1\"\r\nTITLE \"%2\"\r\nFILE \"%3\" WAVE\r\n")
              .arg(performer, title, file);
  for (int i = 0; i < tracks.size(); ++i) {
    text += QStringLiteral("  TRACK %1 AUDIO\r\n    TITLE \"%2\"\r\n    PERFORMER \"%3\"\r\n"
                           "    INDEX 01 %4:00:00\r\n")
                .arg(i + 1, 2, 10, QLatin1Char('0'))
                .arg(tracks[i], performer)
                .arg(i * 4, 2, 10, QLatin1Char('0'));
  }
  return text;
}

QByteArray Encode(const QString &text, const char *encoding, bool bom = false) {
  return testsupport::EncodeText(text, encoding, bom);
}

QByteArray ReadBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first TITLE value that holds a character outside ASCII, else the first TITLE value, else
// empty: the text a wrong code page would spoil.
QString ShownTitle(const QStringList &lines) {
  QString first;
  bool seen = false;
  for (const QString &line : lines) {
    const QStringList t = SplitCueLine(TrimBlanks(line));
    if (t.size() < 2 || t[0].compare(QLatin1String("TITLE"), Qt::CaseInsensitive) != 0)
      continue;
    for (QChar c : t[1]) {
      if (c.unicode() >= 0x80)
        return t[1];
    }
    if (!seen)
      first = t[1], seen = true;
  }
  return first;
}

struct TEncodingCase {
  QString name;
  QByteArray bytes;
  QString encoding; // the encoding it must be read in
  QString title;    // the title it must show
  QString audio;    // a file made beside the sheet first, when set
};

std::vector<TEncodingCase> EncodingCases() {
  std::vector<TEncodingCase> cases;
  auto real = [&cases](const char *file, const char *encoding, const char *title) {
    cases.push_back({QLatin1String(file),
                     ReadBytes(QStringLiteral(QUARROW_TESTDATA_DIR "/cue/") + QLatin1String(file)),
                     QLatin1String(encoding),
                     U(title),
                     {}});
  };
  real("cue-001-cp1251-crlf-rem.cue", "windows-1251", "Альбом");
  real("cue-003-utf8-bom-cyrillic-crlf.cue", "UTF-8", "Альбом");
  real("cue-004-ascii-track1-index00-pregap.cue", "UTF-8", "Dragon Attack - A Tribute to Queen");
  real("cue-011-broken-corrupted-keywords.cue", "UTF-8",
       "Partita Für Tioline Solo Nr. 1 H-moll BWV 1002");
  real("cue-019-eac-single-file-catalog-isrc.cue", "UTF-8", "Surfer Rosa & Come on Pilgrim");
  real("cue-021-broken-short-time-mp3-type.cue", "UTF-8", "Auflösen");
  real("cue-025-bad-index-number-out-of-range.cue", "UTF-8", "");
  real("cue-028-sjis-catalog-isrc-pregaps-lf.cue", "windows-31j", "みなうた");
  real("cue-029-utf16le-bom-crlf-japanese.cue", "UTF-16LE",
       "TVアニメ 猫神やおよろず キャラクターソング Vol.2");
  real("cue-037-broken-index-number-int-overflow.cue", "UTF-8", "");
  real("cue-040-fuzz-100-tracks-duplicate-numbers.cue", "UTF-8", "Broken");

  auto made = [&cases](const char *name, const QString &text, const char *encoding,
                       const char *expected, const char *title, bool bom = false) {
    cases.push_back({U(name), Encode(text, encoding, bom), QLatin1String(expected), U(title), {}});
  };
  const QString disc = QStringLiteral("CDImage.wav");
  made("UTF-16LE without a mark, Japanese",
       Sheet(U("芳乃"), U("猫神やおよろず Vol.2"), disc, {U("しあわせ桜通信"), U("Intro")}),
       "UTF-16LE", "UTF-16LE", "猫神やおよろず Vol.2");
  made("UTF-16LE without a mark, ASCII only",
       Sheet(U("Pixies"), U("Doolittle"), disc, {U("Debaser"), U("Tame")}), "UTF-16LE", "UTF-16LE",
       "Doolittle");
  made("UTF-16BE without a mark",
       Sheet(U("Pixies"), U("Trompe le Monde"), disc, {U("Alec Eiffel")}), "UTF-16BE", "UTF-16BE",
       "Trompe le Monde");
  made("UTF-8 without a mark, Japanese",
       Sheet(U("宇多田ヒカル"), U("First Love"), disc, {U("Automatic"), U("甘いワナ")}), "UTF-8",
       "UTF-8", "甘いワナ");
  made("UTF-8 with a mark", Sheet(U("Björk"), U("Homogenic"), disc, {U("Jóga")}), "UTF-8", "UTF-8",
       "Jóga", true);
  made("UTF-16LE with a mark", Sheet(U("Björk"), U("Homogenic"), disc, {U("Jóga")}), "UTF-16LE",
       "UTF-16LE", "Jóga", true);
  // Shift-JIS with little Japanese among Latin text.
  made("CP932: a name alone",
       Sheet(U("Sheena Ringo"), U("椎名林檎"), disc, {U("Marunouchi Sadistic"), U("Honno")}),
       "windows-31j", "windows-31j", "椎名林檎");
  made("CP932: a title's last word",
       Sheet(U("Utada Hikaru"), U("Single Collection ベスト"), disc,
             {U("Automatic"), U("Movin' on")}),
       "windows-31j", "windows-31j", "Single Collection ベスト");
  made("CP932: Love ソング",
       Sheet(U("Mr.Children"), U("Love ソング"), disc,
             {U("Tomorrow never knows"), U("Innocent world")}),
       "windows-31j", "windows-31j", "Love ソング");
  made("CP932: half-width katakana only",
       Sheet(U("Perfume"), U("GAME"), disc, {U("ｲﾝﾄﾛ"), U("Polyrhythm"), U("ｴﾝﾃﾞｨﾝｸﾞ")}),
       "windows-31j", "windows-31j", "ｲﾝﾄﾛ");
  made("CP932: one kanji a track",
       Sheet(U("Various Artists"), U("Weather"), disc, {U("雨"), U("空"), U("海")}), "windows-31j",
       "windows-31j", "雨");
  made("CP932: wave dash and circled digit",
       Sheet(U("Ayumi"), U("Best ～Hits①～"), disc, {U("Trauma")}), "windows-31j", "windows-31j",
       "Best ～Hits①～");
  // Single-byte code pages, among them the bytes CP932 also reads cleanly.
  made("CP1252: a curly apostrophe inside a word",
       Sheet(U("Jethro Tull"), U("Aqualung"), disc, {U("Wond’ring Aloud"), U("Locomotive Breath")}),
       "windows-1252", "windows-1252", "Wond’ring Aloud");
  made("CP1252: apostrophes before a word's end",
       Sheet(U("The Cranberries"), U("Everybody Else Is Doing It, So Why Can’t We?"), disc,
             {U("Don’t Stop"), U("Children’s Song")}),
       "windows-1252", "windows-1252", "Everybody Else Is Doing It, So Why Can’t We?");
  made("CP1252: accented letters",
       Sheet(U("Café Tacvba"), U("Ré"), disc, {U("Las Flores"), U("Pokémon Straße")}),
       "windows-1252", "windows-1252", "Ré");
  made("CP1251: Russian", Sheet(U("Кино"), U("Группа крови"), disc, {U("Спокойная ночь")}),
       "windows-1251", "windows-1251", "Группа крови");
  // Short sheets whose few letters the bytes alone give to another code page: the image their
  // FILE line names beside the sheet decides, whichever candidate that takes.
  auto beside = [&cases](const char *name, const QString &text, const char *encoding,
                         const char *title, const QString &audio) {
    cases.push_back({U(name), Encode(text, encoding), QLatin1String(encoding), U(title), audio});
  };
  beside("CP1251: short, its image named in Russian",
         Sheet(U("Ария"), U("Герой"), U("Ария.wav"), {U("Улица")}), "windows-1251", "Герой",
         U("Ария.wav"));
  beside("CP1251: one word", Sheet(U("Кино"), U("Звезда"), U("Кино - Звезда.wav"), {U("Intro")}),
         "windows-1251", "Звезда", U("Кино - Звезда.wav"));
  beside("CP1250: Slovak letters in the image's name",
         Sheet(U("Žbirka"), U("Ťažké srdce"), U("Žbirka - Ťažké srdce.wav"), {U("Lásko")}),
         "windows-1250", "Ťažké srdce", U("Žbirka - Ťažké srdce.wav"));
  beside("CP1250: short, ť and Ž", Sheet(U("Elán"), U("Ťahák"), U("Ťahák.wav"), {U("Žiletky")}),
         "windows-1250", "Ťahák", U("Ťahák.wav"));
  beside("CP1250: one name", Sheet(U("Meky Žbirka"), U("Zlatý"), U("Žbirka.wav"), {U("Lásko")}),
         "windows-1250", "Zlatý", U("Žbirka.wav"));
  beside("CP1250: Czech letters",
         Sheet(U("Kryl"), U("Bratříčku, zavírej vrátka"), U("Kryl - Bratříček.wav"), {U("Píseň")}),
         "windows-1250", "Bratříčku, zavírej vrátka", U("Kryl - Bratříček.wav"));
  beside("CP1250: Polish letters",
         Sheet(U("Niemen"), U("Dziwny jest ten świat"), U("Niemen - Świat.wav"), {U("Łódź")}),
         "windows-1250", "Dziwny jest ten świat", U("Niemen - Świat.wav"));
  return cases;
}

// Every case read through the cue sheet's decoding, with the accuracy printed for the record.
TEST(CueText, EveryKnownSheetDecodesToItsTitle) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int right = 0, total = 0;
  for (const TEncodingCase &c : EncodingCases()) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name.toStdString();
    const QString cue = dir.filePath(QStringLiteral("case%1.cue").arg(total));
    ASSERT_TRUE(testsupport::WriteFileBytes(cue, c.bytes));
    if (!c.audio.isEmpty()) {
      ASSERT_TRUE(testsupport::WriteTestWav(dir.filePath(c.audio), 100));
    }
    QStringList lines;
    QByteArray encoding;
    ASSERT_TRUE(ReadCueSheetText(cue, {}, lines, &encoding)) << c.name.toStdString();
    const bool ok = encoding.compare(c.encoding.toLatin1(), Qt::CaseInsensitive) == 0 &&
                    ShownTitle(lines) == c.title;
    EXPECT_TRUE(ok) << c.name.toStdString() << ": read as " << encoding.constData() << ", title "
                    << ShownTitle(lines).toStdString() << " (expected " << c.encoding.toStdString()
                    << ", " << c.title.toStdString() << ")";
    right += ok;
    ++total;
  }
  std::cout << "cue sheet encodings: " << right << " of " << total << " right\n";
  RecordProperty("encodings_right", right);
  RecordProperty("encodings_total", total);
}

// Where the readings disagree, the one whose FILE line names an existing file wins: the same
// bytes are CP1252 beside "Wond’ring.wav" and CP932 beside "Wond池ing.wav"; a CP1252 sheet that
// opens with a curly quote, which the bytes alone give to CP932, is CP1252 beside its image.
TEST(CueText, TheFileLineDecidesBetweenReadings) {
  struct Case {
    QString audio;
    QString text;
    const char *encoding;
  } cases[] = {
      {U("Wond’ring.wav"), Sheet(U("Jethro Tull"), U("Wond’ring"), U("Wond’ring.wav"), {U("x")}),
       "windows-1252"},
      {U("Wond池ing.wav"), Sheet(U("Jethro Tull"), U("Wond’ring"), U("Wond’ring.wav"), {U("x")}),
       "windows-31j"},
      {U("‘Round Midnight.wav"),
       Sheet(U("Miles Davis"), U("‘Round About Midnight"), U("‘Round Midnight.wav"), {U("x")}),
       "windows-1252"},
  };
  for (const Case &c : cases) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    ASSERT_TRUE(testsupport::WriteFileBytes(cue, Encode(c.text, "windows-1252")));
    ASSERT_TRUE(testsupport::WriteTestWav(dir.filePath(c.audio), 100));
    QStringList lines;
    QByteArray encoding;
    ASSERT_TRUE(ReadCueSheetText(cue, {}, lines, &encoding));
    EXPECT_EQ(encoding.toLower(), QByteArray(c.encoding)) << c.audio.toStdString();
  }
}

// The setting forces the code page of sheets without a mark; a mark still decides; a name no
// converter knows fails the sheet with its own message.
TEST_F(CueFixture, ForcedCodePage) {
  WriteAudio(QStringLiteral("CDImage.wav"), 10 * 60 * 44100);
  const QString text =
      Sheet(U("Jethro Tull"), U("Aqualung"), QStringLiteral("CDImage.wav"), {U("Wond’ring Aloud")});
  const QString cue = Path(QStringLiteral("album.cue"));
  struct Case {
    const char *setting;
    QByteArray bytes;
    QString title; // empty: the sheet fails
  } cases[] = {
      {"", Encode(text, "windows-1252"), U("Wond’ring Aloud")},
      {"932", Encode(text, "windows-1252"), U("Wond池ing Aloud")},
      {"Shift_JIS", Encode(text, "windows-1252"), U("Wond池ing Aloud")},
      {" windows-1252 ", Encode(text, "windows-1252"), U("Wond’ring Aloud")},
      {"1251", Encode(text, "windows-1252"), U("Wond’ring Aloud")},
      {"windows-1251", Encode(U("PERFORMER \"Кино\"\n") + text, "windows-1251"),
       U("Wond’ring Aloud")},
      {"932", Encode(text, "UTF-8", true), U("Wond’ring Aloud")},
      {"klingon", Encode(text, "windows-1252"), {}},
  };
  for (const Case &c : cases) {
    settings->CueCodePage = QLatin1String(c.setting);
    ASSERT_TRUE(testsupport::WriteFileBytes(cue, c.bytes));
    const QString error = Load(cue);
    if (c.title.isEmpty()) {
      EXPECT_EQ(error,
                str::Format(str::_err_s_UnknownCueCodePage, {QString::fromLatin1(c.setting)}));
      continue;
    }
    ASSERT_EQ(error, QString()) << c.setting;
    EXPECT_EQ(sheet->Items(0).GetValue(QStringLiteral("TITLE")), c.title) << c.setting;
  }
}

} // namespace
