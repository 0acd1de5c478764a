// The main window: building it, its actions and their enabling, listing, dropping, starting,
// breaking and ending a run, closing.
#include "ui/formmain.h"

#include "frontend/cuesource.h"
#include "frontend/droplisting.h"
#include "frontend/listingcheck.h"
#include "frontend/runsummary.h"
#include "log/logfile.h"
#include "macros/catalogue.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "shared/specialfolder.h"
#include "ui/actionbutton.h"
#include "ui/commandline.h"
#include "ui/config/dlgconfig.h"
#include "ui/dlgcueinfo.h"
#include "ui/dlgplugin.h"
#include "ui/dlgshutdown.h"
#include "ui/droppanel.h"
#include "ui/formreceiver.h"
#include "ui/formtexts.h"
#include "ui/logmodel.h"
#include "ui/programicon.h"
#include "ui/runoutcome.h"
#include "ui/stateimages.h"
#include "ui/systemactions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

// The action is a child of owner, so owner deletes it; the tooltip falls back to the caption when
// the hint is empty, so a hover never shows a blank tip.
QAction *MakeAction(QObject *owner, const formtext::TActionText &text) {
  auto *action = new QAction(text.Caption, owner);
  action->setObjectName(QLatin1String(text.Name));
  action->setStatusTip(text.Hint);
  action->setToolTip(text.Hint.isEmpty() ? text.Caption : text.Hint);
  return action;
}

// Makes a settings file named on the command line ready: created empty when it does not exist
// yet (in a directory that does). The message of what stands in the way, or an empty text.
QString PrepareIniFile(const QFileInfo &ini) {
  const QString path = ini.filePath();
  // A dangling symbolic link reports exists() false but isSymLink() true, so it lands here and,
  // since isFile() follows the link, is reported unreadable rather than created through.
  if (ini.exists() || ini.isSymLink()) {
    QFile file(ini.absoluteFilePath());
    if (!ini.isFile() || !file.open(QIODevice::ReadOnly))
      return str::Format(str::_msg_s_IniUnreadable, {path});
    return QString();
  }
  if (!QFileInfo(ini.absolutePath()).isDir())
    return str::Format(str::_msg_s_IniDirMissing, {path});
  QFile file(ini.absoluteFilePath());
  // NewOnly makes the open fail when the file has appeared in the meantime, so an existing file is
  // never truncated to empty.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return str::Format(str::_msg_s_IniNotCreated, {path});
  return QString();
}

} // namespace

TFormMain::TFormMain(TSystemActions &system, QWidget *parent)
    : QMainWindow(parent), system_(system) {
  CheckSystemMacroTables();
  // Order matters: batch_ and listingCheck_ hold references to manager_ and receiver_, so those
  // two must exist first.
  manager_ = std::make_unique<TWaveStreamManager>();
  receiver_ = std::make_unique<TFormMainReceiver>(*this);
  batch_ = std::make_unique<TBatchRun>(*manager_, *receiver_);
  listingCheck_ = std::make_unique<TListingCheck>(*manager_);
  // Every listed entry whose text equals entry gets the problem, by a scan over the whole list, so
  // duplicate entries are all flagged.
  listingCheck_->OnChecked = [this](const QString &entry, const QString &problem) {
    for (int i = 0; i < Tree.Count(); ++i)
      if (Tree.Item(i)->Text() == entry)
        Tree.SetProblem(Tree.Item(i), problem);
  };
  // Public, so it can be replaced; QFileDialog returns an empty string when the user cancels,
  // which every caller treats as no choice.
  ChooseFolder = [this](const QString &caption, const QString &startDir) {
    return QFileDialog::getExistingDirectory(this, caption, startDir);
  };
  // Runs last because its steps use manager_ and the members built above.
  FormCreate();
}

TFormMain::~TFormMain() {
  // Set before waiting, so a RunFinished that arrives during the wait below skips the beep and the
  // shutdown question.
  closing_ = true;
  // Detached first so that a settings error raised from here on never calls into a window being
  // destroyed.
  Settings().ShowError = nullptr;
  if (batch_->RequestBreak()) {
    // The batch thread ends once its encoder has; its reports keep arriving until then.
    while (Running())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Taken off the view before it is deleted, so the view never holds a deleted model.
  FFileList->setModel(nullptr);
  delete model_; // it listens to Tree, which goes before the window's children do
  model_ = nullptr;
}

void TFormMain::FormCreate() {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(formtext::MainCaption);
  // Every window of the program (and the settings dialog's about page) takes it from here.
  QApplication::setWindowIcon(ProgramIcon());
  setWindowIcon(ProgramIcon());
  setMinimumSize(640, 480);
  resize(800, 600);
  // Actions come first because the menu and the layout both take the act pointers; BuildLayout
  // makes pnlDropTarget and btnExecute, which UpdateActions uses, so it must come before the try.
  BuildActions();
  BuildMenu();
  BuildLayout();
  // A failure here shows an error box instead of leaving the constructor, so the window is still
  // built without plug-ins.
  try {
    UpdateActions();
    manager_->LoadProgramPlugins();
  } catch (const TError &e) {
    ShowError(e.Message);
  } catch (const std::exception &e) {
    ShowError(QString::fromLocal8Bit(e.what()));
  }
}

void TFormMain::BuildActions() {
  actSelectDir = MakeAction(this, formtext::SelectDir);
  actExecute = MakeAction(this, formtext::Execute);
  actBreak = MakeAction(this, formtext::Break);
  actClearList = MakeAction(this, formtext::ClearList);
  actSelectAll = MakeAction(this, formtext::SelectAll);
  actSelectClear = MakeAction(this, formtext::SelectClear);
  actLogClear = MakeAction(this, formtext::LogClear);
  actLogSave = MakeAction(this, formtext::LogSave);
  actConfig = MakeAction(this, formtext::Config);
  actPlugin = MakeAction(this, formtext::Plugin);
  actExit = MakeAction(this, formtext::Exit);
  actShowProgress = MakeAction(this, formtext::ShowProgress);
  // An application-wide shortcut, so Alt+F4 closes the program while another of its windows has
  // the focus.
  actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  actExit->setShortcutContext(Qt::ApplicationShortcut);
  // Added to the window too: a shortcut only works on an action added to a visible widget, and the
  // menu bar starts hidden.
  addActions({actSelectDir, actExecute, actBreak, actClearList, actSelectAll, actSelectClear,
              actLogClear, actLogSave, actConfig, actPlugin, actExit, actShowProgress});
  connect(actShowProgress, &QAction::triggered, this, &TFormMain::ShowProgressWindow);

  connect(actSelectDir, &QAction::triggered, this, &TFormMain::actSelectDirExecute);
  connect(actExecute, &QAction::triggered, this, &TFormMain::actExecuteExecute);
  connect(actBreak, &QAction::triggered, this, &TFormMain::actBreakExecute);
  connect(actClearList, &QAction::triggered, this, &TFormMain::actClearListExecute);
  connect(actSelectAll, &QAction::triggered, this, [this] { SetAllChecks(LogImageChecked); });
  connect(actSelectClear, &QAction::triggered, this, [this] { SetAllChecks(LogImageUnchecked); });
  connect(actLogClear, &QAction::triggered, this, &TFormMain::ClearLog);
  connect(actLogSave, &QAction::triggered, this, &TFormMain::SaveLog);
  // The dialog may change the log folder (which decides actLogSave) and ShowMenu, so both are read
  // again after it.
  connect(actConfig, &QAction::triggered, this, [this] {
    OpenConfigDialog();
    UpdateActions();
    ShowMenuBySetting();
  });
  connect(actPlugin, &QAction::triggered, this, &TFormMain::actPluginExecute);
  // close() goes through closeEvent, which refuses while a run is going.
  connect(actExit, &QAction::triggered, this, &QWidget::close);
}

void TFormMain::BuildMenu() {
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  QMenu *file = bar->addMenu(formtext::MenuFile);
  file->addActions({actSelectDir, actExecute, actBreak, actShowProgress});
  file->addSeparator();
  file->addActions({actConfig, actPlugin});
  file->addSeparator();
  file->addAction(actExit);
  QMenu *edit = bar->addMenu(formtext::MenuEdit);
  edit->addAction(actClearList);
  edit->addSeparator();
  edit->addActions({actSelectAll, actSelectClear});
  QMenu *log = bar->addMenu(formtext::MenuLog);
  log->addActions({actLogClear, actLogSave});
  bar->setVisible(false); // until the settings say ShowMenu
}

void TFormMain::BuildLayout() {
  auto *client = new QWidget(this);
  setCentralWidget(client);

  auto *pnlInfo = new QWidget(client);
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  auto *homeLabel = new QLabel(formtext::HomeDirLabel, pnlInfo);
  homeLabel->setObjectName(QStringLiteral("ledHomeDirLabel"));
  ledHomeDir = new QLineEdit(pnlInfo);
  ledHomeDir->setObjectName(QStringLiteral("ledHomeDir"));
  ledHomeDir->setReadOnly(true);
  homeLabel->setBuddy(ledHomeDir);
  auto *infoLayout = new QHBoxLayout(pnlInfo);
  infoLayout->setContentsMargins(8, 6, 8, 4);
  infoLayout->addWidget(homeLabel);
  infoLayout->addWidget(ledHomeDir, 1);

  auto *pnlControl = new QWidget(client);
  pnlControl->setObjectName(QStringLiteral("pnlControl"));
  pnlControl->setFixedWidth(136);
  auto *pnlButtons = new QWidget(pnlControl);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto *buttonLayout = new QVBoxLayout(pnlButtons);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  buttonLayout->setSpacing(4);
  // actBreak has no button of its own: btnExecute is switched to it while a run goes and back when
  // it ends.
  const std::pair<const char *, QAction *> buttons[] = {
      {"btnSelectDir", actSelectDir},     {"btnExecute", actExecute},
      {"btnClearList", actClearList},     {"btnSelectAll", actSelectAll},
      {"btnSelectClear", actSelectClear}, {"btnLogClear", actLogClear},
      {"btnLogSave", actLogSave},         {"btnConfig", actConfig},
      {"btnPlugin", actPlugin},           {"btnExit", actExit}};
  for (const auto &[name, action] : buttons) {
    auto *button = new TActionButton(name, action, pnlButtons);
    buttonLayout->addWidget(button);
    if (action == actExecute)
      btnExecute = button;
  }
  pnlDropTarget = new TDropPanel(pnlControl);
  pnlDropTarget->OnDrop = [this](const QStringList &paths) { HandleDrop(paths); };
  auto *controlLayout = new QVBoxLayout(pnlControl);
  controlLayout->setContentsMargins(8, 4, 4, 8);
  controlLayout->addWidget(pnlButtons);
  controlLayout->addWidget(pnlDropTarget, 1);

  auto *pnlMain = new QWidget(client);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  FFileList = new QTreeView(pnlMain);
  FFileList->setObjectName(QStringLiteral("FFileList"));
  FFileList->setHeaderHidden(true);
  FFileList->setRootIsDecorated(false);
  FFileList->setIndentation(32);
  FFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FFileList->setUniformRowHeights(true);
  FFileList->setIconSize(QSize(16, 16));
  FFileList->setStatusTip(formtext::FileListHint);
  FFileList->setToolTip(formtext::FileListHint);
  // The model reads Tree and has this window as parent; expansion is kept in both directions,
  // model to view and view to Tree.
  model_ = new TLogTreeModel(Tree, MakeStateImages(), this);
  FFileList->setModel(model_);
  FFileList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FFileList->header()->setStretchLastSection(false);
  connect(
      model_, &TLogTreeModel::ExpandedChanged, FFileList,
      [this](const QModelIndex &index, bool expanded) { FFileList->setExpanded(index, expanded); });
  connect(FFileList, &QTreeView::expanded, this,
          [this](const QModelIndex &index) { Tree.SetExpanded(model_->NodeOf(index), true); });
  connect(FFileList, &QTreeView::collapsed, this,
          [this](const QModelIndex &index) { Tree.SetExpanded(model_->NodeOf(index), false); });
  // Mouse presses reach the viewport, key presses the view itself, so both carry the filter.
  FFileList->viewport()->installEventFilter(this);
  FFileList->installEventFilter(this);
  // Only a top-level row in the converting state opens the progress window; other double-clicks do
  // nothing here.
  connect(FFileList, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
    const TLogNode *node = model_->NodeOf(index);
    if (node != nullptr && node->Level() == 0 && node->StateIndex() == LogImageConverting)
      ShowProgressWindow();
  });
  chkShutdown = new QCheckBox(formtext::ShutdownCheck, pnlMain);
  chkShutdown->setObjectName(QStringLiteral("chkShutdown"));
  auto *mainLayout = new QVBoxLayout(pnlMain);
  mainLayout->setContentsMargins(4, 4, 8, 4);
  mainLayout->addWidget(FFileList, 1);
  mainLayout->addWidget(chkShutdown);

  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(pnlControl);
  body->addWidget(pnlMain, 1);
  auto *layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlInfo);
  layout->addLayout(body, 1);

  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  // What the last run did stays in the status bar; the hints show over it while they last.
  lblRunSummary = new QLabel(statusBar());
  lblRunSummary->setObjectName(QStringLiteral("lblRunSummary"));
  statusBar()->addWidget(lblRunSummary, 1);
  statusBar()->setSizeGripEnabled(true);
}

void TFormMain::ProcessCommandLine(const QStringList &args) {
  const TWindowOptions options = ParseWindowCommandLine(args);
  const TWarn warn = [this](const QString &message) {
    QMessageBox::warning(this, formtext::ApplicationTitle, message);
  };
  TCueSource source;
  // True when one of the /D or /F sources can be listed; each unusable one is reported through
  // warn.
  const bool listSource = FirstUsableCueSource(options.Sources, warn, source);

  TSettings &settings = Settings();
  // From here on, settings errors show in the same box as every other error.
  settings.ShowError = [this](const QString &message) { ShowError(message); };
  if (!options.IniFile.isNull()) {
    // The named file is the store, whatever happens: settings never go anywhere else.
    const QFileInfo ini(options.IniFile);
    if (const QString problem = PrepareIniFile(ini); !problem.isEmpty())
      warn(problem);
    settings.UseRegistry = false;
    settings.SettingsPath = ini.absoluteFilePath();
  } else if (!options.Store.isNull()) {
    settings.SelectStore(options.Store);
  } else {
    settings.SelectDefaultStore();
  }
  // Starts from the window's present size and position, in the struct's order width, height, top
  // (y), left (x).
  TWindowGeometry geometry{width(), height(), y(), x()};
  try {
    settings.Load(&geometry);
  } catch (const TError &e) {
    ShowError(e.Message);
  }
  // A size is applied only when both sides are positive; the position is always applied.
  if (geometry.Width > 0 && geometry.Height > 0)
    resize(geometry.Width, geometry.Height);
  move(geometry.Left, geometry.Top);
  ShowMenuBySetting();

  // A usable cue source wins over plain paths, which go through the same rules as a drop.
  if (listSource) {
    TCueListing listing;
    if (ListCueSource(source, warn, listing)) {
      SetHomeDir(listing.HomeDir);
      for (const QString &entry : listing.Entries)
        AddCueEntry(entry);
      CheckListedSheets();
    }
  } else if (!options.Paths.isEmpty()) {
    HandleDrop(options.Paths);
  }
  UpdateActions();
  // The zero-delay timer defers the start until the event loop runs; the action is checked again
  // then because its enabling may have changed.
  if (options.AutoStart && Tree.Count() > 0)
    QTimer::singleShot(0, this, [this] {
      if (actExecute->isEnabled())
        actExecute->trigger();
    });
}

void TFormMain::ShowMenuBySetting() {
  const bool show = Settings().Read(&TSettings::ShowMenu);
  menuBar()->setVisible(show);
}

bool TFormMain::Running() {
  return batch_->Running();
}

void TFormMain::UpdateActions() {
  const bool running = Running();
  // Example: after a run whose log is shown, Execute and the select actions are off while Clear
  // list and Clear log are on, until the log is cleared.
  const bool hasNodes = Tree.Count() > 0;
  const bool log = Tree.LogPresent;
  const QString logDir = Settings().Read(&TSettings::LogDirName);
  actExecute->setEnabled(!running && hasNodes && !log);
  actBreak->setEnabled(running);
  actShowProgress->setEnabled(running);
  for (QAction *action : {actExit, actConfig, actPlugin, actSelectDir})
    action->setEnabled(!running);
  actSelectAll->setEnabled(!running && hasNodes && !log);
  actSelectClear->setEnabled(!running && hasNodes && !log);
  actClearList->setEnabled(!running && hasNodes);
  actLogClear->setEnabled(!running && log);
  // Saving needs a run-free log and a configured folder that exists now.
  const bool logDirUsable = !logDir.isEmpty() && QFileInfo(logDir).isDir();
  actLogSave->setEnabled(actLogClear->isEnabled() && logDirUsable);
  // The hint says why saving is off when the log folder is the reason.
  const QString saveHint = logDirUsable ? formtext::LogSave.Hint : formtext::LogSaveNoDirHint;
  actLogSave->setStatusTip(saveHint);
  actLogSave->setToolTip(saveHint);
  // Drops are refused for the whole run.
  pnlDropTarget->setAcceptDrops(!running);
}

QString TFormMain::GetHomeDir() {
  // A home that has vanished is cleared here as a side effect, so callers see an empty text.
  if (!ledHomeDir->text().isEmpty() && !QFileInfo(ledHomeDir->text()).isDir())
    ledHomeDir->clear();
  return ledHomeDir->text();
}

void TFormMain::SetHomeDir(const QString &dir) {
  if (!dir.isEmpty() && QFileInfo(dir).isDir())
    ledHomeDir->setText(dir);
  else
    ledHomeDir->clear();
}

TLogNode *TFormMain::AddCueEntry(const QString &relativePath) {
  // New entries start checked, so a fresh list runs everything unless the user unchecks it.
  return Tree.AddFile(relativePath, LogImageChecked);
}

void TFormMain::EmptyList() {
  // Pending checks go with the entries, as does the last run's summary; the home edit is left as
  // it is.
  listingCheck_->Clear();
  Tree.Clear();
  lblRunSummary->clear();
}

void TFormMain::CheckListedSheets() {
  listingCheck_->Clear();
  const QString home = ledHomeDir->text();
  // Without a home no path can be built, so nothing is checked.
  if (home.isEmpty())
    return;
  // Each entry is read at home joined with its text, e.g. home "/music" and entry "a/b.cue" give
  // "/music/a/b.cue".
  for (int i = 0; i < Tree.Count(); ++i)
    listingCheck_->Check(Tree.Item(i)->Text(), QDir(home).filePath(Tree.Item(i)->Text()));
}

void TFormMain::HandleDrop(const QStringList &paths) {
  // Mirrors the drop panel's refusal, for paths that come from the command line.
  if (Running())
    return;
  const bool homeOnSingleDir = Settings().Read(&TSettings::SetHomeOnSingleDirDrag);
  const TDropListing listing = ListDroppedPaths(paths, homeOnSingleDir);
  const QString notTakenText =
      listing.NotTaken.isEmpty()
          ? QString()
          : formtext::DropNotTaken.arg(listing.NotTaken.join(formtext::DropNotTakenSeparator));
  // A drop that gives nothing to list leaves the list, its log and the home as they were.
  if (listing.Entries.isEmpty()) {
    if (!notTakenText.isEmpty())
      statusBar()->showMessage(notTakenText);
    return;
  }
  // The home is cleared before the list, and set again only once entries were added.
  SetHomeDir(QString());
  EmptyList();
  for (const QString &entry : listing.Entries)
    AddCueEntry(entry);
  if (Tree.Count() > 0)
    SetHomeDir(listing.HomeDir);
  CheckListedSheets();
  // A drop that lists something replaces any earlier message: the not-taken notice, or none.
  if (notTakenText.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(notTakenText);
  UpdateActions();
}

void TFormMain::actExecuteExecute() {
  if (Running())
    return;
  try {
    // Raises TError when the encoder cannot be used, shown by the catch below before anything
    // starts.
    TBatchRun::CheckLamePath();
    QList<TMakeMP3File> files;
    for (int i = 0; i < Tree.Count(); ++i)
      if (Tree.Item(i)->StateIndex() == LogImageChecked)
        files.append({Tree.Item(i)->Text(), Tree.Item(i)});
    if (files.isEmpty())
      throw TError(str::_err_MakeNoFile);
    const QString home = GetHomeDir();
    // A home that has vanished ends the command without a message; GetHomeDir has already emptied
    // the edit.
    if (home.isEmpty())
      return;
    // May ask for a folder through ChooseFolder, depending on the settings.
    const QString outputHome = ChooseOutputHome(Settings(), home, ChooseFolder);
    // Reset before the start, so a break noted in the previous run does not mark this one's
    // sheets.
    receiver_->BeginRun();
    lblRunSummary->clear();
    batch_->Start(Tree, home, outputHome, files, this, [this] { RunFinished(); });
    statusBar()->clearMessage();
  } catch (const TError &e) {
    ShowError(e.Message);
    return;
  }
  // Running() is now true, so Break and Show progress are enabled and the others off; the execute
  // button then turns into Break.
  UpdateActions();
  btnExecute->SetAction(actBreak);
}

void TFormMain::ShowProgressWindow() {
  if (TDlgCueInfo *dialog = receiver_->ProgressDialog()) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  }
}

void TFormMain::actBreakExecute() {
  // NoteBreak only when the break was taken, so sheets are marked broken off only for a run that
  // was actually going.
  if (batch_->RequestBreak())
    receiver_->NoteBreak();
}

void TFormMain::RunFinished() {
  // Finish returns the path of the saved log, or empty when none was written.
  const QString saved =
      batch_->Finish(Tree, [this](const QString &message) { ShowError(message); });
  const TRunTotals run = RunTotals(SummariseRun(Tree, *receiver_));
  lblRunSummary->setText(RunSummaryText(run));
  ShowLogSaved(saved);
  if (run.Update) {
    statusBar()->showMessage(
        str::Format(str::_fmt_ddd_UpdateTotals, {run.Kept, run.Converted, run.Replaced}));
  }
  UpdateActions();
  btnExecute->SetAction(actExecute);
  // QuitBySignal left the closing to this point, once the batch has ended.
  if (quitting_) {
    close();
    QCoreApplication::quit();
    return;
  }
  // The destructor is waiting for this end: no beep, no shutdown question.
  if (closing_)
    return;
  system_.Beep();
  if (chkShutdown->isChecked())
    AskShutdown(system_, this);
}

void TFormMain::actSelectDirExecute() {
  QString start = GetHomeDir();
  if (start.isEmpty())
    start = GetSpecialFolderPath(this, CSIDL_PERSONAL) + QDir::separator();
  const QString dir = ChooseFolder(str::_txt_InputHomeDirSel, start);
  if (dir.isEmpty() || !QFileInfo(dir).isDir())
    return;
  // The list is emptied before the listing, so a failed listing leaves it empty, with the home
  // unchanged.
  EmptyList();
  TCueListing listing;
  const TWarn warn = [this](const QString &message) {
    QMessageBox::warning(this, formtext::ApplicationTitle, message);
  };
  if (ListCueSource({true, dir}, warn, listing)) {
    SetHomeDir(listing.HomeDir);
    for (const QString &entry : listing.Entries)
      AddCueEntry(entry);
    CheckListedSheets();
  }
  UpdateActions();
}

void TFormMain::actClearListExecute() {
  SetHomeDir(QString());
  EmptyList();
  UpdateActions();
}

void TFormMain::SetAllChecks(int stateIndex) {
  // While a log is shown the checks are frozen, the same rule as clicks and Space.
  if (Tree.LogPresent)
    return;
  for (int i = 0; i < Tree.Count(); ++i)
    Tree.SetStateIndex(Tree.Item(i), stateIndex);
}

void TFormMain::ClearLog() {
  Tree.ClearLog();
  lblRunSummary->clear();
  UpdateActions();
}

void TFormMain::SaveLog() {
  const QString logDir = Settings().Read(&TSettings::LogDirName);
  try {
    ShowLogSaved(::SaveLog(Tree, logDir));
  } catch (const TError &e) {
    ShowError(e.Message);
  }
}

void TFormMain::ShowLogSaved(const QString &path) {
  if (!path.isEmpty())
    statusBar()->showMessage(str::Format(str::_msg_s_CliLogSaved, {path}), 15000);
}

void TFormMain::OpenConfigDialog() {
  TDlgConfig::Execute(this, Settings());
}

void TFormMain::actPluginExecute() {
  TDlgPluginInfo dialog(*manager_, this);
  dialog.exec();
}

void TFormMain::FFileListMouseDown(const QPoint &pos) {
  if (Tree.LogPresent)
    return;
  TLogNode *node = model_->NodeOf(FFileList->indexAt(pos));
  // Only top-level rows, the cue sheets, toggle; log lines below them do not.
  if (node == nullptr || node->Level() != 0)
    return;
  Tree.SetStateIndex(node,
                     node->StateIndex() == LogImageChecked ? LogImageUnchecked : LogImageChecked);
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FFileList->viewport() && event->type() == QEvent::MouseButtonPress) {
    // The press is not consumed, so the view still moves its selection as usual.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton)
      FFileListMouseDown(mouse->position().toPoint());
  }
  // Space checks or unchecks the selected cue sheet as a click on it does.
  if (watched == FFileList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
    TLogNode *node = model_->NodeOf(FFileList->currentIndex());
    if (node != nullptr && node->Level() == 0) {
      if (!Tree.LogPresent)
        Tree.SetStateIndex(node, node->StateIndex() == LogImageChecked ? LogImageUnchecked
                                                                       : LogImageChecked);
      // Space on a cue sheet is consumed even while a log freezes the checks, so the view never
      // acts on it.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormMain::ShowError(const QString &message) {
  // After a signal nobody may be there to click, so the message goes to standard error.
  if (quitting_) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return;
  }
  QMessageBox::critical(this, formtext::ApplicationTitle, message);
}

void TFormMain::QuitBySignal() {
  quitting_ = true;
  // When a run is going it gets both a break and an abort; RunFinished finishes the quitting.
  if (batch_->RequestBreak()) {
    // RunFinished closes the window once the batch has ended.
    batch_->RequestAbort();
    return;
  }
  close();
  // Also ends a modal dialog's loop, if one is open.
  QCoreApplication::quit();
}

void TFormMain::closeEvent(QCloseEvent *event) {
  if (Running()) {
    QMessageBox::warning(this, formtext::ApplicationTitle, str::_err_cant_close);
    event->ignore();
    return;
  }
  // No drop may arrive while the window is going away.
  pnlDropTarget->setAcceptDrops(false);
  // Saved in the same order that ProcessCommandLine reads it.
  const TWindowGeometry geometry{width(), height(), y(), x()};
  try {
    Settings().Save(&geometry);
  } catch (const TError &e) {
    ShowError(e.Message);
  }
  event->accept();
}
