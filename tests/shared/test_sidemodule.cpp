// TSideModule on a real module loaded with dlopen: a missing file and a module of another
// interface give no table and a reason that names the file, and are tried again later; the
// module found gives its table, which later calls give again without loading anything anew.
#include "shared/sidemodule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

struct TTestTable {
  int Value;
};

constexpr char kModule[] = "testsidemodule.so";
const std::string kBuilt = QUARROW_TEST_SIDE_MODULE_DIR;

TEST(SideModule, AMissingModuleGivesNoTableAndNamesTheFile) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  TSideModule module(kModule, 7);
  std::string error;
  EXPECT_EQ(module.Table(QFile::encodeName(empty.path()).toStdString(), error), nullptr);
  EXPECT_NE(error.find(kModule), std::string::npos) << error;
}

TEST(SideModule, AModuleOfAnotherInterfaceIsNotUsed) {
  TSideModule module(kModule, 8);
  std::string error;
  EXPECT_EQ(module.Table(kBuilt, error), nullptr);
  EXPECT_NE(error.find(kModule), std::string::npos) << error;
  EXPECT_NE(error.find(SideModuleEntryName), std::string::npos) << error;
}

TEST(SideModule, TheTableOnceFoundStays) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  TSideModule module(kModule, 7);
  std::string error;
  EXPECT_EQ(module.Table(QFile::encodeName(empty.path()).toStdString(), error), nullptr);
  // Tried again: the module where it lies now.
  const auto *table = module.TableAs<TTestTable>(kBuilt, error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(table->Value, 42);
  error.clear();
  EXPECT_EQ(module.TableAs<TTestTable>(QFile::encodeName(empty.path()).toStdString(), error),
            table);
  EXPECT_EQ(error, "");
}

TEST(SideModule, TheDirectoryOfALibraryIsWhereItLies) {
  TSideModule module(kModule, 7);
  std::string error;
  const auto *table = module.TableAs<TTestTable>(kBuilt, error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(QDir(QString::fromStdString(LibraryDirectoryOf(table))).canonicalPath(),
            QDir(QString::fromStdString(kBuilt)).canonicalPath());
}

} // namespace
