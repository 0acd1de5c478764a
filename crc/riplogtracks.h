// What a rip log says about each track: its Copy CRC and its AccurateRip v1 and v2 checksums,
// with the confidence the database gave, and the CRC of a range rip, read from the logs of EAC
// (any language, image or track rips), XLD and whipper, several logs in one file.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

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

// One log of a rip log file: what one rip of one disc says.
struct TRipLog {
  TRipLogKind Kind = TRipLogKind::Unknown;
  // The length in CD sectors of each track of the disc's table of contents, by track number.
  std::map<int, std::uint32_t> TocSectors;
  std::map<int, TRipLogTrack> Tracks;
  // The CRC of a range rip (the image): the first line outside every track's block on which a
  // caption is followed by eight hexadecimal digits (FindCrcInLines). None in a track rip's log.
  std::optional<std::uint32_t> RangeCrc;
};

// One track of a cue sheet as a disc's table of contents counts it: its number as the sheet
// writes it and its length in CD sectors from its INDEX 01 to the next track's.
struct TRipLogSheetTrack {
  int TrackNo = 0;
  std::uint32_t Sectors = 0;
};

// Which logs of a file the values come from. A file may hold the logs of several discs (EAC
// writes one per disc and people put them together); only one disc's can be the sheet's.
enum class TRipLogChoice {
  OneDisc,   // every log of the file is of one disc
  Fitting,   // of several discs', the one whose tracks fit the sheet
  NoneFits,  // of several discs', none fits the sheet: nothing to compare
  Ambiguous, // of several discs', more than one fits as well: nothing to compare
};

struct TRipLogTracks {
  QString LogPath;
  TRipLogKind Kind = TRipLogKind::Unknown;
  // By track number (1 to 99); only tracks the log lists a value for.
  std::map<int, TRipLogTrack> Tracks;
  // The image's CRC when the log is of a range rip.
  std::optional<std::uint32_t> RangeCrc;
  TRipLogChoice Choice = TRipLogChoice::OneDisc;
  // How many discs the file holds logs of, and which of them (1-based, in the file's order) the
  // values are of; 0 when none is.
  int DiscCount = 0;
  int Disc = 0;

  const TRipLogTrack *Find(int trackNo) const {
    const auto it = Tracks.find(trackNo);
    return it == Tracks.end() ? nullptr : &it->second;
  }
  // Whether the values may be compared with the sheet's audio.
  bool Usable() const {
    return Choice == TRipLogChoice::OneDisc || Choice == TRipLogChoice::Fitting;
  }
  // Whether the log gives a Copy CRC of a track (a track rip's log).
  bool HasTrackCopyCrc() const;
};

// The program that wrote the log, told from its lines.
TRipLogKind RipLogKindOf(const QStringList &lines);

// The logs of a file's lines, in order: a new log starts at each line with which EAC, XLD or
// whipper begins one. copyCrcCaptions are the captions (the CRC caption setting) that name a
// Copy CRC in an EAC log beside the ones of EAC's own languages, and the range's CRC; in a track
// block of a language the program does not know, the last "... CRC XXXXXXXX" line is the Copy
// CRC (EAC writes a test run's CRC before it).
std::vector<TRipLog> ReadRipLogs(const QStringList &lines, const QStringList &copyCrcCaptions);

// The values of the file's logs that belong to the sheet. Logs with the same table of contents
// are of one disc: a value a later one gives for a track replaces the earlier one. When the file
// holds several discs' logs, the disc whose table of contents fits the sheet's tracks (their
// numbers, count and lengths) is taken; without sheet tracks no disc fits.
TRipLogTracks ReadRipLogTracks(const QStringList &lines, const QStringList &copyCrcCaptions,
                               const std::vector<TRipLogSheetTrack> &sheet = {});

// The values of the log that the CRC check uses for the cue sheet (FindRipLogFile), chosen for
// the sheet's tracks as ReadRipLogTracks does; nothing when there is no log. LogPath is set
// whenever a log was found, also when it lists no track. A log that cannot be read throws TError
// with _err_s_TextFileRead.
std::optional<TRipLogTracks> FindRipLogTracks(const QString &cueFileName, const QString &crcCaption,
                                              const std::vector<TRipLogSheetTrack> &sheet = {});

// The line that says which disc's log of a file of several was taken, or why none was; empty
// when the file holds one disc's logs.
QString RipLogChoiceText(const TRipLogTracks &log);

// The name of the program for the dry run's and the log's lines ("EAC", "XLD", "whipper").
QString RipLogKindName(TRipLogKind kind);
