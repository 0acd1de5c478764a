// Reading the naming settings under the settings read lock; see namingsettings.h.
#include "naming/namingsettings.h"

#include "settings/settings.h"

TDirNameSettings ReadDirNameSettings(TSettings &settings) {
  // Each reader copies all its fields under one read guard, so a concurrent writer cannot leave
  // the caller with a mix of old and new values.
  TSettingsReadGuard guard(settings.Lock());
  return {settings.OutputMP3DirSelection, settings.OutputMP3DirName, settings.MP3DirNameReplace,
          settings.DirNameReplaceInfo};
}

TFileNameSettings ReadFileNameSettings(TSettings &settings) {
  TSettingsReadGuard guard(settings.Lock());
  return {settings.OutputFileName, settings.CharMap, settings.AddSuffixOnExistFile};
}

TTagListSettings ReadTagListSettings(TSettings &settings) {
  TSettingsReadGuard guard(settings.Lock());
  return {settings.UseTagInfo, settings.TagList};
}

TID3TagBuildSettings ReadID3TagBuildSettings(TSettings &settings) {
  TSettingsReadGuard guard(settings.Lock());
  return {settings.TagNoEmptyTag};
}

// This single field is read through `TSettings::Read` instead of a guard held here.
bool ReadAddSuffixOnExistDir(TSettings &settings) {
  return settings.Read(&TSettings::AddSuffixOnExistDir);
}
