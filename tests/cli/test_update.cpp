// Update mode through quarrow-cli, the real encoder and real files: a second run over a converted
// folder starts no encoder and changes no byte; an album added, one track's audio changed or the
// encoder options changed make exactly what they must, in place; a run killed in the middle is
// finished by the next one, byte for byte as a clean run; files the program did not make are left
// alone; a default run writes no record.
#include "clifolders.h"
#include "messages/format.h"
#include "messages/str.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct TSnapshot {
  QMap<QString, QByteArray> Bytes;
  QMap<QString, qint64> Times;
  bool operator==(const TSnapshot &) const = default;
};

class UpdateTest : public testsupport::CliFoldersTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(MakeFolders());
    // The encoder behind a wrapper that counts its starts.
    lame_ = CountingLame("lame");
  }

  // An album of tracks tracks of seconds seconds each.
  void MakeAlbum(const QString &dir, int tracks = 2, int seconds = 1) {
    QByteArray cue = "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n";
    for (int t = 1; t <= tracks; ++t) {
      const int start = (t - 1) * seconds;
      cue += QStringLiteral("  TRACK %1 AUDIO\n    TITLE \"曲%2\"\n    INDEX 01 %3:%4:00\n")
                 .arg(t, 2, 10, QChar(u'0'))
                 .arg(t)
                 .arg(start / 60, 2, 10, QChar(u'0'))
                 .arg(start % 60, 2, 10, QChar(u'0'))
                 .toUtf8();
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + u'/' + dir + "/a.cue", cue));
    ASSERT_TRUE(testsupport::WriteTestWav(in_ + u'/' + dir + "/a.wav",
                                          static_cast<std::uint64_t>(tracks) * seconds * 44100));
  }

  int Run(QStringList extra, QString *out = nullptr, const QString &outHome = QString()) {
    QProcess p;
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            QStringList{"--ini", ini_, "--output-home", outHome.isEmpty() ? out_ : outHome, "--dir",
                        in_, "--lame", lame_}
                << extra);
    EXPECT_TRUE(p.waitForFinished(300000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (out) {
      *out = text;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Every file under dir, its bytes and modification time.
  static TSnapshot Snapshot(const QString &dir) {
    TSnapshot s;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
      const QString key = QDir(dir).relativeFilePath(path);
      s.Bytes.insert(key, f.readAll());
      s.Times.insert(key, QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    return s;
  }

  static int Count(const QString &text, const QString &what) {
    return static_cast<int>(text.count(what));
  }

  QString lame_;
};

QString Counts(int kept, int made, int replaced) {
  return str::Format(str::_log_ddd_UpdateCounts, {kept, made, replaced});
}

} // namespace

TEST_F(UpdateTest, SecondRunStartsNoEncoderAndChangesNoByte) {
  MakeAlbum("album");
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 2);
  EXPECT_TRUE(out.contains(Counts(0, 2, 0))) << out.toStdString();
  const TSnapshot before = Snapshot(out_);
  ASSERT_EQ(before.Bytes.size(), 2);
  for (const QByteArray &bytes : before.Bytes) {
    EXPECT_TRUE(bytes.contains(QByteArray("PRIV")));
    EXPECT_TRUE(bytes.contains(QByteArray("quarrow/update-record")));
  }

  ResetCalls();
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 0);
  EXPECT_TRUE(Snapshot(out_) == before);
  EXPECT_EQ(Count(out, str::_log_UpdateSkip), 2) << out.toStdString();
  EXPECT_TRUE(out.contains(Counts(2, 0, 0)));
  EXPECT_TRUE(out.contains(str::Format(str::_fmt_ddd_CliUpdateCounts, {2, 0, 0})));
  EXPECT_FALSE(QFileInfo::exists(out_ + "/album(1)"));

  // The dry run says the same and does nothing.
  ASSERT_EQ(Run({"--update", "--dry-run"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Count(out, str::_log_UpdateSkip), 2);
  EXPECT_TRUE(out.contains(str::Format(str::_fmt_d_CliPlannedKeep, {2})));
  EXPECT_EQ(Calls(), 0);
  EXPECT_TRUE(Snapshot(out_) == before);
}

TEST_F(UpdateTest, OnlyTheAlbumAddedIsConverted) {
  MakeAlbum("album");
  ASSERT_EQ(Run({"--update"}), 0);
  const TSnapshot first = Snapshot(out_ + "/album");
  MakeAlbum("album2", 3);
  ResetCalls();
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 3);
  EXPECT_TRUE(Snapshot(out_ + "/album") == first);
  EXPECT_EQ(QDir(out_ + "/album2").entryList(QDir::Files).size(), 3);
  EXPECT_TRUE(out.contains(Counts(2, 0, 0)));
  EXPECT_TRUE(out.contains(Counts(0, 3, 0)));
  EXPECT_TRUE(out.contains(str::Format(str::_fmt_ddd_UpdateTotals, {2, 3, 0})));
}

// The dry run over a shelf where other runs are at work: a folder whose lock another process holds
// is in work and is not examined; one whose lock file was left by a run that died is examined as
// any other. Nothing is made, not even a lock file.
TEST_F(UpdateTest, DryRunCountsSheetsUpToDateInWorkAndToDo) {
  MakeAlbum("done");
  MakeAlbum("claimed");
  ASSERT_EQ(Run({"--update"}), 0);
  MakeAlbum("new", 3);
  ASSERT_TRUE(testsupport::WriteFileBytes(out_ + "/done/.quarrow-update.lock", QByteArray()));
  // Another run's claim, as it takes it: an open-file-description lock on the folder's lock file.
  const int fd = ::open(QFile::encodeName(out_ + "/claimed/.quarrow-update.lock").constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  struct flock claim {};
  claim.l_type = F_WRLCK;
  claim.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &claim), 0);
  const TSnapshot before = Snapshot(out_);
  ResetCalls();
  QString out;
  EXPECT_EQ(Run({"--update", "--dry-run"}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_fmt_ddd_CliDryRunShelf, {1, 1, 1})))
      << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_UpdateSheetPassedBy, {out_ + "/claimed"})));
  EXPECT_EQ(Count(out, str::_txt_CliCuePassedBy), 1);
  EXPECT_EQ(Count(out, str::_log_UpdateSkip), 2);
  ::close(fd);
  EXPECT_EQ(Calls(), 0);
  EXPECT_TRUE(Snapshot(out_) == before);

  // The claim let go, the sheet is up to date; a dry run outside update mode counts nothing.
  EXPECT_EQ(Run({"--update", "--dry-run"}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_fmt_ddd_CliDryRunShelf, {2, 0, 1})))
      << out.toStdString();
  EXPECT_EQ(Run({"--dry-run"}, &out), 0) << out.toStdString();
  EXPECT_FALSE(out.contains(str::_fmt_ddd_CliDryRunShelf.left(12)));
  EXPECT_EQ(Calls(), 0);
}

// Track 2's audio changes in the image (and the image's time with it): track 1 is kept on its
// PCM, track 2 is made again, over its old file.
TEST_F(UpdateTest, OnlyTheTrackWhoseAudioChangedIsMadeAgain) {
  MakeAlbum("album", 3);
  ASSERT_EQ(Run({"--update"}), 0);
  const TSnapshot first = Snapshot(out_ + "/album");
  const QString wav = in_ + "/album/a.wav";
  QFile f(wav);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(44 + 44100 * 4 + 1000 * 4));
  f.write(QByteArray(400, '\x11'));
  ASSERT_TRUE(f.flush());
  ASSERT_TRUE(
      f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  f.close();
  ResetCalls();
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 1);
  const TSnapshot second = Snapshot(out_ + "/album");
  ASSERT_EQ(second.Bytes.keys(), first.Bytes.keys());
  const QStringList names = first.Bytes.keys();
  EXPECT_EQ(second.Bytes[names[0]], first.Bytes[names[0]]);
  EXPECT_EQ(second.Times[names[0]], first.Times[names[0]]);
  EXPECT_NE(second.Bytes[names[1]], first.Bytes[names[1]]);
  EXPECT_EQ(second.Bytes[names[2]], first.Bytes[names[2]]);
  EXPECT_TRUE(out.contains(Counts(2, 0, 1))) << out.toStdString();
  EXPECT_TRUE(
      out.contains(str::Format(str::_log_s_UpdateReplace, {str::_txt_UpdateMakeOtherAudio})));
}

TEST_F(UpdateTest, OtherEncoderOptionsRemakeEveryTrackInPlace) {
  MakeAlbum("album");
  ASSERT_EQ(Run({"--update"}), 0);
  const TSnapshot first = Snapshot(out_);
  testsupport::WriteFileBytes(ini_, "[Lame]\nVBRLevel=6\n");
  ResetCalls();
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 2);
  const TSnapshot second = Snapshot(out_);
  EXPECT_EQ(second.Bytes.keys(), first.Bytes.keys()); // no album(1), no second copy
  for (const QString &name : first.Bytes.keys()) {
    EXPECT_NE(second.Bytes[name], first.Bytes[name]) << name.toStdString();
  }
  EXPECT_TRUE(out.contains(Counts(0, 0, 2))) << out.toStdString();
  EXPECT_EQ(Count(out, str::Format(str::_log_s_UpdateReplace, {str::_txt_UpdateMakeOtherSettings})),
            2);
  // And the next run keeps them.
  ResetCalls();
  ASSERT_EQ(Run({"--update"}, &out), 0);
  EXPECT_EQ(Calls(), 0);
}

// Files the program did not make stay as they are; a file of someone else under a track's name
// is the track's, and is replaced by the atomic rename.
TEST_F(UpdateTest, ForeignFilesAreLeftAlone) {
  MakeAlbum("album");
  ASSERT_EQ(Run({"--update"}), 0);
  testsupport::WriteFileBytes(out_ + "/album/notes.txt", "mine");
  testsupport::WriteFileBytes(out_ + "/album/99 bonus.mp3", QByteArray(5000, '\x33'));
  const QString track1 = out_ + "/album/01 曲1.mp3";
  ASSERT_TRUE(QFileInfo::exists(track1));
  testsupport::WriteFileBytes(track1, QByteArray(5000, '\x44'));
  const TSnapshot before = Snapshot(out_);
  ResetCalls();
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 1);
  const TSnapshot after = Snapshot(out_);
  for (const char *name : {"album/notes.txt", "album/99 bonus.mp3", "album/02 曲2.mp3"}) {
    EXPECT_EQ(after.Bytes[name], before.Bytes[name]) << name;
    EXPECT_EQ(after.Times[name], before.Times[name]) << name;
  }
  EXPECT_TRUE(after.Bytes["album/01 曲1.mp3"].startsWith("ID3"));
  EXPECT_TRUE(out.contains(str::Format(str::_log_s_UpdateReplace, {str::_txt_UpdateMakeNotOurs})));
  EXPECT_EQ(after.Bytes.size(), 4);
}

// A run killed in the middle, started again in update mode, ends with every track present and
// byte for byte what a clean update run makes.
TEST_F(UpdateTest, KilledRunIsFinishedByTheNextOne) {
  MakeAlbum("album", 5, 4);
  const QString clean = root_.filePath("clean");
  QDir().mkpath(clean);
  ASSERT_EQ(Run({"--update", "--jobs", "1"}, nullptr, clean), 0);
  const TSnapshot expected = Snapshot(clean);
  ASSERT_EQ(expected.Bytes.size(), 5);

  QProcess p;
  p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
          {"--ini", ini_, "--output-home", out_, "--dir", in_, "--lame", lame_, "--update",
           "--jobs", "1"});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray printed;
  const QByteArray marker = str::Format(str::_log_s_MP3FileName, {"03 曲3.mp3"}).toUtf8();
  while (!printed.contains(marker) && p.waitForReadyRead(120000)) {
    printed += p.readAllStandardOutput();
  }
  ASSERT_TRUE(printed.contains(marker));
  kill(static_cast<pid_t>(p.processId()), SIGKILL);
  ASSERT_TRUE(p.waitForFinished(60000));
  const TSnapshot cut = Snapshot(out_);
  EXPECT_LT(cut.Bytes.size(), 5 + 2); // at most a temporary file beside the finished ones
  for (auto it = cut.Bytes.begin(); it != cut.Bytes.end(); ++it) {
    if (expected.Bytes.contains(it.key())) {
      EXPECT_EQ(it.value(), expected.Bytes[it.key()]) << it.key().toStdString();
    }
  }

  QString out;
  ASSERT_EQ(Run({"--update", "--jobs", "1"}, &out), 0) << out.toStdString();
  const TSnapshot finished = Snapshot(out_);
  for (auto it = expected.Bytes.begin(); it != expected.Bytes.end(); ++it) {
    ASSERT_TRUE(finished.Bytes.contains(it.key())) << it.key().toStdString();
    EXPECT_EQ(finished.Bytes[it.key()], it.value()) << it.key().toStdString();
  }
  EXPECT_GE(Count(out, str::_log_UpdateSkip), 2) << out.toStdString();
}

// Without update mode the tags are as they always were: no record in them.
TEST_F(UpdateTest, DefaultRunWritesNoRecord) {
  MakeAlbum("album");
  ASSERT_EQ(Run({}), 0);
  const TSnapshot s = Snapshot(out_);
  ASSERT_EQ(s.Bytes.size(), 2);
  for (const QByteArray &bytes : s.Bytes) {
    EXPECT_FALSE(bytes.contains(QByteArray("quarrow/update-record")));
  }
  // An update run then makes each track once more, over the file in place.
  QString out;
  ASSERT_EQ(Run({"--update"}, &out), 0);
  EXPECT_TRUE(out.contains(Counts(0, 0, 2))) << out.toStdString();
  EXPECT_EQ(Snapshot(out_).Bytes.keys(), s.Bytes.keys());
}

namespace {

// The album gain and the picture's size that mutagen reads from an MP3 file ("" when absent).
QString AlbumGainAndPicture(const QString &path) {
  QProcess p;
  static const QString python = testsupport::MutagenPython();
  EXPECT_FALSE(python.isEmpty()) << "no python3 with mutagen (Debian package python3-mutagen)";
  p.start(python,
          {"-c",
           "import sys, mutagen.id3\n"
           "t = mutagen.id3.ID3(sys.argv[1])\n"
           "g = t.getall('TXXX:REPLAYGAIN_ALBUM_GAIN')\n"
           "a = t.getall('APIC')\n"
           "print((g[0].text[0] if g else '') + '|' + (str(len(a[0].data)) if a else ''))\n",
           path});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void WritePicture(const QString &path, const QString &source) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", "-f",
                          "image2", "-c:v", "png", path});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000));
  ASSERT_EQ(ffmpeg.exitCode(), 0);
}

} // namespace

// With the album's loudness and a cover, update mode keeps what is up to date, measures kept
// tracks when another track is made so that every file carries the same album gain, makes every
// track again when the audio file changed, and makes them again for another picture.
TEST_F(UpdateTest, AlbumGainAndCoverStayTrueAcrossUpdates) {
  MakeAlbum("album", 3);
  WritePicture(in_ + "/album/cover.png", "testsrc=size=64x48");
  const QStringList options{"--update", "--replaygain", "album"};
  QString out;
  ASSERT_EQ(Run(options, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 3);
  const QStringList names{"01 曲1.mp3", "02 曲2.mp3", "03 曲3.mp3"};
  const auto values = [&] {
    QStringList v;
    for (const QString &name : names) {
      v << AlbumGainAndPicture(out_ + "/album/" + name);
    }
    return v;
  };
  const QStringList first = values();
  ASSERT_FALSE(first[0].startsWith(u'|')) << first[0].toStdString(); // an album gain
  ASSERT_FALSE(first[0].endsWith(u'|')) << first[0].toStdString();   // a picture
  EXPECT_EQ(first, QStringList(names.size(), first[0]));

  // Up to date: nothing is made, nothing changes.
  const TSnapshot done = Snapshot(out_);
  ResetCalls();
  ASSERT_EQ(Run(options, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 0);
  EXPECT_TRUE(Snapshot(out_) == done);

  // One file lost: it alone is made, with the album gain of the whole album.
  ASSERT_TRUE(QFile::remove(out_ + "/album/" + names[1]));
  ResetCalls();
  ASSERT_EQ(Run(options, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(values(), first) << out.toStdString();
  EXPECT_TRUE(out.contains(Counts(2, 1, 0))) << out.toStdString();

  // One track's audio changed: the album's loudness moved, so every track is made again.
  QFile wav(in_ + "/album/a.wav");
  ASSERT_TRUE(wav.open(QIODevice::ReadWrite));
  ASSERT_TRUE(wav.seek(44 + 44100 * 4 + 1000 * 4));
  wav.write(QByteArray(40000, '\x7f'));
  ASSERT_TRUE(
      wav.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  wav.close();
  ResetCalls();
  ASSERT_EQ(Run(options, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 3);
  EXPECT_EQ(Count(out, str::Format(str::_log_s_UpdateReplace, {str::_txt_UpdateMakeAlbumAudio})), 3)
      << out.toStdString();
  const QStringList changed = values();
  EXPECT_EQ(changed, QStringList(names.size(), changed[0]));
  EXPECT_NE(changed[0], first[0]);

  // Another picture: every file is made again and carries it.
  WritePicture(in_ + "/album/cover.png", "testsrc=size=32x24");
  ResetCalls();
  ASSERT_EQ(Run(options, &out), 0) << out.toStdString();
  EXPECT_EQ(Calls(), 3);
  EXPECT_EQ(Count(out, str::Format(str::_log_s_UpdateReplace, {str::_txt_UpdateMakeOtherSettings})),
            3);
  const QStringList repictured = values();
  EXPECT_NE(repictured[0].section(u'|', 1), changed[0].section(u'|', 1));
}
