// TCueSheet and TCueTrack: one read cue sheet and its tracks, and the reader that fills them
// from a .cue file or from the sheet kept inside an image. Sample positions count sample frames
// at the audio's own rate (Format) from the start of the audio file they lie in (a sheet of
// several FILE lines counts each file from its own frame 0); a track runs from Index01 to
// LastSample inclusive within its file.
#pragma once

#include "cuesheet/cuevalues.h"
#include "cuesheet/embeddedcue.h"
#include "macros/macrolist.h"
#include "macros/resolve.h"
#include "naming/id3taglist.h"
#include "plugins/wavestream.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSettings;
class TWaveStreamManager;
class TCueSheet;

// The kinds of report the reader makes through OnMessage.
enum TCueMessageKind : int {
  cmkError = 0,       // always passed: name is the whole message, a fault of the sheet
  cmkCueSentence = 1, // a command and its value
  cmkCueMacroDef = 2,
  cmkCueID3TagDef = 3,
  cmkCueOptionDef = 4,
  cmkNote = 5, // always passed: name is the whole message, a finding that is no fault
};

class TCueTrack {
public:
  TCueTrack() = default;
  TCueTrack(const TCueTrack &) = delete;
  TCueTrack &operator=(const TCueTrack &) = delete;

  QString GetValue(const QString &keyword) const { return Values.Get(keyword); }
  bool HasValue(const QString &keyword) const { return Values.Has(keyword); }
  // The track's length in sample frames.
  std::uint32_t Length() const { return LastSample - Index01 + 1; }

  TCueValues Values;
  std::int32_t TrackNo = 0;
  std::uint32_t Index00 = 0;
  std::uint32_t Index01 = 0;
  std::uint32_t LastSample = 0;
  QStringList Options;
  TMacroList Macros;
  TID3TagList ID3Tags;
  bool HasIndex00 = false;
  bool HasIndex01 = false;
  // The 1-based place of the track in the sheet, by which the log addresses it; TrackNo is the
  // number as written, which differs only when the sheet's first track is numbered above 1.
  int Position = 0;
  // The entries of TCueSheet::AudioFiles that Index01 and Index00 count in.
  int FileIndex = 0;
  int Index00File = 0;
  // INDEX 00 and INDEX 01 as written, in cue frames of 1/75 s; the reader turns them into sample
  // positions once it knows the audio's rate.
  std::uint64_t Index00Cue = 0;
  std::uint64_t Index01Cue = 0;
};

// One FILE line of a sheet: the audio file as found, its type as written, and its length in
// sample frames (known once the sheet has been read).
struct TCueAudioFile {
  QString FileName;
  QString Type;
  std::uint32_t SampleCount = 0;
};

class TCueSheet {
public:
  using MessageHandler = std::function<void(TCueSheet &sheet, int trackNo, int kind,
                                            const QString &name, const QString &value)>;

  // manager is required (TError _err_MakeNoWaveStreamManager otherwise). settings holds the
  // switches of the extension lines; by default the process-wide object.
  explicit TCueSheet(TWaveStreamManager *manager, TSettings *settings = nullptr);
  TCueSheet(const TCueSheet &) = delete;
  TCueSheet &operator=(const TCueSheet &) = delete;

  // Reads the file and fills the model; raises TError with one message on a fatal error (the
  // cause has been reported as kind 0 just before where the message alone does not say it).
  // Called once per object; a failed read leaves a partial model that is not to be used. An image
  // (.flac, .wv, .ape) that keeps its sheet inside is read through that sheet, whose FILE line
  // then means the image itself.
  void LoadFromFile(const QString &cueFileName);

  // The rate of the audio (samples per second), 44100 until the audio has been opened.
  std::uint32_t SampleRate() const {
    return Format.samplesPerSec != 0 ? Format.samplesPerSec : 44100u;
  }

  QString GetAlbumValue(const QString &keyword) const { return AlbumValues.Get(keyword); }
  bool HasAlbumValue(const QString &keyword) const { return AlbumValues.Has(keyword); }
  // The file-name part of AudioFileName.
  QString AudioFileTitle() const;

  int Count() const { return static_cast<int>(tracks_.size()); }
  TCueTrack &Items(int index) { return *tracks_.at(index); }
  const TCueTrack &Items(int index) const { return *tracks_.at(index); }

  // The macro and tag views of the album alone, or of one track with its album.
  TMacroScope MacroScope(const TCueTrack *track = nullptr) const;
  TID3TagScope ID3TagScope(const TCueTrack *track = nullptr) const;

  // Sends a report to OnMessage when it is set and the kind is 0 or enabled.
  void Report(int trackNo, int kind, const QString &name, const QString &value = QString());

  QString CueFileName;
  // The first audio file; AudioFiles holds every one, in the order of the FILE lines.
  QString AudioFileName;
  // The picture an album-level REM COVER line names, as written (relative to the cue sheet's
  // folder, or a full path); empty without one.
  QString CoverFileName;
  std::vector<TCueAudioFile> AudioFiles;
  // The format of the audio files (all alike), known once the sheet has been read.
  WaveStreamFormat Format{};
  // Where the sheet's text came from: a .cue file or the image itself.
  TCueOrigin Origin = coFile;
  TCueValues AlbumValues;
  QStringList AlbumOptions;
  TMacroList AlbumMacros;
  TID3TagList AlbumID3Tags;
  TWaveStreamManager *WaveStreamManager = nullptr;
  TSettings *Config = nullptr;
  MessageHandler OnMessage;
  // Bit k set: kind k (1..4) is passed to OnMessage.
  unsigned MessageKinds = 0;
  bool FileRead = false;
  // false: only the sheet's text is read, the audio is not opened (the tracks have no lengths);
  // for checking a sheet whose audio no plug-in reads, such as one that names MP3 files.
  bool ReadAudio = true;
  // The audio before the first track's INDEX 01 belongs to no track (THiddenTrackOne's leave
  // out): track 1 starts at its INDEX 01, and those frames count only in the image's CRC.
  bool HiddenTrackLeftOut = false;

private:
  friend class TCueReader;
  std::vector<std::unique_ptr<TCueTrack>> tracks_;
};

// The image's format as the information window and the dry run show it ("96000 Hz / 24 bit /
// 2 ch"), followed by where the sheet came from when it was kept inside the image.
QString CueSheetFormatText(const TCueSheet &sheet);
