// Starting, breaking and ending a batch.
#include "frontend/batchrun.h"

#include "crc/crctable.h"
#include "frontend/shard.h"
#include "log/logfile.h"
#include "log/logtree.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/handover.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QFileInfo>

TBatchRun::TBatchRun(TWaveStreamManager &manager, TEngineNotify &receiver)
    : manager_(manager), receiver_(receiver) {}

void TBatchRun::CheckLamePath() {
  const QString lamePath = Settings().Read(&TSettings::LamePath);
  if (lamePath.isEmpty())
    throw TError(str::_err_NoLamePath);
  const QFileInfo lame(lamePath);
  if (!lame.isFile() || !lame.isExecutable())
    throw TError(str::Format(str::_msg_s_CliLameNotFound, {lamePath}));
}

void TBatchRun::Start(TLogTree &tree, const QString &inputHome, const QString &outputHome,
                      const QList<TMakeMP3File> &files, QObject *context,
                      const std::function<void()> &finished) {
  manager_.BindAll();
  BuildCrcTable();
  std::lock_guard<std::mutex> lock(runLock_);
  batch_ = new TMakeMP3(&manager_, &receiver_);
  batch_->InputHomeDir = inputHome;
  batch_->OutputHomeDir = outputHome;
  // A share of the shelf (Shard) takes only its sheets; a setting that names none takes all.
  const std::optional<TShard> shard = ParseShard(Settings().Read(&TSettings::Shard));
  QList<TMakeMP3File> taken;
  for (const TMakeMP3File &file : files)
    if (!shard || ShardOf(file.RelativePath, shard->Count) == shard->Index)
      taken << file;
  batch_->Files = taken;
  tree.LogPresent = !taken.isEmpty();
  tree.LogAutoExpand = Settings().Read(&TSettings::LogAutoExpand);
  QObject::connect(batch_, &QThread::finished, context, finished);
  running_ = true;
  batch_->start();
}

bool TBatchRun::Running() {
  std::lock_guard<std::mutex> lock(runLock_);
  return running_;
}

bool TBatchRun::RequestBreak() {
  std::lock_guard<std::mutex> lock(runLock_);
  if (!running_ || batch_.isNull())
    return false;
  batch_->RequestBreak();
  return true;
}

bool TBatchRun::RequestAbort() {
  std::lock_guard<std::mutex> lock(runLock_);
  if (!running_ || batch_.isNull())
    return false;
  batch_->RequestAbort();
  return true;
}

QString TBatchRun::Finish(TLogTree &tree,
                          const std::function<void(const QString &message)> &saveError) {
  {
    std::lock_guard<std::mutex> lock(runLock_);
    // finished is sent from the batch thread before it has let go of its event dispatcher and
    // thread data; waiting here means no thread of the run is still tearing down when the
    // front end goes on (or the program exits right after the run).
    if (!batch_.isNull())
      JoinThread(*batch_);
    batch_ = nullptr;
    running_ = false;
  }
  tree.EndTime = QDateTime::currentDateTime();
  bool autoSave;
  QString logDir;
  {
    TSettingsReadGuard guard(Settings().Lock());
    autoSave = Settings().LogAutoSave;
    logDir = Settings().LogDirName;
  }
  QString saved;
  if (autoSave) {
    try {
      saved = SaveLog(tree, logDir);
    } catch (const TError &e) {
      saveError(e.Message);
    }
  }
  FreeCrcTable();
  return saved;
}
