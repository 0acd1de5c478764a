// The main window's command line: /A, /D:dir, /F:file, /PC, /PU, /PR, as well as --ini FILE
// and --help. Each argument counts only when it starts with "/" and has at least two
// characters; the option letter is case-sensitive and only the first option of each kind
// counts. Anything else is ignored.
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
};

// args: the arguments after the program name.
TWindowOptions ParseWindowCommandLine(const QStringList &args);
