// TRunTempDir: the private working folder of one conversion run, and the sweeps that clear the
// folders and the part files of runs that died. The folder ("quarrow-XXXXXX" in the system's
// temporary folder, or ".quarrow-XXXXXX" inside the output folder when that one is unusable)
// holds a file "owner" with the owner's process id, locked with an open-file-description lock
// for as long as the folder lives. The kernel drops the lock however the owner ends (kill -9
// included), so a later run that can take the lock knows the owner is gone and removes what it
// left; a folder whose lock is held, or that has no owner file, is never touched.
#pragma once

#include "platform/reservednames.h"

#include <QString>
#include <memory>
#include <vector>

class TRunTempDir {
public:
  // Makes a new folder (mode 0700) named prefix + six random characters inside parent, and
  // takes its owner lock. isValid tells whether the folder was made.
  TRunTempDir(const QString &parent, const QString &prefix);
  // Removes the folder with everything in it, then lets go of the lock.
  ~TRunTempDir();
  TRunTempDir(const TRunTempDir &) = delete;
  TRunTempDir &operator=(const TRunTempDir &) = delete;

  bool isValid() const { return !path_.isEmpty(); }
  QString path() const { return path_; }
  // Whether the folder carries a held owner lock (false where the file system has no locks:
  // such a folder is left alone by every sweep and goes only with its own run).
  bool Locked() const { return lockFd_ >= 0; }

private:
  QString path_;
  int lockFd_ = -1;
};

// A run's working folder: one in the system's temporary folder, else a
// hidden one inside outputDir. Null when neither can be made.
std::unique_ptr<TRunTempDir> MakeRunTempDir(const QString &outputDir);

struct TSweptTempDir {
  QString Path;
  long long OwnerPid = 0; // as the owner file gave it
};

// Removes, inside dir, every run folder (either name pattern, a real directory of this user)
// whose owner lock can be taken: its owner has died. Returns what was removed.
std::vector<TSweptTempDir> SweepRunTempDirsIn(const QString &dir);

// The sweep before a run that writes into outputDir: the system's temporary folder, outputDir,
// and the folders beside outputDir that carry its name with or without a number "(n)" (an
// earlier run of the same album may have made the unnumbered one, or another number).
std::vector<TSweptTempDir> SweepRunTempDirs(const QString &outputDir);

// Removes the part files (see TOutputFile) in outputDir and the folders beside it that carry its
// name with or without a number, of this user, whose writer has died: its process id, which the
// name carries, names no live process here, and its lock can be taken (the writer may live on
// another machine that shares the folder). Returns what was removed.
std::vector<TSweptTempDir> SweepPartFiles(const QString &outputDir);
// The same in dir alone.
std::vector<TSweptTempDir> SweepPartFilesIn(const QString &dir);
