// The update decision per track, as a table: what stands under the track's name, what the run
// would make now, and the PCM digest when it has been computed; the counts line of a sheet.
#include "update/updatecheck.h"

#include "messages/str.h"
#include "update/updatecounts.h"

#include <gtest/gtest.h>

namespace {

// Fixed 32-byte digests: an A compared with a B is a mismatch, and an A compared with an A is a
// match.
const QByteArray SettingsA(32, 'A');
const QByteArray SettingsB(32, 'B');
const QByteArray PcmA(32, 'a');
const QByteArray PcmB(32, 'b');
// Image is the source the existing record holds. Touched differs from it only in the second field,
// Grown only in the first and Moved only in the third, so each case changes one field of one
// source.
const TUpdateSource Image{1000, 1700000000000, 0, 44100};
const TUpdateSource Touched{1000, 1700000009000, 0, 44100};
const TUpdateSource Grown{1004, 1700000000000, 0, 44100};
const TUpdateSource Moved{1000, 1700000000000, 588, 44100};

// Builds an existing MP3 in the given state. Its record holds PcmA, the given settings digest
// (SettingsA unless told) and the given sources (Image unless told).
TExistingMP3 Existing(TExistingState state, const QByteArray &settings = SettingsA,
                      std::vector<TUpdateSource> sources = {Image}) {
  TExistingMP3 e;
  e.State = state;
  e.Record.PcmDigest = PcmA;
  e.Record.SettingsDigest = settings;
  e.Record.Sources = std::move(sources);
  return e;
}

} // namespace

// Reading down the table: a state other than Ours gives its own verdict in every row, digest or
// not. For Ours, wanted settings that differ from the record's or are empty decide before the
// sources do. Equal sources keep the file without reading audio. Sources that differ in any field
// or in count, or an empty wanted list, ask for the audio when no digest is given. A given digest
// keeps the file when it is PcmA and makes it anew otherwise.
TEST(UpdateCheck, DecisionTable) {
  using V = TUpdateVerdict;
  using S = TExistingState;
  // An empty optional means no audio digest was computed. It differs from an empty QByteArray,
  // which the last row passes for audio that could not be read and which then counts as other
  // audio.
  const std::optional<QByteArray> unknown;
  const struct {
    const char *what;
    TExistingMP3 existing;
    TUpdateWanted wanted;
    std::optional<QByteArray> pcm;
    V verdict;
  } cases[] = {
      {"nothing there", Existing(S::Missing), {SettingsA, {Image}}, unknown, V::MakeMissing},
      {"nothing there, digest known",
       Existing(S::Missing),
       {SettingsA, {Image}},
       PcmA,
       V::MakeMissing},
      {"a file of someone else",
       Existing(S::NotOurs),
       {SettingsA, {Image}},
       unknown,
       V::MakeNotOurs},
      {"ours but cut", Existing(S::Incomplete), {SettingsA, {Image}}, PcmA, V::MakeIncomplete},
      {"all the same: no audio read",
       Existing(S::Ours),
       {SettingsA, {Image}},
       unknown,
       V::KeepUnchanged},
      {"other settings", Existing(S::Ours), {SettingsB, {Image}}, unknown, V::MakeOtherSettings},
      {"other settings, same audio",
       Existing(S::Ours),
       {SettingsB, {Touched}},
       PcmA,
       V::MakeOtherSettings},
      {"no settings digest",
       Existing(S::Ours),
       {QByteArray(), {Image}},
       unknown,
       V::MakeOtherSettings},
      {"image touched: ask for the audio",
       Existing(S::Ours),
       {SettingsA, {Touched}},
       unknown,
       V::CheckAudio},
      {"image touched, same audio",
       Existing(S::Ours),
       {SettingsA, {Touched}},
       PcmA,
       V::KeepSameAudio},
      {"image re-tagged, same audio",
       Existing(S::Ours),
       {SettingsA, {Grown}},
       PcmA,
       V::KeepSameAudio},
      {"image changed, other audio",
       Existing(S::Ours),
       {SettingsA, {Grown}},
       PcmB,
       V::MakeOtherAudio},
      {"index moved: the audio decides",
       Existing(S::Ours),
       {SettingsA, {Moved}},
       unknown,
       V::CheckAudio},
      {"index moved, other audio",
       Existing(S::Ours),
       {SettingsA, {Moved}},
       PcmB,
       V::MakeOtherAudio},
      {"a second piece now",
       Existing(S::Ours),
       {SettingsA, {Image, Moved}},
       unknown,
       V::CheckAudio},
      {"source cannot be examined", Existing(S::Ours), {SettingsA, {}}, unknown, V::CheckAudio},
      {"record without sources",
       Existing(S::Ours, SettingsA, {}),
       {SettingsA, {}},
       unknown,
       V::CheckAudio},
      {"audio could not be read",
       Existing(S::Ours),
       {SettingsA, {Touched}},
       QByteArray(),
       V::MakeOtherAudio},
  };
  // Verdicts are compared as ints so a failure prints both as numbers, and the row's text names
  // the case.
  for (const auto &c : cases) {
    EXPECT_EQ(static_cast<int>(DecideUpdate(c.existing, c.wanted, c.pcm)),
              static_cast<int>(c.verdict))
        << c.what;
  }
}

// IsKeep holds only for the two keep verdicts. ReplacesFile holds for the verdicts that make a
// file where one already stands, and not for CheckAudio or MakeMissing.
TEST(UpdateCheck, KeepingReplacingAndReasons) {
  using V = TUpdateVerdict;
  const struct {
    V verdict;
    bool keep;
    bool replaces;
    // A reference to the message constant, so the loop checks that UpdateReasonText gives that
    // same text and prints it when a flag is wrong.
    const QString &reason;
  } cases[] = {
      {V::KeepUnchanged, true, false, str::_txt_UpdateKeepUnchanged},
      {V::KeepSameAudio, true, false, str::_txt_UpdateKeepSameAudio},
      {V::CheckAudio, false, false, str::_txt_UpdateCheckAudio},
      {V::MakeMissing, false, false, str::_txt_UpdateMakeMissing},
      {V::MakeNotOurs, false, true, str::_txt_UpdateMakeNotOurs},
      {V::MakeIncomplete, false, true, str::_txt_UpdateMakeIncomplete},
      {V::MakeOtherSettings, false, true, str::_txt_UpdateMakeOtherSettings},
      {V::MakeOtherAudio, false, true, str::_txt_UpdateMakeOtherAudio},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IsKeep(c.verdict), c.keep) << c.reason.toStdString();
    EXPECT_EQ(ReplacesFile(c.verdict), c.replaces) << c.reason.toStdString();
    EXPECT_EQ(UpdateReasonText(c.verdict), c.reason);
  }
}

// The counts line as the log shows it, and counts added up.
TEST(UpdateCheck, CountsLineAndSums) {
  // The fields are Kept, Made and Replaced in that order, as the sums below show.
  const TUpdateCounts counts{12, 0, 345};
  EXPECT_EQ(UpdateCountsLine(counts), u"更新モード : スキップ 12 / 変換 0 / 置き換え 345"_qs);
  TUpdateCounts sum{1, 2, 3};
  // += adds field by field: {1, 2, 3} plus {12, 0, 345} gives 13, 2 and 348.
  sum += counts;
  EXPECT_EQ(sum.Kept, 13);
  EXPECT_EQ(sum.Made, 2);
  EXPECT_EQ(sum.Replaced, 348);
}
