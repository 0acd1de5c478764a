// The tests' independent tag reader is mutagen (Debian package python3-mutagen); this finds the
// python3 that has it.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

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

// The frames mutagen reads from an MP3 file (see tests/id3/read_id3.py), by id and description.
inline QHash<QString, QJsonObject> MutagenFrames(const QString &mp3) {
  QProcess p;
  static const QString python = MutagenPython();
  EXPECT_FALSE(python.isEmpty()) << "no python3 with mutagen (Debian package python3-mutagen)";
  p.start(python, {QStringLiteral(QUARROW_SOURCE_DIR "/tests/id3/read_id3.py"), mp3});
  p.waitForFinished(60000);
  QHash<QString, QJsonObject> out;
  const QJsonArray frames =
      QJsonDocument::fromJson(p.readAllStandardOutput()).object()[u"frames"].toArray();
  for (const QJsonValue &v : frames) {
    const QJsonObject o = v.toObject();
    const QString desc = o[u"desc"].toString();
    out.insert(o[u"id"].toString() + (desc.isEmpty() ? QString() : u'.' + desc), o);
  }
  return out;
}

} // namespace testsupport
