// Where a sheet comes from, through quarrow-cli, the real plug-ins and the real lame: links to
// devices and FIFOs in a folder that is listed and converted, sheets in Shift_JIS kept inside
// FLAC, WavPack and APE images, and a .cue file beside an image that keeps a sheet too. Titles
// are read back from the MP3s by mutagen.
#include "messages/format.h"
#include "messages/str.h"
#include "support/apev2tagbytes.h"
#include "support/encodedaudio.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Generous: each run converts a few one-second tracks.
constexpr int kRunLimitMs = 240000;

const QString kSheet = QStringLiteral("PERFORMER \"夜明けの楽団\"\n"
                                      "TITLE \"春の録音\"\n"
                                      "FILE \"%1\" WAVE\n"
                                      "  TRACK 01 AUDIO\n    TITLE \"%2一番目の歌\"\n"
                                      "    INDEX 01 00:00:00\n"
                                      "  TRACK 02 AUDIO\n    TITLE \"%2二番目の歌\"\n"
                                      "    INDEX 01 00:01:00\n"
                                      "  TRACK 03 AUDIO\n    TITLE \"%2三番目の歌\"\n"
                                      "    INDEX 01 00:02:00\n");

QString Sheet(const QString &image, const QString &prefix = QString()) {
  return kSheet.arg(image, prefix);
}

class SheetSources : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    in_ = root_.filePath("in");
    ini_ = root_.filePath("settings.ini");
    ASSERT_TRUE(QDir().mkpath(in_));
    ASSERT_TRUE(testsupport::WriteFileBytes(ini_, "[System]\n"));
    python_ = testsupport::MutagenPython();
    ASSERT_FALSE(python_.isEmpty()) << "python3 with mutagen is needed";
  }

  QString Album(const QString &name) {
    EXPECT_TRUE(QDir().mkpath(in_ + u'/' + name));
    return in_ + u'/' + name + u'/';
  }

  // Four seconds of the test signal at 44.1 kHz.
  QString Wav(const QString &path) {
    EXPECT_TRUE(testsupport::WriteTestWav(path, 4 * 44100));
    return path;
  }

  // A run into a fresh output folder (out_), over the input folder unless source says otherwise.
  // -2 when it did not end within the limit (then it is killed).
  int RunCli(QString *out, const QStringList &more = {}, const QStringList &source = {}) {
    out_ = root_.filePath(QStringLiteral("out%1").arg(++runs_));
    EXPECT_TRUE(QDir().mkpath(out_));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
        QStringList{"--ini", ini_, "--output-home", out_, "--lame", "/usr/bin/lame", "--verbose"} +
            (source.isEmpty() ? QStringList{"--dir", in_} : source) + more);
    const bool ended = p.waitForFinished(kRunLimitMs);
    if (!ended) {
      p.kill();
      p.waitForFinished(10000);
    }
    *out = QString::fromUtf8(p.readAll());
    if (!ended)
      return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QStringList Outputs(const QString &album) const {
    return QDir(out_ + u'/' + album).entryList({"*.mp3"}, QDir::Files, QDir::Name);
  }

  // "album|title" of each MP3 of the album's output folder, in name order, as mutagen reads them.
  QStringList Tags(const QString &album) const {
    QStringList tags;
    for (const QString &mp3 : Outputs(album)) {
      QProcess p;
      p.start(python_, {"-c",
                        "import sys, mutagen.id3\n"
                        "t = mutagen.id3.ID3(sys.argv[1])\n"
                        "sys.stdout.buffer.write((str(t.get('TALB')) + '|' + "
                        "str(t.get('TIT2'))).encode('utf-8'))\n",
                        out_ + u'/' + album + u'/' + mp3});
      EXPECT_TRUE(p.waitForFinished(60000));
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      tags << QString::fromUtf8(p.readAllStandardOutput());
    }
    return tags;
  }

  QTemporaryDir root_;
  QString in_, out_, ini_, python_;
  int runs_ = 0;
};

// Links named like images and sheets that lead to a FIFO without a writer or to /dev/zero are
// passed over by the listing with a word each, never opened for reading; the run converts the
// album beside them, in a dry run as in a real one. A sheet whose audio file is a link to a FIFO
// fails on its own without hanging the run, and a FIFO given as the one file is refused.
TEST_F(SheetSources, LinksToFifosAndDevicesArePassedOverAndTheRunGoesOn) {
  const QString good = Album("good");
  Wav(good + "image.wav");
  ASSERT_TRUE(testsupport::WriteFileBytes(good + "a.cue", Sheet("image.wav").toUtf8()));

  const QString fifo = root_.filePath("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString traps = Album("traps");
  struct Trap {
    const char *name, *target;
  } trapLinks[] = {{"x.flac", "/dev/zero"}, {"y.flac", nullptr},   {"x.ape", nullptr},
                   {"y.ape", "/dev/zero"},  {"x.wv", nullptr},     {"y.wv", "/dev/zero"},
                   {"x.cue", nullptr},      {"y.cue", "/dev/zero"}};
  for (const Trap &t : trapLinks)
    ASSERT_TRUE(QFile::link(t.target ? QString::fromLatin1(t.target) : fifo,
                            traps + QLatin1String(t.name)));
  const QString fifoAudio = Album("fifoaudio");
  ASSERT_TRUE(QFile::link(fifo, fifoAudio + "image.wav"));
  ASSERT_TRUE(testsupport::WriteFileBytes(fifoAudio + "a.cue", Sheet("image.wav").toUtf8()));

  for (const QStringList &more : {QStringList{"--dry-run"}, QStringList{}}) {
    SCOPED_TRACE(more.join(' ').toStdString());
    QString out;
    const int code = RunCli(&out, more);
    ASSERT_NE(code, -2) << "the run hung:\n" << out.toStdString();
    EXPECT_GE(code, 0) << out.toStdString();
    for (const Trap &t : trapLinks)
      EXPECT_TRUE(out.contains(str::Format(
          str::_err_ss_CueListPassedOver,
          {QStringLiteral("traps/") + QLatin1String(t.name), str::_txt_CueListNotRegular})))
          << t.name << "\n"
          << out.toStdString();
    EXPECT_TRUE(out.contains("fifoaudio/a.cue")) << out.toStdString();
    if (more.isEmpty()) {
      EXPECT_EQ(Outputs("good").size(), 3) << out.toStdString();
      EXPECT_TRUE(Outputs("fifoaudio").isEmpty());
    }
  }

  QString out;
  const int code = RunCli(&out, {}, {"--file", traps + "x.flac"});
  ASSERT_NE(code, -2) << "the run hung:\n" << out.toStdString();
  EXPECT_TRUE(out.contains(str::Format(str::_err_s_NoOptF_File, {traps + "x.flac"})))
      << out.toStdString();
}

// The same Shift_JIS sheet in a .cue file, inside a FLAC (Vorbis comment), a WavPack and an APE
// image (APEv2 item) gives the same Japanese names and tags; and a code page forced on the run
// reads the sheets inside images as it reads the .cue file.
TEST_F(SheetSources, ShiftJisSheetsInsideImagesReadAsCueFilesDo) {
  const QString wav = Wav(root_.filePath("source.wav"));
  const auto sheetFile = [&](const QString &image) {
    const QString path = root_.filePath(image + ".sheet");
    EXPECT_TRUE(testsupport::WriteFileBytes(
        path, testsupport::EncodeText(Sheet(image), "Shift_JIS", false)));
    return path;
  };
  const QString cue = Album("cue");
  ASSERT_TRUE(QFile::copy(wav, cue + "image.wav"));
  ASSERT_TRUE(testsupport::WriteFileBytes(
      cue + "a.cue", testsupport::EncodeText(Sheet("image.wav"), "Shift_JIS", false)));
  // flac stores only UTF-8 tag values: the sheet goes in as a placeholder of its length, whose
  // bytes it then takes over in the file (libFLAC's readers check no encoding).
  const QString flac = Album("flac") + "image.flac";
  const QByteArray sjis = testsupport::EncodeText(Sheet("image.flac"), "Shift_JIS", false);
  const QString placeholder = root_.filePath("placeholder.sheet");
  ASSERT_TRUE(testsupport::WriteFileBytes(placeholder, QByteArray(sjis.size(), 'X')));
  ASSERT_TRUE(encodedaudio::Run(
      "flac", {"-s", "-f", "--tag-from-file=CUESHEET=" + placeholder, wav, "-o", flac}));
  {
    QFile file(flac);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("CUESHEET=" + QByteArray(sjis.size(), 'X'));
    ASSERT_GE(at, 0);
    bytes.replace(at + 9, sjis.size(), sjis);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // wavpack would recode the text from the locale's charset; the bytes must stay as they are.
  ASSERT_TRUE(encodedaudio::Run("wavpack", {"-q", "-y", "--no-utf8-convert", "-w",
                                            "Cuesheet=@" + sheetFile("image.wv"), wav, "-o",
                                            Album("wavpack") + "image.wv"}));
  QFile ape(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"));
  ASSERT_TRUE(ape.open(QIODevice::ReadOnly));
  ASSERT_TRUE(testsupport::WriteFileBytes(
      Album("ape") + "image.ape",
      ape.readAll() +
          testsupport::ApeV2Tag(
              {{"Cuesheet", testsupport::EncodeText(Sheet("image.ape"), "Shift_JIS", false)}})));

  QString out;
  ASSERT_EQ(RunCli(&out), 0) << out.toStdString();
  const QStringList japanese{"春の録音|一番目の歌", "春の録音|二番目の歌", "春の録音|三番目の歌"};
  for (const char *album : {"cue", "flac", "wavpack", "ape"})
    EXPECT_EQ(Tags(QLatin1String(album)), japanese) << album;

  // Forced on every sheet without a byte-order mark, inside an image as in a file.
  ASSERT_EQ(RunCli(&out, {"--code-page", "1251"}), 0) << out.toStdString();
  const QStringList forced = Tags("cue");
  ASSERT_EQ(forced.size(), 3);
  EXPECT_NE(forced, japanese);
  for (const char *album : {"flac", "wavpack", "ape"})
    EXPECT_EQ(Tags(QLatin1String(album)), forced) << album;
}

// A .cue file beside an image that keeps a sheet too names it: the .cue file is read, whether
// the folder is listed or the image is given as the one file, and the sheet's node says which
// sheet was read and which was passed over.
TEST_F(SheetSources, ACueFileBesideAnImageWinsEitherWayInAndTheLogSaysSo) {
  const QString wav = Wav(root_.filePath("source.wav"));
  const QString inside = root_.filePath("inside.sheet");
  ASSERT_TRUE(testsupport::WriteFileBytes(inside, Sheet("image.flac", "内の").toUtf8()));
  const QString both = Album("both");
  ASSERT_TRUE(encodedaudio::Run(
      "flac", {"-s", "-f", "--tag-from-file=CUESHEET=" + inside, wav, "-o", both + "image.flac"}));
  ASSERT_TRUE(testsupport::WriteFileBytes(both + "a.cue", Sheet("image.flac", "外の").toUtf8()));
  const QString note = str::Format(str::_log_ss_CueSheetChosen,
                                   {QStringLiteral("a.cue"), QStringLiteral("image.flac")});
  const QStringList fromCue{"春の録音|外の一番目の歌", "春の録音|外の二番目の歌",
                            "春の録音|外の三番目の歌"};

  for (const QStringList &source : {QStringList{}, QStringList{"--file", both + "image.flac"}}) {
    SCOPED_TRACE(source.join(' ').toStdString());
    QString out;
    ASSERT_EQ(RunCli(&out, {}, source), 0) << out.toStdString();
    EXPECT_EQ(Tags("both"), fromCue);
    EXPECT_TRUE(out.contains(note)) << out.toStdString();
    EXPECT_TRUE(out.contains("both/a.cue")) << out.toStdString();
    EXPECT_FALSE(out.contains("both/image.flac")) << out.toStdString();
    EXPECT_FALSE(
        out.contains(str::Format(str::_log_s_CueSheetSource, {str::_txt_CueSourceFlacComment})))
        << out.toStdString();
  }
}

} // namespace
