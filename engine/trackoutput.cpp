// Track file paths, tags and tag log lines; see trackoutput.h.
#include "engine/trackoutput.h"

#include "engine/runsettings.h"

#include "cuesheet/cuesheet.h"
#include "engine/sheetcover.h"
#include "id3/id3tag.h"
#include "id3/tagname.h"
#include "id3/tagsettings.h"
#include "macros/quoting.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/buildid3tag.h"
#include "naming/filename.h"

// The name comes from the OutputFileName template filled in the track's own macro scope.
// MakeMP3Path joins it to targetDir and decides any numbering through taken. shortened goes
// through to it unchanged.
QString TrackMP3Path(const TRunSettings &settings, const TCueSheet &sheet, const TCueTrack &track,
                     const QString &targetDir, const TPathTaken &taken, bool *shortened) {
  const TFileNameSettings &names = settings.FileNames;
  const QString name = MakeTrackFileName(names.OutputFileName, sheet.MacroScope(&track),
                                         track.TrackNo, names.CharMap);
  return MakeMP3Path(targetDir, name, names.AddSuffixOnExistFile, taken, shortened);
}

// The tag's options come from the Tag settings before any frame exists. BuildID3Tag then fills
// that tag from the global list and the track's macro and tag scopes, as TagBuild says.
std::unique_ptr<TID3Tag> MakeTrackID3Tag(const TRunSettings &settings,
                                         const TSimpleID3TagList *globalList,
                                         const TCueSheet &sheet, const TCueTrack &track) {
  auto tag = std::make_unique<TID3Tag>(ID3TagOptionsFromSettings(settings.Tag));
  BuildID3Tag(globalList, sheet.MacroScope(&track), sheet.ID3TagScope(&track), settings.TagBuild,
              *tag);
  return tag;
}

// Frames are visited in tag order, so the lines keep the frames' order. A tag with no DateKept
// frame gives an empty list.
QStringList ID3TagDateKeptLines(const TID3Tag &tag) {
  QStringList lines;
  for (int i = 0; i < tag.Count(); ++i) {
    const TID3TagInfo &frame = tag.Frame(i);
    if (frame.DateKept)
      lines << str::Format(str::_log_ss_TagDateKept, {frame.ID, EscapeForDisplay(frame.Text)});
  }
  return lines;
}

QString ID3TagFrameLogLine(const TID3TagInfo &frame) {
  // A picture frame's line shows no text or description: a blank mark, its ID, and its MIME type
  // with the picture's byte size.
  if (frame.Type == ftPicture) {
    return str::Format(
        str::_log_css_TagInfo,
        {QChar(u' '), frame.ID, PictureFrameLogText(frame.MimeType, frame.Picture.size())});
  }
  // An ID "TXXX" with description "X" shows as "TXXX.X"; an empty description leaves the bare ID.
  QString name = frame.ID;
  if (!frame.Description.isEmpty()) {
    name += u'.' + frame.Description;
  }
  return str::Format(str::_log_css_TagInfo, {frame.Latin1 ? QChar(u'@') : QChar(u' '), name,
                                             EscapeForDisplay(frame.Text)});
}
