// The cue sheet written for a sheet's MP3 files: read back by the program's own reader it gives
// the same tracks, numbers and titles; a file of that name that the program did not write is
// never touched, one it wrote is brought up to date.
#include "cuesheet/cuesheet.h"
#include "engine/mp3cuesheet.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QStringList kFiles = {QStringLiteral("01 夜明け.mp3"), QStringLiteral("02 引用.mp3"),
                            QStringLiteral("disc 2/09 終曲.mp3")};

class Mp3CueSheet : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    manager_.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager_.BindAll();
    settings_ = std::make_unique<TSettings>(dir_.filePath(QStringLiteral("quarrow")));
    QDir().mkpath(dir_.filePath(QStringLiteral("in")));
    QDir().mkpath(dir_.filePath(QStringLiteral("out/disc 2")));
    // The reader looks for the files a sheet names.
    for (const QString &file : kFiles)
      ASSERT_TRUE(testsupport::WriteFileBytes(Out(file), "ID3"));
  }

  // A sheet read from text, with its WAV; ReadAudio false reads the text alone.
  std::unique_ptr<TCueSheet> Read(const QString &path, bool readAudio = true) {
    auto sheet = std::make_unique<TCueSheet>(&manager_, settings_.get());
    sheet->ReadAudio = readAudio;
    sheet->LoadFromFile(path);
    return sheet;
  }

  QString In(const QString &name) const { return dir_.filePath(QStringLiteral("in/") + name); }
  QString Out(const QString &name = {}) const {
    return dir_.filePath(QStringLiteral("out/") + name);
  }

  QTemporaryDir dir_;
  TWaveStreamManager manager_;
  std::unique_ptr<TSettings> settings_;
};

// An album with REM values, a title in quotes and numbers that skip.
QString SourceSheet() {
  return QStringLiteral("REM GENRE \"Jazz\"\nREM DATE 2003\nPERFORMER \"架空の楽団\"\n"
                        "TITLE \"見本 'A'\"\nFILE \"album.wav\" WAVE\n"
                        "  TRACK 01 AUDIO\n    TITLE \"夜明け\"\n    INDEX 01 00:00:00\n"
                        "  TRACK 02 AUDIO\n    TITLE a \"quoted\" word\n"
                        "    PERFORMER \"客演\"\n    INDEX 01 00:01:00\n"
                        "  TRACK 09 AUDIO\n    TITLE \"終曲\"\n    SONGWRITER \"作者\"\n"
                        "    INDEX 01 00:02:00\n");
}

} // namespace

TEST_F(Mp3CueSheet, WrittenSheetReadsBackWithTheSameTracksAndTitles) {
  ASSERT_TRUE(testsupport::WriteFileBytes(In("album.cue"), SourceSheet().toUtf8()));
  ASSERT_TRUE(testsupport::WriteTestWav(In("album.wav"), 4 * 44100));
  const auto source = Read(In("album.cue"));
  ASSERT_EQ(source->Count(), 3);

  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), kFiles).Text,
            str::Format(str::_log_s_Mp3CueWritten, {Out("album.cue")}));
  QFile written(Out("album.cue"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + Mp3CueSheetMark.toUtf8() + "\r\n"));

  const auto back = Read(Out("album.cue"), false);
  ASSERT_EQ(back->Count(), source->Count());
  EXPECT_EQ(back->GetAlbumValue(QStringLiteral("PERFORMER")), QStringLiteral("架空の楽団"));
  EXPECT_EQ(back->GetAlbumValue(QStringLiteral("TITLE")), QStringLiteral("見本 'A'"));
  EXPECT_EQ(back->GetAlbumValue(QStringLiteral("GENRE")), QStringLiteral("Jazz"));
  EXPECT_EQ(back->GetAlbumValue(QStringLiteral("DATE")), QStringLiteral("2003"));
  ASSERT_EQ(back->AudioFiles.size(), 3u);
  for (int i = 0; i < source->Count(); ++i) {
    SCOPED_TRACE(i);
    const TCueTrack &a = source->Items(i);
    const TCueTrack &b = back->Items(i);
    EXPECT_EQ(b.TrackNo, a.TrackNo);
    EXPECT_EQ(b.FileIndex, i);
    EXPECT_EQ(back->AudioFiles[static_cast<std::size_t>(i)].Type, QStringLiteral("MP3"));
    EXPECT_EQ(b.Index01Cue, 0u);
    for (const char *keyword : {"PERFORMER", "SONGWRITER"})
      EXPECT_EQ(b.GetValue(QString::fromLatin1(keyword)), a.GetValue(QString::fromLatin1(keyword)));
  }
  EXPECT_EQ(back->Items(0).GetValue(QStringLiteral("TITLE")), QStringLiteral("夜明け"));
  // The format has no escape for a double quote: it becomes a single one.
  EXPECT_EQ(back->Items(1).GetValue(QStringLiteral("TITLE")), QStringLiteral("a 'quoted' word"));
  EXPECT_EQ(QFileInfo(back->AudioFiles[2].FileName).fileName(), QStringLiteral("09 終曲.mp3"));
}

// A hidden first track made a file of its own is left out of the written sheet (no sheet has a
// track 00): the sheet reads back with the disc's tracks, each in its own file.
TEST_F(Mp3CueSheet, AHiddenFirstTracksFileIsNotNamed) {
  settings_->HiddenTrackOne = 1;
  ASSERT_TRUE(testsupport::WriteFileBytes(
      In("hidden.cue"), "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"一\"\n"
                        "    INDEX 01 00:01:00\n  TRACK 02 AUDIO\n    TITLE \"二\"\n"
                        "    INDEX 01 00:02:00\n"));
  ASSERT_TRUE(testsupport::WriteTestWav(In("album.wav"), 4 * 44100));
  const auto source = Read(In("hidden.cue"));
  ASSERT_EQ(source->Count(), 3);
  EXPECT_EQ(source->Items(0).TrackNo, 0);
  const QStringList files = {QStringLiteral("00 .mp3"), QStringLiteral("01 一.mp3"),
                             QStringLiteral("02 二.mp3")};
  for (const QString &file : files)
    ASSERT_TRUE(testsupport::WriteFileBytes(Out(file), "ID3"));
  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), files).Text,
            str::Format(str::_log_s_Mp3CueWritten, {Out("hidden.cue")}));

  const auto back = Read(Out("hidden.cue"), false);
  ASSERT_EQ(back->Count(), 2);
  ASSERT_EQ(back->AudioFiles.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back->Items(i).TrackNo, i + 1);
    EXPECT_EQ(back->Items(i).GetValue(QStringLiteral("TITLE")),
              source->Items(i + 1).GetValue(QStringLiteral("TITLE")));
    EXPECT_EQ(QFileInfo(back->AudioFiles[static_cast<std::size_t>(i)].FileName).fileName(),
              files[i + 1]);
  }
}

// What stands under the name: another program's file, a link, a folder stay as they are; the
// program's own earlier sheet is written anew.
TEST_F(Mp3CueSheet, OnlyItsOwnSheetIsWrittenOver) {
  ASSERT_TRUE(testsupport::WriteFileBytes(In("album.cue"), SourceSheet().toUtf8()));
  ASSERT_TRUE(testsupport::WriteTestWav(In("album.wav"), 4 * 44100));
  const auto source = Read(In("album.cue"));
  const QString target = Out("album.cue");
  const QString taken = str::Format(str::_log_s_Mp3CueNameTaken, {target});

  const QByteArray users = "REM COMMENT \"mine\"\nFILE \"x.mp3\" MP3\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(target, users));
  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), kFiles).Text, taken);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), users);
  file.close();

  // A link to a sheet of ours elsewhere is not ours to replace.
  ASSERT_TRUE(QFile::remove(target));
  ASSERT_EQ(WriteMp3CueSheet(*source, dir_.path(), kFiles).Text,
            str::Format(str::_log_s_Mp3CueWritten, {dir_.filePath(QStringLiteral("album.cue"))}));
  ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("album.cue")), target));
  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), kFiles).Text, taken);
  EXPECT_TRUE(QFileInfo(target).isSymLink());

  ASSERT_TRUE(QFile::remove(target));
  ASSERT_TRUE(QDir().mkdir(target));
  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), kFiles).Text, taken);
  ASSERT_TRUE(QDir().rmdir(target));

  // Its own earlier sheet, for other files, is brought up to date.
  ASSERT_TRUE(testsupport::WriteFileBytes(target, "\xEF\xBB\xBF" + Mp3CueSheetMark.toUtf8() +
                                                      "\r\nFILE \"old.mp3\" MP3\r\n"));
  EXPECT_EQ(WriteMp3CueSheet(*source, Out(), kFiles).Text,
            str::Format(str::_log_s_Mp3CueWritten, {target}));
  EXPECT_EQ(Read(target, false)->Count(), 3);
  EXPECT_TRUE(QDir(Out()).entryList(QDir::Files | QDir::Hidden).filter(".part").isEmpty());
}
