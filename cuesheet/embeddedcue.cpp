// Finding and reading the cue sheet inside an image.
#include "cuesheet/embeddedcue.h"

#include "apetag/apev2tag.h"
#include "cuesheet/cuetext.h"
#include "cuesheet/cuetime.h"
#include "cuesheet/splitcueline.h"
#include "macros/quoting.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/regularfile.h"
#include "platform/textfile.h"

#include <FLAC/metadata.h>
#include <QFile>
#include <QFileInfo>

namespace {

bool HasSuffix(const QString &fileName, const char *suffix) {
  return QFileInfo(fileName).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// A text that holds at least one TRACK line: a comment of another kind is no sheet.
bool LooksLikeCueSheet(const QStringList &lines) {
  for (const QString &line : lines) {
    const QStringList t = SplitCueLine(TrimBlanks(line));
    if (!t.isEmpty() && t[0].compare(QLatin1String("TRACK"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// The sheet's bytes read the way a .cue file's are; among the readings detection leaves open, the
// one whose FILE line names the image itself, as a ripper writes it.
bool TakeText(const QString &fileName, const QByteArray &text, const QByteArray &codePage,
              TCueOrigin origin, TEmbeddedCue &cue) {
  const QString image = QFileInfo(fileName).fileName();
  const auto namesImage = [&image](const QStringList &lines) {
    QString name = FirstCueFileName(lines);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName().compare(image, Qt::CaseInsensitive) == 0;
  };
  QStringList lines = DecodeCueSheetBytes(text, codePage, namesImage);
  if (!LooksLikeCueSheet(lines))
    return false;
  cue.Origin = origin;
  cue.Lines = std::move(lines);
  return true;
}

// The value of a Vorbis comment field (the first of that name), as UTF-8.
QByteArray VorbisField(const FLAC__StreamMetadata *tags, const char *name) {
  const int at = FLAC__metadata_object_vorbiscomment_find_entry_from(tags, 0, name);
  if (at < 0)
    return {};
  const FLAC__StreamMetadata_VorbisComment_Entry &entry = tags->data.vorbis_comment.comments[at];
  const QByteArray text(reinterpret_cast<const char *>(entry.entry),
                        static_cast<qsizetype>(entry.length));
  const qsizetype equals = text.indexOf('=');
  return equals < 0 ? QByteArray() : text.mid(equals + 1);
}

QString Quoted(const QString &value) {
  QString text = value;
  text.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// The lines of a sheet made from FLAC's binary block: the album's title and performer from the
// Vorbis comments when there are any, every track titled by its number, and its positions to the
// nearest cue frame (the exact ones go to BlockTracks).
bool TakeBlock(const QString &fileName, const FLAC__StreamMetadata *sheet,
               const FLAC__StreamMetadata *tags, std::uint32_t rate, TEmbeddedCue &cue) {
  const FLAC__StreamMetadata_CueSheet &block = sheet->data.cue_sheet;
  QStringList lines;
  if (tags) {
    const QByteArray album = VorbisField(tags, "ALBUM"), artist = VorbisField(tags, "ARTIST");
    if (!artist.isEmpty())
      lines << QStringLiteral("PERFORMER ") + Quoted(QString::fromUtf8(artist));
    if (!album.isEmpty())
      lines << QStringLiteral("TITLE ") + Quoted(QString::fromUtf8(album));
  }
  lines << QStringLiteral("FILE ") + Quoted(QFileInfo(fileName).fileName()) +
               QStringLiteral(" WAVE");
  const auto index = [rate](std::uint64_t samples) { return CueTimeText(samples, rate); };
  std::vector<TBlockTrack> tracks;
  int number = 0;
  for (unsigned t = 0; t < block.num_tracks; ++t) {
    const FLAC__StreamMetadata_CueSheet_Track &track = block.tracks[t];
    // The lead-out (170 on a CD, 255 otherwise) marks the end; it is no track.
    if (track.number == 170 || track.number == 255 || track.type != 0)
      continue;
    TBlockTrack positions;
    bool hasIndex01 = false;
    for (unsigned i = 0; i < track.num_indices; ++i) {
      const std::uint64_t at = track.offset + track.indices[i].offset;
      if (track.indices[i].number == 1) {
        positions.Index01 = at;
        hasIndex01 = true;
      } else if (track.indices[i].number == 0) {
        positions.Index00 = at;
        positions.HasIndex00 = true;
      }
    }
    if (!hasIndex01)
      continue;
    ++number;
    lines << str::Format(QStringLiteral("TRACK %02d AUDIO"), {number})
          << QStringLiteral("  TITLE ") +
                 Quoted(str::Format(str::_txt_d_CueBlockTrackTitle, {number}));
    const QString isrc = QString::fromLatin1(track.isrc).trimmed();
    if (!isrc.isEmpty())
      lines << QStringLiteral("  ISRC ") + isrc;
    if (positions.HasIndex00)
      lines << QStringLiteral("  INDEX 00 ") + index(positions.Index00);
    lines << QStringLiteral("  INDEX 01 ") + index(positions.Index01);
    tracks.push_back(positions);
  }
  if (tracks.empty())
    return false;
  cue.Origin = coFlacBlock;
  cue.Lines = std::move(lines);
  cue.BlockTracks = std::move(tracks);
  return true;
}

// libFLAC opens by name: it is given the descriptor's own name, so that it reads the file that
// was checked.
bool ReadFlac(const QString &fileName, const TRegularFile &file, const QByteArray &codePage,
              TEmbeddedCue &cue) {
  const QByteArray name = QFile::encodeName(file.DescriptorPath());
  FLAC__StreamMetadata *tags = nullptr;
  if (FLAC__metadata_get_tags(name.constData(), &tags)) {
    const QByteArray text = VorbisField(tags, "CUESHEET");
    if (!text.isEmpty() && TakeText(fileName, text, codePage, coFlacComment, cue)) {
      FLAC__metadata_object_delete(tags);
      return true;
    }
  }
  bool found = false;
  FLAC__StreamMetadata *sheet = nullptr;
  FLAC__StreamMetadata info;
  if (FLAC__metadata_get_cuesheet(name.constData(), &sheet) &&
      FLAC__metadata_get_streaminfo(name.constData(), &info))
    found = TakeBlock(fileName, sheet, tags, info.data.stream_info.sample_rate, cue);
  if (sheet)
    FLAC__metadata_object_delete(sheet);
  if (tags)
    FLAC__metadata_object_delete(tags);
  return found;
}

} // namespace

bool MayHoldCueSheet(const QString &fileName) {
  return HasSuffix(fileName, "flac") || HasSuffix(fileName, "wv") || HasSuffix(fileName, "ape");
}

bool ReadEmbeddedCueSheet(const QString &fileName, TEmbeddedCue &cue, const QByteArray &codePage) {
  cue = TEmbeddedCue{};
  if (!MayHoldCueSheet(fileName))
    return false;
  const TRegularFile file(fileName);
  if (!file.IsOpen())
    return false;
  if (HasSuffix(fileName, "flac"))
    return ReadFlac(fileName, file, codePage, cue);
  // WavPack and Monkey's Audio images keep the sheet as the APEv2 tag's "Cuesheet" item.
  QByteArray text;
  return ReadApeV2TextItem(file, QByteArrayLiteral("Cuesheet"), text) &&
         TakeText(fileName, text, codePage, coApeTag, cue);
}

QStringList CueSheetAudioFiles(const QString &cueFileName) {
  QStringList lines, files;
  if (!ReadCueSheetText(cueFileName, QByteArray(), lines))
    return files;
  for (const QString &line : lines) {
    const QStringList t = SplitCueLine(TrimBlanks(line));
    if (t.size() == 3 && t[0].compare(QLatin1String("FILE"), Qt::CaseInsensitive) == 0)
      files << QFileInfo(ResolveCueAudioFileName(cueFileName, t[1])).absoluteFilePath();
  }
  return files;
}
