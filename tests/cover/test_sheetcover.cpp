// A sheet's cover copied into the output folder: albums that copy into one folder at the same
// moment never replace each other's picture, and only the one whose copy stands says it copied.
#include "engine/sheetcover.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

TCoverChoice Choice(QRgb colour) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "jpeg", 85);
  TCoverChoice choice;
  QString error;
  EXPECT_TRUE(PrepareCoverPicture(bytes, 1000, choice.Picture, error)) << error.toStdString();
  return choice;
}

TEST(SheetCover, CopiesAtTheSameMomentNeverReplace) {
  constexpr int kAlbums = 4;
  std::vector<TCoverChoice> choices;
  for (int i = 0; i < kAlbums; ++i)
    choices.push_back(Choice(qRgb(60 * i, 255 - 60 * i, 100)));
  // Several rounds: without one step from check to placement, two copies are all but sure to
  // both see a free name in one of them.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("cover.jpg"));
    std::vector<QString> lines(kAlbums);
    std::latch start(kAlbums);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAlbums; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        lines[i] = CopyCoverPicture(choices[i], dir.path()).Text;
      });
    for (std::thread &t : threads)
      t.join();
    int copied = -1;
    for (int i = 0; i < kAlbums; ++i) {
      if (lines[i] == str::Format(str::_log_s_CoverCopied, {target})) {
        EXPECT_EQ(copied, -1) << "two albums say they copied";
        copied = i;
      } else {
        EXPECT_EQ(lines[i], str::Format(str::_log_s_CoverCopyExists, {target}));
      }
    }
    ASSERT_NE(copied, -1);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), choices[copied].Picture.Original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("cover.jpg")});
  }
}

} // namespace
