// Listing the cue sheets of a directory tree: symbolic links to directories are followed, each
// real directory once, so links back up the tree end; and the order a person expects.
#include "engine/cuelist.h"
#include "frontend/cuesource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

void Touch(const QString &path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

void Link(const QString &target, const QString &link) {
  ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// The listing of root, sorted; a walk that does not end within a minute fails the test program
// at once rather than hanging it.
QStringList ListedWithin(const QString &root) {
  auto result = std::make_shared<std::promise<QStringList>>();
  std::future<QStringList> listed = result->get_future();
  std::thread([result, root] { result->set_value(ListCueSheets(root)); }).detach();
  if (listed.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the walk of " << root.toStdString() << " did not end";
    std::fflush(stdout);
    std::_Exit(1);
  }
  QStringList entries = listed.get();
  SortCueEntries(entries);
  return entries;
}

class CueListTest : public ::testing::Test {
protected:
  QString Path(const QString &rel) const { return dir_.filePath(rel); }
  QTemporaryDir dir_;
};

} // namespace

TEST_F(CueListTest, ALinkBackUpListsEveryCueSheetOnce) {
  Touch(Path("root/top.cue"));
  Touch(Path("root/A/a.cue"));
  Link(Path("root"), Path("root/A/up")); // up -> the root
  EXPECT_EQ(ListedWithin(Path("root")), QStringList({"A/a.cue", "top.cue"}));
}

TEST_F(CueListTest, CrossedLinksEndAndRealPathsWin) {
  Touch(Path("root/top.cue"));
  Touch(Path("root/A/a.cue"));
  Touch(Path("root/B/b.cue"));
  Link(Path("root"), Path("root/A/up"));
  Link(Path("root"), Path("root/B/up"));
  Link(Path("root/B"), Path("root/A/toB"));
  Link(Path("root/A"), Path("root/B/toA"));
  Link(Path("root/A"), Path("root/A/self"));
  // Reached only through a link: listed under the link's path, once.
  Touch(Path("elsewhere/e.cue"));
  Link(Path("elsewhere"), Path("root/A/linked"));
  Link(Path("elsewhere"), Path("root/B/linked-too"));
  const QStringList listed = ListedWithin(Path("root"));
  ASSERT_EQ(listed.size(), 4) << listed.join(" | ").toStdString();
  EXPECT_EQ(listed.mid(0, 2), QStringList({"A/a.cue", "B/b.cue"}));
  EXPECT_TRUE(listed[2] == "A/linked/e.cue" || listed[2] == "B/linked-too/e.cue")
      << listed[2].toStdString();
  EXPECT_EQ(listed[3], "top.cue");
}

TEST_F(CueListTest, ALinkToADirectoryOutsideTheTreeIsListed) {
  Touch(Path("music/x.cue"));
  QDir().mkpath(Path("root"));
  Link(Path("music"), Path("root/music"));
  Link(Path("no-such-dir"), Path("root/dangling"));
  EXPECT_EQ(ListedWithin(Path("root")), QStringList({"music/x.cue"}));
}

TEST(NaturalOrder, AsAPersonReadsIt) {
  struct TCase {
    const char *Less, *More;
  } cases[] = {
      {"Disc 2", "Disc 10"},
      {"disc 2", "Disc 10"},
      {"Disc 9/a.cue", "disc 10/a.cue"},
      {"a.cue", "B.cue"},
      {"b.cue", "C.cue"},
      {"track2", "track02b"},
      {"x1y2", "x1y10"},
      {"", "a"},
      {"Album", "Album 2"},
      {"9", "a"},
      {"99999999999999999999", "100000000000000000000"},
  };
  for (const TCase &c : cases) {
    EXPECT_TRUE(NaturalLess(QString::fromUtf8(c.Less), QString::fromUtf8(c.More)))
        << c.Less << " < " << c.More;
    EXPECT_FALSE(NaturalLess(QString::fromUtf8(c.More), QString::fromUtf8(c.Less)))
        << c.More << " > " << c.Less;
  }
  // Names a person takes for equal still have one order, and no name is before itself.
  EXPECT_NE(NaturalLess("a", "A"), NaturalLess("A", "a"));
  EXPECT_NE(NaturalLess("1", "01"), NaturalLess("01", "1"));
  EXPECT_FALSE(NaturalLess("Disc 2", "Disc 2"));
}

TEST_F(CueListTest, DirectoryOptionListsInNaturalOrder) {
  for (const char *name :
       {"Disc 10/d.cue", "Disc 2/d.cue", "disc 1/d.cue", "Bonus/b.cue", "alpha/a.cue"})
    Touch(Path(QStringLiteral("rips/") + QString::fromUtf8(name)));
  TCueListing listing;
  ASSERT_TRUE(ListCueSource(
      {true, Path("rips")}, [](const QString &) {}, listing));
  EXPECT_EQ(listing.Entries, QStringList({"alpha/a.cue", "Bonus/b.cue", "disc 1/d.cue",
                                          "Disc 2/d.cue", "Disc 10/d.cue"}));
}
