// The encoder's output readers.
#include "engine/stdpipe.h"

#include "messages/error.h"
#include "messages/str.h"
#include "platform/handover.h"
#include "platform/pipe.h"

#include <vector>

// A non-positive bufferSize falls back to 2048. A negative handle throws before the thread starts.
// The hand-over is set up before start, so it is in place for any end of the thread.
TStdPipe::TStdPipe(int readHandle, DataHandler onData, int bufferSize)
    : ReadHandle(readHandle), BufferSize(bufferSize > 0 ? bufferSize : 2048),
      OnData(std::move(onData)) {
  if (ReadHandle < 0) {
    throw TError(str::_err_InvalidFileHandle);
  }
  HandOverOnFinish(*this);
  start();
}

TStdPipe::~TStdPipe() {
  JoinThread(*this);
}

// Reading stops when ReadPipe returns zero or less. Interruption is checked after each read, so
// that chunk is dropped and result_ becomes -1. The catch sets StartedEvent as well, so a waiter
// is released even if the buffer could not be made. The handle is closed on every path.
void TStdPipe::run() {
  try {
    std::vector<char> buffer(static_cast<size_t>(BufferSize));
    StartedEvent.Set();
    for (;;) {
      const std::int64_t n = ReadPipe(ReadHandle, buffer.data(), buffer.size());
      if (n <= 0) {
        break;
      }
      if (isInterruptionRequested()) {
        result_ = -1;
        break;
      }
      if (OnData) {
        OnData(*this, buffer.data(), static_cast<int>(n));
      }
    }
  } catch (...) {
    result_ = -1;
    StartedEvent.Set();
  }
  CloseHandle(ReadHandle);
}
