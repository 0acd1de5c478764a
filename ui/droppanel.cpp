// Taking drops of local files.
#include "ui/droppanel.h"

#include "ui/formtexts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// Only URLs naming local files count; null data, no URLs or only remote URLs give an empty list.
QStringList DroppedLocalPaths(const QMimeData *data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls())
    return paths;
  for (const QUrl &url : data->urls())
    if (url.isLocalFile())
      paths << url.toLocalFile();
  return paths;
}

TDropPanel::TDropPanel(QWidget *parent) : QLabel(formtext::DropTargetCaption, parent) {
  setObjectName(QStringLiteral("pnlDropTarget"));
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setStatusTip(formtext::DropTargetHint);
  setToolTip(formtext::DropTargetHint);
  setAcceptDrops(true);
}

void TDropPanel::dragEnterEvent(QDragEnterEvent *event) {
  // Accepted only with at least one local file; otherwise the event is left ignored and the drag
  // is refused.
  if (!DroppedLocalPaths(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TDropPanel::dragMoveEvent(QDragMoveEvent *event) {
  if (!DroppedLocalPaths(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TDropPanel::dropEvent(QDropEvent *event) {
  const QStringList paths = DroppedLocalPaths(event->mimeData());
  // Nothing happens when drops have been turned off, even in a drag that was already accepted.
  if (paths.isEmpty() || !acceptDrops())
    return;
  event->acceptProposedAction();
  // OnDrop may be unset; the drop is accepted anyway.
  if (OnDrop)
    OnDrop(paths);
}
