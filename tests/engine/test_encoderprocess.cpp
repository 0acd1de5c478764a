// The encoder's process and pipes with real child processes: every byte reaches an encoder that
// reads slower than it is fed, an encoder that stops reading ends the writing with its end
// known, a break reaches a writer that waits for an encoder that never reads, what a wrapper
// starts ends with the encoder, and an encoder that stalls is ended after the stall time.
#include "engine/canceltoken.h"
#include "engine/encoderprocess.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace {

class EncoderProcessTest : public ::testing::Test {
protected:
  // A shell script standing in for the encoder; returns its command line with arg appended.
  QString Script(const QByteArray &body, const QString &arg = QString()) {
    const QString path = dir_.filePath(QStringLiteral("encoder.sh"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return arg.isEmpty() ? path : path + u' ' + arg;
  }

  // Eight MiB of a pattern that shows a lost, doubled or moved block.
  static QByteArray Input() {
    QByteArray bytes(8 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>((i * 131) >> 9);
    return bytes;
  }

  QTemporaryDir dir_;
  TCancelToken cancel_;
};

TEST_F(EncoderProcessTest, EveryByteReachesASlowReaderInOrder) {
  const QString out = dir_.filePath(QStringLiteral("out"));
  TEncoderProcess encoder(cancel_);
  // The reader starts late and then takes the input in small reads, as the encoder does.
  ASSERT_TRUE(encoder.Start(Script("sleep 0.3\nexec dd bs=4096 of=\"$1\" 2>/dev/null", out)));
  const QByteArray input = Input();
  EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())),
            TEncoderProcess::TWriteResult::Written);
  const TEncoderEnd end = encoder.Finish();
  EXPECT_FALSE(end.Broken);
  EXPECT_EQ(end.Exit.Code, 0);
  EXPECT_FALSE(encoder.InputLeftUnread());
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == input);
}

TEST_F(EncoderProcessTest, AnEncoderThatStopsReadingEndsTheWriting) {
  TEncoderProcess encoder(cancel_);
  ASSERT_TRUE(encoder.Start(Script("head -c 1000 >/dev/null\necho gave up >&2\nexit 3")));
  const QByteArray input = Input();
  EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())),
            TEncoderProcess::TWriteResult::InputClosed);
  const TEncoderEnd end = encoder.Finish();
  EXPECT_EQ(end.Exit.Code, 3);
  EXPECT_TRUE(encoder.InputLeftUnread());
  EXPECT_TRUE(encoder.StdErrText().contains("gave up"));
}

TEST_F(EncoderProcessTest, ABreakReachesAWriterWaitingForAnEncoderThatNeverReads) {
  TEncoderProcess encoder(cancel_);
  ASSERT_TRUE(encoder.Start(Script("exec sleep 60")));
  std::thread breaker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel_.Abort();
  });
  const QByteArray input = Input();
  EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())),
            TEncoderProcess::TWriteResult::Cancelled);
  breaker.join();
  const TEncoderEnd end = encoder.Finish();
  EXPECT_TRUE(end.Broken);
  EXPECT_TRUE(end.Exit.Signalled);
}

// What a wrapper script starts in the background ends with the encoder's track: it neither
// survives the track nor holds the encoder's pipes after the encoder has ended. The test process
// adopts the orphans (a child subreaper), so it sees the background job's end itself.
TEST_F(EncoderProcessTest, WhatTheEncoderStartedEndsWithIt) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto notReaper = qScopeGuard([] { prctl(PR_SET_CHILD_SUBREAPER, 0); });
  for (const QByteArray &last : {QByteArray("exec cat >/dev/null"), QByteArray("exit 0")}) {
    SCOPED_TRACE(last.toStdString());
    const QString pids = dir_.filePath(QStringLiteral("pids"));
    QFile::remove(pids);
    TEncoderProcess encoder(cancel_);
    ASSERT_TRUE(
        encoder.Start(Script("sleep 1000 &\necho $$ $! >\"$1\"\necho started >&2\n" + last, pids)));
    const QByteArray input(1000, 'x');
    encoder.Write(input.constData(), static_cast<std::size_t>(input.size()));
    const TEncoderEnd end = encoder.Finish();
    EXPECT_FALSE(end.Exit.Signalled);
    EXPECT_EQ(end.Exit.Code, 0);
    EXPECT_TRUE(encoder.StdErrText().contains("started"));
    QFile f(pids);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = f.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 2);
    const pid_t group = ids[0].toInt();
    const pid_t background = ids[1].toInt();
    ASSERT_GT(group, 0);
    ASSERT_GT(background, 0);
    // Ended already: its end is only still to be collected (a generous limit for a slow machine).
    int status = 0;
    pid_t r = 0;
    QElapsedTimer waited;
    waited.start();
    while ((r = waitpid(background, &status, WNOHANG)) == 0 && waited.elapsed() < 20000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (r == 0) {
      kill(background, SIGKILL);
      waitpid(background, &status, 0);
    }
    EXPECT_EQ(r, background) << "the background job outlived the track";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(kill(-group, 0), -1) << "a process of the encoder's group is left";
    EXPECT_EQ(errno, ESRCH);
  }
}

// An encoder that takes nothing and writes nothing for the stall time is ended and counts as
// stalled, whether the writer waits for room in its input or the input is closed already.
TEST_F(EncoderProcessTest, AnEncoderThatStallsIsEndedAfterTheStallTime) {
  struct TCase {
    const char *Body;
    qsizetype InputBytes;
    TEncoderProcess::TWriteResult Written;
  } cases[] = {
      {"exec sleep 60", 8 << 20, TEncoderProcess::TWriteResult::Stalled},
      {"cat >/dev/null\nexec sleep 60", 1000, TEncoderProcess::TWriteResult::Written},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Body);
    TEncoderProcess encoder(cancel_, 1);
    ASSERT_TRUE(encoder.Start(Script(c.Body)));
    const QByteArray input = Input().left(c.InputBytes);
    EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())), c.Written);
    const TEncoderEnd end = encoder.Finish();
    EXPECT_TRUE(end.Stalled);
    EXPECT_FALSE(end.Broken);
    EXPECT_TRUE(end.Exit.Signalled);
  }
}

// An encoder that reads with pauses shorter than the stall time never counts as stalled.
TEST_F(EncoderProcessTest, AnEncoderThatKeepsReadingIsNotStalled) {
  TEncoderProcess encoder(cancel_, 5);
  ASSERT_TRUE(
      encoder.Start(Script("for i in 1 2 3 4 5 6 7 8 9; do\n"
                           "  dd bs=262144 count=1 iflag=fullblock of=/dev/null 2>/dev/null\n"
                           "  sleep 0.5\n"
                           "done\ncat >/dev/null")));
  const QByteArray input = Input().left(2 << 20);
  EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())),
            TEncoderProcess::TWriteResult::Written);
  const TEncoderEnd end = encoder.Finish();
  EXPECT_FALSE(end.Stalled);
  EXPECT_FALSE(end.Exit.Signalled);
  EXPECT_EQ(end.Exit.Code, 0);
  EXPECT_FALSE(encoder.InputLeftUnread());
}

// A writer waiting for an encoder that reads nothing sleeps until something happens (here a
// break a second later) instead of waking on a timer: it gives up the processor a handful of
// times, not hundreds.
TEST_F(EncoderProcessTest, AWriterWaitingForAStuckEncoderSleeps) {
  TEncoderProcess encoder(cancel_);
  ASSERT_TRUE(encoder.Start(Script("exec sleep 60")));
  std::thread breaker([this] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cancel_.Abort();
  });
  rusage before{};
  ASSERT_EQ(getrusage(RUSAGE_THREAD, &before), 0);
  const QByteArray input = Input();
  EXPECT_EQ(encoder.Write(input.constData(), static_cast<std::size_t>(input.size())),
            TEncoderProcess::TWriteResult::Cancelled);
  rusage after{};
  ASSERT_EQ(getrusage(RUSAGE_THREAD, &after), 0);
  breaker.join();
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 50);
  encoder.Finish();
}

} // namespace
