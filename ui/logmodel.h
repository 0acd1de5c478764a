// TLogTreeModel: FFileList's view of the log tree. It adapts the widget-free TLogTree to Qt's
// item model (text and state image of every node) and passes the tree's own expanding of nodes
// on to the view, so that LogAutoExpand and a newly made track node open as the tree says.
#pragma once

#include "log/logtree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QVector>

class TLogTreeModel final : public QAbstractItemModel, private TLogTreeObserver {
  Q_OBJECT

public:
  // images: the state images, indexed by TLogStateImage (index 0 unused).
  TLogTreeModel(TLogTree &tree, QVector<QIcon> images, QObject *parent = nullptr);
  ~TLogTreeModel() override;

  TLogNode *NodeOf(const QModelIndex &index) const;
  QModelIndex IndexOf(const TLogNode *node) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

signals:
  // The tree expanded or collapsed a node; the view follows.
  void ExpandedChanged(const QModelIndex &index, bool expanded);

private:
  void NodeAboutToBeInserted(TLogNode *parent, int index) override;
  void NodeInserted(TLogNode *node) override;
  void ChildrenAboutToBeRemoved(TLogNode *parent, int first, int last) override;
  void ChildrenRemoved(TLogNode *parent) override;
  void NodeChanged(TLogNode *node) override;

  TLogTree &tree_;
  QVector<QIcon> images_;
};
