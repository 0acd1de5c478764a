// The pipe readers: every byte handed over in order, the handle closed at the end.
#include "engine/stdpipe.h"
#include "messages/error.h"
#include "platform/handover.h"
#include "platform/pipe.h"

#include <QByteArray>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(StdPipe, HandsOverEveryByteAndClosesItsEnd) {
  TPipeEnds ends;
  ASSERT_TRUE(CreatePipe(ends));
  QByteArray got;
  int calls = 0;
  // Kept because the reader takes over ends.Read; the number is checked after the reader is gone.
  const int readEnd = ends.Read;
  {
    TStdPipe reader(
        ends.Read,
        [&](TStdPipe &, const char *bytes, int count) {
          got.append(bytes, count);
          ++calls;
        },
        0);
    // The reader thread must be running before anything is written.
    reader.StartedEvent.Wait();
    QByteArray sent;
    for (int i = 0; i < 5000; ++i) {
      // i * 31 cast to char wraps, giving a varied byte pattern rather than a run of equal bytes.
      sent.append(static_cast<char>(i * 31));
    }
    ASSERT_EQ(WritePipe(ends.Write, sent.constData(), sent.size()), sent.size());
    // Closing the write end gives the reader end of file, which lets its thread finish so the join
    // returns.
    CloseHandle(ends.Write);
    JoinThread(reader);
    EXPECT_EQ(reader.Result(), 0);
    EXPECT_EQ(got, sent);
    EXPECT_GE(calls, 3); // 2048 bytes at most per read
  }
  // fcntl answers -1 for a descriptor that is no longer open, so the reader closed its end when it
  // went out of scope.
  EXPECT_EQ(fcntl(readEnd, F_GETFD), -1);
}

TEST(StdPipe, EmptyPipeGivesNoData) {
  TPipeEnds ends;
  ASSERT_TRUE(CreatePipe(ends));
  int calls = 0;
  TStdPipe reader(
      ends.Read, [&](TStdPipe &, const char *, int) { ++calls; }, 2048);
  reader.StartedEvent.Wait();
  // Closing with nothing written: the reader sees end of file at once, so the callback is never
  // called and the result is still 0.
  CloseHandle(ends.Write);
  JoinThread(reader);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(reader.Result(), 0);
}

TEST(StdPipe, MissingHandleIsRefused) {
  // A handle of -1 throws TError at construction.
  EXPECT_THROW(TStdPipe(-1, nullptr, 0), TError);
}
