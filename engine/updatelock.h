// TUpdateLocks: one update run at a time in an output folder. A sheet converted in update mode
// holds the lock of its output folder (an open-file-description lock on the reserved lock file
// there) for its whole life, from before its tracks are examined until its last file is placed;
// a sheet of another process that finds the lock held passes by. The kernel (or the NFS lock
// manager) frees the lock however its holder ends. Sheets of one batch that share a folder share
// its lock. The holder removes the lock file when it lets go; a taker checks that the file it
// locked is still the one under the name, so a lock never lives on a removed file.
#pragma once

#include "platform/fileid.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>

class TUpdateLocks {
public:
  struct TTake {
    // Held while it lives (null when the folder's lock could not be used at all: a file system
    // without locks, or a folder where the lock file cannot be made; the sheet then goes on
    // without it).
    std::shared_ptr<void> Hold;
    // Another process holds the folder's lock.
    bool Busy = false;
  };

  TTake Take(const QString &outputDir);

private:
  std::mutex mutex_;
  std::map<TFileId, std::weak_ptr<void>> held_;
};

// Whether another process holds outputDir's update lock now. Makes nothing: a folder without the
// lock file, or whose lock file nobody holds (its holder died), is not claimed.
bool UpdateFolderClaimed(const QString &outputDir);
