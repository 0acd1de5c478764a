// quarrow-cli installed without one of the modules it or its plug-ins load when a run needs them:
// a copy of the program with a Plugin folder of copies, the module left out. Without the picture
// module the album is still converted, the cover left out with a log line that names the module;
// without a plug-in's decoder the sheet fails, the reason naming the module, and no MP3 file is
// left. With the module put back, the same run succeeds with its picture.
#include "messages/format.h"
#include "messages/str.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kRunLimitMs = 120000;

struct TMissingCase {
  const char *Name;
  const char *Image; // the image's file name in the album folder
  // Files copied from the build's bin folder beside the program copy (paths below bin/).
  std::vector<const char *> Files;
  const char *Missing; // the one left out, then put back (a path below bin/)
  // Whether the album is still converted without it (only its picture left out).
  bool Converts;
};

const std::vector<TMissingCase> &Cases() {
  static const std::vector<TMissingCase> cases = {
      {"picture", "image.wav", {"Plugin/kplwav.kpl"}, "quarrow-coverimage.so", true},
      {"flac",
       "image.flac",
       {"Plugin/kplwav.kpl", "Plugin/kplflac.kpl", "quarrow-coverimage.so"},
       "Plugin/kplflac-decoder.so",
       false},
      {"ape",
       "image.ape",
       {"Plugin/kplwav.kpl", "Plugin/kplape.kpl", "Plugin/libMAC.so", "quarrow-coverimage.so"},
       "Plugin/libMAC-decoder.so",
       false},
  };
  return cases;
}

QByteArray Jpeg() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(qRgb(40, 80, 120));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "jpeg", 85);
  return bytes;
}

bool CopyBuilt(const QString &relative, const QString &bin) {
  const QString target = bin + u'/' + relative;
  return QDir().mkpath(QFileInfo(target).absolutePath()) &&
         QFile::copy(QStringLiteral(QUARROW_BIN_DIR "/") + relative, target);
}

void PrintTo(const TMissingCase &c, std::ostream *os) {
  *os << c.Name;
}

class MissingModules : public ::testing::TestWithParam<TMissingCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    bin_ = root_.filePath("bin");
    album_ = root_.filePath("in/Album");
    out_ = root_.filePath("out");
    ASSERT_TRUE(QDir().mkpath(album_) && QDir().mkpath(out_));
    ASSERT_TRUE(CopyBuilt("quarrow-cli", bin_));
    for (const char *file : GetParam().Files)
      ASSERT_TRUE(CopyBuilt(file, bin_)) << file;
    ASSERT_TRUE(testsupport::WriteFileBytes(
        root_.filePath("settings.ini"),
        "[Lame]\nCompressType=3\nCustomOptions=-b 8 -m m --resample 8\n"));
    MakeAlbum(GetParam().Image);
    ASSERT_TRUE(testsupport::WriteFileBytes(album_ + "/cover.jpg", Jpeg()));
  }

  // A sheet of two one-second tracks over the image, made from a WAV of the test signal.
  void MakeAlbum(const QString &image) {
    QByteArray cue = "TITLE \"Album\"\nFILE \"" + image.toUtf8() + "\" WAVE\n";
    for (int t = 1; t <= 2; ++t)
      cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 00:%2:00\n")
                 .arg(t, 2, 10, QChar(u'0'))
                 .arg(t - 1, 2, 10, QChar(u'0'))
                 .toUtf8();
    ASSERT_TRUE(testsupport::WriteFileBytes(album_ + "/album.cue", cue));
    const QString path = album_ + u'/' + image;
    if (image.endsWith(".ape")) {
      // No program here writes Monkey's Audio: the real sample of the test data.
      ASSERT_TRUE(QFile::copy(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"), path));
      return;
    }
    const QString wav = image.endsWith(".wav") ? path : root_.filePath("source.wav");
    ASSERT_TRUE(testsupport::WriteTestWav(wav, 2 * 44100));
    if (image.endsWith(".flac")) {
      QProcess flac;
      flac.start("flac", {"--silent", "--force", "-o", path, wav});
      ASSERT_TRUE(flac.waitForFinished(kRunLimitMs) && flac.exitCode() == 0);
    }
  }

  // The program copy over in/; its exit code and everything it wrote.
  int Run(QString &output) {
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin_ + "/quarrow-cli",
            {"--ini", root_.filePath("settings.ini"), "--lame", "/usr/bin/lame", "--dir",
             root_.filePath("in"), "--output-home", out_});
    const bool ended = p.waitForFinished(kRunLimitMs);
    if (!ended) {
      p.kill();
      p.waitForFinished(10000);
    }
    output = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(ended) << "quarrow-cli did not end";
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QStringList Mp3Files() const {
    return QDir(out_ + "/Album").entryList({"*.mp3"}, QDir::Files, QDir::Name);
  }

  bool HasPicture(const QString &mp3) const {
    const QStringList ids = testsupport::MutagenFrames(out_ + "/Album/" + mp3).keys();
    return !ids.filter(QRegularExpression("^APIC")).isEmpty();
  }

  QTemporaryDir root_;
  QString bin_, album_, out_;
};

QString Before(const QString &message) {
  return message.left(message.indexOf(u'%'));
}

TEST_P(MissingModules, ARunWithoutTheModuleSaysWhichAndLosesNothing) {
  const TMissingCase &c = GetParam();
  const QString missing = QFileInfo(QLatin1String(c.Missing)).fileName();
  QString output;
  const int code = Run(output);
  EXPECT_TRUE(output.contains(missing)) << output.toStdString();
  if (c.Converts) {
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(Before(str::_log_ss_CoverSkipped))) << output.toStdString();
    EXPECT_TRUE(output.contains(Before(str::_txt_s_CoverNoImageModule))) << output.toStdString();
    ASSERT_EQ(Mp3Files().size(), 2) << output.toStdString();
    for (const QString &mp3 : Mp3Files())
      EXPECT_FALSE(HasPicture(mp3)) << mp3.toStdString();
  } else {
    EXPECT_EQ(code, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(Before(str::_err_s_WSInputFileError))) << output.toStdString();
    EXPECT_TRUE(Mp3Files().isEmpty()) << output.toStdString();
    EXPECT_TRUE(QDir(out_ + "/Album").entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  ASSERT_TRUE(CopyBuilt(QLatin1String(c.Missing), bin_));
  EXPECT_EQ(Run(output), 0) << output.toStdString();
  EXPECT_FALSE(output.contains(missing)) << output.toStdString();
  ASSERT_EQ(Mp3Files().size(), 2) << output.toStdString();
  for (const QString &mp3 : Mp3Files())
    EXPECT_TRUE(HasPicture(mp3)) << mp3.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cli, MissingModules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TMissingCase> &info) {
                           return std::string(info.param.Name);
                         });

} // namespace
