// The main window's command line: /A, /D:dir, /F:file, /PC, /PU, /PR, as well as --ini FILE
// and --help. Each argument counts only when it starts with "/" and has at least two
// characters; the option letter is case-sensitive and only the first option of each kind
// counts. Every other non-empty argument that is not one of these options (an absolute path
// starts with "/" too) is a path to list as if it had been dropped: the desktop opens cue sheets
// and folders with the program that way.
#pragma once

#include "frontend/cuesource.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

struct TWindowOptions {
  bool AutoStart = false;    // /A
  QList<TCueSource> Sources; // the first /D and the first /F, in the order given
  QChar Store;               // 'C', 'U' or 'R'; null when no /P option was given
  QString IniFile;           // --ini FILE; null when not given
  bool Help = false;         // --help, -h
  QStringList Paths;         // plain arguments, in order
};

// args: the arguments after the program name.
TWindowOptions ParseWindowCommandLine(const QStringList &args);
