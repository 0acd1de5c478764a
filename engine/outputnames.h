// TOutputNames: the one place where a batch takes the names it writes. Every MP3 name a track
// chooses is reserved here for the whole batch, so tracks in work at the same time (of one cue
// sheet or of several that share an output directory) never choose one name twice, and the files
// come out the same whatever the number of tracks in work. Output directories are made here with
// mkdir, numbered on the spot when another run took the name first. A name that someone outside
// the batch takes between the choice and the placement is never replaced: the track takes the
// next free number instead.
#pragma once

#include "naming/numbering.h"
#include "naming/outputdir.h"

#include <QHash>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

class TOutputNames {
public:
  // A reserved name: the path and the order in which it was reserved.
  struct TTicket {
    QString Path;
    std::uint64_t Order = 0;
    bool Valid() const { return Order != 0; }
  };

  // Makes the directory outputHome + separator + dirName. Numbered ("(1)", "(2)", ...) when
  // addSuffixOnExistDir is set and the name is taken; numbered names are made with mkdir, which
  // fails when anything stands there, so two runs never share one. Without numbering an existing
  // directory is used as it is. TError (_err_s_MakeCreateDirError) when it cannot be made.
  TOutputDir MakeDir(const QString &outputHome, const QString &dirName, bool addSuffixOnExistDir);

  // Reserves the name that choose gives, choose being called with what counts as taken now
  // (reserved in this batch, or on the disk) while no other track chooses.
  TTicket Reserve(const std::function<QString(const TPathTaken &taken)> &choose);

  // Waits until every track that reserved the same path before ticket has released it, so that
  // of several tracks replacing one name the last in track order stays, as one at a time.
  void WaitTurn(const TTicket &ticket);

  // The reservation ends (the file was placed, or the track failed).
  void Release(const TTicket &ticket);

private:
  bool TakenLocked(const QString &path) const;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  // Path -> the orders of its live reservations.
  QHash<QString, std::set<std::uint64_t>> reserved_;
  std::uint64_t next_ = 1;
};
