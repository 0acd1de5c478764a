// TCueSheet::LoadFromFile: the album section, the track sections and the audio length, in the
// narrow dialect (one WAVE file, titled tracks numbered from 1) or the wide one on top of it,
// from a .cue file or from the sheet kept inside an image.
#include "cuesheet/cueextension.h"
#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetext.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/hiddentrack.h"
#include "cuesheet/splitcueline.h"
#include "macros/catalogue.h"
#include "macros/quoting.h"
#include "macros/strtoint.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace {

// The rates and sample formats the encoder is fed: from telephone speech to studio masters.
constexpr std::uint32_t kMinSampleRate = 8000;
constexpr std::uint32_t kMaxSampleRate = 192000;
constexpr int kMaxCdTrack = 99;

bool is(const QString &token, const char *keyword) {
  return token.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

int toIntOr(const QString &text, int fallback) {
  int value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

// The code page the user forces on cue sheets without a byte-order mark, as a converter name;
// empty when none is set. A name that no converter knows fails the sheet with its message.
QByteArray ForcedCodePage(TSettings &settings) {
  const QString name = settings.Read(&TSettings::CueCodePage);
  return ForcedCueCodePage(name);
}

bool WideDialect(TSettings &settings) {
  return settings.Read(&TSettings::CueDialect) != 0;
}

// The engine feeds the encoder the image's frames as they are: 8 to 192 kHz, one or two channels
// of 8-, 16-, 24- or 32-bit integer samples or of 32-bit floating-point ones. Anything else
// would be refused by the encoder mid-run.
void CheckWaveFormat(const WaveStreamFormat &format, const QString &fileName) {
  const bool integer = format.formatTag == WAVESTREAM_FORMAT_PCM && format.bitsPerSample >= 8 &&
                       format.bitsPerSample <= 32 && format.bitsPerSample % 8 == 0;
  const bool floating = format.formatTag == WAVESTREAM_FORMAT_FLOAT && format.bitsPerSample == 32;
  const bool shapeOk = format.channels >= 1 && format.channels <= 2 &&
                       format.blockAlign == format.channels * format.bitsPerSample / 8;
  if (!(integer || floating) || !shapeOk || format.samplesPerSec < kMinSampleRate ||
      format.samplesPerSec > kMaxSampleRate)
    throw TError(str::Format(str::_err_sddd_WaveFormatUnsupported,
                             {QFileInfo(fileName).fileName(), format.samplesPerSec, format.channels,
                              format.bitsPerSample}));
}

bool SameWaveFormat(const WaveStreamFormat &a, const WaveStreamFormat &b) {
  return a.formatTag == b.formatTag && a.channels == b.channels &&
         a.samplesPerSec == b.samplesPerSec && a.bitsPerSample == b.bitsPerSample &&
         a.blockAlign == b.blockAlign;
}

} // namespace

// The reading state of one LoadFromFile call.
class TCueReader {
public:
  // embedded: the sheet kept inside the image sheet.CueFileName, or null for a .cue file.
  TCueReader(TCueSheet &sheet, const QStringList &lines, bool wide,
             const TEmbeddedCue *embedded = nullptr)
      : sheet_(sheet), lines_(lines), wide_(wide), embedded_(embedded) {}

  void Read();

private:
  enum class Section { Continue, Failed };

  // The album section; the index of the first TRACK line, or -1 when it failed or ran out.
  int ReadAlbum();
  // One track section from its TRACK line; the index of the next TRACK line, or the line count.
  int ReadTrack(int n, int trackLine);
  // An INDEX line of track; false when it fails the track.
  bool ReadIndex(TCueTrack &track, const QStringList &t, int line);
  // A FILE line with its three tokens: the file joins the sheet. False, reported, when it does
  // not exist.
  bool AddFile(const QStringList &t, int trackNo, int line);
  // Every file must hold the INDEX 01 of a track, or its audio would belong to no track.
  void CheckFilesHaveTracks();
  void ReadAudioLength();
  // The tracks' sample positions at the audio's rate, from their cue times (or a binary block's
  // own positions); raises the track's error when one lies beyond what 32 bits count.
  void PlacePositions(std::uint32_t rate);
  // The line that says what the wide dialect read beyond the narrow one, when it did.
  void ReportWideDialect();
  // A new track with the system's and the priority macros, not yet in the sheet.
  static std::unique_ptr<TCueTrack> NewTrack();
  // The audio before track 1's INDEX 01 as mode wants it, once the audio's lengths are known.
  void PlaceHiddenTrack(THiddenTrackOne mode);

  // The value of a command whose value is token valueAt of line text: that token, or in the wide
  // dialect, for a text written without quotes, the rest of the line (REM GENRE Heavy Metal).
  // False when the line holds other than one value.
  bool CommandValue(const QString &text, const QStringList &t, int valueAt,
                    const TKeywordEntry &entry, QString &value) const;
  // Stores one command value of a level; reports duplicates and bad numbers.
  void StoreValue(TCueValues &values, TMacroList &macros, int trackNo, const QString &keyword,
                  const QString &command, const QString &value, const TKeywordEntry &entry,
                  int line);
  void LineError(const QString &message, int trackNo, int line) {
    sheet_.Report(trackNo, cmkError, str::Format(message, {line + 1, lines_[line]}));
  }

  TCueSheet &sheet_;
  QStringList lines_;
  bool wide_;
  const TEmbeddedCue *embedded_;
  TKeywordTables album_ = BuildKeywordTables(mlAlbum);
  TKeywordTables track_ = BuildKeywordTables(mlTrack);
};

TCueSheet::TCueSheet(TWaveStreamManager *manager, TSettings *settings)
    : WaveStreamManager(manager), Config(settings ? settings : &Settings()) {
  if (!manager)
    throw TError(str::_err_MakeNoWaveStreamManager);
}

QString TCueSheet::AudioFileTitle() const {
  return QFileInfo(AudioFileName).fileName();
}

namespace {

// Where a sheet inside an image was kept; empty for a sheet of its own file.
QString CueOriginText(TCueOrigin origin) {
  switch (origin) {
  case coFlacComment:
    return str::_txt_CueSourceFlacComment;
  case coFlacBlock:
    return str::_txt_CueSourceFlacBlock;
  case coApeTag:
    return str::_txt_CueSourceApeTag;
  case coFile:
    break;
  }
  return QString();
}

} // namespace

QString CueSheetFormatText(const TCueSheet &sheet) {
  const QString format = WaveFormatText(sheet.Format);
  const QString origin = CueOriginText(sheet.Origin);
  return origin.isEmpty() ? format : format + QStringLiteral(" / ") + origin;
}

TMacroScope TCueSheet::MacroScope(const TCueTrack *track) const {
  return TMacroScope{&AlbumMacros, track ? &track->Macros : nullptr};
}

TID3TagScope TCueSheet::ID3TagScope(const TCueTrack *track) const {
  return TID3TagScope{&AlbumID3Tags, track ? &track->ID3Tags : nullptr};
}

void TCueSheet::Report(int trackNo, int kind, const QString &name, const QString &value) {
  if (!OnMessage)
    return;
  if (kind != cmkError && kind != cmkNote &&
      !(kind >= 1 && kind <= 4 && (MessageKinds & (1u << kind))))
    return;
  OnMessage(*this, trackNo, kind, name, value);
}

void TCueSheet::LoadFromFile(const QString &cueFileName) {
  CueFileName = cueFileName;
  QStringList lines;
  TEmbeddedCue embedded;
  // A sheet inside an image is read as a .cue file is: the same detection, the same forced
  // code page.
  const QByteArray codePage = ForcedCodePage(*Config);
  const bool inside =
      MayHoldCueSheet(cueFileName) && ReadEmbeddedCueSheet(cueFileName, embedded, codePage);
  if (inside) {
    // Kept as UTF-8 text (Vorbis comments and APEv2 items are), or made from the binary block.
    lines = embedded.Lines;
    Origin = embedded.Origin;
    Report(0, cmkNote, str::Format(str::_log_s_CueSheetSource, {CueOriginText(Origin)}));
  } else if (!ReadCueSheetText(cueFileName, codePage, lines)) {
    throw TError(str::_err_CueFileInvalidHeaderInfo);
  }
  for (QString &line : lines)
    line = TrimBlanks(line);
  TCueReader(*this, lines, WideDialect(*Config), inside ? &embedded : nullptr).Read();
}

void TCueReader::Read() {
  int line = ReadAlbum();
  if (line < 0)
    throw TError(str::_err_CueFileInvalidHeaderInfo);
  for (int n = 1; line < lines_.size(); ++n)
    line = ReadTrack(n, line);
  // The tracks the disc numbers, up to the last one the sheet names: with numbers that skip,
  // TRCK's total stays at or above every track's number.
  sheet_.AlbumMacros.SetNumber(QStringLiteral("Tracks"), sheet_.Items(sheet_.Count() - 1).TrackNo,
                               true);
  CheckFilesHaveTracks();
  ReportWideDialect();
  if (sheet_.ReadAudio) {
    ReadAudioLength();
    PlaceHiddenTrack(HiddenTrackOneSetting(*sheet_.Config));
  }
}

int TCueReader::ReadAlbum() {
  for (const TSystemMacro &m : ListSystemMacros(mlAlbum))
    sheet_.AlbumMacros.AddSystem(m.Name, m.Type);
  for (int i = 0; i < lines_.size(); ++i) {
    const QString &text = lines_[i];
    if (text.isEmpty())
      continue;
    const QStringList t = SplitCueLine(text);
    if (is(t[0], "TRACK")) {
      if (sheet_.FileRead)
        return i;
      sheet_.Report(0, cmkError, str::_err_NoWaveFileSpecification);
      return -1;
    }
    QString value;
    if (const TKeywordEntry *e = album_.Standard.Find(t[0])) {
      if (!CommandValue(text, t, 1, *e, value)) {
        LineError(str::_err_ds_SyntaxError, 0, i);
        continue;
      }
      StoreValue(sheet_.AlbumValues, sheet_.AlbumMacros, 0, t[0], t[0], value, *e, i);
    } else if (is(t[0], "REM") && t.size() >= 3) {
      if (const TKeywordEntry *e = album_.Rem.Find(t[1])) {
        if (!CommandValue(text, t, 2, *e, value)) {
          LineError(str::_err_ds_SyntaxError, 0, i);
          continue;
        }
        StoreValue(sheet_.AlbumValues, sheet_.AlbumMacros, 0, t[1], QStringLiteral("REM ") + t[1],
                   value, *e, i);
      } else {
        // REM COVER "file": the album's cover picture; the first such line counts.
        if (t.size() == 3 && is(t[1], "COVER") && sheet_.CoverFileName.isEmpty())
          sheet_.CoverFileName = t[2];
        DispatchExtensionLine(sheet_, text, t[1], nullptr, i);
      }
    } else if (is(t[0], "FILE")) {
      if (sheet_.FileRead) {
        LineError(str::_err_ds_DuplicateDef, 0, i);
        return -1;
      }
      if (t.size() != 3) {
        LineError(str::_err_ds_SyntaxError, 0, i);
        return -1;
      }
      // Inside an image the line stands for the image, whatever type it gives.
      if (!wide_ && !embedded_ && !is(t[2], "WAVE"))
        return -1;
      sheet_.FileRead = true;
      if (!AddFile(t, 0, i))
        return -1;
    }
  }
  return -1;
}

std::unique_ptr<TCueTrack> TCueReader::NewTrack() {
  auto track = std::make_unique<TCueTrack>();
  for (const TSystemMacro &m : ListSystemMacros(mlTrack))
    track->Macros.AddSystem(m.Name, m.Type);
  for (const auto &[name, info] : ListPriorityMacros())
    track->Macros.AddPriority(name, info.Type, info.TrackMacro, info.AlbumMacro);
  return track;
}

void TCueReader::PlaceHiddenTrack(THiddenTrackOne mode) {
  TCueTrack &first = sheet_.Items(0);
  if (mode == htoJoin || first.Index01 == 0)
    return;
  const QString length = CueTimeText(first.Index01, sheet_.Format.samplesPerSec);
  if (LeadingAudioIsSilent(sheet_, first.Index01)) {
    sheet_.Report(0, cmkNote, str::Format(str::_log_s_HiddenTrackSilent, {length}));
    return;
  }
  if (mode == htoLeaveOut) {
    sheet_.HiddenTrackLeftOut = true;
    sheet_.Report(0, cmkNote, str::Format(str::_log_s_HiddenTrackLeftOut, {length}));
    return;
  }
  // A track before track 1, numbered 00, from the file's first frame to the frame before track
  // 1's INDEX 01; it has no values of its own, only the album's.
  std::unique_ptr<TCueTrack> hidden = NewTrack();
  hidden->Macros.SetNumber(QStringLiteral("TrackNo"), 0, true);
  hidden->TrackNo = 0;
  hidden->FileIndex = hidden->Index00File = first.FileIndex;
  hidden->HasIndex01 = true;
  hidden->LastSample = first.Index01 - 1;
  sheet_.tracks_.insert(sheet_.tracks_.begin(), std::move(hidden));
  for (int k = 0; k < sheet_.Count(); ++k)
    sheet_.Items(k).Position = k + 1;
  sheet_.Report(0, cmkNote, str::Format(str::_log_s_HiddenTrackOwn, {length}));
}

int TCueReader::ReadTrack(int n, int trackLine) {
  sheet_.tracks_.push_back(NewTrack());
  TCueTrack &track = *sheet_.tracks_.back();
  track.Position = n;
  track.FileIndex = track.Index00File = static_cast<int>(sheet_.AudioFiles.size()) - 1;

  // The narrow dialect counts tracks on by one from 1. The wide one starts where the sheet does
  // (the second disc of a set numbered on from the first), up to the 99 tracks a CD holds, and
  // takes any number that rises (vinyl sides, hidden tracks), which the files and tags carry.
  const QStringList head = SplitCueLine(lines_[trackLine]);
  const bool wellFormed = head.size() == 3 && is(head[0], "TRACK") && is(head[2], "AUDIO");
  const int number = head.size() == 3 ? toIntOr(head[1], 0) : 0;
  const int previous = n >= 2 ? sheet_.Items(n - 2).TrackNo : 0;
  int expected = previous + 1;
  if (wide_ && (n >= 2 ? number > previous : number > 0 && number <= kMaxCdTrack))
    expected = number;
  track.Macros.SetNumber(QStringLiteral("TrackNo"), expected, true);
  track.TrackNo = expected;
  if (!wellFormed || number != expected) {
    // A number that repeats or falls: the sheet's order and its numbers disagree.
    int written = 0;
    if (wide_ && wellFormed && n >= 2 && TryStrToInt(head[1], written) && written <= previous)
      LineError(str::_err_ds_TrackNoNotRising, n, trackLine);
    throw TError(str::_err_CueFileInvalidTrackNo);
  }

  bool failed = false;
  int i = trackLine + 1;
  for (; i < lines_.size() && !failed; ++i) {
    const QString &text = lines_[i];
    if (text.isEmpty())
      continue;
    const QStringList t = SplitCueLine(text);
    if (is(t[0], "TRACK"))
      break;
    QString value;
    if (const TKeywordEntry *e = track_.Standard.Find(t[0])) {
      if (!CommandValue(text, t, 1, *e, value)) {
        LineError(str::_err_ds_SyntaxError, n, i);
        continue;
      }
      StoreValue(track.Values, track.Macros, n, t[0], t[0], value, *e, i);
    } else if (is(t[0], "REM") && t.size() >= 3) {
      if (const TKeywordEntry *e = track_.Rem.Find(t[1])) {
        if (!CommandValue(text, t, 2, *e, value)) {
          LineError(str::_err_ds_SyntaxError, n, i);
          continue;
        }
        StoreValue(track.Values, track.Macros, n, t[1], QStringLiteral("REM ") + t[1], value, *e,
                   i);
      } else {
        DispatchExtensionLine(sheet_, text, t[1], &track, i);
      }
    } else if (is(t[0], "INDEX")) {
      failed = !ReadIndex(track, t, i);
    } else if (wide_ && is(t[0], "FILE")) {
      // The next file starts: INDEX lines from here on count in it.
      if (t.size() != 3) {
        LineError(str::_err_ds_SyntaxError, n, i);
        failed = true;
      } else {
        failed = !AddFile(t, n, i);
      }
    }
  }
  if (failed)
    throw TError(str::Format(str::_err_d_CueFileInvalidTrackInfo, {track.TrackNo}));

  // Closing the track, at the next TRACK line or at the end of the lines. Positions are
  // compared only within one file; a later file lies after every position of an earlier one.
  if (!track.HasIndex00) {
    track.Index00 = track.Index01;
    track.Index00Cue = track.Index01Cue;
    track.Index00File = track.FileIndex;
  }
  bool valid = (wide_ || track.HasValue(QStringLiteral("TITLE"))) &&
               (track.Index00File != track.FileIndex || track.Index00 <= track.Index01);
  if (valid && n >= 2) {
    const TCueTrack &previous = sheet_.Items(n - 2);
    valid = previous.FileIndex != track.Index00File || previous.Index01 < track.Index00;
  }
  if (valid && i < lines_.size() && i == lines_.size() - 1)
    valid = false;
  if (!valid)
    throw TError(str::Format(str::_err_d_CueFileInvalidTrackInfo, {track.TrackNo}));
  return i;
}

bool TCueReader::ReadIndex(TCueTrack &track, const QStringList &t, int line) {
  const int n = track.Position;
  if (t.size() != 3) {
    LineError(str::_err_ds_SyntaxError, n, line);
    return false;
  }
  const int number = toIntOr(t[1], -1);
  if (number != 0 && number != 1)
    return true;
  bool &has = number == 0 ? track.HasIndex00 : track.HasIndex01;
  if (has) {
    LineError(str::_err_ds_DuplicateDef, n, line);
    return false;
  }
  const QStringList parts = SplitCueLine(t[2], QLatin1Char(':'));
  if (parts.size() != 3) {
    LineError(str::_err_ds_SyntaxError, n, line);
    return false;
  }
  const int mm = toIntOr(parts[0], -1);
  const int ss = toIntOr(parts[1], -1);
  const int ff = toIntOr(parts[2], -1);
  const std::uint64_t cueFrames =
      CueTimeFrames(static_cast<std::uint64_t>(mm < 0 ? 0 : mm), static_cast<std::uint64_t>(ss),
                    static_cast<std::uint64_t>(ff));
  // Checked at the CD rate while reading; PlacePositions checks again at the audio's own rate.
  const std::uint64_t position = CueFramesToSamples(cueFrames, kCdSampleRate);
  // A position past what 32 bits hold would wrap to a wrong place in the audio.
  if (mm < 0 || ss < 0 || ss > 59 || ff < 0 || ff > 149 || position > UINT32_MAX) {
    LineError(str::_err_ds_InvalidIndexAddress, n, line);
    return false;
  }
  (number == 0 ? track.Index00 : track.Index01) = static_cast<std::uint32_t>(position);
  (number == 0 ? track.Index00Cue : track.Index01Cue) = cueFrames;
  (number == 0 ? track.Index00File : track.FileIndex) =
      static_cast<int>(sheet_.AudioFiles.size()) - 1;
  has = true;
  return true;
}

bool TCueReader::AddFile(const QStringList &t, int trackNo, int line) {
  // A sheet inside an image is the image's own, whatever name its FILE line carries (often that
  // of the file it was ripped to); a second FILE line there could only mean the image again.
  if (embedded_ && !sheet_.AudioFiles.empty()) {
    LineError(str::_err_ds_DuplicateDef, trackNo, line);
    return false;
  }
  const QString fileName =
      embedded_ ? sheet_.CueFileName : ResolveCueAudioFileName(sheet_.CueFileName, t[1]);
  if (sheet_.AudioFiles.empty())
    sheet_.AudioFileName = fileName;
  if (!QFileInfo(fileName).isFile()) {
    sheet_.Report(trackNo, cmkError, str::Format(str::_err_s_NoCUEFile, {t[1]}));
    return false;
  }
  sheet_.AudioFiles.push_back(TCueAudioFile{fileName, t[2]});
  sheet_.Report(trackNo, cmkCueSentence, QStringLiteral("FILE"), t[1]);
  return true;
}

void TCueReader::CheckFilesHaveTracks() {
  // FileIndex never falls from one track to the next; a step of more than one skips a file.
  const int count = sheet_.Count();
  int expected = 0;
  for (int k = 0; k < count; ++k) {
    const TCueTrack &track = sheet_.Items(k);
    if (track.FileIndex > expected) {
      const TCueTrack &owner = sheet_.Items(k > 0 ? k - 1 : 0);
      throw TError(str::Format(str::_err_d_CueFileInvalidTrackInfo, {owner.TrackNo}));
    }
    expected = track.FileIndex + 1;
  }
  if (expected != static_cast<int>(sheet_.AudioFiles.size()))
    throw TError(
        str::Format(str::_err_d_CueFileInvalidTrackInfo, {sheet_.Items(count - 1).TrackNo}));
}

void TCueReader::ReportWideDialect() {
  if (!wide_)
    return;
  QStringList parts;
  const int files = static_cast<int>(sheet_.AudioFiles.size());
  if (files > 1)
    parts << str::Format(str::_log_d_CueWideFiles, {files});
  QStringList types;
  for (const TCueAudioFile &file : sheet_.AudioFiles)
    if (!is(file.Type, "WAVE") && !types.contains(file.Type, Qt::CaseInsensitive))
      types << file.Type;
  if (!types.isEmpty())
    parts << str::Format(str::_log_s_CueWideFileTypes, {types.join(QLatin1Char(' '))});
  int untitled = 0;
  for (int k = 0; k < sheet_.Count(); ++k)
    untitled += sheet_.Items(k).HasValue(QStringLiteral("TITLE")) ? 0 : 1;
  if (untitled > 0)
    parts << str::Format(str::_log_d_CueWideUntitled, {untitled});
  if (sheet_.Items(0).TrackNo != 1)
    parts << str::Format(str::_log_d_CueWideFirstTrack, {sheet_.Items(0).TrackNo});
  QStringList skips;
  for (int k = 1; k < sheet_.Count(); ++k) {
    const int before = sheet_.Items(k - 1).TrackNo;
    const int number = sheet_.Items(k).TrackNo;
    if (number != before + 1)
      skips << str::Format(str::_fmt_dd_CueWideNumberSkip, {before, number});
  }
  if (!skips.isEmpty())
    parts << str::Format(str::_log_s_CueWideNumberSkips, {skips.join(str::_txt_CueWideSkipJoin)});
  if (!parts.isEmpty())
    sheet_.Report(0, cmkNote,
                  str::Format(str::_log_s_CueWideDialect, {parts.join(str::_txt_CueWideJoin)}));
}

bool TCueReader::CommandValue(const QString &text, const QStringList &t, int valueAt,
                              const TKeywordEntry &entry, QString &value) const {
  if (t.size() == valueAt + 1) {
    value = t[valueAt];
    return true;
  }
  if (!wide_ || entry.Type != mtText || t.size() <= valueAt)
    return false;
  // A quoted value is one token, as in the narrow dialect: TITLE "A" B stays an error.
  const QString rest = CueLineRest(text, valueAt);
  if (rest.startsWith(QLatin1Char('"')))
    return false;
  value = rest;
  return true;
}

void TCueReader::StoreValue(TCueValues &values, TMacroList &macros, int trackNo,
                            const QString &keyword, const QString &command, const QString &value,
                            const TKeywordEntry &entry, int line) {
  if (values.Has(keyword)) {
    LineError(str::_err_ds_DuplicateDef, trackNo, line);
    return;
  }
  if (entry.Type == mtNumber) {
    int number = 0;
    if (!TryStrToInt(value, number)) {
      LineError(str::_err_ds_InvalidNumValue, trackNo, line);
      return;
    }
    macros.SetNumber(entry.MacroName, number, true);
  } else {
    macros.SetText(entry.MacroName, value, true);
  }
  values.Add(keyword, value);
  sheet_.Report(trackNo, cmkCueSentence, command, value);
}

void TCueReader::ReadAudioLength() {
  const int count = sheet_.Count();
  const std::size_t files = sheet_.AudioFiles.size();
  WaveStreamFormat firstFormat{};
  for (std::size_t f = 0; f < files; ++f) {
    TCueAudioFile &file = sheet_.AudioFiles[f];
    std::unique_ptr<TWaveInputStream> stream =
        sheet_.WaveStreamManager->OpenInputStream(file.FileName);
    if (!stream) {
      if (files > 1)
        sheet_.Report(
            0, cmkError,
            str::Format(str::_err_s_WaveStreamNoPlugin, {QFileInfo(file.FileName).fileName()}));
      throw TError(str::_err_NoWaveFilePlugin);
    }
    CheckWaveFormat(stream->Format, file.FileName);
    if (f == 0) {
      firstFormat = stream->Format;
      sheet_.Format = stream->Format;
      PlacePositions(firstFormat.samplesPerSec);
    } else if (!SameWaveFormat(firstFormat, stream->Format))
      throw TError(
          str::Format(str::_err_s_WaveFormatDiffers, {QFileInfo(file.FileName).fileName()}));
    const int sampleCount = stream->SampleCount;
    stream.reset();
    int last = count - 1;
    while (last > 0 && sheet_.Items(last).FileIndex != static_cast<int>(f))
      --last;
    // Audio that ends before the last track in it starts (or whose length the plug-in cannot
    // tell) would give that track a negative length.
    if (sampleCount <= 0 || static_cast<std::uint32_t>(sampleCount) <= sheet_.Items(last).Index01)
      throw TError(str::Format(str::_err_d_CueFileInvalidTrackInfo, {sheet_.Items(last).TrackNo}));
    file.SampleCount = static_cast<std::uint32_t>(sampleCount);
  }
  // A track ends before the next one's INDEX 01 in its file, or with its file.
  for (int k = count - 1; k >= 0; --k) {
    TCueTrack &track = sheet_.Items(k);
    const bool nextInFile = k + 1 < count && sheet_.Items(k + 1).FileIndex == track.FileIndex;
    track.LastSample =
        nextInFile ? sheet_.Items(k + 1).Index01 - 1
                   : sheet_.AudioFiles[static_cast<std::size_t>(track.FileIndex)].SampleCount - 1;
  }
}

void TCueReader::PlacePositions(std::uint32_t rate) {
  const int count = sheet_.Count();
  const bool block = embedded_ && static_cast<int>(embedded_->BlockTracks.size()) == count;
  for (int k = 0; k < count; ++k) {
    TCueTrack &track = sheet_.Items(k);
    std::uint64_t index01 = CueFramesToSamples(track.Index01Cue, rate);
    std::uint64_t index00 = CueFramesToSamples(track.Index00Cue, rate);
    if (block) {
      // The block's own positions, which the made-up cue times only round.
      const TBlockTrack &exact = embedded_->BlockTracks[static_cast<std::size_t>(k)];
      index01 = exact.Index01;
      index00 = exact.HasIndex00 ? exact.Index00 : exact.Index01;
    }
    if (index01 > UINT32_MAX || index00 > UINT32_MAX)
      throw TError(str::Format(str::_err_d_CueFileInvalidTrackInfo, {track.TrackNo}));
    track.Index01 = static_cast<std::uint32_t>(index01);
    track.Index00 = static_cast<std::uint32_t>(index00);
  }
}
