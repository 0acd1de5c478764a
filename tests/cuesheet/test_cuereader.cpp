// The cue reader: the worked example, the dialect's edge cases, encodings and real sheets.
#include "cuefixture.h"

#include "cuesheet/splitcueline.h"
#include "macros/resolve.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace {

// Samples in one minute of audio at 44100 samples per second, the rate the index arithmetic below
// assumes; for example, 4 * kMinute is the sample where INDEX 04:00:00 falls.
constexpr std::uint32_t kMinute = 60 * 44100;

// The error LoadFromFile returns when track n cannot be built; for example, trackError(1) is
// returned for a sheet whose only track has a bad INDEX address.
QString trackError(int n) {
  return str::Format(str::_err_d_CueFileInvalidTrackInfo, {n});
}

QString lineError(const QString &message, int line, const QString &text) {
  return str::Format(message, {line, text});
}

// The wide dialect's log note for a gap in track numbering, where list names the jump as in
// "01→03"; the gap message is wrapped in the dialect's general note.
QString skips(const char *list) {
  return str::Format(str::_log_s_CueWideDialect,
                     {str::Format(str::_log_s_CueWideNumberSkips, {QString::fromUtf8(list)})});
}

QString macroText(const TMacroList &list, const char *name) {
  const TMacroValue *v = list.Find(QLatin1String(name));
  return v && v->Is(TMacroValue::HasValue) ? v->Text : QStringLiteral("<none>");
}

// The number counterpart of macroText; -999 marks a missing or valueless macro.
int macroNumber(const TMacroList &list, const char *name) {
  const TMacroValue *v = list.Find(QLatin1String(name));
  return v && v->Is(TMacroValue::HasValue) ? v->Number : -999;
}

} // namespace

// Each case pairs a raw line with the tokens SplitCueLine must give. Quotes group words and
// commas, and a doubled quote inside quotes yields one quote. An unclosed quote runs to the line
// end, and a quote inside an unquoted word stays literal. Commas split and leave empty tokens.
// Tabs, runs of spaces, 0x1A and NUL all act as separators.
TEST(SplitCueLine, Tokens) {
  struct Case {
    QString line;
    QStringList tokens;
  } cases[] = {
      {QStringLiteral("TITLE \"A, B\""), {"TITLE", "A, B"}},
      {QStringLiteral("TITLE A, B"), {"TITLE", "A", "B"}},
      {QStringLiteral("TITLE \"say \"\"hi\"\"\""), {"TITLE", "say \"hi\""}},
      {QStringLiteral("TITLE \"\""), {"TITLE", ""}},
      {QStringLiteral("TITLE \"open end"), {"TITLE", "open end"}},
      {QStringLiteral("TITLE a\"b\"c"), {"TITLE", "a\"b\"c"}},
      {QStringLiteral("A,"), {"A", ""}},
      {QStringLiteral("A,,B"), {"A", "", "B"}},
      {QStringLiteral("INDEX\t01  00:00:00"), {"INDEX", "01", "00:00:00"}},
      {QStringLiteral("INDEX 01 00:0") + QChar(0x1A) + QStringLiteral("0"),
       {"INDEX", "01", "00:0", "0"}},
      {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), {"A", "B"}},
  };
  // Streams the line under test so a mismatch names its case.
  for (const Case &c : cases)
    EXPECT_EQ(SplitCueLine(c.line), c.tokens) << c.line.toStdString();
  // With ':' given as the separator, an index time splits into its three fields.
  EXPECT_EQ(SplitCueLine(QStringLiteral("04:00:00"), QLatin1Char(':')),
            QStringList({"04", "00", "00"}));
}

// CueLineRest skips the first skip tokens, which may be quoted, and returns the rest of the line
// as written: outer whitespace trimmed, inner spacing and quotes kept. Skipping more tokens than
// the line has gives an empty string.
TEST(SplitCueLine, RestAfterTokens) {
  struct Case {
    const char *line;
    int skip;
    const char *rest;
  } cases[] = {
      {"REM COMMENT ExactAudioCopy v1.6", 2, "ExactAudioCopy v1.6"},
      {"REM\tGENRE   Heavy  Metal \t", 2, "Heavy  Metal"},
      {"TITLE A, B", 1, "A, B"},
      {"REM COMMENT \"a b\" c", 2, "\"a b\" c"},
      {"REM \"GEN RE\" x y", 2, "x y"},
      {"TITLE", 1, ""},
      {"REM GENRE", 3, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CueLineRest(QString::fromUtf8(c.line), c.skip), QString::fromUtf8(c.rest)) << c.line;
}

TEST_F(CueFixture, WorkedExample) {
  // S puts the end of the image 12345 samples past the four-minute mark, so the last track's
  // length comes out as exactly 12345 samples.
  const std::uint32_t S = 4 * kMinute + 12345;
  WriteAudio(QStringLiteral("disc.wav"), S);
  const QString cue = WriteCue(QStringLiteral("REM GENRE Pop\r\n"
                                              "REM DATE 2001\r\n"
                                              "PERFORMER \"Artist\"\r\n"
                                              "TITLE \"Album\"\r\n"
                                              "FILE \"disc.wav\" WAVE\r\n"
                                              "TRACK 01 AUDIO\r\n"
                                              "TITLE \"One\"\r\n"
                                              "INDEX 01 00:00:00\r\n"
                                              "TRACK 02 AUDIO\r\n"
                                              "TITLE \"Two\"\r\n"
                                              "INDEX 00 03:58:70\r\n"
                                              "INDEX 01 04:00:00\r\n"));
  // The mask asks Load to record reports of the cmkCueSentence kind; an empty return means the
  // sheet read.
  ASSERT_EQ(Load(cue, 1u << cmkCueSentence), QString());
  // The lower-case name still finds the REM GENRE value, and REM DATE is found as DATE: a REM line
  // is looked up by the word after REM.
  EXPECT_EQ(sheet->GetAlbumValue("genre"), "Pop");
  EXPECT_EQ(sheet->GetAlbumValue("DATE"), "2001");
  EXPECT_EQ(sheet->GetAlbumValue("PERFORMER"), "Artist");
  EXPECT_EQ(sheet->GetAlbumValue("TITLE"), "Album");
  // Only the four album sentences count; FILE and the track lines are not album values.
  EXPECT_EQ(sheet->AlbumValues.Count(), 4);
  EXPECT_EQ(macroText(sheet->AlbumMacros, "AGenre"), "Pop");
  EXPECT_EQ(macroText(sheet->AlbumMacros, "ADate"), "2001");
  EXPECT_EQ(macroText(sheet->AlbumMacros, "APerformer"), "Artist");
  EXPECT_EQ(macroText(sheet->AlbumMacros, "ATitle"), "Album");
  // Album macros carry an A prefix on the sentence name, Tracks holds the track count, and REM
  // DATE gives no AYear (checked next).
  EXPECT_EQ(macroNumber(sheet->AlbumMacros, "Tracks"), 2);
  EXPECT_EQ(macroText(sheet->AlbumMacros, "AYear"), "<none>");
  EXPECT_EQ(QFileInfo(sheet->AudioFileName).absoluteFilePath(), Path("disc.wav"));
  EXPECT_EQ(sheet->AudioFileTitle(), "disc.wav");
  ASSERT_EQ(sheet->Count(), 2);
  const TCueTrack &t1 = sheet->Items(0);
  const TCueTrack &t2 = sheet->Items(1);
  EXPECT_EQ(t1.GetValue("TITLE"), "One");
  EXPECT_EQ(macroText(t1.Macros, "Title"), "One");
  EXPECT_EQ(macroNumber(t1.Macros, "TrackNo"), 1);
  EXPECT_EQ(t1.TrackNo, 1);
  // With no INDEX 00 line, track 1's Index00 reads 0, as its Index01 does.
  EXPECT_EQ(t1.Index00, 0u);
  EXPECT_EQ(t1.Index01, 0u);
  // A track ends one sample before the next track's INDEX 01, not its INDEX 00, so the pregap from
  // 03:58:70 to 04:00:00 stays inside track 1: 4 * kMinute - 1.
  EXPECT_EQ(t1.LastSample, 4 * kMinute - 1);
  EXPECT_EQ(t2.GetValue("TITLE"), "Two");
  EXPECT_EQ(macroNumber(t2.Macros, "TrackNo"), 2);
  // Each frame is 588 samples: (3 * 60 + 58) * 44100 + 70 * 588 = 10495800 + 41160 = 10536960.
  EXPECT_EQ(t2.Index00, (3u * 60 + 58) * 44100 + 70 * 588);
  EXPECT_EQ(t2.Index01, 4 * kMinute);
  // The last track runs to the image's final sample, S - 1, which gives a Length() of S - 4 *
  // kMinute = 12345.
  EXPECT_EQ(t2.LastSample, S - 1);
  EXPECT_EQ(t2.Length(), S - 4 * kMinute);
  // Priority macros fall back to the album; the track's own TITLE is its Title.
  TMacroType type = mtNone;
  // The scope of t1 has no PERFORMER of its own, so the name resolves to the album's "Artist".
  const TMacroValue *performer =
      ResolveMacro(QStringLiteral("Performer"), type, sheet->MacroScope(&t1));
  ASSERT_NE(performer, nullptr);
  EXPECT_EQ(performer->Text, "Artist");

  // One sentence report per stored value, in sheet order; FILE's value loses its quotes and the
  // WAVE type.
  const std::vector<std::pair<QString, QString>> expected = {
      {"REM GENRE", "Pop"}, {"REM DATE", "2001"}, {"PERFORMER", "Artist"}, {"TITLE", "Album"},
      {"FILE", "disc.wav"}, {"TITLE", "One"},     {"TITLE", "Two"}};
  ASSERT_EQ(reports.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reports[i].Kind, cmkCueSentence);
    EXPECT_EQ(reports[i].Name, expected[i].first) << i;
    EXPECT_EQ(reports[i].Value, expected[i].second) << i;
    // The first five reports are album lines with Track 0; report 5 belongs to track 1 and report
    // 6 to track 2.
    EXPECT_EQ(reports[i].Track, i < 5 ? 0 : static_cast<int>(i) - 4);
  }
}

// Cases of the dialect: a sheet text after a common head (FILE line of an existing image), the
// error LoadFromFile raises (empty when it reads), and the kind-0 reports in order.
// Every case in both dialects: the wide one reads what the narrow one reads the same way, and
// differs only where a case says so.
TEST_F(CueFixture, DialectCases) {
  // head names the image written below; t1 is one complete track reused by many cases.
  const QString head = QStringLiteral("FILE \"disc.wav\" WAVE\n");
  const QString t1 = QStringLiteral("TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n");
  // Ten minutes of audio, so a track whose INDEX 01 lies at 11:00:00 falls past the end and fails.
  WriteAudio(QStringLiteral("disc.wav"), 10 * kMinute);
  struct Outcome {
    QString error;
    QStringList reports;
  };
  struct Case {
    const char *name;
    QString body;
    QString error;
    QStringList reports;
    std::optional<Outcome> wide = std::nullopt; // when the wide dialect reads it otherwise
  };
  const QString header = str::_err_CueFileInvalidHeaderInfo;
  const QString trackNo = str::_err_CueFileInvalidTrackNo;
  // The wide dialect accepts a gap in track numbers and a track with no TITLE, logging a note for
  // each. It also takes an MP3 FILE type, failing instead on the missing x.mp3, and passes
  // unquoted REM COMMENT text and a three-token album TITLE silently. Duplicate or falling track
  // numbers fail in both dialects, and the wide one adds the offending line's report. Frames up to
  // 149 are accepted; 60 seconds or 150 frames are not. A syntax error on an album line is
  // reported, yet the sheet still reads.
  const std::vector<Case> cases = {
      {"blank last line", head + t1 + "\n\n", {}, {}},
      {"REM of two tokens last", head + t1 + "REM x\n", {}, {}},
      {"bare TRACK line last",
       head + t1 +
           "TRACK 02 AUDIO\nTITLE \"2\"\nINDEX 01 01:00:00\nTRACK 03 AUDIO\nTITLE \"3\"\n"
           "INDEX 01 02:00:00\nTRACK 04 AUDIO\nTITLE \"4\"\nINDEX 01 03:00:00\nTRACK 05 AUDIO",
       trackError(4),
       {}},
      {"MODE1 track", head + "TRACK 01 MODE1/2352\nTITLE \"x\"\n", trackNo, {}},
      {"tracks 1 and 3",
       head + t1 + "TRACK 03 AUDIO\nTITLE \"3\"\nINDEX 01 01:00:00\n",
       trackNo,
       {},
       Outcome{{}, {skips("01→03")}}},
      {"tracks 1, 2 and 2",
       head + t1 + "TRACK 02 AUDIO\nTITLE \"2\"\nINDEX 01 01:00:00\n" +
           "TRACK 02 AUDIO\nTITLE \"2b\"\nINDEX 01 02:00:00\n",
       trackNo,
       {},
       Outcome{trackNo, {lineError(str::_err_ds_TrackNoNotRising, 8, "TRACK 02 AUDIO")}}},
      {"tracks 1, 3 and 2",
       head + t1 + "TRACK 03 AUDIO\nTITLE \"3\"\nINDEX 01 01:00:00\n" +
           "track 2 audio\nTITLE \"2\"\nINDEX 01 02:00:00\n",
       trackNo,
       {},
       Outcome{trackNo, {lineError(str::_err_ds_TrackNoNotRising, 8, "track 2 audio")}}},
      {"frames up to 149", head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:02:149\n", {}, {}},
      {"seconds 60",
       head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:60:00\n",
       trackError(1),
       {lineError(str::_err_ds_InvalidIndexAddress, 4, "INDEX 01 00:60:00")}},
      {"frames 150",
       head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00:150\n",
       trackError(1),
       {lineError(str::_err_ds_InvalidIndexAddress, 4, "INDEX 01 00:00:150")}},
      {"position past 32 bits",
       head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 99999:00:00\n",
       trackError(1),
       {lineError(str::_err_ds_InvalidIndexAddress, 4, "INDEX 01 99999:00:00")}},
      {"two parts",
       head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00\n",
       trackError(1),
       {lineError(str::_err_ds_SyntaxError, 4, "INDEX 01 00:00")}},
      {"INDEX 02 ignored", head + t1 + "INDEX 02 00:00:10\n", {}, {}},
      {"two INDEX 01",
       head + t1 + "INDEX 01 00:00:10\n",
       trackError(1),
       {lineError(str::_err_ds_DuplicateDef, 5, "INDEX 01 00:00:10")}},
      {"MP3 file type",
       QStringLiteral("FILE x.mp3 MP3\n") + t1,
       header,
       {},
       Outcome{header, {str::Format(str::_err_s_NoCUEFile, {QStringLiteral("x.mp3")})}}},
      {"no FILE line", t1, header, {str::_err_NoWaveFileSpecification}},
      {"missing audio",
       QStringLiteral("FILE \"gone.wav\" WAVE\n") + t1,
       header,
       {str::Format(str::_err_s_NoCUEFile, {QStringLiteral("gone.wav")})}},
      {"second FILE",
       head + head + t1,
       header,
       {lineError(str::_err_ds_DuplicateDef, 2, "FILE \"disc.wav\" WAVE")}},
      {"FILE with four tokens",
       QStringLiteral("FILE \"disc.wav\" WAVE x\n") + t1,
       header,
       {lineError(str::_err_ds_SyntaxError, 1, "FILE \"disc.wav\" WAVE x")}},
      {"only an album", head, header, {}},
      {"unquoted comment",
       QStringLiteral("REM COMMENT ripped with care\n") + head + t1,
       {},
       {lineError(str::_err_ds_SyntaxError, 1, "REM COMMENT ripped with care")},
       Outcome{{}, {}}},
      {"quoted comment and more",
       QStringLiteral("REM COMMENT \"ripped\" with care\n") + head + t1,
       {},
       {lineError(str::_err_ds_SyntaxError, 1, "REM COMMENT \"ripped\" with care")}},
      {"TOTALDISCS of two tokens",
       QStringLiteral("REM TOTALDISCS 2 3\n") + head + t1,
       {},
       {lineError(str::_err_ds_SyntaxError, 1, "REM TOTALDISCS 2 3")}},
      {"TOTALDISCS two",
       QStringLiteral("REM TOTALDISCS two\n") + head + t1,
       {},
       {lineError(str::_err_ds_InvalidNumValue, 1, "REM TOTALDISCS two")}},
      {"second TITLE",
       head + t1 + "TITLE \"Again\"\n",
       {},
       {lineError(str::_err_ds_DuplicateDef, 5, "TITLE \"Again\"")}},
      {"album TITLE with three tokens",
       QStringLiteral("TITLE A B\n") + head + t1,
       {},
       {lineError(str::_err_ds_SyntaxError, 1, "TITLE A B")},
       Outcome{{}, {}}},
      {"bare TITLE",
       QStringLiteral("TITLE\n") + head + t1,
       {},
       {lineError(str::_err_ds_SyntaxError, 1, "TITLE")}},
      {"track without TITLE",
       head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       trackError(1),
       {},
       Outcome{{},
               {str::Format(str::_log_s_CueWideDialect,
                            {str::Format(str::_log_d_CueWideUntitled, {1})})}}},
      {"INDEX 00 after INDEX 01",
       head + "TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 00 00:00:10\n",
       trackError(1),
       {}},
      {"INDEX 00 on the previous INDEX 01",
       head + "TRACK 01 AUDIO\nTITLE \"1\"\nINDEX 01 00:01:00\n"
              "TRACK 02 AUDIO\nTITLE \"2\"\nINDEX 00 00:01:00\nINDEX 01 00:02:00\n",
       trackError(2),
       {}},
      {"audio ends before the last track",
       head + t1 + "TRACK 02 AUDIO\nTITLE \"2\"\nINDEX 01 11:00:00\n",
       trackError(2),
       {}},
      {"lower case",
       QStringLiteral("rem genre x\nfile \"disc.wav\" wave\ntrack 01 audio\n"
                      "title \"t\"\nindex 01 00:00:00\n"),
       {},
       {}},
  };
  // Dialect 0 is the narrow reader and 1 the wide one; every case runs through both.
  for (const int dialect : {0, 1}) {
    settings->CueDialect = dialect;
    for (const Case &c : cases) {
      // Each case writes its own sheet text before it is loaded.
      const QString cue = WriteCue(c.body);
      // A case without a wide outcome must give the same error and reports in the wide dialect.
      const Outcome expected = dialect == 1 && c.wide ? *c.wide : Outcome{c.error, c.reports};
      EXPECT_EQ(Load(cue, 0), expected.error) << c.name << " in dialect " << dialect;
      EXPECT_EQ(Errors(), expected.reports) << c.name << " in dialect " << dialect;
    }
  }
}

TEST_F(CueFixture, StoredValuesAndNumbers) {
  WriteAudio(QStringLiteral("disc.wav"), kMinute);
  // The track has two TITLE lines and an ISRC line, and its INDEX uses 149 frames.
  const QString cue = WriteCue(QStringLiteral(
      "REM COMMENT \"ripped with care\"\nREM TOTALDISCS 2\nREM DISCNUMBER 1\n"
      "TITLE \"Say \"\"hi\"\"\"\nFILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"x\"\n"
      "TITLE \"again\"\nISRC JPXX00000001\nINDEX 01 00:02:149\n"));
  // Load takes its default report mask here; the duplicate TITLE does not stop the sheet from
  // reading.
  ASSERT_EQ(Load(cue), QString());
  // A quoted comment is stored without its quotes.
  EXPECT_EQ(sheet->GetAlbumValue("COMMENT"), "ripped with care");
  // REM TOTALDISCS becomes a number macro.
  EXPECT_EQ(macroNumber(sheet->AlbumMacros, "TotalDiscs"), 2);
  // Doubled quotes inside a quoted value become one quote, both in the value and in the ATitle
  // macro.
  EXPECT_EQ(sheet->GetAlbumValue("TITLE"), "Say \"hi\"");
  EXPECT_EQ(macroText(sheet->AlbumMacros, "ATitle"), "Say \"hi\"");
  // A track keeps its first TITLE; "again" is dropped.
  EXPECT_EQ(sheet->Items(0).GetValue("TITLE"), "x");
  // ISRC becomes a text macro of its track.
  EXPECT_EQ(macroText(sheet->Items(0).Macros, "ISRC"), "JPXX00000001");
  // 2 * 44100 + 149 * 588 = 88200 + 87612 = 175812 samples.
  EXPECT_EQ(sheet->Items(0).Index01, 2u * 44100 + 149 * 588);
  // An absent album value reads as an empty string, so presence is checked apart with
  // HasAlbumValue.
  EXPECT_FALSE(sheet->HasAlbumValue("YEAR"));
  EXPECT_EQ(sheet->GetAlbumValue("YEAR"), "");
}

TEST_F(CueFixture, CoverLine) {
  WriteAudio(QStringLiteral("disc.wav"), kMinute);
  // All cases share these track lines, whose own REM COVER must never reach CoverFileName.
  const QString tracks = QStringLiteral("FILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"x\"\n"
                                        "REM COVER \"track.jpg\"\nINDEX 01 00:00:00\n");
  const struct {
    const char *album;
    const char *want;
  } cases[] = {
      {"REM COVER \"scans/Front Cover.jpg\"\n", "scans/Front Cover.jpg"},
      {"rem cover jacket.png\n", "jacket.png"},
      {"REM COVER \"a.jpg\"\nREM COVER \"b.jpg\"\n", "a.jpg"},
      {"REM COVER a.jpg b.jpg\n", ""}, // not one file name: no cover line
      {"", ""},                        // a track's line is no album cover
  };
  // Only an album-level REM COVER naming one file sets CoverFileName. A quoted name keeps its
  // spaces, lower case is accepted, the first of two lines wins, and two names give none.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.album);
    const QString cue = WriteCue(QString::fromUtf8(c.album) + tracks);
    // Every variant reads; the cover line only changes CoverFileName.
    ASSERT_EQ(Load(cue), QString());
    EXPECT_EQ(sheet->CoverFileName, QString::fromUtf8(c.want));
  }
}

TEST_F(CueFixture, FileNames) {
  // A name with a directory part is found relative to the cue sheet's directory, written with
  // either separator; an absolute name is used as it stands.
  WriteAudio(QStringLiteral("sub/disc.wav"), kMinute);
  const QString t1 = QStringLiteral("TRACK 01 AUDIO\nTITLE \"x\"\nINDEX 01 00:00:00\n");
  // Three spellings of one file: a backslash, a slash, and the absolute path.
  for (const QString &name : {QStringLiteral("sub\\disc.wav"), QStringLiteral("sub/disc.wav"),
                              Path(QStringLiteral("sub/disc.wav"))}) {
    const QString cue = WriteCue(QStringLiteral("FILE \"%1\" WAVE\n").arg(name) + t1);
    ASSERT_EQ(Load(cue), QString()) << name.toStdString();
    // All three resolve to the same absolute file.
    EXPECT_EQ(QFileInfo(sheet->AudioFileName).absoluteFilePath(), Path("sub/disc.wav"));
  }
}

TEST_F(CueFixture, OneSheetInThreeEncodings) {
  WriteAudio(QStringLiteral("disc.wav"), 2 * kMinute);
  // The sheet mixes Japanese text with a comma and a full-width tilde inside quotes, so a wrong
  // decoding shows up in the stored values.
  const QString text = QStringLiteral(
      "PERFORMER \"宇多田ヒカル\"\r\nTITLE \"ファースト・ラヴ\"\r\nFILE \"disc.wav\" WAVE\r\n"
      "TRACK 01 AUDIO\r\nTITLE \"オートマチック\"\r\nINDEX 01 00:00:00\r\n"
      "TRACK 02 AUDIO\r\nTITLE \"甘いワナ ～Paint It, Black\"\r\nINDEX 01 01:00:00\r\n");
  // Four byte forms of one text: Shift_JIS without a BOM, UTF-16LE with one, and UTF-8 both
  // without and with one.
  struct Variant {
    const char *encoding;
    bool bom;
  } variants[] = {{"Shift_JIS", false}, {"UTF-16LE", true}, {"UTF-8", false}, {"UTF-8", true}};
  for (const Variant &v : variants) {
    // Every variant overwrites the same album.cue before it is loaded.
    const QString cue = Path(QStringLiteral("album.cue"));
    ASSERT_TRUE(testsupport::WriteFileBytes(cue, testsupport::EncodeText(text, v.encoding, v.bom)));
    ASSERT_EQ(Load(cue), QString()) << v.encoding;
    EXPECT_EQ(sheet->GetAlbumValue("PERFORMER"), QStringLiteral("宇多田ヒカル")) << v.encoding;
    EXPECT_EQ(sheet->GetAlbumValue("TITLE"), QStringLiteral("ファースト・ラヴ")) << v.encoding;
    ASSERT_EQ(sheet->Count(), 2);
    // Track titles are checked too, including the one that holds a comma inside its quotes.
    EXPECT_EQ(sheet->Items(0).GetValue("TITLE"), QStringLiteral("オートマチック"));
    EXPECT_EQ(sheet->Items(1).GetValue("TITLE"), QStringLiteral("甘いワナ ～Paint It, Black"));
  }
}

// Real sheets written by rippers and test suites: placed beside an image of the name their FILE
// line gives, they read (or fail with a message) as expected, never crash.
TEST_F(CueFixture, RealSheets) {
  // A marker for the error of cue-029; the loop below replaces it with the formatted message,
  // which is built from Path().
  const QString kMislabelledImage = QStringLiteral("mislabelled");
  struct Outcome {
    int tracks;    // the track count of a sheet that reads
    QString error; // the error of one that does not ("*": any message)
  };
  struct Case {
    const char *file;
    int tracks;
    QString error;
    std::optional<Outcome> wide = std::nullopt; // when the wide dialect reads it otherwise
  } cases[] = {
      {"cue-001-cp1251-crlf-rem.cue", 4, {}},
      {"cue-003-utf8-bom-cyrillic-crlf.cue", 4, {}},
      {"cue-004-ascii-track1-index00-pregap.cue", 11, {}},
      {"cue-011-broken-corrupted-keywords.cue", 0, "*"},
      {"cue-019-eac-single-file-catalog-isrc.cue", 21, {}},
      // The wide dialect takes its MP3 type and stops at the malformed time of track 3.
      {"cue-021-broken-short-time-mp3-type.cue", 0, str::_err_CueFileInvalidHeaderInfo,
       Outcome{0, trackError(3)}},
      // Its one track has no TITLE, which the wide dialect accepts; INDEX 02 to 100 are passed
      // over in both.
      {"cue-025-bad-index-number-out-of-range.cue", 0, trackError(1), Outcome{1, {}}},
      {"cue-028-sjis-catalog-isrc-pregaps-lf.cue", 14, {}},
      // Its image is named .flac; the fixture's audio is a WAV under that name, which the FLAC
      // plug-in refuses instead of decoding it.
      {"cue-029-utf16le-bom-crlf-japanese.cue", 0, kMislabelledImage},
      {"cue-037-broken-index-number-int-overflow.cue", 0, "*"},
      {"cue-040-fuzz-100-tracks-duplicate-numbers.cue", 0, "*"},
  };
  // Swaps the marker for the input-file error naming the absolute path of the .flac image.
  for (Case &c : cases)
    if (c.error == kMislabelledImage)
      c.error = str::Format(
          str::_err_s_WSInputFileError,
          {Path(QStringLiteral("芳乃(CV.MAKO)&しゃも(CV.豊崎愛生) - TVアニメ 猫神やおよろず "
                               "キャラクターソング Vol.2.flac"))});
  // Captures the file name from a FILE line, with or without quotes, followed by exactly one type
  // token; case is ignored.
  const QRegularExpression fileLine(QStringLiteral("^\\s*FILE\\s+\"?([^\"]+?)\"?\\s+\\S+\\s*$"),
                                    QRegularExpression::CaseInsensitiveOption);
  for (const Case &c : cases) {
    const QString source = QStringLiteral(QUARROW_TESTDATA_DIR "/cue/") + QLatin1String(c.file);
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << c.file;
    const QByteArray bytes = in.readAll();
    // The sheet is copied into the fixture's directory, so its FILE names resolve beside it.
    const QString cue = Path(QLatin1String(c.file));
    ASSERT_TRUE(testsupport::WriteFileBytes(cue, bytes));
    // Each FILE line gets an image of that name, with backslashes turned into slashes so a
    // Windows-style path names a subdirectory. Each image holds 90 minutes of audio, so indexes
    // within that span fall inside it.
    for (const QString &line : SplitTextLines(DecodeText(bytes))) {
      const auto m = fileLine.match(line);
      if (m.hasMatch()) {
        QString name = m.captured(1);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        WriteAudio(name, 90 * kMinute);
      }
    }
    // A sheet the narrow dialect reads reads the same in the wide one, line for line.
    QString narrow;
    for (const int dialect : {0, 1}) {
      settings->CueDialect = dialect;
      const Outcome expected = dialect == 1 && c.wide ? *c.wide : Outcome{c.tracks, c.error};
      const QString error = Load(cue);
      if (dialect == 0 && error.isEmpty())
        narrow = Dump();
      if (dialect == 1 && !narrow.isEmpty()) {
        EXPECT_EQ(Dump(), narrow) << c.file;
      }
      // An empty expected error demands a clean read with the given track count. "*" accepts any
      // error, and anything else must match exactly.
      if (expected.error.isEmpty()) {
        EXPECT_EQ(error, QString()) << c.file << " in dialect " << dialect;
        EXPECT_EQ(sheet->Count(), expected.tracks) << c.file << " in dialect " << dialect;
      } else if (expected.error == QLatin1String("*")) {
        EXPECT_NE(error, QString()) << c.file << " in dialect " << dialect;
      } else {
        EXPECT_EQ(error, expected.error) << c.file << " in dialect " << dialect;
      }
    }
  }
}
