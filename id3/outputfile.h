// TOutputFile: a file that appears under its final name only once it is complete. It is written
// under a temporary name in the final name's directory and then renamed over the final name; the
// rename replaces whatever stands there, and a symbolic link is replaced itself, never written
// through. So the final name always holds either what it held before or a complete new file.
#pragma once

#include <QFile>
#include <QString>

class TOutputFile {
public:
  explicit TOutputFile(const QString &finalPath);
  // Removes the temporary file unless Commit has renamed it.
  ~TOutputFile();

  TOutputFile(const TOutputFile &) = delete;
  TOutputFile &operator=(const TOutputFile &) = delete;

  // Creates the temporary file (a new name of its own, permissions as the process gives new
  // files). False when it cannot be made.
  bool Open();
  // The open temporary file, to write to.
  QIODevice &Device() { return file_; }
  // Forces the data to the disk and renames the temporary file to the final name. False, with
  // the final name untouched, when any of it fails.
  bool Commit();

private:
  QString finalPath_;
  QString tempPath_;
  QFile file_;
  bool committed_ = false;
};

// Moves the file at source to finalPath as TOutputFile replaces a file: by one rename when both
// lie on one file system, else by a copy into a TOutputFile. source is gone afterwards only when
// it was renamed. False, with finalPath untouched, on failure.
bool PlaceFile(const QString &source, const QString &finalPath);
