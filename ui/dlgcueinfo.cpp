// The progress window: its controls, the track rows and the highlight.
#include "ui/dlgcueinfo.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/cuetime.h"
#include "ui/actionbutton.h"
#include "ui/formtexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Samples in one CD frame: 44100 samples a second over 75 frames a second.
constexpr int kSamplesPerCdFrame = 588;

// Column order of lvwTrack; colCount is the number of columns and sizes the cell array in
// AddTrackRow.
enum TColumn { colNo, colTitle, colPerformer, colIndex0, colIndex1, colLength, colCount };

// Paints the highlighted row blue with red text; every other row as the style does.
class THighlightDelegate final : public QStyledItemDelegate {
public:
  // Parented to the table, which deletes it; it asks the dialog at each paint whether a row is
  // highlighted.
  explicit THighlightDelegate(const TDlgCueInfo &dialog)
      : QStyledItemDelegate(dialog.lvwTrack), dialog_(dialog) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    if (!dialog_.IsRowHighlighted(index.row())) {
      QStyleOptionViewItem plain = option;
      plain.state &= ~QStyle::State_Selected; // the highlight is the only marking of a row
      QStyledItemDelegate::paint(painter, plain, index);
      return;
    }
    // A highlighted row is drawn by hand, not by the style: the background is filled, then the
    // text is drawn in the cell's own alignment (left when none is set), always vertically
    // centred, 4 pixels in from each side.
    painter->fillRect(option.rect, QColor(0x00, 0x00, 0xff));
    painter->setPen(QColor(0xff, 0x00, 0x00));
    painter->setFont(option.font);
    const int align = index.data(Qt::TextAlignmentRole).isValid()
                          ? index.data(Qt::TextAlignmentRole).toInt()
                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    painter->drawText(option.rect.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
  }

private:
  const TDlgCueInfo &dialog_;
};

// A read-only edit with its caption as one form row; the label is named after the edit plus
// "Label", e.g. "ledTitleLabel".
QLineEdit *LabelledEdit(QFormLayout *form, const char *name, const QString &label, QWidget *owner) {
  auto *edit = new QLineEdit(owner);
  edit->setObjectName(QLatin1String(name));
  edit->setReadOnly(true);
  auto *caption = new QLabel(label, owner);
  caption->setObjectName(QLatin1String(name) + QLatin1String("Label"));
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

// Sample frames to whole CD frames, truncating: one minute at 44100 Hz, 2,646,000 frames, gives
// 4500, which keeps long sheets inside the int range a progress bar takes.
int Scaled(std::int64_t frames) {
  return static_cast<int>(frames / kSamplesPerCdFrame);
}

} // namespace

// Each test keeps 200 pixels of the window on the desktop: on 1920 by 1080 a Top of 1000 becomes
// 880 and a Left of 1800 becomes 1720; a window 720 wide at Left -700 shows only 20 pixels, so
// Left becomes -520. Width and Height are never changed.
TCueInfoGeometry ClampCueInfoGeometry(TCueInfoGeometry g, int desktopWidth, int desktopHeight) {
  if (desktopHeight - g.Top < 200)
    g.Top = desktopHeight - 200;
  if (desktopWidth - g.Left < 200)
    g.Left = desktopWidth - 200;
  if (g.Left + g.Width < 200)
    g.Left = 200 - g.Width;
  return g;
}

TDlgCueInfo::TDlgCueInfo(QWidget *parent)
    // A dialog, so that with an owner the window manager keeps it above the owner (a plain
    // window is nobody's transient and goes under the main window when that is clicked).
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("DlgCueInfo"));
  setWindowTitle(formtext::CueInfoCaption);
  setMinimumSize(640, 480);
  resize(720, 480);
  // Modeless, so the main window stays usable while it is shown.
  setModal(false);

  auto *pnlInfo = new QWidget(this);
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  pnlInfo->setFixedHeight(150);
  pnlInfo->setEnabled(false); // display only
  QFont infoFont = font();
  infoFont.setPixelSize(16);
  pnlInfo->setFont(infoFont);
  auto *form = new QFormLayout(pnlInfo);
  form->setContentsMargins(12, 10, 12, 6);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  ledTitle = LabelledEdit(form, "ledTitle", formtext::CueInfoTitle, pnlInfo);
  ledPerformer = LabelledEdit(form, "ledPerformer", formtext::CueInfoPerformer, pnlInfo);
  ledFile = LabelledEdit(form, "ledFile", formtext::CueInfoFile, pnlInfo);
  ledFormat = LabelledEdit(form, "ledFormat", formtext::CueInfoFormat, pnlInfo);

  auto *pnlTrack = new QWidget(this);
  pnlTrack->setObjectName(QStringLiteral("pnlTrack"));
  QFont trackFont = font();
  trackFont.setPixelSize(15);
  pnlTrack->setFont(trackFont);
  lvwTrack = new QTableWidget(0, colCount, pnlTrack);
  lvwTrack->setObjectName(QStringLiteral("lvwTrack"));
  lvwTrack->setHorizontalHeaderLabels({formtext::CueInfoNo, formtext::CueInfoTitle,
                                       formtext::CueInfoPerformer, formtext::CueInfoIndex0,
                                       formtext::CueInfoIndex1, formtext::CueInfoLength});
  lvwTrack->setShowGrid(true);
  // Rows are selected whole, one at a time, and cells cannot be edited.
  lvwTrack->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwTrack->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwTrack->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwTrack->setFocusPolicy(Qt::NoFocus);
  lvwTrack->verticalHeader()->setVisible(false);
  lvwTrack->setItemDelegate(new THighlightDelegate(*this));
  QHeaderView *header = lvwTrack->horizontalHeader();
  header->setMinimumSectionSize(40);
  // Only the title column stretches; number, index and length columns keep fixed widths, and the
  // performer column can be resized by the user.
  header->setSectionResizeMode(colNo, QHeaderView::Fixed);
  header->setSectionResizeMode(colTitle, QHeaderView::Stretch);
  header->setSectionResizeMode(colPerformer, QHeaderView::Interactive);
  for (int c : {colIndex0, colIndex1, colLength})
    header->setSectionResizeMode(c, QHeaderView::Fixed);
  lvwTrack->setColumnWidth(colNo, 40);
  lvwTrack->setColumnWidth(colPerformer, 200);
  for (int c : {colIndex0, colIndex1, colLength})
    lvwTrack->setColumnWidth(c, 80);
  auto *trackLayout = new QVBoxLayout(pnlTrack);
  trackLayout->setContentsMargins(8, 8, 8, 8);
  trackLayout->addWidget(lvwTrack);

  pnlProgress = new QWidget(this);
  pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
  pnlProgress->setFixedHeight(68);
  progressRow_ = new QHBoxLayout(pnlProgress);
  progressRow_->setContentsMargins(12, 6, 12, 8);
  auto *bars = new QFormLayout;
  bars->setContentsMargins(0, 0, 0, 0);
  progressRow_->addLayout(bars, 1);
  bars->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto makeBar = [&](const char *name, const char *labelName, const QString &label) {
    auto *bar = new QProgressBar(pnlProgress);
    bar->setObjectName(QLatin1String(name));
    // A range of 0 to 1 rather than 0 to 0, which would show a busy indicator; the real ranges
    // come from SetCurrentRange and SetWholeRange.
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setTextVisible(false);
    auto *caption = new QLabel(label, pnlProgress);
    caption->setObjectName(QLatin1String(labelName));
    bars->addRow(caption, bar);
    return bar;
  };
  prbCurrent = makeBar("prbCurrent", "lblpgbCurrent", formtext::CueInfoCurrent);
  prbWhole = makeBar("prbWhole", "lblpgbAll", formtext::CueInfoWhole);
  // The bars stay hidden until the caller shows pnlProgress.
  pnlProgress->hide();

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlInfo);
  // Only the track list takes the height that the fixed-height panels leave.
  layout->addWidget(pnlTrack, 1);
  layout->addWidget(pnlProgress);
}

void TDlgCueInfo::SetBreakAction(QAction *action) {
  // The first call makes the button and puts it to the right of the bars; later calls only give it
  // another action.
  if (btnBreak == nullptr) {
    btnBreak = new TActionButton("btnBreak", action, pnlProgress);
    progressRow_->addWidget(btnBreak, 0, Qt::AlignVCenter);
  } else {
    btnBreak->SetAction(action);
  }
}

void TDlgCueInfo::AddTrackRow(const TCueTrack *track, std::uint32_t rate) {
  if (track == nullptr)
    return;
  const int row = lvwTrack->rowCount();
  lvwTrack->insertRow(row);
  // The number is padded to two digits, 3 becoming "03"; the three time cells use the sheet's
  // rate.
  const QString cells[colCount] = {
      QStringLiteral("%1").arg(track->TrackNo, 2, 10, QLatin1Char('0')),
      track->GetValue(QStringLiteral("TITLE")),
      track->GetValue(QStringLiteral("PERFORMER")),
      CueTimeText(track->Index00, rate),
      CueTimeText(track->Index01, rate),
      CueTimeText(track->Length(), rate)};
  for (int c = 0; c < colCount; ++c) {
    auto *item = new QTableWidgetItem(cells[c]);
    // Columns from colIndex0 on, the times, are centred; the delegate honours this alignment too.
    if (c >= colIndex0)
      item->setTextAlignment(Qt::AlignCenter);
    lvwTrack->setItem(row, c, item);
  }
}

void TDlgCueInfo::SelectTrackRow(int index) {
  const int old = currentRow_;
  // Asking for the row already followed does nothing, not even scrolling.
  if (index == old)
    return;
  // While the selection moves, currentRow_ is -1, so a repaint during selectRow highlights only
  // the tracks in work.
  currentRow_ = -1;
  if (index >= 0 && index < lvwTrack->rowCount())
    lvwTrack->selectRow(index);
  else
    lvwTrack->clearSelection();
  // An out-of-range index is still stored: it matches no row in IsRowHighlighted, and a later call
  // with the same index returns early.
  currentRow_ = index;
  if (index >= 0 && index < lvwTrack->rowCount())
    lvwTrack->scrollToItem(lvwTrack->item(index, 0));
  // Repaint the rows whose highlight changed.
  for (int row : {old, index})
    RepaintRow(row);
}

void TDlgCueInfo::RepaintRow(int row) {
  // Rows outside the table, -1 among them, are ignored.
  if (row >= 0 && row < lvwTrack->rowCount())
    for (int c = 0; c < colCount; ++c)
      lvwTrack->update(lvwTrack->model()->index(row, c));
}

bool TDlgCueInfo::IsRowHighlighted(int row) const {
  // Highlighted when it is the followed row or any row in work.
  return row == currentRow_ || inWork_.count(row) != 0;
}

void TDlgCueInfo::BeginTrack(int index, std::int64_t frames) {
  // Beginning a track that is already in work restarts its count at zero.
  inWork_[index] = TTrackBar{frames, 0};
  RepaintRow(index);
  // std::map keeps its keys in order, so the lowest row in work is at begin().
  FollowLowestTrack();
}

void TDlgCueInfo::AdvanceTrack(int index, std::int64_t frames) {
  if (frames == 0)
    return;
  // The whole bar counts the frames of every report, even for an index not begun, before the track
  // is looked up.
  whole_ += frames;
  prbWhole->setValue(std::min(prbWhole->maximum(), Scaled(whole_)));
  const auto track = inWork_.find(index);
  if (track == inWork_.end())
    return;
  track->second.Done += frames;
  // Only the followed track moves the Current bar; other tracks only add to their own Done.
  if (index == currentRow_) {
    current_ = track->second.Done;
    prbCurrent->setValue(std::min(prbCurrent->maximum(), Scaled(current_)));
  }
}

void TDlgCueInfo::EndTrack(int index) {
  // An index not in work is ignored, leaving highlight and bars as they are.
  if (inWork_.erase(index) == 0)
    return;
  RepaintRow(index);
  // When other tracks remain, the lowest of them takes over; when none remain, FollowLowestTrack
  // returns at once and the ended row keeps the highlight.
  FollowLowestTrack();
}

void TDlgCueInfo::FollowLowestTrack() {
  if (inWork_.empty())
    return;
  const auto &[lowest, bar] = *inWork_.begin();
  // Already followed: the Current bar is left as it is.
  if (lowest == currentRow_)
    return;
  SelectTrackRow(lowest);
  // The range is set first because SetCurrentRange zeroes current_; the count the track has
  // already reached is then put back.
  SetCurrentRange(bar.Frames);
  current_ = bar.Done;
  prbCurrent->setValue(std::min(prbCurrent->maximum(), Scaled(current_)));
}

void TDlgCueInfo::SetCurrentRange(std::int64_t frames) {
  current_ = 0;
  // At least 1, so a track shorter than one CD frame still gets a non-empty range instead of a
  // busy indicator.
  prbCurrent->setRange(0, std::max(1, Scaled(frames)));
  prbCurrent->setValue(0);
}

void TDlgCueInfo::SetWholeRange(std::int64_t frames) {
  whole_ = 0;
  prbWhole->setRange(0, std::max(1, Scaled(frames)));
  prbWhole->setValue(0);
}

// Moves both bars together, without regard to which tracks are in work.
void TDlgCueInfo::Advance(std::int64_t frames) {
  if (frames == 0)
    return;
  current_ += frames;
  whole_ += frames;
  prbCurrent->setValue(std::min(prbCurrent->maximum(), Scaled(current_)));
  prbWhole->setValue(std::min(prbWhole->maximum(), Scaled(whole_)));
}
