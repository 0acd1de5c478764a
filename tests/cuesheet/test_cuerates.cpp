// The reader at rates other than a CD's, and cue sheets kept inside images: a FLAC CUESHEET
// comment, a FLAC binary CUESHEET block, an APEv2 Cuesheet item of WavPack and Monkey's Audio
// files; each read from real files made here by flac and wavpack, to the same tracks as a .cue
// file beside the audio gives.
#include "cuefixture.h"

#include "apetag/apev2tag.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/embeddedcue.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "support/apev2tagbytes.h"
#include "support/encodedaudio.h"
#include "testwav.h"

#include <QFile>
#include <QtEndian>

namespace {

using namespace encodedaudio;

// Three tracks; the second with a pregap. Its FILE line names a file that is nowhere: inside an
// image the line means the image.
const char kSheet[] = "PERFORMER \"Band\"\n"
                      "TITLE \"Live\"\n"
                      "FILE \"recording.wav\" WAVE\n"
                      "  TRACK 01 AUDIO\n"
                      "    TITLE \"One\"\n"
                      "    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n"
                      "    TITLE \"Two\"\n"
                      "    INDEX 00 00:01:50\n"
                      "    INDEX 01 00:02:01\n"
                      "  TRACK 03 AUDIO\n"
                      "    TITLE \"Three\"\n"
                      "    INDEX 01 00:04:00\n";

class CueRates : public CueFixture {
protected:
  // A WAV of `seconds` of audio in the format, beside the fixture's other files.
  QString WriteImage(const QString &name, const WaveStreamFormat &format, int seconds) {
    const QString path = Path(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(
        path, WavFile(format, TonePcm(format, seconds * static_cast<int>(format.samplesPerSec)))));
    return path;
  }

  // The tracks as "Index00/Index01/LastSample" each, joined by " | ".
  QString Positions() const {
    QStringList out;
    for (int i = 0; i < sheet->Count(); ++i) {
      const TCueTrack &t = sheet->Items(i);
      out << QStringLiteral("%1/%2/%3").arg(t.Index00).arg(t.Index01).arg(t.LastSample);
    }
    return out.join(QStringLiteral(" | "));
  }

  QStringList Titles() const {
    QStringList out;
    for (int i = 0; i < sheet->Count(); ++i)
      out << sheet->Items(i).GetValue(QStringLiteral("TITLE"));
    return out;
  }
};

// A cue time counts 1/75 s at the audio's own rate: the same sheet cuts 48 kHz, 96 kHz, 8 kHz
// and 44.1 kHz audio where its times lie, and LastSample follows from the next track.
TEST_F(CueRates, PositionsCountAtTheAudiosRate) {
  struct Case {
    WaveStreamFormat format;
    const char *positions;
  } cases[] = {
      {Pcm(2, 44100, 16), "0/0/88787 | 73500/88788/176399 | 176400/176400/264599"},
      {Pcm(2, 48000, 24), "0/0/96639 | 80000/96640/191999 | 192000/192000/287999"},
      {Pcm(1, 96000, 16), "0/0/193279 | 160000/193280/383999 | 384000/384000/575999"},
      // 75 does not divide 8000: 01 frame is 106.67 samples, 50 frames 5333.33.
      {Pcm(2, 8000, 8), "0/0/16106 | 13333/16107/31999 | 32000/32000/47999"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Show(c.format));
    WriteImage(QStringLiteral("recording.wav"), c.format, 6);
    ASSERT_EQ(Load(WriteCue(QString::fromLatin1(kSheet))), QString())
        << Errors().join("\n").toStdString();
    EXPECT_EQ(Positions(), QLatin1String(c.positions));
    EXPECT_EQ(sheet->SampleRate(), c.format.samplesPerSec);
    EXPECT_TRUE(SameFormat(sheet->Format, c.format));
    EXPECT_EQ(sheet->Origin, coFile);
    EXPECT_EQ(CueSheetFormatText(*sheet), WaveFormatText(c.format));
  }
}

// A float image reads like any other, and its format says float.
TEST_F(CueRates, FloatImage) {
  WaveStreamFormat format = Pcm(2, 48000, 32);
  format.formatTag = WAVESTREAM_FORMAT_FLOAT;
  WriteImage(QStringLiteral("recording.wav"), format, 6);
  ASSERT_EQ(Load(WriteCue(QString::fromLatin1(kSheet))), QString())
      << Errors().join("\n").toStdString();
  EXPECT_EQ(Positions(), "0/0/96639 | 80000/96640/191999 | 192000/192000/287999");
  EXPECT_EQ(CueSheetFormatText(*sheet), "48000 Hz / 32 bit float / 2 ch");
}

// A position that fits 32 bits at 44.1 kHz but not at 192 kHz fails its track.
TEST_F(CueRates, PositionBeyond32BitsAtTheRate) {
  WriteImage(QStringLiteral("recording.wav"), Pcm(1, 192000, 8), 1);
  const QString cue = WriteCue(QStringLiteral("FILE \"recording.wav\" WAVE\n"
                                              "TRACK 01 AUDIO\nTITLE \"a\"\nINDEX 01 00:00:00\n"
                                              "TRACK 02 AUDIO\nTITLE \"b\"\nINDEX 01 400:00:00\n"));
  EXPECT_EQ(Load(cue), str::Format(str::_err_d_CueFileInvalidTrackInfo, {2}));
}

class EmbeddedCue : public CueRates {
protected:
  void SetUp() override {
    CueRates::SetUp();
    format = Pcm(2, 48000, 24);
    wav = WriteImage(QStringLiteral("recording.wav"), format, 6);
    sheetFile = Path(QStringLiteral("sheet.txt"));
    ASSERT_TRUE(testsupport::WriteFileBytes(sheetFile, QByteArray(kSheet)));
    // What a .cue file beside the audio gives, to compare every embedded sheet with.
    ASSERT_EQ(Load(WriteCue(QString::fromLatin1(kSheet))), QString());
    expected = Positions();
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("album.cue"))));
  }

  // Reads an image through the reader; the error, or empty. The line that says where the sheet
  // came from is the first report.
  QString LoadImage(const QString &image, TCueOrigin origin) {
    const QString error = Load(image);
    if (error.isEmpty()) {
      EXPECT_EQ(sheet->Origin, origin);
      EXPECT_EQ(sheet->AudioFileName, image) << "the image itself, not its FILE line's name";
      EXPECT_EQ(sheet->AudioFiles.size(), 1u);
      EXPECT_TRUE(SameFormat(sheet->Format, format));
    }
    return error;
  }

  WaveStreamFormat format{};
  QString wav, sheetFile, expected;
};

TEST_F(EmbeddedCue, FlacCuesheetComment) {
  const QString image = Path(QStringLiteral("comment.flac"));
  ASSERT_TRUE(
      encodedaudio::Run(QStringLiteral("flac"),
                        {"-s", "-f", "--tag-from-file=CUESHEET=" + sheetFile, wav, "-o", image}));
  TEmbeddedCue cue;
  ASSERT_TRUE(ReadEmbeddedCueSheet(image, cue));
  EXPECT_EQ(cue.Origin, coFlacComment);
  ASSERT_EQ(LoadImage(image, coFlacComment), QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(Positions(), expected);
  EXPECT_EQ(Titles(), QStringList({"One", "Two", "Three"}));
  EXPECT_EQ(sheet->GetAlbumValue(QStringLiteral("TITLE")), "Live");
  ASSERT_FALSE(Errors().isEmpty());
  EXPECT_EQ(Errors().front(),
            str::Format(str::_log_s_CueSheetSource, {str::_txt_CueSourceFlacComment}));
  EXPECT_EQ(CueSheetFormatText(*sheet),
            "48000 Hz / 24 bit / 2 ch / " + str::_txt_CueSourceFlacComment);
}

// Inside an image the FILE line means the image whatever type it gives, in the narrow dialect too.
TEST_F(EmbeddedCue, FileTypeOfAnEmbeddedSheetDoesNotMatter) {
  QByteArray text(kSheet);
  text.replace("\"recording.wav\" WAVE", "\"recording.flac\" FLAC");
  ASSERT_TRUE(testsupport::WriteFileBytes(sheetFile, text));
  const QString image = Path(QStringLiteral("typed.flac"));
  ASSERT_TRUE(
      encodedaudio::Run(QStringLiteral("flac"),
                        {"-s", "-f", "--tag-from-file=CUESHEET=" + sheetFile, wav, "-o", image}));
  settings->CueDialect = 0;
  ASSERT_EQ(LoadImage(image, coFlacComment), QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(Positions(), expected);
}

// Only the binary block: the tracks at its exact positions, titled by their numbers, the album
// named from the Vorbis comments.
TEST_F(EmbeddedCue, FlacCuesheetBlockOnly) {
  const QString image = Path(QStringLiteral("block.flac"));
  ASSERT_TRUE(encodedaudio::Run(QStringLiteral("flac"),
                                {"-s", "-f", "--cuesheet=" + sheetFile, "-T", "ALBUM=Live", "-T",
                                 "ARTIST=Band", wav, "-o", image}));
  ASSERT_EQ(LoadImage(image, coFlacBlock), QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(Positions(), expected);
  EXPECT_EQ(Titles(), QStringList({str::Format(str::_txt_d_CueBlockTrackTitle, {1}),
                                   str::Format(str::_txt_d_CueBlockTrackTitle, {2}),
                                   str::Format(str::_txt_d_CueBlockTrackTitle, {3})}));
  EXPECT_EQ(sheet->GetAlbumValue(QStringLiteral("TITLE")), "Live");
  EXPECT_EQ(sheet->GetAlbumValue(QStringLiteral("PERFORMER")), "Band");
}

// A comment wins over the block when a file has both.
TEST_F(EmbeddedCue, FlacCommentBeforeBlock) {
  const QString image = Path(QStringLiteral("both.flac"));
  ASSERT_TRUE(encodedaudio::Run(QStringLiteral("flac"),
                                {"-s", "-f", "--cuesheet=" + sheetFile,
                                 "--tag-from-file=CUESHEET=" + sheetFile, wav, "-o", image}));
  ASSERT_EQ(LoadImage(image, coFlacComment), QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(Titles(), QStringList({"One", "Two", "Three"}));
}

TEST_F(EmbeddedCue, WavPackApeTagItem) {
  const QString image = Path(QStringLiteral("tagged.wv"));
  ASSERT_TRUE(encodedaudio::Run(QStringLiteral("wavpack"),
                                {"-q", "-y", "-w", "Cuesheet=@" + sheetFile, wav, "-o", image}));
  ASSERT_EQ(LoadImage(image, coApeTag), QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(Positions(), expected);
  EXPECT_EQ(Titles(), QStringList({"One", "Two", "Three"}));
}

// Files that keep no sheet, or a comment named CUESHEET that is none, are not sheets.
TEST_F(EmbeddedCue, ImagesWithoutASheet) {
  const QString flac = Path(QStringLiteral("plain.flac"));
  ASSERT_TRUE(encodedaudio::Run(QStringLiteral("flac"),
                                {"-s", "-f", "-T", "CUESHEET=not a sheet", wav, "-o", flac}));
  const QString wv = Path(QStringLiteral("plain.wv"));
  ASSERT_TRUE(
      encodedaudio::Run(QStringLiteral("wavpack"), {"-q", "-y", "-w", "Title=x", wav, "-o", wv}));
  TEmbeddedCue cue;
  EXPECT_FALSE(ReadEmbeddedCueSheet(flac, cue));
  EXPECT_FALSE(ReadEmbeddedCueSheet(wv, cue));
  EXPECT_FALSE(ReadEmbeddedCueSheet(wav, cue)) << "a WAV keeps no sheet we read";
  EXPECT_FALSE(ReadEmbeddedCueSheet(Path(QStringLiteral("missing.flac")), cue));
  EXPECT_FALSE(MayHoldCueSheet(wav));
  EXPECT_TRUE(MayHoldCueSheet(QStringLiteral("a.FLAC")));
  EXPECT_TRUE(MayHoldCueSheet(QStringLiteral("a.wv")));
  EXPECT_TRUE(MayHoldCueSheet(QStringLiteral("a.ape")));
  // Read as a sheet, a FLAC without one is no cue text at all.
  EXPECT_EQ(Load(flac), str::_err_CueFileInvalidHeaderInfo);
}

// An embedded sheet may name its file once: a second FILE line could only mean the image again.
TEST_F(EmbeddedCue, SecondFileLineInsideAnImage) {
  const QByteArray two = QByteArray(kSheet) + "FILE \"other.wav\" WAVE\n  TRACK 04 AUDIO\n"
                                              "    TITLE \"Four\"\n    INDEX 01 00:05:00\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(sheetFile, two));
  const QString image = Path(QStringLiteral("two.flac"));
  ASSERT_TRUE(
      encodedaudio::Run(QStringLiteral("flac"),
                        {"-s", "-f", "--tag-from-file=CUESHEET=" + sheetFile, wav, "-o", image}));
  settings->CueDialect = 1;
  EXPECT_EQ(Load(image), str::Format(str::_err_d_CueFileInvalidTrackInfo, {3}));
  EXPECT_TRUE(Errors().contains(
      str::Format(str::_err_ds_DuplicateDef, {14, QStringLiteral("FILE \"other.wav\" WAVE")})))
      << Errors().join("\n").toStdString();
}

using testsupport::ApeV2Tag;

TEST(ApeV2Tag, ReadsTextItemsOfRealAndMadeTags) {
  QTemporaryDir dir;
  QByteArray value;
  // A tag with a header, followed by an ID3v1 tag, as taggers write it.
  const QString real = QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-apev2-id3v1.ape");
  ASSERT_TRUE(ReadApeV2TextItem(real, "title", value));
  EXPECT_EQ(value, QByteArray(value.size(), 'x'));
  EXPECT_FALSE(ReadApeV2TextItem(real, "Cuesheet", value));
  EXPECT_FALSE(ReadApeV2TextItem(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"),
                                 "Title", value))
      << "no tag";

  QFile plain(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  const QByteArray audio = plain.readAll();
  const QByteArray tag =
      ApeV2Tag({{"Title", "t"}, {"Cover Art (Front)", "bin"}, {"CUESHEET", "cue text"}});
  const QByteArray id3v1 = "TAG" + QByteArray(125, ' ');
  struct Case {
    const char *what;
    QByteArray bytes;
    bool found;
  } cases[] = {
      {"tag at the end", audio + tag, true},
      {"tag before ID3v1", audio + tag + id3v1, true},
      {"size beyond the file", audio.left(10) + tag.right(32), false},
      {"item running past the tag", audio + tag.left(tag.size() - 33 - 4) + tag.right(32), false},
      {"only ID3v1", audio + id3v1, false},
  };
  for (const Case &c : cases) {
    const QString path = dir.filePath(QStringLiteral("t.ape"));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
    value.clear();
    EXPECT_EQ(ReadApeV2TextItem(path, "Cuesheet", value), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(value, "cue text") << c.what;
    }
  }
}

// A Monkey's Audio image with its sheet in the APEv2 tag, read through the plug-in.
TEST_F(EmbeddedCue, MonkeysAudioApeTagItem) {
  QFile plain(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  const QByteArray text = "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\n TITLE \"a\"\n INDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\n TITLE \"b\"\n INDEX 01 00:02:00\n";
  const QString image = Path(QStringLiteral("disc.ape"));
  ASSERT_TRUE(testsupport::WriteFileBytes(image, plain.readAll() + ApeV2Tag({{"Cuesheet", text}}) +
                                                     "TAG" + QByteArray(125, ' ')));
  TEmbeddedCue cue;
  ASSERT_TRUE(ReadEmbeddedCueSheet(image, cue));
  EXPECT_EQ(cue.Origin, coApeTag);
  const QString error = Load(image);
  ASSERT_EQ(error, QString()) << Errors().join("\n").toStdString();
  EXPECT_EQ(sheet->Origin, coApeTag);
  EXPECT_EQ(Positions(), "0/0/88199 | 88200/88200/156555");
}

// Rippers put Shift_JIS sheets inside images too: the bytes read as a .cue file's would, and a
// code page forced on them is taken as for a file.
TEST_F(EmbeddedCue, ShiftJisSheetInsideAnImage) {
  QFile plain(QStringLiteral(QUARROW_TESTDATA_DIR "/ape/real-3990-3s.ape"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  const QString text = QStringLiteral("TITLE \"春の録音\"\nFILE \"x.wav\" WAVE\nTRACK 01 AUDIO\n"
                                      " TITLE \"一番目の歌\"\n INDEX 01 00:00:00\n");
  const QByteArray bytes = testsupport::EncodeText(text, "Shift_JIS", false);
  const QString image = Path(QStringLiteral("sjis.ape"));
  ASSERT_TRUE(
      testsupport::WriteFileBytes(image, plain.readAll() + ApeV2Tag({{"Cuesheet", bytes}})));
  TEmbeddedCue cue;
  ASSERT_TRUE(ReadEmbeddedCueSheet(image, cue));
  EXPECT_EQ(cue.Lines, SplitTextLines(text));
  ASSERT_TRUE(ReadEmbeddedCueSheet(image, cue, "windows-1251"));
  EXPECT_EQ(cue.Lines, SplitTextLines(DecodeTextAs(bytes, "windows-1251")));
  EXPECT_NE(cue.Lines, SplitTextLines(text));
}

} // namespace
