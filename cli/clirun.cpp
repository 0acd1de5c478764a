// The command-line run from the options to the exit code.
#include "cli/clirun.h"

#include "cli/clireceiver.h"
#include "frontend/cuesource.h"
#include "frontend/shard.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/outputhome.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// batch_ is built from the same manager and receiver, so its notifications reach the receiver's
// tree and output.
TCliRun::TCliRun(const TCliOptions &options, TCliReceiver &receiver, TWaveStreamManager &manager)
    : options_(options), receiver_(receiver), manager_(manager), batch_(manager, receiver) {}

bool TCliRun::Prepare() {
  // The start checks run only when the settings loaded and the listing succeeded.
  return PrepareListing() && CheckStart();
}

bool TCliRun::PrepareListing() {
  return LoadSettings() && ListCueSheets();
}

// The store is chosen from the --ini file first, then from the store letter, then from the
// default. Settings errors go to standard error through ShowError.
bool TCliRun::LoadSettings() {
  TSettings &settings = Settings();
  settings.ShowError = [this](const QString &message) { receiver_.PrintError(message); };
  if (!options_.IniFile.isNull()) {
    const QFileInfo ini(options_.IniFile);
    if (!ini.isFile()) {
      receiver_.PrintError(str::Format(str::_msg_s_CliIniNotFound, {options_.IniFile}));
      return false;
    }
    // The given ini file replaces the registry, and its absolute path is used.
    settings.UseRegistry = false;
    settings.SettingsPath = ini.absoluteFilePath();
  } else if (!options_.Store.isNull()) {
    settings.SelectStore(options_.Store);
  } else {
    settings.SelectDefaultStore();
  }
  try {
    settings.Load();
  } catch (const TError &e) {
    receiver_.PrintError(e.Message);
    return false;
  }
  // Overrides for this run only: the front end never saves the store.
  TSettingsWriteGuard guard(settings.Lock());
  // Each override applies only when given, as told by its null or -1 sentinel. Otherwise the
  // loaded store's value stays.
  if (!options_.LamePath.isNull()) {
    settings.LamePath = options_.LamePath;
  }
  if (!options_.CodePage.isNull()) {
    settings.CueCodePage = options_.CodePage;
  }
  if (options_.Jobs >= 0) {
    settings.ParallelTracks = options_.Jobs;
  }
  if (options_.StallTime >= 0) {
    settings.LameStallTime = options_.StallTime;
  }
  if (options_.TrackCheck >= 0) {
    settings.CheckTrackCRC = options_.TrackCheck != 0;
  }
  if (options_.Update) {
    settings.UpdateMode = true;
  }
  if (options_.Cover >= 0) {
    settings.UseCoverArt = options_.Cover != 0;
  }
  if (options_.CoverSize >= 0) {
    settings.CoverMaxSide = options_.CoverSize;
  }
  if (options_.Mp3Cue >= 0) {
    settings.WriteMP3CueSheet = options_.Mp3Cue != 0;
  }
  if (options_.CopyCover >= 0) {
    settings.CopyCoverArt = options_.CopyCover != 0;
  }
  if (options_.ReplayGain >= 0) {
    settings.ReplayGain = options_.ReplayGain;
  }
  if (options_.HiddenTrack >= 0) {
    settings.HiddenTrackOne = options_.HiddenTrack;
  }
  if (!options_.Shard.isNull()) {
    settings.Shard = options_.Shard;
  }
  return true;
}

bool TCliRun::ListCueSheets() {
  QList<TCueSource> sources;
  if (!options_.Dir.isNull()) {
    // The file source goes after the directory when DirFirst is set, and in front otherwise.
    // "/F:a.cue /D:music" offers the file first.
    sources.append({true, options_.Dir});
  }
  if (!options_.File.isNull()) {
    sources.insert(options_.DirFirst ? sources.size() : 0, {false, options_.File});
  }
  if (sources.isEmpty()) {
    receiver_.PrintError(str::_msg_CliNoInput);
    return false;
  }
  const TWarn warn = [this](const QString &message) { receiver_.PrintError(message); };
  TCueSource source;
  TCueListing listing;
  // The sources reach FirstUsableCueSource in that order. A warning or a failure there has already
  // been printed through warn.
  if (!FirstUsableCueSource(sources, warn, source) || !ListCueSource(source, warn, listing)) {
    return false;
  }
  inputHome_ = listing.HomeDir;
  // Only this run's share of the shelf is listed, logged and summed up.
  const std::optional<TShard> shard = ParseShard(Settings().Read(&TSettings::Shard));
  entries_ = shard ? EntriesOfShard(listing.Entries, *shard) : listing.Entries;
  return true;
}

// An explicit output home must be an existing folder and is made absolute; "--output-home=" is
// refused as empty. The plug-ins are loaded and bound only after the output home is settled.
bool TCliRun::CheckStart() {
  TSettings &settings = Settings();
  try {
    TBatchRun::CheckLamePath();
    if (!options_.OutputHome.isNull()) {
      if (options_.OutputHome.isEmpty()) {
        throw TError(str::_err_OutputHomeDirEmpty);
      }
      if (!QFileInfo(options_.OutputHome).isDir()) {
        throw TError(str::Format(str::_err_s_MakeNoOutputHomeDir, {options_.OutputHome}));
      }
      outputHome_ = QFileInfo(options_.OutputHome).absoluteFilePath();
    } else {
      // Nobody can be asked for a folder here.
      outputHome_ = ChooseOutputHome(settings, inputHome_,
                                     [](const QString &, const QString &) { return QString(); });
    }
    manager_.LoadProgramPlugins();
    manager_.BindAll();
  } catch (const TError &e) {
    receiver_.PrintError(e.Message);
    return false;
  }
  return true;
}

// Each listed entry becomes a file node of the receiver's tree. The completion callback captures
// this, so the run must outlive the batch.
void TCliRun::Start(QObject *context, const std::function<void(int exitCode)> &done) {
  QList<TMakeMP3File> files;
  for (const QString &entry : entries_) {
    files.append({entry, receiver_.Tree.AddFile(entry)});
  }
  batch_.Start(receiver_.Tree, inputHome_, outputHome_, files, context,
               [this, done] { done(RunFinished()); });
}

// The first call stores the result of RequestBreak, so if that reports false, the next call asks
// for a break again instead of aborting.
void TCliRun::RequestBreak() {
  if (!batch_.Running())
    return;
  if (breakRequested_) {
    // The second request: the encoder is ended at once instead of being waited for.
    receiver_.PrintInfo(str::_msg_CliAborting);
    batch_.RequestAbort();
    return;
  }
  // Said once the break has reached every track in work, so what follows the line is its effect.
  breakRequested_ = batch_.RequestBreak();
  receiver_.PrintInfo(str::_msg_CliBreaking);
}

// A break is requested only if none was, and the abort follows in every case.
void TCliRun::RequestEnd(const QString &signalName) {
  if (!batch_.Running())
    return;
  // An end signal is one request, not a second break: it says so in a line of its own.
  receiver_.PrintInfo(str::Format(str::_msg_s_CliEnding, {signalName}));
  if (!breakRequested_)
    breakRequested_ = batch_.RequestBreak();
  batch_.RequestAbort();
}

int TCliRun::RunFinished() {
  // An engine error gives 2; otherwise all sheets succeeding gives 0, and anything else gives 1.
  int code = receiver_.EngineErrorShown() ? CliExitSetup
             : receiver_.AllSucceeded()   ? CliExitOK
                                          : CliExitFailed;
  const QString saved = batch_.Finish(receiver_.Tree, [&](const QString &message) {
    receiver_.PrintError(message);
    // A failure reported while finishing raises 0 to 1 but never lowers a 2.
    code = std::max<int>(code, CliExitFailed);
  });
  if (!saved.isEmpty()) {
    receiver_.PrintInfo(str::Format(str::_msg_s_CliLogSaved, {saved}));
  }
  return code;
}
