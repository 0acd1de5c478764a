// The cue reader with every extension line switched on, then the naming of the output directory,
// the track files and the ID3 tags from what it read. The bytes are the .cue file; the audio
// file its FILE line names is made beside it (a one-second WAV) when that name is a plain file
// name, so that the reader gets past the FILE line. The album's TITLE and PERFORMER serve as
// templates too, so the expander meets the fuzzer's own references.
#include "cuesheet/cuesheet.h"
#include "cuesheet/splitcueline.h"
#include "fuzzsupport.h"
#include "id3/id3tag.h"
#include "naming/namingsettings.h"
#include "platform/textfile.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cstring>
#include <memory>

namespace {

QByteArray OneSecondOfWav() {
  const std::uint32_t frames = 44100, dataSize = frames * 4;
  QByteArray wav(44 + static_cast<qsizetype>(dataSize), '\0');
  char *p = wav.data();
  auto u32 = [&p](std::uint32_t v) { std::memcpy(p, &v, 4), p += 4; };
  auto u16 = [&p](std::uint16_t v) { std::memcpy(p, &v, 2), p += 2; };
  auto tag = [&p](const char *t) { std::memcpy(p, t, 4), p += 4; };
  tag("RIFF"), u32(36 + dataSize), tag("WAVE"), tag("fmt "), u32(16);
  u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
  tag("data"), u32(dataSize);
  return wav;
}

struct TFixture {
  QDir dir{fuzzsupport::ScratchDir()};
  QByteArray wav = OneSecondOfWav();
  TWaveStreamManager manager;
  std::unique_ptr<TSettings> settings;
  std::unique_ptr<TSimpleID3TagList> globalTags;

  TFixture() {
    manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
    manager.BindAll();
    if (manager.Count() == 0)
      fuzzsupport::Fail("no plug-in in " QUARROW_PLUGIN_DIR);
    settings = std::make_unique<TSettings>(dir.filePath(QStringLiteral("quarrow")));
    settings->UseCueMacro = settings->UseCueID3Tag = settings->UseCueOptions = true;
    globalTags = BuildID3TagList(ReadTagListSettings(*settings));
  }
};

TFixture &Fixture() {
  static TFixture fixture;
  return fixture;
}

// The FILE line's name when it is a plain file name that may be made in the scratch directory.
QString PlainAudioName(const QByteArray &bytes) {
  for (const QString &line : SplitTextLines(DecodeText(bytes))) {
    const QStringList t = SplitCueLine(line.trimmed());
    if (t.size() != 3 || t[0].compare(QLatin1String("FILE"), Qt::CaseInsensitive) != 0)
      continue;
    const QString &name = t[1];
    if (name.isEmpty() || name.size() > 200 || name.contains(u'/') || name.contains(u'\\') ||
        name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
      return {};
    return name;
  }
  return {};
}

void NameEverything(TCueSheet &sheet, TSettings &settings, const TSimpleID3TagList *globalTags) {
  TDirNameSettings dirSettings = ReadDirNameSettings(settings);
  MakeOutputDirName(QStringLiteral("in/album"), sheet.MacroScope(), dirSettings);
  dirSettings.OutputMP3DirName = sheet.GetAlbumValue(QStringLiteral("PERFORMER"));
  MakeOutputDirName(QStringLiteral("in/album"), sheet.MacroScope(), dirSettings);
  const TFileNameSettings fileSettings = ReadFileNameSettings(settings);
  const TID3TagBuildSettings tagSettings = ReadID3TagBuildSettings(settings);
  const QString userTemplate = sheet.GetAlbumValue(QStringLiteral("TITLE"));
  for (int i = 0; i < sheet.Count(); ++i) {
    const TCueTrack &track = sheet.Items(i);
    const TMacroScope scope = sheet.MacroScope(&track);
    MakeTrackFileName(fileSettings.OutputFileName, scope, track.TrackNo, fileSettings.CharMap);
    MakeTrackFileName(userTemplate, scope, track.TrackNo, fileSettings.CharMap);
    for (std::uint16_t version : {std::uint16_t(0x0300), std::uint16_t(0x0400)}) {
      TID3Tag tag(version, 16, false, false, 1);
      BuildID3Tag(globalTags, scope, sheet.ID3TagScope(&track), tagSettings, tag);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      try {
        tag.WriteTo(buffer);
      } catch (...) {
        // Refusing the input is an answer; only a crash or a sanitizer report is a finding.
      }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  TFixture &f = Fixture();
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QString cue = f.dir.filePath(QStringLiteral("album.cue"));
  if (!fuzzsupport::WriteFile(cue, bytes))
    fuzzsupport::Fail("cannot write the cue sheet");
  const QString audioName = PlainAudioName(bytes);
  const QString audio = audioName.isEmpty() ? QString() : f.dir.filePath(audioName);
  if (!audio.isEmpty() && !QFileInfo::exists(audio))
    fuzzsupport::WriteFile(audio, f.wav);

  TCueSheet sheet(&f.manager, f.settings.get());
  sheet.MessageKinds = 0x1E;
  qsizetype reported = 0;
  sheet.OnMessage = [&reported](TCueSheet &, int, int, const QString &name, const QString &value) {
    reported += name.size() + value.size();
  };
  try {
    sheet.LoadFromFile(cue);
    NameEverything(sheet, *f.settings, f.globalTags.get());
  } catch (...) {
    // Refusing the input is an answer; only a crash or a sanitizer report is a finding.
  }
  if (!audio.isEmpty() && audio != cue)
    QFile::remove(audio);
  return 0;
}
