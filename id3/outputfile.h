// TOutputFile: a file that appears under its final name only once it is complete. It is written
// under a temporary name in the final name's directory and then renamed to the final name. By
// default the rename replaces whatever stands there (a symbolic link is replaced itself, never
// written through); a file made without replacing fails instead when anything stands there,
// even when it appeared a moment before the rename. So the final name always holds either what
// it held before or a complete new file.
#pragma once

#include <QFile>
#include <QString>

class TOutputFile {
public:
  // replace: whether Commit may replace what stands under finalPath.
  explicit TOutputFile(const QString &finalPath, bool replace = true);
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
  // After a failed Commit: it failed because something stands under the final name and the file
  // may not replace it.
  bool NameTaken() const { return nameTaken_; }

private:
  QString finalPath_;
  QString tempPath_;
  QFile file_;
  bool replace_ = true;
  bool committed_ = false;
  bool nameTaken_ = false;
};

// Moves the file at source to finalPath as TOutputFile makes a file (replacing or not): by one
// rename when both lie on one file system, else by a copy into a TOutputFile. source is gone
// afterwards only when it was renamed. False, with finalPath untouched, on failure; nameTaken
// (may be null) then tells whether it failed because the name was taken and may not be replaced.
bool PlaceFile(const QString &source, const QString &finalPath, bool replace = true,
               bool *nameTaken = nullptr);

// Renames from to to unless something stands under to (then false with errno EEXIST), in one
// step where the file system can (renameat2), else by a hard link and the removal of from.
bool RenameNoReplace(const QString &from, const QString &to);
