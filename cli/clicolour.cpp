// Terminal colours; see clicolour.h.
#include "cli/clicolour.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// An unset TERM still allows colour; only the exact value "dumb" turns it off.
bool UseColour(std::FILE *out) {
  if (isatty(fileno(out)) == 0) {
    return false;
  }
  const char *noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') {
    return false;
  }
  const char *term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

QString FailureColour(const QString &text, bool on) {
  // Empty text gets no escape codes; other text is wrapped in bold red and then reset.
  if (!on || text.isEmpty()) {
    return text;
  }
  return QStringLiteral("\033[1;31m") + text + QStringLiteral("\033[0m");
}
