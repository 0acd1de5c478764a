// What the summaries count comes from the reports as data: the kind the engine gave a line and
// the sheet's report, never the line's wording.
#include "engine/notify.h"
#include "frontend/runsummary.h"
#include "frontend/treereceiver.h"
#include "log/logtree.h"
#include "messages/format.h"
#include "messages/str.h"

#include <gtest/gtest.h>

namespace {

// The shared receiver with nothing shown.
class TQuietReceiver : public TLogTreeReceiver {
public:
  using TLogTreeReceiver::TLogTreeReceiver;
  void ShowTrackProgress(int, std::uint32_t) override {}
  void AdvanceProgress(int, int) override {}
  void EndTrackProgress(int) override {}
  void CloseProgress() override {}
  void ShowEngineError(const QString &) override {}
};

TEST(RunSummary, CountsTheReportsNotTheWords) {
  TLogTree tree;
  TQuietReceiver receiver(tree);
  TLogNode *sheet = tree.AddFile(QStringLiteral("album/disc.cue"));
  TLogNode *missing = tree.AddFile(QStringLiteral("gone/disc.cue"));
  tree.AddFile(QStringLiteral("later/disc.cue"));
  receiver.BeginRun();
  receiver.SetFileState(sheet, FileStateConverting);
  // Any wording counts as an error when the engine says so, and an error's wording is only a
  // line when it does not.
  receiver.AddLog(sheet, 0, 0, QStringLiteral("the audio file went away"), TLogLineKind::Error);
  receiver.AddLog(sheet, 0, 0, str::_err_NoCreateMP3, TLogLineKind::Info);
  receiver.AddLog(sheet, 1, 0, QStringLiteral("a track's own error"), TLogLineKind::Error);
  receiver.AddLog(sheet, 2, 0, QStringLiteral("encoder said"), TLogLineKind::EncoderOutput);
  receiver.AddLog(sheet, 3, 0, str::_log_Lame_StdErr, TLogLineKind::Info);
  receiver.SetTrackResult(sheet, 1, TrackStateSucceeded);
  receiver.SetTrackResult(sheet, 2, TrackStateFailed);
  receiver.SetTrackResult(sheet, 3, TrackStateFailed);
  receiver.SetTrackResult(sheet, 4, TrackStateBroken);
  TSheetReport report;
  report.OutputDir = QStringLiteral("/out/album");
  report.CrcVerdict = QStringLiteral("whatever the log says");
  report.CrcMismatch = true;
  report.TracksDifferingFromRipLog = {3, 1};
  report.Update = true;
  report.Kept = 5;
  report.Made = 6;
  report.Replaced = 7;
  report.KeptTracks = {1};
  receiver.SetSheetReport(sheet, report);
  receiver.AddSheetOutcome(sheet, SheetOutcomeCrcMismatch);
  receiver.SetFileState(sheet, FileStateConverted);
  receiver.SetFileState(missing, FileStateMissing);

  const QList<TCueSummary> cues = SummariseRun(tree, receiver);
  ASSERT_EQ(cues.size(), 3);
  const TCueSummary &cue = cues[0];
  EXPECT_EQ(cue.Entry, QStringLiteral("album/disc.cue"));
  EXPECT_EQ(cue.State, FileStateConverted);
  EXPECT_EQ(cue.Errors, QStringList{QStringLiteral("the audio file went away")});
  EXPECT_EQ(cue.Made, QList<int>{1});
  EXPECT_EQ(cue.Failed, (QList<int>{2, 3}));
  EXPECT_EQ(cue.Broken, QList<int>{4});
  EXPECT_TRUE(cue.FailedWithEncoderOutput); // track 2's output, not track 3's look-alike line
  EXPECT_EQ(cue.OutputDir, report.OutputDir);
  EXPECT_EQ(cue.CrcVerdict, report.CrcVerdict);
  EXPECT_TRUE(cue.CrcMismatch);
  EXPECT_EQ(cue.TrackMismatches, (QList<int>{1, 3}));
  EXPECT_TRUE(cue.Update);
  EXPECT_EQ(cue.Kept, 5);
  EXPECT_EQ(cue.Converted, 6);
  EXPECT_EQ(cue.Replaced, 7);
  EXPECT_EQ(cue.AudioSeconds, 0.0); // the one track made was kept, and no tracks were opened

  EXPECT_EQ(cues[1].State, FileStateMissing);
  EXPECT_TRUE(cues[1].Errors.isEmpty());
  EXPECT_EQ(cues[2].State, LogImageChecked); // never visited
  EXPECT_TRUE(cues[2].OutputDir.isEmpty());

  const TRunTotals run = RunTotals(cues);
  EXPECT_EQ(run.Cues, 3);
  EXPECT_EQ(run.FailedCues, 3); // failed tracks, missing, never visited
  EXPECT_EQ(run.MismatchCues, 1);
  EXPECT_EQ(run.NotConvertedCues, 1);
  EXPECT_EQ(run.Made, 1);
  EXPECT_EQ(run.Failed, 2);
  EXPECT_EQ(run.Broken, 1);
  EXPECT_TRUE(run.Update);
  EXPECT_EQ(run.Kept + run.Converted + run.Replaced, 18);

  // The next run forgets this one's records; the tree keeps its entries.
  receiver.BeginRun();
  EXPECT_TRUE(SummariseRun(tree, receiver)[0].Errors.isEmpty());
}

} // namespace
