// TEncoderProcess: one encoder, its three pipes and its end, driven by one poll loop on the
// calling thread: the input is written while the output and error pipes are drained and the
// child's end (its pidfd) and the run's cancel token are watched, all at once. This is the one
// place that starts, watches and ends encoders; nothing ever blocks on the child alone while its
// pipes are held, so a break reaches every wait.
#pragma once

#include "platform/process.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstddef>

class TCancelToken;

// How the encoder ended.
struct TEncoderEnd {
  bool Broken = false;  // a break or an abort came before it ended by itself
  bool Stalled = false; // it took nothing and wrote nothing for the stall time, and was ended
  TProcessEnd Exit;
};

class TEncoderProcess {
public:
  // stallSeconds: how long the encoder may take none of its input and write nothing before it
  // counts as stalled and is ended; 0 waits for ever.
  explicit TEncoderProcess(const TCancelToken &cancel, int stallSeconds = 0);
  // Ends (kills) an encoder still running and releases everything.
  ~TEncoderProcess();

  TEncoderProcess(const TEncoderProcess &) = delete;
  TEncoderProcess &operator=(const TEncoderProcess &) = delete;

  // Makes the pipes and starts the command line. Raises TError with the pipe's message when a
  // pipe cannot be made; false when the program cannot be started.
  bool Start(const QString &commandLine);

  enum class TWriteResult { Written, InputClosed, Cancelled, Stalled };
  // Hands all count bytes to the encoder's input: Written; InputClosed when the encoder closed
  // its input (or ended) before taking them all; Cancelled when the run was broken off first;
  // Stalled when the encoder took nothing and wrote nothing for the stall time.
  TWriteResult Write(const char *bytes, std::size_t count);

  // Closes the input and waits until the encoder has ended and its output is drained. After a
  // break the encoder gets a grace period to end by itself, then it is ended; after an abort, or
  // once it has stalled, it is ended at once. Whatever it started in its process group is ended
  // with it.
  TEncoderEnd Finish();

  // Everything the encoder wrote to its standard error (the first few MiB of it).
  const QByteArray &StdErrText() const { return stdErr_; }

  // After Finish: the encoder ended with bytes of its input still unread. What the pipe holds
  // when nobody reads any more is seen on a read end of our own, which also keeps a write from
  // failing before the encoder's end is known.
  bool InputLeftUnread() const { return inputLeft_; }

  // How long an encoder may take to end by itself after a break.
  static constexpr int kGraceMs = 3000;

private:
  // One round of the loop: waits for what is asked (the input writable when wantInput) or for
  // anything else that needs handling, and handles the output pipes and the child's end.
  // timeoutMs < 0 waits without time-out. Returns the poll result flags of the input.
  short Poll(bool wantInput, int timeoutMs);
  // With a large input pipe: waits, handling everything else meanwhile, until a quarter of the
  // pipe is free, the encoder has ended or stalled, or the run is broken off.
  void WaitForRoom();
  void DrainOutput(int &fd, bool keep);
  // The stall time starts again: the encoder took input or wrote output, or a wait for it begins.
  void NoteActivity();
  // The time left before the encoder counts as stalled (-1: no limit), marking it stalled at 0.
  int StallLeftMs();
  void Reap();
  void CloseInput();

  const TCancelToken &cancel_;
  TProcess process_;
  int input_ = -1;
  int inputProbe_ = -1;    // our copy of the input's read end
  int inputPipeBytes_ = 0; // the input pipe's capacity
  int output_ = -1;
  int error_ = -1;
  bool reaped_ = false;
  bool brokenBeforeEnd_ = false; // a break had come when the end was seen
  bool inputLeft_ = false;
  const int stallMs_;
  bool stalled_ = false;
  QElapsedTimer sinceActivity_;
  TProcessEnd end_;
  QByteArray stdErr_;
};
