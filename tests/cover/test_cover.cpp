// The cover picture: checked and scaled pictures, the search rules and their order, pictures
// inside FLAC, WavPack and APE images, and the APIC frame read back by mutagen.
#include "cover/apecover.h"
#include "cover/coverfind.h"
#include "cover/coverpicture.h"
#include "cover/flacpicture.h"
#include "id3/id3tag.h"
#include "id3/mp3file.h"
#include "messages/format.h"
#include "plugin-wav/wavbuilder.h"
#include "support/encodedaudio.h"
#include "support/mutagen.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QImage Decoded(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).read();
}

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

// The size the bytes decode to.
QSize DecodedSize(const QByteArray &bytes) {
  return Decoded(bytes).size();
}

QByteArray Sha(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool Put(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return WriteBytes(path, bytes);
}

// Runs work in a child process and returns what it wrote; nothing when it failed or had not
// finished within seconds (it is then killed), so that a read without end fails the test
// instead of hanging it or filling the memory.
std::optional<QByteArray> RunWithin(int seconds, const std::function<QByteArray()> &work) {
  int fds[2];
  if (::pipe(fds) != 0)
    return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0)
    return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    const QByteArray out = work();
    for (qsizetype done = 0; done < out.size();) {
      const ssize_t n =
          ::write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
      if (n <= 0)
        ::_exit(2);
      done += n;
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  QByteArray result;
  const QDeadlineTimer deadline(seconds * 1000);
  bool finished = false;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready =
        ::poll(&p, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      break;
    char chunk[65536];
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      finished = n == 0;
      break;
    }
    result.append(chunk, n);
  }
  ::close(fds[0]);
  if (!finished)
    ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return result;
}

// What a search in a child process found: the notes, the reason for none, the picture's source
// and bytes.
struct TFound {
  QStringList Skipped;
  QString NoneReason, Source;
  QByteArray Bytes;
};

std::optional<TFound> FindWithin(int seconds, const TCoverSearch &search,
                                 const TCoverSettings &settings) {
  const std::optional<QByteArray> out = RunWithin(seconds, [&] {
    const TCoverChoice choice = FindCoverPicture(search, settings);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << choice.Skipped << choice.NoneReason << choice.Source << choice.Picture.Bytes;
    return bytes;
  });
  if (!out)
    return std::nullopt;
  TFound found;
  QDataStream stream(*out);
  stream >> found.Skipped >> found.NoneReason >> found.Source >> found.Bytes;
  return found;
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
      {"jpeg signature, garbage after it",
       QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'x')},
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

// An ordinary scan is larger than Qt decodes by default; it is taken, scaled or as it is.
TEST(CoverPicture, LargeScansTaken) {
  const QByteArray jpeg = Picture(6000, 6000, "jpeg");
  const QByteArray png = Picture(6000, 6000, "png", qRgb(9, 9, 200));
  const struct {
    const char *what;
    const QByteArray &bytes;
    int limit;
    QSize want; // scaled to this; empty: kept byte for byte
  } cases[] = {
      {"jpeg, scaled", jpeg, 1000, {1000, 1000}},
      {"jpeg, the largest limit", jpeg, 10000, {}},
      {"jpeg, no limit", jpeg, 0, {}},
      {"png, scaled", png, 1000, {1000, 1000}},
      {"png, no limit", png, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TCoverPicture p;
    QString error;
    ASSERT_TRUE(PrepareCoverPicture(c.bytes, c.limit, p, error)) << error.toStdString();
    EXPECT_EQ(p.OriginalSize, QSize(6000, 6000));
    EXPECT_EQ(p.Scaled, !c.want.isEmpty());
    if (c.want.isEmpty()) {
      EXPECT_EQ(p.Bytes, c.bytes);
      EXPECT_EQ(p.Size, QSize(6000, 6000));
    } else {
      EXPECT_EQ(p.MimeType, u"image/jpeg"_qs);
      EXPECT_EQ(p.Size, c.want);
      const QImage scaled = Decoded(p.Bytes);
      ASSERT_EQ(scaled.size(), c.want);
      // The picture, not a grey field: the coloured square's centre and the white corner.
      const QColor inside = scaled.pixelColor(c.want.width() * 3 / 8, c.want.height() / 4);
      EXPECT_GT(std::max(inside.red(), inside.blue()), 150);
      EXPECT_LT(inside.green(), 60);
      EXPECT_GT(qGray(scaled.pixel(c.want.width() - 3, c.want.height() / 2 - 40)), 230);
    }
  }
}

// v in its bytes most significant first.
QByteArray BigEndian(quint32 v, int bytes = 4) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i)
    out.append(static_cast<char>(v >> (8 * i)));
  return out;
}

// The bytes of a PNG chunk: length, type, data and CRC.
QByteArray PngChunk(const QByteArray &type, const QByteArray &data) {
  quint32 crc = 0xFFFFFFFF;
  for (const char ch : type + data) {
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return BigEndian(static_cast<quint32>(data.size())) + type + data + BigEndian(~crc);
}

// A PNG whose header claims a size no setting could take: refused, with the size, undecoded.
TEST(CoverPicture, PicturesTooLargeToDecodeRefused) {
  QByteArray header = BigEndian(60000) + BigEndian(60000);
  header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
  const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) +
                         PngChunk("IDAT", QByteArray(64, '\0')) + PngChunk("IEND", {});
  TCoverPicture p;
  QString error;
  for (int limit : {0, 1000}) {
    EXPECT_FALSE(PrepareCoverPicture(png, limit, p, error));
    EXPECT_EQ(error, str::Format(str::_txt_dd_CoverTooLarge, {60000, 60000}));
  }
}

// A picture goes into the tag byte for byte only when it ends where its format says; data after
// its end is left out and the decoded picture stored again, in its own format.
TEST(CoverPicture, DataAfterThePictureLeftOut) {
  const QByteArray jpeg = Picture(300, 300, "jpeg");
  const QByteArray png = Picture(300, 300, "png", qRgb(0, 90, 0), true);
  QByteArray progressive;
  {
    QBuffer out(&progressive);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(Decoded(jpeg)));
  }
  // An APP1 segment right after the start marker holding a whole thumbnail JPEG, end marker and
  // all, as a camera writes one.
  const QByteArray thumb = Picture(40, 40, "jpeg");
  const QByteArray app1 = QByteArray("\xFF\xE1", 2) +
                          BigEndian(static_cast<quint32>(thumb.size() + 8), 2) +
                          QByteArray("Exif\0\0", 6) + thumb;
  const QByteArray withThumb = jpeg.left(2) + app1 + jpeg.mid(2);
  // A text chunk that holds an IEND chunk's bytes.
  const QByteArray withText = png.left(33) +
                              PngChunk("tEXt", QByteArray("Comment\0", 8) + PngChunk("IEND", {})) +
                              png.mid(33);
  // 30 MB holding end and scan markers and a whole PNG end.
  QByteArray junk;
  while (junk.size() < (30 << 20))
    junk += QByteArray("\xFF\xD9\x00\xFF\xDA\x00\x0C", 7) + PngChunk("IEND", {}) +
            QByteArray(1000, 'j');
  const struct {
    const char *what;
    QByteArray picture, after;
    const char16_t *mime;
  } cases[] = {
      {"jpeg", jpeg, {}, u"image/jpeg"},
      {"progressive jpeg", progressive, {}, u"image/jpeg"},
      {"jpeg with a thumbnail", withThumb, {}, u"image/jpeg"},
      {"png with a text chunk", withText, {}, u"image/png"},
      {"jpeg, 30 MB after it", jpeg, junk, u"image/jpeg"},
      {"jpeg, a second picture after it", jpeg, thumb, u"image/jpeg"},
      {"progressive jpeg, 30 MB after it", progressive, junk, u"image/jpeg"},
      {"png, 30 MB after it", png, junk, u"image/png"},
      {"png with a text chunk, text after it", withText, "trailing words", u"image/png"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DecodedSize(c.picture), QSize(300, 300));
    const QByteArray bytes = c.picture + c.after;
    TCoverPicture p;
    QString error;
    ASSERT_TRUE(PrepareCoverPicture(bytes, 1000, p, error)) << error.toStdString();
    EXPECT_FALSE(p.Scaled);
    EXPECT_EQ(p.MimeType, QString::fromUtf16(c.mime));
    EXPECT_EQ(CoverMimeType(p.Bytes), QString::fromUtf16(c.mime));
    EXPECT_EQ(p.Size, QSize(300, 300));
    EXPECT_EQ(p.Original, bytes);
    EXPECT_EQ(p.TrailingBytes, c.after.size());
    if (c.after.isEmpty()) {
      EXPECT_EQ(p.Bytes, bytes);
      continue;
    }
    EXPECT_LT(p.Bytes.size(), 200000);
    EXPECT_EQ(DecodedSize(p.Bytes), QSize(300, 300));
    if (p.MimeType == u"image/png"_qs) {
      // Stored again without loss: the same pixels, transparency and all.
      EXPECT_EQ(Decoded(p.Bytes).convertToFormat(QImage::Format_ARGB32),
                Decoded(c.picture).convertToFormat(QImage::Format_ARGB32));
    }
    // What is stored ends where its format says.
    TCoverPicture again;
    ASSERT_TRUE(PrepareCoverPicture(p.Bytes, 1000, again, error));
    EXPECT_EQ(again.Bytes, p.Bytes);
    EXPECT_EQ(again.TrailingBytes, 0);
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

// Names that lead to devices, a FIFO or a file too large to be a cover: each passed over at
// once, unread, with its reason, and the search goes on to the picture in the scans folder.
TEST_F(CoverSearch, DevicesFifosAndHugeFilesPassedOver) {
  auto link = [&](const char *target, const QString &name) {
    ASSERT_TRUE(QFile::link(QString::fromLatin1(target), Path(name))) << name.toStdString();
  };
  link("/dev/zero", u"album/cover.jpg"_qs);
  link("/dev/urandom", u"album/folder.jpg"_qs);
  // A FIFO itself is no file to a folder listing, a link to one is.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path(u"fifo"_qs)).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(Path(u"fifo"_qs), Path(u"album/front.png"_qs)));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path(u"album/pipe.jpg"_qs)).constData(), 0600), 0);
  {
    QFile huge(Path(u"album/album.jpg"_qs));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write(Picture(100, 100, "jpeg")) > 0);
    ASSERT_TRUE(huge.resize(65 << 20)); // sparse: nothing of it is written
  }
  link("/dev/null", u"album/jacket.png"_qs);
  const QByteArray scan = PutPicture(u"album/scans/cover.jpg"_qs, 3);

  const std::optional<TFound> found = FindWithin(60, {cue_, {audio_}, u"pipe.jpg"_qs}, settings_);
  ASSERT_TRUE(found) << "the search did not end";
  EXPECT_EQ(found->Bytes, scan);
  EXPECT_EQ(found->Source, u"scans/cover.jpg"_qs);
  auto skipped = [](const QString &name, const QString &why) {
    return str::Format(str::_log_ss_CoverSkipped, {name, why});
  };
  EXPECT_EQ(found->Skipped,
            (QStringList{skipped(u"pipe.jpg"_qs, str::_txt_CoverNotRegularFile),
                         skipped(u"cover.jpg"_qs, str::_txt_CoverNotRegularFile),
                         skipped(u"folder.jpg"_qs, str::_txt_CoverNotRegularFile),
                         skipped(u"front.png"_qs, str::_txt_CoverNotRegularFile),
                         skipped(u"album.jpg"_qs, str::Format(str::_txt_d_CoverFileTooLarge, {64})),
                         skipped(u"jacket.png"_qs, str::_txt_CoverNotRegularFile)}));

  // Without the scan: none, with every note.
  QFile::remove(Path(u"album/scans/cover.jpg"_qs));
  const std::optional<TFound> none = FindWithin(60, {cue_, {audio_}, u"pipe.jpg"_qs}, settings_);
  ASSERT_TRUE(none) << "the search did not end";
  EXPECT_TRUE(none->Bytes.isEmpty());
  EXPECT_EQ(none->NoneReason, str::_txt_CoverNotFound);
  EXPECT_EQ(none->Skipped.size(), 6);
}

// An audio image that is a FIFO or leads to a device: its pictures are never looked for.
TEST(EmbeddedCoverFiles, DevicesAndFifosAreNoImages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(u"Image.flac"_qs);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, dir.filePath(u"Zero.ape"_qs)));
  ASSERT_TRUE(QFile::link(u"/dev/urandom"_qs, dir.filePath(u"Random.wv"_qs)));
  for (const QString &path : {fifo, dir.filePath(u"Zero.ape"_qs), dir.filePath(u"Random.wv"_qs)}) {
    SCOPED_TRACE(path.toStdString());
    const std::optional<QByteArray> read =
        RunWithin(60, [&] { return ReadFlacFrontCover(path) + ReadApeFrontCover(path); });
    ASSERT_TRUE(read) << "the read did not end";
    EXPECT_TRUE(read->isEmpty());
  }
  const QString cue = dir.filePath(u"Image.cue"_qs);
  ASSERT_TRUE(WriteBytes(cue, "FILE \"Image.flac\" WAVE\n"));
  TCoverSettings settings;
  settings.CoverFileNames = SplitCoverFileNames(str::_env_default_CoverFileNames);
  const std::optional<TFound> found = FindWithin(60, {cue, {fifo}, {}}, settings);
  ASSERT_TRUE(found) << "the search did not end";
  EXPECT_TRUE(found->Bytes.isEmpty());
  EXPECT_EQ(found->Skipped,
            QStringList{str::Format(str::_log_ss_CoverSkipped,
                                    {str::Format(str::_fmt_s_CoverEmbedded, {u"Image.flac"_qs}),
                                     str::_txt_CoverNotRegularFile})});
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
  QByteArray footer =
      "APETAGEX" + u32(2000) + u32(items.size() + 32) + u32(count) + u32(0) + QByteArray(8, '\0');
  return items + footer;
}

TEST(ApeCover, FrontCoverItem) {
  const QByteArray picture = Picture(100, 100, "jpeg");
  const QByteArray audio(5000, 'a');
  QByteArray id3v1("TAG");
  id3v1.append(QByteArray(125, ' '));
  QByteArray bad = audio + ApeTag(picture);
  bad[bad.size() - 20] = '\x7F'; // tag size far larger than the file
  const struct {
    const char *What;
    QByteArray File;
    bool Found;
  } cases[] = {
      {"tag at the end", audio + ApeTag(picture), true},
      {"followed by an ID3v1 tag", audio + ApeTag(picture) + id3v1, true},
      {"no front cover item", audio + ApeTag(picture, false), false},
      {"no tag", audio, false},
      {"a size pointing outside the file", bad, false},
      {"the tag cut", ApeTag(picture).right(40), false},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(u"a.ape"_qs);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(WriteBytes(path, c.File));
    EXPECT_EQ(ReadApeFrontCover(path), c.Found ? picture : QByteArray());
  }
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
  Encode(u"flac"_qs,
         {u"-s"_qs, u"-f"_qs, u"--picture=4|image/png|||"_qs + dir_.filePath(u"back.png"_qs),
          u"--picture=3|image/jpeg|||"_qs + dir_.filePath(u"pic.jpg"_qs), u"-o"_qs, flac,
          dir_.filePath(u"in.wav"_qs)});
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
  Encode(u"flac"_qs,
         {u"-s"_qs, u"-f"_qs, u"--picture=3|image/jpeg|||"_qs + dir_.filePath(u"pic.jpg"_qs),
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
      const TCoverChoice choice =
          FindCoverPicture({cue, {flac}, QString::fromUtf16(s.rem)}, settings);
      ASSERT_FALSE(choice.Picture.IsNull());
      TID3Tag tag(static_cast<std::uint16_t>(major << 8), 256, false, major == 4,
                  major == 4 ? 3 : 1);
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

// A large scan and a picture with 30 MB after its end, found beside the sheet: the APIC frame
// mutagen reads back holds the scaled picture and the picture without what followed it.
TEST_F(EmbeddedCover, LargeScanAndDataAfterThePictureInTheFrame) {
  const QString python = testsupport::MutagenPython();
  ASSERT_FALSE(python.isEmpty()) << "no python3 with mutagen (Debian package python3-mutagen)";
  const QString enc = dir_.filePath(u"enc.mp3"_qs);
  Encode(u"lame"_qs, {u"--quiet"_qs, dir_.filePath(u"in.wav"_qs), enc});
  const QString cue = dir_.filePath(u"album/Album.cue"_qs);
  ASSERT_TRUE(Put(cue, "FILE \"Album.wav\" WAVE\n"));
  const struct {
    const char *what;
    QByteArray bytes;
    QSize want;
  } cases[] = {
      {"6000x6000", Picture(6000, 6000, "jpeg"), {1000, 1000}},
      {"300x300 and 30 MB", Picture(300, 300, "jpeg") + QByteArray(30 << 20, '\xFF'), {300, 300}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Put(dir_.filePath(u"album/cover.jpg"_qs), c.bytes));
    TCoverSettings settings;
    settings.CoverFileNames = SplitCoverFileNames(str::_env_default_CoverFileNames);
    const TCoverChoice choice =
        FindCoverPicture({cue, {dir_.filePath(u"album/Album.wav"_qs)}, {}}, settings);
    ASSERT_FALSE(choice.Picture.IsNull()) << choice.Skipped.join(u'|').toStdString();
    EXPECT_EQ(DecodedSize(choice.Picture.Bytes), c.want);
    TID3Tag tag(0x0300, 256, false, false, 1);
    tag.AddFrame(u"TIT2"_qs, u"title"_qs);
    tag.AddPicture(choice.Picture.MimeType, 3, QString(), choice.Picture.Bytes);
    const QString mp3 = dir_.filePath(u"out.mp3"_qs);
    ASSERT_EQ(MakeMP3File(tag, enc, mp3), TMP3FileResult::Tagged);
    const QJsonObject apic = ReadApic(python, mp3);
    ASSERT_FALSE(apic.isEmpty());
    EXPECT_EQ(apic[u"mime"].toString(), u"image/jpeg"_qs);
    EXPECT_EQ(apic[u"data_sha256"].toString(), QString::fromLatin1(Sha(choice.Picture.Bytes)));
    EXPECT_LT(apic[u"data_size"].toInt(), 1 << 20);
  }
}

} // namespace
