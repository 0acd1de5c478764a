// TDlgPluginInfo: the registered wave-stream plug-ins as a tree (name, file types, extension,
// whether each type reads and writes) with buttons for the selected plug-in's own about and
// settings pages.
#pragma once

#include <QDialog>

class QAction;
class QTreeWidget;
class TWaveStreamManager;
class TWaveStreamPI;

class TDlgPluginInfo final : public QDialog {
public:
  explicit TDlgPluginInfo(TWaveStreamManager &manager, QWidget *parent = nullptr);

  // The plug-in of the selected node's top-level ancestor; null when nothing is selected.
  TWaveStreamPI *SelectedPlugin() const;

  void tvwPluginChange();
  void actAboutExecute();
  void actConfigExecute();

  QTreeWidget *tvwPlugin;
  QAction *actClose;
  QAction *actAbout;
  QAction *actConfig;
};
