// Anonymous pipes whose ends are never inherited by a child process (close-on-exec), and the
// blocking reads and writes the encoder's pipes need.
#pragma once

#include <cstddef>
#include <cstdint>

struct TPipeEnds {
  int Read = -1;
  int Write = -1;
};

// Makes a pipe with the system's default buffer size, both ends close-on-exec. False when the
// system refuses.
bool CreatePipe(TPipeEnds &ends);

// Asks the system to give the pipe of fd a buffer of at least bytes; false when it refuses
// (the pipe keeps its size).
bool SetPipeBufferSize(int fd, int bytes);

// The capacity of the pipe of fd in bytes; 0 when it cannot be told.
int PipeBufferSize(int fd);

// Closes fd when it is open and marks it closed.
void CloseHandle(int &fd);

// Reads up to size bytes, blocking until some arrive. The count read, 0 at the end of the pipe,
// -1 on an error.
std::int64_t ReadPipe(int fd, void *buffer, std::size_t size);

// Writes all size bytes unless the pipe fails (the reader closed its end, EPIPE); returns the
// bytes written, which is less than size on a failure.
std::int64_t WritePipe(int fd, const void *buffer, std::size_t size);
