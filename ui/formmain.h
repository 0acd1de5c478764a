// TFormMain: the program's main window. It collects the cue sheets to convert in FFileList
// (dropped, chosen as a directory, or named on the command line), lets the user check them,
// starts and breaks a run of the batch thread, shows the run's log in the same tree, opens the
// settings and plug-in dialogs and can power the computer off when a run ends.
#pragma once

#include "frontend/batchrun.h"
#include "log/logtree.h"
#include "naming/outputhome.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeView;
class TActionButton;
class TDropPanel;
class TFormMainReceiver;
class TListingCheck;
class TLogTreeModel;
class TSystemActions;
class TWaveStreamManager;

class TFormMain final : public QMainWindow {
public:
  // Checks the system macro tables (raising _err_InvalidMacroDefInfo), builds the window and
  // loads the plug-ins. system: the beep and the power-off.
  explicit TFormMain(TSystemActions &system, QWidget *parent = nullptr);
  // Breaks and waits for a run that is still going, so that no report reaches a dead window.
  ~TFormMain() override;

  // Reads the command line: chooses and loads the settings store, applies the stored window
  // geometry and the menu, lists the /D or /F cue sheets and, with /A, starts a run once the
  // event loop runs.
  void ProcessCommandLine(const QStringList &args);

  void UpdateActions();
  // The text of ledHomeDir, emptied first when it is not an existing directory.
  QString GetHomeDir();
  // Shows dir when it is an existing directory, else empties the edit.
  void SetHomeDir(const QString &dir);
  TLogNode *AddCueEntry(const QString &relativePath);
  // The rules of a drop on pnlDropTarget for the dropped paths, in order.
  void HandleDrop(const QStringList &paths);
  // The batch thread's end, on this thread.
  void RunFinished();
  // SIGTERM or SIGHUP: a running batch gets a break and at once an abort (its encoders end, its
  // temporary files go, the log is saved as at every end), then the window closes as the user
  // closes it; without a run it closes at once. Errors then go to standard error, not to boxes
  // nobody may be there to click.
  void QuitBySignal();
  void ClearLog();
  void SaveLog();
  // Names the log file just written in the status bar (nothing for an empty path).
  void ShowLogSaved(const QString &path);
  // The settings dialog.
  void OpenConfigDialog();
  bool Running();
  // Shows and raises the progress window of the run, when one is open.
  void ShowProgressWindow();
  void ShowError(const QString &message);

  // The folder chooser of actSelectDir and of the output home (a folder dialog).
  TFolderChooser ChooseFolder;

  TLogTree Tree;

  QAction *actSelectDir, *actExecute, *actBreak, *actClearList, *actSelectAll, *actSelectClear,
      *actLogClear, *actLogSave, *actConfig, *actPlugin, *actExit, *actShowProgress;
  QLineEdit *ledHomeDir;
  QTreeView *FFileList;
  QCheckBox *chkShutdown;
  // The status bar's line of what the last run did ("作成 12 / 失敗 1 / CRC不一致 1").
  QLabel *lblRunSummary;
  TActionButton *btnExecute;
  TDropPanel *pnlDropTarget;

  TWaveStreamManager &WaveStreamManager() { return *manager_; }
  TFormMainReceiver &Receiver() { return *receiver_; }
  // Reads every listed cue sheet off this thread and flags those a run would fail on.
  TListingCheck &ListingCheck() { return *listingCheck_; }

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  void BuildActions();
  void BuildMenu();
  void BuildLayout();
  void ShowMenuBySetting();
  void EmptyList();
  // Has every entry of the list read again, its problem shown when it has one.
  void CheckListedSheets();

  void actExecuteExecute();
  void actBreakExecute();
  void actSelectDirExecute();
  void actClearListExecute();
  void SetAllChecks(int stateIndex);
  void actPluginExecute();
  void FFileListMouseDown(const QPoint &pos);

  TSystemActions &system_;
  std::unique_ptr<TWaveStreamManager> manager_;
  std::unique_ptr<TFormMainReceiver> receiver_;
  std::unique_ptr<TBatchRun> batch_;
  std::unique_ptr<TListingCheck> listingCheck_; // reads through manager_: goes before it
  TLogTreeModel *model_ = nullptr;
  bool closing_ = false;
  bool quitting_ = false; // QuitBySignal asked to close once the run has ended
};
