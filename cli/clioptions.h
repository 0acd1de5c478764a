// The command line of quarrow-cli: the main window's options (/D:dir, /F:file, /PC, /PU, /PR;
// /A is implied) with GNU-style equivalents, and the overrides for one run.
#pragma once

#include "cli/cliverbosity.h"

#include <QString>
#include <QStringList>

struct TCliOptions {
  QString Dir;           // /D:dir, --dir DIR
  QString File;          // /F:file, --file FILE
  bool DirFirst = false; // /D came before /F (the first valid one wins)
  QChar Store;           // 'C', 'U' or 'R' from /PC /PU /PR or --store; null when not given
  QString IniFile;       // --ini FILE
  QString OutputHome;    // --output-home DIR
  QString LamePath;      // --lame PATH
  QString CodePage;      // --code-page NAME: the code page of cue sheets without a mark
  int Jobs = -1;         // --jobs N: ParallelTracks for this run; -1 when not given
  int StallTime = -1;    // --stall-time N: LameStallTime for this run; -1 when not given
  int TrackCheck = -1;   // --track-check on|off: CheckTrackCRC for this run; -1 when not given
  bool Update = false;   // --update: UpdateMode for this run
  // The cover picture and ReplayGain for this run; -1 when not given.
  int Cover = -1;       // --cover on|off: UseCoverArt
  int CoverSize = -1;   // --cover-size N: CoverMaxSide, 0..10000
  int CopyCover = -1;   // --copy-cover on|off: CopyCoverArt
  int Mp3Cue = -1;      // --mp3-cue on|off: WriteMP3CueSheet
  int ReplayGain = -1;  // --replaygain off|track|album: ReplayGain 0, 1, 2
  int HiddenTrack = -1; // --htoa join|file|omit: HiddenTrackOne 0, 1, 2
  QString Shard;        // --shard K/N: Shard for this run (checked); null when not given
  bool List = false;    // --list: print the sheets the run would take and end
  bool ListNul = false; // -0: --list with a NUL after each path in place of a line end
  bool Help = false;
  bool DryRun = false;                             // --dry-run
  TCliVerbosity Verbosity = TCliVerbosity::Normal; // --quiet, --verbose
};

// Parses the arguments after the program name. Only the first of each kind counts, as in the
// main window. False with error set to the message for an unknown option, a missing value, a
// bad store letter, a code page no converter knows, a --jobs value that is not a whole number
// from 0 to 99, a --stall-time value that is not a whole number of seconds from 0 to 86400, a
// --track-check value other than on or off, a cover, ReplayGain or --htoa value outside its
// choices, or a --shard value that is not K/N with 1 <= K <= N.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &error);
