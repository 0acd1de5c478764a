// What a rip log says about each track: its Copy CRC and its AccurateRip v1 and v2 checksums,
// with the confidence the database gave, read from the logs of EAC (any language, image or
// track rips, several logs in one file), XLD and whipper.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

// One AccurateRip checksum the log lists for a track: the checksum of the rip itself (not the
// database's when they differ), and the confidence when the log names the rip as accurate.
struct TRipLogArValue {
  std::uint32_t Checksum = 0;
  std::optional<int> Confidence;
};

struct TRipLogTrack {
  std::optional<std::uint32_t> CopyCrc;
  std::optional<TRipLogArValue> ArV1;
  std::optional<TRipLogArValue> ArV2;

  bool IsEmpty() const { return !CopyCrc && !ArV1 && !ArV2; }
};

enum class TRipLogKind { Unknown, EAC, XLD, Whipper };

struct TRipLogTracks {
  QString LogPath;
  TRipLogKind Kind = TRipLogKind::Unknown;
  // By track number (1 to 99); only tracks the log lists a value for.
  std::map<int, TRipLogTrack> Tracks;

  const TRipLogTrack *Find(int trackNo) const {
    const auto it = Tracks.find(trackNo);
    return it == Tracks.end() ? nullptr : &it->second;
  }
};

// The program that wrote the log, told from its lines.
TRipLogKind RipLogKindOf(const QStringList &lines);

// The per-track values of a log's lines. copyCrcCaptions are the captions (the CRC caption
// setting) that name a Copy CRC in an EAC log beside the ones of EAC's own languages; in a track
// block of a language the program does not know, the last "... CRC XXXXXXXX" line is the Copy
// CRC (EAC writes a test run's CRC before it). A value a later log of the same file gives for a
// track replaces the earlier one.
TRipLogTracks ReadRipLogTracks(const QStringList &lines, const QStringList &copyCrcCaptions);

// The per-track values of the log that the CRC check uses for the cue sheet (FindRipLogFile);
// nothing when there is no log. LogPath is set whenever a log was found, also when it lists no
// track. A log that cannot be read throws TError with _err_s_TextFileRead.
std::optional<TRipLogTracks> FindRipLogTracks(const QString &cueFileName,
                                              const QString &crcCaption);

// The name of the program for the dry run's and the log's lines ("EAC", "XLD", "whipper").
QString RipLogKindName(TRipLogKind kind);
