// Files opened on the program's own initiative: only regular files, links followed, a FIFO never
// blocks, a device is never read, and the byte limit counts what is read.
#include "platform/regularfile.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void Link(const QString &target, const QString &link) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
}

TEST(RegularFile, RefusesWhatIsNotARegularFileBehindALink) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  Link(fifo, dir.filePath("cover.jpg"));
  Link(QStringLiteral("/dev/zero"), dir.filePath("zero.log"));
  Link(QStringLiteral("/dev/urandom"), dir.filePath("random.log"));
  Link(dir.filePath("nowhere"), dir.filePath("dangling.log"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));

  struct Case {
    const char *name;
    TRegularFileError error;
  };
  const Case cases[] = {
      {"cover.jpg", TRegularFileError::NotRegular}, // a FIFO without a writer: open returns
      {"fifo", TRegularFileError::NotRegular},
      {"zero.log", TRegularFileError::NotRegular}, // never read, whatever the limit
      {"random.log", TRegularFileError::NotRegular},
      {"folder.jpg", TRegularFileError::NotRegular},
      {"dangling.log", TRegularFileError::Missing},
      {"absent.log", TRegularFileError::Missing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    QByteArray bytes("left over");
    EXPECT_EQ(ReadRegularFile(path, 1 << 20, bytes), c.error);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(IsRegularFile(path));
    QStringList lines{QStringLiteral("left over")};
    EXPECT_FALSE(LoadTextFileLines(path, lines));
    EXPECT_TRUE(lines.isEmpty());
  }
}

TEST(RegularFile, TheLimitCountsTheBytesRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("data.bin");
  WriteFile(path, QByteArray(100000, 'x'));
  Link(path, dir.filePath("link.bin"));

  QByteArray bytes;
  EXPECT_EQ(ReadRegularFile(dir.filePath("link.bin"), 100000, bytes), TRegularFileError::None);
  EXPECT_EQ(bytes.size(), 100000);
  EXPECT_EQ(ReadRegularFile(path, 99999, bytes), TRegularFileError::TooLarge);
  EXPECT_TRUE(bytes.isEmpty());

  // A file that grows after it was opened is still held to the limit by what is read.
  TRegularFile file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 100000);
  WriteFile(path, QByteArray(300000, 'y'));
  EXPECT_EQ(file.ReadAll(200000, bytes), TRegularFileError::TooLarge);
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(RegularFile, TheDescriptorPathReadsTheFileThatWasChecked) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("a.txt");
  WriteFile(path, "first");
  TRegularFile file(path);
  ASSERT_TRUE(file.IsOpen());
  // The name now leads elsewhere; the descriptor still reads what was opened.
  ASSERT_TRUE(QFile::remove(path));
  WriteFile(path, "second");
  QFile byDescriptor(file.DescriptorPath());
  ASSERT_TRUE(byDescriptor.open(QIODevice::ReadOnly));
  EXPECT_EQ(byDescriptor.readAll(), QByteArray("first"));
}

} // namespace
