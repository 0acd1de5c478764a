// Printing the log as it grows, and the run's outcome.
#include "cli/clireceiver.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "messages/format.h"
#include "messages/str.h"

// Registering as the tree's observer is what routes each added node to NodeInserted. The
// destructor unregisters so the tree stops calling in.
TCliReceiver::TCliReceiver(std::FILE *out, std::FILE *err)
    : TLogTreeReceiver(Tree), out_(out), err_(err), progress_(err) {
  Tree.SetObserver(this);
}

TCliReceiver::~TCliReceiver() {
  Tree.SetObserver(nullptr);
}

void TCliReceiver::SetFileState(TLogHandle fileNode, int state) {
  TLogTreeReceiver::SetFileState(fileNode, state);
  const TLogNode *node = static_cast<TLogNode *>(fileNode);
  if (state == FileStateMissing) {
    const QString message = str::Format(str::_msg_s_CliCueFileMissing, {node->Text()});
    // In quiet mode PrintInfo prints nothing, so the missing sheet is reported as an error to stay
    // visible.
    if (verbosity_ == TCliVerbosity::Quiet) {
      PrintError(message);
    } else {
      PrintInfo(message);
    }
  }
}

void TCliReceiver::OpenProgress(const TCueSheet &sheet) {
  TLogTreeReceiver::OpenProgress(sheet);
  // The 64-bit sum keeps the frame counts of a long sheet's tracks from overflowing.
  std::int64_t whole = 0;
  for (int i = 0; i < sheet.Count(); ++i) {
    whole += static_cast<std::int64_t>(TrackFrameCount(TrackAudio(sheet, i)));
  }
  // In quiet mode the bars are never opened, so every later progress call returns from Draw
  // without drawing.
  if (verbosity_ != TCliVerbosity::Quiet) {
    progress_.Open(sheet.Count(), whole);
  }
}

void TCliReceiver::ShowTrackProgress(int trackIndex, std::uint32_t trackFrames) {
  progress_.BeginTrack(trackIndex, trackFrames);
}

void TCliReceiver::AdvanceProgress(int trackIndex, int frames) {
  progress_.Advance(trackIndex, frames);
}

void TCliReceiver::EndTrackProgress(int trackIndex) {
  progress_.EndTrack(trackIndex);
}

void TCliReceiver::CloseProgress() {
  progress_.Close();
}

void TCliReceiver::ShowEngineError(const QString &message) {
  engineError_ = true;
  PrintError(message);
}

// Printed in every verbosity. The bar is removed first and redrawn after, so it never mixes with
// the text.
void TCliReceiver::PrintError(const QString &message) {
  progress_.Hide();
  std::fprintf(err_, "%s\n", str::Format(str::_fmt_s_CliErrorLine, {message}).toUtf8().constData());
  std::fflush(err_);
  progress_.Show();
}

void TCliReceiver::PrintInfo(const QString &message) {
  if (verbosity_ == TCliVerbosity::Quiet) {
    return;
  }
  progress_.Hide();
  std::fprintf(out_, "%s\n", message.toUtf8().constData());
  std::fflush(out_);
  progress_.Show();
}

void TCliReceiver::NodeInserted(TLogNode *node) {
  const int level = node->Level();
  if (level < 2) {
    // Cue-sheet entries and their track nodes are the prefixes of the lines below them.
    return;
  }
  TLogNode *track = node;
  // Climbs to the level-1 ancestor, the track node, whose parent is the cue-sheet entry that
  // starts the line.
  while (track->Level() > 1) {
    track = track->Parent();
  }
  const TCliLineUse use = ClassifyLogLine(*node, verbosity_);
  if (use == TCliLineUse::Hide) {
    return;
  }
  // Two spaces per level below 2: a level-4 node is indented by four spaces.
  const QString indent(2 * (level - 2), u' ');
  const QString line = str::Format(str::_fmt_ssss_CliLogLine,
                                   {track->Parent()->Text(), track->Text(), indent, node->Text()});
  if (use == TCliLineUse::PrintAsError) {
    PrintError(line);
    return;
  }
  progress_.Hide();
  std::fprintf(out_, "%s\n", line.toUtf8().constData());
  std::fflush(out_);
  progress_.Show();
}

// An empty tree counts as success. Nodes still in the unchecked state are skipped. Any other sheet
// needs the converted state, plus a record with a known track count, no failures and as many made
// tracks as it has. A sheet passed by is not counted as a failure.
bool TCliReceiver::AllSucceeded() const {
  for (int i = 0; i < Tree.Count(); ++i) {
    const TLogNode *file = Tree.Item(i);
    if (file->StateIndex() == LogImageUnchecked) {
      continue;
    }
    if (file->StateIndex() != FileStateConverted) {
      return false;
    }
    const TSheetRecord *record = Record(file);
    if (record != nullptr && record->Report.PassedBy) {
      continue; // another run's, not a failure of this one
    }
    if (record == nullptr || record->TrackCount < 0 || !record->Failed.isEmpty() ||
        record->Succeeded.size() != record->TrackCount) {
      return false;
    }
  }
  return true;
}
