// The log tree as an item model.
#include "ui/logmodel.h"

#include "ui/stateimages.h"

// Registers the model as the tree's observer, so every insertion, removal and change in the tree
// reaches the private observer methods below; the destructor clears it again so the tree never
// calls a destroyed model.
TLogTreeModel::TLogTreeModel(TLogTree &tree, QVector<QIcon> images, QObject *parent)
    : QAbstractItemModel(parent), tree_(tree), images_(std::move(images)) {
  tree_.SetObserver(this);
}

TLogTreeModel::~TLogTreeModel() {
  tree_.SetObserver(nullptr);
}

// internalPointer carries the TLogNode that IndexOf stored; an invalid index stands for the
// invisible root and maps to null.
TLogNode *TLogTreeModel::NodeOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<TLogNode *>(index.internalPointer()) : nullptr;
}

// The row is the node's own Index() among its siblings and the column is always 0; null maps to
// the invalid index, which is how a node whose Parent() is null gets the root as its parent.
QModelIndex TLogTreeModel::IndexOf(const TLogNode *node) const {
  if (node == nullptr)
    return {};
  return createIndex(node->Index(), 0, const_cast<TLogNode *>(node));
}

// Top-level rows come from the tree, deeper rows from the parent node; a row past the end gives an
// invalid index, e.g. row 3 under a node with 3 children.
QModelIndex TLogTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0)
    return {};
  const TLogNode *p = NodeOf(parent);
  if (p == nullptr)
    return row < tree_.Count() ? IndexOf(tree_.Item(row)) : QModelIndex();
  return row < p->Count() ? IndexOf(p->Item(row)) : QModelIndex();
}

QModelIndex TLogTreeModel::parent(const QModelIndex &child) const {
  const TLogNode *node = NodeOf(child);
  return node == nullptr ? QModelIndex() : IndexOf(node->Parent());
}

int TLogTreeModel::rowCount(const QModelIndex &parent) const {
  // Only column 0 has children.
  if (parent.column() > 0)
    return 0;
  const TLogNode *p = NodeOf(parent);
  return p == nullptr ? tree_.Count() : p->Count();
}

int TLogTreeModel::columnCount(const QModelIndex &) const {
  return 1;
}

QVariant TLogTreeModel::data(const QModelIndex &index, int role) const {
  const TLogNode *node = NodeOf(index);
  if (node == nullptr)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return node->Text();
  case Qt::DecorationRole: {
    // Index 0 is the unused image, so it and any value past the vector give no decoration.
    const int image = DisplayedImage(*node);
    if (image > 0 && image < images_.size())
      return images_.at(image);
    return {};
  }
  case Qt::ToolTipRole:
    // A listed entry's problem; a node without one has no hint.
    if (!node->Problem().isEmpty())
      return node->Problem();
    return {};
  default:
    return {};
  }
}

// The tree calls this before inserting and NodeInserted after, so beginInsertRows and
// endInsertRows bracket the change and the view never sees a row count that differs from the
// tree's.
void TLogTreeModel::NodeAboutToBeInserted(TLogNode *parent, int index) {
  beginInsertRows(IndexOf(parent), index, index);
}

void TLogTreeModel::NodeInserted(TLogNode *node) {
  endInsertRows();
  // Passed on only after endInsertRows, when the new row's index exists in the view, so a node
  // inserted already expanded opens at once.
  if (node->Expanded())
    NodeChanged(node);
}

// Same bracket as insertion: the rows first..last are announced before the tree drops them.
void TLogTreeModel::ChildrenAboutToBeRemoved(TLogNode *parent, int first, int last) {
  beginRemoveRows(IndexOf(parent), first, last);
}

void TLogTreeModel::ChildrenRemoved(TLogNode *) {
  endRemoveRows();
}

void TLogTreeModel::NodeChanged(TLogNode *node) {
  const QModelIndex index = IndexOf(node);
  // Only the one cell changes: its text, picture or hint.
  emit dataChanged(index, index);
  // Expanding is idempotent on the view's side, so the tree's state is simply passed on.
  emit ExpandedChanged(index, node->Expanded());
}
