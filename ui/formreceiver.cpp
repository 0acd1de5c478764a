// The engine's reports on the main window's thread.
#include "ui/formreceiver.h"

#include "cuesheet/cuesheet.h"
#include "cuesheet/trackaudio.h"
#include "settings/settings.h"
#include "ui/dlgcueinfo.h"
#include "ui/formmain.h"
#include "ui/runoutcome.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

// The base class writes into the window's log tree; form_ is used for the progress window and
// errors.
TFormMainReceiver::TFormMainReceiver(TFormMain &form) : TLogTreeReceiver(form.Tree), form_(form) {}

TFormMainReceiver::~TFormMainReceiver() {
  // progress_ is a child of the main window; deleting it also takes it out of the window's
  // children.
  delete progress_;
}

void TFormMainReceiver::SetFileState(TLogHandle fileNode, int state) {
  auto *node = static_cast<TLogNode *>(fileNode);
  // A converted sheet gets its outcome before the base class records the state; the track count is
  // -1 when no record of the sheet exists.
  if (state == FileStateConverted && node != nullptr) {
    const TSheetRecord *record = Record(node);
    form_.Tree.AddOutcome(
        node, ConvertedSheetOutcome(*node, record ? record->TrackCount : -1, breakRequested_));
  }
  TLogTreeReceiver::SetFileState(fileNode, state);
}

void TFormMainReceiver::BeginRun() {
  TLogTreeReceiver::BeginRun();
  breakRequested_ = false;
}

void TFormMainReceiver::OpenProgress(const TCueSheet &sheet) {
  TLogTreeReceiver::OpenProgress(sheet);
  // Any window left from an earlier sheet is replaced.
  delete progress_;
  // A window of the main window's: above it, minimised with it, and not taking the keyboard
  // from it when it appears; it can break the run itself.
  progress_ = new TDlgCueInfo(&form_);
  progress_->setAttribute(Qt::WA_ShowWithoutActivating);
  progress_->SetBreakAction(form_.actBreak);
  progress_->ledTitle->setText(sheet.GetAlbumValue(QStringLiteral("TITLE")));
  progress_->ledPerformer->setText(sheet.GetAlbumValue(QStringLiteral("PERFORMER")));
  progress_->ledFile->setText(sheet.AudioFileTitle());
  progress_->ledFormat->setText(CueSheetFormatText(sheet));
  std::int64_t whole = 0;
  for (int i = 0; i < sheet.Count(); ++i) {
    progress_->AddTrackRow(&sheet.Items(i), sheet.SampleRate());
    // Summed in 64 bits so the total of all tracks cannot overflow a 32-bit count.
    whole += static_cast<std::int64_t>(TrackFrameCount(TrackAudio(sheet, i)));
  }
  progress_->pnlProgress->show();
  progress_->SetWholeRange(whole);

  TSettings &settings = Settings();
  {
    // Held while the stored geometry is read and written back, as the settings are shared with
    // other threads.
    TSettingsWriteGuard guard(settings.Lock());
    // The stored geometry is used only when height, width and top are all positive; it is clamped
    // to the desktop and the clamped position is stored.
    if (settings.CSHeight > 0 && settings.CSWidth > 0 && settings.CSTop > 0) {
      const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
      const TCueInfoGeometry g = ClampCueInfoGeometry(
          {settings.CSLeft, settings.CSTop, settings.CSWidth, settings.CSHeight}, desktop.width(),
          desktop.height());
      settings.CSLeft = g.Left;
      settings.CSTop = g.Top;
      progress_->move(g.Left, g.Top);
      progress_->resize(g.Width, g.Height);
    }
  }
  progress_->show();
}

void TFormMainReceiver::ShowTrackProgress(int trackIndex, std::uint32_t trackFrames) {
  // Reports that come before OpenProgress or after CloseProgress are ignored.
  if (progress_ == nullptr)
    return;
  progress_->BeginTrack(trackIndex, trackFrames);
}

void TFormMainReceiver::AdvanceProgress(int trackIndex, int frames) {
  if (progress_ != nullptr)
    progress_->AdvanceTrack(trackIndex, frames);
}

void TFormMainReceiver::EndTrackProgress(int trackIndex) {
  if (progress_ != nullptr)
    progress_->EndTrack(trackIndex);
}

void TFormMainReceiver::CloseProgress() {
  if (progress_ == nullptr)
    return;
  {
    // The window's last geometry is stored for the next sheet's window before it is deleted.
    TSettingsWriteGuard guard(Settings().Lock());
    Settings().CSLeft = progress_->x();
    Settings().CSTop = progress_->y();
    Settings().CSWidth = progress_->width();
    Settings().CSHeight = progress_->height();
  }
  delete progress_;
  // Nulled so ProgressDialog and the progress reports see that no window is open.
  progress_ = nullptr;
}

void TFormMainReceiver::ShowEngineError(const QString &message) {
  form_.ShowError(message);
}
