// Reading the per-track values of EAC, XLD and whipper logs.
#include "crc/riplogtracks.h"

#include "crc/riplog.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A YAML scalar without its quotes: whipper quotes a checksum made of digits only.
QString Unquoted(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') &&
      text.back() == text.front())
    text = text.mid(1, text.size() - 2);
  return text;
}

bool ValidTrackNo(int n) {
  return n >= 1 && n <= 99;
}

// A later value for a track replaces an earlier one; what the later log does not say stays.
void Merge(TRipLogTrack &into, const TRipLogTrack &from) {
  if (from.CopyCrc)
    into.CopyCrc = from.CopyCrc;
  if (from.ArV1)
    into.ArV1 = from.ArV1;
  if (from.ArV2)
    into.ArV2 = from.ArV2;
}

// What the reader of one log's layout gathers.
struct TLogRead {
  std::map<int, TRipLogTrack> Tracks;
  QStringList RangeLines; // outside every track's block
};

void Put(TLogRead &result, int trackNo, const TRipLogTrack &values) {
  if (!ValidTrackNo(trackNo) || values.IsEmpty())
    return;
  Merge(result.Tracks[trackNo], values);
}

// ---- EAC ------------------------------------------------------------------------------------

// The captions of a Copy CRC and of a test run's CRC in the languages EAC's logs come in most.
const QStringList &KnownCopyCaptions() {
  static const QStringList captions{QStringLiteral("Copy CRC"), QString::fromUtf8("コピーCRC"),
                                    QString::fromUtf8("CRC копии")};
  return captions;
}
const QStringList &KnownTestCaptions() {
  static const QStringList captions{QStringLiteral("Test CRC"), QString::fromUtf8("テストCRC"),
                                    QString::fromUtf8("CRC теста")};
  return captions;
}

// "<word> <number>" alone on its line, in any language: the heading of a track's block.
const QRegularExpression &EacHeading() {
  static const QRegularExpression re(QStringLiteral("^([^\\d|:\\[\\]()%]+?)\\s+(\\d{1,2})$"));
  return re;
}
// The same heading with the track's AccurateRip result after it: a line of the summary.
const QRegularExpression &EacSummaryLine() {
  static const QRegularExpression re(
      QStringLiteral("^([^\\d|:\\[\\]()%]+?)\\s+(\\d{1,2})\\s+(\\S.*)$"));
  return re;
}
// "(confidence 5)  [ABCD1234]", then ", AccurateRip returned [EF012345]" when the database holds
// another checksum, then "(AR v2)" from the versions that know v2; the words in any language.
const QRegularExpression &EacArResult() {
  static const QRegularExpression re(
      QStringLiteral("\\((?:[^()]*\\D)?(\\d+)\\)\\s*\\[([0-9A-Fa-f]{8})\\]"
                     "(?:[^\\[\\]]*\\[([0-9A-Fa-f]{8})\\])?(?:\\s*\\(AR v([12])\\))?\\s*$"));
  return re;
}
// "<caption> XXXXXXXX" where the caption holds "CRC".
const QRegularExpression &EacCrcLine() {
  static const QRegularExpression re(
      QStringLiteral("^([^\\[\\]]*CRC[^\\[\\]]*?)\\s+([0-9A-Fa-f]{8})$"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

bool SetEacAr(TRipLogTrack &track, const QString &text) {
  const QRegularExpressionMatch m = EacArResult().match(text);
  if (!m.hasMatch())
    return false;
  TRipLogArValue value;
  value.Checksum = m.captured(2).toUInt(nullptr, 16);
  // A second checksum is the database's: the rip was not confirmed, its confidence is another's.
  if (m.captured(3).isEmpty())
    value.Confidence = m.captured(1).toInt();
  if (m.captured(4) == u"2")
    track.ArV2 = value;
  else
    track.ArV1 = value;
  return true;
}

bool HasAny(const QString &text, const QStringList &captions) {
  for (const QString &caption : captions) {
    if (!caption.isEmpty() && text.contains(caption))
      return true;
  }
  return false;
}

struct TEacBlock {
  int TrackNo = 0;
  TRipLogTrack Values;
  std::vector<std::pair<QString, std::uint32_t>> CrcLines; // caption, value
};

void EndEacBlock(TLogRead &result, TEacBlock &block, const QStringList &copyCaptions) {
  if (block.TrackNo == 0)
    return;
  std::optional<std::uint32_t> copy;
  for (const auto &[caption, value] : block.CrcLines) {
    if (HasAny(caption, copyCaptions) || HasAny(caption, KnownCopyCaptions()))
      copy = value;
  }
  if (!copy) {
    for (const auto &[caption, value] : block.CrcLines) {
      if (!HasAny(caption, KnownTestCaptions()))
        copy = value;
    }
  }
  block.Values.CopyCrc = copy;
  Put(result, block.TrackNo, block.Values);
  block = TEacBlock();
}

bool IsEacLogBoundary(const QString &t) {
  static const QRegularExpression rule(QStringLiteral("^[-=]{5,}$"));
  return t.startsWith(QLatin1String("Exact Audio Copy")) || rule.match(t).hasMatch();
}

void ReadEac(TLogRead &result, const QStringList &lines, const QStringList &copyCaptions) {
  TEacBlock block;
  for (const QString &line : lines) {
    const QString t = line.trimmed();
    if (t.isEmpty())
      continue;
    // A table (the TOC, a database's answer) ends a block too: so the title line above the
    // TOC, "Album 42", never makes the range's CRC below it a track's.
    if (IsEacLogBoundary(t) || t.contains(u'|')) {
      EndEacBlock(result, block, copyCaptions);
      continue;
    }
    if (const QRegularExpressionMatch m = EacHeading().match(t); m.hasMatch()) {
      EndEacBlock(result, block, copyCaptions);
      block.TrackNo = m.captured(2).toInt();
      continue;
    }
    if (const QRegularExpressionMatch m = EacSummaryLine().match(t); m.hasMatch()) {
      TRipLogTrack values;
      if (SetEacAr(values, m.captured(3))) {
        EndEacBlock(result, block, copyCaptions);
        Put(result, m.captured(2).toInt(), values);
        continue;
      }
    }
    if (block.TrackNo == 0) {
      result.RangeLines.append(line);
      continue;
    }
    if (SetEacAr(block.Values, t))
      continue;
    if (const QRegularExpressionMatch m = EacCrcLine().match(t); m.hasMatch())
      block.CrcLines.emplace_back(m.captured(1), m.captured(2).toUInt(nullptr, 16));
  }
  EndEacBlock(result, block, copyCaptions);
}

// ---- XLD ------------------------------------------------------------------------------------

void ReadXld(TLogRead &result, const QStringList &lines) {
  static const QRegularExpression heading(QStringLiteral("^Track (\\d{1,2})$"));
  static const QRegularExpression accurate(QStringLiteral(
      "Accurately ripped \\((v1\\+v2|v1|v2), confidence (\\d+)(?:\\+(\\d+))?/\\d+\\)"));
  int trackNo = 0;
  TRipLogTrack values;
  std::optional<int> confV1;
  std::optional<int> confV2;
  const auto end = [&] {
    if (values.ArV1 && confV1)
      values.ArV1->Confidence = confV1;
    if (values.ArV2 && confV2)
      values.ArV2->Confidence = confV2;
    Put(result, trackNo, values);
    values = TRipLogTrack();
    confV1.reset();
    confV2.reset();
    trackNo = 0;
  };
  for (const QString &line : lines) {
    const QString t = line.trimmed();
    if (const QRegularExpressionMatch m = heading.match(t); m.hasMatch()) {
      end();
      trackNo = m.captured(1).toInt();
      continue;
    }
    if (t.isEmpty())
      continue;
    if (trackNo != 0 && !line.front().isSpace()) {
      // Another section at the left margin ends the track's block.
      end();
    }
    if (trackNo == 0) {
      result.RangeLines.append(line);
      continue;
    }
    if (const QRegularExpressionMatch m = accurate.match(t); m.hasMatch()) {
      const QString versions = m.captured(1);
      if (versions == u"v1+v2") {
        confV1 = m.captured(2).toInt();
        if (!m.captured(3).isEmpty())
          confV2 = m.captured(3).toInt();
      } else if (versions == u"v1") {
        confV1 = m.captured(2).toInt();
      } else {
        confV2 = m.captured(2).toInt();
      }
      continue;
    }
    const qsizetype colon = t.indexOf(u':');
    if (colon < 0)
      continue;
    const QString key = t.left(colon).trimmed();
    const std::optional<std::uint32_t> value = ParseEightHexDigits(t.mid(colon + 1).trimmed());
    if (!value)
      continue;
    if (key == u"CRC32 hash")
      values.CopyCrc = value;
    else if (key == u"AccurateRip v1 signature")
      values.ArV1 = TRipLogArValue{*value, std::nullopt};
    else if (key == u"AccurateRip v2 signature")
      values.ArV2 = TRipLogArValue{*value, std::nullopt};
  }
  end();
}

// ---- whipper --------------------------------------------------------------------------------

qsizetype Indent(const QString &line) {
  qsizetype i = 0;
  while (i < line.size() && line.at(i) == u' ')
    ++i;
  return i;
}

void ReadWhipper(TLogRead &result, const QStringList &lines) {
  static const QRegularExpression trackKey(QStringLiteral("^(\\d{1,2}):$"));
  bool inTracks = false;
  int trackNo = 0;
  TRipLogTrack values;
  int arVersion = 0; // the AccurateRip section being read
  std::optional<std::uint32_t> local;
  std::optional<std::uint32_t> remote;
  std::optional<int> confidence;
  const auto endAr = [&] {
    if (arVersion != 0 && local) {
      TRipLogArValue value{*local, std::nullopt};
      if (remote && *remote == *local)
        value.Confidence = confidence;
      (arVersion == 1 ? values.ArV1 : values.ArV2) = value;
    }
    arVersion = 0;
    local.reset();
    remote.reset();
    confidence.reset();
  };
  const auto endTrack = [&] {
    endAr();
    Put(result, trackNo, values);
    values = TRipLogTrack();
    trackNo = 0;
  };
  for (const QString &line : lines) {
    const QString t = line.trimmed();
    if (t.isEmpty())
      continue;
    const qsizetype indent = Indent(line);
    if (indent == 0) {
      endTrack();
      inTracks = t == u"Tracks:";
      continue;
    }
    if (!inTracks) {
      result.RangeLines.append(line);
      continue;
    }
    if (indent == 2) {
      endTrack();
      if (const QRegularExpressionMatch m = trackKey.match(t); m.hasMatch())
        trackNo = m.captured(1).toInt();
      continue;
    }
    if (trackNo == 0)
      continue;
    const qsizetype colon = t.indexOf(u':');
    if (colon < 0)
      continue;
    const QString key = t.left(colon).trimmed();
    const QString text = Unquoted(t.mid(colon + 1));
    if (indent == 4) {
      endAr();
      if (key == u"Copy CRC")
        values.CopyCrc = ParseEightHexDigits(text);
      else if (key == u"AccurateRip v1")
        arVersion = 1;
      else if (key == u"AccurateRip v2")
        arVersion = 2;
      continue;
    }
    if (arVersion == 0)
      continue;
    if (key == u"Local CRC")
      local = ParseEightHexDigits(text);
    else if (key == u"Remote CRC")
      remote = ParseEightHexDigits(text);
    else if (key == u"Confidence") {
      bool ok = false;
      const int n = text.toInt(&ok);
      if (ok)
        confidence = n;
    }
  }
  endTrack();
}

// ---- several logs, tables of contents, the sheet ------------------------------------------

// The first line of a log of EAC, XLD or whipper.
bool StartsLog(const QString &t) {
  return t.startsWith(QLatin1String("Exact Audio Copy V")) ||
         t.startsWith(QLatin1String("X Lossless Decoder version")) ||
         t.startsWith(QLatin1String("Log created by: whipper"));
}

// The file's lines cut before each log's first line; what stands before the first belongs to it.
std::vector<QStringList> SplitLogs(const QStringList &lines) {
  std::vector<QStringList> parts;
  bool started = false;
  for (const QString &line : lines) {
    if (StartsLog(line.trimmed())) {
      if (started)
        parts.emplace_back();
      started = true;
    }
    if (parts.empty())
      parts.emplace_back();
    parts.back().append(line);
  }
  return parts;
}

void PutToc(std::map<int, std::uint32_t> &toc, int trackNo, std::uint64_t first,
            std::uint64_t last) {
  if (ValidTrackNo(trackNo) && last >= first && last - first < 100u * 60 * 75)
    toc[trackNo] = static_cast<std::uint32_t>(last - first + 1);
}

// EAC's and XLD's table: "track | start | length | start sector | end sector".
std::map<int, std::uint32_t> ReadTableToc(const QStringList &lines) {
  static const QRegularExpression row(
      QStringLiteral("^(\\d{1,2})\\s*\\|\\s*[\\d:.]+\\s*\\|\\s*[\\d:.]+\\s*\\|\\s*(\\d{1,7})\\s*\\|"
                     "\\s*(\\d{1,7})$"));
  std::map<int, std::uint32_t> toc;
  for (const QString &line : lines) {
    if (const QRegularExpressionMatch m = row.match(line.trimmed()); m.hasMatch())
      PutToc(toc, m.captured(1).toInt(), m.captured(2).toULongLong(), m.captured(3).toULongLong());
  }
  return toc;
}

// whipper's "TOC:" section: per track "Start sector:" and "End sector:".
std::map<int, std::uint32_t> ReadWhipperToc(const QStringList &lines) {
  static const QRegularExpression trackKey(QStringLiteral("^(\\d{1,2}):$"));
  std::map<int, std::uint32_t> toc;
  bool inToc = false;
  int trackNo = 0;
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> last;
  const auto end = [&] {
    if (first && last)
      PutToc(toc, trackNo, *first, *last);
    trackNo = 0;
    first.reset();
    last.reset();
  };
  for (const QString &line : lines) {
    const QString t = line.trimmed();
    if (t.isEmpty())
      continue;
    const qsizetype indent = Indent(line);
    if (indent == 0) {
      end();
      inToc = t == u"TOC:";
      continue;
    }
    if (!inToc)
      continue;
    if (indent == 2) {
      end();
      if (const QRegularExpressionMatch m = trackKey.match(t); m.hasMatch())
        trackNo = m.captured(1).toInt();
      continue;
    }
    bool ok = false;
    if (t.startsWith(QLatin1String("Start sector:"))) {
      const std::uint64_t n = Unquoted(t.mid(13)).toULongLong(&ok);
      if (ok)
        first = n;
    } else if (t.startsWith(QLatin1String("End sector:"))) {
      const std::uint64_t n = Unquoted(t.mid(11)).toULongLong(&ok);
      if (ok)
        last = n;
    }
  }
  end();
  return toc;
}

// How well a disc's table of contents fits the sheet's tracks: none when it does not, else the
// number of tracks of the same length. It fits when it lists the sheet's track numbers and no
// more (but for a data track after the last, as an enhanced CD has) and at least half of the
// tracks before the sheet's last have their length in it, at least one: the last track's length
// is the audio file's, which a damaged image changes, and a rip that left the gaps out shortens
// the tracks that have one.
std::optional<int> FitScore(const std::map<int, std::uint32_t> &toc,
                            const std::vector<TRipLogSheetTrack> &sheet) {
  if (toc.empty() || sheet.empty())
    return std::nullopt;
  if (toc.size() < sheet.size())
    return std::nullopt;
  int highest = 0;
  for (const TRipLogSheetTrack &track : sheet) {
    if (toc.find(track.TrackNo) == toc.end())
      return std::nullopt;
    highest = std::max(highest, track.TrackNo);
  }
  const std::size_t extra = toc.size() - sheet.size();
  if (extra > 1 || (extra == 1 && toc.rbegin()->first <= highest))
    return std::nullopt;
  int same = 0;
  int sameBeforeLast = 0;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (toc.at(sheet[i].TrackNo) != sheet[i].Sectors)
      continue;
    ++same;
    if (i + 1 < sheet.size())
      ++sameBeforeLast;
  }
  const int beforeLast = static_cast<int>(sheet.size()) - 1;
  if (beforeLast > 0 && (sameBeforeLast == 0 || sameBeforeLast * 2 < beforeLast))
    return std::nullopt;
  return same;
}

} // namespace

TRipLogKind RipLogKindOf(const QStringList &lines) {
  for (const QString &line : lines) {
    const QString t = line.trimmed();
    if (t.isEmpty())
      continue;
    if (t.startsWith(QLatin1String("Log created by: whipper")))
      return TRipLogKind::Whipper;
    if (t.startsWith(QLatin1String("X Lossless Decoder")) ||
        t.startsWith(QLatin1String("XLD extraction logfile")))
      return TRipLogKind::XLD;
    if (t.startsWith(QLatin1String("Exact Audio Copy")) || t.startsWith(QLatin1String("EAC ")))
      return TRipLogKind::EAC;
    break;
  }
  // Some EAC logs start with a line of their own; look further for the program's name.
  for (const QString &line : lines) {
    if (line.contains(QLatin1String("Exact Audio Copy")))
      return TRipLogKind::EAC;
  }
  return TRipLogKind::Unknown;
}

std::vector<TRipLog> ReadRipLogs(const QStringList &lines, const QStringList &copyCrcCaptions) {
  std::vector<TRipLog> logs;
  for (const QStringList &part : SplitLogs(lines)) {
    TRipLog log;
    log.Kind = RipLogKindOf(part);
    TLogRead read;
    switch (log.Kind) {
    case TRipLogKind::Whipper:
      ReadWhipper(read, part);
      break;
    case TRipLogKind::XLD:
      ReadXld(read, part);
      break;
    case TRipLogKind::EAC:
    case TRipLogKind::Unknown:
      // A log of unknown origin is read by EAC's layout, the one other rippers imitate.
      ReadEac(read, part, copyCrcCaptions);
      break;
    }
    log.Tracks = std::move(read.Tracks);
    log.RangeCrc = FindCrcInLines(read.RangeLines, copyCrcCaptions);
    log.TocSectors = log.Kind == TRipLogKind::Whipper ? ReadWhipperToc(part) : ReadTableToc(part);
    logs.push_back(std::move(log));
  }
  return logs;
}

TRipLogTracks ReadRipLogTracks(const QStringList &lines, const QStringList &copyCrcCaptions,
                               const std::vector<TRipLogSheetTrack> &sheet) {
  const std::vector<TRipLog> logs = ReadRipLogs(lines, copyCrcCaptions);
  // The discs in the order of their first logs, each with its logs in the file's order.
  std::vector<std::vector<const TRipLog *>> discs;
  for (const TRipLog &log : logs) {
    auto same = std::find_if(discs.begin(), discs.end(), [&](const auto &disc) {
      return disc.front()->TocSectors == log.TocSectors;
    });
    if (same == discs.end())
      discs.push_back({&log});
    else
      same->push_back(&log);
  }

  TRipLogTracks result;
  result.DiscCount = static_cast<int>(discs.size());
  if (discs.empty())
    return result;
  result.Kind = discs.front().front()->Kind;
  std::size_t chosen = 0;
  if (discs.size() > 1) {
    std::optional<int> best;
    int atBest = 0;
    for (std::size_t i = 0; i < discs.size(); ++i) {
      const std::optional<int> score = FitScore(discs[i].front()->TocSectors, sheet);
      if (!score)
        continue;
      if (!best || *score > *best) {
        best = score;
        atBest = 1;
        chosen = i;
      } else if (*score == *best) {
        ++atBest;
      }
    }
    if (!best) {
      result.Choice = TRipLogChoice::NoneFits;
      return result;
    }
    if (atBest > 1) {
      result.Choice = TRipLogChoice::Ambiguous;
      return result;
    }
    result.Choice = TRipLogChoice::Fitting;
  }
  result.Disc = static_cast<int>(chosen) + 1;
  result.Kind = discs[chosen].front()->Kind;
  for (const TRipLog *log : discs[chosen]) {
    for (const auto &[trackNo, values] : log->Tracks)
      Merge(result.Tracks[trackNo], values);
    if (log->RangeCrc)
      result.RangeCrc = log->RangeCrc;
  }
  return result;
}

bool TRipLogTracks::HasTrackCopyCrc() const {
  return std::any_of(Tracks.begin(), Tracks.end(),
                     [](const auto &track) { return track.second.CopyCrc.has_value(); });
}

std::optional<TRipLogTracks> FindRipLogTracks(const QString &cueFileName, const QString &crcCaption,
                                              const std::vector<TRipLogSheetTrack> &sheet) {
  QStringList lines;
  const QString logPath = LoadRipLog(cueFileName, lines);
  if (logPath.isEmpty())
    return std::nullopt;
  TRipLogTracks result = ReadRipLogTracks(lines, SplitCrcCaption(crcCaption), sheet);
  result.LogPath = logPath;
  return result;
}

QString RipLogChoiceText(const TRipLogTracks &log) {
  switch (log.Choice) {
  case TRipLogChoice::OneDisc:
    break;
  case TRipLogChoice::Fitting:
    return str::Format(str::_log_sdd_RipLogDiscChosen, {log.LogPath, log.DiscCount, log.Disc});
  case TRipLogChoice::NoneFits:
    return str::Format(str::_log_sd_RipLogNoDiscFits, {log.LogPath, log.DiscCount});
  case TRipLogChoice::Ambiguous:
    return str::Format(str::_log_sd_RipLogDiscsAmbiguous, {log.LogPath, log.DiscCount});
  }
  return QString();
}

QString RipLogKindName(TRipLogKind kind) {
  switch (kind) {
  case TRipLogKind::EAC:
    return QStringLiteral("EAC");
  case TRipLogKind::XLD:
    return QStringLiteral("XLD");
  case TRipLogKind::Whipper:
    return QStringLiteral("whipper");
  case TRipLogKind::Unknown:
    break;
  }
  return QString();
}
