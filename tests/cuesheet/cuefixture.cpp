// The cue-reader fixture.
#include "cuefixture.h"

#include "cuesheet/trackaudio.h"
#include "messages/error.h"
#include "testwav.h"

void CueFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  // Plug-ins are loaded and bound before the count is checked, so a missing kplwav stops each test
  // in SetUp.
  manager.LoadPlugins(QStringLiteral(QUARROW_PLUGIN_DIR));
  manager.BindAll();
  ASSERT_GT(manager.Count(), 0) << "kplwav.kpl is missing from " << QUARROW_PLUGIN_DIR;
  // The settings live inside the temporary directory, so tests do not share them.
  settings = std::make_unique<TSettings>(dir.filePath(QStringLiteral("quarrow")));
}

// A failed write is only EXPECTed, so the path is still returned and the later Load reports the
// failure.
QString CueFixture::WriteCue(const QString &text, const QString &name) {
  const QString path = Path(name);
  EXPECT_TRUE(testsupport::WriteFileBytes(path, text.toUtf8()));
  return path;
}

void CueFixture::WriteAudio(const QString &name, std::uint64_t frames) {
  ASSERT_TRUE(testsupport::WriteTestWav(Path(name), frames, true));
}

// Each call clears earlier reports and replaces the sheet, so Errors, Pieces and Dump describe
// only the latest read.
QString CueFixture::Load(const QString &path, unsigned kinds) {
  reports.clear();
  sheet = std::make_unique<TCueSheet>(&manager, settings.get());
  sheet->MessageKinds = kinds;
  sheet->OnMessage = [this](TCueSheet &, int track, int kind, const QString &name,
                            const QString &value) {
    reports.push_back({track, kind, name, value});
  };
  try {
    sheet->LoadFromFile(path);
  } catch (const TError &e) {
    // A TError with no message becomes "(empty error)", so callers comparing the result with
    // QString() can still tell it from success.
    return e.Message.isEmpty() ? QStringLiteral("(empty error)") : e.Message;
  }
  return {};
}

// Collects the names of both error and note reports.
QStringList CueFixture::Errors() const {
  QStringList out;
  for (const TReport &r : reports)
    if (r.Kind == cmkError || r.Kind == cmkNote)
      out << r.Name;
  return out;
}

QString CueFixture::Pieces() const {
  const TCueSheet &sheet = *this->sheet;
  QStringList tracks;
  for (int i = 0; i < sheet.Count(); ++i) {
    QStringList pieces;
    for (const TAudioSegment &s : TrackAudio(sheet, i))
      pieces << QStringLiteral("%1 %2+%3")
                    .arg(QFileInfo(s.FileName).fileName())
                    .arg(s.FirstFrame)
                    .arg(s.FrameCount);
    tracks << pieces.join(QStringLiteral(", "));
  }
  return tracks.join(QStringLiteral(" | "));
}

// Needs a prior Load. Album title and performer are joined with no separator, and each track's
// options are joined by ';'.
QString CueFixture::Dump() const {
  const TCueSheet &sheet = *this->sheet;
  QStringList out;
  for (const TReport &r : reports)
    out << QStringLiteral("report %1 %2 %3 %4").arg(r.Track).arg(r.Kind).arg(r.Name, r.Value);
  out << QStringLiteral("album ") + sheet.AlbumValues.Get(QStringLiteral("TITLE")) +
             sheet.AlbumValues.Get(QStringLiteral("PERFORMER"));
  out << QStringLiteral("audio ") + sheet.AudioFileName;
  for (const TCueAudioFile &f : sheet.AudioFiles)
    out << QStringLiteral("file %1 %2 %3").arg(f.FileName, f.Type).arg(f.SampleCount);
  for (int i = 0; i < sheet.Count(); ++i) {
    const TCueTrack &t = sheet.Items(i);
    out << QStringLiteral("track %1 %2 %3 %4 %5 %6 %7 %8")
               .arg(t.TrackNo)
               .arg(t.Position)
               .arg(t.GetValue(QStringLiteral("TITLE")))
               .arg(t.Index00)
               .arg(t.Index01)
               .arg(t.LastSample)
               .arg(t.FileIndex)
               .arg(t.Options.join(u';'));
  }
  // Ends with the Pieces line, so the dump also covers how each track maps onto its files.
  out << Pieces();
  return out.join(u'\n');
}
