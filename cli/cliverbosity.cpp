// Which log lines quarrow-cli prints; see cliverbosity.h.
#include "cli/cliverbosity.h"

#include "log/logtree.h"
#include "messages/format.h"
#include "messages/str.h"

// Returns true for either option even when it conflicts; the caller must check error as well as
// the result.
bool ParseVerbosityOption(const QString &name, TCliVerbosity &verbosity, QString &error) {
  TCliVerbosity wanted;
  if (name == QLatin1String("--quiet") || name == QLatin1String("-q")) {
    wanted = TCliVerbosity::Quiet;
  } else if (name == QLatin1String("--verbose") || name == QLatin1String("-v")) {
    wanted = TCliVerbosity::Verbose;
  } else {
    return false;
  }
  // Repeating the same option is allowed; only a switch from one to the other sets error. With -q
  // then -v, error is set and Verbose wins.
  if (verbosity != TCliVerbosity::Normal && verbosity != wanted) {
    error = str::_msg_CliQuietAndVerbose;
  }
  verbosity = wanted;
  return true;
}

bool IsEncoderOutputLine(const TLogNode &node) {
  // The block is a line directly under a track node; its lines are the block's children.
  const TLogNode *line = &node;
  // A line inside the block (level 3 or deeper) climbs to its level-2 ancestor; a node at level 2
  // or above is tested as it is.
  while (line->Level() > 2) {
    line = line->Parent();
  }
  return line->Level() == 2 && line->Kind() == TLogLineKind::EncoderOutput;
}

TCliLineUse ClassifyLogLine(const TLogNode &node, TCliVerbosity verbosity) {
  // Checked first, so encoder output stays hidden in Normal mode.
  if (IsEncoderOutputLine(node)) {
    return verbosity == TCliVerbosity::Verbose ? TCliLineUse::Print : TCliLineUse::Hide;
  }
  if (verbosity != TCliVerbosity::Quiet) {
    return TCliLineUse::Print;
  }
  // In quiet mode only error lines at level 2 print; error lines deeper down stay hidden.
  return node.Level() == 2 && node.Kind() == TLogLineKind::Error ? TCliLineUse::PrintAsError
                                                                 : TCliLineUse::Hide;
}
