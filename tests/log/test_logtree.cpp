// The log tree: where lines go, the order of siblings, expansion, clearing, and the change
// notifications a view adapter follows.
#include "log/logtree.h"
#include "messages/str.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

QString U(const char *utf8) {
  return QString::fromUtf8(utf8);
}

// Collects only the direct children's texts, in index order, so one comparison checks both which
// nodes a parent holds and the order of its siblings; grandchildren are left out.
QStringList ChildTexts(const TLogNode *node) {
  QStringList texts;
  for (int i = 0; i < node->Count(); ++i)
    texts << node->Item(i)->Text();
  return texts;
}

// Keeps its own copy of the tree's shape from the notifications alone, the way a view model
// does, and checks each notification against the tree.
class TMirror : public TLogTreeObserver {
public:
  // Index may equal the current sibling count (an append) but not exceed it. A second announcement
  // before NodeInserted fails, since every insertion must be announced and completed before the
  // next. The map's operator[] gives a parent never seen before an empty list.
  void NodeAboutToBeInserted(TLogNode *parent, int index) override {
    ASSERT_FALSE(pending_) << "insertions must not nest";
    ASSERT_LE(index, static_cast<int>(children_[parent].size()));
    pending_ = true, pendingParent_ = parent, pendingIndex_ = index;
  }
  // The node must already sit where it was announced. It is then placed at that position in the
  // mirror, so later siblings shift by one: with [A, C] and index 1 announced, inserting B gives
  // [A, B, C].
  void NodeInserted(TLogNode *node) override {
    ASSERT_TRUE(pending_);
    EXPECT_EQ(node->Parent(), pendingParent_);
    EXPECT_EQ(node->Index(), pendingIndex_);
    auto &siblings = children_[pendingParent_];
    siblings.insert(siblings.begin() + pendingIndex_, node);
    pending_ = false;
  }
  // Removal is only ever of a parent's whole child range. With three children that is 0..2, so
  // last + 1 must equal the mirror's count.
  void ChildrenAboutToBeRemoved(TLogNode *parent, int first, int last) override {
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last + 1, static_cast<int>(children_[parent].size()));
  }
  // Dropping the parent's own entry is enough, because operator[] later recreates it as an empty
  // list.
  void ChildrenRemoved(TLogNode *parent) override { Forget(parent); }
  // Only counted; tests check a lower bound, never an exact number.
  void NodeChanged(TLogNode *) override { ++changes; }

  // The mirror's shape equals the tree's, node for node.
  void Verify(const TLogTree &tree) {
    ASSERT_EQ(children_[nullptr].size(), static_cast<size_t>(tree.Count()));
    for (int i = 0; i < tree.Count(); ++i) {
      EXPECT_EQ(children_[nullptr][i], tree.Item(i));
      Verify(tree.Item(i));
    }
  }
  int changes = 0;

private:
  // Besides identity, each child's Index() must equal its position, so the indexes the tree
  // reports agree with the order it notified.
  void Verify(TLogNode *node) {
    const auto &mine = children_[node];
    ASSERT_EQ(mine.size(), static_cast<size_t>(node->Count())) << node->Text().toStdString();
    for (int i = 0; i < node->Count(); ++i) {
      EXPECT_EQ(mine[i], node->Item(i));
      EXPECT_EQ(node->Item(i)->Index(), i);
      Verify(node->Item(i));
    }
  }
  // Recurses before erasing, so descendants' lists are gone too and a reused pointer value cannot
  // inherit stale children.
  void Forget(TLogNode *parent) {
    for (TLogNode *child : children_[parent])
      Forget(child);
    children_.erase(parent);
  }

  // Keyed by parent pointer, each list in sibling order. The nullptr key holds the tree's
  // top-level files.
  std::map<TLogNode *, std::vector<TLogNode *>> children_;
  bool pending_ = false;
  TLogNode *pendingParent_ = nullptr;
  int pendingIndex_ = 0;
};

class LogTree : public testing::Test {
protected:
  // The observer is attached before AddFile so the mirror sees the first file's insertion;
  // otherwise Verify would meet a top-level node it never recorded.
  void SetUp() override {
    tree.SetObserver(&mirror);
    file = tree.AddFile(U("アルバム/disc1.cue"));
    tree.LogPresent = true;
  }
  // Verifying after every test means each test also checks that the notifications kept the mirror
  // in step with the tree.
  void TearDown() override { mirror.Verify(tree); }

  TMirror mirror;
  TLogTree tree;
  TLogNode *file = nullptr;
};

// Tracks arrive out of order but end up sorted by number, with the sheet's information node (track
// 0) first. Numbers are padded to two digits, so 3 shows as 03 and 100 stays 100. A repeated track
// number reuses its node.
TEST_F(LogTree, TrackNodesStayInTrackOrderWithTheInformationNodeFirst) {
  tree.AddLog(file, 12, 0, "twelve");
  tree.AddLog(file, 3, 0, "three");
  tree.AddLog(file, 0, 0, "sheet");
  tree.AddLog(file, 12, 0, "twelve again");
  tree.AddLog(file, 99, 0, "ninety-nine");
  // A sheet may count past 99: such tracks are logged like any other, in number order.
  tree.AddLog(file, 120, 0, "hundred and twenty");
  tree.AddLog(file, 100, 0, "hundred");
  EXPECT_EQ(ChildTexts(file),
            QStringList({U("Cueファイル情報"), U("トラック 03"), U("トラック 12"), U("トラック 99"),
                         U("トラック 100"), U("トラック 120")}));
  const int data[] = {0, 3, 12, 99, 100, 120};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(file->Item(i)->Data(), data[i]);
    EXPECT_EQ(file->Item(i)->Level(), 1);
    // Only the information node starts without a state; each new track node starts as pending.
    EXPECT_EQ(file->Item(i)->StateIndex(), i == 0 ? LogImageNone : LogImageTrackPending);
  }
  EXPECT_EQ(ChildTexts(file->Item(2)), QStringList({"twelve", "twelve again"}));
  EXPECT_EQ(ChildTexts(file->Item(4)), QStringList({"hundred"}));
  tree.SetTrackCaption(file, 100, "100 last.mp3");
  EXPECT_EQ(file->Item(4)->Text(), U("トラック 100 : 100 last.mp3"));
  EXPECT_EQ(file->Item(2)->Item(0)->Level(), 2);
  EXPECT_TRUE(file->Expanded());
}

// Lines of categories 2 to 5 go under one definitions node placed before the track's own lines.
// Category nodes come first, ordered 3, 4, 5 whatever order they arrived in, followed by category
// 2 lines in arrival order.
TEST_F(LogTree, DefinitionsNodeComesFirstAndCategoriesSortBeforeDefinitionLines) {
  tree.AddLog(file, 1, 0, "line before");
  tree.AddLog(file, 1, 4, "TIT2 : \"曲\"");
  tree.AddLog(file, 1, 3, "Genre : Anime");
  tree.AddLog(file, 1, 2, "TITLE : \"曲\"");
  tree.AddLog(file, 1, 5, "Compression : CL2");
  tree.AddLog(file, 1, 4, "TPE1 : \"歌手\"");
  tree.AddLog(file, 1, 2, "PERFORMER : \"歌手\"");

  TLogNode *track = tree.FindTrackNode(file, 1);
  ASSERT_EQ(ChildTexts(track), QStringList({U("情報定義"), "line before"}));
  TLogNode *definitions = track->Item(0);
  EXPECT_EQ(definitions->Data(), kLogDataDefinitions);
  EXPECT_EQ(definitions->StateIndex(), LogImageDefinitions);
  EXPECT_EQ(ChildTexts(definitions),
            QStringList({U("ユーザ定義マクロ"), U("ID3タグ"), U("実行時オプション"),
                         U("TITLE : \"曲\""), U("PERFORMER : \"歌手\"")}));
  EXPECT_EQ(definitions->Item(1)->Data(), 4);
  EXPECT_EQ(ChildTexts(definitions->Item(1)),
            QStringList({U("TIT2 : \"曲\""), U("TPE1 : \"歌手\"")}));
  EXPECT_EQ(definitions->Item(1)->Item(0)->Level(), 4);
  // Category 2 resolves to the definitions node itself and category 0 to the track node.
  EXPECT_EQ(tree.FindCategoryNode(track, 2), definitions);
  EXPECT_EQ(tree.FindCategoryNode(track, 0), track);
}

// Rejected places: a null node, another tree's file, a track node passed as a file, negative track
// numbers, and categories 1, 6 and -1. The counts are taken after the lookup, so only the rejected
// adds are measured.
TEST_F(LogTree, NothingIsAddedForAnUnknownPlace) {
  TLogTree other;
  TLogNode *foreign = other.AddFile("other.cue");
  TLogNode *track = tree.FindTrackNode(file, 1);
  const int children = file->Count();
  struct Case {
    TLogNode *fileNode;
    int track;
    int category;
  };
  const Case cases[] = {
      {nullptr, 1, 0}, {foreign, 1, 0}, {track, 1, 0}, {file, -1, 0},
      {file, -100, 0}, {file, 2, 1},    {file, 2, 6},  {file, 2, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tree.AddLog(c.fileNode, c.track, c.category, "x"), nullptr)
        << c.track << "/" << c.category;
  EXPECT_EQ(file->Count(), children);
  EXPECT_EQ(track->Count(), 0);
  EXPECT_EQ(other.Item(0)->Count(), 0);
  EXPECT_EQ(tree.FindCategoryNode(file, 0), nullptr);
  EXPECT_EQ(tree.FindCategoryNode(track, 7), nullptr);
  EXPECT_EQ(track->Count(), 0) << "an unknown category makes no definitions node";
}

// Control characters become C-style escapes, and ESC, which has no letter, becomes \?. A backslash
// is not doubled, so 曲\名 is shown unchanged. Category lines are escaped too.
TEST_F(LogTree, ReportedTextsAreEscapedForDisplay) {
  struct Case {
    QString text;
    QString shown;
  };
  const Case cases[] = {
      {"a\tb\nc", "a\\tb\\nc"},
      {QString("x") + QChar(0) + "\r\x07\x08\x0B\x0C", "x\\0\\r\\a\\b\\v\\f"},
      {"esc\x1B", "esc\\?"},
      {U("曲\\名"), U("曲\\名")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tree.AddLog(file, 1, 0, c.text)->Text(), c.shown);
  EXPECT_EQ(tree.AddLog(file, 1, 3, "m\t")->Text(), "m\\t");
}

// Detail text is kept as given, tab included, one level below its line. A null node or a file node
// is refused.
TEST_F(LogTree, DetailLinesGoUnderTheReturnedLine) {
  TLogNode *line = tree.AddLog(file, 2, 0, U("Lameエラー情報"));
  ASSERT_NE(line, nullptr);
  tree.AddDetail(line, "LAME 3.100 64bits");
  tree.AddDetail(line, "\tkept as it is");
  EXPECT_EQ(ChildTexts(line), QStringList({"LAME 3.100 64bits", "\tkept as it is"}));
  EXPECT_EQ(line->Item(0)->Level(), 3);
  EXPECT_EQ(tree.AddDetail(nullptr, "x"), nullptr);
  EXPECT_EQ(tree.AddDetail(file, "x"), nullptr);
}

// Setting a state on track 6 creates its node without a caption. SetFileState on a track node
// leaves it untouched.
TEST_F(LogTree, TrackResultCaptionAndFileState) {
  tree.SetTrackCaption(file, 5, U("05 - 曲.mp3"));
  tree.SetTrackState(file, 5, LogImageTrackSucceeded);
  tree.SetTrackState(file, 6, LogImageTrackFailed);
  EXPECT_EQ(ChildTexts(file), QStringList({U("トラック 05 : 05 - 曲.mp3"), U("トラック 06")}));
  EXPECT_EQ(file->Item(0)->StateIndex(), LogImageTrackSucceeded);
  EXPECT_EQ(file->Item(1)->StateIndex(), LogImageTrackFailed);
  tree.SetFileState(file, LogImageConverted);
  EXPECT_EQ(file->StateIndex(), LogImageConverted);
  tree.SetFileState(file->Item(0), LogImageConverted);
  EXPECT_EQ(file->Item(0)->StateIndex(), LogImageTrackSucceeded);
  EXPECT_GE(mirror.changes, 4);
}

// Expansion happens only with LogAutoExpand set, and only for category 0 lines. Once the file is
// collapsed, it reopens only when a line creates a new track node under it.
TEST_F(LogTree, AutoExpandOpensTheParentOfTrackLinesOnly) {
  TLogNode *track = tree.FindTrackNode(file, 1);
  tree.AddLog(file, 1, 0, "quiet");
  EXPECT_FALSE(track->Expanded());
  tree.LogAutoExpand = true;
  tree.AddLog(file, 1, 2, "definition");
  EXPECT_FALSE(track->Expanded());
  tree.AddLog(file, 1, 0, "loud");
  EXPECT_TRUE(track->Expanded());
  tree.SetExpanded(file, false);
  tree.AddLog(file, 1, 0, "no new track node");
  EXPECT_FALSE(file->Expanded());
  tree.AddLog(file, 2, 0, "new track node");
  EXPECT_TRUE(file->Expanded());
}

// Clearing removes every entry's children and resets each checked state to LogImageChecked, while
// an unchecked entry stays unchecked. The list itself remains usable for the next run.
TEST_F(LogTree, ClearLogLeavesTheCheckedListAndUncheckedEntriesUnchecked) {
  TLogNode *failed = tree.AddFile("b.cue");
  TLogNode *missing = tree.AddFile("c.cue");
  TLogNode *unchecked = tree.AddFile("d.cue", LogImageUnchecked);
  tree.AddLog(file, 1, 4, "tag");
  tree.AddLog(failed, 0, 0, "error");
  tree.SetFileState(file, LogImageConverted);
  tree.SetFileState(failed, LogImageConvertError);
  tree.SetFileState(missing, LogImageCueFileMissing);
  tree.ClearLog();
  EXPECT_FALSE(tree.LogPresent);
  ASSERT_EQ(tree.Count(), 4);
  for (TLogNode *entry : {file, failed, missing, unchecked})
    EXPECT_EQ(entry->Count(), 0);
  EXPECT_EQ(file->StateIndex(), LogImageChecked);
  EXPECT_EQ(failed->StateIndex(), LogImageChecked);
  EXPECT_EQ(missing->StateIndex(), LogImageChecked);
  EXPECT_EQ(unchecked->StateIndex(), LogImageUnchecked);
  tree.AddLog(file, 1, 0, "next run");
  EXPECT_EQ(file->Count(), 1);
}

TEST_F(LogTree, ClearRemovesTheList) {
  tree.AddLog(file, 1, 0, "line");
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_FALSE(tree.LogPresent);
  // Adding after Clear lets TearDown show that the removal notifications emptied the mirror's
  // top-level list; a stale entry would leave it one node longer than the tree.
  file = tree.AddFile("again.cue");
}

} // namespace
