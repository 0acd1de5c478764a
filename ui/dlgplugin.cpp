// The plug-in information dialog.
#include "ui/dlgplugin.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestream.h"
#include "plugins/wavestreammanager.h"
#include "ui/actionbutton.h"
#include "ui/formtexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Role that holds the plug-in pointer on each top-level item; the items do not own the plug-in.
constexpr int kPluginRole = Qt::UserRole + 1;

// The text for whether a file type can be read or written.
QString IoText(bool can) {
  return can ? str::_pidlg_text_io_true : str::_pidlg_text_io_false;
}

QAction *MakeAction(QObject *owner, const char *name, const QString &caption) {
  auto *action = new QAction(caption, owner);
  action->setObjectName(QLatin1String(name));
  return action;
}

} // namespace

TDlgPluginInfo::TDlgPluginInfo(TWaveStreamManager &manager, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgPluginInfo"));
  setWindowTitle(formtext::PluginCaption);
  setMinimumSize(480, 240);
  resize(520, 320);
  setModal(true);

  actClose = MakeAction(this, "actClose", formtext::PluginClose);
  actAbout = MakeAction(this, "actAbout", formtext::PluginAbout);
  actConfig = MakeAction(this, "actConfig", formtext::PluginConfig);
  // Close only accepts the dialog; About and Config act on the selected plug-in.
  connect(actClose, &QAction::triggered, this, &QDialog::accept);
  connect(actAbout, &QAction::triggered, this, &TDlgPluginInfo::actAboutExecute);
  connect(actConfig, &QAction::triggered, this, &TDlgPluginInfo::actConfigExecute);

  auto *pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  tvwPlugin = new QTreeWidget(pnlMain);
  tvwPlugin->setObjectName(QStringLiteral("tvwPlugin"));
  tvwPlugin->setIndentation(19);
  tvwPlugin->setHeaderHidden(true);
  tvwPlugin->setColumnCount(1);
  auto *mainLayout = new QVBoxLayout(pnlMain);
  mainLayout->setContentsMargins(8, 8, 8, 8);
  mainLayout->addWidget(tvwPlugin);

  auto *pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  pnlButtons->setFixedWidth(112);
  // Close is the default button, so Enter closes; About and Config never become the default when
  // they take the focus.
  auto *btnClose = new TActionButton("btnClose", actClose, pnlButtons);
  btnClose->setDefault(true);
  btnClose->setAutoDefault(true);
  auto *btnAbout = new TActionButton("btnAbout", actAbout, pnlButtons);
  auto *btnConfig = new TActionButton("btnConfig", actConfig, pnlButtons);
  btnAbout->setAutoDefault(false);
  btnConfig->setAutoDefault(false);
  auto *buttonLayout = new QVBoxLayout(pnlButtons);
  buttonLayout->setContentsMargins(4, 8, 8, 8);
  buttonLayout->addWidget(btnClose);
  buttonLayout->addWidget(btnAbout);
  buttonLayout->addWidget(btnConfig);
  buttonLayout->addStretch();

  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlMain, 1);
  layout->addWidget(pnlButtons);

  // One top-level item per plug-in, one child per file type, and under each type its extension,
  // input and output lines.
  for (int i = 0; i < manager.Count(); ++i) {
    TWaveStreamPI *plugin = manager.Items(i);
    // The pages are reached through entry points that binding resolves; a plug-in that cannot
    // be bound offers none.
    try {
      plugin->Bind();
    } catch (const TError &) {
    }
    // A plug-in that failed to bind is still listed; tvwPluginChange reads IsBound to keep its
    // buttons disabled.
    auto *top = new QTreeWidgetItem(tvwPlugin, QStringList{plugin->Name()});
    // The pointer is stored as void*, the form that SelectedPlugin reads back.
    top->setData(0, kPluginRole, QVariant::fromValue(static_cast<void *>(plugin)));
    for (const TWaveStreamFileTypeLine &type : plugin->FileTypes()) {
      auto *typeItem = new QTreeWidgetItem(top, QStringList{type.Description});
      new QTreeWidgetItem(typeItem,
                          QStringList{str::Format(str::_pidlg_s_fileext, {type.Extension})});
      new QTreeWidgetItem(typeItem,
                          QStringList{str::Format(str::_pidlg_s_input,
                                                  {IoText(type.Flags & WAVESTREAM_TYPE_INPUT)})});
      new QTreeWidgetItem(typeItem,
                          QStringList{str::Format(str::_pidlg_s_output,
                                                  {IoText(type.Flags & WAVESTREAM_TYPE_OUTPUT)})});
    }
  }
  // Every level of the tree is shown open.
  tvwPlugin->expandAll();
  // The selection counts, not the current item: a tree that takes the focus makes its first row
  // current without selecting anything.
  connect(tvwPlugin, &QTreeWidget::itemSelectionChanged, this, &TDlgPluginInfo::tvwPluginChange);
  // Run once by hand: nothing is selected yet, so About and Config start disabled.
  tvwPluginChange();
}

TWaveStreamPI *TDlgPluginInfo::SelectedPlugin() const {
  const QList<QTreeWidgetItem *> selected = tvwPlugin->selectedItems();
  QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.constFirst();
  if (item == nullptr)
    return nullptr;
  // Any node under a plug-in, a file type or one of its lines, leads up to the plug-in's item;
  // only top-level items carry kPluginRole.
  while (item->parent() != nullptr)
    item = item->parent();
  return static_cast<TWaveStreamPI *>(item->data(0, kPluginRole).value<void *>());
}

void TDlgPluginInfo::tvwPluginChange() {
  const TWaveStreamPI *plugin = SelectedPlugin();
  // Each action needs a bound plug-in that has the matching page; the && keeps a null plugin from
  // being read.
  const bool bound = plugin != nullptr && plugin->IsBound();
  actAbout->setEnabled(bound && plugin->HasAbout());
  actConfig->setEnabled(bound && plugin->HasConfig());
}

void TDlgPluginInfo::actAboutExecute() {
  // The dialog's native window handle is passed to the plug-in's page; winId creates a native
  // window when the dialog has none yet.
  if (TWaveStreamPI *plugin = SelectedPlugin())
    plugin->ShowAbout(reinterpret_cast<WaveStreamWindow>(winId()));
}

void TDlgPluginInfo::actConfigExecute() {
  // As actAboutExecute, for the plug-in's settings page.
  if (TWaveStreamPI *plugin = SelectedPlugin())
    plugin->ShowConfig(reinterpret_cast<WaveStreamWindow>(winId()));
}
