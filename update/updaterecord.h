// TUpdateRecord: what made an MP3 file, kept inside it so that an update run can tell whether the
// file is still what the run would make. It travels in an ID3v2 PRIV frame whose owner is
// UpdateRecordOwner: a private frame is binary (no text encoding setting changes its bytes), is
// shown by no player, and cannot collide with a TXXX frame the user defines.
//
// The frame's data, all numbers little-endian:
//   "QRWU" magic, u8 layout version (1)
//   32 bytes  SHA-256 of the track's PCM as the encoder got it (PcmDigest)
//   32 bytes  SHA-256 of the settings that shape the file (SettingsDigest)
//   u16       number of sources, then per source: u64 file size, i64 modification time (ms since
//             the epoch, UTC), u64 first frame, u64 frame count
//   u64       bytes of audio after the tag, u32 CRC-32 of its last AudioTailBytes bytes
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The owner identifier of the PRIV frame (ISO-8859-1, written with its terminating NUL).
inline constexpr char UpdateRecordOwner[] = "quarrow/update-record";
// How much of the audio's end the record's CRC covers.
inline constexpr std::int64_t AudioTailBytes = 4096;

// One piece of audio a track was read from: the file's size and time as they were, and the
// frames of it that the track took.
struct TUpdateSource {
  std::uint64_t Size = 0;
  std::int64_t ModifiedMs = 0;
  std::uint64_t Start = 0;
  std::uint64_t Frames = 0;
  bool operator==(const TUpdateSource &) const = default;
};

struct TUpdateRecord {
  QByteArray PcmDigest;      // 32 bytes
  QByteArray SettingsDigest; // 32 bytes
  std::vector<TUpdateSource> Sources;
  std::uint64_t AudioBytes = 0;
  std::uint32_t AudioTailCrc = 0;
  bool operator==(const TUpdateRecord &) const = default;
};

// The PRIV frame's body: owner, NUL, data.
QByteArray EncodeUpdateRecordFrame(const TUpdateRecord &record);
// The record of a PRIV frame's body; none when the owner is not ours or the data is not a
// record of a layout this program knows.
std::optional<TUpdateRecord> DecodeUpdateRecordFrame(const QByteArray &body);

// The digest of the settings that shape a track's file: the encoder's options (its command line
// without the program and the file names) and the bytes of the tag written in front of the
// audio (its version, encoding, padding and every frame; empty when no tag is written).
QByteArray UpdateSettingsDigest(const QString &encoderOptions, const QByteArray &tagBytes);

// The CRC-32 of the last AudioTailBytes bytes of data (all of it when shorter).
std::uint32_t AudioTailCrc(const QByteArray &tail);

// The source of one piece of a track: fileName's size and modification time now. None when the
// file cannot be examined.
std::optional<TUpdateSource> CurrentUpdateSource(const QString &fileName, std::uint64_t start,
                                                 std::uint64_t frames);
