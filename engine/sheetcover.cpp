// A cue sheet's cover picture: search, log lines, tag frame and copy; see sheetcover.h.
#include "engine/sheetcover.h"

#include "cuesheet/cuesheet.h"
#include "engine/trackinput.h"
#include "id3/id3tag.h"
#include "id3/outputfile.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr std::uint8_t FrontCover = 3;
}

TCoverChoice FindSheetCover(const TCueSheet &sheet, const TCoverSettings &settings) {
  TCoverSearch search;
  search.CueFileName = sheet.CueFileName;
  for (const QString &file : SheetAudioFiles(sheet))
    search.AudioFileNames << file;
  if (search.AudioFileNames.isEmpty() && !sheet.AudioFileName.isEmpty())
    search.AudioFileNames << sheet.AudioFileName;
  search.RemCover = sheet.CoverFileName;
  return FindCoverPicture(search, settings);
}

QStringList CoverLogLines(const TCoverChoice &choice) {
  QStringList lines = choice.Skipped;
  const TCoverPicture &p = choice.Picture;
  if (p.IsNull()) {
    lines << str::Format(str::_log_s_CoverNone, {choice.NoneReason});
  } else if (p.Scaled) {
    lines << str::Format(str::_log_sddddd_CoverScaled,
                         {choice.Source, p.OriginalSize.width(), p.OriginalSize.height(),
                          p.Size.width(), p.Size.height(), static_cast<qint64>(p.Bytes.size())});
  } else if (p.TrailingBytes > 0) {
    lines << str::Format(str::_log_sdddd_CoverTrimmed,
                         {choice.Source, p.Size.width(), p.Size.height(),
                          static_cast<qint64>(p.TrailingBytes),
                          static_cast<qint64>(p.Bytes.size())});
  } else {
    lines << str::Format(
        str::_log_sddd_CoverChosen,
        {choice.Source, p.Size.width(), p.Size.height(), static_cast<qint64>(p.Bytes.size())});
  }
  return lines;
}

void AddCoverFrame(TID3Tag &tag, const TCoverChoice &choice) {
  if (!choice.Picture.IsNull())
    tag.AddPicture(choice.Picture.MimeType, FrontCover, QString(), choice.Picture.Bytes);
}

QString ReplayGainPlanLine(int mode) {
  if (mode <= 0)
    return {};
  return str::Format(str::_log_s_ReplayGainPlanned,
                     {mode == 1 ? str::_txt_ReplayGainTrack : str::_txt_ReplayGainAlbum});
}

QString PictureFrameLogText(const QString &mimeType, qsizetype bytes) {
  return str::Format(str::_fmt_sd_PictureFrame, {mimeType, static_cast<qint64>(bytes)});
}

namespace {
// The line for a name that is taken: the same picture stands there already, or another file.
QString CopyLeftAlone(const QString &target, const QByteArray &picture) {
  // Whatever stands there is read no further than one byte past the picture's size.
  QByteArray existing;
  const bool same = ReadRegularFile(target, picture.size(), existing) == TRegularFileError::None &&
                    existing == picture;
  return str::Format(same ? str::_log_s_CoverCopySame : str::_log_s_CoverCopyExists, {target});
}
} // namespace

TLogLine CopyCoverPicture(const TCoverChoice &choice, const QString &outputDir, bool plan) {
  const QString target = QDir(outputDir).filePath(choice.Picture.CopyFileName());
  const QFileInfo info(target);
  if (info.exists() || info.isSymLink())
    return {CopyLeftAlone(target, choice.Picture.Original)};
  if (plan)
    return {str::Format(str::_log_s_CoverCopied, {target})};
  // The name is checked and taken in one step: a file that appeared there meanwhile (another
  // album written into the same folder) is never replaced.
  TOutputFile out(target, false);
  if (!out.Open() ||
      out.Device().write(choice.Picture.Original) != choice.Picture.Original.size() ||
      !out.Commit()) {
    if (out.NameTaken())
      return {CopyLeftAlone(target, choice.Picture.Original)};
    return {str::Format(str::_err_s_CoverCopyFailed, {target}), TLogLineKind::Error};
  }
  return {str::Format(str::_log_s_CoverCopied, {target})};
}
