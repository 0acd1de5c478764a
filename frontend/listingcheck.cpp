// Checking listed cue sheets; see listingcheck.h.
#include "frontend/listingcheck.h"

#include "cuesheet/cuesheet.h"
#include "engine/trackinput.h"
#include "messages/error.h"
#include "messages/str.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

namespace {

// What reading a sheet came to: the reader's error (empty: none) and the lines it said.
struct TReading {
  QString Error;
  QStringList Said;
};

TReading ReadSheet(TCueSheet &sheet, const QString &cuePath, bool readAudio) {
  TReading reading;
  sheet.ReadAudio = readAudio;
  sheet.OnMessage = [&](TCueSheet &, int, int kind, const QString &name, const QString &) {
    if (kind == cmkError || kind == cmkNote)
      reading.Said << name;
  };
  try {
    sheet.LoadFromFile(cuePath);
  } catch (const TError &e) {
    reading.Error = e.Message;
  } catch (const std::exception &e) {
    reading.Error = QString::fromLocal8Bit(e.what());
  }
  return reading;
}

} // namespace

QString SheetListingProblem(TWaveStreamManager &manager, const QString &cuePath) {
  if (!QFileInfo(cuePath).isFile())
    return str::_txt_CliCueMissing;
  // The text first: a sheet the reader rejects says why in what it says while reading, and the
  // error that ends the reading only where. Read again with its audio, only what the reader says
  // beyond the text is about the audio.
  TCueSheet text(&manager);
  const TReading textReading = ReadSheet(text, cuePath, false);
  if (!textReading.Error.isEmpty())
    return QStringList(QStringList{textReading.Error} + textReading.Said).join(u'\n');
  TCueSheet sheet(&manager);
  const TReading reading = ReadSheet(sheet, cuePath, true);
  if (!reading.Error.isEmpty()) {
    QStringList lines{reading.Error};
    lines += reading.Said.mid(textReading.Said.size());
    return lines.join(u'\n');
  }
  try {
    TTrackInput::CheckReadable(manager, SheetAudioFiles(sheet));
  } catch (const TError &e) {
    return e.Message;
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  }
  return QString();
}

TListingCheck::TListingCheck(TWaveStreamManager &manager, QObject *parent)
    : QObject(parent), manager_(manager), thread_([this] { Work(); }) {}

TListingCheck::~TListingCheck() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void TListingCheck::Check(const QString &entry, const QString &cuePath) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back({generation_, entry, cuePath});
    ++unanswered_;
  }
  wake_.notify_all();
}

void TListingCheck::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  queue_.clear();
  answers_.clear();
  ++generation_;
  unanswered_ = 0;
}

bool TListingCheck::Idle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return unanswered_ == 0;
}

void TListingCheck::Work() {
  for (;;) {
    TItem item;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_)
        return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    item.Path = SheetListingProblem(manager_, item.Path);
    {
      std::lock_guard<std::mutex> guard(lock_);
      answers_.push_back(std::move(item));
    }
    // Qt drops the call with the object's other queued calls once the object has gone.
    QMetaObject::invokeMethod(this, &TListingCheck::DeliverAnswers, Qt::QueuedConnection);
  }
}

void TListingCheck::DeliverAnswers() {
  for (;;) {
    TItem answer;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (answers_.empty())
        return;
      answer = std::move(answers_.front());
      answers_.pop_front();
      if (answer.Generation != generation_)
        continue;
      --unanswered_;
    }
    if (OnChecked)
      OnChecked(answer.Entry, answer.Path);
  }
}
