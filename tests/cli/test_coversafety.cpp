// The cover picture through quarrow-cli with files that are no pictures to read: candidates that
// lead to devices or FIFOs (the run and the dry run end, without that picture, saying why), and
// copies into an output folder where the name is already taken (by another album's picture, the
// same picture, or a link to a device or a FIFO): nothing is replaced and no copy is claimed.
#include "clifolders.h"
#include "messages/format.h"
#include "messages/str.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A generous limit: a run of two one-second tracks takes a few seconds.
constexpr int kRunLimitMs = 120000;

struct TResult {
  bool Ended = false;
  int Code = -1;
  QString Out;
};

QByteArray Jpeg(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "jpeg", 85);
  return bytes;
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CoverSafetyTest : public testsupport::CliFoldersTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(MakeFolders());
    WriteIni({});
  }

  void WriteIni(const QByteArray &extra) {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        ini_, "[Lame]\nCompressType=3\nCustomOptions=-b 8 -m m --resample 8\n" + extra));
  }

  // A sheet of two one-second tracks in in/<dir>, its own audio file named after it.
  void MakeSheet(const QString &dir, const QString &name, const QByteArray &remCover = {}) {
    QByteArray cue = "TITLE \"" + name.toUtf8() + "\"\n";
    if (!remCover.isEmpty())
      cue += "REM COVER \"" + remCover + "\"\n";
    cue += "FILE \"" + name.toUtf8() + ".wav\" WAVE\n";
    for (int t = 1; t <= 2; ++t)
      cue += QStringLiteral("  TRACK %1 AUDIO\n    TITLE \"%2-%3\"\n    INDEX 01 00:%4:00\n")
                 .arg(t, 2, 10, QChar(u'0'))
                 .arg(name)
                 .arg(t)
                 .arg(t - 1, 2, 10, QChar(u'0'))
                 .toUtf8();
    const QString folder = in_ + u'/' + dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + u'/' + name + ".cue", cue));
    ASSERT_TRUE(testsupport::WriteTestWav(folder + u'/' + name + ".wav", 2 * 44100));
  }

  // quarrow-cli over in/, killed when it has not ended within the limit.
  TResult Run(const QStringList &extra) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
        QStringList{"--ini", ini_, "--lame", "/usr/bin/lame", "--dir", in_, "--output-home", out_} +
            extra);
    TResult r;
    r.Ended = p.waitForFinished(kRunLimitMs);
    if (!r.Ended) {
      p.kill();
      p.waitForFinished(10000);
    }
    r.Out = QString::fromUtf8(p.readAll());
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
  }

  // The APIC frames mutagen reads from an MP3 file.
  static QList<QJsonObject> Pictures(const QString &mp3) {
    static const QString python = testsupport::MutagenPython();
    EXPECT_FALSE(python.isEmpty()) << "no python3 with mutagen (Debian package python3-mutagen)";
    QProcess p;
    p.start(python, {QStringLiteral(QUARROW_SOURCE_DIR "/tests/id3/read_id3.py"), mp3});
    p.waitForFinished(60000);
    QList<QJsonObject> out;
    const QJsonArray frames =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object()[u"frames"].toArray();
    for (const QJsonValue &v : frames)
      if (v.toObject()[u"id"].toString() == u"APIC")
        out << v.toObject();
    return out;
  }

  static QStringList Mp3Files(const QString &dir) {
    return QDir(dir).entryList({"*.mp3"}, QDir::Files, QDir::Name);
  }
};

QString Skipped(const QString &name, const QString &why) {
  return str::Format(str::_log_ss_CoverSkipped, {name, why});
}

// cover.jpg leads to /dev/zero, folder.jpg to /dev/urandom, front.png to a FIFO and REM COVER
// names a FIFO: the dry run and the run end, each name noted as no regular file; the run makes
// its tracks without a picture, and with one once a real picture is there.
TEST_F(CoverSafetyTest, DevicesAndFifosAmongTheCandidates) {
  MakeSheet("Album", "disc", "pipe.jpg");
  const QString album = in_ + "/Album";
  ASSERT_TRUE(QFile::link("/dev/zero", album + "/cover.jpg"));
  ASSERT_TRUE(QFile::link("/dev/urandom", album + "/folder.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(root_.filePath("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(root_.filePath("fifo"), album + "/front.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(album + "/pipe.jpg").constData(), 0600), 0);
  const QStringList notes{Skipped("pipe.jpg", str::_txt_CoverNotRegularFile),
                          Skipped("cover.jpg", str::_txt_CoverNotRegularFile),
                          Skipped("folder.jpg", str::_txt_CoverNotRegularFile),
                          Skipped("front.png", str::_txt_CoverNotRegularFile)};
  const QString none = str::Format(str::_log_s_CoverNone, {str::_txt_CoverNotFound});

  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    const TResult r = Run(dry ? QStringList{"--dry-run"} : QStringList{});
    ASSERT_TRUE(r.Ended) << "quarrow-cli did not end";
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    for (const QString &note : notes)
      EXPECT_TRUE(r.Out.contains(note)) << note.toStdString() << "\n" << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(none)) << r.Out.toStdString();
  }
  const QString made = out_ + "/Album";
  ASSERT_EQ(Mp3Files(made).size(), 2);
  for (const QString &mp3 : Mp3Files(made))
    EXPECT_TRUE(Pictures(made + u'/' + mp3).isEmpty()) << mp3.toStdString();

  // A real picture after them: taken, the notes still there.
  const QByteArray jacket = Jpeg(200, 200, qRgb(30, 60, 90));
  ASSERT_TRUE(testsupport::WriteFileBytes(album + "/jacket.jpg", jacket));
  QDir(made).removeRecursively();
  const TResult r = Run({});
  ASSERT_TRUE(r.Ended) << "quarrow-cli did not end";
  EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
  for (const QString &note : notes)
    EXPECT_TRUE(r.Out.contains(note)) << note.toStdString();
  EXPECT_TRUE(r.Out.contains(
      str::Format(str::_log_sddd_CoverChosen, {"jacket.jpg", 200, 200, jacket.size()})))
      << r.Out.toStdString();
  ASSERT_EQ(Mp3Files(made).size(), 2);
  for (const QString &mp3 : Mp3Files(made)) {
    const QList<QJsonObject> pictures = Pictures(made + u'/' + mp3);
    ASSERT_EQ(pictures.size(), 1) << mp3.toStdString();
    EXPECT_EQ(pictures[0][u"data_size"].toInt(), jacket.size());
  }
}

// Two albums written into one output folder, each with its own picture: the first one's copy
// stays, byte for byte, and the second says it left the name alone.
TEST_F(CoverSafetyTest, TwoAlbumsInOneFolderKeepTheFirstPicture) {
  WriteIni("[Output]\nAddSuffixOnExistDir=0\n");
  MakeSheet("Album", "a", "a.jpg");
  MakeSheet("Album", "b", "b.jpg");
  const QByteArray a = Jpeg(120, 120, qRgb(200, 0, 0));
  const QByteArray b = Jpeg(120, 120, qRgb(0, 0, 200));
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/Album/a.jpg", a));
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/Album/b.jpg", b));
  const TResult r = Run({"--copy-cover", "on"});
  ASSERT_TRUE(r.Ended) << "quarrow-cli did not end";
  EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
  const QString target = out_ + "/Album/cover.jpg";
  EXPECT_EQ(Mp3Files(out_ + "/Album").size(), 4) << r.Out.toStdString();
  EXPECT_EQ(FileBytes(target), a);
  EXPECT_EQ(r.Out.count(str::Format(str::_log_s_CoverCopied, {target})), 1) << r.Out.toStdString();
  EXPECT_EQ(r.Out.count(str::Format(str::_log_s_CoverCopyExists, {target})), 1)
      << r.Out.toStdString();
}

// The name already taken in the output folder before the run: left as it is, never read without
// end or waited on, and the log says why no copy was made.
TEST_F(CoverSafetyTest, ATakenNameIsLeftAlone) {
  WriteIni("[Output]\nAddSuffixOnExistDir=0\n");
  MakeSheet("Album", "disc");
  const QByteArray picture = Jpeg(100, 100, qRgb(0, 160, 0));
  ASSERT_TRUE(testsupport::WriteFileBytes(in_ + "/Album/cover.jpg", picture));
  const QString target = out_ + "/Album/cover.jpg";
  ASSERT_EQ(::mkfifo(QFile::encodeName(root_.filePath("fifo")).constData(), 0600), 0);
  const QByteArray other = Jpeg(100, 100, qRgb(0, 0, 0));
  const struct {
    const char *what;
    std::function<bool()> place;
    const QString &line;
  } cases[] = {
      {"another picture", [&] { return testsupport::WriteFileBytes(target, other); },
       str::_log_s_CoverCopyExists},
      {"the same picture", [&] { return testsupport::WriteFileBytes(target, picture); },
       str::_log_s_CoverCopySame},
      {"a link to a FIFO", [&] { return QFile::link(root_.filePath("fifo"), target); },
       str::_log_s_CoverCopyExists},
      {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", target); },
       str::_log_s_CoverCopyExists},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(out_ + "/Album").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(out_ + "/Album"));
    ASSERT_TRUE(c.place());
    const QFileInfo before(target);
    const QByteArray bytesBefore = before.isSymLink() ? QByteArray() : FileBytes(target);
    const TResult r = Run({"--copy-cover", "on"});
    ASSERT_TRUE(r.Ended) << "quarrow-cli did not end";
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(str::Format(c.line, {target}))) << r.Out.toStdString();
    EXPECT_FALSE(r.Out.contains(str::Format(str::_log_s_CoverCopied, {target})))
        << r.Out.toStdString();
    EXPECT_EQ(Mp3Files(out_ + "/Album").size(), 2);
    const QFileInfo after(target);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    if (before.isSymLink())
      EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
    else
      EXPECT_EQ(FileBytes(target), bytesBefore);
  }
}

} // namespace
