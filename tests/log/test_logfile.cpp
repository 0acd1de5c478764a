// The XML log file: its elements and attributes read back by Python's own Shift_JIS codec and
// XML parser, character references for what Shift_JIS lacks, the file name, the failures.
#include "log/logfile.h"
#include "messages/error.h"
#include "messages/str.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString U(const char *utf8) {
  return QString::fromUtf8(utf8);
}

// The file as Python reads it: decoded with its strict Shift_JIS codec, parsed by its XML
// parser, each element as [tag, attributes, own text, children].
QJsonDocument ReadWithPython(const QString &path) {
  const char *script = R"(
import json, sys
import xml.etree.ElementTree as ET
raw = open(sys.argv[1], 'rb').read()
text = raw.decode('shift_jis')
def walk(e):
    return [e.tag, e.attrib, (e.text or '').strip(), [walk(c) for c in e]]
print(json.dumps(walk(ET.fromstring(text)), ensure_ascii=True))
)";
  QProcess process;
  process.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                {QStringLiteral("-c"), QString::fromUtf8(script), path});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << "python could not read the log: "
                  << process.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(process.readAllStandardOutput());
}

QByteArray ReadBytes(const QString &path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

class LogFile : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty());
    tree.LogPresent = true;
    tree.EndTime = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7));
  }

  // A run over four entries: one converted, one that failed, one whose cue file was missing,
  // one left unchecked.
  void FillRun() {
    TLogNode *done = tree.AddFile(U("みなみけ/DISC1.cue"));
    TLogNode *failed = tree.AddFile(U("broken.cue"));
    TLogNode *missing = tree.AddFile(U("missing.cue"));
    tree.AddFile(U("skipped.cue"), LogImageUnchecked);

    tree.AddLog(done, 0, 0, U("処理開始 : 2026/12/11 9:00:00"));
    tree.AddLog(done, 0, 3, U("Genre : \"アニメ\""));
    tree.AddLog(done, 0, 2, U("TITLE : \"DISC1\""));
    tree.AddLog(done, 1, 4, U("TIT2 : \"みなうた\""));
    tree.AddLog(done, 1, 5, U("Compression : CL2"));
    TLogNode *lame = tree.AddLog(done, 1, 0, U("Lameエラー情報"));
    tree.AddDetail(lame, U("LAME 3.100 64bits (http://lame.sf.net)"));
    tree.AddDetail(lame, U("bell\x07 and escape\x1B"));
    tree.AddLog(done, 1, 0, U("曲名 ¥100 〜 ～ ① 한글 😀 & <tag> \"q\""));
    tree.SetTrackCaption(done, 1, U("01 みなうた.mp3"));
    tree.SetTrackState(done, 1, LogImageTrackSucceeded);
    tree.AddLog(done, 2, 0, U("ユーザによる処理中止"));
    // Broken off: saved as not made, one of the file's two states.
    tree.SetTrackState(done, 2, LogImageTrackBroken);
    tree.AddLog(done, 3, 0, U("pending"));
    tree.SetFileState(done, LogImageConverted);

    tree.AddLog(failed, 0, 0, U("cueファイルのアルバムレベル情報不正"));
    tree.SetFileState(failed, LogImageConvertError);
    tree.SetFileState(missing, LogImageCueFileMissing);
  }

  QTemporaryDir dir;
  TLogTree tree;
};

TEST_F(LogFile, PythonReadsEveryElementAndEveryText) {
  FillRun();
  const QString path = SaveLog(tree, dir.path());
  EXPECT_EQ(path, dir.filePath(QStringLiteral("log20261211090507.xml")));

  const QJsonDocument expected = QJsonDocument::fromJson(QString::fromUtf8(R"json(
["Files", {}, "", [
  ["File", {"state": "処理済"}, "みなみけ/DISC1.cue", [
    ["CueFile", {}, "Cueファイル情報", [
      ["Info", {}, "情報定義", [
        ["MacroList", {}, "ユーザ定義マクロ", [["Macro", {}, "Genre : \"アニメ\"", []]]],
        ["Definition", {}, "TITLE : \"DISC1\"", []]]],
      ["log", {}, "処理開始 : 2026/12/11 9:00:00", []]]],
    ["Track", {"TrackNo": "1", "State": "成功"}, "トラック 01 : 01 みなうた.mp3", [
      ["Info", {}, "情報定義", [
        ["ID3TagList", {}, "ID3タグ", [["ID3Tag", {}, "TIT2 : \"みなうた\"", []]]],
        ["OptionList", {}, "実行時オプション", [["Option", {}, "Compression : CL2", []]]]]],
      ["log", {}, "Lameエラー情報", [
        ["detail", {}, "LAME 3.100 64bits (http://lame.sf.net)", []],
        ["detail", {}, "bell\\a and escape\\?", []]]],
      ["log", {}, "曲名 ¥100 〜 ～ ① 한글 😀 & <tag> \"q\"", []]]],
    ["Track", {"TrackNo": "2", "State": "失敗"}, "トラック 02", [
      ["log", {}, "ユーザによる処理中止", []]]],
    ["Track", {"TrackNo": "3", "State": "未処理"}, "トラック 03", [
      ["log", {}, "pending", []]]]]],
  ["File", {"state": "未処理"}, "broken.cue", [
    ["CueFile", {}, "Cueファイル情報", [
      ["log", {}, "cueファイルのアルバムレベル情報不正", []]]]]]]]
)json")
                                                             .toUtf8());
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(ReadWithPython(path), expected);

  const QByteArray bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"))
      << bytes.left(60).toStdString();
  // Japanese text is written as Shift_JIS bytes, the rest as character references.
  EXPECT_TRUE(bytes.contains(QByteArray("\x8B\xC8\x96\xBC", 4))); // 曲名
  for (const char *reference :
       {"&#165;", "&#12316;", "&#65374;", "&#9312;", "&#54620;", "&#44544;", "&#128512;"})
    EXPECT_TRUE(bytes.contains(reference)) << reference;
  EXPECT_FALSE(bytes.contains('\x07'));
}

// libxml2 reads Shift_JIS strictly: 0x5C is the yen sign and 0x7E the overline there. The log's
// backslashes (every escape of a control character, Windows paths) and tildes must come back as
// they were, so they are written as character references.
TEST_F(LogFile, Libxml2ReadsBackslashesAndTildesBack) {
  TLogNode *file = tree.AddFile(U("C:\\rips\\~album.cue"));
  const QString line = U("--tt \"a\tb\" ~/music C:\\rips ソ表 ~\\");
  TLogNode *logged = tree.AddLog(file, 1, 0, line);
  ASSERT_NE(logged, nullptr);
  tree.AddDetail(logged, U("\\~"));
  tree.SetTrackState(file, 1, LogImageTrackSucceeded);
  tree.SetFileState(file, LogImageConverted);
  const QString path = SaveLog(tree, dir.path());

  xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  auto text = [](xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE)
        return QString::fromUtf8(reinterpret_cast<const char *>(c->content)).trimmed();
    }
    return QString();
  };
  auto child = [](xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE)
        return c;
    }
    return static_cast<xmlNodePtr>(nullptr);
  };
  xmlNodePtr fileElement = child(xmlDocGetRootElement(doc));
  ASSERT_NE(fileElement, nullptr);
  EXPECT_EQ(text(fileElement), U("C:\\rips\\~album.cue"));
  xmlNodePtr track = child(fileElement);
  ASSERT_NE(track, nullptr);
  xmlNodePtr log = child(track);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(text(log), logged->Text());
  EXPECT_EQ(text(log), U("--tt \"a\\tb\" ~/music C:\\rips ソ表 ~\\"));
  ASSERT_NE(child(log), nullptr);
  EXPECT_EQ(text(child(log)), U("\\~"));
  xmlFreeDoc(doc);

  const QByteArray bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.contains("&#92;")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("&#126;"));
  EXPECT_TRUE(bytes.contains(QByteArray("\x83\x5C\x95\x5C", 4))); // ソ表: 0x5C as a trail byte
}

TEST_F(LogFile, ARunWithOnlyMissingCueFilesWritesTheRootAlone) {
  TLogNode *a = tree.AddFile("a.cue");
  TLogNode *b = tree.AddFile("b.cue");
  tree.SetFileState(a, LogImageCueFileMissing);
  tree.SetFileState(b, LogImageCueFileMissing);
  const QString path = SaveLog(tree, dir.path());
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(ReadWithPython(path), QJsonDocument::fromJson(R"(["Files", {}, "", []])"));
}

TEST_F(LogFile, NothingIsWrittenWithoutALogOrWithoutNodes) {
  EXPECT_EQ(SaveLog(tree, dir.path()), QString());
  tree.AddFile("a.cue");
  tree.LogPresent = false;
  EXPECT_EQ(SaveLog(tree, dir.path()), QString());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Two runs that end in the same second, or one saved again after more lines, never replace a
// log: the next numbered name takes the new one. The same document saved again is the same file.
TEST_F(LogFile, SavingAgainNeverReplacesALog) {
  FillRun();
  const QString first = SaveLog(tree, dir.path() + QStringLiteral("/"));
  const QByteArray firstBytes = ReadBytes(first);
  EXPECT_EQ(SaveLog(tree, dir.path()), first);
  tree.AddLog(tree.Item(0), 0, 0, U("二度目"));
  const QString second = SaveLog(tree, dir.path());
  tree.AddLog(tree.Item(0), 0, 0, U("三度目"));
  const QString third = SaveLog(tree, dir.path());
  EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("log20261211090507.xml"));
  EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("log20261211090507(1).xml"));
  EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("log20261211090507(2).xml"));
  EXPECT_TRUE(ReadBytes(first) == firstBytes);
  EXPECT_TRUE(ReadBytes(second).contains(QByteArray("\x93\xF1\x93\x78\x96\xDA", 6))); // 二度目
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("log20261211090507(1).xml"),
                         QStringLiteral("log20261211090507(2).xml"),
                         QStringLiteral("log20261211090507.xml")}));
  // A name that is a link (to another log, or anywhere) is passed over, never written through.
  const QString fourthName = dir.filePath("log20261211090507(3).xml");
  ASSERT_TRUE(QFile::link(first, fourthName));
  tree.AddLog(tree.Item(0), 0, 0, U("四度目"));
  EXPECT_EQ(QFileInfo(SaveLog(tree, dir.path())).fileName(),
            QStringLiteral("log20261211090507(4).xml"));
  EXPECT_TRUE(ReadBytes(first) == firstBytes);
}

TEST_F(LogFile, FailuresRaiseTheirMessagesAndLeaveNoFile) {
  FillRun();
  struct Case {
    QString dir;
    const QString &message;
  };
  const Case cases[] = {
      {QString(), str::_err_no_logdir},
      {dir.filePath("no-such-dir"), str::_err_no_logdir},
      {dir.filePath("file-not-dir"), str::_err_no_logdir},
      {QStringLiteral("/proc"), str::_err_fail_to_logsave},
  };
  QFile plain(dir.filePath("file-not-dir"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  for (const Case &c : cases) {
    try {
      SaveLog(tree, c.dir);
      ADD_FAILURE() << "no exception for " << c.dir.toStdString();
    } catch (const TError &error) {
      EXPECT_EQ(error.Message, c.message) << c.dir.toStdString();
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"file-not-dir"}));
}

TEST(LogFileName, EndTimeWithFourDigitYearAnd24Hours) {
  EXPECT_EQ(LogFileName(QDateTime(QDate(2026, 1, 2), QTime(23, 4, 5))),
            QStringLiteral("log20260102230405.xml"));
  EXPECT_EQ(LogFileName(QDateTime(QDate(999, 12, 31), QTime(0, 0, 0))),
            QStringLiteral("log09991231000000.xml"));
}

} // namespace

// A track past 99 is saved like any other: its own "Track" element with its number and lines.
TEST_F(LogFile, TracksPastNinetyNineAreSavedLikeAnyOther) {
  TLogNode *file = tree.AddFile("long.cue");
  for (int n : {99, 100, 101}) {
    tree.SetTrackCaption(file, n, QString::number(n) + ".mp3");
    tree.AddLog(file, n, 0, U("出力ファイル名 : ") + QString::number(n) + ".mp3");
    tree.SetTrackState(file, n, n != 101 ? LogImageTrackSucceeded : LogImageTrackFailed);
  }
  tree.SetFileState(file, LogImageConverted);
  const QString path = SaveLog(tree, dir.path());
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(ReadWithPython(path), QJsonDocument::fromJson(U(R"(
    ["Files", {}, "", [["File", {"state": "処理済"}, "long.cue", [
      ["Track", {"TrackNo": "99", "State": "成功"}, "トラック 99 : 99.mp3",
        [["log", {}, "出力ファイル名 : 99.mp3", []]]],
      ["Track", {"TrackNo": "100", "State": "成功"}, "トラック 100 : 100.mp3",
        [["log", {}, "出力ファイル名 : 100.mp3", []]]],
      ["Track", {"TrackNo": "101", "State": "失敗"}, "トラック 101 : 101.mp3",
        [["log", {}, "出力ファイル名 : 101.mp3", []]]]]]]])")
                                                              .toUtf8()));
}

namespace {

// What SaveLog did in a child process whose writes fail beyond maxFileSize bytes (the file-size
// limit, SIGXFSZ ignored: each write past it fails with EFBIG as one on a full disk fails with
// ENOSPC): 0 saved, 1 raised _err_fail_to_logsave, 2 raised another message, 3 anything else.
int SaveInLimitedChild(const TLogTree &tree, const QString &dir, rlim_t maxFileSize) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{maxFileSize, maxFileSize};
    int code = 3;
    if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
      try {
        SaveLog(tree, dir);
        code = 0;
      } catch (const TError &e) {
        code = e.Message == str::_err_fail_to_logsave ? 1 : 2;
      } catch (...) {
      }
    }
    _exit(code);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// Grows the run's log until its document is at least size bytes.
void GrowLog(TLogTree &tree, qsizetype size) {
  for (int i = 0; LogDocumentBytes(tree).size() < size; ++i)
    tree.AddLog(tree.Item(0), 1, 0, U("追加の行 ") + QString::number(i));
}

} // namespace

// A write that fails part-way keeps the log saved before, byte for byte, leaves no temporary
// file, and raises the message; the save after it, with room again, succeeds. The document is
// smaller than a stdio buffer, so a failure only the final flush sees is caught too.
TEST_F(LogFile, AWriteThatFailsKeepsTheFileSavedBefore) {
  FillRun();
  const QString path = SaveLog(tree, dir.path());
  const QByteArray before = ReadBytes(path);
  ASSERT_FALSE(before.isEmpty());
  GrowLog(tree, 3000);
  const qsizetype grown = LogDocumentBytes(tree).size();
  ASSERT_LT(grown, 8192);
  for (rlim_t limit : {rlim_t(0), rlim_t(1024), rlim_t(grown - 1)}) {
    EXPECT_EQ(SaveInLimitedChild(tree, dir.path(), limit), 1) << limit;
    EXPECT_TRUE(ReadBytes(path) == before) << limit << ": " << ReadBytes(path).size() << " bytes";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QFileInfo(path).fileName()}))
        << limit;
  }
  EXPECT_EQ(SaveInLimitedChild(tree, dir.path(), rlim_t(grown)), 0);
  EXPECT_TRUE(ReadBytes(path) == before);
  const QString numbered = dir.filePath(QFileInfo(path).completeBaseName() + "(1).xml");
  EXPECT_TRUE(ReadBytes(numbered) == LogDocumentBytes(tree));
}

// The same on a file system that is really full: a small tmpfs mounted for the test (only
// where the test may mount one).
TEST_F(LogFile, AFullDiskKeepsTheFileSavedBefore) {
  const QString mountPoint = dir.filePath("full");
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  const QByteArray target = QFile::encodeName(mountPoint);
  if (mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the file-size limit test covers the failing write";
  struct Unmount {
    QByteArray Target;
    ~Unmount() { umount2(Target.constData(), MNT_DETACH); }
  } unmount{target};

  FillRun();
  const QString path = SaveLog(tree, mountPoint);
  const QByteArray before = ReadBytes(path);
  // Fill the disk to the last byte.
  {
    QFile filler(mountPoint + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
  }
  GrowLog(tree, 3000);
  try {
    SaveLog(tree, mountPoint);
    ADD_FAILURE() << "saved on a full disk";
  } catch (const TError &e) {
    EXPECT_EQ(e.Message, str::_err_fail_to_logsave);
  }
  EXPECT_TRUE(ReadBytes(path) == before) << ReadBytes(path).size() << " bytes";
  EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"filler", QFileInfo(path).fileName()}));
}
