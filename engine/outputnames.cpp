// The batch's names; see outputnames.h.
#include "engine/outputnames.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace {

// How often a numbered directory is tried again when others keep taking the chosen number.
constexpr int kDirAttempts = 1000;

// mkdir fails with EEXIST when anything already stands at path, which is how the loop below
// notices that another run took the name; the process umask narrows 0777.
bool MakeOneDir(const QString &path) {
  return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

} // namespace

TOutputDir TOutputNames::MakeDir(const QString &outputHome, const QString &dirName,
                                 bool addSuffixOnExistDir) {
  // Without numbering no name is reserved here; MakeOutputDir does the whole job.
  if (!addSuffixOnExistDir) {
    return MakeOutputDir(outputHome, dirName, false);
  }
  TOutputDir result;
  const QString plain = OutputDirPath(outputHome, dirName, false, PathIsTaken);
  const auto fail = [](const QString &path) {
    return TError(str::Format(str::_err_s_MakeCreateDirError, {path}));
  };
  // The parent is made first, so a failing mkdir below concerns the name itself, not a missing
  // folder above it.
  const QString parent = QFileInfo(plain).path();
  if (!QDir().mkpath(parent)) {
    throw fail(plain);
  }
  // Under the lock no track reserves meanwhile. Each attempt chooses again, skipping paths
  // reserved in the batch or on disk, so a number someone took moves on to the next; after
  // kDirAttempts the plain path is reported.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int attempt = 0; attempt < kDirAttempts; ++attempt) {
    const QString path = OutputDirPath(outputHome, dirName, true,
                                       [this](const QString &p) { return TakenLocked(p); });
    if (MakeOneDir(path)) {
      result.Path = path;
      result.Created = true;
      return result;
    }
    if (errno != EEXIST) {
      throw fail(path);
    }
    // Another run made it between the look and the mkdir: the next number.
  }
  throw fail(plain);
}

bool TOutputNames::TakenLocked(const QString &path) const {
  return reserved_.contains(path) || PathIsTaken(path);
}

TOutputNames::TTicket
TOutputNames::Reserve(const std::function<QString(const TPathTaken &taken)> &choose) {
  std::lock_guard<std::mutex> lock(mutex_);
  TTicket ticket;
  ticket.Path = choose([this](const QString &p) { return TakenLocked(p); });
  // Orders count from 1, so a default ticket (Order 0) is not valid and Release ignores it.
  ticket.Order = next_++;
  reserved_[ticket.Path].insert(ticket.Order);
  return ticket;
}

void TOutputNames::WaitTurn(const TTicket &ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  // With live orders {3, 5} on a path, ticket 5 waits until 3 is released, while ticket 3 goes on
  // at once.
  released_.wait(lock, [&] {
    const auto it = reserved_.constFind(ticket.Path);
    return it == reserved_.constEnd() || it->empty() || *it->begin() >= ticket.Order;
  });
}

void TOutputNames::Release(const TTicket &ticket) {
  if (!ticket.Valid()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = reserved_.find(ticket.Path);
    if (it != reserved_.end()) {
      it->erase(ticket.Order);
      if (it->empty()) {
        reserved_.erase(it);
      }
    }
  }
  // Every waiter is woken because each waits on its own path and checks it again.
  released_.notify_all();
}
