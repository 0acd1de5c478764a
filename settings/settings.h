// TSettings: every user setting of the program in one process-wide object, its store (an INI
// file beside the program, one in the user's configuration folder, or the registry store), the
// settings lock, and the LAME option texts built from the settings.
#pragma once

#include "settings/levels.h"
#include "settings/settingslock.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TSettingsStore;

// The main window's geometry, persisted with the settings but held by the window: Load reads
// it with the values passed in as defaults, Save writes the values passed in.
struct TWindowGeometry {
  int Width = 0;
  int Height = 0;
  int Top = 0;
  int Left = 0;
};

class TSettings {
public:
  // programPath: the running program's full path; the INI file beside it is the default store.
  explicit TSettings(const QString &programPath);
  TSettings();
  ~TSettings();
  TSettings(const TSettings &) = delete;
  TSettings &operator=(const TSettings &) = delete;

  // Chooses the store before loading: 'C' the INI file beside the program, 'U' the INI file in
  // the per-user folder (made when missing), any other letter the registry store. A per-user
  // folder that cannot be made is reported through ShowError and changes nothing.
  void SelectStore(QChar letter);
  // The store when the command line names none: beside the program, except for a program
  // installed under a prefix (a package's files, which the user's settings must not join) or
  // whose folder cannot be written, which keeps its settings in the per-user store.
  void SelectDefaultStore();
  // Whether the program lies in the installed layout: its folder is a prefix's "bin" beside
  // the prefix's "lib/quarrow".
  bool ProgramIsInstalled() const;
  // Reads the whole store under the exclusive lock. Keys that are missing or unreadable take
  // their defaults; window, when given, receives the main window's geometry. Raises TError when
  // the store exists but cannot be read; the fields then keep what they held.
  void Load(TWindowGeometry *window = nullptr);
  // Writes the whole store under the exclusive lock; window, when given, supplies the main
  // window's geometry, else the stored one stays. Raises TError when the store cannot be
  // written; the previous store then stays as it was.
  void Save(const TWindowGeometry *window = nullptr);

  void BeginRead() { lock_.BeginRead(); }
  void EndRead() { lock_.EndRead(); }
  void BeginWrite() { lock_.BeginWrite(); }
  void EndWrite() { lock_.EndWrite(); }
  TSettingsLock &Lock() { return lock_; }
  // What reader gives of the settings, taken under the shared lock: a field
  // (Read(&TSettings::LamePath)) or anything a callable makes of them. The value is a copy.
  template <class Reader> auto Read(Reader &&reader) {
    TSettingsReadGuard guard(lock_);
    return static_cast<std::decay_t<std::invoke_result_t<Reader, const TSettings &>>>(
        std::invoke(std::forward<Reader>(reader), std::as_const(*this)));
  }

  // The LAME option texts. They read fields and take no lock: callers hold the shared side.
  QString BoundOptions() const;
  QString CurrentOptions() const;
  LevelCode LevelCodeOf(int n) const;
  static int LevelByName(const QString &name) { return ::LevelByName(name); }
  QString OptionsForLevel(int n, bool strict) const;

  // Shows an error that the settings report and then go on (the program's standard error
  // message box); by default the message goes to the standard error stream.
  std::function<void(const QString &message)> ShowError;

  // The default tag definitions and rename rules of the program's resources.
  static QStringList DefaultTagList();
  static QStringList DefaultDirNameReplaceInfo();

  QString SettingsPath;
  bool UseRegistry = false;
  std::int32_t DialogPage = 0;
  std::int32_t LevelCount = 5;
  TLevelTable LevelTable;

  // The persisted fields, named by their store keys. The constructor gives each its default.
  // [System]
  bool UseCueMacro;
  bool UseCueID3Tag;
  bool UseCueOptions;
  bool SetHomeOnSingleDirDrag;
  bool ShowMenu;
  bool CheckCRC;
  std::int32_t CRCType;
  QString CRCCaption;
  // Checks each track against the values the rip log lists for it (Copy CRC, AccurateRip), when
  // the cue sheet has a log.
  bool CheckTrackCRC;
  // How many tracks are encoded at once: 0 chooses by the machine's processors, 1 is one track
  // after the other, n at most n encoders.
  std::int32_t ParallelTracks;
  // The encoding of cue sheets without a byte-order mark, when detection must not choose: an
  // encoding name or a Windows code-page number ("windows-1251", "932"); empty to detect.
  QString CueCodePage;
  // The cue dialect: 0 the narrow one (one WAVE file, titled tracks numbered from 1); any other
  // value the wide one on top of it (several FILE lines of any type, untitled tracks, a first
  // track numbered above 1).
  std::int32_t CueDialect;
  // Update mode: a run keeps the tracks whose MP3 file it made before from the same audio and
  // settings, makes the rest into the sheet's unnumbered output directory, and marks every file it
  // makes with the record that lets a later run know it.
  bool UpdateMode;
  // "K/N": a batch takes only share K of N of its sheets (frontend/shard.h), so that N runs
  // started by a job runner split a shelf without locks; empty takes every sheet.
  QString Shard;
  // [Lame]
  std::int32_t CompressType;
  std::int32_t CBRPreset;
  std::int32_t VBRLevel;
  std::int32_t ABRBitRate;
  std::int32_t Quality;
  bool UseVBRLB;
  std::int32_t VBRLB;
  bool UseVBRUB;
  std::int32_t VBRUB;
  QString CLList;
  QString LamePath;
  QString CustomOptions;
  QString OtherOption1;
  QString OtherOption2;
  bool UseOtherOption1;
  bool UseOtherOption2;
  // Seconds an encoder may take none of its input and write nothing before its track fails as
  // stalled and the encoder is ended; 0 waits for ever.
  std::int32_t LameStallTime;
  // [Tag]
  std::uint8_t TagVerMJ;
  std::uint8_t TagVerMNV23;
  std::uint8_t TagVerMNV24;
  std::int32_t TagTextCodeV23;
  std::int32_t TagTextCodeV24;
  std::int32_t TagPadSize;
  bool UseTagInfo;
  bool TagTermNull;
  bool TagNoEmptyTag;
  // The album's front cover in every tag: whether it is looked for at all, the longest side in
  // pixels a stored picture may have (0 keeps every picture as it is), the names looked for
  // beside the cue sheet (";"-separated, see cover/coverfind.h), and whether the chosen picture
  // is also copied into the output folder.
  bool UseCoverArt;
  std::int32_t CoverMaxSide;
  // The largest CoverMaxSide the dialog and the command line take.
  static constexpr std::int32_t CoverMaxSideLimit = 10000;
  QString CoverFileNames;
  bool CopyCoverArt;
  // ReplayGain frames: 0 none, 1 the track's values, 2 the track's and the album's; the peak is
  // the true peak instead of the sample peak when ReplayGainTruePeak is set.
  std::int32_t ReplayGain;
  bool ReplayGainTruePeak;
  // [Output]
  std::int32_t OutputHomeDirSelection;
  QString OutputHomeDirName;
  std::int32_t OutputMP3DirSelection;
  bool AddSuffixOnExistDir;
  bool MP3DirNameReplace;
  QString OutputMP3DirName;
  QString OutputFileName;
  bool AddSuffixOnExistFile;
  // After a sheet's tracks, a cue sheet beside the MP3 files that names them.
  bool WriteMP3CueSheet;
  // The audio before track 1's INDEX 01 (a hidden first track): 0 joined to track 1, 1 a file of
  // its own numbered 00, 2 left out. Digital silence is always joined.
  std::int32_t HiddenTrackOne;
  QString CharMap;
  // [Log]
  bool LogCueSentence;
  bool LogCueMacroDef;
  bool LogCueID3TagDef;
  bool LogCueOptionDef;
  bool LogCmdLine;
  bool LogID3Tag;
  bool LogAutoExpand;
  bool LogAutoSave;
  QString LogDirName;
  // [CCoordinator]
  bool UseACC;
  bool AccMatchAsText;
  // [TagList], [DirNameReplaceInfo] ("search=replacement"), [ACCInfo]
  QStringList TagList;
  QStringList DirNameReplaceInfo;
  QStringList ACCInfo;
  // [Status]: the cue sheet information window; -1 when none is stored
  std::int32_t CSWidth;
  std::int32_t CSHeight;
  std::int32_t CSTop;
  std::int32_t CSLeft;

private:
  std::unique_ptr<TSettingsStore> OpenStore() const;
  void Report(const QString &message) const;

  QString programPath_;
  TSettingsLock lock_;
};

// The process-wide settings object, made on first use.
TSettings &Settings();

// The full path of the running program.
QString RunningProgramPath();
