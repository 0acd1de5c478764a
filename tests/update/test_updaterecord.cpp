// The update record's frame: its layout, read back unchanged, and what is refused as not ours.
#include "update/updaterecord.h"

#include "id3/id3tag.h"
#include "update/recordwriter.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The second source holds a negative second field and a fourth field above 32 bits, and AudioBytes
// needs more than 32 bits. The round trip thus covers signed values and the full width of the
// 8-byte fields.
TUpdateRecord Sample() {
  TUpdateRecord r;
  r.PcmDigest = QCryptographicHash::hash("pcm", QCryptographicHash::Sha256);
  r.SettingsDigest = QCryptographicHash::hash("settings", QCryptographicHash::Sha256);
  r.Sources = {{123456789012ULL, 1700000000123LL, 0, 44100}, {42, -5, 88200, 0x1'0000'0001ULL}};
  r.AudioBytes = 0x1'2345'6789ULL;
  r.AudioTailCrc = 0xDEADBEEF;
  return r;
}

} // namespace

// Every value is small and distinct, so each byte of the frame can be placed by hand.
TEST(UpdateRecord, LayoutOfTheFrame) {
  TUpdateRecord r;
  r.PcmDigest = QByteArray(32, '\x11');
  r.SettingsDigest = QByteArray(32, '\x22');
  r.Sources = {{0x0102, 0x0304, 0x05, 0x06}};
  r.AudioBytes = 0x0708;
  r.AudioTailCrc = 0x090A0B0C;
  // The owner name (21 characters), its NUL, the four magic bytes and the layout byte 1 make 27
  // bytes. The length is passed because the literal holds a NUL, where the plain char constructor
  // would stop.
  QByteArray expected("quarrow/update-record\0QRWU\x01", 27);
  expected += QByteArray(32, '\x11') + QByteArray(32, '\x22');
  // Then come a 2-byte source count (1), the source's four fields as 8 bytes each, AudioBytes as 8
  // bytes and the tail CRC as 4. All are little-endian, so 0x0102 is written 02 01.
  expected += QByteArray::fromHex("0100"
                                  "0201000000000000"
                                  "0403000000000000"
                                  "0500000000000000"
                                  "0600000000000000"
                                  "0807000000000000"
                                  "0C0B0A09");
  // Comparing spaced hex makes a failure show which byte differs.
  EXPECT_EQ(EncodeUpdateRecordFrame(r).toHex(' '), expected.toHex(' '));
}

TEST(UpdateRecord, ReadsBackWhatItWrote) {
  const TUpdateRecord r = Sample();
  const std::optional<TUpdateRecord> back = DecodeUpdateRecordFrame(EncodeUpdateRecordFrame(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == r);
  // A record with no sources still encodes to a frame that decodes, with an empty source list.
  TUpdateRecord none;
  none.PcmDigest = QByteArray(32, 'a');
  none.SettingsDigest = QByteArray(32, 'b');
  const auto empty = DecodeUpdateRecordFrame(EncodeUpdateRecordFrame(none));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->Sources.empty());
}

TEST(UpdateRecord, RefusesWhatIsNotARecordOfOurs) {
  const QByteArray good = EncodeUpdateRecordFrame(Sample());
  // ownerEnd is 21, the length of the owner name. The magic starts at ownerEnd + 1 and the layout
  // byte is at ownerEnd + 5.
  const qsizetype ownerEnd = good.indexOf('\0');
  QByteArray otherOwner = good;
  // Puts a shorter owner name in place of ours and keeps everything after it.
  otherOwner.replace(0, ownerEnd, "someone/else");
  QByteArray badMagic = good;
  badMagic[ownerEnd + 1] = 'X';
  QByteArray laterLayout = good;
  laterLayout[ownerEnd + 5] = 2;
  QByteArray tooManySources = good;
  // ownerEnd + 6 + 64 is the low byte of the source count, after both 32-byte digests. 3 claims
  // one source more than the two the body holds.
  tooManySources[ownerEnd + 6 + 64] = 3;
  const struct {
    const char *what;
    QByteArray body;
  } cases[] = {
      {"empty", QByteArray()},
      {"owner without its end", QByteArray("quarrow/update-record")},
      {"other owner", otherOwner},
      {"prefix of our owner", QByteArray("quarrow/update\0QRWU\x01", 20)},
      {"bad magic", badMagic},
      {"later layout", laterLayout},
      {"cut short", good.chopped(1)},
      {"a byte too many", good + '\0'},
      {"more sources than it holds", tooManySources},
  };
  // Each body must be refused: only our full owner name, the magic, layout 1 and a length that
  // fits the counted sources exactly pass. Even one byte short or one byte over is refused.
  for (const auto &c : cases) {
    EXPECT_FALSE(DecodeUpdateRecordFrame(c.body).has_value()) << c.what;
  }
}

// The settings digest tells apart what it covers, also where a plain concatenation would not.
TEST(UpdateRecord, SettingsDigestCoversOptionsAndTagBytes) {
  // The digest is 32 bytes and the same for the same inputs. "-V 2I" with "D3tag" joins to the
  // same characters as "-V 2" with "ID3tag", yet the two digests must differ, and empty tag bytes
  // must change it too.
  const QByteArray base = UpdateSettingsDigest(u"-V 2"_qs, "ID3tag");
  EXPECT_EQ(base.size(), 32);
  EXPECT_EQ(base, UpdateSettingsDigest(u"-V 2"_qs, "ID3tag"));
  EXPECT_NE(base, UpdateSettingsDigest(u"-V 3"_qs, "ID3tag"));
  EXPECT_NE(base, UpdateSettingsDigest(u"-V 2"_qs, "ID3taG"));
  EXPECT_NE(base, UpdateSettingsDigest(u"-V 2I"_qs, "D3tag"));
  EXPECT_NE(base, UpdateSettingsDigest(u"-V 2"_qs, QByteArray()));
}

// The record goes after the text frames, is not one of the frames the log lists, and the tag's
// size counts it.
TEST(UpdateRecord, FrameInTheTag) {
  TID3Tag tag(0x0300, 4, false, true, 0);
  tag.AddFrame(u"TIT2"_qs, u"ab"_qs);
  const QByteArray without = ID3TagBytes(tag);
  AddUpdateRecordFrame(tag, Sample());
  // Count still reports only the text frame; the record frame is not among the frames it counts.
  EXPECT_EQ(tag.Count(), 1);
  const QByteArray with = ID3TagBytes(tag);
  const QByteArray body = EncodeUpdateRecordFrame(Sample());
  // The record adds a 10-byte frame header and its body, and nothing else.
  ASSERT_EQ(with.size(), without.size() + 10 + body.size());
  // Between the 10-byte tag header, whose size field changes, and the last four bytes of the
  // smaller tag, both tags hold the same bytes. The record therefore comes after the text frame.
  EXPECT_EQ(with.mid(10, without.size() - 14), without.mid(10, without.size() - 14));
  // The record frame starts where the last four bytes of the smaller tag stood.
  const qsizetype frame = without.size() - 4;
  EXPECT_EQ(with.mid(frame, 4), "PRIV");
  const auto size = static_cast<std::uint32_t>(body.size());
  // The frame's size field holds the body length as four big-endian bytes.
  EXPECT_EQ(with.mid(frame + 4, 4),
            QByteArray::fromHex(QByteArray::number(size, 16).rightJustified(8, '0')));
  EXPECT_EQ(with.mid(frame + 10, body.size()), body);
  // The tag with the record still ends in four zero bytes.
  EXPECT_EQ(with.right(4), QByteArray(4, '\0'));
}
