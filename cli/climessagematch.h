// Reading the program's own messages back out of log lines: whether a line is one of the
// message table's error messages, and the values that filled a message's placeholders. The
// command-line front end uses it to pick the errors out of the log and to sum a run up.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The texts that filled fmt's placeholders (%s, %d, %02d, %08X, ...) when text is fmt filled
// in, in order; none when text is not an instance of fmt.
std::optional<QStringList> MatchMessage(const QString &fmt, const QString &text);

// True when text is one of the table's error messages (identifiers beginning with "_err_").
bool IsErrorMessage(const QString &text);
