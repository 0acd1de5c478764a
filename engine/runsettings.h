// TRunSettings: what a batch reads of the settings, taken once when the batch starts in one take
// of the settings lock. The sheets' runs and their track jobs read this copy only, so no worker
// thread goes through the settings lock, and nothing a run reads changes under it.
#pragma once

#include "cover/coverfind.h"
#include "id3/tagsettings.h"
#include "loudness/replaygain.h"
#include "naming/buildid3tag.h"
#include "naming/filename.h"
#include "naming/outputdir.h"

#include <QString>
#include <QStringList>

class TSettings;

struct TRunSettings {
  // [System]
  bool CheckCRC = false;
  int CRCType = 0;
  QString CRCCaption;
  int ParallelTracks = 0;
  bool CheckTrackCRC = false;
  bool UpdateMode = false; // keep what an earlier run made, make the rest, never numbered
  // [Lame]
  QString LamePath;
  QString CurrentOptions;   // the options of the current settings
  QStringList LevelOptions; // the strict options of level n at n - 1 (empty: undefined)
  int LameStallTime = 0;    // seconds; 0: an encoder may stall for ever
  // [CCoordinator]
  bool UseACC = false;
  bool AccMatchAsText = false;
  // [Tag]
  bool UseTagInfo = false;
  TID3TagSettings Tag;
  TID3TagBuildSettings TagBuild;
  TCoverSettings Cover; // UseCoverArt, CoverMaxSide, CoverFileNames
  bool CopyCoverArt = false;
  TReplayGainMode ReplayGain = TReplayGainMode::Off;
  bool ReplayGainTruePeak = false;
  // [Output]
  TFileNameSettings FileNames;
  TDirNameSettings DirNames;
  bool AddSuffixOnExistDir = false;
  bool WriteMP3CueSheet = false;
  // [Log]
  bool LogCmdLine = false;
  bool LogID3Tag = false;
  // The cue reader's MessageKinds: bit n for kind n (LogCueSentence 1, LogCueMacroDef 2,
  // LogCueID3TagDef 3, LogCueOptionDef 4).
  unsigned CueMessageKinds = 0;

  // The strict options of a compression level: empty when the level is not defined.
  QString OptionsForLevel(int level) const;
};

// Reads every field above from settings, in one take of its read lock.
TRunSettings ReadRunSettings(TSettings &settings);
