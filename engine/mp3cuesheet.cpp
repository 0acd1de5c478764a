// The cue sheet for a sheet's MP3 files; see mp3cuesheet.h.
#include "engine/mp3cuesheet.h"

#include "cuesheet/cuesheet.h"
#include "id3/outputfile.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

const QString Mp3CueSheetMark = QStringLiteral("REM COMMENT \"quarrow\"");

namespace {

// Enough to see the mark of a sheet of ours; a larger file is not one.
constexpr std::int64_t kMaxSheetBytes = 1 << 20;

QString Quoted(const QString &value) {
  QString text = value;
  text.replace(u'"', u'\'');
  return u'"' + text + u'"';
}

// "KEYWORD "value"" for each of keywords that values holds, in the order given.
void AddValues(QStringList &lines, const QString &prefix, const QStringList &keywords,
               const TCueValues &values) {
  for (const QString &keyword : keywords)
    if (values.Has(keyword))
      lines << prefix + keyword + u' ' + Quoted(values.Get(keyword));
}

// Whether the file under path is a sheet this program wrote: a regular file, not a link, that
// starts with the mark (after a byte order mark).
bool IsOurSheet(const QString &path) {
  if (QFileInfo(path).isSymLink())
    return false;
  QByteArray bytes;
  if (ReadRegularFile(path, kMaxSheetBytes, bytes) != TRegularFileError::None)
    return false;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  return bytes.startsWith(Mp3CueSheetMark.toUtf8());
}

} // namespace

QString Mp3CueSheetFileName(const TCueSheet &sheet) {
  return QFileInfo(sheet.CueFileName).completeBaseName() + QStringLiteral(".cue");
}

QString Mp3CueSheetText(const TCueSheet &sheet, const QStringList &trackFiles) {
  QStringList lines{Mp3CueSheetMark};
  AddValues(lines, QStringLiteral("REM "), {QStringLiteral("GENRE"), QStringLiteral("DATE")},
            sheet.AlbumValues);
  AddValues(lines, {}, {QStringLiteral("PERFORMER"), QStringLiteral("TITLE")}, sheet.AlbumValues);
  for (int i = 0; i < sheet.Count() && i < trackFiles.size(); ++i) {
    const TCueTrack &track = sheet.Items(i);
    if (track.TrackNo == 0) {
      // A hidden first track's own file: a sheet has no track 00, and a file that holds no
      // track's INDEX 01 is not one a reader takes.
      continue;
    }
    lines << QStringLiteral("FILE ") + Quoted(trackFiles.at(i)) + QStringLiteral(" MP3");
    lines << str::Format(QStringLiteral("  TRACK %02d AUDIO"), {track.TrackNo});
    AddValues(lines, QStringLiteral("    "),
              {QStringLiteral("TITLE"), QStringLiteral("PERFORMER"), QStringLiteral("SONGWRITER")},
              track.Values);
    lines << QStringLiteral("    INDEX 01 00:00:00");
  }
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TLogLine WriteMp3CueSheet(const TCueSheet &sheet, const QString &outputDir,
                          const QStringList &trackFiles, bool plan) {
  const QString target = QDir(outputDir).filePath(Mp3CueSheetFileName(sheet));
  const std::optional<TFileStamp> standing = FileStampOf(target);
  if (standing && !IsOurSheet(target))
    return {str::Format(str::_log_s_Mp3CueNameTaken, {target})};
  if (plan)
    return {str::Format(str::_log_s_Mp3CueWritten, {target})};
  // Ours is replaced only as it was examined; otherwise the name is taken in one step, so a
  // file that appeared meanwhile is never written over.
  TOutputFile out(target, standing ? TReplaceRule::OnlyFile(*standing) : TReplaceRule(false));
  // UTF-8 with its byte order mark, which tells readers the encoding.
  const QByteArray bytes = "\xEF\xBB\xBF" + Mp3CueSheetText(sheet, trackFiles).toUtf8();
  if (!out.Open() || out.Device().write(bytes) != bytes.size() || !out.Commit()) {
    if (out.NameTaken())
      return {str::Format(str::_log_s_Mp3CueNameTaken, {target})};
    return {str::Format(str::_err_s_Mp3CueFailed, {target}), TLogLineKind::Error};
  }
  return {str::Format(str::_log_s_Mp3CueWritten, {target})};
}
