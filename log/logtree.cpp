// The log tree's finding, creating and clearing of nodes.
#include "log/logtree.h"

#include "macros/quoting.h"
#include "messages/format.h"
#include "messages/str.h"

// The root is the only node with a null parent_, so an entry, whose parent_ is the root, reports
// null here, and every deeper node reports its real parent.
TLogNode *TLogNode::Parent() const {
  return parent_ != nullptr && parent_->parent_ != nullptr ? parent_ : nullptr;
}

// Counting starts at -1 so the root link is not counted: an entry is 0, a track node 1, a line
// under a track 2, and the root itself -1.
int TLogNode::Level() const {
  int level = -1;
  for (const TLogNode *node = parent_; node != nullptr; node = node->parent_)
    ++level;
  return level;
}

// Callers pass an index from 0 to Count(). The observer hears of the insertion before and after
// it, with the root given as null through Outer.
TLogNode *TLogTree::Insert(TLogNode *parent, int index, QString text, int data, int stateIndex,
                           TLogLineKind kind) {
  if (observer_)
    observer_->NodeAboutToBeInserted(Outer(parent), index);
  auto &children = parent->children_;
  auto *node = new TLogNode(parent, std::move(text), data, stateIndex);
  node->kind_ = kind;
  children.insert(children.begin() + index, std::unique_ptr<TLogNode>(node));
  // Siblings after the insertion point shift by one. For example, inserting at 1 among three
  // children renumbers the old 1 and 2 as 2 and 3.
  for (size_t i = static_cast<size_t>(index); i < children.size(); ++i)
    children[i]->index_ = static_cast<int>(i);
  if (observer_)
    observer_->NodeInserted(node);
  return node;
}

void TLogTree::Changed(TLogNode *node) {
  if (observer_)
    observer_->NodeChanged(node);
}

TLogNode *TLogTree::AddFile(const QString &text, int stateIndex) {
  return Insert(&root_, root_.Count(), text, kLogDataLine, stateIndex);
}

// The observer is told only when there is something to remove. LogPresent is reset even for an
// empty list.
void TLogTree::Clear() {
  if (root_.Count() > 0) {
    if (observer_)
      observer_->ChildrenAboutToBeRemoved(nullptr, 0, root_.Count() - 1);
    root_.children_.clear();
    if (observer_)
      observer_->ChildrenRemoved(nullptr);
  }
  LogPresent = false;
}

TLogNode *TLogTree::FindTrackNode(TLogNode *fileNode, int trackNo) {
  // A track past 99 (a sheet of the wide dialect may count on that far) is logged like any
  // other: the caption and the saved log's TrackNo hold any number.
  if (!IsEntry(fileNode) || trackNo < 0)
    return nullptr;
  // Track nodes are kept sorted by data_, which is the track number. The scan stops at the first
  // larger number. For example, with children 0, 2 and 5, track 3 stops at index 2 and is inserted
  // before 5.
  int index = 0;
  for (; index < fileNode->Count(); ++index) {
    TLogNode *child = fileNode->Item(index);
    if (child->data_ == trackNo)
      return child;
    if (child->data_ > trackNo)
      break;
  }
  TLogNode *node =
      trackNo == 0 ? Insert(fileNode, index, str::_log_Track0Caption, 0, LogImageNone)
                   : Insert(fileNode, index, str::Format(str::_log_d_TrackNodeCaption, {trackNo}),
                            trackNo, LogImageTrackPending);
  // This is reached only when a node was just made, so a found track never re-expands an entry the
  // user collapsed.
  if (!fileNode->expanded_)
    SetExpanded(fileNode, true);
  return node;
}

namespace {

// Category 1 is not a category, so AddLog drops a line reported with it.
bool IsCategory(int category) {
  return category == LogCategoryTrack ||
         (category >= LogCategoryDefinition && category <= LogCategoryOption);
}

} // namespace

TLogNode *TLogTree::FindCategoryNode(TLogNode *trackNode, int category) {
  // An unknown category makes nothing, not even the definitions node.
  if (trackNode == nullptr || !IsEntry(trackNode->parent_) || !IsCategory(category))
    return nullptr;
  if (category == LogCategoryTrack)
    return trackNode;
  // The definitions node is always the track's first child, with data -1. Making it at index 0
  // renumbers the lines already there.
  TLogNode *definitions = trackNode->Count() > 0 && trackNode->Item(0)->data_ == kLogDataDefinitions
                              ? trackNode->Item(0)
                              : Insert(trackNode, 0, str::_log_CueFileInfoNodeCaption,
                                       kLogDataDefinitions, LogImageDefinitions);
  if (category == LogCategoryDefinition)
    return definitions;

  const QString &caption = category == LogCategoryMacro    ? str::_log_CueFileInfoMacroCaption
                           : category == LogCategoryID3Tag ? str::_log_CueFileInfoID3TagCaption
                                                           : str::_log_CueFileInfoOptionCaption;
  // Category nodes come first, in the order 3, 4, 5, and the definition lines (data 0) follow
  // them. For example, with Macro, Option and then a line, category 4 stops at Option and is
  // inserted at index 1.
  int index = 0;
  for (; index < definitions->Count(); ++index) {
    TLogNode *child = definitions->Item(index);
    if (child->data_ == category)
      return child;
    if (child->data_ == kLogDataLine || child->data_ > category)
      break;
  }
  return Insert(definitions, index, caption, category, LogImageNone);
}

TLogNode *TLogTree::AddLog(TLogNode *fileNode, int trackNo, int category, const QString &text,
                           TLogLineKind kind) {
  if (!IsCategory(category))
    return nullptr; // before the track node is made: a dropped line leaves no trace
  TLogNode *track = FindTrackNode(fileNode, trackNo);
  if (track == nullptr)
    return nullptr;
  TLogNode *parent = FindCategoryNode(track, category);
  if (parent == nullptr)
    return nullptr;
  TLogNode *line =
      Insert(parent, parent->Count(), EscapeForDisplay(text), kLogDataLine, LogImageNone, kind);
  // The parent is the track node only for category 0, so only the track node is expanded.
  if (LogAutoExpand && category == LogCategoryTrack && !parent->expanded_)
    SetExpanded(parent, true);
  return line;
}

TLogNode *TLogTree::AddDetail(TLogNode *line, const QString &text) {
  // A level below 2 is an entry or a track node, and neither may take details.
  if (line == nullptr || line->Level() < 2)
    return nullptr;
  return Insert(line, line->Count(), text, kLogDataLine, LogImageNone);
}

void TLogTree::SetTrackState(TLogNode *fileNode, int trackNo, TLogStateImage state) {
  // FindTrackNode makes a missing track node, so setting a state can create one.
  if (TLogNode *track = FindTrackNode(fileNode, trackNo))
    SetStateIndex(track, state);
}

void TLogTree::SetTrackCaption(TLogNode *fileNode, int trackNo, const QString &text) {
  if (TLogNode *track = FindTrackNode(fileNode, trackNo)) {
    // The text is set in place rather than through Insert, so only NodeChanged is sent.
    track->text_ = str::Format(str::_log_ds_TrackNodeCaption, {trackNo, text});
    Changed(track);
  }
}

void TLogTree::SetFileState(TLogNode *fileNode, int stateIndex) {
  if (IsEntry(fileNode))
    SetStateIndex(fileNode, stateIndex);
}

void TLogTree::SetStateIndex(TLogNode *node, int stateIndex) {
  if (node == nullptr || node->stateIndex_ == stateIndex)
    return;
  node->stateIndex_ = stateIndex;
  Changed(node);
}

void TLogTree::AddOutcome(TLogNode *fileNode, int outcome) {
  // The call returns when the new flags add no bit. For example, with outcome_ 0b01, adding 0b01
  // changes nothing and sends no notification.
  if (!IsEntry(fileNode) || (fileNode->outcome_ | outcome) == fileNode->outcome_)
    return;
  fileNode->outcome_ |= outcome;
  Changed(fileNode);
}

void TLogTree::SetProblem(TLogNode *fileNode, const QString &problem) {
  if (!IsEntry(fileNode) || fileNode->problem_ == problem)
    return;
  fileNode->problem_ = problem;
  Changed(fileNode);
}

void TLogTree::SetExpanded(TLogNode *node, bool expanded) {
  // The root is never expanded, and an unchanged state sends no notification.
  if (node == nullptr || node == &root_ || node->expanded_ == expanded)
    return;
  node->expanded_ = expanded;
  Changed(node);
}

void TLogTree::ClearLog() {
  for (const auto &entry : root_.children_) {
    TLogNode *node = entry.get();
    if (node->Count() > 0) {
      if (observer_)
        observer_->ChildrenAboutToBeRemoved(node, 0, node->Count() - 1);
      node->children_.clear();
      if (observer_)
        observer_->ChildrenRemoved(node);
    }
    node->expanded_ = false;
    node->outcome_ = 0;
    // An unchecked entry stays 2. Every other state (1 and 7 to 10) becomes checked. problem_ is
    // kept. NodeChanged is sent for each entry, even one that did not change.
    if (node->stateIndex_ != LogImageUnchecked)
      node->stateIndex_ = LogImageChecked;
    Changed(node);
  }
  LogPresent = false;
}
