// quarrow-cli as a user runs it: exit codes 0, 1 and 2, the log printed as it grows, the XML log
// saved when LogAutoSave is set, and Ctrl-C breaking the run without half-written files (a second
// Ctrl-C ending it at once).
#include "messages/format.h"
#include "messages/str.h"
#include "testwav.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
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

  int Run(const QStringList &args, QString *out = nullptr, QString *err = nullptr) {
    QProcess p;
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
  MakeAlbum(20);
  QProcess p;
  p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"), Common());
  ASSERT_TRUE(p.waitForStarted());
  QByteArray out;
  // Interrupt once track 2 has started.
  const QByteArray marker = str::Format(str::_log_s_MP3FileName, {"02 二.mp3"}).toUtf8();
  while (!out.contains(marker) && p.waitForReadyRead(60000)) {
    out += p.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains(marker));
  kill(static_cast<pid_t>(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(60000));
  out += p.readAllStandardOutput();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(out).contains(str::_log_Breaked));
  EXPECT_EQ(Outputs(), QStringList{"01 一.mp3"});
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
// an encoder failure. Repeated, since which signal lands first used to decide.
TEST_F(CliTest, CtrlCToTheWholeGroupBreaksEveryTrackInWork) {
  // Two tracks of two and a half minutes each, so that both are still in work when the signal
  // comes.
  QByteArray cue = "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n"
                   "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 02:30:00\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/album/a.cue", cue));
  ASSERT_TRUE(testsupport::WriteTestWav(in_ + "/album/a.wav", 300 * 44100));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    TCliJob job(Common() << "--jobs" << "2");
    // Track 2's lines appear only after track 1's; both start together.
    ASSERT_TRUE(job.WaitFor(str::Format(str::_log_s_MP3FileName, {"01 一.mp3"})));
    QThread::msleep(300);
    job.SignalGroup(SIGINT);
    EXPECT_EQ(job.Finish(), 1);
    const QString out = job.Out();
    EXPECT_EQ(out.count(str::_log_Breaked), 2) << out.toStdString();
    EXPECT_FALSE(out.contains(str::_err_NoCreateMP3)) << out.toStdString();
    EXPECT_TRUE(Outputs().isEmpty());
  }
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
        return QStringList{"--ini", ini_,           "--output-home", out_,
                           "--dir", in_ + u'/' + album, "--lame",    "/usr/bin/lame"};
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
          named += out.contains(str::Format(str::_log_s_MP3FileName, {QFileInfo(file).fileName()}) + u'\n') ? 1 : 0;
        }
        EXPECT_GE(named, 2) << out.toStdString();
      }
    }
  }
}
