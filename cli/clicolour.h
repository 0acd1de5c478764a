// Colour in quarrow-cli's output: only on a terminal, never when NO_COLOR is set (to anything
// but the empty text) or the terminal is "dumb".
#pragma once

#include <QString>
#include <cstdio>

bool UseColour(std::FILE *out);

// text in red (what failed) when on is set, else text as it is.
QString FailureColour(const QString &text, bool on);
