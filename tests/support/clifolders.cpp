// The end-to-end tests' folders; see clifolders.h.
#include "clifolders.h"

#include "testwav.h"

#include <QDir>
#include <QFile>

namespace testsupport {

bool CliFoldersTest::MakeFolders(const QByteArray &ini) {
  // A root that could not be created makes every path below meaningless, so nothing is made.
  if (!root_.isValid())
    return false;
  in_ = root_.filePath("in");
  out_ = root_.filePath("out");
  ini_ = root_.filePath("settings.ini");
  calls_ = root_.filePath("calls");
  // calls_ is only named here; the file first appears when a counting encoder starts.
  return QDir().mkpath(in_) && QDir().mkpath(out_) && WriteFileBytes(ini_, ini);
}

QString CliFoldersTest::CountingLame(const QString &name, const QByteArray &extra) {
  const QString path = root_.filePath(name);
  // Each start appends one line to the calls file before running extra, so the file's line count
  // equals the starts; exec replaces the shell, so lame's exit status is the script's.
  const QByteArray script =
      "#!/bin/sh\necho x >> '" + calls_.toUtf8() + "'\n" + extra + "\nexec /usr/bin/lame \"$@\"\n";
  EXPECT_TRUE(WriteFileBytes(path, script)) << path.toStdString();
  EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  return path;
}

int CliFoldersTest::Calls() const {
  QFile f(calls_);
  // A missing calls file, before any start or after ResetCalls, counts as zero starts.
  return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
}

void CliFoldersTest::ResetCalls() const {
  QFile::remove(calls_);
}

} // namespace testsupport
