// End to end: the batch thread converts generated images with the real lame through the real WAV
// plug-in, and every failure ends as it should with nothing half-written left behind. A fake
// encoder stands in only where the encoder must fail.
#include "crc/crctable.h"
#include "cuesheet/cuesheet.h"
#include "engine/batchsetup.h"
#include "engine/mkmp3.h"
#include "engine/runsettings.h"
#include "engine/trackoutput.h"
#include "id3/id3tag.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/globaltaglist.h"
#include "platform/handover.h"
#include "plugins/wavestreammanager.h"
#include "settings/levels.h"
#include "settings/settings.h"
#include "support/mutagen.h"
#include "testwav.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <zlib.h>

namespace {

struct TLine {
  TLogHandle File;
  int Track;
  int Category;
  QString Text;
  QStringList Details;
};

// Records every report; hooks let a test act at a given moment (a break).
class TRecorder : public TEngineNotify {
public:
  TLogHandle AddLog(TLogHandle file, int track, int category, const QString &text,
                    TLogLineKind) override {
    if (track < 0 || track > 99) {
      return nullptr;
    }
    if (onLog) {
      onLog(track, text);
    }
    events.append(QStringLiteral("log %1/%2").arg(reinterpret_cast<quintptr>(file)).arg(track));
    lines.push_back(std::make_unique<TLine>(TLine{file, track, category, text, {}}));
    return lines.back().get();
  }
  TLogHandle AddLogDetail(TLogHandle line, const QString &text) override {
    static_cast<TLine *>(line)->Details.append(text);
    return line;
  }
  void SetFileState(TLogHandle file, int state) override {
    states[file].append(state);
    events.append(QStringLiteral("state %1 %2").arg(reinterpret_cast<quintptr>(file)).arg(state));
  }
  void SetTrackResult(TLogHandle file, int track, TEngineTrackState state) override {
    const bool success = state == TrackStateSucceeded;
    results[file][track] = success;
    trackStates[file][track] = state;
    events.append(QStringLiteral("result %1/%2 %3")
                      .arg(reinterpret_cast<quintptr>(file))
                      .arg(track)
                      .arg(success));
  }
  void SetTrackCaption(TLogHandle, int, const QString &) override {}
  void OpenProgress(const TCueSheet &) override {
    progressFaults += progressOpen ? 1 : 0;
    progressOpen = true;
    ++opened;
    events.append(QStringLiteral("open"));
  }
  void ShowTrackProgress(int trackIndex, std::uint32_t) override {
    progressFaults += progressOpen ? 0 : 1;
    currentTrack = trackIndex;
    mostInWork = std::max(mostInWork, ++inWork);
  }
  void AdvanceProgress(int trackIndex, int frames) override {
    progressFaults += progressOpen && inWork > 0 ? 0 : 1;
    advanced += frames;
    if (onAdvance) {
      onAdvance(trackIndex);
    }
  }
  void EndTrackProgress(int) override {
    progressFaults += progressOpen ? 0 : 1;
    --inWork;
  }
  void CloseProgress() override {
    progressFaults += progressOpen && inWork == 0 ? 0 : 1;
    progressOpen = false;
    ++closed;
    events.append(QStringLiteral("close"));
  }
  void ShowEngineError(const QString &message) override { engineErrors.append(message); }

  // The category-0 lines of one node, without their times.
  QStringList Lines(TLogHandle file, int track) const {
    QStringList out;
    for (const auto &l : lines) {
      if (l->File == file && l->Track == track && l->Category == 0) {
        out.append(l->Text);
      }
    }
    return out;
  }
  const TLine *Find(TLogHandle file, int track, const QString &text) const {
    for (const auto &l : lines) {
      if (l->File == file && l->Track == track && l->Text == text) {
        return l.get();
      }
    }
    return nullptr;
  }

  void Clear() {
    lines.clear();
    states.clear();
    results.clear();
    opened = closed = 0;
    progressOpen = false;
    progressFaults = 0;
    events.clear();
    currentTrack = -1;
    inWork = mostInWork = 0;
    advanced = 0;
    engineErrors.clear();
    onAdvance = nullptr;
    onLog = nullptr;
  }

  std::vector<std::unique_ptr<TLine>> lines;
  QHash<TLogHandle, QList<int>> states;
  QHash<TLogHandle, QHash<int, bool>> results;
  QHash<TLogHandle, QHash<int, TEngineTrackState>> trackStates;
  int opened = 0, closed = 0, currentTrack = -1;
  // The progress window as the receiver sees it: open or not, and reports that did not fit it
  // (a second window opened over the first, a track's progress outside an open window, a window
  // closed with a track in work).
  bool progressOpen = false;
  int progressFaults = 0;
  // Lines (by node and track), states, results and the window's opening and closing, in the
  // order they arrived.
  QStringList events;
  int inWork = 0, mostInWork = 0; // tracks between ShowTrackProgress and EndTrackProgress
  std::int64_t advanced = 0;
  QStringList engineErrors;
  std::function<void(int)> onAdvance;
  std::function<void(int, const QString &)> onLog;
};

// A track of a generated cue sheet, positions in CD sectors (588 frames).
struct TTrackDef {
  QString Title;
  int Index00; // -1: none
  int Index01;
  QString Extra = {}; // further lines of the track, such as an option
};

QString Msf(int sectors) {
  return str::Format(QStringLiteral("%02d:%02d:%02d"),
                     {sectors / 75 / 60, sectors / 75 % 60, sectors % 75});
}

QByteArray CueText(const QString &audio, const QList<TTrackDef> &tracks) {
  QString t = QStringLiteral("REM GENRE \"Ambient\"\nREM DATE 2026\nPERFORMER \"架空の楽団\"\n"
                             "TITLE \"見本のアルバム\"\nFILE \"") +
              audio + QStringLiteral("\" WAVE\n");
  int n = 0;
  for (const TTrackDef &d : tracks) {
    t += str::Format(QStringLiteral("  TRACK %02d AUDIO\n    TITLE \"%s\"\n"), {++n, d.Title});
    t += d.Extra;
    if (d.Index00 >= 0) {
      t += QStringLiteral("    INDEX 00 ") + Msf(d.Index00) + u'\n';
    }
    t += QStringLiteral("    INDEX 01 ") + Msf(d.Index01) + u'\n';
  }
  return t.toUtf8();
}

// The default album: 3 s, track 1 with 0.4 s before its INDEX 01, track 2 with a pregap.
const QList<TTrackDef> kTracks = {{QStringLiteral("夜明け"), 0, 30},
                                  {QStringLiteral("川の流れ"), 75, 95},
                                  {QStringLiteral("風の歌"), -1, 160}};
constexpr int kSectors = 225;
const std::uint32_t kFrames[] = {95 * 588, 65 * 588, 65 * 588};

QString FakeLame() {
  return QStringLiteral(QUARROW_BIN_DIR "/../tests/fakelame");
}

class ConversionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_conversion";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
      new QCoreApplication(argc, argv);
    }
  }

  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    in_ = root_.filePath(QStringLiteral("in"));
    out_ = root_.filePath(QStringLiteral("out"));
    tmp_ = root_.filePath(QStringLiteral("tmp"));
    QDir().mkpath(in_);
    QDir().mkpath(out_);
    QDir().mkpath(tmp_);
    qputenv("TMPDIR", tmp_.toUtf8());
    TSettings &s = Settings();
    s.LamePath = QStringLiteral("/usr/bin/lame");
    s.UseTagInfo = true;
    s.TagList = TSettings::DefaultTagList();
    s.CheckCRC = true;
    s.CRCType = 0;
    // One track at a time unless a test says otherwise.
    s.ParallelTracks = 1;
    s.LogCmdLine = true;
    s.LogID3Tag = true;
    s.OutputMP3DirSelection = 0;
    s.MP3DirNameReplace = false;
    s.AddSuffixOnExistDir = false;
    s.AddSuffixOnExistFile = false;
    s.LogCueSentence = s.LogCueMacroDef = s.LogCueID3TagDef = s.LogCueOptionDef = false;
    manager_.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager_.BindAll();
    BuildCrcTable();
  }
  void TearDown() override { FreeCrcTable(); }

  // An album in in/<dir>/album.cue, by default the 3-second one.
  QString MakeAlbum(const QString &dir, const QString &audio = QStringLiteral("album.wav"),
                    bool writeAudio = true, const QList<TTrackDef> &tracks = kTracks,
                    int sectors = kSectors) {
    const QString d = in_ + u'/' + dir;
    QDir().mkpath(d);
    EXPECT_TRUE(
        testsupport::WriteFileBytes(d + QStringLiteral("/album.cue"), CueText(audio, tracks)));
    if (writeAudio) {
      EXPECT_TRUE(testsupport::WriteTestWav(d + u'/' + audio, sectors * 588));
    }
    return dir + QStringLiteral("/album.cue");
  }

  // Runs a batch over the relative paths; nodes are 1, 2, 3, ... in order.
  void Run(const QStringList &files) {
    auto *batch = new TMakeMP3(&manager_, &recorder_);
    batch->InputHomeDir = in_;
    batch->OutputHomeDir = out_;
    batch->Faults = faults_;
    for (int i = 0; i < files.size(); ++i) {
      batch->Files.append({files[i], Node(i)});
    }
    batch_ = batch;
    QEventLoop loop;
    // On the batch thread, before the batch deletes itself.
    QObject::connect(
        batch, &QThread::finished, batch,
        [this, batch] {
          peakInWork_ = batch->PeakTracksInWork();
          // After the batch's own end mark: its deletion must see this read too.
          HandOverRelease(batch);
        },
        Qt::DirectConnection);
    QObject::connect(batch, &QThread::finished, &loop, &QEventLoop::quit);
    batch->start();
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    batch_ = nullptr;
  }

  // Runs the batch and breaks it when the track at trackIndex is first fed; whether it broke.
  bool RunBreakingIn(int trackIndex, const QStringList &files) {
    bool broke = false;
    recorder_.onAdvance = [&](int track) {
      if (track == trackIndex && !broke) {
        broke = true;
        batch_->RequestBreak();
      }
    };
    Run(files);
    recorder_.onAdvance = nullptr;
    return broke;
  }

  // The CRC line stands last under the cue sheet's own node but for the end line.
  bool CrcLineBeforeTheEnd(TLogHandle file) const {
    const QStringList info = recorder_.Lines(file, 0);
    const QString &format = str::_log_sds_CueFileInfoCRC_Check;
    return info.size() >= 2 && info[info.size() - 2].startsWith(format.left(format.indexOf(u'%')));
  }

  // One round of a test over tags on and off: the setting, a clean recorder, and the name of the
  // round's album directory.
  QString TaggingRound(bool tagging) {
    Settings().UseTagInfo = tagging;
    recorder_.Clear();
    return tagging ? QStringLiteral("tagged") : QStringLiteral("untagged");
  }

  static TLogHandle Node(int i) {
    return reinterpret_cast<TLogHandle>(static_cast<quintptr>(i + 1));
  }

  QStringList OutputFiles() const {
    QStringList files;
    QDirIterator it(out_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      files.append(QDir(out_).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
  }
  QStringList TempLeftovers() const {
    return QDir(tmp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir root_;
  QString in_, out_, tmp_;
  TWaveStreamManager manager_;
  TRecorder recorder_;
  TMakeMP3 *batch_ = nullptr;
  int peakInWork_ = 0;     // the most tracks in work at once in the last batch, over every sheet
  TTrackJobFaults faults_; // what the next batch's track jobs are made to suffer
};

QJsonObject Probe(const QString &path) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {"-v", "error", "-show_entries", "format=duration:format_tags", "-of", "json", path});
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << path.toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("format").toObject();
}

// The frames ffmpeg decodes (encoder delay and padding removed through the LAME header).
qint64 DecodedFrames(const QString &path) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-"});
  p.waitForFinished(30000);
  return p.readAllStandardOutput().size() / 4;
}

QStringList WithoutTimes(QStringList lines) {
  for (QString &l : lines) {
    for (const QString *prefix : {&str::_log_s_Start, &str::_log_sd_End}) {
      const QString head = prefix->left(prefix->indexOf(u'%'));
      if (l.startsWith(head)) {
        l = head;
      }
    }
  }
  return lines;
}

} // namespace

TEST_F(ConversionTest, AlbumBecomesTaggedMP3sWithTheRightRangesAndLogOrder) {
  const QString cue = MakeAlbum(QStringLiteral("album"));
  Run({cue});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.states[f], (QList<int>{7, 8}));
  ASSERT_EQ(OutputFiles(),
            (QStringList{"album/01 夜明け.mp3", "album/02 川の流れ.mp3", "album/03 風の歌.mp3"}));
  const QString titles[] = {"夜明け", "川の流れ", "風の歌"};
  for (int i = 0; i < 3; ++i) {
    const QString mp3 = out_ + u'/' + OutputFiles()[i];
    const QJsonObject format = Probe(mp3);
    const double expected = kFrames[i] / 44100.0;
    EXPECT_NEAR(format.value("duration").toString().toDouble(), expected, 0.06) << i;
    EXPECT_EQ(DecodedFrames(mp3), kFrames[i]) << i;
    const QJsonObject tags = format.value("tags").toObject();
    EXPECT_EQ(tags.value("title").toString(), titles[i]);
    EXPECT_EQ(tags.value("album").toString(), QStringLiteral("見本のアルバム"));
    EXPECT_EQ(tags.value("artist").toString(), QStringLiteral("架空の楽団"));
    EXPECT_EQ(tags.value("genre").toString(), QStringLiteral("Ambient"));
    EXPECT_EQ(tags.value("track").toString(), str::Format(QStringLiteral("%d/3"), {i + 1}));
    EXPECT_TRUE(recorder_.results[f].value(i + 1)) << i;
  }
  // The CRC of all tracks is the CRC of the whole image: the ranges lie back to back.
  QFile wav(in_ + QStringLiteral("/album/album.wav"));
  ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
  const QByteArray pcm = wav.readAll().mid(44);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(pcm.constData()), pcm.size());
  const QString crcLine = str::Format(str::_log_sds_CueFileInfoCRC_Check,
                                      {str::_log_CueFileInfoCRC_CheckUK, static_cast<unsigned>(crc),
                                       str::_log_CueFileInfoCRCModeNORM});
  EXPECT_EQ(recorder_.advanced, kSectors * 588);

  const QStringList head = {
      str::Format(str::_log_s_OutputHomeDirectory, {out_}),
      str::Format(str::_log_s_OutputDirectory, {"album"}),
      str::Format(str::_log_s_CreateDirectory, {out_ + QStringLiteral("/album")}),
      str::Format(str::_log_s_WaveFileName, {"album.wav"}),
      str::Format(str::_log_s_WaveFormat, {"44100 Hz / 16 bit / 2 ch"}),
      str::Format(str::_log_s_CoverNone, {str::_txt_CoverNotFound}),
      crcLine};
  QStringList expected0 = {str::_log_s_Start.left(str::_log_s_Start.indexOf(u'%'))};
  expected0 << head << str::_log_sd_End.left(str::_log_sd_End.indexOf(u'%'));
  EXPECT_EQ(WithoutTimes(recorder_.Lines(f, 0)), expected0);
  for (int n = 1; n <= 3; ++n) {
    const QStringList lines = WithoutTimes(recorder_.Lines(f, n));
    // The encoder's standard error comes last, when it wrote any.
    ASSERT_TRUE(lines.size() == 5 || (lines.size() == 6 && lines[5] == str::_log_Lame_StdErr))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], str::_log_s_Start.left(str::_log_s_Start.indexOf(u'%')));
    EXPECT_EQ(lines[1],
              str::Format(str::_log_s_MP3FileName, {QFileInfo(OutputFiles()[n - 1]).fileName()}));
    EXPECT_TRUE(
        lines[2].startsWith(str::_log_s_CmdOption.left(str::_log_s_CmdOption.indexOf(u'%'))));
    EXPECT_TRUE(
        lines[3].startsWith(str::_log_d_CreateID3Tag.left(str::_log_d_CreateID3Tag.indexOf(u'%'))));
    EXPECT_EQ(lines[4], str::_log_sd_End.left(str::_log_sd_End.indexOf(u'%')));
    const TLine *tagLine = recorder_.Find(f, n, lines[3]);
    ASSERT_NE(tagLine, nullptr);
    EXPECT_EQ(lines[3], str::Format(str::_log_d_CreateID3Tag, {tagLine->Details.size()}));
    EXPECT_TRUE(tagLine->Details.contains(
        str::Format(str::_log_css_TagInfo, {QChar(u' '), "TIT2", titles[n - 1]})));
  }
  EXPECT_EQ(recorder_.opened, 1);
  EXPECT_EQ(recorder_.closed, 1);
  EXPECT_TRUE(TempLeftovers().isEmpty()) << TempLeftovers().join(u' ').toStdString();
}

TEST_F(ConversionTest, WithoutTagsTheEncoderWritesTheFinalFile) {
  Settings().UseTagInfo = false;
  Settings().CheckCRC = false;
  Run({MakeAlbum(QStringLiteral("plain"))});
  ASSERT_EQ(OutputFiles().size(), 3);
  EXPECT_EQ(DecodedFrames(out_ + u'/' + OutputFiles()[0]), kFrames[0]);
  EXPECT_TRUE(Probe(out_ + u'/' + OutputFiles()[0]).value("tags").toObject().isEmpty());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FALSE(WithoutTimes(recorder_.Lines(Node(0), n)).join(u'|').contains(u"ID3"));
  }
}

// Cue sheets that cannot be read end in state 9 with their message and end line; the next cue
// sheet of the batch is converted normally.
TEST_F(ConversionTest, UnreadableCueSheetsFailAloneAndTheNextOneConverts) {
  const QString noPlugin = MakeAlbum(QStringLiteral("noplugin"), QStringLiteral("album.xyz"));
  const QString noAudio = MakeAlbum(QStringLiteral("noaudio"), QStringLiteral("album.wav"), false);
  QDir().mkpath(in_ + QStringLiteral("/bad"));
  testsupport::WriteFileBytes(in_ + QStringLiteral("/bad/album.cue"),
                              "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 xx:yy\n");
  testsupport::WriteTestWav(in_ + QStringLiteral("/bad/album.wav"), 44100);
  const QString good = MakeAlbum(QStringLiteral("good"));
  // One at a time, and with places for the tracks of several sheets at once.
  for (int places : {1, 5}) {
    SCOPED_TRACE(places);
    Settings().ParallelTracks = places;
    recorder_.Clear();
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    Run({noPlugin, noAudio, QStringLiteral("bad/album.cue"), QStringLiteral("gone/album.cue"),
         good});
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(recorder_.states[Node(i)], (QList<int>{7, 9})) << i;
      const QStringList lines = WithoutTimes(recorder_.Lines(Node(i), 0));
      ASSERT_GE(lines.size(), 3) << i;
      EXPECT_EQ(lines.last(), str::_log_sd_End.left(str::_log_sd_End.indexOf(u'%')));
      EXPECT_TRUE(recorder_.results[Node(i)].isEmpty());
    }
    EXPECT_EQ(recorder_.states[Node(3)], (QList<int>{10}));
    EXPECT_EQ(recorder_.states[Node(4)], (QList<int>{7, 8}));
    EXPECT_EQ(OutputFiles(),
              (QStringList{"good/01 夜明け.mp3", "good/02 川の流れ.mp3", "good/03 風の歌.mp3"}));
  }
}

// An encoder that exits 2 fails every track once, with its standard error in the log, and
// leaves no MP3 file, with tags and without (where it wrote straight to the final name).
TEST_F(ConversionTest, EncoderExitingTwoLeavesNoFile) {
  for (bool tagging : {true, false}) {
    SCOPED_TRACE(tagging);
    Settings().LamePath = FakeLame();
    Settings().UseTagInfo = tagging;
    const QString dir = tagging ? QStringLiteral("tagged") : QStringLiteral("untagged");
    recorder_.Clear();
    Run({MakeAlbum(dir)});
    EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(recorder_.results[Node(0)].value(n, true), false) << n;
      EXPECT_EQ(recorder_.Lines(Node(0), n).count(str::_err_NoCreateMP3), 1) << n;
      // Why, in the user's terms: the exit status and the encoder's last error line.
      EXPECT_TRUE(
          recorder_.Lines(Node(0), n).contains(str::Format(str::_err_d_LameExitStatus, {2})));
      EXPECT_TRUE(
          recorder_.Lines(Node(0), n).contains(str::Format(str::_err_s_LameLastError, {"E3"})));
      const TLine *err = recorder_.Find(Node(0), n, str::_log_Lame_StdErr);
      ASSERT_NE(err, nullptr);
      EXPECT_EQ(err->Details, (QStringList{"E1", "E2", "E3"}));
    }
    EXPECT_TRUE(QDir(out_ + u'/' + dir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(TempLeftovers().isEmpty());
  }
}

TEST_F(ConversionTest, MissingEncoderSkipsEveryTrackAndMakesNothing) {
  Settings().LamePath = root_.filePath(QStringLiteral("no/such/lame"));
  Run({MakeAlbum(QStringLiteral("album"))});
  EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
  EXPECT_TRUE(recorder_.results[Node(0)].isEmpty());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(recorder_.Lines(Node(0), n).size(), 2) << n; // start and file name only
  }
  EXPECT_TRUE(OutputFiles().isEmpty());
}

// A break in the middle of track 2 of 3: track 1 stays, track 2 fails with the break line and
// leaves no file, track 3 never starts, the CRC line is still written, the next cue sheet is not
// visited.
TEST_F(ConversionTest, BreakInTrackTwoStopsCleanly) {
  for (bool tagging : {true, false}) {
    SCOPED_TRACE(tagging);
    Settings().UseTagInfo = tagging;
    recorder_.Clear();
    const QString dir = tagging ? QStringLiteral("tagged") : QStringLiteral("untagged");
    // Track 2 is several times the encoder's pipe and the feeder's block, so the break always
    // arrives while it is fed.
    const QList<TTrackDef> tracks = {{QStringLiteral("夜明け"), 0, 30},
                                     {QStringLiteral("川の流れ"), -1, 95},
                                     {QStringLiteral("風の歌"), -1, 2095}};
    const QString first = MakeAlbum(dir, QStringLiteral("album.wav"), true, tracks, 2160);
    const QString second = MakeAlbum(dir + QStringLiteral("-next"));
    EXPECT_TRUE(RunBreakingIn(1, {first, second}));
    EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
    EXPECT_TRUE(recorder_.states[Node(1)].isEmpty());
    EXPECT_EQ(recorder_.results[Node(0)].value(1), true);
    EXPECT_EQ(recorder_.results[Node(0)].value(2, true), false);
    EXPECT_TRUE(recorder_.Lines(Node(0), 2).contains(str::_log_Breaked));
    EXPECT_TRUE(recorder_.Lines(Node(0), 3).isEmpty());
    EXPECT_LT(recorder_.advanced, 2095 * 588);
    EXPECT_TRUE(CrcLineBeforeTheEnd(Node(0)));
    EXPECT_EQ(QDir(out_ + u'/' + dir).entryList(QDir::Files), QStringList{"01 夜明け.mp3"});
    EXPECT_TRUE(TempLeftovers().isEmpty());
  }
}

// The verdict of the CRC line against an EAC-style log beside the cue sheet, in UTF-16LE with a
// byte-order mark as EAC writes it: the same value, another value, no log at all.
TEST_F(ConversionTest, CrcVerdictAgainstTheRipLog) {
  Settings().UseTagInfo = false;
  const QStringList dirs = {QStringLiteral("same"), QStringLiteral("other"),
                            QStringLiteral("none")};
  QStringList cues;
  for (const QString &dir : dirs) {
    cues << MakeAlbum(dir);
  }
  QFile wav(in_ + QStringLiteral("/same/album.wav"));
  ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
  const QByteArray pcm = wav.readAll().mid(44);
  const auto crc = static_cast<unsigned>(
      crc32(0, reinterpret_cast<const Bytef *>(pcm.constData()), static_cast<uInt>(pcm.size())));
  const auto writeLog = [&](const QString &dir, unsigned value) {
    const QString text = str::Format(QStringLiteral("Exact Audio Copy V1.0 beta 3\r\n\r\n"
                                                    "Range status and errors\r\n\r\n"
                                                    "     Peak level 100.0 %%\r\n"
                                                    "     Copy CRC %08X\r\n"
                                                    "     Copy OK\r\n"),
                                     {value});
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + u'/' + dir + QStringLiteral("/album.log"),
                                            testsupport::EncodeText(text, "UTF-16LE", true)));
  };
  writeLog(dirs[0], crc);
  writeLog(dirs[1], crc ^ 0x1u);
  Run(cues);
  const QString verdicts[] = {str::_log_CueFileInfoCRC_CheckOK, str::_log_CueFileInfoCRC_CheckNG,
                              str::_log_CueFileInfoCRC_CheckUK};
  for (int i = 0; i < 3; ++i) {
    // A mismatch gives the rip log's value beside ours.
    const QString line =
        i == 1 ? str::Format(str::_log_sXXs_CueFileInfoCRC_Mismatch,
                             {verdicts[i], crc, crc ^ 0x1u, str::_log_CueFileInfoCRCModeNORM})
               : str::Format(str::_log_sds_CueFileInfoCRC_Check,
                             {verdicts[i], crc, str::_log_CueFileInfoCRCModeNORM});
    EXPECT_TRUE(recorder_.Lines(Node(i), 0).contains(line))
        << dirs[i].toStdString() << ": " << recorder_.Lines(Node(i), 0).join(u'|').toStdString();
  }
}

namespace {

// Puts back the encoder option settings a test changes.
struct TOptionsRestore {
  TOptionsRestore()
      : levels(Settings().LevelTable), type(Settings().CompressType),
        custom(Settings().CustomOptions), cueOptions(Settings().UseCueOptions) {
    while (Settings().LevelTable.size() < 5) {
      Settings().LevelTable.append(TLevelEntry{});
    }
  }
  ~TOptionsRestore() {
    Settings().LevelTable = levels;
    Settings().CompressType = type;
    Settings().CustomOptions = custom;
    Settings().UseCueOptions = cueOptions;
  }
  TLevelTable levels;
  int type;
  QString custom;
  bool cueOptions;
};

// The MPEG frames the fake encoder's --copy writes before the stream it is fed.
constexpr qsizetype kFakeFramesBytes = 208;

// Every track of the album encoded with the given options of the fake encoder.
void FakeEncoderOptions(const QString &options) {
  Settings().LamePath = FakeLame();
  Settings().CompressType = 3;
  Settings().CustomOptions = options;
}

// An album whose track 2 spans several feeder blocks, so that an encoder stopping early leaves
// most of it unread: its first frames, frame counts and length in sectors.
const std::uint32_t kLongFirstFrames[] = {0, 95 * 588, 495 * 588};
const std::uint32_t kLongFrames[] = {95 * 588, 400 * 588, 65 * 588};
constexpr int kLongSectors = 560;

// That album with track 2 encoded at compression level 2, whose options are given.
QList<TTrackDef> TrackTwoWithLevel(const QString &options) {
  Settings().UseCueOptions = true;
  Settings().LevelTable[1] = TLevelEntry{options, 0};
  return {{QStringLiteral("夜明け"), 0, 30},
          {QStringLiteral("川の流れ"), -1, 95,
           QStringLiteral("    REM QUARROW:OPTION Compression=CL2\n")},
          {QStringLiteral("風の歌"), -1, 495}};
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The CRC line of a run over the given PCM in Normal mode with the given verdict.
QString CrcLine(const QByteArray &pcm, const QString &verdict = str::_log_CueFileInfoCRC_CheckUK) {
  const auto crc = static_cast<unsigned>(
      crc32(0, reinterpret_cast<const Bytef *>(pcm.constData()), static_cast<uInt>(pcm.size())));
  return str::Format(str::_log_sds_CueFileInfoCRC_Check,
                     {verdict, crc, str::_log_CueFileInfoCRCModeNORM});
}

} // namespace

// An encoder that stops reading part-way through track 2 must cost track 2 alone: track 3 is fed
// from its own first frame (the fake encoder copies what it is fed, so the bytes show it), and the
// CRC still covers every frame of the image.
TEST_F(ConversionTest, EncoderStoppingEarlyFailsOnlyItsOwnTrack) {
  TOptionsRestore restore;
  FakeEncoderOptions(QStringLiteral("--copy"));
  Settings().UseTagInfo = false;
  Run({MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true,
                 TrackTwoWithLevel(QStringLiteral("--stop-after=1000")), kLongSectors)});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.results[f].value(1), true);
  EXPECT_EQ(recorder_.results[f].value(2, true), false);
  EXPECT_EQ(recorder_.results[f].value(3), true);
  ASSERT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/03 風の歌.mp3"}));
  const QByteArray pcm = FileBytes(in_ + QStringLiteral("/album/album.wav")).mid(44);
  for (int i : {0, 2}) {
    const QByteArray fed = FileBytes(out_ + u'/' + OutputFiles()[i / 2]).mid(kFakeFramesBytes);
    const QByteArray expected = pcm.mid(kLongFirstFrames[i] * 4, kLongFrames[i] * 4);
    EXPECT_EQ(fed.size(), 44 + expected.size()) << i;
    EXPECT_TRUE(fed.mid(44) == expected) << "track " << i + 1 << " holds other frames";
  }
  EXPECT_TRUE(recorder_.Lines(f, 0).contains(CrcLine(pcm)))
      << recorder_.Lines(f, 0).join(u'|').toStdString();
}

// The same with the real lame: a compression level with an option lame rejects, on track 2 only.
// Track 3 is silence in the image and must come out silent.
TEST_F(ConversionTest, RejectedOptionOnTrackTwoLeavesTrackThreeItsOwnAudio) {
  TOptionsRestore restore;
  const QString cue =
      MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true,
                TrackTwoWithLevel(QStringLiteral("--no-such-option")), kLongSectors);
  const QString wavPath = in_ + QStringLiteral("/album/album.wav");
  QByteArray wav = FileBytes(wavPath);
  const qsizetype silence = 44 + qsizetype{kLongFirstFrames[2]} * 4;
  wav.replace(silence, wav.size() - silence, QByteArray(wav.size() - silence, '\0'));
  ASSERT_TRUE(testsupport::WriteFileBytes(wavPath, wav));
  Run({cue});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.results[f].value(1), true);
  EXPECT_EQ(recorder_.results[f].value(2, true), false);
  EXPECT_EQ(recorder_.results[f].value(3), true);
  ASSERT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/03 風の歌.mp3"}));
  QProcess p;
  p.start(QStringLiteral("ffmpeg"),
          {"-v", "error", "-i", out_ + u'/' + OutputFiles()[1], "-f", "s16le", "-ac", "2", "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QByteArray decoded = p.readAllStandardOutput();
  EXPECT_EQ(decoded.size() / 4, kLongFrames[2]);
  int loudest = 0;
  for (qsizetype i = 0; i + 1 < decoded.size(); i += 2) {
    loudest = std::max(loudest, std::abs(int{qFromLittleEndian<qint16>(decoded.constData() + i)}));
  }
  EXPECT_LE(loudest, 2) << "track 3 holds audio that is not its own";
  EXPECT_TRUE(recorder_.Lines(f, 0).contains(CrcLine(wav.mid(44))));
}

// A failing encoder never removes a file that an earlier run left under a track's name, with tags
// or without.
TEST_F(ConversionTest, FailingEncoderLeavesEarlierFilesUntouched) {
  Settings().LamePath = FakeLame();
  for (bool tagging : {false, true}) {
    SCOPED_TRACE(tagging);
    const QString dir = TaggingRound(tagging);
    const QStringList names = {"01 夜明け.mp3", "02 川の流れ.mp3", "03 風の歌.mp3"};
    for (const QString &name : names) {
      ASSERT_TRUE(testsupport::WriteFileBytes(out_ + u'/' + dir + u'/' + name, name.toUtf8()));
    }
    Run({MakeAlbum(dir)});
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(recorder_.results[Node(0)].value(n, true), false) << n;
      EXPECT_EQ(FileBytes(out_ + u'/' + dir + u'/' + names[n - 1]), names[n - 1].toUtf8()) << n;
    }
    EXPECT_EQ(QDir(out_ + u'/' + dir).entryList(QDir::Files | QDir::Hidden), names);
  }
}

// A symbolic link planted at a track's final name is replaced by the MP3 file; the file it points
// to, outside the output home, stays as it was.
TEST_F(ConversionTest, LinkAtAFinalNameIsReplacedNeverFollowed) {
  TOptionsRestore restore;
  FakeEncoderOptions(QStringLiteral("--copy"));
  for (bool tagging : {false, true}) {
    SCOPED_TRACE(tagging);
    const QString dir = TaggingRound(tagging);
    const QString victim = root_.filePath(dir + QStringLiteral("-victim"));
    ASSERT_TRUE(testsupport::WriteFileBytes(victim, "victim"));
    const QString link = out_ + u'/' + dir + QStringLiteral("/01 夜明け.mp3");
    QDir().mkpath(out_ + u'/' + dir);
    ASSERT_TRUE(QFile::link(victim, link));
    Run({MakeAlbum(dir)});
    EXPECT_EQ(recorder_.results[Node(0)].value(1), true);
    EXPECT_EQ(FileBytes(victim), QByteArray("victim"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_GT(QFileInfo(link).size(), qint64{kFrames[0]} * 4);
  }
}

// An encoder that ends with code 0 but leaves no output has made nothing: the track fails.
TEST_F(ConversionTest, EncoderEndingWellWithoutOutputFailsTheTrack) {
  TOptionsRestore restore;
  FakeEncoderOptions(QStringLiteral("--no-output"));
  for (bool tagging : {false, true}) {
    SCOPED_TRACE(tagging);
    const QString dir = TaggingRound(tagging);
    Run({MakeAlbum(dir)});
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(recorder_.results[Node(0)].value(n, true), false) << n;
      EXPECT_EQ(recorder_.Lines(Node(0), n).count(str::_err_NoCreateMP3), 1) << n;
    }
    EXPECT_TRUE(QDir(out_ + u'/' + dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
}

// An encoder that ends with code 0 having written something that is not MPEG audio has made
// nothing: the track fails with its own line, nothing is placed, and the next sheet, made by the
// real lame, passes the same check.
TEST_F(ConversionTest, EncoderOutputThatIsNotMPEGAudioFailsTheTrack) {
  TOptionsRestore restore;
  for (bool tagging : {false, true}) {
    SCOPED_TRACE(tagging);
    const QString dir = TaggingRound(tagging);
    FakeEncoderOptions(QStringLiteral("--garbage"));
    Run({MakeAlbum(dir)});
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(recorder_.results[Node(0)].value(n, true), false) << n;
      EXPECT_EQ(recorder_.Lines(Node(0), n).count(str::_err_LameOutputNotMP3), 1)
          << recorder_.Lines(Node(0), n).join(u'|').toStdString();
    }
    EXPECT_TRUE(QDir(out_ + u'/' + dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(TempLeftovers().isEmpty());
  }
  Settings().LamePath = QStringLiteral("/usr/bin/lame");
  Settings().CompressType = 2;
  recorder_.Clear();
  Run({MakeAlbum(QStringLiteral("real"))});
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(recorder_.results[Node(0)].value(n)) << n;
    EXPECT_FALSE(recorder_.Lines(Node(0), n).contains(str::_err_LameOutputNotMP3)) << n;
  }
  EXPECT_EQ(QDir(out_ + QStringLiteral("/real")).entryList(QDir::Files).size(), 3);
}

// An encoder that stops reading and never ends fails its own track once it has taken nothing and
// written nothing for the stall time; it is ended, and the next track is made.
TEST_F(ConversionTest, StalledEncoderFailsItsTrackAfterTheStallTime) {
  TOptionsRestore restore;
  const int stallTime = Settings().LameStallTime;
  const auto putBack = qScopeGuard([stallTime] { Settings().LameStallTime = stallTime; });
  Settings().LameStallTime = 1;
  FakeEncoderOptions(QStringLiteral("--copy"));
  Settings().UseTagInfo = false;
  // Track 2 larger than the encoder's input pipe (the stall comes while the feeder waits for
  // room), then small enough to fit into it (the stall comes while the run waits for its end).
  for (const int third : {1095, 195}) {
    SCOPED_TRACE(third);
    recorder_.Clear();
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    Settings().UseCueOptions = true;
    Settings().LevelTable[1] = TLevelEntry{QStringLiteral("--stall"), 0};
    const QList<TTrackDef> tracks = {{QStringLiteral("夜明け"), -1, 0},
                                     {QStringLiteral("川の流れ"), -1, 95,
                                      QStringLiteral("    REM QUARROW:OPTION Compression=CL2\n")},
                                     {QStringLiteral("風の歌"), -1, third}};
    Run({MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true, tracks,
                   third + 105)});
    const TLogHandle f = Node(0);
    EXPECT_TRUE(recorder_.results[f].value(1));
    EXPECT_FALSE(recorder_.results[f].value(2, true));
    EXPECT_TRUE(recorder_.results[f].value(3));
    EXPECT_TRUE(recorder_.Lines(f, 2).contains(str::Format(str::_err_d_LameStalled, {1})))
        << recorder_.Lines(f, 2).join(u'|').toStdString();
    EXPECT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/03 風の歌.mp3"}));
    EXPECT_TRUE(TempLeftovers().isEmpty());
  }
}

// An encoder that never reads its input cannot hold the run after a break: its input is closed,
// it is ended when it does not end by itself, the track fails as broken off, and the run ends as
// after any break.
TEST_F(ConversionTest, StalledEncoderIsEndedAfterABreak) {
  TOptionsRestore restore;
  FakeEncoderOptions(QStringLiteral("--stall"));
  const QString first = MakeAlbum(QStringLiteral("album"));
  const QString second = MakeAlbum(QStringLiteral("next"));
  const QString cmdHead = str::_log_s_CmdOption.left(str::_log_s_CmdOption.indexOf(u'%'));
  bool broke = false;
  recorder_.onLog = [&](int track, const QString &text) {
    if (track == 1 && text.startsWith(cmdHead) && !broke) {
      broke = true;
      batch_->RequestBreak();
    }
  };
  Run({first, second});
  ASSERT_TRUE(broke);
  EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
  EXPECT_TRUE(recorder_.states[Node(1)].isEmpty());
  EXPECT_EQ(recorder_.results[Node(0)].value(1, true), false);
  EXPECT_TRUE(recorder_.Lines(Node(0), 1).contains(str::_log_Breaked));
  EXPECT_TRUE(recorder_.Lines(Node(0), 2).isEmpty());
  EXPECT_TRUE(OutputFiles().isEmpty());
  EXPECT_TRUE(TempLeftovers().isEmpty());
}

// A WAV image whose header promises more audio than the file holds: the last track fails with the
// number of frames missing, the tracks before it are converted.
TEST_F(ConversionTest, ImageCutShortFailsItsLastTrackWithTheFramesMissing) {
  const QString cue = MakeAlbum(QStringLiteral("album"));
  const QString wavPath = in_ + QStringLiteral("/album/album.wav");
  constexpr int kMissing = 5000;
  ASSERT_TRUE(QFile::resize(wavPath, 44 + (qint64{kSectors} * 588 - kMissing) * 4));
  Run({cue});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.results[f].value(1), true);
  EXPECT_EQ(recorder_.results[f].value(2), true);
  EXPECT_EQ(recorder_.results[f].value(3, true), false);
  EXPECT_TRUE(recorder_.Lines(f, 3).contains(str::Format(str::_err_d_AudioDataShort, {kMissing})))
      << recorder_.Lines(f, 3).join(u'|').toStdString();
  EXPECT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/02 川の流れ.mp3"}));
}

// A title of 100 kana makes a file name of more than 255 bytes: the name is shortened and logged,
// the track is converted, and its tag keeps the whole title.
TEST_F(ConversionTest, LongTitleGivesAShortenedNameAndTheWholeTag) {
  const QString title(100, QChar(u'あ'));
  Run({MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true, {{title, -1, 0}},
                 75)});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.results[f].value(1), true);
  ASSERT_EQ(OutputFiles().size(), 1);
  const QString name = QFileInfo(OutputFiles()[0]).fileName();
  EXPECT_LE(QFile::encodeName(name).size(), 255);
  EXPECT_EQ(name, QStringLiteral("01 ") + title.left(82) + QStringLiteral(".mp3"));
  EXPECT_TRUE(recorder_.Lines(f, 1).contains(str::Format(str::_log_s_NameShortened, {name})));
  EXPECT_EQ(
      Probe(out_ + u'/' + OutputFiles()[0]).value("tags").toObject().value("title").toString(),
      title);
}

// ParallelTracks as the run takes it: the value itself up to 99; 0, and nonsense below it, twice
// the processors plus one.
TEST(ParallelTracks, SettingToTrackCount) {
  const int automatic = 2 * std::max(1, QThread::idealThreadCount()) + 1;
  for (const auto &[setting, count] : std::vector<std::pair<int, int>>{
           {1, 1}, {4, 4}, {99, 99}, {100, 99}, {0, automatic}, {-3, automatic}}) {
    EXPECT_EQ(ParallelTrackPlaces(setting), count) << setting;
  }
}

namespace {

// Every report of a run in the order it arrived, times left out: the log lines with their
// details, the states and the track results. The encoder names its output file, which lies in a
// private directory of a name made up anew for every run.
QStringList Transcript(const TRecorder &recorder) {
  static const QRegularExpression tempFile(QStringLiteral("quarrow-[^/]+/[0-9]+"));
  QStringList out;
  for (const auto &l : recorder.lines) {
    out.append(str::Format(QStringLiteral("%d/%d/%d %s {%s}"),
                           {static_cast<int>(reinterpret_cast<quintptr>(l->File)), l->Track,
                            l->Category, WithoutTimes({l->Text}).first(),
                            l->Details.join(u'|').replace(tempFile, QStringLiteral("<temp>"))}));
  }
  for (auto file = recorder.states.begin(); file != recorder.states.end(); ++file) {
    for (int state : file.value()) {
      out.append(QStringLiteral("state %1").arg(state));
    }
  }
  for (auto file = recorder.results.begin(); file != recorder.results.end(); ++file) {
    for (auto track = file.value().begin(); track != file.value().end(); ++track) {
      out.append(QStringLiteral("track %1: %2").arg(track.key()).arg(track.value()));
    }
  }
  return out;
}

// Five uneven tracks of 130, 105, 145, 105 and 115 sectors, track 2 at compression level 2.
QList<TTrackDef> UnevenTracks() {
  QList<TTrackDef> tracks = TrackTwoWithLevel(QString());
  tracks = {{QStringLiteral("一"), 0, 20},
            {QStringLiteral("二"), 120, 130, tracks[1].Extra},
            {QStringLiteral("三"), -1, 235},
            {QStringLiteral("四"), 370, 380},
            {QStringLiteral("五"), -1, 485}};
  return tracks;
}
constexpr int kUnevenSectors = 600;

} // namespace

// Tracks in work at once change nothing a user can see: with a rejected option failing track 2
// among them, four at a time give the same MP3 files byte for byte, the same reports in the same
// order (times aside) and the same CRC line as one at a time, in each of the three CRC modes,
// the verdict "一致" against a rip log of that value.
TEST_F(ConversionTest, ParallelRunMatchesOneTrackAtATime) {
  TOptionsRestore restore;
  const QList<TTrackDef> tracks = UnevenTracks();
  Settings().LevelTable[1] = TLevelEntry{QStringLiteral("--no-such-option"), 0};
  const QString cue =
      MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true, tracks, kUnevenSectors);
  const QString modes[] = {str::_log_CueFileInfoCRCModeNORM, str::_log_CueFileInfoCRCModeZSLR,
                           str::_log_CueFileInfoCRCModeZSL};
  const auto convert = [&](int places, QHash<QString, QByteArray> &files) {
    Settings().ParallelTracks = places;
    recorder_.Clear();
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    Run({cue});
    for (const QString &name : OutputFiles()) {
      files.insert(name, FileBytes(out_ + u'/' + name));
    }
    return Transcript(recorder_);
  };
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    Settings().CRCType = mode;
    QFile::remove(in_ + QStringLiteral("/album/album.log"));
    QHash<QString, QByteArray> ignored;
    convert(4, ignored);
    const QString crcHead =
        str::_log_sds_CueFileInfoCRC_Check.left(str::_log_sds_CueFileInfoCRC_Check.indexOf(u'%'));
    QString crcLine;
    for (const QString &line : recorder_.Lines(Node(0), 0)) {
      if (line.startsWith(crcHead)) {
        crcLine = line;
      }
    }
    ASSERT_FALSE(crcLine.isEmpty());
    const QString value = crcLine.mid(crcLine.indexOf(u'[') + 1, 8);
    ASSERT_TRUE(testsupport::WriteFileBytes(in_ + QStringLiteral("/album/album.log"),
                                            "Copy CRC " + value.toLatin1() + "\r\n"));

    QHash<QString, QByteArray> oneFiles, fourFiles;
    const QStringList one = convert(1, oneFiles);
    EXPECT_EQ(recorder_.mostInWork, 1);
    const QStringList four = convert(4, fourFiles);
    EXPECT_GT(recorder_.mostInWork, 1) << "the tracks never overlapped";
    EXPECT_EQ(four, one);
    EXPECT_EQ(fourFiles, oneFiles);
    EXPECT_EQ(oneFiles.size(), 4);
    EXPECT_EQ(recorder_.results[Node(0)].value(2, true), false);
    for (int n : {1, 3, 4, 5}) {
      EXPECT_EQ(recorder_.results[Node(0)].value(n), true) << n;
    }
    EXPECT_TRUE(recorder_.Lines(Node(0), 0)
                    .contains(str::Format(str::_log_sds_CueFileInfoCRC_Check,
                                          {str::_log_CueFileInfoCRC_CheckOK,
                                           value.toUInt(nullptr, 16), modes[mode]})))
        << recorder_.Lines(Node(0), 0).join(u'|').toStdString();
    if (mode == 0) {
      const QByteArray pcm = FileBytes(in_ + QStringLiteral("/album/album.wav")).mid(44);
      EXPECT_TRUE(
          recorder_.Lines(Node(0), 0).contains(CrcLine(pcm, str::_log_CueFileInfoCRC_CheckOK)));
    }
    EXPECT_TRUE(TempLeftovers().isEmpty());
  }
}

// A break while three tracks are in work stops all three as a break stops one: each ends failed
// with "ユーザによる処理中止", no later track starts, nothing stands under a final name, the
// CRC line is still written and the next cue sheet is not visited.
TEST_F(ConversionTest, BreakStopsEveryTrackInWork) {
  Settings().ParallelTracks = 3;
  // Every track spans several feeder blocks, so the break finds all three being fed.
  const QList<TTrackDef> tracks = {{QStringLiteral("一"), 0, 0},
                                   {QStringLiteral("二"), -1, 300},
                                   {QStringLiteral("三"), -1, 600},
                                   {QStringLiteral("四"), -1, 900},
                                   {QStringLiteral("五"), -1, 1200}};
  const QString first =
      MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true, tracks, 1500);
  const QString second = MakeAlbum(QStringLiteral("next"));
  ASSERT_TRUE(RunBreakingIn(2, {first, second}));
  EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
  EXPECT_TRUE(recorder_.states[Node(1)].isEmpty());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(recorder_.results[Node(0)].value(n, true), false) << n;
    EXPECT_TRUE(recorder_.Lines(Node(0), n).contains(str::_log_Breaked)) << n;
  }
  EXPECT_TRUE(recorder_.Lines(Node(0), 4).isEmpty());
  EXPECT_TRUE(recorder_.Lines(Node(0), 5).isEmpty());
  EXPECT_TRUE(CrcLineBeforeTheEnd(Node(0)));
  EXPECT_TRUE(OutputFiles().isEmpty()) << OutputFiles().join(u'|').toStdString();
  EXPECT_TRUE(TempLeftovers().isEmpty());
  EXPECT_EQ(recorder_.inWork, 0);
}

namespace {

// A sheet of a batch: a first track of 0.4 s, then the rest of the image.
QList<TTrackDef> TwoTrackSheet() {
  return {{QStringLiteral("一"), -1, 0}, {QStringLiteral("二"), -1, 30}};
}

} // namespace

// With more places than a sheet has tracks, the next sheets start beside it, and nothing a user
// can see changes: three two-track sheets, the first with its image cut short so that its second
// track fails while the next sheet is in work, give at five places the same MP3 files byte for
// byte, the same reports in the same order (times aside), the progress window of one sheet after
// the other, as one track at a time.
TEST_F(ConversionTest, SheetsOfABatchOverlapAndReportAsOneAfterTheOther) {
  constexpr int kSheetSectors = 30 + 1500;
  QStringList cues;
  for (const QString &dir :
       {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
    cues.append(MakeAlbum(dir, QStringLiteral("album.wav"), true, TwoTrackSheet(), kSheetSectors));
  }
  constexpr int kMissing = 5000;
  ASSERT_TRUE(QFile::resize(in_ + QStringLiteral("/one/album.wav"),
                            44 + (qint64{kSheetSectors} * 588 - kMissing) * 4));
  const auto convert = [&](int places, QHash<QString, QByteArray> &files) {
    Settings().ParallelTracks = places;
    recorder_.Clear();
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    Run(cues);
    for (const QString &name : OutputFiles()) {
      files.insert(name, FileBytes(out_ + u'/' + name));
    }
    EXPECT_EQ(recorder_.progressFaults, 0) << places;
    EXPECT_EQ(recorder_.opened, 3) << places;
    EXPECT_EQ(recorder_.closed, 3) << places;
    EXPECT_TRUE(TempLeftovers().isEmpty()) << places;
    return Transcript(recorder_) + recorder_.events;
  };
  QHash<QString, QByteArray> oneFiles, fiveFiles;
  const QStringList one = convert(1, oneFiles);
  EXPECT_EQ(peakInWork_, 1);
  const QStringList five = convert(5, fiveFiles);
  // A sheet has two tracks: more in work at once were tracks of two sheets.
  EXPECT_GT(peakInWork_, 2) << "no sheet overlapped the one before";
  EXPECT_EQ(five, one);
  EXPECT_EQ(fiveFiles, oneFiles);
  EXPECT_EQ(OutputFiles(), (QStringList{"one/01 一.mp3", "three/01 一.mp3", "three/02 二.mp3",
                                        "two/01 一.mp3", "two/02 二.mp3"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder_.states[Node(i)], (QList<int>{7, 8})) << i;
    EXPECT_EQ(recorder_.results[Node(i)].value(1), true) << i;
    EXPECT_EQ(recorder_.results[Node(i)].value(2, i == 0), i != 0) << i;
  }
  EXPECT_TRUE(
      recorder_.Lines(Node(0), 2).contains(str::Format(str::_err_d_AudioDataShort, {kMissing})))
      << recorder_.Lines(Node(0), 2).join(u'|').toStdString();
}

// A break while the tracks of two sheets are in work stops them all: each ends failed with
// "ユーザによる処理中止" and leaves no file, both sheets end with their CRC line, their end line
// and state 8, the progress windows open and close one after the other, and the third sheet is
// not visited.
TEST_F(ConversionTest, BreakStopsTheTracksOfEverySheetInWork) {
  Settings().ParallelTracks = 3;
  // Tracks of a minute and more, so that on a busy machine too the second sheet's are still in
  // work when the break comes, and none of them ends to make room for the third sheet.
  const QList<TTrackDef> longTracks = {{QStringLiteral("一"), -1, 0},
                                       {QStringLiteral("二"), -1, 4500}};
  const QString first = MakeAlbum(QStringLiteral("one"), QStringLiteral("album.wav"), true,
                                  TwoTrackSheet(), 30 + 6750);
  const QString second =
      MakeAlbum(QStringLiteral("two"), QStringLiteral("album.wav"), true, longTracks, 9000);
  const QString third = MakeAlbum(QStringLiteral("three"));
  // The first sheet's long track is the one the window shows; a third track in work beside it is
  // the second sheet's.
  bool broke = false;
  recorder_.onAdvance = [&](int track) {
    if (track == 1 && !broke && batch_->TracksInWork() == 3) {
      broke = true;
      batch_->RequestBreak();
    }
  };
  Run({first, second, third});
  ASSERT_TRUE(broke);
  EXPECT_EQ(recorder_.states[Node(0)], (QList<int>{7, 8}));
  EXPECT_EQ(recorder_.states[Node(1)], (QList<int>{7, 8}));
  EXPECT_TRUE(recorder_.states[Node(2)].isEmpty());
  // A track the break ended is reported as broken off, neither made nor failed.
  EXPECT_EQ(recorder_.trackStates[Node(0)].value(2), TrackStateBroken);
  EXPECT_TRUE(recorder_.Lines(Node(0), 2).contains(str::_log_Breaked));
  ASSERT_FALSE(recorder_.results[Node(1)].isEmpty());
  for (int n = 1; n <= 2; ++n) {
    if (!recorder_.Lines(Node(1), n).isEmpty()) {
      EXPECT_EQ(recorder_.trackStates[Node(1)].value(n), TrackStateBroken) << n;
      EXPECT_TRUE(recorder_.Lines(Node(1), n).contains(str::_log_Breaked)) << n;
    }
  }
  EXPECT_TRUE(CrcLineBeforeTheEnd(Node(0)));
  EXPECT_TRUE(CrcLineBeforeTheEnd(Node(1)));
  const QStringList files = OutputFiles();
  EXPECT_TRUE(files.isEmpty() || files == QStringList{"one/01 一.mp3"})
      << files.join(u'|').toStdString();
  EXPECT_EQ(recorder_.opened, 2);
  EXPECT_EQ(recorder_.closed, 2);
  EXPECT_EQ(recorder_.progressFaults, 0);
  EXPECT_EQ(recorder_.inWork, 0);
  EXPECT_TRUE(TempLeftovers().isEmpty());
}

// Tracks whose names expand alike, in one sheet and across two sheets that share an output
// directory: with numbering each gets a name of its own, and without it the later track in
// track order is the one left under the name; either way the files are the same whatever the
// number of tracks in work.
TEST_F(ConversionTest, NamesThatExpandAlikeComeOutTheSameWhateverTheTracksInWork) {
  const QList<TTrackDef> twins = {{QStringLiteral("同じ"), -1, 0},
                                  {QStringLiteral("同じ"), -1, 95},
                                  {QStringLiteral("別"), -1, 160}};
  const QString fileNames = Settings().OutputFileName;
  const QString dirName = Settings().OutputMP3DirName;
  const auto restore = qScopeGuard([&] {
    Settings().OutputFileName = fileNames;
    Settings().OutputMP3DirName = dirName;
    Settings().AddSuffixOnExistFile = false;
  });
  Settings().OutputFileName = QStringLiteral("%Title%");
  // Both sheets go to the same directory.
  Settings().OutputMP3DirSelection = 1;
  Settings().OutputMP3DirName = QStringLiteral("shared");
  const QStringList sheets = {
      MakeAlbum(QStringLiteral("a"), QStringLiteral("album.wav"), true, twins),
      MakeAlbum(QStringLiteral("b"), QStringLiteral("album.wav"), true, twins)};
  for (const bool numbering : {true, false}) {
    Settings().AddSuffixOnExistFile = numbering;
    QMap<QString, QByteArray> serial;
    for (const int places : {1, 2, 6}) {
      Settings().ParallelTracks = places;
      recorder_.Clear();
      QDir(out_).removeRecursively();
      QDir().mkpath(out_);
      Run(sheets);
      QMap<QString, QByteArray> files;
      for (const QString &file : OutputFiles()) {
        QFile f(out_ + u'/' + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[file] = f.readAll();
      }
      QStringList named;
      for (int sheet = 0; sheet < 2; ++sheet) {
        for (int track = 1; track <= 3; ++track) {
          for (const QString &line : recorder_.Lines(Node(sheet), track)) {
            if (line.startsWith(str::_log_s_MP3FileName.left(4))) {
              named.append(line);
            }
          }
          EXPECT_TRUE(recorder_.results[Node(sheet)].value(track)) << places;
        }
      }
      if (numbering) {
        QStringList expected = {"shared/同じ(1).mp3", "shared/同じ(2).mp3", "shared/同じ(3).mp3",
                                "shared/同じ.mp3",    "shared/別(1).mp3",   "shared/別.mp3"};
        expected.sort();
        EXPECT_EQ(files.keys(), expected) << places;
        named.removeDuplicates();
        EXPECT_EQ(named.size(), 6) << "every track logs a name of its own";
      } else {
        QStringList expected = {"shared/同じ.mp3", "shared/別.mp3"};
        expected.sort();
        EXPECT_EQ(files.keys(), expected) << places;
      }
      if (places == 1) {
        serial = files;
      } else {
        EXPECT_TRUE(files == serial) << "numbering " << numbering << ", places " << places;
      }
    }
  }
}

// Whatever escapes a track's own steps (an exception in its naming or before its job exists, a
// thread that cannot start) fails that track alone, with its line; the place and the lane it held
// are released, so the other tracks and the next sheet convert and the batch ends.
TEST_F(ConversionTest, FaultOutsideATracksStepsFailsOnlyThatTrack) {
  struct TCase {
    const char *Name;
    std::function<void(TTrackJobFaults &)> Arm;
    QString Line;
  };
  const QList<TCase> cases = {
      {"bad_alloc while naming",
       [](TTrackJobFaults &f) {
         auto thrown = std::make_shared<bool>(false);
         f.OnNaming = [thrown](int trackNo) {
           if (trackNo == 2 && !*thrown) {
             *thrown = true;
             throw std::bad_alloc();
           }
         };
       },
       str::Format(str::_err_s_TrackInternalError, {QStringLiteral("std::bad_alloc")})},
      {"out_of_range while naming",
       [](TTrackJobFaults &f) {
         auto thrown = std::make_shared<bool>(false);
         f.OnNaming = [thrown](int trackNo) {
           if (trackNo == 2 && !*thrown) {
             *thrown = true;
             throw std::out_of_range("index");
           }
         };
       },
       str::Format(str::_err_s_TrackInternalError, {QStringLiteral("index")})},
      {"bad_alloc after the place was taken",
       [](TTrackJobFaults &f) {
         auto thrown = std::make_shared<bool>(false);
         f.OnPlaceTaken = [thrown](int trackNo) {
           if (trackNo == 2 && !*thrown) {
             *thrown = true;
             throw std::bad_alloc();
           }
         };
       },
       str::Format(str::_err_s_TrackInternalError, {QStringLiteral("std::bad_alloc")})},
      {"thread that cannot start",
       [](TTrackJobFaults &f) {
         auto calls = std::make_shared<int>(0);
         f.ThreadStarts = [calls] { return ++*calls != 2; };
       },
       str::_err_TrackThreadStart},
  };
  const QString first = MakeAlbum(QStringLiteral("first"));
  const QString second = MakeAlbum(QStringLiteral("second"));
  for (const int places : {1, 3}) {
    for (const TCase &c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", places " + std::to_string(places));
      Settings().ParallelTracks = places;
      faults_ = {};
      c.Arm(faults_);
      recorder_.Clear();
      QDir(out_).removeRecursively();
      QDir().mkpath(out_);
      Run({first, second});
      EXPECT_FALSE(recorder_.results[Node(0)].value(2, true));
      EXPECT_TRUE(recorder_.Lines(Node(0), 2).contains(c.Line))
          << recorder_.Lines(Node(0), 2).join(u'|').toStdString();
      EXPECT_TRUE(recorder_.results[Node(0)].value(1));
      EXPECT_TRUE(recorder_.results[Node(0)].value(3));
      for (int track = 1; track <= 3; ++track) {
        EXPECT_TRUE(recorder_.results[Node(1)].value(track)) << track;
      }
      EXPECT_EQ(OutputFiles().size(), 5);
      EXPECT_EQ(recorder_.states[Node(1)].last(), FileStateConverted);
      EXPECT_EQ(recorder_.inWork, 0);
      EXPECT_TRUE(TempLeftovers().isEmpty());
    }
  }
  faults_ = {};
}

// An encoder that stops reading and still exits 0 has not encoded the track, whatever it wrote:
// the track fails with its line and nothing is placed.
TEST_F(ConversionTest, EncoderThatStopsReadingFailsItsTrackDespiteExitZero) {
  TOptionsRestore restore;
  Settings().LamePath = FakeLame();
  Settings().CompressType = 3;
  for (const char *option : {"--skip-input=0", "--skip-input=100000"}) {
    SCOPED_TRACE(option);
    Settings().CustomOptions = QString::fromLatin1(option);
    recorder_.Clear();
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    Run({MakeAlbum(QStringLiteral("album"))});
    for (int track = 1; track <= 3; ++track) {
      EXPECT_FALSE(recorder_.results[Node(0)].value(track, true)) << track;
      EXPECT_TRUE(recorder_.Lines(Node(0), track).contains(str::_err_LameInputNotRead)) << track;
    }
    EXPECT_TRUE(OutputFiles().isEmpty()) << OutputFiles().join(u' ').toStdString();
  }
}

// The album's cover and ReplayGain, end to end with the real lame, read back by mutagen and
// checked against ffmpeg's ebur128 filter on the same PCM.
namespace {

struct TRestoreCoverGain {
  ~TRestoreCoverGain() {
    Settings().UseCoverArt = true;
    Settings().CoverMaxSide = 1000;
    Settings().CopyCoverArt = false;
    Settings().ReplayGain = 0;
    Settings().ReplayGainTruePeak = false;
  }
};

using testsupport::MutagenFrames;

QString UserText(const QHash<QString, QJsonObject> &frames, const QString &name) {
  const QJsonObject o = frames.value(QStringLiteral("TXXX.") + name);
  return o[u"text"].toArray().first().toString();
}

// ffmpeg's integrated loudness (LUFS) and sample peak (dBFS) over frames [first, first + count)
// of a WAV file; count 0 for the whole file.
std::pair<double, double> FfmpegLoudness(const QString &wav, qint64 first, qint64 count) {
  QString filter = QStringLiteral("ebur128=peak=sample");
  if (count > 0) {
    filter = QStringLiteral("atrim=start_sample=%1:end_sample=%2,").arg(first).arg(first + count) +
             filter;
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("ffmpeg"),
          {"-nostats", "-hide_banner", "-i", wav, "-af", filter, "-f", "null", "-"});
  p.waitForFinished(60000);
  const QString out = QString::fromUtf8(p.readAll());
  const QString tail = out.mid(out.lastIndexOf(QStringLiteral("Summary:")));
  const auto i = QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS")).match(tail);
  const auto pk = QRegularExpression(QStringLiteral("Peak:\\s+(-?[0-9.]+) dBFS")).match(tail);
  EXPECT_TRUE(i.hasMatch() && pk.hasMatch()) << out.toStdString();
  return {i.captured(1).toDouble(), pk.captured(1).toDouble()};
}

double GainOf(const QString &text) {
  EXPECT_TRUE(text.endsWith(QStringLiteral(" dB"))) << text.toStdString();
  return text.chopped(3).toDouble();
}

} // namespace

TEST_F(ConversionTest, CoverAndAlbumGainInEveryFile) {
  TRestoreCoverGain restore;
  Settings().ReplayGain = 2;
  Settings().ParallelTracks = 2;
  Settings().CopyCoverArt = true;
  const QString cue = MakeAlbum(QStringLiteral("album"));
  const QString cover = in_ + QStringLiteral("/album/Folder.JPG");
  {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240",
                                       "-frames:v", "1", "-f", "mjpeg", cover});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
  }
  const QByteArray coverBytes = FileBytes(cover);
  Run({cue});
  const TLogHandle f = Node(0);
  ASSERT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/02 川の流れ.mp3",
                                        "album/03 風の歌.mp3", "album/cover.jpg"}));
  EXPECT_EQ(FileBytes(out_ + QStringLiteral("/album/cover.jpg")), coverBytes);
  const QStringList info = recorder_.Lines(f, 0);
  EXPECT_TRUE(info.contains(
      str::Format(str::_log_sddd_CoverChosen, {"Folder.JPG", 320, 240, coverBytes.size()})))
      << info.join(u'|').toStdString();

  const QString wav = in_ + QStringLiteral("/album/album.wav");
  const auto [albumLufs, albumPeak] = FfmpegLoudness(wav, 0, 0);
  QString albumGain;
  const std::uint32_t firsts[] = {0, 95 * 588, 160 * 588};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QString mp3 = out_ + u'/' + OutputFiles()[i];
    const auto frames = MutagenFrames(mp3);
    const QJsonObject apic = frames.value(QStringLiteral("APIC"));
    EXPECT_EQ(apic[u"mime"].toString(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(apic[u"data_sha256"].toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(coverBytes, QCryptographicHash::Sha256).toHex()));
    const auto [lufs, peak] = FfmpegLoudness(wav, firsts[i], kFrames[i]);
    EXPECT_NEAR(GainOf(UserText(frames, "REPLAYGAIN_TRACK_GAIN")), -18.0 - lufs, 0.1);
    EXPECT_NEAR(20 * std::log10(UserText(frames, "REPLAYGAIN_TRACK_PEAK").toDouble()), peak, 0.06);
    // Measured track by track, the album misses the 400 ms blocks that straddle a track's end,
    // which on tracks of about a second moves it by up to 0.2 dB from one pass over the image
    // (test_loudness holds the album to 0.1 dB on tracks of several seconds).
    EXPECT_NEAR(GainOf(UserText(frames, "REPLAYGAIN_ALBUM_GAIN")), -18.0 - albumLufs, 0.25);
    EXPECT_NEAR(20 * std::log10(UserText(frames, "REPLAYGAIN_ALBUM_PEAK").toDouble()), albumPeak,
                0.06);
    if (i == 0) {
      albumGain = UserText(frames, "REPLAYGAIN_ALBUM_GAIN");
    }
    EXPECT_EQ(UserText(frames, "REPLAYGAIN_ALBUM_GAIN"), albumGain);
    // The tag line counts every frame, the picture and the four user texts too.
    const QStringList lines = recorder_.Lines(f, i + 1);
    const auto tagLine = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
      return l.startsWith(str::_log_d_CreateID3Tag.left(str::_log_d_CreateID3Tag.indexOf(u'%')));
    });
    ASSERT_NE(tagLine, lines.end());
    const TLine *line = recorder_.Find(f, i + 1, *tagLine);
    EXPECT_EQ(*tagLine, str::Format(str::_log_d_CreateID3Tag, {line->Details.size()}));
    EXPECT_EQ(line->Details.size(), frames.size());
    EXPECT_TRUE(line->Details.contains(
        str::Format(str::_log_css_TagInfo,
                    {QChar(u' '), "APIC",
                     str::Format(str::_fmt_sd_PictureFrame, {"image/jpeg", coverBytes.size()})})));
  }
  EXPECT_TRUE(std::any_of(info.begin(), info.end(), [&](const QString &l) {
    return l.startsWith(str::Format(str::_log_ss_AlbumGain, {albumGain, ""}));
  })) << info.join(u'|').toStdString();
  EXPECT_TRUE(TempLeftovers().isEmpty());
}

// Track 2 fails (lame refuses its option): no file of the sheet gets album values, and the
// sheet's log says why; the other tracks keep their own values.
TEST_F(ConversionTest, AFailedTrackLeavesNoAlbumGainAnywhere) {
  TRestoreCoverGain restore;
  TOptionsRestore options;
  Settings().ReplayGain = 2;
  Settings().ParallelTracks = 2;
  Run({MakeAlbum(QStringLiteral("album"), QStringLiteral("album.wav"), true,
                 TrackTwoWithLevel(QStringLiteral("--no-such-option")), kLongSectors)});
  const TLogHandle f = Node(0);
  EXPECT_EQ(recorder_.results[f].value(2, true), false);
  ASSERT_EQ(OutputFiles(), (QStringList{"album/01 夜明け.mp3", "album/03 風の歌.mp3"}));
  for (const QString &file : OutputFiles()) {
    const auto frames = MutagenFrames(out_ + u'/' + file);
    EXPECT_TRUE(frames.contains(QStringLiteral("TXXX.REPLAYGAIN_TRACK_GAIN")))
        << file.toStdString();
    EXPECT_TRUE(frames.contains(QStringLiteral("TXXX.REPLAYGAIN_TRACK_PEAK")));
    EXPECT_FALSE(frames.contains(QStringLiteral("TXXX.REPLAYGAIN_ALBUM_GAIN")))
        << file.toStdString();
    EXPECT_FALSE(frames.contains(QStringLiteral("TXXX.REPLAYGAIN_ALBUM_PEAK")));
    EXPECT_FALSE(frames.contains(QStringLiteral("APIC"))) << "no picture beside the sheet";
  }
  EXPECT_TRUE(recorder_.Lines(f, 0).contains(
      str::Format(str::_log_s_NoAlbumGain, {str::Format(str::_txt_d_GainTrackFailed, {2})})))
      << recorder_.Lines(f, 0).join(u'|').toStdString();
  EXPECT_TRUE(TempLeftovers().isEmpty());
}

// With the defaults (cover on, but no picture beside the sheet; ReplayGain off) every tag is
// byte for byte the tag the definitions alone make.
TEST_F(ConversionTest, DefaultRunKeepsTheTagsAsTheyWere) {
  TRestoreCoverGain restore;
  const QString cue = MakeAlbum(QStringLiteral("album"));
  Run({cue});
  ASSERT_EQ(OutputFiles().size(), 3);
  TCueSheet sheet(&manager_);
  sheet.LoadFromFile(in_ + u'/' + cue);
  const std::unique_ptr<TSimpleID3TagList> list = ReadBatchID3TagList();
  const TRunSettings settings = ReadRunSettings(Settings());
  for (int i = 0; i < 3; ++i) {
    const std::unique_ptr<TID3Tag> tag =
        MakeTrackID3Tag(settings, list.get(), sheet, sheet.Items(i));
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    tag->WriteTo(buffer);
    const QByteArray made = FileBytes(out_ + u'/' + OutputFiles()[i]);
    EXPECT_EQ(made.left(expected.size()).toHex(), expected.toHex()) << i;
    EXPECT_FALSE(made.mid(expected.size(), 3) == "ID3");
  }
  EXPECT_TRUE(recorder_.Lines(Node(0), 0)
                  .contains(str::Format(str::_log_s_CoverNone, {str::_txt_CoverNotFound})));
}
