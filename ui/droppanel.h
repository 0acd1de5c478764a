// TDropPanel: pnlDropTarget, the only place of the main window that takes dropped files and
// directories. It accepts local paths while the window lets it (no run going) and hands them
// over in the order dropped.
#pragma once

#include <QLabel>
#include <QStringList>
#include <functional>

class TDropPanel final : public QLabel {
public:
  explicit TDropPanel(QWidget *parent);

  std::function<void(const QStringList &paths)> OnDrop;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};

// The local paths of dropped data, in order; empty when none is local.
QStringList DroppedLocalPaths(const class QMimeData *data);
