// The folders of a test that runs quarrow-cli end to end: under a temporary root, the input home
// "in", the output home "out" and a settings file of the test's own; and encoders behind scripts
// that count their starts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

class CliFoldersTest : public ::testing::Test {
protected:
  // Makes in/ and out/ and writes the settings file with ini; false when something could not be
  // made.
  bool MakeFolders(const QByteArray &ini = QByteArray());
  // An encoder at root/name: a shell script that adds a line to the calls file, runs extra (shell
  // text) and then the real lame with its arguments. Its path.
  QString CountingLame(const QString &name, const QByteArray &extra = QByteArray());
  // How many times the counting encoders started since the calls were last reset.
  int Calls() const;
  void ResetCalls() const;

  QTemporaryDir root_;
  QString in_, out_, ini_, calls_;
};

} // namespace testsupport
