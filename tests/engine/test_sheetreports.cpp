// A sheet's reports on their way to the receiver, driven from an engine-side thread into a
// receiver that writes down what reaches it: the lanes give the order of a run of one track at a
// time, and a later sheet's progress waits, summed, until its window opens.
#include "cuesheet/cuesheet.h"
#include "engine/reportorder.h"
#include "engine/sheetreports.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "testwav.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Writes down every report as one short line.
class TTranscript : public TEngineNotify {
public:
  // Hands back this receiver itself as the handle; the transcript ignores every handle it is
  // given, so the value only has to be returned.
  TLogHandle AddLog(TLogHandle, int trackNo, int, const QString &text, TLogLineKind) override {
    lines << QStringLiteral("log %1 %2").arg(trackNo).arg(text);
    return this;
  }
  TLogHandle AddLogDetail(TLogHandle line, const QString &text) override {
    lines << QStringLiteral("detail %1").arg(text);
    return line;
  }
  // File states, captions and engine errors are dropped, so they never show up in the expected
  // lines.
  void SetFileState(TLogHandle, int) override {}
  void SetTrackResult(TLogHandle, int trackNo, TEngineTrackState state) override {
    lines << QStringLiteral("result %1 %2").arg(trackNo).arg(state);
  }
  void SetTrackCaption(TLogHandle, int, const QString &) override {}
  void AddSheetOutcome(TLogHandle, int outcome) override {
    lines << QStringLiteral("outcome %1").arg(outcome);
  }
  void OpenProgress(const TCueSheet &sheet) override {
    lines << QStringLiteral("open %1").arg(sheet.Count());
  }
  void ShowTrackProgress(int index, std::uint32_t frames) override {
    lines << QStringLiteral("show %1 %2").arg(index).arg(frames);
  }
  void AdvanceProgress(int index, int frames) override {
    lines << QStringLiteral("advance %1 %2").arg(index).arg(frames);
  }
  void EndTrackProgress(int index) override { lines << QStringLiteral("end %1").arg(index); }
  void CloseProgress() override { lines << QStringLiteral("close"); }
  void ShowEngineError(const QString &) override {}

  // One entry per report, in the order the reports reached this thread.
  QStringList lines;
};

class SheetReports : public ::testing::Test {
protected:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) {
      // Static because QCoreApplication keeps a reference to argc for its whole life; the one
      // instance is never deleted and serves every test in the process.
      static int argc = 0;
      new QCoreApplication(argc, nullptr);
    }
    ASSERT_TRUE(dir_.isValid());
    manager_.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager_.BindAll();
    settings_ = std::make_unique<TSettings>(dir_.filePath(QStringLiteral("quarrow")));
    // Two tracks of one and two seconds.
    ASSERT_TRUE(testsupport::WriteTestWav(dir_.filePath(QStringLiteral("a.wav")), 3 * 44100));
    const QString cue = dir_.filePath(QStringLiteral("a.cue"));
    // INDEX 01 00:01:00 puts track 2 one second in, so track 1 gets 44100 frames and track 2 the
    // remaining 88200 of the 3 * 44100. These are the numbers the progress test expects to see.
    ASSERT_TRUE(
        testsupport::WriteFileBytes(cue, "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                         "TRACK 02 AUDIO\nINDEX 01 00:01:00\n"));
    sheet_ = std::make_unique<TCueSheet>(&manager_, settings_.get());
    sheet_->LoadFromFile(cue);
    ASSERT_EQ(sheet_->Count(), 2);
  }

  // Runs steps on a thread of their own while this thread hands the reports to the receiver.
  void FromEngineThread(const std::function<void()> &steps) {
    // Atomic because the engine thread writes it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread engine([&] {
      steps();
      done = true;
    });
    // Runs this thread's events in slices of at most 10 ms, so reports handed over from the engine
    // thread reach the receiver while the steps still run.
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    engine.join();
    // One last pass delivers whatever was handed over between the final loop pass and done turning
    // true.
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir_;
  TWaveStreamManager manager_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TCueSheet> sheet_;
  TTranscript receiver_;
};

// Track 2 closes first, yet its lines are expected after track 1's. "before" comes ahead of
// BeginTracks and goes out at once, while the sheet-level "after" and the outcome come only after
// both tracks.
TEST_F(SheetReports, TracksReportInTrackOrderWhateverOrderTheyEndIn) {
  FromEngineThread([&] {
    TReportOrder order(&receiver_, 0);
    TSheetReports reports(&receiver_, order, nullptr, *sheet_, false);
    reports.LogInfo(0, QStringLiteral("before"));
    reports.BeginTracks();
    reports.LogInfo(2, QStringLiteral("two"));
    reports.SetTrackResult(2, TrackStateSucceeded);
    reports.LogInfo(0, QStringLiteral("after"));
    reports.AddSheetOutcome(SheetOutcomeCrcMismatch);
    reports.CloseTrack(2);
    reports.LogWithDetail(1, QStringLiteral("one"), QStringLiteral("why"));
    reports.SetTrackResult(1, TrackStateFailed);
    reports.CloseTrack(1);
    reports.CloseAll();
  });
  // 5 and 4 are the numbers that arg gives TrackStateFailed and TrackStateSucceeded.
  EXPECT_EQ(receiver_.lines, (QStringList{"log 0 before", "log 1 one", "detail why", "result 1 5",
                                          "log 2 two", "result 2 4", "log 0 after", "outcome 1"}));
}

// Both sheets share one order, and the second sheet's progress is made while the first sheet's
// window is still open. So "open 2" for the second sheet appears only after the first sheet's
// "close", and its three advances of 10, 5 and 0 arrive as one "advance 1 15".
TEST_F(SheetReports, ALaterSheetsProgressWaitsSummedUntilItsWindowOpens) {
  FromEngineThread([&] {
    TReportOrder order(&receiver_, 0);
    TSheetReports first(&receiver_, order, nullptr, *sheet_, false);
    TSheetReports second(&receiver_, order, nullptr, *sheet_, false);
    first.OpenProgress();
    second.OpenProgress();
    second.ShowTrackProgress(1);
    second.AdvanceProgress(1, 10);
    second.AdvanceProgress(1, 5);
    second.AdvanceProgress(1, 0);
    second.EndTrackProgress(1);
    first.ShowTrackProgress(0);
    first.CloseProgress();
    first.CloseAll();
    // Open now: the rest goes out at once.
    second.ShowTrackProgress(0);
    second.CloseProgress();
    second.CloseAll();
  });
  EXPECT_EQ(receiver_.lines,
            (QStringList{"open 2", "show 0 44100", "close", "open 2", "show 1 88200",
                         "advance 1 15", "end 1", "show 0 44100", "close"}));
}

} // namespace
