// What a reported log line is, beside its text: the engine says it when it reports the line, and
// the front ends go by it (an error is printed even when the command line is quiet; the
// encoder's own output is shown only when asked for), never by the line's wording.
#pragma once

#include <QString>

enum class TLogLineKind : int {
  Info,          // anything else the run reports
  Error,         // a failure: of the cue sheet, its reading, a track or a file
  EncoderOutput, // the heading of the encoder's error output (its lines are the details below)
};

// A line as a step that may fail gives it to the log.
struct TLogLine {
  QString Text;
  TLogLineKind Kind = TLogLineKind::Info;
};
