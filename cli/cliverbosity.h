// How much quarrow-cli prints: --quiet prints only the errors of the log and the summary,
// --verbose adds the encoder's own error output (which the log keeps in any case), and the
// default prints the whole log but that output.
#pragma once

#include <QString>

class TLogNode;

enum class TCliVerbosity { Quiet, Normal, Verbose };

// Takes --quiet / -q and --verbose / -v: false when name is neither. Asking for both sets error.
bool ParseVerbosityOption(const QString &name, TCliVerbosity &verbosity, QString &error);

// What becomes of a log line (a node below a track node) as it is added.
enum class TCliLineUse { Hide, Print, PrintAsError };
TCliLineUse ClassifyLogLine(const TLogNode &node, TCliVerbosity verbosity);

// True when node is the encoder's output block of a track or one of its lines.
bool IsEncoderOutputLine(const TLogNode &node);
