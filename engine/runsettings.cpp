// The batch's copy of the settings; see runsettings.h.
#include "engine/runsettings.h"

#include "settings/settings.h"

#include <algorithm>

QString TRunSettings::OptionsForLevel(int level) const {
  // Levels are 1-based: with three levels, level 3 reads index 2, while level 0 or 4 gives an
  // empty string.
  if (level < 1 || level > LevelOptions.size()) {
    return QString();
  }
  return LevelOptions.at(level - 1);
}

TRunSettings ReadRunSettings(TSettings &s) {
  TRunSettings r;
  // The guard holds the read lock until return, so every field comes from one state of the
  // settings.
  TSettingsReadGuard guard(s.Lock());
  r.CheckCRC = s.CheckCRC;
  r.CRCType = s.CRCType;
  r.CRCCaption = s.CRCCaption;
  r.ParallelTracks = s.ParallelTracks;
  r.CheckTrackCRC = s.CheckTrackCRC;
  r.UpdateMode = s.UpdateMode;
  r.LamePath = s.LamePath;
  // A negative stall time becomes 0, which means no stall limit.
  r.LameStallTime = std::max(0, s.LameStallTime);
  r.CurrentOptions = s.CurrentOptions();
  for (int level = 1; level <= s.LevelTable.size(); ++level) {
    // LevelOptions gets each level's strict options (true), so level n sits at index n - 1.
    r.LevelOptions.append(s.OptionsForLevel(level, true));
  }
  r.UseACC = s.UseACC;
  r.AccMatchAsText = s.AccMatchAsText;
  r.UseTagInfo = s.UseTagInfo;
  r.Tag.TagVerMJ = s.TagVerMJ;
  r.Tag.TagVerMNV23 = s.TagVerMNV23;
  r.Tag.TagVerMNV24 = s.TagVerMNV24;
  r.Tag.TagTextCodeV23 = s.TagTextCodeV23;
  r.Tag.TagTextCodeV24 = s.TagTextCodeV24;
  r.Tag.TagTermNull = s.TagTermNull;
  r.Tag.TagPadSize = s.TagPadSize;
  r.TagBuild.TagNoEmptyTag = s.TagNoEmptyTag;
  r.Cover.UseCoverArt = s.UseCoverArt;
  r.Cover.CoverMaxSide = std::max(0, s.CoverMaxSide);
  r.Cover.CoverFileNames = SplitCoverFileNames(s.CoverFileNames);
  r.CopyCoverArt = s.CopyCoverArt;
  // Stored values outside 0..2 are pulled to the nearest end, e.g. 5 becomes 2 and -1 becomes 0.
  r.ReplayGain = static_cast<TReplayGainMode>(std::clamp(s.ReplayGain, 0, 2));
  r.ReplayGainTruePeak = s.ReplayGainTruePeak;
  r.FileNames = {s.OutputFileName, s.CharMap, s.AddSuffixOnExistFile};
  r.WriteMP3CueSheet = s.WriteMP3CueSheet;
  r.DirNames = {s.OutputMP3DirSelection, s.OutputMP3DirName, s.MP3DirNameReplace,
                s.DirNameReplaceInfo};
  r.AddSuffixOnExistDir = s.AddSuffixOnExistDir;
  r.LogCmdLine = s.LogCmdLine;
  r.LogID3Tag = s.LogID3Tag;
  // Bit 0 is never set. For example, LogCueSentence with LogCueOptionDef gives 2 | 16 = 18.
  r.CueMessageKinds = (s.LogCueSentence ? 1u << 1 : 0u) | (s.LogCueMacroDef ? 1u << 2 : 0u) |
                      (s.LogCueID3TagDef ? 1u << 3 : 0u) | (s.LogCueOptionDef ? 1u << 4 : 0u);
  return r;
}
