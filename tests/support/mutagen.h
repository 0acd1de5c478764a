// The tests' independent tag reader is mutagen (Debian package python3-mutagen); this finds the
// python3 that has it.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace testsupport {

// Debian's own python3 first: one earlier on PATH (pyenv, a virtual environment) may lack
// mutagen. Empty when no python3 can import it.
inline QString MutagenPython() {
  for (const QString &python : {QStringLiteral("/usr/bin/python3"),
                                 QStandardPaths::findExecutable(QStringLiteral("python3"))})
    if (!python.isEmpty()) {
      QProcess p;
      p.start(python, {QStringLiteral("-c"), QStringLiteral("import mutagen")});
      if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return python;
    }
  return {};
}

} // namespace testsupport
