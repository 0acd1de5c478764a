// Year and date frames: what TYER and ID3v2.4's TDRC are written with, from the texts rippers and
// users give them, and that no other frame is changed.
#include "id3/id3tag.h"
#include "id3/yearframe.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char *text;
  const char *tyer;  // TYER, in ID3v2.3 and in v2.4
  const char *tdrc;  // TDRC in ID3v2.4
  bool kept = false; // neither could read a year: both keep the text
};

const Case kCases[] = {
    {"2003", "2003", "2003"},
    {"01.02.2003", "2003", "2003"},
    {"2014/06/10", "2014", "2014-06-10"},
    {"2012-05-01", "2012", "2012-05-01"},
    {" 2012-05-01 ", "2012", "2012-05-01"},
    {"2012-05", "2012", "2012-05"},
    {"2012-05-01T10:20", "2012", "2012-05-01T10:20"},
    {"2014/02/30", "2014", "2014"}, // no such day: only the year reads without doubt
    {"2012-13-01", "2012", "2012"},
    {"2014/06-10", "2014", "2014"},
    {"1975?", "1975", "1975"},
    {"(P) 1999 Sony", "1999", "1999"},
    {"２００３年", "2003", "2003"},
    {"1999 (2005 remaster)", "1999 (2005 remaster)", "1999 (2005 remaster)", true},
    {"20140610", "20140610", "20140610", true},
    {"99", "99", "99", true},
    {"unknown", "unknown", "unknown", true},
    {"", "", ""},
};

} // namespace

TEST(YearFrame, Texts) {
  for (const Case &c : kCases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    for (const int version : {3, 4}) {
      const TYearFrameText tyer = YearFrameText(version, QStringLiteral("TYER"), text);
      EXPECT_EQ(tyer.Text, QString::fromUtf8(c.tyer)) << version;
      EXPECT_EQ(tyer.Kept, c.kept) << version;
    }
    const TYearFrameText tdrc = YearFrameText(4, QStringLiteral("TDRC"), text);
    EXPECT_EQ(tdrc.Text, QString::fromUtf8(c.tdrc));
    EXPECT_EQ(tdrc.Kept, c.kept);
    // Frames of no date form keep their text: TDRC is no v2.3 frame, TDAT holds DDMM.
    for (const char *id : {"TDAT", "TXXX", "TALB", "COMM"})
      EXPECT_EQ(YearFrameText(4, QLatin1String(id), text).Text, text) << id;
    const TYearFrameText v23 = YearFrameText(3, QStringLiteral("TDRC"), text);
    EXPECT_EQ(v23.Text, text);
    EXPECT_FALSE(v23.Kept);
  }
}

// The tag writes the year frames so, whatever the "@" of the name, and marks a text it kept; a
// user text frame that holds the date is written as given.
TEST(YearFrame, ThroughTheTag) {
  for (const std::uint16_t version : {0x0300, 0x0400}) {
    TID3Tag tag(version, 0, false, true, 3);
    ASSERT_GE(tag.AddFrame(QStringLiteral("@TYER"), QStringLiteral("2014/06/10")), 0);
    ASSERT_GE(tag.AddFrame(QStringLiteral("TDRC"), QStringLiteral("2014/06/10")), 0);
    ASSERT_GE(tag.AddFrame(QStringLiteral("TXXX.DATE"), QStringLiteral("2014/06/10")), 0);
    ASSERT_GE(tag.AddFrame(QStringLiteral("TORY"), QStringLiteral("unknown")), 0);
    const bool v24 = version == 0x0400;
    EXPECT_EQ(tag.Frame(0).Text, "2014");
    EXPECT_TRUE(tag.Frame(0).Latin1);
    EXPECT_EQ(tag.Frame(1).Text, v24 ? "2014-06-10" : "2014/06/10");
    EXPECT_EQ(tag.Frame(2).Text, "2014/06/10");
    for (int i = 0; i < tag.Count(); ++i)
      EXPECT_FALSE(tag.Frame(i).DateKept) << i;
    TID3Tag kept(version, 0, false, true, 3);
    ASSERT_GE(kept.AddFrame(QStringLiteral("TYER"), QStringLiteral("1999/2005")), 0);
    EXPECT_EQ(kept.Frame(0).Text, "1999/2005");
    EXPECT_TRUE(kept.Frame(0).DateKept);
  }
}
