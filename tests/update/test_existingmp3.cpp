// Reading back the update record of MP3 files made by the real encoder and tagged as a run tags
// them, and the checks that tell a whole file from a cut, grown or damaged one.
#include "update/existingmp3.h"

#include "id3/id3tag.h"
#include "id3/mp3file.h"
#include "testwav.h"
#include "update/recordwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so TagSize of a missing file sees a header
// of zero bytes.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The encodings are made once for the whole suite and shared by every test through dir_; each test
// writes its tagged files next to them under names of its own.
class ExistingMP3 : public testing::Test {
protected:
  // A failed ASSERT here stops the rest of the setup. The lame encoder must be on the PATH, or
  // waitForFinished returns false and the suite fails.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    ASSERT_TRUE(testsupport::WriteTestWav(dir_->filePath("a.wav"), 44100));
    // Three encodings of the same WAV: variable bitrate, constant 128 kbit/s, and one in which the
    // encoder writes its own title and artist tags.
    for (const auto &[name, options] : std::initializer_list<std::pair<const char *, QStringList>>{
             {"vbr.mp3", {"-S", "--noreplaygain", "-V", "2"}},
             {"cbr.mp3", {"-S", "--noreplaygain", "--preset", "cbr", "128"}},
             {"lametag.mp3", {"-S", "--noreplaygain", "--tt", "title", "--ta", "artist"}}}) {
      QProcess lame;
      lame.start(QStringLiteral("lame"), QStringList(options)
                                             << dir_->filePath("a.wav")
                                             << dir_->filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(lame.waitForFinished(60000));
      ASSERT_EQ(lame.exitCode(), 0) << name;
    }
  }
  // Deleting the QTemporaryDir removes the directory and every file the tests wrote in it.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static QString Path(const QString &name) { return dir_->filePath(name); }

  // A final file made from the encoder's output encoded, with the record in its tag.
  static TUpdateRecord Make(const QString &encoded, const QString &path, int major = 3) {
    // The digests and the source entry are fixed values; only the audio measures come from the
    // encoded file, through MeasureEncodedAudio.
    TUpdateRecord record;
    record.PcmDigest = QCryptographicHash::hash("pcm", QCryptographicHash::Sha256);
    record.SettingsDigest = QCryptographicHash::hash("settings", QCryptographicHash::Sha256);
    record.Sources = {{176444, 1700000000000, 0, 44100}};
    EXPECT_TRUE(MeasureEncodedAudio(Path(encoded), record));
    // The major version goes in the high byte, so 3 gives 0x0300 and 4 gives 0x0400.
    TID3Tag tag(static_cast<std::uint16_t>(major << 8), 256, false, false, 1);
    tag.AddFrame(u"TIT2"_qs, u"一"_qs);
    AddUpdateRecordFrame(tag, record);
    // The returned record is the one written into the tag, so the tests can compare it with what
    // ReadExistingMP3 reads back.
    WriteTaggedMP3(tag, Path(encoded), path);
    return record;
  }

  static inline QTemporaryDir *dir_ = nullptr;
};

// Changes a made file: byte at offset (negative: from the end) gets xor'ed.
void Flip(const QString &path, qint64 offset) {
  QByteArray bytes = ReadAll(path);
  // A negative offset counts from the end: offset -1 in a 1000-byte file gives 999.
  const qint64 at = offset < 0 ? bytes.size() + offset : offset;
  // XOR with a nonzero constant always changes the byte.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  testsupport::WriteFileBytes(path, bytes);
}

// An ID3v2 header is 10 bytes long, and that is all ID3v2TagSize is given; the result serves as
// the offset where the audio starts.
qint64 TagSize(const QString &path) {
  const QByteArray head = ReadAll(path).left(10);
  return ID3v2TagSize(head.constData(), head.size());
}

} // namespace

TEST_F(ExistingMP3, WholeFilesOfOursAreKnownWithTheirRecord) {
  const struct {
    const char *encoded;
    int major;
  } cases[] = {{"vbr.mp3", 3}, {"vbr.mp3", 4}, {"cbr.mp3", 3}, {"lametag.mp3", 4}};
  for (const auto &c : cases) {
    // Every case overwrites the same whole.mp3.
    const QString path = Path(u"whole.mp3"_qs);
    const TUpdateRecord record = Make(QString::fromUtf8(c.encoded), path, c.major);
    const TExistingMP3 existing = ReadExistingMP3(path);
    EXPECT_EQ(static_cast<int>(existing.State), static_cast<int>(TExistingState::Ours))
        << c.encoded << ' ' << c.major;
    EXPECT_TRUE(existing.Record == record) << c.encoded;
  }
  // The encoder's own tags: its ID3v2 tag is left out, its ID3v1 tag stays in the audio.
  const TUpdateRecord lame = Make(u"lametag.mp3"_qs, Path(u"lame.mp3"_qs));
  // The encoder's ID3v2 tag is dropped and everything after it counts as audio, including the
  // 128-byte ID3v1 trailer that begins with "TAG".
  EXPECT_EQ(static_cast<qint64>(lame.AudioBytes),
            ReadAll(Path(u"lametag.mp3"_qs)).size() - TagSize(Path(u"lametag.mp3"_qs)));
  EXPECT_TRUE(ReadAll(Path(u"lame.mp3"_qs)).right(128).startsWith("TAG"));
}

TEST_F(ExistingMP3, WhatIsNotOursOrNotWhole) {
  using S = TExistingState;
  const QString vbr = Path(u"vbr.mp3"_qs);
  // The offset is measured once on a probe; this relies on every Make of vbr.mp3 giving a tag of
  // the same size.
  const qint64 audioStart = [&] {
    Make(u"vbr.mp3"_qs, Path(u"probe.mp3"_qs));
    return TagSize(Path(u"probe.mp3"_qs));
  }();
  const struct {
    const char *what;
    std::function<void(const QString &path)> make;
    S state;
  } cases[] = {
      {"nothing", [](const QString &) {}, S::Missing},
      {"a directory", [](const QString &p) { QDir().mkpath(p); }, S::NotOurs},
      {"a link to a whole file of ours",
       [](const QString &p) {
         // Following the link would find a whole file of ours, yet a link itself is expected to be
         // NotOurs.
         Make(u"vbr.mp3"_qs, p + u".target"_qs);
         QFile::link(p + u".target"_qs, p);
       },
       S::NotOurs},
      {"a dangling link", [](const QString &p) { QFile::link(p + u".none"_qs, p); }, S::NotOurs},
      {"the encoder's output, untagged", [&](const QString &p) { QFile::copy(vbr, p); },
       S::NotOurs},
      {"a tag without a record",
       [&](const QString &p) {
         // The tag holds a title but no update record frame.
         TID3Tag tag(0x0300, 0, false, true, 0);
         tag.AddFrame(u"TIT2"_qs, u"x"_qs);
         WriteTaggedMP3(tag, vbr, p);
       },
       S::NotOurs},
      {"an empty file", [](const QString &p) { testsupport::WriteFileBytes(p, {}); }, S::NotOurs},
      {"a tag larger than the file",
       [](const QString &p) {
         testsupport::WriteFileBytes(p, QByteArray::fromHex("49443303000000000100"));
       },
       S::NotOurs},
      {"a record with its audio cut",
       [](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         // The file ends up one byte short.
         QFile::resize(p, QFileInfo(p).size() - 1);
       },
       S::Incomplete},
      {"a record and nothing after the tag",
       [](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         // The tag with its record stays whole; the file is cut where the audio would begin.
         QFile::resize(p, TagSize(p));
       },
       S::Incomplete},
      {"a byte more",
       [](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         QFile f(p);
         f.open(QIODevice::Append);
         f.write("x", 1);
       },
       S::Incomplete},
      {"the last byte changed",
       [](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         // The size stays the same, so only a check on the content can find this change.
         Flip(p, -1);
       },
       S::Incomplete},
      {"no frame where the audio starts",
       [&](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         // The first audio byte changes, so no frame header is found where the audio should begin.
         Flip(p, audioStart);
       },
       S::Incomplete},
      {"the Xing header's length wrong",
       [&](const QString &p) {
         Make(u"vbr.mp3"_qs, p);
         // MPEG-1 joint stereo: the header, 32 bytes of side information, "Xing", flags, the
         // frame count, then the stream's length.
         ASSERT_EQ(ReadAll(p).mid(audioStart + 36, 4), "Xing");
         // "Xing" sits at 36, the flags at 40, the frame count at 44 and the length at 48 to 51,
         // so 36 + 15 = 51 is the length's last byte.
         Flip(p, audioStart + 36 + 15);
       },
       S::Incomplete},
  };
  int n = 0;
  for (const auto &c : cases) {
    // Each case gets its own path (case0.mp3, case1.mp3, and so on), so one case's files cannot
    // affect the next.
    const QString path = Path(QStringLiteral("case%1.mp3").arg(n++));
    c.make(path);
    EXPECT_EQ(static_cast<int>(ReadExistingMP3(path).State), static_cast<int>(c.state)) << c.what;
  }
}
