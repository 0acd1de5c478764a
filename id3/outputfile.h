// TOutputFile: a file that appears under its final name only once it is complete. It is written
// under a part name in the final name's directory and then renamed to the final name. By
// default the rename replaces whatever stands there (a symbolic link is replaced itself, never
// written through); a file made without replacing fails instead when anything stands there,
// even when it appeared a moment before the rename; a file made to replace one examined file
// fails when anything else stands there at the moment of the rename. So the final name always
// holds either what it held before or a complete new file.
//
// The part name carries the writer's process id and the part file is locked (an open-file-
// description lock) while it is written, so that a later run can tell a part file whose writer
// died (kill -9 between writing and renaming) and remove it.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>

// What stood under a name when it was examined: that entry itself (a link is not followed), its
// size and its modification time.
struct TFileStamp {
  std::uint64_t Device = 0;
  std::uint64_t Node = 0;
  qint64 Size = 0;
  qint64 ModifiedNs = 0;
  friend bool operator==(const TFileStamp &, const TFileStamp &) = default;
};

// The stamp of what stands under path (lstat); none when nothing does.
std::optional<TFileStamp> FileStampOf(const QString &path);
// The stamp of an open file (fstat); none when it cannot be taken.
std::optional<TFileStamp> FileStampOfOpen(int fd);

// What placing a file under its final name may do with what stands there.
class TReplaceRule {
public:
  // true: replace whatever stands there; false: only place while nothing does.
  TReplaceRule(bool replace = true) : mayReplace_(replace) {}
  // Replace exactly the file that was examined, and nothing else: the name must still hold that
  // entry, with its size and modification time, at the moment of the rename. When nothing
  // stands there any more, the file is placed without replacing.
  static TReplaceRule OnlyFile(const TFileStamp &examined);

  bool MayReplace() const { return mayReplace_; }
  const std::optional<TFileStamp> &Examined() const { return examined_; }

private:
  bool mayReplace_ = true;
  std::optional<TFileStamp> examined_;
};

class TOutputFile {
public:
  // rule: what Commit may replace under finalPath.
  explicit TOutputFile(const QString &finalPath, const TReplaceRule &rule = true);
  // Removes the temporary file unless Commit has renamed it.
  ~TOutputFile();

  TOutputFile(const TOutputFile &) = delete;
  TOutputFile &operator=(const TOutputFile &) = delete;

  // Creates the part file (a new name of its own, permissions as the process gives new files)
  // and locks it. False when it cannot be made.
  bool Open();
  // The open temporary file, to write to.
  QIODevice &Device() { return file_; }
  // Forces the data to the disk and renames the temporary file to the final name. False, with
  // the final name untouched, when any of it fails.
  bool Commit();
  // After a failed Commit: it failed because something stands under the final name that the file
  // may not replace.
  bool NameTaken() const { return nameTaken_; }

private:
  QString finalPath_;
  QString tempPath_;
  QFile file_;
  TReplaceRule rule_;
  bool committed_ = false;
  bool nameTaken_ = false;
};

// Moves the file at source to finalPath as TOutputFile makes a file (by the same rule): by one
// rename when both lie on one file system, else by a copy into a TOutputFile. source is gone
// afterwards only when it was renamed. False, with finalPath untouched, on failure; nameTaken
// (may be null) then tells whether it failed because what stands there may not be replaced.
bool PlaceFile(const QString &source, const QString &finalPath, const TReplaceRule &rule = true,
               bool *nameTaken = nullptr);

// Renames from to to unless something stands under to (then false with errno EEXIST), in one
// step where the file system can (renameat2), else by a hard link and the removal of from.
bool RenameNoReplace(const QString &from, const QString &to);
