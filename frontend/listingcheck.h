// Reading the cue sheets of the list as a run would before its first track, off the window's
// thread: a sheet the reader rejects, whose audio file is missing or that no plug-in reads is
// known as soon as it is listed, not only once a run reaches it.
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TWaveStreamManager;

// The first thing that would stop a run on the cue sheet at cuePath before any of its tracks:
// the reader's error with what it said while reading under it (a line each), or the error of the
// first audio file that cannot be opened. Empty when there is none.
// Safe on any thread while the manager's plug-ins stay loaded.
QString SheetListingProblem(TWaveStreamManager &manager, const QString &cuePath);

// One thread that works through the sheets it is given, in order, and answers each on the
// thread that owns this object. Clear and the destructor drop what has not been answered yet.
class TListingCheck : public QObject {
public:
  explicit TListingCheck(TWaveStreamManager &manager, QObject *parent = nullptr);
  // Waits for the sheet being read (never for the queue); nothing is answered afterwards.
  ~TListingCheck() override;
  TListingCheck(const TListingCheck &) = delete;
  TListingCheck &operator=(const TListingCheck &) = delete;

  // Queues the sheet entry (as the list names it) at the absolute path cuePath.
  void Check(const QString &entry, const QString &cuePath);
  // Forgets every sheet queued so far and every answer still on its way.
  void Clear();
  // Whether every sheet queued since the last Clear has been answered.
  bool Idle() const;

  // Called on the owner's thread with the entry and its problem (empty: none).
  std::function<void(const QString &entry, const QString &problem)> OnChecked;

private:
  struct TItem {
    quint64 Generation = 0;
    QString Entry;
    QString Path; // the sheet's path; its problem once answered
  };
  void Work();
  // On the owner's thread: hands every answer waiting to OnChecked.
  void DeliverAnswers();

  TWaveStreamManager &manager_;
  mutable std::mutex lock_; // around everything below but thread_
  std::condition_variable wake_;
  std::deque<TItem> queue_;
  // Answered and not yet delivered. Answers go through here, not through a closure in Qt's event
  // queue, so that the thread sanitizer sees the hand-over.
  std::deque<TItem> answers_;
  quint64 generation_ = 0;
  int unanswered_ = 0; // queued in this generation and not yet answered on the owner's thread
  bool stopping_ = false;
  std::thread thread_;
};
