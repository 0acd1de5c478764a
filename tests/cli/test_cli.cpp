// quarrow-cli as a user runs it: exit codes 0, 1 and 2, the log printed as it grows, the XML log
// saved when LogAutoSave is set, and Ctrl-C breaking the run without half-written files (a second
// Ctrl-C ending it at once).
#include "messages/format.h"
#include "messages/str.h"
#include "testwav.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    in_ = root_.filePath("in");
    out_ = root_.filePath("out");
    QDir().mkpath(in_ + "/album");
    QDir().mkpath(out_);
    ini_ = root_.filePath("settings.ini");
    testsupport::WriteFileBytes(ini_, QByteArray());
  }

  void MakeAlbum(int seconds, const QString &dir = QStringLiteral("album")) {
    QDir().mkpath(in_ + u'/' + dir);
    QByteArray cue = "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n"
                     "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                     "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 00:01:00\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + u'/' + dir + "/a.cue", cue));
    ASSERT_TRUE(testsupport::WriteTestWav(in_ + u'/' + dir + "/a.wav", seconds * 44100));
  }

  // A run with a $TMPDIR of the test's own: what runs of other tests left in the machine's
  // (a run killed on purpose leaves its folder to the next run's sweep) never shows in its log.
  int Run(const QStringList &args, QString *out = nullptr, QString *err = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString tmp = root_.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    if (out) {
      *out = QString::fromUtf8(p.readAllStandardOutput());
    }
    if (err) {
      *err = QString::fromUtf8(p.readAllStandardError());
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QStringList Common() const {
    return {"--ini", ini_, "--output-home", out_, "--dir", in_, "--lame", "/usr/bin/lame"};
  }

  // The arguments of a run through the stand-in encoder, each encoder held until the test
  // writes its go file into hold (fakelame's --hold), jobs tracks at a time.
  QStringList HeldRun(const QString &hold, int jobs = 1) {
    QDir().mkpath(hold);
    testsupport::WriteFileBytes(
        ini_, "[Lame]\nCompressType=3\nCustomOptions=--hold=" + hold.toUtf8() + " --copy\n");
    QStringList args = Common() << "--jobs" << QString::number(jobs);
    args[args.indexOf("--lame") + 1] = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
    return args;
  }

  // Waits up to a minute until every one of paths exists.
  static bool WaitForFiles(const QStringList &paths) {
    const auto all = [&] {
      return std::all_of(paths.begin(), paths.end(),
                         [](const QString &p) { return QFile::exists(p); });
    };
    for (int waited = 0; waited < 6000 && !all(); ++waited) {
      QThread::msleep(10);
    }
    return all();
  }

  QStringList Outputs(const QString &dir = QStringLiteral("album")) const {
    return QDir(out_ + u'/' + dir).entryList(QDir::Files, QDir::Name);
  }

  QTemporaryDir root_;
  QString in_, out_, ini_;
};

} // namespace

TEST_F(CliTest, ConvertsAndPrintsTheLogAndSavesItWhenAsked) {
  MakeAlbum(3);
  const QString logDir = root_.filePath("logs");
  QDir().mkpath(logDir);
  testsupport::WriteFileBytes(ini_, ("[Log]\nLogAutoSave=1\nLogDirName=" + logDir + "\n").toUtf8());
  QString out, err;
  EXPECT_EQ(Run(Common(), &out, &err), 0) << err.toStdString();
  EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_MP3FileName, {"02 二.mp3"})))
      << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_WaveFileName, {"a.wav"})));
  const QStringList logs = QDir(logDir).entryList({"log*.xml"}, QDir::Files);
  EXPECT_EQ(logs.size(), 1);
  // The overrides of the run are never written back.
  QFile ini(ini_);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("lame"));
}

// --mp3-cue on: a cue sheet beside the MP3 files names them, once every track is made; a run
// whose tracks failed writes none and says why.
TEST_F(CliTest, Mp3CueSheetOnlyWhenEveryTrackIsMade) {
  MakeAlbum(3);
  QString out;
  // The dry run says where it would go and writes nothing.
  ASSERT_EQ(Run(Common() << "--mp3-cue"
                         << "on"
                         << "--dry-run",
                &out),
            0)
      << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_Mp3CueWritten, {out_ + "/album/a.cue"})))
      << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out_ + "/album"));
  ASSERT_EQ(Run(Common() << "--mp3-cue"
                         << "on",
                &out),
            0)
      << out.toStdString();
  EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3", "a.cue"}));
  QFile sheet(out_ + "/album/a.cue");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(sheet.readAll());
  EXPECT_TRUE(text.contains("FILE \"01 一.mp3\" MP3\r\n  TRACK 01 AUDIO\r\n    TITLE \"一\"\r\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("FILE \"02 二.mp3\" MP3\r\n  TRACK 02 AUDIO\r\n    TITLE \"二\"\r\n"));
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_Mp3CueWritten, {out_ + "/album/a.cue"})));

  QDir(out_).removeRecursively();
  QDir().mkpath(out_);
  testsupport::WriteFileBytes(ini_, "[Lame]\nCompressType=3\nCustomOptions=--no-output\n");
  QStringList failing = Common() << "--mp3-cue"
                                 << "on";
  failing[failing.indexOf("--lame") + 1] = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  EXPECT_EQ(Run(failing, &out), 1);
  EXPECT_TRUE(out.contains(str::_log_Mp3CueNotAllMade)) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out_ + "/album/a.cue"));
}

// --jobs changes nothing in what a run leaves: over a batch of three two-track sheets, one track
// at a time, two at once (within a sheet) and five at once (across the sheets) give the same MP3
// files, byte for byte, and the same saved XML log once times (and the name of the encoder's
// private output file, which its own messages mention) are left out.
TEST_F(CliTest, JobsChangeNeitherTheFilesNorTheSavedLog) {
  const QStringList albums = {"album", "album2", "album3"};
  for (const QString &album : albums) {
    MakeAlbum(4, album);
  }
  struct TResult {
    QMap<QString, QByteArray> Files;
    QString Log;
  };
  const auto convert = [&](const QString &jobs) {
    const QString logDir = root_.filePath("logs-" + jobs);
    QDir().mkpath(logDir);
    testsupport::WriteFileBytes(
        ini_, ("[Log]\nLogAutoSave=1\nLogCmdLine=1\nLogID3Tag=1\nLogDirName=" + logDir +
               "\n[System]\nCheckCRC=1\n")
                  .toUtf8());
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    QString err;
    EXPECT_EQ(Run(Common() << "--jobs" << jobs, nullptr, &err), 0) << err.toStdString();
    TResult result;
    for (const QString &album : albums) {
      for (const QString &name : Outputs(album)) {
        QFile f(out_ + u'/' + album + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        result.Files.insert(album + u'/' + name, f.readAll());
      }
    }
    const QStringList logs = QDir(logDir).entryList({"log*.xml"}, QDir::Files);
    EXPECT_EQ(logs.size(), 1);
    QFile xml(logDir + u'/' + logs.value(0));
    EXPECT_TRUE(xml.open(QIODevice::ReadOnly));
    // Byte for byte (Shift_JIS), read as Latin-1 so that the patterns see every byte.
    result.Log = QString::fromLatin1(xml.readAll())
                     .replace(QRegularExpression(
                                  QStringLiteral("[^<>\"]*[0-9]:[0-9][0-9]:[0-9][0-9][^<>\"]*")),
                              QStringLiteral("<time>"))
                     .replace(QRegularExpression(QStringLiteral("quarrow-[^/<]+/[0-9]+")),
                              QStringLiteral("<temp>"));
    return result;
  };
  const TResult one = convert("1");
  EXPECT_EQ(one.Files.size(), 6);
  EXPECT_FALSE(one.Log.isEmpty());
  for (const char *jobs : {"2", "5"}) {
    const TResult more = convert(jobs);
    EXPECT_TRUE(one.Files == more.Files) << jobs;
    EXPECT_EQ(one.Log, more.Log) << jobs;
  }
}

TEST_F(CliTest, FailingEncoderExitsOneAndLeavesNoFile) {
  MakeAlbum(2);
  QStringList args = Common();
  args.last() = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  QString out;
  EXPECT_EQ(Run(args, &out), 1);
  EXPECT_TRUE(out.contains(str::_err_NoCreateMP3));
  EXPECT_TRUE(Outputs().isEmpty());
}

TEST_F(CliTest, UsageAndSetUpErrorsExitTwoWithAMessage) {
  MakeAlbum(1);
  QString out, err;
  EXPECT_EQ(Run({"--help"}, &out), 0);
  EXPECT_EQ(out.trimmed(), str::_msg_CliHelp);
  struct Case {
    QStringList args;
    QString message;
  } cases[] = {
      {{"--bogus"}, str::Format(str::_msg_s_CliUnknownOption, {"--bogus"})},
      {{"--ini", ini_}, str::_msg_CliNoInput},
      {{"--ini", ini_, "/D:" + root_.filePath("none")},
       str::Format(str::_err_s_NoOptD_Dir, {root_.filePath("none")})},
      {{"--ini", ini_, "/F:" + in_ + "/album/a.wav"},
       str::Format(str::_err_s_NoOptF_File, {in_ + "/album/a.wav"})},
      {{"--ini", ini_, "--dir", in_, "--lame", root_.filePath("no-lame")},
       str::Format(str::_msg_s_CliLameNotFound, {root_.filePath("no-lame")})},
      {{"--ini", ini_, "--dir", in_, "--output-home", root_.filePath("no-out")},
       str::Format(str::_err_s_MakeNoOutputHomeDir, {root_.filePath("no-out")})},
      {{"--ini", root_.filePath("no.ini"), "--dir", in_},
       str::Format(str::_msg_s_CliIniNotFound, {root_.filePath("no.ini")})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.args, &out, &err), 2) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
  }
  EXPECT_TRUE(QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CliTest, InterruptBreaksTheRunCleanly) {
  // One track at a time through a stand-in encoder that the test holds: track 1 may go at once,
  // track 2 waits until the break has been asked for, whatever the machine's speed.
  MakeAlbum(3);
  const QString hold = root_.filePath("hold");
  const QStringList args = HeldRun(hold);
  testsupport::WriteFileBytes(hold + "/go-1", QByteArray());
  QProcess p;
  p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), args);
  ASSERT_TRUE(p.waitForStarted());
  QByteArray out;
  const QByteArray marker = str::Format(str::_log_s_MP3FileName, {"02 二.mp3"}).toUtf8();
  while (!out.contains(marker) && p.waitForReadyRead(60000)) {
    out += p.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains(marker)) << out.toStdString();
  kill(static_cast<pid_t>(p.processId()), SIGINT);
  const QByteArray breaking = str::_msg_CliBreaking.toUtf8();
  while (!out.contains(breaking) && p.waitForReadyRead(60000)) {
    out += p.readAllStandardOutput();
  }
  // Track 2's encoder, if it is still there, may now run to its end: the break stands.
  testsupport::WriteFileBytes(hold + "/go-2", QByteArray());
  ASSERT_TRUE(p.waitForFinished(60000));
  out += p.readAllStandardOutput();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  const QString text = QString::fromUtf8(out);
  EXPECT_TRUE(text.contains(str::_log_Breaked)) << out.toStdString();
  EXPECT_EQ(Outputs(), QStringList{"01 一.mp3"});
  // The summary counts the broken-off track apart: neither made nor failed, and the sheet is
  // not a failed one.
  EXPECT_TRUE(text.contains(str::Format(str::_fmt_d_CliFailed, {0}) + " / " +
                            str::Format(str::_fmt_ds_CliBrokenTracks, {1, "02"})))
      << out.toStdString();
  EXPECT_TRUE(text.contains(str::Format(str::_fmt_dd_CliTotalCues, {1, 0})));
  EXPECT_TRUE(text.contains(" / " + str::Format(str::_fmt_d_RunBrokenTracks, {1})));
}

// An encoder that never reads its input: the first Ctrl-C asks for the break, the second ends the
// encoder at once. The program ends with nothing under a final name and no temporary directory.
TEST_F(CliTest, SecondInterruptEndsAStalledRunAtOnce) {
  MakeAlbum(3);
  testsupport::WriteFileBytes(ini_, "[Lame]\nCompressType=3\nCustomOptions=--stall\n");
  const QString tmp = root_.filePath("tmp");
  QDir().mkpath(tmp);
  QStringList args = Common();
  args.last() = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), args);
  ASSERT_TRUE(p.waitForStarted());
  QByteArray out;
  const QByteArray marker = str::Format(str::_log_s_MP3FileName, {"01 一.mp3"}).toUtf8();
  while (!out.contains(marker) && p.waitForReadyRead(60000)) {
    out += p.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains(marker));
  kill(static_cast<pid_t>(p.processId()), SIGINT);
  const QByteArray breaking = str::_msg_CliBreaking.toUtf8();
  while (!out.contains(breaking) && p.waitForReadyRead(60000)) {
    out += p.readAllStandardOutput();
  }
  kill(static_cast<pid_t>(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(60000));
  out += p.readAllStandardOutput();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(out).contains(str::_msg_CliAborting)) << out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(out).contains(str::_log_Breaked));
  EXPECT_TRUE(QDir(out_ + "/album").entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(
      QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(CliTest, ConvertsAMonkeysAudioImage) {
  // A real Monkey's Audio image read through kplape and the project's libMAC.so.
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"),
                          in_ + "/album/a.ape"));
  const QByteArray cue = "TITLE \"猿\"\nFILE \"a.ape\" WAVE\n"
                         "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 00:02:00\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/album/a.cue", cue));
  QString out, err;
  ASSERT_EQ(Run(Common(), &out, &err), 0) << out.toStdString() << err.toStdString();
  ASSERT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  // The image holds 156,556 frames: 2 s in track 1, the rest in track 2.
  const double expected[] = {2.0, (156556 - 2 * 44100) / 44100.0};
  for (int i = 0; i < 2; ++i) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1",
                 out_ + "/album/" + Outputs()[i]});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_NEAR(probe.readAllStandardOutput().trimmed().toDouble(), expected[i], 0.06) << i;
  }
}

namespace {

// quarrow-cli started as a terminal starts a job: leading a process group of its own, which a
// terminal's Ctrl-C reaches as a whole. env: further variables.
class TCliJob {
public:
  TCliJob(const QStringList &args, const QMap<QString, QString> &env = {}) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it) {
      e.insert(it.key(), it.value());
    }
    process_.setProcessEnvironment(e);
    // setsid starts it leading a session and a process group of its own, under the same pid.
    process_.start(QStringLiteral("setsid"),
                   QStringList{QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli")} + args);
    EXPECT_TRUE(process_.waitForStarted());
  }
  ~TCliJob() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
      process_.waitForFinished();
    }
  }
  // Reads the output until it holds text; false when the program ended first.
  bool WaitFor(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    while (!out_.contains(bytes)) {
      if (!process_.waitForReadyRead(60000)) {
        out_ += process_.readAllStandardOutput();
        return out_.contains(bytes);
      }
      out_ += process_.readAllStandardOutput();
    }
    return true;
  }
  void SignalGroup(int sig) { ::kill(-static_cast<pid_t>(process_.processId()), sig); }
  void Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
  // The exit code once it has ended (-1 when it did not end normally within the time).
  int Finish(int ms = 60000) {
    if (!process_.waitForFinished(ms)) {
      return -1;
    }
    out_ += process_.readAllStandardOutput();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  QString Out() const { return QString::fromUtf8(out_); }

private:
  QProcess process_;
  QByteArray out_;
};

} // namespace

// A terminal's Ctrl-C goes to the whole foreground process group. The encoders are not in it:
// the program alone decides what it means, so every track in work ends as broken off, never as
// an encoder failure. Repeated, since which signal lands first used to decide. The stand-in
// encoders are held until the break has been asked for, so both tracks are surely in work.
TEST_F(CliTest, CtrlCToTheWholeGroupBreaksEveryTrackInWork) {
  QByteArray cue = "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n"
                   "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 00:05:00\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/album/a.cue", cue));
  ASSERT_TRUE(testsupport::WriteTestWav(in_ + "/album/a.wav", 10 * 44100));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    const QString hold = root_.filePath(QStringLiteral("hold%1").arg(round));
    const QStringList args = HeldRun(hold, 2);
    TCliJob job(args);
    // Both encoders have started and wait.
    ASSERT_TRUE(WaitForFiles({hold + "/started-1", hold + "/started-2"}));
    job.SignalGroup(SIGINT);
    ASSERT_TRUE(job.WaitFor(str::_msg_CliBreaking));
    testsupport::WriteFileBytes(hold + "/go-1", QByteArray());
    testsupport::WriteFileBytes(hold + "/go-2", QByteArray());
    EXPECT_EQ(job.Finish(), 1);
    const QString out = job.Out();
    EXPECT_EQ(out.count(str::_log_Breaked), 2) << out.toStdString();
    EXPECT_FALSE(out.contains(str::_err_NoCreateMP3)) << out.toStdString();
    EXPECT_TRUE(Outputs().isEmpty());
  }
}

// A run broken off before any track was placed leaves no empty output folder behind, so the
// next run writes into the album's own folder, not a numbered one. A folder the run did not make
// stays, empty or not.
TEST_F(CliTest, BreakBeforeAnyTrackIsPlacedRemovesTheFolderItMade) {
  MakeAlbum(3);
  MakeAlbum(3, QStringLiteral("album2"));
  QDir().mkpath(out_ + "/album2");
  const QString hold = root_.filePath("hold");
  TCliJob job(HeldRun(hold));
  ASSERT_TRUE(WaitForFiles({hold + "/started-1"}));
  job.Signal(SIGINT);
  ASSERT_TRUE(job.WaitFor(str::_msg_CliBreaking));
  testsupport::WriteFileBytes(hold + "/go-1", QByteArray());
  EXPECT_EQ(job.Finish(), 1);
  EXPECT_TRUE(job.Out().contains(str::_log_Breaked)) << job.Out().toStdString();
  EXPECT_EQ(QDir(out_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"album2"});

  testsupport::WriteFileBytes(ini_, QByteArray());
  QString out;
  ASSERT_EQ(Run(Common(), &out), 0) << out.toStdString();
  EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  EXPECT_EQ(QDir(out_).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            (QStringList{"album", "album2", "album2(1)"}));
}

// Two Ctrl-C in quick succession are two: the second ends the stalled encoder at once.
TEST_F(CliTest, TwoQuickInterruptsCountAsTwo) {
  MakeAlbum(3);
  testsupport::WriteFileBytes(ini_, "[Lame]\nCompressType=3\nCustomOptions=--stall\n");
  QStringList args = Common();
  args.last() = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  TCliJob job(args);
  ASSERT_TRUE(job.WaitFor(str::Format(str::_log_s_MP3FileName, {"01 一.mp3"})));
  job.Signal(SIGINT);
  // As fast as a person presses twice: a signal that arrives while the same one is still pending
  // is merged with it by the system.
  QThread::msleep(30);
  job.Signal(SIGINT);
  EXPECT_EQ(job.Finish(), 1);
  EXPECT_TRUE(job.Out().contains(str::_msg_CliAborting)) << job.Out().toStdString();
  EXPECT_TRUE(job.Out().contains(str::_log_Breaked));
}

// SIGTERM, SIGHUP and SIGQUIT end the run at once: the stalled encoder is ended, nothing stands
// under a final name, and the temporary directory is gone.
TEST_F(CliTest, TerminatingSignalsEndTheRunAndLeaveNothing) {
  MakeAlbum(3);
  testsupport::WriteFileBytes(ini_, "[Lame]\nCompressType=3\nCustomOptions=--stall\n");
  QStringList args = Common();
  args.last() = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  const QString tmp = root_.filePath("tmp");
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    TCliJob job(args, {{"TMPDIR", tmp}});
    ASSERT_TRUE(job.WaitFor(str::Format(str::_log_s_MP3FileName, {"01 一.mp3"})));
    job.Signal(sig);
    EXPECT_EQ(job.Finish(), 1);
    EXPECT_TRUE(job.Out().contains(str::_log_Breaked)) << job.Out().toStdString();
    // One end signal is said as what it is, not as a second break request.
    EXPECT_TRUE(job.Out().contains(str::Format(
        str::_msg_s_CliEnding, {QStringLiteral("SIG") + QString::fromLatin1(sigabbrev_np(sig))})))
        << job.Out().toStdString();
    EXPECT_FALSE(job.Out().contains(str::_msg_CliAborting));
    EXPECT_FALSE(job.Out().contains(str::_msg_CliBreaking));
    EXPECT_TRUE(QDir(out_ + "/album").entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(
        QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }
}

// Where the system gives no pidfd, a run still converts, and a break still reaches an encoder
// that never reads its input.
TEST_F(CliTest, WithoutPidfdRunsEndAndBreaksReachTheEncoder) {
  MakeAlbum(3);
  QString asan = qEnvironmentVariable("ASAN_OPTIONS");
  asan += QLatin1String(asan.isEmpty() ? "" : ":") + QLatin1String("verify_asan_link_order=0");
  const QMap<QString, QString> env = {
      {"LD_PRELOAD", QStringLiteral(QUARROW_BIN_DIR "/../tests/nopidfd.so")},
      {"ASAN_OPTIONS", asan}};
  {
    TCliJob job(Common(), env);
    EXPECT_EQ(job.Finish(), 0) << job.Out().toStdString();
    EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  }
  testsupport::WriteFileBytes(ini_, "[Lame]\nCompressType=3\nCustomOptions=--stall\n");
  QStringList args = Common();
  args.last() = QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
  QDir(out_).removeRecursively();
  QDir().mkpath(out_);
  TCliJob job(args, env);
  ASSERT_TRUE(job.WaitFor(str::Format(str::_log_s_MP3FileName, {"01 一.mp3"})));
  job.Signal(SIGINT);
  EXPECT_EQ(job.Finish(), 1);
  EXPECT_TRUE(job.Out().contains(str::_log_Breaked)) << job.Out().toStdString();
}

// Two runs at once of two albums whose output directories have one name: neither replaces a file
// of the other. Writing into the existing directory, the second to place a name takes the next
// number; numbering directories, each run gets a directory of its own. Repeated, since which
// run is first changes from try to try.
TEST_F(CliTest, TwoRunsAtOnceNeverReplaceEachOthersFiles) {
  MakeAlbum(6, QStringLiteral("a/CD1"));
  MakeAlbum(6, QStringLiteral("b/CD1"));
  struct TCase {
    const char *Ini;
    QStringList Files; // relative to the output home
  };
  const QList<TCase> cases = {
      {"[Output]\nOutputMP3DirSelection=1\nOutputMP3DirName=CD1\nAddSuffixOnExistDir=0\n"
       "AddSuffixOnExistFile=1\n",
       {"CD1/01 一(1).mp3", "CD1/01 一.mp3", "CD1/02 二(1).mp3", "CD1/02 二.mp3"}},
      {"[Output]\nOutputMP3DirSelection=1\nOutputMP3DirName=CD1\nAddSuffixOnExistDir=1\n"
       "AddSuffixOnExistFile=1\n",
       {"CD1(1)/01 一.mp3", "CD1(1)/02 二.mp3", "CD1/01 一.mp3", "CD1/02 二.mp3"}},
  };
  for (const TCase &c : cases) {
    testsupport::WriteFileBytes(ini_, c.Ini);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.Ini) + " round " + std::to_string(round));
      QDir(out_).removeRecursively();
      QDir().mkpath(out_);
      const auto args = [&](const QString &album) {
        return QStringList{"--ini",  ini_,           "--output-home",
                           out_,     "--dir",        in_ + u'/' + album,
                           "--lame", "/usr/bin/lame"};
      };
      TCliJob first(args("a"));
      TCliJob second(args("b"));
      EXPECT_EQ(first.Finish(), 0) << first.Out().toStdString();
      EXPECT_EQ(second.Finish(), 0) << second.Out().toStdString();
      QStringList files;
      QDirIterator it(out_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        files.append(QDir(out_).relativeFilePath(it.next()));
      }
      files.sort();
      EXPECT_EQ(files, c.Files);
      // Each file is the one its run says it made.
      for (TCliJob *job : {&first, &second}) {
        const QString out = job->Out();
        int named = 0;
        for (const QString &file : c.Files) {
          named += out.contains(str::Format(str::_log_s_MP3FileName, {QFileInfo(file).fileName()}) +
                                u'\n')
                       ? 1
                       : 0;
        }
        EXPECT_GE(named, 2) << out.toStdString();
      }
    }
  }
}

// The APE plug-in keeps a settings file of its own, which only the user's change in its dialog
// writes: neither a dry run nor a conversion through it makes the file, its folder or a new copy
// of an existing file.
TEST_F(CliTest, RunsThroughThePluginLeaveItsSettingsFileAlone) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"),
                          in_ + "/album/a.ape"));
  ASSERT_TRUE(testsupport::WriteFileBytes(
      in_ + "/album/a.cue", "TITLE \"猿\"\nFILE \"a.ape\" WAVE\n"
                            "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"));
  const QString config = root_.filePath("config");
  const QString iniDir = config + "/Kelmora/quarrow";
  const QString apeIni = iniDir + "/kplape.ini";
  QDir().mkpath(config);
  const auto run = [&](const QStringList &extra) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Common() << extra);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString()
                               << p.readAllStandardError().toStdString();
    // The plug-in was there to read the image: the sheet got as far as its tracks.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("01 一.mp3"));
  };
  for (const QStringList &extra : {QStringList{"--dry-run"}, QStringList{}}) {
    run(extra);
    EXPECT_TRUE(QDir(config).isEmpty()) << extra.join(' ').toStdString();
  }
  // An existing file is not rewritten either (it would lose the odd spacing and the comment).
  QDir().mkpath(iniDir);
  const QByteArray stored = "; mine\n[System]\nCompressionLevel = 7\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(apeIni, stored));
  const QDateTime old = QDateTime::currentDateTime().addDays(-1);
  {
    QFile f(apeIni);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  for (const QStringList &extra : {QStringList{"--dry-run"}, QStringList{}}) {
    run(extra);
    QFile f(apeIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored) << extra.join(' ').toStdString();
    EXPECT_LT(std::llabs(QFileInfo(apeIni).lastModified().msecsTo(old)), 1000)
        << extra.join(' ').toStdString();
    EXPECT_EQ(QDir(iniDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"kplape.ini"});
  }
}

// A sheet of more than 99 tracks: track 100 is converted, logged and saved like any other.
TEST_F(CliTest, TrackOneHundredIsLoggedAndSavedLikeAnyOther) {
  constexpr int kTracks = 100;
  constexpr int kCdFramesPerTrack = 15; // 0.2 s each
  QByteArray cue = "PERFORMER \"Many\"\nTITLE \"Long\"\nFILE \"a.wav\" WAVE\n";
  for (int i = 0; i < kTracks; ++i) {
    const int at = i * kCdFramesPerTrack;
    cue += QStringLiteral("  TRACK %1 AUDIO\n    TITLE \"t%1\"\n    INDEX 01 %2:%3:%4\n")
               .arg(i + 1, 2, 10, QLatin1Char('0'))
               .arg(at / 75 / 60, 2, 10, QLatin1Char('0'))
               .arg(at / 75 % 60, 2, 10, QLatin1Char('0'))
               .arg(at % 75, 2, 10, QLatin1Char('0'))
               .toUtf8();
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/album/a.cue", cue));
  ASSERT_TRUE(testsupport::WriteTestWav(in_ + "/album/a.wav", kTracks * kCdFramesPerTrack * 588));
  const QString logDir = root_.filePath("logs");
  QDir().mkpath(logDir);
  testsupport::WriteFileBytes(ini_, ("[Log]\nLogAutoSave=1\nLogDirName=" + logDir + "\n").toUtf8());
  QString out, err;
  EXPECT_EQ(Run(Common() << "--jobs"
                         << "2",
                &out, &err),
            0)
      << err.toStdString();
  EXPECT_EQ(Outputs().size(), kTracks);
  EXPECT_TRUE(Outputs().contains("100 t100.mp3"));
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_MP3FileName, {"100 t100.mp3"})))
      << out.toStdString();
  const QStringList logs = QDir(logDir).entryList({"log*.xml"}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  QFile xml(logDir + u'/' + logs.value(0));
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  const QString saved = QString::fromLatin1(xml.readAll());
  // Every track has its element, the last with its own lines under it.
  EXPECT_EQ(saved.count(QRegularExpression(QStringLiteral("<Track TrackNo=\"[0-9]+\""))), kTracks);
  const qsizetype last = saved.indexOf(QStringLiteral("<Track TrackNo=\"100\""));
  ASSERT_GE(last, 0) << saved.toStdString();
  EXPECT_GT(saved.indexOf(QStringLiteral("100 t100.mp3</log>"), last), last);
}

namespace {

QStringList RunFolders(const QString &dir) {
  return QDir(dir).entryList({"quarrow-*", ".quarrow-*"},
                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Polls until done() holds or about a minute has passed.
bool PollUntil(const std::function<bool()> &done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) {
      return true;
    }
    QThread::msleep(100);
  }
  return done();
}

} // namespace

// A run killed with SIGKILL in the middle of a track leaves its working folder with the partial
// MP3 in it, in $TMPDIR or, where that is unusable, hidden in the album's folder. The next run
// removes it, says so in its log, and converts as usual.
TEST_F(CliTest, TheNextRunRemovesTheFolderOfARunKilledMidTrack) {
  MakeAlbum(60);
  QFile blocker(root_.filePath("not-a-dir"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString tmp = root_.filePath("tmp");
  QDir().mkpath(tmp);
  struct Case {
    QString tmpdir; // $TMPDIR of both runs
    QString leftIn; // where the killed run's folder is
  } cases[] = {
      {tmp, tmp},
      {root_.filePath("not-a-dir/tmp"), out_ + "/album"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.leftIn.toStdString());
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", c.tmpdir);
    QProcess killed;
    killed.setProcessEnvironment(env);
    killed.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Common());
    ASSERT_TRUE(killed.waitForStarted());
    const qint64 pid = killed.processId();
    // Killed once lame has begun writing track 1 into the run's folder.
    ASSERT_TRUE(PollUntil([&] {
      const QStringList folders = RunFolders(c.leftIn);
      return folders.size() == 1 && QDir(c.leftIn + u'/' + folders[0]).count() > 3;
    }));
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(killed.waitForFinished(60000));
    const QStringList left = RunFolders(c.leftIn);
    ASSERT_EQ(left.size(), 1);
    const QString leftPath = c.leftIn + u'/' + left[0];
    EXPECT_TRUE(QFileInfo::exists(leftPath + "/owner"));

    QProcess next;
    next.setProcessEnvironment(env);
    next.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Common());
    ASSERT_TRUE(next.waitForFinished(120000));
    const QString out = QString::fromUtf8(next.readAllStandardOutput());
    EXPECT_EQ(next.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(str::Format(str::_log_ds_StaleTempDirRemoved, {pid, leftPath})))
        << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftPath));
    EXPECT_TRUE(RunFolders(c.leftIn).isEmpty());
    EXPECT_TRUE(RunFolders(tmp).isEmpty());
  }
}

// Two runs at once with one $TMPDIR: the second one's sweep never takes the first one's folder,
// and both convert everything.
TEST_F(CliTest, ALiveRunsFolderIsNeverRemovedByAnotherRun) {
  MakeAlbum(3);
  const QString tmp = root_.filePath("tmp");
  QDir().mkpath(tmp);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp);
  // The first run's lame is the real one, held open after each track so the run lasts.
  const QString lame = root_.filePath("lame-then-wait");
  ASSERT_TRUE(
      testsupport::WriteFileBytes(lame, "#!/bin/sh\n/usr/bin/lame \"$@\" && exec sleep 15\n"));
  QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QStringList firstArgs = Common();
  firstArgs.last() = lame;
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), firstArgs);
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(PollUntil([&] { return RunFolders(tmp).size() == 1; }));
  const QString live = tmp + u'/' + RunFolders(tmp)[0];

  const QString in2 = root_.filePath("in2"), out2 = root_.filePath("out2");
  QDir().mkpath(in2 + "/other");
  QDir().mkpath(out2);
  ASSERT_TRUE(QFile::copy(in_ + "/album/a.cue", in2 + "/other/a.cue"));
  ASSERT_TRUE(QFile::copy(in_ + "/album/a.wav", in2 + "/other/a.wav"));
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
               {"--ini", ini_, "--output-home", out2, "--dir", in2, "--lame", "/usr/bin/lame"});
  ASSERT_TRUE(second.waitForFinished(120000));
  const QString secondOut = QString::fromUtf8(second.readAllStandardOutput());
  EXPECT_EQ(second.exitCode(), 0) << secondOut.toStdString();
  EXPECT_FALSE(secondOut.contains(str::_log_ds_StaleTempDirRemoved.left(8)))
      << secondOut.toStdString();
  EXPECT_EQ(QDir(out2 + "/other").entryList(QDir::Files).size(), 2);
  EXPECT_TRUE(QFileInfo::exists(live + "/owner")) << "the first run's folder is still there";
  EXPECT_TRUE(first.state() == QProcess::Running) << "the first run lasted long enough";

  ASSERT_TRUE(first.waitForFinished(120000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
  EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  EXPECT_TRUE(RunFolders(tmp).isEmpty());
}

// The log saved at the end into a folder on a full disk: the failure is said, the exit code
// says it, and "ログを保存した" never appears. Needs a small tmpfs, so only where the test may
// mount one (the file-size-limit test of the log file runs everywhere).
TEST_F(CliTest, ALogThatCannotBeSavedIsReportedAsSuch) {
  MakeAlbum(2);
  const QString logDir = root_.filePath("full");
  QDir().mkpath(logDir);
  const QByteArray target = QFile::encodeName(logDir);
  if (mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  struct Unmount {
    QByteArray Target;
    ~Unmount() { umount2(Target.constData(), MNT_DETACH); }
  } unmount{target};
  {
    QFile filler(logDir + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(1024, 'x')) == 1024) {
    }
    while (filler.write("x", 1) == 1) {
    }
  }
  testsupport::WriteFileBytes(ini_, ("[Log]\nLogAutoSave=1\nLogDirName=" + logDir + "\n").toUtf8());
  QString out, err;
  EXPECT_EQ(Run(Common(), &out, &err), 1);
  EXPECT_EQ(Outputs(), (QStringList{"01 一.mp3", "02 二.mp3"}));
  EXPECT_TRUE(err.contains(str::_err_fail_to_logsave)) << err.toStdString();
  EXPECT_FALSE(out.contains(str::_msg_s_CliLogSaved.left(6))) << out.toStdString();
  EXPECT_EQ(QDir(logDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"filler"});
}
