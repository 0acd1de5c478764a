// The wide cue dialect: several FILE lines and where each track's audio lies, FILE types other
// than WAVE, tracks without TITLE, a first track above 1, the line that says so, the audio
// formats the engine cannot take. (Real sheets are read in both dialects in test_cuereader.)
#include "cuefixture.h"

#include "macros/expand.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/filename.h"
#include "support/encodedaudio.h"
#include "testwav.h"

namespace {

constexpr std::uint32_t kSecond = 44100;

QString trackError(int n) {
  return str::Format(str::_err_d_CueFileInvalidTrackInfo, {n});
}

QString wideLine(const QStringList &parts) {
  return str::Format(str::_log_s_CueWideDialect, {parts.join(str::_txt_CueWideJoin)});
}

class CueWide : public CueFixture {
protected:
  void WriteFormat(const QString &name, int channels, std::uint32_t rate, int bits,
                   int frames = 1000, std::uint16_t tag = WAVESTREAM_FORMAT_PCM) {
    WaveStreamFormat format = encodedaudio::Pcm(channels, rate, bits);
    format.formatTag = tag;
    ASSERT_TRUE(testsupport::WriteFileBytes(
        Path(name), encodedaudio::WavFile(format, encodedaudio::TonePcm(format, frames))));
  }
};

} // namespace

// Sheets of several files in the layouts rippers write, and the sheet features of the wide
// dialect, each read into the tracks' audio pieces and the one line that says what was wide.
TEST_F(CueWide, SheetsAndTheirAudio) {
  // Three files of 10 s, 8 s and 6 s.
  WriteAudio(QStringLiteral("01.wav"), 10 * kSecond);
  WriteAudio(QStringLiteral("02.wav"), 8 * kSecond);
  WriteAudio(QStringLiteral("03.wav"), 6 * kSecond);
  WriteAudio(QStringLiteral("disc.wav"), 24 * kSecond);
  const QString three = wideLine({str::Format(str::_log_d_CueWideFiles, {3})});
  struct Case {
    const char *name;
    QString body;
    QString error;  // empty: reads
    QString pieces; // of a sheet that reads
    QStringList reports;
  };
  const std::vector<Case> cases = {
      {"one file per track, gaps appended (the next track's INDEX 00 in the file before)",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 00 00:08:00\nFILE \"02.wav\" WAVE\nINDEX 01 00:00:00\n"
       "TRACK 03 AUDIO\nTITLE \"c\"\nINDEX 00 00:07:00\nFILE \"03.wav\" WAVE\nINDEX 01 00:00:00\n",
       {},
       "01.wav 0+441000 | 02.wav 0+352800 | 03.wav 0+264600",
       {three}},
      {"one file per track, gaps at the start of each file (they go to the track before)",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n"
       "FILE \"03.wav\" WAVE\nTRACK 03 AUDIO\nTITLE \"c\"\nINDEX 01 00:01:00\n",
       {},
       "01.wav 0+441000, 02.wav 0+88200 | 02.wav 88200+264600, 03.wav 0+44100 | "
       "03.wav 44100+220500",
       {three}},
      {"one file per track, gaps left out",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nPREGAP 00:02:00\nINDEX 01 00:00:00\n"
       "FILE \"03.wav\" WAVE\nTRACK 03 AUDIO\nTITLE \"c\"\nINDEX 01 00:00:00\n",
       {},
       "01.wav 0+441000 | 02.wav 0+352800 | 03.wav 0+264600",
       {three}},
      {"two tracks in the second file",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"03.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:00:00\n"
       "TRACK 03 AUDIO\nTITLE \"c\"\nINDEX 00 00:03:00\nINDEX 01 00:04:00\n",
       {},
       "01.wav 0+441000 | 03.wav 0+176400 | 03.wav 176400+88200",
       {wideLine({str::Format(str::_log_d_CueWideFiles, {2})})}},
      {"FLAC and MP3 types over files a plug-in reads, an untitled track, first track 5",
       "FILE \"01.wav\" FLAC\nTRACK 05 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"02.wav\" MP3\nTRACK 06 AUDIO\nINDEX 01 00:00:00\n",
       {},
       "01.wav 0+441000 | 02.wav 0+352800",
       {wideLine({str::Format(str::_log_d_CueWideFiles, {2}),
                  str::Format(str::_log_s_CueWideFileTypes, {QStringLiteral("FLAC MP3")}),
                  str::Format(str::_log_d_CueWideUntitled, {1}),
                  str::Format(str::_log_d_CueWideFirstTrack, {5})})}},
      {"first track 5 then 7: the numbering skips",
       "FILE \"disc.wav\" WAVE\nTRACK 05 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "TRACK 07 AUDIO\nTITLE \"b\"\nINDEX 01 00:05:00\n",
       {},
       "disc.wav 0+220500 | disc.wav 220500+837900",
       {wideLine({str::Format(str::_log_d_CueWideFirstTrack, {5}),
                  str::Format(str::_log_s_CueWideNumberSkips, {QStringLiteral("05→07")})})}},
      {"first track 5 then 5",
       "FILE \"disc.wav\" WAVE\nTRACK 05 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "TRACK 05 AUDIO\nTITLE \"b\"\nINDEX 01 00:05:00\n",
       str::_err_CueFileInvalidTrackNo,
       {},
       {str::Format(str::_err_ds_TrackNoNotRising, {5, QStringLiteral("TRACK 05 AUDIO")})}},
      {"first track 100",
       "FILE \"disc.wav\" WAVE\nTRACK 100 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n",
       str::_err_CueFileInvalidTrackNo,
       {},
       {}},
      {"first track 0",
       "FILE \"disc.wav\" WAVE\nTRACK 00 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n",
       str::_err_CueFileInvalidTrackNo,
       {},
       {}},
      {"a FILE line in a track with two tokens",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\nFILE \"02.wav\"\n"
       "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:00:00\n",
       trackError(1),
       {},
       {str::Format(str::_err_ds_SyntaxError, {5, QStringLiteral("FILE \"02.wav\"")})}},
      {"a second file that is missing",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"gone.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:00:00\n",
       trackError(1),
       {},
       {str::Format(str::_err_s_NoCUEFile, {QStringLiteral("gone.wav")})}},
      {"a file no track starts in",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\nFILE \"03.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 "
       "00:00:00\n",
       trackError(1),
       {},
       {}},
      {"a last file no track starts in",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\nFILE \"02.wav\" "
       "WAVE\n",
       trackError(1),
       {},
       {}},
      {"a track that starts past the end of its file",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
       "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:11:00\nFILE \"02.wav\" WAVE\n"
       "TRACK 03 AUDIO\nTITLE \"c\"\nINDEX 01 00:00:00\n",
       trackError(2),
       {},
       {wideLine({str::Format(str::_log_d_CueWideFiles, {2})})}},
      {"INDEX 00 after INDEX 01 in one file still fails",
       "FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:01:00\nINDEX 00 00:02:00\n",
       trackError(1),
       {},
       {}},
  };
  for (const Case &c : cases) {
    const QString cue = WriteCue(c.body);
    EXPECT_EQ(Load(cue, 0), c.error) << c.name;
    EXPECT_EQ(Errors(), c.reports) << c.name;
    if (c.error.isEmpty()) {
      EXPECT_EQ(Pieces(), c.pieces) << c.name;
    }
  }
}

// With CueDialect 0 a sheet of one file per track reads as it always did: the FILE lines after
// the first are passed over, so every track is cut from the first file.
TEST_F(CueWide, NarrowDialectReadsOneFileAsBefore) {
  WriteAudio(QStringLiteral("01.wav"), 10 * kSecond);
  WriteAudio(QStringLiteral("02.wav"), 8 * kSecond);
  const QString cue =
      WriteCue("FILE \"01.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
               "FILE \"02.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:02:00\n");
  settings->CueDialect = 0;
  ASSERT_EQ(Load(cue, 0), QString());
  EXPECT_EQ(Errors(), QStringList());
  EXPECT_EQ(Pieces(), "01.wav 0+88200 | 01.wav 88200+352800");
  settings->CueDialect = 1;
  ASSERT_EQ(Load(cue, 0), QString());
  EXPECT_EQ(Pieces(), "01.wav 0+441000, 02.wav 0+88200 | 02.wav 88200+264600");
}

// The log counts tracks by their place in the sheet, whatever the first one's number: the
// reports of the second track of a sheet from track 5 go to track 2, its error names track 6.
TEST_F(CueWide, ReportsAddressTracksByTheirPlace) {
  WriteAudio(QStringLiteral("disc.wav"), 10 * kSecond);
  const QString cue =
      WriteCue("FILE \"disc.wav\" WAVE\nTRACK 05 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
               "TRACK 06 AUDIO\nTITLE \"b\"\nTITLE \"c\"\nINDEX 01 00:60:00\n");
  EXPECT_EQ(Load(cue, 1u << cmkCueSentence), trackError(6));
  std::vector<std::pair<int, QString>> got;
  for (const TReport &r : reports)
    got.emplace_back(r.Track, r.Name);
  const std::vector<std::pair<int, QString>> expected = {
      {0, QStringLiteral("FILE")},
      {1, QStringLiteral("TITLE")},
      {2, QStringLiteral("TITLE")},
      {2, str::Format(str::_err_ds_DuplicateDef, {7, QStringLiteral("TITLE \"c\"")})},
      {2, str::Format(str::_err_ds_InvalidIndexAddress, {8, QStringLiteral("INDEX 01 00:60:00")})},
  };
  EXPECT_EQ(got, expected);
}

// A track without TITLE keeps the Title macro without a value: the file name template falls
// back to what it gives without it, and a tag text that names Title gives no frame.
TEST_F(CueWide, UntitledTracksAreNamedByNumberAndTaggedWithoutTitle) {
  WriteAudio(QStringLiteral("disc.wav"), 10 * kSecond);
  const QString cue =
      WriteCue("PERFORMER \"P\"\nFILE \"disc.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
               "TRACK 04 AUDIO\nTITLE \"Named\"\nINDEX 01 00:05:00\n");
  ASSERT_EQ(Load(cue, 0), QString());
  const TMacroScope untitled = sheet->MacroScope(&sheet->Items(0));
  QString text;
  EXPECT_FALSE(ExpandTemplate(QStringLiteral("%Title%"), untitled, false, text));
  EXPECT_TRUE(ExpandTemplate(QStringLiteral("%Performer%"), untitled, false, text));
  EXPECT_EQ(text, "P");
  const QString charMap = settings->CharMap;
  EXPECT_EQ(MakeTrackFileName(str::_env_default_FileName, untitled, 3, charMap), "03 .mp3");
  EXPECT_EQ(MakeTrackFileName(QStringLiteral("%Title%"), untitled, 3, charMap), "03 .mp3");
  EXPECT_EQ(MakeTrackFileName(str::_env_default_FileName, sheet->MacroScope(&sheet->Items(1)), 4,
                              charMap),
            "04 Named.mp3");
}

// What the engine cannot feed the encoder is refused when the sheet is read, with the file and
// its format; mono and stereo 8-, 16-, 24- and 32-bit integer and 32-bit float audio at 8 to
// 192 kHz go through.
TEST_F(CueWide, AudioFormats) {
  struct Case {
    int channels;
    std::uint32_t rate;
    int bits;
    bool accepted;
    std::uint16_t tag = WAVESTREAM_FORMAT_PCM;
  } cases[] = {
      {2, 44100, 16, true},
      {1, 44100, 16, true},
      {2, 44100, 8, true},
      {2, 44100, 24, true},
      {1, 44100, 32, true},
      {2, 48000, 16, true},
      {2, 96000, 24, true},
      {1, 8000, 8, true},
      {2, 192000, 32, true},
      {2, 48000, 32, true, WAVESTREAM_FORMAT_FLOAT},
      {1, 96000, 32, true, WAVESTREAM_FORMAT_FLOAT},
      // Doubles are read, and refused by name.
      {2, 44100, 64, false, WAVESTREAM_FORMAT_FLOAT},
      {2, 7999, 16, false},
      {2, 192001, 24, false},
      {2, 384000, 24, false},
      {6, 44100, 16, false},
      {3, 44100, 24, false},
      {6, 96000, 24, false},
  };
  for (const int dialect : {0, 1}) {
    settings->CueDialect = dialect;
    for (const Case &c : cases) {
      WriteFormat(QStringLiteral("audio.wav"), c.channels, c.rate, c.bits, 1000, c.tag);
      const QString cue =
          WriteCue("FILE \"audio.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n");
      const QString expected =
          c.accepted ? QString()
                     : str::Format(str::_err_sddd_WaveFormatUnsupported,
                                   {QStringLiteral("audio.wav"), c.rate, c.channels, c.bits});
      EXPECT_EQ(Load(cue, 0), expected) << c.channels << " " << c.rate << " " << c.bits;
    }
  }
  // Files of one sheet in two formats would give a track two formats in one stream.
  WriteFormat(QStringLiteral("a.wav"), 2, 44100, 16);
  WriteFormat(QStringLiteral("b.wav"), 2, 44100, 24);
  const QString cue =
      WriteCue("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
               "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:00:00\n");
  EXPECT_EQ(Load(cue, 0), str::Format(str::_err_s_WaveFormatDiffers, {QStringLiteral("b.wav")}));
  // Nor may they mix rates: cue times would mean other frames in each.
  WriteFormat(QStringLiteral("b.wav"), 2, 48000, 16);
  EXPECT_EQ(Load(cue, 0), str::Format(str::_err_s_WaveFormatDiffers, {QStringLiteral("b.wav")}));
}

// Values written without quotes, as rippers and tools write them: in the wide dialect the rest
// of the line after the keyword, blanks kept inside; in the narrow one a syntax error that
// stores nothing. A quoted value is one token in both.
TEST_F(CueWide, UnquotedValuesAreTheRestOfTheLine) {
  WriteAudio(QStringLiteral("disc.wav"), 10 * kSecond);
  struct Case {
    const char *line;
    bool track;        // the line stands in the track's section
    const char *key;   // the keyword the value is stored under
    const char *macro; // and the macro it sets
    const char *wide;  // the value in the wide dialect; null: a syntax error there too
    const char *narrow = nullptr;
  } cases[] = {
      {"REM GENRE Heavy Metal", false, "GENRE", "AGenre", "Heavy Metal"},
      {"REM COMMENT ExactAudioCopy v1.6", false, "COMMENT", "AComment", "ExactAudioCopy v1.6"},
      {"rem date 2014 06 10", false, "DATE", "ADate", "2014 06 10"},
      {"REM COMPOSER  Bach,  J. S.  ", false, "COMPOSER", "AComposer", "Bach,  J. S."},
      {"PERFORMER The Band", false, "PERFORMER", "APerformer", "The Band"},
      {"TITLE Live at the Hall", false, "TITLE", "ATitle", "Live at the Hall"},
      {"SONGWRITER Lennon McCartney", false, "SONGWRITER", "ASongWriter", "Lennon McCartney"},
      {"TITLE Side A, part 1", true, "TITLE", "Title", "Side A, part 1"},
      {"PERFORMER A \"B\" C", true, "PERFORMER", "TPerformer", "A \"B\" C"},
      {"SONGWRITER Who Ever", true, "SONGWRITER", "TSongWriter", "Who Ever"},
      {"REM GENRE Heavy Metal", true, "GENRE", "TGenre", "Heavy Metal"},
      {"REM COMMENT Track comment here", true, "COMMENT", "TComment", "Track comment here"},
      {"REM GENRE \"Rock & Roll\"", false, "GENRE", "AGenre", "Rock & Roll", "Rock & Roll"},
      {"REM GENRE Rock", false, "GENRE", "AGenre", "Rock", "Rock"},
      {"TITLE \"Quoted\" extra", false, "TITLE", "ATitle", nullptr},
      {"REM COMMENT \"a\" b", true, "COMMENT", "TComment", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    const QString line = QString::fromUtf8(c.line);
    const QString album = c.track ? QString() : line + QLatin1Char('\n');
    const QString track = c.track ? line + QLatin1Char('\n') : QString();
    const QString cue = WriteCue(album + "FILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\n" +
                                 (c.track && line.startsWith(QLatin1String("TITLE"))
                                      ? QString()
                                      : QStringLiteral("TITLE \"t\"\n")) +
                                 track + "INDEX 01 00:00:00\n");
    const int lineNo = c.track ? (line.startsWith(QLatin1String("TITLE")) ? 3 : 4) : 1;
    for (const int dialect : {0, 1}) {
      settings->CueDialect = dialect;
      const char *want = dialect == 1 ? c.wide : c.narrow;
      const bool titleMissing = c.track && line.startsWith(QLatin1String("TITLE")) && !want;
      // The narrow dialect fails a track whose TITLE it cannot read.
      const QString error = titleMissing ? trackError(1) : QString();
      ASSERT_EQ(Load(cue, 0), error) << dialect;
      const TCueValues &values = c.track ? sheet->Items(0).Values : sheet->AlbumValues;
      const TMacroList &macros = c.track ? sheet->Items(0).Macros : sheet->AlbumMacros;
      const TMacroValue *macro = macros.Find(QLatin1String(c.macro));
      ASSERT_NE(macro, nullptr);
      if (want) {
        EXPECT_EQ(values.Get(QLatin1String(c.key)), QString::fromUtf8(want)) << dialect;
        EXPECT_TRUE(macro->Is(TMacroValue::HasValue)) << dialect;
        EXPECT_EQ(macro->Text, QString::fromUtf8(want)) << dialect;
        EXPECT_EQ(Errors(), QStringList()) << dialect;
      } else {
        EXPECT_FALSE(values.Has(QLatin1String(c.key))) << dialect;
        EXPECT_FALSE(macro->Is(TMacroValue::HasValue)) << dialect;
        EXPECT_EQ(Errors().value(0),
                  str::Format(str::_err_ds_SyntaxError, {lineNo, line.trimmed()}))
            << dialect;
      }
    }
  }
}

// Numbers that rise take the sheet in its order: TrackNo and the file names carry the numbers
// as written, Tracks the last of them (so TRCK never reads 9/4), the reports count tracks by
// their place; the line says where the numbering skips. Numbers that repeat or fall are
// refused with their line; the narrow dialect refuses every skip, as it always did.
TEST_F(CueWide, TrackNumbersThatSkip) {
  WriteAudio(QStringLiteral("disc.wav"), 20 * kSecond);
  const QString cue = WriteCue(
      "FILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
      "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:05:00\nTRACK 09 AUDIO\nTITLE \"c\"\n"
      "INDEX 01 00:10:00\nTRACK 10 AUDIO\nTITLE \"d\"\nTITLE \"again\"\nINDEX 01 00:15:00\n");
  settings->CueDialect = 0;
  EXPECT_EQ(Load(cue, 0), str::_err_CueFileInvalidTrackNo);
  EXPECT_EQ(Errors(), QStringList());
  settings->CueDialect = 1;
  ASSERT_EQ(Load(cue, 0), QString());
  ASSERT_EQ(sheet->Count(), 4);
  const int numbers[] = {1, 2, 9, 10};
  const char *names[] = {"01 a.mp3", "02 b.mp3", "09 c.mp3", "10 d.mp3"};
  for (int k = 0; k < 4; ++k) {
    const TCueTrack &track = sheet->Items(k);
    EXPECT_EQ(track.TrackNo, numbers[k]);
    EXPECT_EQ(track.Position, k + 1);
    const TMacroScope scope = sheet->MacroScope(&track);
    QString text;
    ASSERT_TRUE(ExpandTemplate(QStringLiteral("%TrackNo%/%Tracks%"), scope, false, text));
    EXPECT_EQ(text, QStringLiteral("%1/10").arg(numbers[k]));
    EXPECT_EQ(
        MakeTrackFileName(str::_env_default_FileName, scope, track.TrackNo, settings->CharMap),
        names[k]);
  }
  EXPECT_EQ(Pieces(), "disc.wav 0+220500 | disc.wav 220500+220500 | disc.wav 441000+220500 | "
                      "disc.wav 661500+220500");
  // The fourth track's duplicate TITLE goes to the fourth track, not to track 10.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Track, 4);
  EXPECT_EQ(reports[0].Name,
            str::Format(str::_err_ds_DuplicateDef, {13, QStringLiteral("TITLE \"again\"")}));
  EXPECT_EQ(reports[1].Name,
            wideLine({str::Format(str::_log_s_CueWideNumberSkips, {QStringLiteral("02→09")})}));

  struct Refused {
    const char *third;
    const char *line;
  } refused[] = {{"TRACK 02 AUDIO", "TRACK 02 AUDIO"}, {"TRACK 1 AUDIO", "TRACK 1 AUDIO"}};
  for (const Refused &r : refused) {
    const QString bad = WriteCue(
        QStringLiteral("FILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
                       "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 00:05:00\n%1\nTITLE \"c\"\n"
                       "INDEX 01 00:10:00\n")
            .arg(QLatin1String(r.third)));
    EXPECT_EQ(Load(bad, 0), str::_err_CueFileInvalidTrackNo) << r.third;
    EXPECT_EQ(Errors(), QStringList({str::Format(str::_err_ds_TrackNoNotRising,
                                                 {8, QString::fromLatin1(r.line)})}))
        << r.third;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Track, 3) << r.third;
  }
}
