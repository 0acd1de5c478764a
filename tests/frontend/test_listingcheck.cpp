// Reading listed cue sheets before any run: each sheet's first problem, as a run would meet it,
// from real sheets, real WAV files and the real WAV plug-in; answers come on the owner's thread,
// in order, and a cleared queue answers nothing more.
#include "frontend/listingcheck.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreammanager.h"
#include "testwav.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ListingCheck : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_listingcheck";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
      new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    manager_.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager_.BindAll();
    ASSERT_TRUE(testsupport::WriteTestWav(Path("a.wav"), 44100));
  }

  QString Path(const QString &name) const { return dir_.filePath(name); }

  // A sheet of two tracks on file, of type, with the track numbers given.
  QString Sheet(const QString &name, const QByteArray &file, const QByteArray &type = "WAVE",
                const QByteArray &second = "02") {
    const QByteArray text = "FILE \"" + file + "\" " + type + "\n  TRACK 01 AUDIO\n" +
                            "    INDEX 01 00:00:00\n  TRACK " + second + " AUDIO\n" +
                            "    INDEX 01 00:00:30\n";
    EXPECT_TRUE(testsupport::WriteFileBytes(Path(name), text));
    return Path(name);
  }

  QTemporaryDir dir_;
  TWaveStreamManager manager_;
};

TEST_F(ListingCheck, EachSheetsFirstProblem) {
  ASSERT_TRUE(testsupport::WriteFileBytes(Path("noise.wav"), QByteArray(4000, 'x')));
  ASSERT_TRUE(testsupport::WriteFileBytes(Path("a.xyz"), QByteArray(4000, 'x')));
  ASSERT_TRUE(testsupport::WriteFileBytes(Path("two.cue"),
                                          "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                          "    INDEX 01 00:00:00\nFILE \"a.xyz\" WAVE\n"
                                          "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"));
  const struct {
    QString Sheet;
    QString Problem;
  } cases[] = {
      {Sheet("good.cue", "a.wav"), QString()},
      // The reader's verdict first, then what it said while reading.
      {Sheet("gone.cue", "gone.wav"), str::_err_CueFileInvalidHeaderInfo + u'\n' +
                                          str::Format(str::_err_s_NoCUEFile, {"gone.wav"})},
      {Sheet("falls.cue", "a.wav", "WAVE", "01"),
       str::_err_CueFileInvalidTrackNo + u'\n' +
           str::Format(str::_err_ds_TrackNoNotRising, {4, "TRACK 01 AUDIO"})},
      // Read, but no plug-in takes the audio.
      {Sheet("noise.cue", "noise.wav"),
       str::Format(str::_err_s_WSInputFileError, {Path("noise.wav")})},
      {Sheet("type.cue", "a.xyz"), str::_err_NoWaveFilePlugin},
      // Of several files, the one no plug-in takes is named: only what concerns the audio.
      {Path("two.cue"),
       str::_err_NoWaveFilePlugin + u'\n' + str::Format(str::_err_s_WaveStreamNoPlugin, {"a.xyz"})},
      {Path("missing.cue"), str::_txt_CliCueMissing},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sheet.toStdString());
    EXPECT_EQ(SheetListingProblem(manager_, c.Sheet), c.Problem);
  }
}

// Answers arrive on this thread, in the order asked; after Clear, nothing asked before it is
// answered, and what is asked after it is.
TEST_F(ListingCheck, AnswersInOrderOnTheOwnersThreadAndNotAfterClear) {
  TListingCheck check(manager_);
  QStringList answered;
  check.OnChecked = [&](const QString &entry, const QString &problem) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    answered << entry + u'=' + problem;
  };
  const auto waitIdle = [&] {
    QElapsedTimer waited;
    waited.start();
    while (!check.Idle() && waited.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return check.Idle();
  };
  check.Check("good", Sheet("good.cue", "a.wav"));
  check.Check("gone", Path("missing.cue"));
  EXPECT_FALSE(check.Idle());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(answered, QStringList({"good=", "gone=" + str::_txt_CliCueMissing}));

  // Asked and cleared before this thread looks at its events: neither answer is delivered.
  answered.clear();
  for (int i = 0; i < 20; ++i)
    check.Check(QString::number(i), Path("good.cue"));
  check.Clear();
  EXPECT_TRUE(check.Idle());
  check.Check("after", Path("missing.cue"));
  ASSERT_TRUE(waitIdle());
  QCoreApplication::processEvents();
  EXPECT_EQ(answered, QStringList({"after=" + str::_txt_CliCueMissing}));
}

// Going while a long queue is read waits for one sheet at most and answers nothing more.
TEST_F(ListingCheck, GoesWithoutWaitingForItsQueue) {
  int answers = 0;
  {
    TListingCheck check(manager_);
    check.OnChecked = [&](const QString &, const QString &) { ++answers; };
    const QString good = Sheet("good.cue", "a.wav");
    for (int i = 0; i < 2000; ++i)
      check.Check(QString::number(i), good);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(answers, 0);
}

} // namespace
