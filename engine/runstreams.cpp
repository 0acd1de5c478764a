// The run's input streams.
#include "engine/runstreams.h"

#include "cuesheet/cuesheet.h"
#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/waveinputstream.h"
#include "plugins/wavestreammanager.h"

#include <QFileInfo>

TRunStreams::TRunStreams(TWaveStreamManager &manager) : manager_(manager) {}

TRunStreams::~TRunStreams() = default;

void TRunStreams::OpenAll(const TCueSheet &sheet) {
  QStringList names;
  for (const TCueAudioFile &file : sheet.AudioFiles) {
    names << file.FileName;
  }
  // A sheet with no FILE entries falls back to its single AudioFileName.
  if (names.isEmpty()) {
    names << sheet.AudioFileName;
  }
  for (const QString &name : names) {
    std::unique_ptr<TWaveInputStream> stream = manager_.OpenInputStream(name);
    if (!stream) {
      // Streams opened before the failure stay in streams_ and close with this object.
      throw TError(str::Format(str::_err_s_WaveStreamNoPlugin, {QFileInfo(name).fileName()}));
    }
    streams_.emplace_back(name, std::move(stream));
  }
}

TFeedPieces TRunStreams::Pieces(const TTrackAudio &audio) const {
  TFeedPieces pieces;
  for (const TAudioSegment &segment : audio) {
    TWaveInputStream *stream = nullptr;
    // Matching is by exact name and the first match wins, so repeated names share one stream.
    for (const auto &[name, open] : streams_) {
      if (name == segment.FileName) {
        stream = open.get();
        break;
      }
    }
    // A segment with no matching stream gets a null stream, which ReadTrackPcm rejects.
    pieces.push_back(TFeedPiece{stream, segment.FirstFrame, segment.FrameCount});
  }
  return pieces;
}
