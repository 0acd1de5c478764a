// The reports both front ends keep; see treereceiver.h.
#include "frontend/treereceiver.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"

// The engine sends the log tree's own pictures for the states of entries and tracks.
static_assert(static_cast<int>(FileStateConverting) == LogImageConverting);
// These equalities let SetTrackResult and SetFileState pass the engine's state straight to the
// tree as an image.
static_assert(static_cast<int>(FileStateConverted) == LogImageConverted);
static_assert(static_cast<int>(FileStateError) == LogImageConvertError);
static_assert(static_cast<int>(FileStateMissing) == LogImageCueFileMissing);
static_assert(static_cast<int>(TrackStateSucceeded) == LogImageTrackSucceeded);
static_assert(static_cast<int>(TrackStateFailed) == LogImageTrackFailed);
static_assert(static_cast<int>(TrackStateBroken) == LogImageTrackBroken);

TLogHandle TLogTreeReceiver::AddLog(TLogHandle fileNode, int trackNo, int category,
                                    const QString &text, TLogLineKind kind) {
  auto *file = static_cast<TLogNode *>(fileNode);
  TLogNode *line = tree_.AddLog(file, trackNo, category, text, kind);
  // When the tree adds no line nothing is recorded. A track-category error at track 0 is a
  // sheet-level error line; encoder output needs a real track number. records_[file] creates the
  // record if it is absent.
  if (line != nullptr && category == LogCategoryTrack) {
    if (trackNo == 0 && kind == TLogLineKind::Error)
      records_[file].Errors.append(line->Text());
    else if (trackNo > 0 && kind == TLogLineKind::EncoderOutput)
      records_[file].EncoderOutputTracks.insert(trackNo);
  }
  return line;
}

TLogHandle TLogTreeReceiver::AddLogDetail(TLogHandle line, const QString &text) {
  return tree_.AddDetail(static_cast<TLogNode *>(line), text);
}

void TLogTreeReceiver::SetFileState(TLogHandle fileNode, int state) {
  auto *node = static_cast<TLogNode *>(fileNode);
  // Indexing alone inserts an empty record, so Record() is non-null for a sheet that started
  // converting or was found missing.
  if (state == FileStateConverting || state == FileStateMissing)
    records_[node];
  // OpenProgress carries no node, so it fills the record of the sheet most recently set
  // converting.
  if (state == FileStateConverting)
    currentFile_ = node;
  tree_.SetFileState(node, state);
}

void TLogTreeReceiver::SetTrackResult(TLogHandle fileNode, int trackNo, TEngineTrackState state) {
  auto *node = static_cast<TLogNode *>(fileNode);
  tree_.SetTrackState(node, trackNo, static_cast<TLogStateImage>(state));
  TSheetRecord &record = records_[node];
  // The track is first removed from all three sets, so a track reported again ends in only its
  // last result's set; any state but succeeded or broken counts as failed.
  for (QSet<int> *set : {&record.Succeeded, &record.Failed, &record.Broken})
    set->remove(trackNo);
  (state == TrackStateSucceeded ? record.Succeeded
   : state == TrackStateBroken  ? record.Broken
                                : record.Failed)
      .insert(trackNo);
}

void TLogTreeReceiver::SetTrackCaption(TLogHandle fileNode, int trackNo, const QString &fileName) {
  tree_.SetTrackCaption(static_cast<TLogNode *>(fileNode), trackNo, fileName);
}

void TLogTreeReceiver::AddSheetOutcome(TLogHandle fileNode, int outcome) {
  tree_.AddOutcome(static_cast<TLogNode *>(fileNode), outcome);
}

void TLogTreeReceiver::SetSheetReport(TLogHandle fileNode, const TSheetReport &report) {
  records_[static_cast<TLogNode *>(fileNode)].Report = report;
}

// Before any sheet was set converting, or after BeginRun, there is no record to fill. TrackFrames
// is rebuilt each time, so it always has exactly the sheet's count of entries.
void TLogTreeReceiver::OpenProgress(const TCueSheet &sheet) {
  if (currentFile_ == nullptr)
    return;
  TSheetRecord &record = records_[currentFile_];
  record.TrackCount = sheet.Count();
  record.SampleRate = sheet.SampleRate();
  record.TrackFrames.clear();
  for (int i = 0; i < sheet.Count(); ++i)
    record.TrackFrames.append(static_cast<std::uint32_t>(TrackFrameCount(TrackAudio(sheet, i))));
}

// The pointer points into the hash, so a later insertion or BeginRun may leave it dangling.
const TLogTreeReceiver::TSheetRecord *TLogTreeReceiver::Record(const TLogNode *fileNode) const {
  const auto it = records_.constFind(fileNode);
  return it == records_.constEnd() ? nullptr : &*it;
}

// Clears currentFile_ too, so an OpenProgress before the next sheet starts changes nothing.
void TLogTreeReceiver::BeginRun() {
  currentFile_ = nullptr;
  records_.clear();
}
