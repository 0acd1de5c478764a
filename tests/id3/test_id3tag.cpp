// TID3Tag: frames from tag names and their exact bytes in ID3v2.3 and ID3v2.4.
#include "id3/id3tag.h"
#include "id3/tagname.h"
#include "messages/error.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// "54 49 54 32" -> bytes; blanks between bytes are ignored.
QByteArray Hex(const char *text) {
  // Every blank is removed before decoding, so the grouped hex in the tables (frame id, size,
  // flags, body) reads as one continuous run of bytes.
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Writes the tag into an in-memory QBuffer and returns what landed there. When returned is given,
// it also receives WriteTo's own count, so a test can check that the reported size matches the
// bytes actually produced.
QByteArray TagBytes(const TID3Tag &tag, std::int64_t *returned = nullptr) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer must be open for writing before WriteTo is called, or every write to it would fail.
  buffer.open(QIODevice::WriteOnly);
  const std::int64_t n = tag.WriteTo(buffer);
  if (returned)
    *returned = n;
  return bytes;
}

// A device that records the size of every write, and can refuse writes after a limit.
class TRecordingDevice : public QIODevice {
public:
  // Opens itself for writing at construction, so it can be handed to WriteTo directly; the default
  // limit of -1 means writes are never refused.
  explicit TRecordingDevice(qint64 limit = -1) : limit_(limit) { open(QIODevice::WriteOnly); }
  // One entry per accepted writeData call, in call order; a refused write leaves no entry.
  std::vector<qint64> Writes;

protected:
  qint64 readData(char *, qint64) override { return -1; }
  // A write that would push the total past the limit is refused as a whole, not cut short. With a
  // limit of 100 and writes of 10 and 12 already taken, a 256-byte padding piece gives 22 + 256 >
  // 100 and returns -1, which RefusedWriteRaises expects to surface as a TError.
  qint64 writeData(const char *, qint64 len) override {
    if (limit_ >= 0 && written_ + len > limit_)
      return -1;
    written_ += len;
    Writes.push_back(len);
    return len;
  }

private:
  qint64 limit_;
  qint64 written_ = 0;
};

// One frame written by a tag with zero padding. version holds the major revision in its high byte
// and the minor one in its low byte (0x0301 gives 03 01 in the header). encoding is the ID3 text
// encoding byte: 0 Latin-1, 1 UTF-16 with byte-order mark, 2 UTF-16BE, 3 UTF-8.
struct FrameCase {
  const char *what;
  std::uint16_t version;
  std::uint8_t encoding;
  bool omitBOM;
  bool terminate;
  const char16_t *name;
  const char16_t *text;
  const char *frame; // the frame's bytes, header included
};

// Lets googletest name a failing parameter by its description instead of dumping the struct's raw
// bytes.
void PrintTo(const FrameCase &c, std::ostream *os) {
  *os << c.what;
}

// Every frame type in every encoding, each with and without terminator or byte-order mark.
const FrameCase FrameCases[] = {
    {"TIT2 v2.4 UTF-8, no terminator", 0x0400, 3, true, false, u"TIT2", u"abc",
     "54495432 00000004 0000 03 616263"},
    {"TIT2 v2.3 UTF-16 with BOM, terminated", 0x0300, 1, false, true, u"TIT2", u"abc",
     "54495432 0000000B 0000 01 FFFE 610062006300 0000"},
    {"UTF-16BE with BOM", 0x0400, 2, false, false, u"TIT2", u"ab",
     "54495432 00000007 0000 02 FEFF 00610062"},
    {"UTF-16BE without BOM, terminated", 0x0400, 2, true, true, u"TIT2", u"ab",
     "54495432 00000007 0000 02 00610062 0000"},
    {"UTF-8 with BOM", 0x0400, 3, false, false, u"TIT2", u"a",
     "54495432 00000005 0000 03 EFBBBF 61"},
    {"Japanese in UTF-8", 0x0400, 3, true, true, u"TIT2", u"曲",
     "54495432 00000005 0000 03 E69BB2 00"},
    {"Japanese in UTF-16LE", 0x0300, 1, false, false, u"TIT2", u"曲",
     "54495432 00000005 0000 01 FFFE F266"},
    {"Latin-1 keeps its own characters", 0x0300, 0, true, true, u"TIT2", u"é",
     "54495432 00000003 0000 00 E9 00"},
    {"outside Latin-1 becomes ?, a surrogate pair once", 0x0300, 0, true, false, u"TIT2",
     u"曲\U0001F3B5x", "54495432 00000004 0000 00 3F3F78"},
    {"empty text with BOM", 0x0300, 1, false, false, u"TIT2", u"",
     "54495432 00000003 0000 01 FFFE"},
    {"empty text with BOM, terminated", 0x0300, 1, false, true, u"TIT2", u"",
     "54495432 00000005 0000 01 FFFE 0000"},
    {"empty text in Latin-1, no terminator", 0x0400, 0, true, false, u"TIT2", u"",
     "54495432 00000001 0000 00"},
    {"@ frame: Latin-1 whatever the tag encoding", 0x0300, 1, false, true, u"@TALB", u"Ab",
     "54414C42 00000004 0000 00 4162 00"},
    {"user text: description always terminated", 0x0400, 3, true, false, u"TXXX.DISCID", u"9A0B",
     "54585858 0000000C 0000 03 444953434944 00 39413042"},
    {"user text in UTF-16: BOM on both texts", 0x0300, 1, false, true, u"TXXX.id", u"x",
     "54585858 0000000F 0000 01 FFFE 69006400 0000 FFFE 7800 0000"},
    {"TXXX without extension is a plain text frame", 0x0400, 0, true, false, u"TXXX", u"x",
     "54585858 00000002 0000 00 78"},
    {"URL frame: no encoding byte, Latin-1", 0x0400, 1, false, false, u"WCOM", u"http://a/",
     "57434F4D 00000009 0000 687474703A2F2F612F"},
    {"URL frame terminated", 0x0300, 3, true, true, u"WOAR", u"u", "574F4152 00000002 0000 75 00"},
    {"user URL: description in the tag encoding, URL in Latin-1", 0x0300, 1, false, true,
     u"WXXX.site", u"http://b/",
     "57585858 00000017 0000 01 FFFE 7300690074006500 0000 687474703A2F2F622F 00"},
    {"comment without description (terminator kept)", 0x0400, 3, true, false, u"COMM.eng", u"Hi",
     "434F4D4D 00000007 0000 03 656E67 00 4869"},
    {"comment without description in UTF-16", 0x0300, 1, false, false, u"COMM.eng", u"Hi",
     "434F4D4D 0000000E 0000 01 656E67 FFFE 0000 FFFE 48006900"},
    {"comment with description", 0x0400, 0, true, true, u"COMM.jpn.Note", u"x",
     "434F4D4D 0000000B 0000 00 6A706E 4E6F7465 00 78 00"},
    {"lower-case id is written upper case", 0x0400, 0, true, false, u"tpe1", u"x",
     "54504531 00000002 0000 00 78"},
};

class FrameBytes : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytes, MatchExactly) {
  const FrameCase &c = GetParam();
  // The constructor arguments are version, padding, terminator, omit-BOM and encoding, in that
  // order; padding 0 leaves nothing after the frame.
  TID3Tag tag(c.version, 0, c.terminate, c.omitBOM, c.encoding);
  // AddFrame returns the new frame's index, so 0 for the first frame; other tests show -1 for a
  // refused name.
  ASSERT_EQ(tag.AddFrame(QString::fromUtf16(c.name), QString::fromUtf16(c.text)), 0);
  std::int64_t total = 0;
  const QByteArray bytes = TagBytes(tag, &total);
  const QByteArray frame = Hex(c.frame);
  // mid(10) skips the tag header, and both sides are shown as spaced hex so a mismatch points at
  // the differing byte.
  EXPECT_EQ(bytes.mid(10).toHex(' '), frame.toHex(' '));
  // With no padding the tag is the 10-byte header plus the one frame. The first case's frame is a
  // 10-byte frame header and 4 body bytes, so the total is 24.
  EXPECT_EQ(total, 10 + frame.size());
  EXPECT_EQ(bytes.size(), total);
}

// Runs MatchExactly once for each entry of FrameCases.
INSTANTIATE_TEST_SUITE_P(Cases, FrameBytes, testing::ValuesIn(FrameCases));

// With no frames and no padding the tag is only its header: "ID3", the two version bytes, a zero
// flags byte and a zero size. The encoding and byte-order choices leave no trace.
TEST(ID3Tag, HeaderOfAnEmptyTag) {
  TID3Tag v24(0x0400, 0, false, true, 3);
  EXPECT_EQ(TagBytes(v24).toHex(' '), Hex("49 44 33 04 00 00 00 00 00 00").toHex(' '));
  TID3Tag v23(0x0301, 0, false, true, 1);
  EXPECT_EQ(TagBytes(v23).toHex(' '), Hex("49 44 33 03 01 00 00 00 00 00").toHex(' '));
}

TEST(ID3Tag, PaddingInPiecesOf256) {
  // TIT2 "a" in Latin-1 without terminator is a 10-byte frame header, the encoding byte and one
  // character: 12 bytes.
  TID3Tag tag(0x0400, 300, false, true, 0);
  ASSERT_EQ(tag.AddFrame(u"TIT2"_qs, u"a"_qs), 0);
  TRecordingDevice device;
  // WriteTo counts header, frame and padding together: 10 + 12 + 300 = 322.
  EXPECT_EQ(tag.WriteTo(device), 10 + 12 + 300);
  // Header, one frame, then the padding as 256 + 44.
  EXPECT_EQ(device.Writes, (std::vector<qint64>{10, 12, 256, 44}));

  const QByteArray bytes = TagBytes(tag);
  ASSERT_EQ(bytes.size(), 322);
  // In sync-safe form, 312 = 2 × 128 + 56, so the last two 7-bit digits are 02 and 0x38.
  EXPECT_EQ(bytes.mid(6, 4).toHex(' '), Hex("00 00 02 38").toHex(' ')); // 12 + 300 = 312
  // The padding is all zero bytes; the tag size counts it but leaves out the 10-byte header.
  EXPECT_EQ(bytes.right(300), QByteArray(300, '\0'));
}

// A body of 200 bytes (encoding byte plus 199 characters) is where the two size encodings differ.
// In ID3v2.4 it is 1 × 128 + 72, giving 01 48, while ID3v2.3 writes plain 0xC8.
TEST(ID3Tag, SizeFieldsOfLargeBodies) {
  // A 200-byte body: sync-safe in ID3v2.4, plain in ID3v2.3.
  const QString text(199, u'a');
  for (const auto &[version, sizeBytes] :
       {std::pair{std::uint16_t(0x0400), "00 00 01 48"}, {std::uint16_t(0x0300), "00 00 00 C8"}}) {
    TID3Tag tag(version, 0, false, true, 0);
    tag.AddFrame(u"TIT2"_qs, text);
    const QByteArray bytes = TagBytes(tag);
    // The frame size field follows the 4-byte frame id, which starts right after the 10-byte tag
    // header, hence offset 14.
    EXPECT_EQ(bytes.mid(14, 4).toHex(' '), Hex(sizeBytes).toHex(' ')) << version;
    // The tag size is always sync-safe: 210 = 0x01 0x52.
    EXPECT_EQ(bytes.mid(6, 4).toHex(' '), Hex("00 00 01 52").toHex(' ')) << version;
  }
}

// Indices are handed out in order of adding, and the frames are written in that same order, each
// 10 + 2 bytes.
TEST(ID3Tag, FramesInOrderOfAdding) {
  TID3Tag tag(0x0300, 0, false, true, 0);
  EXPECT_EQ(tag.AddFrame(u"TPE1"_qs, u"p"_qs), 0);
  EXPECT_EQ(tag.AddFrame(u"TALB"_qs, u"a"_qs), 1);
  EXPECT_EQ(TagBytes(tag).mid(10).toHex(' '),
            Hex("54504531 00000002 0000 00 70  54414C42 00000002 0000 00 61").toHex(' '));
}

TEST(ID3Tag, AddFrameFields) {
  TID3Tag tag(0x0400, 0, false, true, 3);
  // A leading "@" is dropped from the key and makes the frame Latin-1 whatever the tag encoding.
  // The part after the first dot becomes the description, or for COMM the language and then the
  // description.
  EXPECT_EQ(tag.AddFrame(u"@TALB"_qs, u"album"_qs), 0);
  // The third argument is kept as the frame's Flags.
  EXPECT_EQ(tag.AddFrame(u"TXXX.DISCID"_qs, u"id"_qs, 0x1234), 1);
  EXPECT_EQ(tag.AddFrame(u"COMM.eng"_qs, u"c1"_qs), 2);
  EXPECT_EQ(tag.AddFrame(u"COMM.jpn.Note"_qs, u"c2"_qs), 3);
  EXPECT_EQ(tag.AddFrame(u"WXXX.site"_qs, u"http://x/"_qs), 4);
  ASSERT_EQ(tag.Count(), 5);

  EXPECT_EQ(tag.Key(0), u"TALB"_qs);
  EXPECT_TRUE(tag.Frame(0).Latin1);
  EXPECT_EQ(tag.Frame(0).Type, ftText);
  EXPECT_EQ(tag.Frame(1).Description, u"DISCID"_qs);
  EXPECT_EQ(tag.Frame(1).Flags, 0x1234);
  EXPECT_FALSE(tag.Frame(1).Latin1);
  EXPECT_EQ(tag.Frame(2).Language, u"eng"_qs);
  EXPECT_EQ(tag.Frame(2).Description, QString());
  EXPECT_EQ(tag.Frame(3).Language, u"jpn"_qs);
  EXPECT_EQ(tag.Frame(3).Description, u"Note"_qs);
  EXPECT_EQ(tag.Frame(3).ID, u"COMM"_qs);
  EXPECT_EQ(tag.Frame(4).Type, ftUserURL);
  EXPECT_EQ(tag.Frame(4).Description, u"site"_qs);
  EXPECT_EQ(tag.Frame(4).Text, u"http://x/"_qs);
}

TEST(ID3Tag, InvalidAndRepeatedNamesAddNothing) {
  TID3Tag tag(0x0300, 0, false, true, 1);
  ASSERT_EQ(tag.AddFrame(u"@TALB"_qs, u"first"_qs), 0);
  // Same key without "@", in another case, or with the extension in another case: dropped.
  EXPECT_EQ(tag.AddFrame(u"TALB"_qs, u"second"_qs), -1);
  EXPECT_EQ(tag.AddFrame(u"talb"_qs, u"third"_qs), -1);
  ASSERT_EQ(tag.AddFrame(u"txxx.DISCID"_qs, u"a"_qs), 1);
  EXPECT_EQ(tag.AddFrame(u"TXXX.discid"_qs, u"b"_qs), -1);
  // A different extension under the same id is a new key and gets the next index.
  EXPECT_EQ(tag.AddFrame(u"TXXX.other"_qs, u"c"_qs), 2);
  // Each of these names is refused as well and adds no frame, so the count stays 3.
  for (const char16_t *bad : {u"TAL", u"XALB", u"COMM", u"COMM.eng.", u""})
    EXPECT_EQ(tag.AddFrame(QString::fromUtf16(bad), u"x"_qs), -1)
        << QString::fromUtf16(bad).toStdString();
  ASSERT_EQ(tag.Count(), 3);
  EXPECT_EQ(tag.Frame(0).Text, u"first"_qs);
  EXPECT_EQ(tag.Frame(1).Text, u"a"_qs);
  // IndexOf finds the frame by the same case-insensitive key matching.
  EXPECT_EQ(tag.IndexOf(u"Txxx.DiscID"_qs), 1);
}

// An encoding of 9 falls back to 1. With omitBOM set and no terminator, the frame body is the byte
// 01 followed by 'a' as 61 00, little-endian with no byte-order mark.
TEST(ID3Tag, EncodingAbove3IsStoredAs1) {
  TID3Tag tag(0x0400, 0, false, true, 9);
  EXPECT_EQ(tag.Encoding(), 1);
  tag.AddFrame(u"TIT2"_qs, u"a"_qs);
  EXPECT_EQ(TagBytes(tag).mid(10).toHex(' '), Hex("54495432 00000003 0000 01 6100").toHex(' '));
}

// Like FrameCase, but for one APIC frame with picture type 3 and the data "ABC". The expected
// bytes hold the MIME type in Latin-1 ending in NUL, the type byte, the description in the tag
// encoding with its terminator, then the data.
struct PictureCase {
  const char *what;
  std::uint16_t version;
  std::uint8_t encoding;
  bool omitBOM;
  bool terminate;
  const char16_t *mime;
  const char16_t *description;
  const char *frame; // the frame's bytes for the picture bytes "ABC", header included
};

void PrintTo(const PictureCase &c, std::ostream *os) {
  *os << c.what;
}

const PictureCase PictureCases[] = {
    {"v2.4 UTF-8: MIME in Latin-1, empty description terminated, no terminator after the data",
     0x0400, 3, true, true, u"image/jpeg", u"",
     "41504943 00000011 0000 03 696D6167652F6A706567 00 03 00 414243"},
    {"v2.3 UTF-16 with byte-order mark: the empty description is FF FE 00 00", 0x0300, 1, false,
     false, u"image/jpeg", u"",
     "41504943 00000014 0000 01 696D6167652F6A706567 00 03 FFFE 0000 414243"},
    {"v2.4 UTF-16BE without byte-order mark", 0x0400, 2, true, false, u"image/png", u"",
     "41504943 00000011 0000 02 696D6167652F706E67 00 03 0000 414243"},
    {"v2.4 Latin-1 with a description", 0x0400, 0, true, false, u"image/png", u"Front",
     "41504943 00000015 0000 00 696D6167652F706E67 00 03 46726F6E74 00 414243"},
    {"v2.3 UTF-16 description", 0x0300, 1, false, false, u"image/png", u"\u8868",
     "41504943 00000015 0000 01 696D6167652F706E67 00 03 FFFE 6888 0000 414243"},
};

class PictureBytes : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureBytes, MatchExactly) {
  const PictureCase &c = GetParam();
  TID3Tag tag(c.version, 0, c.terminate, c.omitBOM, c.encoding);
  // AddPicture takes MIME type, picture type, description and the picture bytes, and returns the
  // new frame's index.
  ASSERT_EQ(tag.AddPicture(QString::fromUtf16(c.mime), 3, QString::fromUtf16(c.description),
                           QByteArray("ABC")),
            0);
  // For the first case the size 0x11 = 17 is 1 encoding byte, 11 for "image/jpeg" with its NUL, 1
  // type byte, 1 terminator of the empty description and 3 data bytes.
  const QByteArray frame = Hex(c.frame);
  EXPECT_EQ(TagBytes(tag).mid(10).toHex(' '), frame.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureBytes, testing::ValuesIn(PictureCases));

TEST(ID3Tag, OnePictureAfterTheTextFrames) {
  TID3Tag tag(0x0400, 0, false, true, 3);
  ASSERT_EQ(tag.AddFrame(u"TIT2"_qs, u"t"_qs), 0);
  // An empty picture is refused.
  EXPECT_EQ(tag.AddPicture(u"image/jpeg"_qs, 3, QString(), QByteArray()), -1) << "empty picture";
  const QByteArray big(200, 'p');
  ASSERT_EQ(tag.AddPicture(u"image/jpeg"_qs, 3, QString(), big), 1);
  // Only one picture is taken: a second is refused even with another MIME type.
  EXPECT_EQ(tag.AddPicture(u"image/png"_qs, 3, QString(), QByteArray("x")), -1);
  // Text frames can still be added after the picture and get the next index.
  EXPECT_EQ(tag.AddFrame(u"TXXX.REPLAYGAIN_TRACK_GAIN"_qs, u"-6.52 dB"_qs), 2);
  ASSERT_EQ(tag.Count(), 3);
  EXPECT_EQ(tag.Frame(1).Type, ftPicture);
  EXPECT_EQ(tag.Frame(1).MimeType, u"image/jpeg"_qs);
  EXPECT_EQ(tag.Frame(1).Picture, big);
  const QByteArray bytes = TagBytes(tag);
  // 1 + 11 + 1 + 1 + 200 = 214: sync-safe 00 00 01 56.
  const qsizetype at = bytes.indexOf("APIC");
  ASSERT_GT(at, 0);
  EXPECT_EQ(bytes.mid(at + 4, 4).toHex(' '), Hex("00 00 01 56").toHex(' '));
  // The data starts after the 10-byte frame header and 14 body bytes: encoding, "image/jpeg" with
  // its NUL, the type and the empty description's terminator.
  EXPECT_EQ(bytes.mid(at + 10 + 14, 200), big);
}

TEST(ID3Tag, RefusedWriteRaises) {
  // Padding 1000 makes WriteTo attempt more than the device's 100-byte limit allows, and the
  // refused write must raise TError.
  TID3Tag tag(0x0400, 1000, false, true, 0);
  tag.AddFrame(u"TIT2"_qs, u"a"_qs);
  TRecordingDevice device(100);
  EXPECT_THROW(tag.WriteTo(device), TError);
}

} // namespace
