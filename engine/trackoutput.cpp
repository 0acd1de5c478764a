// Track file paths, tags and tag log lines; see trackoutput.h.
#include "engine/trackoutput.h"

#include "cuesheet/cuesheet.h"
#include "id3/id3tag.h"
#include "id3/tagsettings.h"
#include "macros/quoting.h"
#include "messages/format.h"
#include "messages/str.h"
#include "naming/buildid3tag.h"
#include "naming/filename.h"
#include "naming/namingsettings.h"
#include "settings/settings.h"

QString TrackMP3Path(const TCueSheet &sheet, const TCueTrack &track, const QString &targetDir,
                     const TPathTaken &taken, bool *shortened) {
  const TFileNameSettings names = ReadFileNameSettings(Settings());
  const QString name = MakeTrackFileName(names.OutputFileName, sheet.MacroScope(&track),
                                         track.TrackNo, names.CharMap);
  return MakeMP3Path(targetDir, name, names.AddSuffixOnExistFile, taken, shortened);
}

std::unique_ptr<TID3Tag> MakeTrackID3Tag(const TSimpleID3TagList *globalList,
                                         const TCueSheet &sheet, const TCueTrack &track) {
  TID3TagSettings tagSettings;
  TID3TagBuildSettings buildSettings;
  {
    TSettingsReadGuard guard(Settings().Lock());
    const TSettings &s = Settings();
    tagSettings.TagVerMJ = s.TagVerMJ;
    tagSettings.TagVerMNV23 = s.TagVerMNV23;
    tagSettings.TagVerMNV24 = s.TagVerMNV24;
    tagSettings.TagTextCodeV23 = s.TagTextCodeV23;
    tagSettings.TagTextCodeV24 = s.TagTextCodeV24;
    tagSettings.TagTermNull = s.TagTermNull;
    tagSettings.TagPadSize = s.TagPadSize;
    buildSettings.TagNoEmptyTag = s.TagNoEmptyTag;
  }
  auto tag = std::make_unique<TID3Tag>(ID3TagOptionsFromSettings(tagSettings));
  BuildID3Tag(globalList, sheet.MacroScope(&track), sheet.ID3TagScope(&track), buildSettings, *tag);
  return tag;
}

QString ID3TagFrameLogLine(const TID3TagInfo &frame) {
  QString name = frame.ID;
  if (!frame.Description.isEmpty()) {
    name += u'.' + frame.Description;
  }
  return str::Format(str::_log_css_TagInfo, {frame.Latin1 ? QChar(u'@') : QChar(u' '), name,
                                             EscapeForDisplay(frame.Text)});
}
