// Per-track values of rip logs: every real log of the test data with the values it holds, and
// the layouts those logs do not show (other languages, AccurateRip v2, mismatches, summaries).
#include "crc/riplogtracks.h"

#include "crc/riplog.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "riplogtext.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// No 32-bit checksum or confidence converts to -1 in std::int64_t, so it can mark a missing value
// in the expected table.
constexpr std::int64_t kNone = -1;

// One track's expected values; kNone where the log lists nothing.
struct TExpected {
  int TrackNo;
  std::int64_t CopyCrc;
  std::int64_t V1;
  // The confidence the log gives for the v1 checksum. kNone also covers a checksum listed without
  // any confidence.
  std::int64_t V1Conf;
  std::int64_t V2;
  std::int64_t V2Conf;
};

// Maps a CRC that may be missing onto the table's int64 form, so one EXPECT_EQ covers both
// presence and value.
std::int64_t Value(const std::optional<std::uint32_t> &v) {
  return v ? static_cast<std::int64_t>(*v) : kNone;
}
std::int64_t Checksum(const std::optional<TRipLogArValue> &v) {
  return v ? static_cast<std::int64_t>(v->Checksum) : kNone;
}
// kNone both when the track has no AccurateRip value and when the value has one but without a
// confidence.
std::int64_t Confidence(const std::optional<TRipLogArValue> &v) {
  return v && v->Confidence ? *v->Confidence : kNone;
}

// The count is checked first, and ASSERT returns on a mismatch. Each expected track is then looked
// up by number through Find, so the order of read.Tracks is not checked. A missing track fails on
// the null check before any field is read.
void ExpectTracks(const TRipLogTracks &read, const std::vector<TExpected> &expected,
                  const std::string &what) {
  ASSERT_EQ(read.Tracks.size(), expected.size()) << what;
  for (const TExpected &e : expected) {
    SCOPED_TRACE(what + " track " + std::to_string(e.TrackNo));
    const TRipLogTrack *t = read.Find(e.TrackNo);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Value(t->CopyCrc), e.CopyCrc);
    EXPECT_EQ(Checksum(t->ArV1), e.V1);
    EXPECT_EQ(Confidence(t->ArV1), e.V1Conf);
    EXPECT_EQ(Checksum(t->ArV2), e.V2);
    EXPECT_EQ(Confidence(t->ArV2), e.V2Conf);
  }
}

// A file that fails to load records the failure and yields an empty list, so the case continues
// with no lines.
QStringList LinesOf(const QString &path) {
  QStringList lines;
  EXPECT_TRUE(LoadTextFileLines(path, lines)) << path.toStdString();
  return lines;
}

QStringList DefaultCaptions() {
  return SplitCrcCaption(str::_env_default_CRCCaption);
}

// The table must hold every real log. The count check below fails if a log is added to the test
// data without a row, though it compares counts, not names.
TEST(RipLogTracks, EveryRealLogWithTheValuesItHolds) {
  struct Case {
    const char *file;
    TRipLogKind kind;
    std::vector<TExpected> tracks;
  };
  const Case cases[] = {
      // Range rips whose tracks were not in the database: nothing per track (the image's Copy
      // CRC is not a track's).
      {"log-001-eac10b3-utf16le-range-rip.log", TRipLogKind::EAC, {}},
      {"log-002-eac16-utf8-range-rip-unindented.log", TRipLogKind::EAC, {}},
      // Eight logs in one file: tracks 3 and 10, aborted in the first, come from later logs.
      {"log-005-eac099-ascii-8-logs-concatenated.log",
       TRipLogKind::EAC,
       {{1, 0x100AAB73, kNone, kNone, kNone, kNone},
        {2, 0x58AFF984, 0x86B01960, 5, kNone, kNone},
        {3, 0x5D5E2C00, 0x61E1D9D2, 5, kNone, kNone},
        {4, 0x200A15D0, kNone, kNone, kNone, kNone},
        {5, 0xBADDAEA3, 0xEF9310E9, 5, kNone, kNone},
        {6, 0xCA5AEE8B, 0x95C5056F, 5, kNone, kNone},
        {7, 0x89D7E619, kNone, kNone, kNone, kNone},
        {8, 0x3EE835D5, 0x816B18C4, 5, kNone, kNone},
        {9, 0xA6471493, kNone, kNone, kNone, kNone},
        {10, 0xB0C7D50D, 0x9025EAA4, 5, kNone, kNone}}},
      {"log-007-eac099-cp1251-russian-per-track.log",
       TRipLogKind::EAC,
       {{1, 0x37374B7A, kNone, kNone, kNone, kNone},
        {2, 0xD7016D6A, kNone, kNone, kNone, kNone},
        {3, 0x522AB415, kNone, kNone, kNone, kNone},
        {4, 0x56E839AA, kNone, kNone, kNone, kNone},
        {5, 0x5BB3F2A7, kNone, kNone, kNone, kNone},
        {6, 0xC3D0197E, kNone, kNone, kNone, kNone},
        {7, 0xF9D68CEA, kNone, kNone, kNone, kNone},
        {8, 0xCD24B722, kNone, kNone, kNone, kNone},
        {9, 0xDC1D7CA3, kNone, kNone, kNone, kNone},
        {10, 0xE736E801, kNone, kNone, kNone, kNone},
        {11, 0xDEDA10BB, kNone, kNone, kNone, kNone},
        {12, 0x8E4C6F91, kNone, kNone, kNone, kNone}}},
      // Track 2 is not in the v1 database; checksums of digits only are quoted.
      {"log-010-whipper090-copy-crc-colon.log",
       TRipLogKind::Whipper,
       {{1, 0xADDCC3B5, 0x76E259B3, 2, 0x2AE8E1FD, 6},
        {2, 0x995ED6F3, kNone, kNone, 0x27825540, 6},
        {3, 0xF324D9A3, 0x48A4A21E, 2, 0xFE679D73, 5},
        {4, 0xD39D9043, 0xB561CDE9, 2, 0x4FD283E9, 5},
        {5, 0x79E8D492, 0x6B34D88D, 2, 0xDF4DBCF3, 5},
        {6, 0x739B8FD6, 0x73BD82AA, 2, 0x56663A75, 5},
        {7, 0xED933109, 0xA9C9F65D, 2, 0xE46B2D2B, 5},
        {8, 0x98EE039B, 0x91AABB81, 2, 0xDAC108BD, 5},
        {9, 0xDA5146FC, 0x5D4DE40B, 2, 0xCBE6505D, 5},
        {10, 0x55B3E208, 0x22A35293, 2, 0xAEC08D5E, 5},
        {11, 0x55F2ECB1, 0x93319715, 2, 0xF260474C, 5},
        {12, 0x444CAA5C, 0x4BF14ED4, 3, 0x8BE42FF6, 5}}},
      // The CRC32 hash, not the test run's or the zero-skipping one.
      {"log-011-xld-crc32-hash.log",
       TRipLogKind::XLD,
       {{1, 0x65241DDF, 0x478D9A3C, 12, 0x7EDFBC1F, 17},
        {2, 0x10AB3600, 0xDE354BCD, 11, 0xB06EE225, 18},
        {3, 0x33126A5B, 0x916897C2, 12, 0x9DDAA974, 18},
        {4, 0x283B50C9, 0xB07F8797, 12, 0xB5D3B997, 18},
        {5, 0x414E9D86, 0x2358F24C, 12, 0xE0B2B89B, 18},
        {6, 0x4B2FE3F6, 0x6D61CDF9, 12, 0x23B389D2, 18},
        {7, 0x0CB4F7F1, 0x7E5F26E5, 12, 0x1C8EAE46, 18},
        {8, 0x7BE0F61F, 0x24A6A8B3, 12, 0xB8DB48C8, 18},
        {9, 0x8E910014, 0x3D3BBB13, 12, 0x8B319B5E, 18},
        {10, 0x163EC2F7, 0x26CB6026, 12, 0xCA9A5978, 18},
        {11, 0xFBBBA44A, 0xD962CA39, 12, 0xD070B01E, 18},
        {12, 0xFFF65E47, 0x8DBD03E2, 10, 0x78B92A19, 18},
        {13, 0xBB14DF3B, 0xDE096C6E, 11, 0xE785F38F, 18},
        {14, 0x376949FD, 0xFB5F5E73, 12, 0xF1F13071, 18},
        {15, 0x4D7FB554, 0xBEE44E57, 12, 0xB6CE9E65, 18},
        {16, 0x92399E94, 0xE5F01BBF, 13, 0xA37B22E5, 17}}},
  };
  // Only the number of *.log files is compared, so a renamed log shows up later, when LinesOf
  // fails to load it.
  const QDir dir(QStringLiteral(QUARROW_TESTDATA_DIR "/riplog"));
  // Every log of the test data is in the table.
  EXPECT_EQ(dir.entryList({QStringLiteral("*.log")}, QDir::Files).size(),
            static_cast<qsizetype>(std::size(cases)));
  for (const Case &c : cases) {
    const QStringList lines = LinesOf(dir.filePath(QString::fromLatin1(c.file)));
    // The same default captions a user setting starts with. The log kind is detected from the
    // lines themselves.
    const TRipLogTracks read = ReadRipLogTracks(lines, DefaultCaptions());
    EXPECT_EQ(read.Kind, c.kind) << c.file;
    ExpectTracks(read, c.tracks, c.file);
  }
}

// Lines are split on '\n' alone, so text ending in "\n" yields a last empty line.
QStringList Lines(const char *utf8) {
  return QString::fromUtf8(utf8).split(u'\n');
}
QStringList Lines(const QString &text) {
  return text.split(u'\n');
}

// Track 1 keeps its Copy CRC, not the Test CRC. Track 2's mismatch keeps the local checksum
// [0000BEEF] as v2 but drops both the confidence and the database's [12345678]. The "(AR v1)"/"(AR
// v2)" tag chooses the field, and a line without a tag, as in the German case, fills v1.
TEST(RipLogTracks, EacLayoutsInOtherLanguagesAndVersions) {
  struct Case {
    const char *what;
    const char *log;
    std::vector<TExpected> tracks;
  };
  const Case cases[] = {
      {"EAC 1.x track rip: test and copy CRC, AR v2, a mismatch, the summary after the tracks",
       "Exact Audio Copy V1.0 beta 3 from 29. August 2011\n"
       "\n"
       "Track  1\n"
       "\n"
       "     Filename C:\\rip\\01 Album (1999) [ABCDEF12].wav\n"
       "     Test CRC 11111111\n"
       "     Copy CRC 22222222\n"
       "     Accurately ripped (confidence 5)  [ABCD1234]  (AR v2)\n"
       "     Copy OK\n"
       "\n"
       "Track  2\n"
       "     Copy CRC 33333333\n"
       "     Cannot be verified as accurate (confidence 3)  [0000BEEF], AccurateRip returned "
       "[12345678]  (AR v2)\n"
       "\n"
       "Track  3\n"
       "     Copy CRC 44444444\n"
       "     Track not present in AccurateRip database\n"
       "\n"
       "No errors occurred\n"
       "\n"
       "AccurateRip summary\n"
       "\n"
       "Track  1  accurately ripped (confidence 5)  [ABCD1234]  (AR v2)\n"
       "Track  2  cannot be verified as accurate (confidence 3)  [0000BEEF], AccurateRip "
       "returned [12345678]  (AR v2)\n"
       "Track  3  not present in database\n",
       {{1, 0x22222222, kNone, kNone, 0xABCD1234, 5},
        {2, 0x33333333, kNone, kNone, 0x0000BEEF, kNone},
        {3, 0x44444444, kNone, kNone, kNone, kNone}}},
      {"EAC range rip: the summary holds the tracks' checksums, the range CRC is no track's",
       "Exact Audio Copy V1.0 beta 3 from 29. August 2011\n"
       "Various / Now 42\n"
       "     Track |   Start  |  Length  | Start sector | End sector \n"
       "        1  |  0:00.00 |  6:33.37 |         0    |    29511   \n"
       "Range status and errors\n"
       "Selected range\n"
       "     Copy CRC 38370991\n"
       "AccurateRip summary\n"
       "Track  1  accurately ripped (confidence 12)  [89ABCDEF]  (AR v1)\n"
       "Track  2  accurately ripped (confidence 2)  [01234567]  (AR v2)\n",
       {{1, kNone, 0x89ABCDEF, 12, kNone, kNone}, {2, kNone, kNone, kNone, 0x01234567, 2}}},
      {"Japanese",
       "Exact Audio Copy V1.0 beta 3 from 29. August 2011\n"
       "トラック  1\n"
       "     テストCRC 0A0B0C0D\n"
       "     コピーCRC 0A0B0C0D\n"
       "     正確にリッピングされました (信頼度 7)  [CAFEBABE]  (AR v2)\n"
       "トラック 12\n"
       "     コピーCRC 00000001\n",
       {{1, 0x0A0B0C0D, kNone, kNone, 0xCAFEBABE, 7},
        {12, 0x00000001, kNone, kNone, kNone, kNone}}},
      {"a language of no known caption: the copy's CRC comes after the test's",
       "Exact Audio Copy V0.99 prebeta 4 from 23. January 2008\n"
       "Titel  4\n"
       "     Prüf-CRC 1234ABCD\n"
       "     Kopie-CRC 5678EF01\n"
       "     Genau gerippt (Konfidenz 9)  [00C0FFEE]\n",
       {{4, 0x5678EF01, 0x00C0FFEE, 9, kNone, kNone}}},
  };
  // Every layout here, whatever its language or version, must be read as an EAC log.
  for (const Case &c : cases) {
    const TRipLogTracks read = ReadRipLogTracks(Lines(c.log), DefaultCaptions());
    EXPECT_EQ(read.Kind, TRipLogKind::EAC) << c.what;
    ExpectTracks(read, c.tracks, c.what);
  }
}

// Empty caption lists are passed, so XLD and whipper values must be found without any CRC caption.
// The XLD case takes the plain "CRC32 hash" over the test-run and skip-zero lines. "(v2,
// confidence 4/9)" gives v2 confidence 4, and the unconfirmed v1 keeps its signature without
// confidence.
TEST(RipLogTracks, XldAndWhipperVersionsAndMismatches) {
  // XLD with only v2 confirmed, and a track that may not be accurate.
  const TRipLogTracks xld =
      ReadRipLogTracks(Lines("X Lossless Decoder version 20191004 (152.2)\n"
                             "Track 01\n"
                             "    CRC32 hash (test run)    : 11111111\n"
                             "    CRC32 hash               : 22222222\n"
                             "    CRC32 hash (skip zero)   : 33333333\n"
                             "    AccurateRip v1 signature : 44444444\n"
                             "    AccurateRip v2 signature : 55555555\n"
                             "        ->Accurately ripped (v2, confidence 4/9)\n"
                             "Track 02\n"
                             "    CRC32 hash               : 66666666\n"
                             "    AccurateRip v1 signature : 77777777\n"
                             "    AccurateRip v2 signature : 88888888\n"
                             "        ->Rip may not be accurate.\n"
                             "\n"
                             "No errors occurred\n"),
                       {});
  EXPECT_EQ(xld.Kind, TRipLogKind::XLD);
  ExpectTracks(xld,
               {{1, 0x22222222, 0x44444444, kNone, 0x55555555, 4},
                {2, 0x66666666, 0x77777777, kNone, 0x88888888, kNone}},
               "XLD");

  // whipper: a checksum the database does not hold keeps no confidence.
  const TRipLogTracks whipper = ReadRipLogTracks(Lines("Log created by: whipper 0.10.0\n"
                                                       "Tracks:\n"
                                                       "  1:\n"
                                                       "    Copy CRC: 0000ABCD\n"
                                                       "    AccurateRip v1:\n"
                                                       "      Result: Found, NO exact match\n"
                                                       "      Confidence: 9\n"
                                                       "      Local CRC: 11112222\n"
                                                       "      Remote CRC: 33334444\n"
                                                       "    AccurateRip v2:\n"
                                                       "      Result: Found, exact match\n"
                                                       "      Confidence: 3\n"
                                                       "      Local CRC: \"12345678\"\n"
                                                       "      Remote CRC: \"12345678\"\n"
                                                       "Conclusive status report:\n"
                                                       "  1: nothing\n"),
                                                 {});
  EXPECT_EQ(whipper.Kind, TRipLogKind::Whipper);
  ExpectTracks(whipper, {{1, 0x0000ABCD, 0x11112222, kNone, 0x12345678, 3}}, "whipper");
}

// An empty directory gives no result. Then three steps follow: an only log of another name, an
// own-named range log that wins, and that log rewritten as UTF-16LE.
TEST(RipLogTracks, FoundBesideTheCueSheetLikeTheCrcCheckFindsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cue = dir.filePath(QStringLiteral("Album.cue"));
  EXPECT_FALSE(FindRipLogTracks(cue, str::_env_default_CRCCaption).has_value());

  // One log of another name: that one, in UTF-16 as EAC writes it.
  QFile::copy(
      QStringLiteral(QUARROW_TESTDATA_DIR "/riplog/log-005-eac099-ascii-8-logs-concatenated.log"),
      dir.filePath(QStringLiteral("rip.log")));
  // The only log of the directory is used although its name differs, and it yields log-005's ten
  // tracks.
  auto found = FindRipLogTracks(cue, str::_env_default_CRCCaption);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->LogPath, dir.filePath(QStringLiteral("rip.log")));
  EXPECT_EQ(found->Tracks.size(), 10u);

  // A range log of the cue sheet's own name wins: found, but with no track's values.
  QFile::copy(QStringLiteral(QUARROW_TESTDATA_DIR "/riplog/log-001-eac10b3-utf16le-range-rip.log"),
              dir.filePath(QStringLiteral("Album.log")));
  found = FindRipLogTracks(cue, str::_env_default_CRCCaption);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->LogPath, dir.filePath(QStringLiteral("Album.log")));
  // A range rip has no per-track values, yet it is still reported as found, with its path.
  EXPECT_TRUE(found->Tracks.empty());

  // A Japanese track rip in UTF-16LE with a byte-order mark, as EAC writes its logs.
  ASSERT_TRUE(testsupport::WriteFileBytes(
      dir.filePath(QStringLiteral("Album.log")),
      testsupport::EncodeText(
          QString::fromUtf8("Exact Audio Copy V1.0 beta 3 from 29. August 2011\r\n"
                            "トラック  1\r\n"
                            "     コピーCRC 89ABCDEF\r\n"
                            "     正確にリッピングされました (信頼度 3)  [0000BEEF]  (AR v2)\r\n"),
          "UTF-16LE", true)));
  // The rewritten own-named log must be decoded from UTF-16LE with its byte-order mark, to give
  // the Japanese track's CRC and v2 value.
  found = FindRipLogTracks(cue, str::_env_default_CRCCaption);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Kind, TRipLogKind::EAC);
  ExpectTracks(*found, {{1, 0x89ABCDEF, kNone, kNone, 0x0000BEEF, 3}}, "UTF-16LE");
}

using testsupport::EacLogText;

// Numbers the given lengths from track 1 upward. For example, Sheet({10, 20}) gives {{1, 10}, {2,
// 20}}.
std::vector<TRipLogSheetTrack> Sheet(const std::vector<std::uint32_t> &sectors) {
  std::vector<TRipLogSheetTrack> sheet;
  for (std::size_t k = 0; k < sectors.size(); ++k)
    sheet.push_back({static_cast<int>(k + 1), sectors[k]});
  return sheet;
}

// Two three-track discs of different lengths, each with its own CRCs, so the values read show
// which disc's log was chosen.
const std::vector<std::uint32_t> kDisc1{32993, 32800, 13229};
const std::vector<std::uint32_t> kDisc2{29512, 29390, 18848};
const std::vector<std::uint32_t> kCrcs1{0x11111111, 0x12121212, 0x13131313};
const std::vector<std::uint32_t> kCrcs2{0x21212121, 0x22222222, 0x23232323};

// A range rip gives RangeCrc and no track Copy CRC, and a track rip gives the reverse. Without a
// sheet, each real log reads as one disc.
TEST(RipLogTracks, ARangeRipGivesTheImagesCrcATrackRipOnlyItsTracks) {
  struct Case {
    const char *file;
    const char *caption; // UTF-8; null for the default caption setting
    std::optional<std::uint32_t> range;
    bool trackCrcs;
  };
  const Case cases[] = {
      {"log-001-eac10b3-utf16le-range-rip.log", nullptr, 0x38370991u, false},
      {"log-002-eac16-utf8-range-rip-unindented.log", nullptr, 0x8CB5CC70u, false},
      {"log-005-eac099-ascii-8-logs-concatenated.log", nullptr, std::nullopt, true},
      {"log-007-eac099-cp1251-russian-per-track.log", "Copy CRC;CRC копии", std::nullopt, true},
      {"log-010-whipper090-copy-crc-colon.log", nullptr, std::nullopt, true},
      {"log-011-xld-crc32-hash.log", nullptr, std::nullopt, true},
  };
  const QDir dir(QStringLiteral(QUARROW_TESTDATA_DIR "/riplog"));
  for (const Case &c : cases) {
    const QStringList captions =
        c.caption ? SplitCrcCaption(QString::fromUtf8(c.caption)) : DefaultCaptions();
    const TRipLogTracks read =
        ReadRipLogTracks(LinesOf(dir.filePath(QString::fromLatin1(c.file))), captions);
    EXPECT_EQ(read.RangeCrc, c.range) << c.file;
    EXPECT_EQ(read.HasTrackCopyCrc(), c.trackCrcs) << c.file;
    // Eight logs of one disc are one disc's.
    EXPECT_EQ(read.Choice, TRipLogChoice::OneDisc) << c.file;
    EXPECT_EQ(read.DiscCount, 1) << c.file;
  }

  // EacLogText with track CRCs and no range value writes a track rip, and with no CRCs and a range
  // value it writes a range rip.
  const TRipLogTracks track =
      ReadRipLogTracks(Lines(EacLogText("A / B", kDisc1, kCrcs1, {})), DefaultCaptions());
  EXPECT_EQ(track.RangeCrc, std::nullopt);
  ExpectTracks(track,
               {{1, 0x11111111, kNone, kNone, kNone, kNone},
                {2, 0x12121212, kNone, kNone, kNone, kNone},
                {3, 0x13131313, kNone, kNone, kNone, kNone}},
               "track rip");
  const TRipLogTracks range =
      ReadRipLogTracks(Lines(EacLogText("A / B", kDisc1, {}, 0xABCDEF01u)), DefaultCaptions());
  EXPECT_EQ(range.RangeCrc, 0xABCDEF01u);
  EXPECT_FALSE(range.HasTrackCopyCrc());
}

TEST(RipLogTracks, TheTableOfContentsOfEachLayout) {
  const QDir dir(QStringLiteral(QUARROW_TESTDATA_DIR "/riplog"));
  // Reads the first log's table of contents, which maps track numbers to sector counts. The empty
  // check keeps front() from being called on an empty vector when a file yields no log.
  const auto toc = [&](const char *file) {
    const std::vector<TRipLog> logs =
        ReadRipLogs(LinesOf(dir.filePath(QString::fromLatin1(file))), DefaultCaptions());
    EXPECT_FALSE(logs.empty()) << file;
    return logs.empty() ? std::map<int, std::uint32_t>() : logs.front().TocSectors;
  };
  const std::map<int, std::uint32_t> eac = toc("log-002-eac16-utf8-range-rip-unindented.log");
  EXPECT_EQ(eac, (std::map<int, std::uint32_t>{{1, 22350}, {2, 21450}, {3, 22125}}));
  const std::map<int, std::uint32_t> xld = toc("log-011-xld-crc32-hash.log");
  EXPECT_EQ(xld.size(), 16u);
  EXPECT_EQ(xld.at(1), 12247u);
  EXPECT_EQ(xld.at(16), 28468u);
  const std::map<int, std::uint32_t> whipper = toc("log-010-whipper090-copy-crc-colon.log");
  EXPECT_EQ(whipper.size(), 12u);
  EXPECT_EQ(whipper.at(1), 19001u);
  EXPECT_EQ(whipper.at(2), 17760u);
  // log-005 holds eight logs one after another, and each is read as its own log.
  EXPECT_EQ(ReadRipLogs(LinesOf(dir.filePath("log-005-eac099-ascii-8-logs-concatenated.log")),
                        DefaultCaptions())
                .size(),
            8u);
}

// Two discs' logs in one file, in either order: the one whose tracks fit the sheet gives the
// values, the track rip's Copy CRCs and the range rip's CRC alike.
TEST(RipLogTracks, OfSeveralDiscsTheOneThatFitsTheSheet) {
  // Eight combinations: track or range rips, disc 1's log first or second, and a sheet of either
  // disc.
  for (bool ranges : {false, true}) {
    const QString one = ranges ? EacLogText("A / CD 1", kDisc1, {}, 0x10000001u)
                               : EacLogText("A / CD 1", kDisc1, kCrcs1, {});
    const QString two = ranges ? EacLogText("A / CD 2", kDisc2, {}, 0x20000002u)
                               : EacLogText("A / CD 2", kDisc2, kCrcs2, {});
    for (bool disc1First : {true, false}) {
      const QStringList lines = Lines(disc1First ? one + "\n" + two : two + "\n" + one);
      for (int disc : {1, 2}) {
        const std::string what = std::string(ranges ? "range" : "tracks") +
                                 (disc1First ? ", 1 then 2" : ", 2 then 1") + ", sheet of " +
                                 std::to_string(disc);
        const TRipLogTracks read =
            ReadRipLogTracks(lines, DefaultCaptions(), Sheet(disc == 1 ? kDisc1 : kDisc2));
        EXPECT_EQ(read.Choice, TRipLogChoice::Fitting) << what;
        EXPECT_EQ(read.DiscCount, 2) << what;
        // Disc counts logs in file order. For example, with disc 2's log first and a sheet of disc
        // 2, (2 == 1) == false holds, so Disc is 1.
        EXPECT_EQ(read.Disc, (disc == 1) == disc1First ? 1 : 2) << what;
        EXPECT_EQ(read.Kind, TRipLogKind::EAC) << what;
        if (ranges) {
          EXPECT_EQ(read.RangeCrc, disc == 1 ? 0x10000001u : 0x20000002u) << what;
          EXPECT_TRUE(read.Tracks.empty()) << what;
        } else {
          EXPECT_EQ(read.RangeCrc, std::nullopt) << what;
          const std::vector<std::uint32_t> &crcs = disc == 1 ? kCrcs1 : kCrcs2;
          ExpectTracks(read,
                       {{1, crcs[0], kNone, kNone, kNone, kNone},
                        {2, crcs[1], kNone, kNone, kNone, kNone},
                        {3, crcs[2], kNone, kNone, kNone, kNone}},
                       what);
        }
      }
    }
  }
}

// Both logs hold track and range values, yet no fitting disc must give none of them. Usable is
// false, Disc is 0 and DiscCount is still 2. With two discs, a missing sheet counts as fitting
// none.
TEST(RipLogTracks, OfSeveralDiscsNoneOrTwoFittingAlikeGiveNothing) {
  const QString one = EacLogText("A / CD 1", kDisc1, kCrcs1, 0x10000001u);
  const QString two = EacLogText("A / CD 2", kDisc2, kCrcs2, 0x20000002u);
  const QStringList lines = Lines(one + "\n" + two);
  struct Case {
    const char *what;
    std::vector<TRipLogSheetTrack> sheet;
    TRipLogChoice choice;
  };
  const Case cases[] = {
      {"no sheet", {}, TRipLogChoice::NoneFits},
      {"another disc", Sheet({20000, 21000, 22000}), TRipLogChoice::NoneFits},
      {"a track more", Sheet({32993, 32800, 13229, 9000}), TRipLogChoice::NoneFits},
      {"two tracks fewer", Sheet({32993}), TRipLogChoice::NoneFits},
      {"other numbers", {{2, 32993}, {3, 32800}, {4, 13229}}, TRipLogChoice::NoneFits},
  };
  for (const Case &c : cases) {
    const TRipLogTracks read = ReadRipLogTracks(lines, DefaultCaptions(), c.sheet);
    EXPECT_EQ(read.Choice, c.choice) << c.what;
    EXPECT_FALSE(read.Usable()) << c.what;
    EXPECT_EQ(read.DiscCount, 2) << c.what;
    EXPECT_EQ(read.Disc, 0) << c.what;
    EXPECT_TRUE(read.Tracks.empty()) << c.what;
    EXPECT_EQ(read.RangeCrc, std::nullopt) << c.what;
  }

  // Two discs alike but for the last track's length fit a sheet of a third such length as well.
  const QString three = EacLogText("A / CD 3", {32993, 32800, 14000}, kCrcs2, {});
  const TRipLogTracks both =
      ReadRipLogTracks(Lines(one + "\n" + three), DefaultCaptions(), Sheet({32993, 32800, 15000}));
  EXPECT_EQ(both.Choice, TRipLogChoice::Ambiguous);
  EXPECT_TRUE(both.Tracks.empty());
  // With the last track's length one of them fits better.
  const TRipLogTracks better =
      ReadRipLogTracks(Lines(one + "\n" + three), DefaultCaptions(), Sheet({32993, 32800, 14000}));
  EXPECT_EQ(better.Choice, TRipLogChoice::Fitting);
  EXPECT_EQ(better.Disc, 2);
}

// What a sheet of the disc may differ in and still be the disc's: the last track's length (an
// image cut short), the length of a track whose gap the rip left out, a data track after the
// audio; the sheet's track numbers may start above 1.
TEST(RipLogTracks, ASheetOfTheDiscFitsWhatItMayDifferIn) {
  // log has Copy CRCs, while other and withData are range rips of other values. Disc shows which
  // log fits, counted in file order, and 0 means none fits.
  const std::vector<std::uint32_t> disc{1000, 2000, 3000, 4000, 5000};
  const QString log = EacLogText("A / CD 1", disc, {1, 2, 3, 4, 5}, {});
  const QString other = EacLogText("A / CD 2", {5000, 4000, 3000, 2000, 1000}, {}, 7u);
  const QString withData = EacLogText("A / CD 1", {1000, 2000, 3000, 4000, 5000, 9000}, {}, 9u);
  struct Case {
    const char *what;
    QString logs;
    std::vector<TRipLogSheetTrack> sheet;
    int disc;
  };
  // The last track is free to differ, which leaves tracks 1 to 4 to compare. Two of those four
  // shorter (900 and 2950) still fit disc 1. Three shorter (900, 1900 and 2950) fit neither log,
  // so Disc is 0.
  const Case cases[] = {
      {"as the table", other + log, Sheet(disc), 2},
      {"last track cut short", log + other, Sheet({1000, 2000, 3000, 4000, 10}), 1},
      {"a gap left out", other + log, Sheet({1000, 1850, 3000, 4000, 5000}), 2},
      {"a data track after", other + withData, Sheet(disc), 2},
      {"two gaps of four left out", log + other, Sheet({900, 2000, 2950, 4000, 5000}), 1},
      {"three of four", log + other, Sheet({900, 1900, 2950, 4000, 5000}), 0},
  };
  for (const Case &c : cases) {
    const TRipLogTracks read = ReadRipLogTracks(Lines(c.logs), DefaultCaptions(), c.sheet);
    EXPECT_EQ(read.Disc, c.disc) << c.what;
  }
}

} // namespace
