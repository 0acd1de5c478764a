// The encoder's process and pipes with real child processes: every byte reaches an encoder that
// reads slower than it is fed, an encoder that stops reading ends the writing with its end
// known, and a break reaches a writer that waits for an encoder that never reads.
#include "engine/canceltoken.h"
#include "engine/encoderprocess.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
  EXPECT_TRUE(end.Reaped);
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
  EXPECT_TRUE(end.Reaped);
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
  EXPECT_TRUE(end.Reaped);
  EXPECT_TRUE(end.Exit.Signalled);
}

} // namespace
