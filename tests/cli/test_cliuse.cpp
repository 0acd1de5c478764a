// quarrow-cli as a person uses it, run as a program on the example album and on a real cue sheet
// (CP1251, from another project) with generated audio: --file naming the output folder after the
// album folder, the summary against the files on disk, a dry run that changes nothing and names
// exactly what the run then makes, --quiet and --verbose, and colour only on a terminal without
// NO_COLOR.
#include "messages/format.h"
#include "messages/str.h"
#include "platform/process.h"
#include "testwav.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

// Failure messages show the program's output as text.
std::ostream &operator<<(std::ostream &os, const QString &text) {
  return os << text.toStdString();
}

namespace {

const QString kExample = QStringLiteral("Example");
const QString kCyrillic = QStringLiteral("Супер группа - Альбом");
const QString kCyrillicCue = QStringLiteral("cue-001-cp1251-crlf-rem.cue");
// The last track of cue-001 starts at 12:04:72; two more seconds of audio follow it.
constexpr std::uint64_t kCyrillicFrames = (12 * 60 + 4) * 44100 + 72 * 588 + 2 * 44100;
// The example album's tracks start at 0, 9, 15 and 21 s of its 26 s.
constexpr double kExampleSeconds = 26.0;
constexpr double kExampleTrack2Seconds = 6.0;

struct TResult {
  int Code = -1;
  QString Out;
  QString Err;
};

// The summary's line for a cue sheet and the output line under it.
struct TSummaryCue {
  QString Line;
  QString OutputDir;
};

class CliUseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    in_ = root_.filePath("in");
    out_ = root_.filePath("out");
    tmp_ = root_.filePath("tmp");
    for (const QString &dir : {in_, out_, tmp_}) {
      QDir().mkpath(dir);
    }
    ini_ = root_.filePath("settings.ini");
    WriteIni({});
  }

  // The settings of the runs: lameOptions (low-rate ones by default, which keep the twelve
  // minutes of the second album quick to encode) and further sections.
  void WriteIni(const QByteArray &extra,
                const QByteArray &lameOptions = QByteArrayLiteral("-b 8 -m m --resample 8")) {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        ini_, "[Lame]\nCompressType=3\nCustomOptions=" + lameOptions + "\n" + extra));
  }

  // The example album as the build made it (cue sheet and generated tones) in in/<folder>.
  void AddExampleAlbum(const QString &cueName = QStringLiteral("album.cue")) {
    const QString dir = in_ + u'/' + kExample;
    QDir().mkpath(dir);
    const QString example = QStringLiteral(QUARROW_BIN_DIR "/../examples/album/");
    ASSERT_TRUE(QFile::copy(example + "album.cue", dir + u'/' + cueName));
    if (!QFileInfo::exists(dir + "/album.wav")) {
      ASSERT_TRUE(QFile::copy(example + "album.wav", dir + "/album.wav"));
    }
  }

  // cue-001 byte for byte, with silence of the right length as the "utf8.wav" it names.
  void AddCyrillicAlbum() {
    const QString dir = in_ + u'/' + kCyrillic;
    QDir().mkpath(dir);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARROW_TESTDATA_DIR "/cue/") + kCyrillicCue,
                            dir + u'/' + kCyrillicCue));
    ASSERT_TRUE(testsupport::WriteTestWav(dir + "/utf8.wav", kCyrillicFrames, true));
  }

  // A cue sheet whose audio file is missing: it cannot be converted.
  void AddBrokenCue() {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        in_ + "/Broken/x.cue",
        "TITLE \"x\"\nFILE \"missing.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"));
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp_);
    env.remove("NO_COLOR");
    return env;
  }

  TResult Run(const QStringList &args, const QString &lame = QStringLiteral("/usr/bin/lame")) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            QStringList{"--ini", ini_, "--lame", lame} + args);
    EXPECT_TRUE(p.waitForFinished(240000));
    TResult r;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
  }

  static QStringList Mp3Files(const QString &dir) {
    return QDir(dir).entryList({"*.mp3"}, QDir::Files, QDir::Name);
  }

  // Every entry under dir with its kind, size, modification time and content digest.
  static QMap<QString, QString> Snapshot(const QString &dir) {
    QMap<QString, QString> state;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info(path);
      QString text = info.isDir() ? QStringLiteral("dir") : QStringLiteral("file");
      text += u' ' + QString::number(info.size()) + u' ' +
              QString::number(info.lastModified().toMSecsSinceEpoch());
      if (info.isFile()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
          text +=
              u' ' + QString::fromLatin1(
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
      }
      state.insert(QDir(dir).relativeFilePath(path), text);
    }
    return state;
  }

  // The summary, read back from the output: one entry per cue sheet, and the totals lines.
  static QMap<QString, TSummaryCue> SummaryCues(const QString &out, QStringList *totals) {
    QMap<QString, TSummaryCue> cues;
    const qsizetype at = out.indexOf(str::_msg_CliSummaryHeader);
    EXPECT_GE(at, 0) << out;
    const QStringList lines = out.mid(at).split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression cueLine(QStringLiteral("^\\[(.+?)\\] (.*)$"));
    QString current;
    for (const QString &line : lines.mid(1)) {
      const auto m = cueLine.match(line);
      if (m.hasMatch()) {
        current = m.captured(1);
        cues[current].Line = m.captured(2);
      } else if (line.startsWith(QStringLiteral("    ")) && !current.isEmpty()) {
        const QString prefix = str::Format(str::_fmt_s_CliOutputDir, {QString()});
        if (line.trimmed().startsWith(prefix)) {
          cues[current].OutputDir = line.trimmed().mid(prefix.size());
        }
      } else if (totals != nullptr) {
        totals->append(line);
      }
    }
    return cues;
  }

  QTemporaryDir root_;
  QString in_, out_, tmp_, ini_;
};

int CountOf(const QString &text, const QString &what) {
  return static_cast<int>(text.count(what));
}

TEST_F(CliUseTest, FileOptionNamesTheOutputFolderAfterTheAlbumFolder) {
  AddExampleAlbum();
  AddCyrillicAlbum();
  const QString exampleCue = in_ + u'/' + kExample + "/album.cue";
  const QString cyrillicCue = in_ + u'/' + kCyrillic + u'/' + kCyrillicCue;
  struct Case {
    QStringList args;
    QString outputDir;
    QString dirName;
  } cases[] = {
      {{"--file", exampleCue, "--output-home", out_}, out_ + u'/' + kExample, kExample},
      {{"/F:" + cyrillicCue, "--output-home", out_}, out_ + u'/' + kCyrillic, kCyrillic},
      // The output home is the input home, the folder above the album's: the album's own folder
      // exists there, so the output goes beside it, numbered.
      {{"--file", exampleCue}, in_ + u'/' + kExample + "(1)", kExample},
  };
  for (const Case &c : cases) {
    const TResult r = Run(c.args);
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(r.Out.contains(str::Format(str::_log_s_OutputDirectory, {c.dirName}))) << r.Out;
    EXPECT_EQ(Mp3Files(c.outputDir).size(), 4) << c.outputDir;
    const QMap<QString, TSummaryCue> cues = SummaryCues(r.Out, nullptr);
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues.first().OutputDir, c.outputDir);
  }
  // The album folders hold what they held, and nothing went into them.
  EXPECT_TRUE(Mp3Files(in_ + u'/' + kExample).isEmpty());
  EXPECT_TRUE(Mp3Files(in_ + u'/' + kCyrillic).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(in_ + u'/' + kExample + "/(1)"));
}

TEST_F(CliUseTest, SummaryCountsMatchTheFilesOnDisk) {
  AddExampleAlbum();
  AddCyrillicAlbum();
  AddBrokenCue();
  // A real EAC log beside the second album: its CRC is not the one of the silence.
  ASSERT_TRUE(QFile::copy(
      QStringLiteral(QUARROW_TESTDATA_DIR "/riplog/log-002-eac16-utf8-range-rip-unindented.log"),
      in_ + u'/' + kCyrillic + "/cue-001-cp1251-crlf-rem.log"));
  // A directory in the way of track 2's file makes that track fail; the existing output
  // directory is used as it is.
  QDir().mkpath(out_ + u'/' + kExample + "/02 川の流れ.mp3");
  WriteIni("[System]\nCheckCRC=1\n[Output]\nAddSuffixOnExistDir=0\nAddSuffixOnExistFile=0\n");

  const TResult r = Run({"--dir", in_, "--output-home", out_});
  EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
  QStringList totals;
  const QMap<QString, TSummaryCue> cues = SummaryCues(r.Out, &totals);
  ASSERT_EQ(cues.size(), 3) << r.Out;

  const QString made = str::Format(str::_fmt_d_CliMade, {0}).chopped(1);
  const TSummaryCue example = cues.value(kExample + "/album.cue");
  EXPECT_EQ(example.OutputDir, out_ + u'/' + kExample);
  EXPECT_TRUE(example.Line.startsWith(made + QString::number(Mp3Files(example.OutputDir).size()) +
                                      " / " + str::Format(str::_fmt_d_CliFailed, {1}) +
                                      str::Format(str::_fmt_s_CliFailedTracks, {"02"})))
      << example.Line;
  EXPECT_EQ(Mp3Files(example.OutputDir).size(), 3);
  EXPECT_TRUE(example.Line.contains(
      str::Format(str::_fmt_s_CliCrcVerdict, {str::_log_CueFileInfoCRC_CheckUK})));

  const TSummaryCue cyrillic = cues.value(kCyrillic + u'/' + kCyrillicCue);
  EXPECT_EQ(cyrillic.OutputDir, out_ + u'/' + kCyrillic);
  EXPECT_EQ(Mp3Files(cyrillic.OutputDir).size(), 4);
  EXPECT_TRUE(cyrillic.Line.startsWith(made + "4 / " + str::Format(str::_fmt_d_CliFailed, {0}) +
                                       " / " + str::Format(str::_fmt_d_CliNotDone, {0})))
      << cyrillic.Line;
  EXPECT_TRUE(cyrillic.Line.contains(
      str::Format(str::_fmt_s_CliCrcVerdict, {str::_log_CueFileInfoCRC_CheckNG})));

  const TSummaryCue broken = cues.value("Broken/x.cue");
  EXPECT_TRUE(broken.Line.contains(str::_txt_CliCueError)) << broken.Line;
  EXPECT_FALSE(QFileInfo::exists(out_ + "/Broken"));

  // Totals, audio seconds of the tracks made, and the realtime factor that follows from them.
  ASSERT_GE(totals.size(), 2) << r.Out;
  EXPECT_EQ(totals[0], str::Format(str::_fmt_sddd_CliTotals,
                                   {str::Format(str::_fmt_dd_CliTotalCues, {3, 2}), 7, 1, 0}));
  QStringList pieces = str::_fmt_sss_CliSpeed.split(QStringLiteral("%s"));
  for (QString &piece : pieces) {
    piece = QRegularExpression::escape(piece);
  }
  const QRegularExpression speed(pieces.join(QStringLiteral("([0-9.]+)")));
  const auto m = speed.match(totals[1]);
  ASSERT_TRUE(m.hasMatch()) << totals[1];
  const double audio = m.captured(1).toDouble();
  const double wall = m.captured(2).toDouble();
  const double factor = m.captured(3).toDouble();
  EXPECT_NEAR(audio, kExampleSeconds - kExampleTrack2Seconds + kCyrillicFrames / 44100.0, 0.06);
  EXPECT_GT(wall, 0.0);
  // Both times are printed to a tenth of a second: the factor, made of the exact times, lies
  // within what that rounding allows (a run of a tenth of a second allows much).
  EXPECT_GE(factor, (audio - 0.05) / (wall + 0.05) - 0.1) << totals[1].toStdString();
  if (wall > 0.05) {
    EXPECT_LE(factor, (audio + 0.05) / (wall - 0.05) + 0.1) << totals[1].toStdString();
  }
  // Not a terminal: no colour.
  EXPECT_FALSE(r.Out.contains(u'\033'));
}

TEST_F(CliUseTest, DryRunWritesNothingAndNamesExactlyWhatTheRunMakes) {
  AddExampleAlbum();
  AddExampleAlbum(QStringLiteral("again.cue")); // a second sheet whose output goes to the same name
  AddCyrillicAlbum();
  // Something already in the output home: the run numbers the directory it makes.
  ASSERT_TRUE(testsupport::WriteFileBytes(out_ + u'/' + kExample + "/keep.txt", "mine"));
  // A lame that notes each start in a file beside itself, then runs the real one.
  const QString lame = root_.filePath("lame-spy");
  ASSERT_TRUE(testsupport::WriteFileBytes(
      lame, "#!/bin/sh\necho started >> \"$0.calls\"\nexec /usr/bin/lame \"$@\"\n"));
  QFile::setPermissions(lame, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QMap<QString, QString> before = Snapshot(out_);
  const TResult dry = Run({"--dry-run", "--dir", in_, "--output-home", out_}, lame);
  EXPECT_EQ(dry.Code, 0) << dry.Out << dry.Err;
  EXPECT_EQ(Snapshot(out_), before);
  EXPECT_TRUE(QDir(tmp_).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(lame + ".calls"));

  // What the dry run names: each sheet's directory to be made, and each track's file in it.
  QSet<QString> planned;
  QMap<QString, QString> dirOf;
  const QRegularExpression line(QStringLiteral("^\\[(.+?)\\] [^|]* \\| (.*)$"));
  const QString dirPrefix = str::Format(str::_log_s_CreateDirectory, {QString()});
  const QString filePrefix = str::Format(str::_log_s_MP3FileName, {QString()});
  for (const QString &text : dry.Out.split(u'\n')) {
    const auto m = line.match(text);
    if (!m.hasMatch()) {
      continue;
    }
    if (m.captured(2).startsWith(dirPrefix)) {
      dirOf[m.captured(1)] = m.captured(2).mid(dirPrefix.size());
    } else if (m.captured(2).startsWith(filePrefix)) {
      planned.insert(dirOf.value(m.captured(1)) + u'/' + m.captured(2).mid(filePrefix.size()));
    }
  }
  EXPECT_EQ(dirOf.value(kExample + "/again.cue"), out_ + u'/' + kExample + "(1)");
  EXPECT_EQ(dirOf.value(kExample + "/album.cue"), out_ + u'/' + kExample + "(2)");
  EXPECT_EQ(planned.size(), 12);
  // Each track's command line and its tag, as the run will have them.
  EXPECT_EQ(CountOf(dry.Out, str::Format(str::_log_s_CliCommandLine, {QString()})), 12);
  EXPECT_TRUE(dry.Out.contains("\"" + lame + "\" -b 8 -m m --resample 8")) << dry.Out;
  EXPECT_EQ(CountOf(dry.Out, str::Format(str::_log_d_CreateID3Tag, {0}).chopped(3)), 12);
  EXPECT_TRUE(dry.Out.contains(" TIT2 : \"夜明けの音\"")) << dry.Out;
  EXPECT_TRUE(dry.Out.contains(" TIT2 : \"Трек 04\"")) << dry.Out;
  EXPECT_FALSE(dry.Out.contains(str::_log_s_Start.chopped(2)));

  const TResult run = Run({"--dir", in_, "--output-home", out_}, lame);
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  QSet<QString> made;
  const QMap<QString, QString> after = Snapshot(out_);
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    if (!before.contains(it.key()) && it.value().startsWith(QStringLiteral("file"))) {
      made.insert(out_ + u'/' + it.key());
    }
  }
  EXPECT_EQ(made, planned);
  QFile calls(lame + ".calls");
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  EXPECT_EQ(calls.readAll().count('\n'), 12);
}

TEST_F(CliUseTest, QuietAndVerboseChooseWhatIsPrinted) {
  AddExampleAlbum();
  // An option lame refuses: every track fails and lame says why on its error output.
  WriteIni({}, "--no-such-option");
  const QStringList args{"--file", in_ + u'/' + kExample + "/album.cue", "--output-home", out_};
  const QString logLine = str::Format(str::_log_s_MP3FileName, {"01 夜明けの音.mp3"});
  const QString errorLine = str::Format(str::_fmt_s_CliErrorLine, {QString()});

  const TResult normal = Run(args);
  EXPECT_EQ(normal.Code, 1);
  EXPECT_TRUE(normal.Out.contains(logLine));
  EXPECT_FALSE(normal.Out.contains(str::_log_Lame_StdErr));
  EXPECT_TRUE(normal.Out.contains(str::_msg_CliEncoderOutputHint));

  const TResult verbose = Run(QStringList{"--verbose"} + args);
  EXPECT_EQ(verbose.Code, 1);
  EXPECT_TRUE(verbose.Out.contains(logLine));
  EXPECT_EQ(CountOf(verbose.Out, str::_log_Lame_StdErr), 4);
  EXPECT_TRUE(verbose.Out.contains("no-such-option")) << verbose.Out;
  EXPECT_FALSE(verbose.Out.contains(str::_msg_CliEncoderOutputHint));

  const TResult quiet = Run(QStringList{"-q"} + args);
  EXPECT_EQ(quiet.Code, 1);
  EXPECT_FALSE(quiet.Out.contains(logLine));
  EXPECT_FALSE(quiet.Out.contains(" | ")) << quiet.Out;
  EXPECT_TRUE(quiet.Out.startsWith(u'\n' + str::_msg_CliSummaryHeader)) << quiet.Out;
  EXPECT_TRUE(quiet.Out.contains(str::Format(str::_fmt_s_CliFailedTracks, {"01, 02, 03, 04"})));
  // The errors of the log, on the error output, and nothing else there.
  EXPECT_EQ(CountOf(quiet.Err, str::_err_NoCreateMP3), 4) << quiet.Err;
  for (const QString &text : quiet.Err.split(u'\n', Qt::SkipEmptyParts)) {
    EXPECT_TRUE(text.startsWith(errorLine)) << text;
  }

  const TResult both = Run(QStringList{"--quiet", "--verbose"} + args);
  EXPECT_EQ(both.Code, 2);
  EXPECT_TRUE(both.Err.contains(str::_msg_CliQuietAndVerbose));
}

// Runs quarrow-cli on a pseudo-terminal (its standard input, output and error) with TERM=xterm
// and NO_COLOR as given (unset when null); what it wrote.
QByteArray RunOnTerminal(const QStringList &args, const char *noColor) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  qputenv("TERM", "xterm");
  if (noColor != nullptr) {
    qputenv("NO_COLOR", noColor);
  } else {
    qunsetenv("NO_COLOR");
  }
  TProcess process;
  const bool started =
      SpawnProcess(QStringList{QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli")} + args, slave, slave,
                   slave, process);
  qunsetenv("NO_COLOR");
  close(slave);
  QByteArray output;
  if (started) {
    char buffer[4096];
    ssize_t n;
    // Reading ends with EIO once the program has closed its side.
    while ((n = read(master, buffer, sizeof buffer)) > 0) {
      output.append(buffer, n);
    }
    int exitCode = 0;
    WaitProcessExit(process, exitCode);
    CloseProcess(process);
  }
  close(master);
  EXPECT_TRUE(started);
  return output;
}

TEST_F(CliUseTest, FailuresAreColouredOnATerminalUnlessNoColorIsSet) {
  AddBrokenCue();
  const QStringList args{"--ini",         ini_,     "--lame",
                         "/usr/bin/lame", "--file", in_ + "/Broken/x.cue",
                         "--output-home", out_};
  const QByteArray red = "\033[1;31m";
  const QByteArray coloured = RunOnTerminal(args, nullptr);
  EXPECT_TRUE(coloured.contains(str::_msg_CliSummaryHeader.toUtf8())) << coloured.constData();
  EXPECT_TRUE(coloured.contains(red + str::_txt_CliCueError.toUtf8())) << coloured.constData();
  for (const char *noColor : {"1", "yes"}) {
    const QByteArray text = RunOnTerminal(args, noColor);
    EXPECT_TRUE(text.contains(str::_txt_CliCueError.toUtf8())) << text.constData();
    EXPECT_FALSE(text.contains("\033[1;")) << noColor;
    EXPECT_FALSE(text.contains("\033[0m")) << noColor;
  }
  // An empty NO_COLOR does not count.
  EXPECT_TRUE(RunOnTerminal(args, "").contains(red));
}

} // namespace

// The cover picture and ReplayGain in the dry run: the picture it would take and its size, the
// copy it would make, the ReplayGain choice, the picture frame in every tag; nothing written. The
// run then does what the dry run showed.
TEST_F(CliUseTest, DryRunShowsTheCoverAndReplayGain) {
  AddExampleAlbum();
  const QString dir = in_ + u'/' + kExample;
  ASSERT_TRUE(QDir().mkpath(dir + "/Scans"));
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v",
                          "1", "-f", "image2", "-c:v", "png", dir + "/Scans/Front.png"});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
  QFile picture(dir + "/Scans/Front.png");
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  const QByteArray bytes = picture.readAll();
  const QStringList options{"--replaygain", "album", "--copy-cover",  "on",
                            "--dir",        in_,     "--output-home", out_};

  const QMap<QString, QString> before = Snapshot(out_);
  const TResult dry = Run(QStringList{"--dry-run"} + options);
  EXPECT_EQ(dry.Code, 0) << dry.Out << dry.Err;
  EXPECT_EQ(Snapshot(out_), before);
  EXPECT_TRUE(dry.Out.contains(
      str::Format(str::_log_sddd_CoverChosen, {"Scans/Front.png", 160, 120, bytes.size()})))
      << dry.Out;
  const QString copy =
      str::Format(str::_log_s_CoverCopied, {out_ + u'/' + kExample + "/cover.png"});
  EXPECT_TRUE(dry.Out.contains(copy)) << dry.Out;
  EXPECT_TRUE(
      dry.Out.contains(str::Format(str::_log_s_ReplayGainPlanned, {str::_txt_ReplayGainAlbum})));
  EXPECT_EQ(CountOf(dry.Out,
                    str::Format(str::_log_css_TagInfo, {QChar(u' '), "APIC",
                                                        str::Format(str::_fmt_sd_PictureFrame,
                                                                    {"image/png", bytes.size()})})),
            CountOf(dry.Out, str::Format(str::_log_s_CliCommandLine, {QString()})));

  // With --cover off: the reason instead.
  const TResult off = Run(QStringList{"--dry-run", "--cover", "off"} + options);
  EXPECT_TRUE(off.Out.contains(str::Format(str::_log_s_CoverNone, {str::_txt_CoverOff})));
  EXPECT_FALSE(off.Out.contains(" APIC : "));

  // The run logs what the dry run showed (with the tag's frames in the log) and copies the
  // picture as it is.
  WriteIni("[Log]\nLogID3Tag=1\n");
  const TResult run = Run(options);
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  EXPECT_TRUE(run.Out.contains(copy)) << run.Out;
  QFile copied(out_ + u'/' + kExample + "/cover.png");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), bytes);
  EXPECT_EQ(CountOf(run.Out,
                    str::Format(str::_log_css_TagInfo, {QChar(u' '), "APIC",
                                                        str::Format(str::_fmt_sd_PictureFrame,
                                                                    {"image/png", bytes.size()})})),
            CountOf(dry.Out, str::Format(str::_log_s_CliCommandLine, {QString()})))
      << run.Out;
  EXPECT_TRUE(run.Out.contains(str::_log_ss_AlbumGain.left(str::_log_ss_AlbumGain.indexOf(u'%'))))
      << run.Out;
}
