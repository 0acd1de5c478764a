// The check that an encoder's output is MPEG audio: frame headers field by field, the real lame's
// output in several forms (with its own ID3v2 or ID3v1 tag, MPEG-2.5, a single frame) passing,
// and what a misbehaving encoder leaves failing.
#include "engine/mpegaudio.h"
#include "support/testwav.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each int is narrowed to its low byte, so values from 0x80 up can be listed as plain numbers.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) {
    bytes.append(static_cast<char>(v));
  }
  return bytes;
}

// Version, Layer, SampleRate and FrameBytes are compared only when Valid is true; Version 25 is
// the test's value for MPEG-2.5.
struct THeaderCase {
  const char *Name;
  QByteArray Header;
  bool Valid;
  int Version, Layer, SampleRate, FrameBytes;
};

TEST(MpegFrameHeader, FieldsAndReservedValues) {
  const THeaderCase cases[] = {
      {"MPEG-1 layer III 128 kbit/s 44.1 kHz", Bytes({0xFF, 0xFB, 0x90, 0x00}), true, 1, 3, 44100,
       417},
      {"padded", Bytes({0xFF, 0xFB, 0x92, 0x00}), true, 1, 3, 44100, 418},
      {"with CRC, 320 kbit/s 48 kHz", Bytes({0xFF, 0xFA, 0xE4, 0x00}), true, 1, 3, 48000, 960},
      {"MPEG-2 layer III 64 kbit/s 22.05 kHz", Bytes({0xFF, 0xF3, 0x80, 0x00}), true, 2, 3, 22050,
       208},
      {"MPEG-2.5 layer III 8 kbit/s 8 kHz", Bytes({0xFF, 0xE3, 0x18, 0xC0}), true, 25, 3, 8000, 72},
      {"MPEG-1 layer II 192 kbit/s 48 kHz", Bytes({0xFF, 0xFD, 0xA4, 0x00}), true, 1, 2, 48000,
       576},
      {"MPEG-1 layer I 384 kbit/s 32 kHz", Bytes({0xFF, 0xFF, 0xC8, 0x00}), true, 1, 1, 32000, 576},
      {"free format", Bytes({0xFF, 0xFB, 0x00, 0x00}), true, 1, 3, 44100, 0},
      {"no sync", Bytes({0xFF, 0x7B, 0x90, 0x00}), false, 0, 0, 0, 0},
      {"RIFF", QByteArray("RIFF"), false, 0, 0, 0, 0},
      {"reserved version", Bytes({0xFF, 0xEB, 0x90, 0x00}), false, 0, 0, 0, 0},
      {"reserved layer", Bytes({0xFF, 0xF9, 0x90, 0x00}), false, 0, 0, 0, 0},
      {"bad bit rate", Bytes({0xFF, 0xFB, 0xF0, 0x00}), false, 0, 0, 0, 0},
      {"reserved sample rate", Bytes({0xFF, 0xFB, 0x9C, 0x00}), false, 0, 0, 0, 0},
      {"reserved emphasis", Bytes({0xFF, 0xFB, 0x90, 0x02}), false, 0, 0, 0, 0},
      {"too short", Bytes({0xFF, 0xFB, 0x90}), false, 0, 0, 0, 0},
  };
  for (const THeaderCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMpegFrameHeader h;
    // ASSERT rather than EXPECT, so a header accepted or refused against expectation stops before
    // its fields are read.
    ASSERT_EQ(ParseMpegFrameHeader(c.Header, h), c.Valid);
    if (c.Valid) {
      EXPECT_EQ(h.Version, c.Version);
      EXPECT_EQ(h.Layer, c.Layer);
      EXPECT_EQ(h.SampleRate, c.SampleRate);
      EXPECT_EQ(h.FrameBytes, c.FrameBytes);
    }
  }
}

class MpegAudioFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    wav_ = dir_.filePath(QStringLiteral("in.wav"));
    // The shared input is 44100 frames, used by every case that does not ask for its own length.
    ASSERT_TRUE(testsupport::WriteTestWav(wav_, 44100));
  }

  // The real lame's output for the test signal (of frames frames when given) with options.
  QString Lame(const QStringList &options, const QString &name, int frames = 0) {
    QString input = wav_;
    // A shorter input gets its own file, named after the case, so it never replaces the shared
    // one.
    if (frames > 0) {
      input = dir_.filePath(name + QStringLiteral(".wav"));
      EXPECT_TRUE(testsupport::WriteTestWav(input, static_cast<std::uint64_t>(frames)));
    }
    const QString out = dir_.filePath(name);
    QProcess p;
    // This needs lame installed at that path. The input and output paths go after the options.
    p.start(QStringLiteral("/usr/bin/lame"), options + QStringList{input, out});
    EXPECT_TRUE(p.waitForFinished(60000));
    // On failure lame's standard error is printed with the test's message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return out;
  }

  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  }

  static QByteArray Read(const QString &path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which the audio checks then refuse.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QString wav_;
};

TEST_F(MpegAudioFile, TheRealLamesOutputPasses) {
  const struct {
    const char *Name;
    QStringList Options;
    int Frames;
  } cases[] = {
      {"plain", {"-S", "--noreplaygain"}, 0},
      {"own ID3v2 tag", {"-S", "--add-id3v2", "--pad-id3v2", "--tt", "Title"}, 0},
      {"own ID3v1 tag", {"-S", "--id3v1-only", "--tt", "Title"}, 0},
      {"MPEG-2.5", {"-S", "-b", "8", "-m", "m", "--resample", "8"}, 0},
      {"CBR with CRC", {"-S", "-b", "320", "-p"}, 0},
      {"one frame of input", {"-S"}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case writes to its own name, so the outputs do not overwrite each other.
    const QString mp3 = Lame(c.Options, QString::fromLatin1(c.Name), c.Frames);
    EXPECT_TRUE(FileStartsWithMpegAudio(mp3));
    const QByteArray bytes = Read(mp3);
    // The whole byte count is passed, so the in-memory check sees the same bytes the file check
    // read.
    EXPECT_TRUE(StartsWithMpegAudio(bytes, bytes.size()));
  }
}

TEST_F(MpegAudioFile, WhatIsNotMPEGAudioFails) {
  const QByteArray mp3 = Read(Lame({"-S"}, QStringLiteral("good.mp3")));
  // A large enough output guarantees that index first.FrameBytes, a few hundred bytes at most for
  // these headers, lies inside the data.
  ASSERT_GT(mp3.size(), 2000);
  TMpegFrameHeader first;
  ASSERT_TRUE(ParseMpegFrameHeader(mp3, first));
  QByteArray brokenSecond = mp3;
  // The second frame begins right after the first frame's FrameBytes. Overwriting that byte
  // destroys its sync, so only the first frame stays valid.
  brokenSecond[first.FrameBytes] = 'x';
  // An ID3v2.3 tag of 20 bytes of body, as an encoder writes it.
  const QByteArray tag = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + QByteArray(20, '\0');
  QByteArray badTagSize = tag + mp3;
  // The syncsafe size 0x14 (20) puts the frame at byte 30; 0x13 (19) makes the check look at byte
  // 29, the tag's last zero.
  badTagSize[9] = 0x13; // one byte short: the frame does not start where the size says
  const struct {
    const char *Name;
    QByteArray Bytes;
  } cases[] = {
      {"empty", {}},
      {"a web page", "<html><body>503 Service Unavailable</body></html>\n"},
      {"the WAV input", Read(wav_)},
      {"an ID3v2 tag and then the WAV input", tag + Read(wav_)},
      {"an ID3v2 tag alone", tag},
      {"an ID3v2 tag with a wrong size", badTagSize},
      {"a tag size that is not syncsafe", QByteArray("ID3\x03\x00\x00\x00\x00\x80\x00", 10) + mp3},
      {"a frame header and then anything", mp3.left(4) + QByteArray(4000, 'x')},
      {"the second frame broken", brokenSecond},
      {"the first four bytes missing", mp3.mid(4)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(StartsWithMpegAudio(c.Bytes, c.Bytes.size()));
    // Every case reuses the name "bad"; the write replaces the previous content.
    EXPECT_FALSE(FileStartsWithMpegAudio(Write(QStringLiteral("bad"), c.Bytes)));
  }
  // The same audio after a well-formed tag passes.
  EXPECT_TRUE(FileStartsWithMpegAudio(Write(QStringLiteral("tagged"), tag + mp3)));
  // Nothing to read is no audio either.
  EXPECT_FALSE(FileStartsWithMpegAudio(dir_.filePath(QStringLiteral("missing"))));
  // A directory exists but cannot be read as a file, so it must fail like a missing one.
  EXPECT_FALSE(FileStartsWithMpegAudio(dir_.path()));
}

} // namespace
