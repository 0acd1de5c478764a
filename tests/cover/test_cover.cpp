// The cover picture: checked and scaled pictures, the search rules and their order, pictures
// inside FLAC, WavPack and APE images, and the APIC frame read back by mutagen.
#include "cover/apecover.h"
#include "cover/coverfind.h"
#include "cover/coverpicture.h"
#include "cover/flacpicture.h"
#include "id3/id3tag.h"
#include "id3/mp3file.h"
#include "plugin-wav/wavbuilder.h"
#include "support/mutagen.h"
#include "support/encodedaudio.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with some detail, encoded as "jpeg" or "png"; alpha gives the PNG a transparent part.
QByteArray Picture(int w, int h, const char *format, QRgb colour = qRgb(200, 40, 40),
                   bool alpha = false) {
  QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? Qt::transparent : Qt::white);
  QPainter p(&image);
  p.fillRect(w / 8, h / 8, w / 2, h / 2, QColor::fromRgb(colour));
  p.drawLine(0, 0, w - 1, h - 1);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 85);
  return bytes;
}

QSize DecodedSize(const QByteArray &bytes) {
  QImage image;
  image.loadFromData(bytes);
  return image.size();
}

QByteArray Sha(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool Put(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return WriteBytes(path, bytes);
}

TEST(CoverPicture, WithinTheLimitKeptByteForByte) {
  for (const char *format : {"jpeg", "png"}) {
    SCOPED_TRACE(format);
    const QByteArray bytes = Picture(640, 480, format);
    TCoverPicture p;
    QString error;
    ASSERT_TRUE(PrepareCoverPicture(bytes, 1000, p, error)) << error.toStdString();
    EXPECT_EQ(p.Bytes, bytes);
    EXPECT_FALSE(p.Scaled);
    EXPECT_EQ(p.Size, QSize(640, 480));
    EXPECT_EQ(p.MimeType, std::string(format) == "png" ? u"image/png"_qs : u"image/jpeg"_qs);
    // Exactly at the limit, and with no limit, nothing changes either.
    ASSERT_TRUE(PrepareCoverPicture(bytes, 640, p, error));
    EXPECT_EQ(p.Bytes, bytes);
    ASSERT_TRUE(PrepareCoverPicture(bytes, 0, p, error));
    EXPECT_EQ(p.Bytes, bytes);
  }
}

TEST(CoverPicture, LargerPicturesScaledToJpeg) {
  const struct {
    int w, h, limit;
    const char *format;
    bool alpha;
    QSize want;
  } cases[] = {
      {1600, 1200, 1000, "jpeg", false, {1000, 750}},
      {1200, 1600, 1000, "png", false, {750, 1000}},
      {1001, 1001, 1000, "jpeg", false, {1000, 1000}},
      {800, 600, 300, "png", true, {300, 225}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w);
    const QByteArray bytes = Picture(c.w, c.h, c.format, qRgb(10, 200, 30), c.alpha);
    TCoverPicture p;
    QString error;
    ASSERT_TRUE(PrepareCoverPicture(bytes, c.limit, p, error)) << error.toStdString();
    EXPECT_TRUE(p.Scaled);
    EXPECT_EQ(p.MimeType, u"image/jpeg"_qs);
    EXPECT_TRUE(p.Bytes.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(p.Size, c.want);
    EXPECT_EQ(DecodedSize(p.Bytes), c.want);
    EXPECT_EQ(p.Original, bytes);
    EXPECT_EQ(p.OriginalSize, QSize(c.w, c.h));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(p.Bytes));
    if (c.alpha) {
      // What was transparent is white, not black.
      EXPECT_GT(qGray(decoded.pixel(decoded.width() - 2, 2)), 240);
    }
  }
}

TEST(CoverPicture, WhatIsNoReadablePictureIsRefused) {
  const QByteArray jpeg = Picture(300, 300, "jpeg");
  const QByteArray png = Picture(300, 300, "png");
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"text", QByteArray("not a picture at all")},
      {"gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
      {"jpeg signature, garbage after it", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'x')},
      {"png cut short", png.left(png.size() / 3)},
      {"jpeg cut to its header", jpeg.left(200)},
      {"jpeg cut in its picture data", jpeg.left(jpeg.size() * 3 / 4)},
      {"jpeg without its last two bytes", jpeg.left(jpeg.size() - 2)},
      {"empty", QByteArray()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TCoverPicture p;
    QString error;
    EXPECT_FALSE(PrepareCoverPicture(c.bytes, 1000, p, error));
    EXPECT_FALSE(error.isEmpty());
  }
}

class CoverSearch : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    cue_ = Path(u"album/Album.cue"_qs);
    audio_ = Path(u"album/Album.flac"_qs);
    ASSERT_TRUE(Put(cue_, "FILE \"Album.flac\" WAVE\n"));
    ASSERT_TRUE(Put(audio_, "not audio"));
    settings_.CoverFileNames = SplitCoverFileNames(str::_env_default_CoverFileNames);
  }
  QString Path(const QString &relative) const { return dir_.filePath(relative); }
  TCoverChoice Find(const QString &rem = QString()) const {
    return FindCoverPicture({cue_, {audio_}, rem}, settings_);
  }
  // Puts a distinct picture at relative and returns its bytes.
  QByteArray PutPicture(const QString &relative, int n = 0) {
    const QByteArray bytes =
        Picture(200 + n, 150, relative.endsWith(u".png"_qs, Qt::CaseInsensitive) ? "png" : "jpeg",
                qRgb(20 * n, 100, 200));
    EXPECT_TRUE(Put(Path(relative), bytes));
    return bytes;
  }

  QTemporaryDir dir_;
  QString cue_, audio_;
  TCoverSettings settings_;
};

// Each rule on its own: the picture it finds is the one chosen, byte for byte.
TEST_F(CoverSearch, EachRuleFindsItsPicture) {
  const struct {
    const char16_t *file;
    const char16_t *rem;
    const char16_t *source; // as the log shows it
  } cases[] = {
      {u"album/cover.jpg", u"", u"cover.jpg"},
      {u"album/Folder.PNG", u"", u"Folder.PNG"},
      {u"album/FRONT.jpeg", u"", u"FRONT.jpeg"},
      {u"album/album.jpg", u"", u"album.jpg"},
      {u"album/jacket.png", u"", u"jacket.png"},
      {u"album/Album.jpg", u"", u"Album.jpg"},
      {u"album/Scans/Cover.jpg", u"", u"Scans/Cover.jpg"},
      {u"album/artwork/front.png", u"", u"artwork/front.png"},
      {u"album/covers/jacket.jpg", u"", u"covers/jacket.jpg"},
      {u"album/extras/my picture.jpg", u"extras\\my picture.jpg", u"extras/my picture.jpg"},
      {u"elsewhere/x.png", u"../elsewhere/x.png", u"../elsewhere/x.png"},
  };
  int n = 0;
  for (const auto &c : cases) {
    const QString file = QString::fromUtf16(c.file);
    SCOPED_TRACE(file.toStdString());
    QDir(Path(u"album"_qs)).removeRecursively();
    ASSERT_TRUE(Put(cue_, "FILE \"Album.flac\" WAVE\n"));
    ASSERT_TRUE(Put(audio_, "not audio"));
    const QByteArray bytes = PutPicture(file, ++n);
    const TCoverChoice choice = Find(QString::fromUtf16(c.rem));
    ASSERT_FALSE(choice.Picture.IsNull()) << choice.NoneReason.toStdString();
    EXPECT_EQ(choice.Picture.Bytes, bytes);
    EXPECT_EQ(choice.Source, QString::fromUtf16(c.source));
    EXPECT_TRUE(choice.Skipped.isEmpty());
  }
}

TEST_F(CoverSearch, FirstHitWins) {
  const QByteArray folder = PutPicture(u"album/folder.jpg"_qs, 1);
  const QByteArray cover = PutPicture(u"album/Cover.png"_qs, 2);
  PutPicture(u"album/scans/cover.jpg"_qs, 3);
  const QByteArray rem = PutPicture(u"album/mine.jpg"_qs, 4);
  // "cover" comes before "folder" in the list; a .png of an earlier name beats a .jpg of a later.
  EXPECT_EQ(Find().Picture.Bytes, cover);
  // REM COVER beats the list.
  EXPECT_EQ(Find(u"mine.jpg"_qs).Picture.Bytes, rem);
  // A REM COVER that names no file: noted, and the search goes on.
  const TCoverChoice missing = Find(u"gone.jpg"_qs);
  EXPECT_EQ(missing.Picture.Bytes, cover);
  ASSERT_EQ(missing.Skipped.size(), 1);
  EXPECT_TRUE(missing.Skipped[0].contains(u"gone.jpg"_qs));
  // The user's own list and order.
  settings_.CoverFileNames = SplitCoverFileNames(u" folder ; ;cover"_qs);
  EXPECT_EQ(Find().Picture.Bytes, folder);
  // Wildcards.
  settings_.CoverFileNames = {u"*ine"_qs};
  EXPECT_EQ(Find().Picture.Bytes, rem);
}

TEST_F(CoverSearch, BesideTheAudioFileInAnotherFolder) {
  audio_ = Path(u"audio/Image.flac"_qs);
  ASSERT_TRUE(Put(audio_, "x"));
  const QByteArray own = PutPicture(u"audio/Image.jpg"_qs, 5);
  const TCoverChoice choice = Find();
  EXPECT_EQ(choice.Picture.Bytes, own);
  EXPECT_EQ(choice.Source, u"../audio/Image.jpg"_qs);
  const QByteArray front = PutPicture(u"audio/front.jpg"_qs, 6);
  EXPECT_EQ(Find().Picture.Bytes, front);
}

TEST_F(CoverSearch, UnreadablePicturesPassedOverWithANote) {
  ASSERT_TRUE(Put(Path(u"album/cover.jpg"_qs), "this is no picture"));
  const QByteArray png = Picture(300, 300, "png");
  ASSERT_TRUE(Put(Path(u"album/folder.png"_qs), png.left(png.size() / 2)));
  const QByteArray front = PutPicture(u"album/front.jpg"_qs, 7);
  const TCoverChoice choice = Find();
  EXPECT_EQ(choice.Picture.Bytes, front);
  ASSERT_EQ(choice.Skipped.size(), 2);
  EXPECT_TRUE(choice.Skipped[0].contains(u"cover.jpg"_qs));
  EXPECT_TRUE(choice.Skipped[1].contains(u"folder.png"_qs));
  // Nothing readable at all: none, with its reason and the notes.
  QFile::remove(Path(u"album/front.jpg"_qs));
  const TCoverChoice none = Find();
  EXPECT_TRUE(none.Picture.IsNull());
  EXPECT_FALSE(none.NoneReason.isEmpty());
  EXPECT_EQ(none.Skipped.size(), 2);
}

TEST_F(CoverSearch, OffOrNothingThere) {
  TCoverChoice none = Find();
  EXPECT_TRUE(none.Picture.IsNull());
  const QString notFound = none.NoneReason;
  EXPECT_FALSE(notFound.isEmpty());
  PutPicture(u"album/cover.jpg"_qs);
  // Pictures of other names, a folder named like a picture, other extensions: not taken.
  settings_.UseCoverArt = false;
  none = Find(u"cover.jpg"_qs);
  EXPECT_TRUE(none.Picture.IsNull());
  EXPECT_NE(none.NoneReason, notFound);
  settings_.UseCoverArt = true;
  QFile::remove(Path(u"album/cover.jpg"_qs));
  PutPicture(u"album/booklet.jpg"_qs);
  PutPicture(u"album/cover.gif"_qs);
  QDir().mkpath(Path(u"album/front.jpg"_qs));
  PutPicture(u"album/other/scans/cover.jpg"_qs);
  EXPECT_TRUE(Find().Picture.IsNull());
}

// The APEv2 tag at a file's end, with a "Cover Art (Front)" binary item among others.
QByteArray ApeTag(const QByteArray &picture, bool withCover = true) {
  auto u32 = [](quint32 v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
      b.append(static_cast<char>(v >> (8 * i)));
    return b;
  };
  QByteArray items;
  int count = 0;
  auto item = [&](const QByteArray &key, const QByteArray &value, quint32 flags) {
    items += u32(value.size()) + u32(flags) + key + '\0' + value;
    ++count;
  };
  item("Title", "Song", 0);
  item("Cover Art (Back)", QByteArray("back.jpg\0", 9) + "BACK", 2);
  if (withCover)
    item("COVER ART (FRONT)", QByteArray("front.jpg\0", 10) + picture, 2);
  item("Year", "2001", 0);
  QByteArray footer = "APETAGEX" + u32(2000) + u32(items.size() + 32) + u32(count) + u32(0) +
                      QByteArray(8, '\0');
  return items + footer;
}

TEST(ApeCover, FrontCoverItem) {
  const QByteArray picture = Picture(100, 100, "jpeg");
  const QByteArray audio(5000, 'a');
  EXPECT_EQ(FindApeFrontCover(audio + ApeTag(picture)), picture);
  // Followed by an ID3v1 tag.
  QByteArray id3v1("TAG");
  id3v1.append(QByteArray(125, ' '));
  EXPECT_EQ(FindApeFrontCover(audio + ApeTag(picture) + id3v1), picture);
  EXPECT_TRUE(FindApeFrontCover(audio + ApeTag(picture, false)).isEmpty());
  EXPECT_TRUE(FindApeFrontCover(audio).isEmpty());
  // Damaged: sizes that point outside the tag, cut items.
  QByteArray bad = audio + ApeTag(picture);
  bad[bad.size() - 20] = '\x7F'; // tag size far larger than the file
  EXPECT_TRUE(FindApeFrontCover(bad).isEmpty());
  QByteArray cut = ApeTag(picture);
  EXPECT_TRUE(FindApeFrontCover(cut.right(40)).isEmpty());
  // From a file.
  QTemporaryDir dir;
  const QString path = dir.filePath(u"a.ape"_qs);
  ASSERT_TRUE(WriteBytes(path, audio + ApeTag(picture) + id3v1));
  EXPECT_EQ(ReadApeFrontCover(path), picture);
  EXPECT_TRUE(ReadApeFrontCover(dir.filePath(u"missing.ape"_qs)).isEmpty());
}

// Real images made by the real encoders, with their pictures embedded.
class EmbeddedCover : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    picture_ = Picture(1400, 1400, "jpeg", qRgb(1, 2, 3));
    ASSERT_TRUE(WriteBytes(dir_.filePath(u"pic.jpg"_qs), picture_));
    frames_ = encodedaudio::TonePcm(encodedaudio::Pcm(2, 44100, 16), 44100);
    ASSERT_TRUE(WriteBytes(dir_.filePath(u"in.wav"_qs),
                           encodedaudio::WavFile(encodedaudio::Pcm(2, 44100, 16), frames_)));
  }
  QString Encode(const QString &program, const QStringList &args) {
    QString errors;
    EXPECT_TRUE(encodedaudio::Run(program, args, &errors)) << errors.toStdString();
    return errors;
  }
  QTemporaryDir dir_;
  QByteArray picture_, frames_;
};

TEST_F(EmbeddedCover, FlacPictureBlock) {
  const QString flac = dir_.filePath(u"Image.flac"_qs);
  // A back cover first, then the front cover: the front one is taken.
  const QByteArray back = Picture(50, 50, "png");
  ASSERT_TRUE(WriteBytes(dir_.filePath(u"back.png"_qs), back));
  Encode(u"flac"_qs, {u"-s"_qs, u"-f"_qs, u"--picture=4|image/png|||"_qs + dir_.filePath(u"back.png"_qs),
                       u"--picture=3|image/jpeg|||"_qs + dir_.filePath(u"pic.jpg"_qs), u"-o"_qs,
                       flac, dir_.filePath(u"in.wav"_qs)});
  EXPECT_EQ(ReadFlacFrontCover(flac), picture_);
  QFile::remove(dir_.filePath(u"pic.jpg"_qs));
  // Found by the search (no file beside it), scaled to the limit.
  const QString cue = dir_.filePath(u"Image.cue"_qs);
  ASSERT_TRUE(WriteBytes(cue, "FILE \"Image.flac\" WAVE\n"));
  TCoverSettings settings;
  settings.CoverFileNames = SplitCoverFileNames(str::_env_default_CoverFileNames);
  TCoverChoice choice = FindCoverPicture({cue, {flac}, {}}, settings);
  ASSERT_FALSE(choice.Picture.IsNull()) << choice.NoneReason.toStdString();
  EXPECT_TRUE(choice.Picture.Scaled);
  EXPECT_EQ(DecodedSize(choice.Picture.Bytes), QSize(1000, 1000));
  EXPECT_EQ(choice.Picture.Original, picture_);
  EXPECT_TRUE(choice.Source.contains(u"Image.flac"_qs));
  settings.CoverMaxSide = 0;
  EXPECT_EQ(FindCoverPicture({cue, {flac}, {}}, settings).Picture.Bytes, picture_);
  // A FLAC file without a picture, and a file that is no FLAC file.
  Encode(u"flac"_qs, {u"-s"_qs, u"-f"_qs, u"-o"_qs, dir_.filePath(u"plain.flac"_qs),
                       dir_.filePath(u"in.wav"_qs)});
  EXPECT_TRUE(ReadFlacFrontCover(dir_.filePath(u"plain.flac"_qs)).isEmpty());
  EXPECT_TRUE(ReadFlacFrontCover(dir_.filePath(u"in.wav"_qs)).isEmpty());
}

TEST_F(EmbeddedCover, WavPackApeTag) {
  const QString wv = dir_.filePath(u"Image.wv"_qs);
  Encode(u"wavpack"_qs, {u"-q"_qs, u"-y"_qs, u"--write-binary-tag"_qs,
                          u"Cover Art (Front)=@"_qs + dir_.filePath(u"pic.jpg"_qs),
                          dir_.filePath(u"in.wav"_qs), u"-o"_qs, wv});
  EXPECT_EQ(ReadApeFrontCover(wv), picture_);
  TCoverSettings settings;
  settings.CoverMaxSide = 0;
  QFile::remove(dir_.filePath(u"pic.jpg"_qs));
  const TCoverChoice choice =
      FindCoverPicture({dir_.filePath(u"Image.cue"_qs), {wv}, {}}, settings);
  EXPECT_EQ(choice.Picture.Bytes, picture_);
}

// mutagen reads the APIC frame back: the bytes of the source picture, or the scaled picture.
QJsonObject ReadApic(const QString &python, const QString &mp3) {
  QProcess p;
  p.start(python, {QStringLiteral(QUARROW_SOURCE_DIR "/tests/id3/read_id3.py"), mp3});
  p.waitForFinished(60000);
  const QJsonArray frames =
      QJsonDocument::fromJson(p.readAllStandardOutput()).object()[u"frames"].toArray();
  for (const QJsonValue &v : frames)
    if (v.toObject()[u"id"].toString() == u"APIC")
      return v.toObject();
  return {};
}

TEST_F(EmbeddedCover, ApicReadBackByMutagen) {
  const QString python = testsupport::MutagenPython();
  ASSERT_FALSE(python.isEmpty()) << "no python3 with mutagen (Debian package python3-mutagen)";
  const QString enc = dir_.filePath(u"enc.mp3"_qs);
  Encode(u"lame"_qs, {u"--quiet"_qs, dir_.filePath(u"in.wav"_qs), enc});
  // A FLAC image's picture (scaled) and files found by each kind of rule (kept).
  const QString flac = dir_.filePath(u"album/Image.flac"_qs);
  QDir().mkpath(dir_.filePath(u"album"_qs));
  Encode(u"flac"_qs, {u"-s"_qs, u"-f"_qs, u"--picture=3|image/jpeg|||"_qs + dir_.filePath(u"pic.jpg"_qs),
                       u"-o"_qs, flac, dir_.filePath(u"in.wav"_qs)});
  const QString cue = dir_.filePath(u"album/Image.cue"_qs);
  ASSERT_TRUE(WriteBytes(cue, "FILE \"Image.flac\" WAVE\n"));
  const struct {
    const char16_t *file; // placed before the search; empty for the embedded picture
    const char16_t *rem;
    bool png;
  } sources[] = {{u"", u"", false},
                 {u"album/cover.jpg", u"", false},
                 {u"album/Image.png", u"", true},
                 {u"album/Scans/front.jpg", u"", false},
                 {u"album/mine.png", u"mine.png", true}};
  for (int major : {3, 4})
    for (const auto &s : sources) {
      const QString file = QString::fromUtf16(s.file);
      SCOPED_TRACE(file.toStdString() + " v2." + std::to_string(major));
      QByteArray placed;
      if (!file.isEmpty()) {
        placed = Picture(320, 240, s.png ? "png" : "jpeg", qRgb(major * 20, 5, 9));
        ASSERT_TRUE(Put(dir_.filePath(file), placed));
      }
      TCoverSettings settings;
      settings.CoverFileNames = SplitCoverFileNames(str::_env_default_CoverFileNames);
      const TCoverChoice choice = FindCoverPicture({cue, {flac}, QString::fromUtf16(s.rem)}, settings);
      ASSERT_FALSE(choice.Picture.IsNull());
      TID3Tag tag(static_cast<std::uint16_t>(major << 8), 256, false, major == 4, major == 4 ? 3 : 1);
      tag.AddFrame(u"TIT2"_qs, u"title"_qs);
      tag.AddPicture(choice.Picture.MimeType, 3, QString(), choice.Picture.Bytes);
      const QString mp3 = dir_.filePath(u"out.mp3"_qs);
      ASSERT_EQ(MakeMP3File(tag, enc, mp3), TMP3FileResult::Tagged);
      const QJsonObject apic = ReadApic(python, mp3);
      ASSERT_FALSE(apic.isEmpty());
      EXPECT_EQ(apic[u"type"].toInt(), 3);
      EXPECT_EQ(apic[u"desc"].toString(), QString());
      if (file.isEmpty()) {
        // The embedded 1400x1400 picture, scaled to 1000x1000.
        EXPECT_EQ(apic[u"mime"].toString(), u"image/jpeg"_qs);
        EXPECT_EQ(apic[u"data_sha256"].toString(), QString::fromLatin1(Sha(choice.Picture.Bytes)));
        EXPECT_EQ(DecodedSize(choice.Picture.Bytes), QSize(1000, 1000));
      } else {
        EXPECT_EQ(apic[u"mime"].toString(), s.png ? u"image/png"_qs : u"image/jpeg"_qs);
        EXPECT_EQ(apic[u"data_sha256"].toString(), QString::fromLatin1(Sha(placed)));
        QFile::remove(dir_.filePath(file));
      }
    }
}

} // namespace
