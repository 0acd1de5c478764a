// The lines a track's check writes: agreement with the version and confidence, a mismatch with
// both values, no line for what the log does not list; the dry run's list of values.
#include "crc/trackcheck.h"

#include <gtest/gtest.h>

namespace {

// Builds a logged AccurateRip value; leaving the confidence empty stands for a log that gave none,
// and the "v1 only" case expects such a match to be written without a confidence.
TRipLogArValue Ar(std::uint32_t checksum, std::optional<int> confidence = std::nullopt) {
  return TRipLogArValue{checksum, confidence};
}

TEST(TrackCheck, LinesForWhatTheLogLists) {
  // The values are in the order Copy CRC, AccurateRip v1, AccurateRip v2, the same order the
  // logged tracks below use.
  const TTrackChecksumValues computed{0x0000ABCD, 0x11111111, 0x2222AAAA};
  struct Case {
    const char *what;
    TRipLogTrack logged;
    QStringList lines;
    bool mismatch;
  };
  // The cases pin the rules: a v2 match is reported instead of v1; a v1 that differs while v2
  // agrees still counts as a mismatch and shows v1's values; when both differ, v2's values are
  // shown; the AccurateRip line comes before the Copy CRC line; any difference sets Mismatch.
  const Case cases[] = {
      {"nothing listed", {}, {}, false},
      {"v2 and v1 agree: v2 with its confidence",
       {0x0000ABCD, Ar(0x11111111, 3), Ar(0x2222AAAA, 5)},
       {QString::fromUtf8("AccurateRip : 一致 (v2 [2222AAAA], 信頼度 5)"),
        QString::fromUtf8("Copy CRC : 一致 ([0000ABCD])")},
       false},
      {"v1 only, no confidence (not confirmed by the database)",
       {std::nullopt, Ar(0x11111111), std::nullopt},
       {QString::fromUtf8("AccurateRip : 一致 (v1 [11111111])")},
       false},
      {"v1 differs while v2 agrees: a mismatch, with v1's values",
       {std::nullopt, Ar(0x11111112, 3), Ar(0x2222AAAA, 5)},
       {QString::fromUtf8("AccurateRip : 不一致 (計算値 [11111111] / ログ [11111112])")},
       true},
      {"both differ: v2's values",
       {std::nullopt, Ar(1, 3), Ar(2, 5)},
       {QString::fromUtf8("AccurateRip : 不一致 (計算値 [2222AAAA] / ログ [00000002])")},
       true},
      {"only the Copy CRC, differing",
       {0xFFFF0000, std::nullopt, std::nullopt},
       {QString::fromUtf8("Copy CRC : 不一致 (計算値 [0000ABCD] / ログ [FFFF0000])")},
       true},
      {"AccurateRip agrees, the Copy CRC differs",
       {0x1, std::nullopt, Ar(0x2222AAAA, 12)},
       {QString::fromUtf8("AccurateRip : 一致 (v2 [2222AAAA], 信頼度 12)"),
        QString::fromUtf8("Copy CRC : 不一致 (計算値 [0000ABCD] / ログ [00000001])")},
       true},
  };
  // Every case is checked against the same computed values, and c.what names the failing case.
  for (const Case &c : cases) {
    const TTrackCheck check = CheckTrack(c.logged, computed);
    EXPECT_EQ(check.Lines, c.lines) << c.what;
    EXPECT_EQ(check.Mismatch, c.mismatch) << c.what;
  }
}

TEST(TrackCheck, PlanNamesEveryValue) {
  // An empty log gives a null string, not an empty list text.
  EXPECT_EQ(TrackCheckPlanText({}), QString());
  // Values are named as Copy CRC, v1, v2, each as eight upper-case hex digits joined by ", ", and
  // no confidence is shown.
  EXPECT_EQ(
      TrackCheckPlanText({0x00C0FFEE, Ar(0xA), Ar(0xB, 2)}),
      QStringLiteral("Copy CRC [00C0FFEE], AccurateRip v1 [0000000A], AccurateRip v2 [0000000B]"));
  // Values the log lacks are left out with no stray separator.
  EXPECT_EQ(TrackCheckPlanText({std::nullopt, std::nullopt, Ar(0xB, 2)}),
            QStringLiteral("AccurateRip v2 [0000000B]"));
}

} // namespace
