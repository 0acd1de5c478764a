// TDlgCueInfo: the progress window of one cue sheet's conversion. It shows the album's title,
// performer and audio file, the tracks with their INDEX 00, INDEX 01 and length, the track in
// work highlighted (blue background, red text), and the bars of the current track and of the
// whole cue sheet. The main window creates, fills, moves and frees it on the engine's reports.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QTableWidget;
class QWidget;
class TActionButton;
class TCueTrack;

// The saved left and top of the window moved so that at least 200 pixels of it stay on a
// desktop of the given size.
struct TCueInfoGeometry {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
TCueInfoGeometry ClampCueInfoGeometry(TCueInfoGeometry saved, int desktopWidth, int desktopHeight);

class TDlgCueInfo final : public QDialog {
public:
  explicit TDlgCueInfo(QWidget *parent = nullptr);

  // Appends a row for the track: its number, TITLE, PERFORMER, INDEX 00, INDEX 01 and length,
  // as cue times of its sheet's rate. Nothing for null.
  void AddTrackRow(const TCueTrack *track, std::uint32_t rate = 44100);
  // Moves the highlight to row index (-1: none) and scrolls it into view.
  void SelectTrackRow(int index);
  int CurrentRow() const { return currentRow_; }

  // The bars count sample frames; they may exceed what a progress bar holds, so they are shown
  // in CD frames (588 samples).
  void SetCurrentRange(std::int64_t frames);
  void SetWholeRange(std::int64_t frames);
  void Advance(std::int64_t frames);

  // Tracks in work, several at once: each is highlighted; "Current" shows the lowest-numbered
  // one (the highlight of SelectTrackRow follows it), "Whole" counts the frames of all. A track
  // that leaves work while none other is in work keeps its highlight, as one track at a time
  // shows it until the next begins.
  void BeginTrack(int index, std::int64_t frames);
  void AdvanceTrack(int index, std::int64_t frames);
  void EndTrack(int index);
  bool IsRowHighlighted(int row) const;

  // Puts a button for the run's break beside the bars (btnBreak), so that the run can be broken
  // from this window as from the main window.
  void SetBreakAction(QAction *action);

  QLineEdit *ledTitle;
  QLineEdit *ledPerformer;
  QLineEdit *ledFile;
  // The image's format ("96000 Hz / 24 bit / 2 ch"), and where the sheet came from when it was
  // kept inside the image.
  QLineEdit *ledFormat;
  QWidget *pnlProgress;
  QProgressBar *prbCurrent;
  QProgressBar *prbWhole;
  QTableWidget *lvwTrack;
  TActionButton *btnBreak = nullptr;

private:
  struct TTrackBar {
    std::int64_t Frames = 0, Done = 0;
  };
  void FollowLowestTrack();
  void RepaintRow(int row);

  QHBoxLayout *progressRow_;
  std::map<int, TTrackBar> inWork_;
  int currentRow_ = -1;
  std::int64_t current_ = 0, whole_ = 0;
};
