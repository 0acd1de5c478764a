// The Lame page's logic: the option text shown in the status bar, and storing the page as a
// compression level or loading a level back into it.
#include "messages/format.h"
#include "messages/str.h"
#include "settings/settings.h"
#include "ui/config/dlgconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

namespace {
constexpr int DefaultCBRIndex = 8; // 128 kbit/s, the preview's rate when no item is selected
} // namespace

// Builds a throwaway settings object from the Lame page's controls and asks it for its option
// text, so the preview follows the same rules a run uses instead of a copy of them.
void TDlgConfig::UpdateOptionPreview() {
  // The settings' own option text, computed from the controls as they stand.
  TSettings page(RunningProgramPath());
  page.CompressType = FCompressType->currentIndex();
  // An empty combo or one with no selection reports -1, which would not be a valid preset index.
  page.CBRPreset = FCBRPreset->currentIndex() < 0 ? DefaultCBRIndex : FCBRPreset->currentIndex();
  page.ABRBitRate = FABRBitRate->value();
  page.VBRLevel = FVBRLevel->value();
  page.CustomOptions = FCustomOptions->text();
  page.Quality = FQuality->value();
  page.UseVBRLB = FUseVBRLB->isChecked();
  page.VBRLB = FVBRLB->value();
  page.UseVBRUB = FUseVBRUB->isChecked();
  page.VBRUB = FVBRUB->value();
  page.UseOtherOption1 = FUseOtherOption1->isChecked();
  page.OtherOption1 = FOtherOption1->text();
  page.UseOtherOption2 = FUseOtherOption2->isChecked();
  page.OtherOption2 = FOtherOption2->text();
  const QString text = page.CurrentOptions();
  StatusBar->showMessage(text);
  // The hint is set only when the text is wider than the status bar and so gets cut off. Otherwise
  // it is cleared so that an old long text does not linger.
  const bool wider = StatusBar->fontMetrics().horizontalAdvance(text) > StatusBar->width();
  StatusBar->setToolTip(wider ? text : QString());
}

void TDlgConfig::sbtCLModeClick() {
  // Checked means storing mode; the button's caption names the action that a level button will
  // take.
  sbtCLMode->setText(sbtCLMode->isChecked() ? str::_txt_btn_CLModeSave : str::_txt_btn_CLModeApply);
  UpdateLevelButtons();
}

// In storing mode all five buttons are enabled, so an undefined slot can be written. In applying
// mode only slots whose Value is not -1 are enabled. Tooltips are refreshed only in applying mode.
void TDlgConfig::UpdateLevelButtons() {
  const bool storing = sbtCLMode->isChecked();
  for (int i = 0; i < LevelButtons; ++i) {
    const bool defined = i < levels_.size() && levels_[i].Value != -1;
    if (storing) {
      FCL[i]->setEnabled(true);
    } else {
      FCL[i]->setEnabled(defined);
      FCL[i]->setToolTip(i < levels_.size() ? levels_[i].Text : QString());
    }
  }
}

void TDlgConfig::FCLClick(int index) {
  if (sbtCLMode->isChecked()) {
    StoreLevel(index);
    // UpdateLevelButtons leaves tooltips alone in storing mode, so the new text is shown here.
    FCL[index]->setToolTip(levels_[index].Text);
  } else {
    ApplyLevel(index);
  }
}

// The compression tab chooses the level's type: 0 is CBR, 1 is ABR, 2 is VBR, and any other tab is
// custom.
void TDlgConfig::StoreLevel(int index) {
  if (index < 0 || index >= levels_.size())
    return;
  LevelCode code = -1;
  QString text;
  switch (FCompressType->currentIndex()) {
  case 0:
    code = EncodeLevelCode(ltCBR, FCBRPreset->currentIndex(), FQuality->value());
    break;
  case 1:
    code = EncodeLevelCode(ltABR, FABRBitRate->value(), FQuality->value());
    break;
  case 2:
    code = EncodeLevelCode(ltVBR, FVBRLevel->value(), FQuality->value());
    break;
  default:
    // Code 0 marks a custom level whose text is the raw option string rather than one derived from
    // the code.
    code = 0;
    text = FCustomOptions->text();
    break;
  }
  if (code != 0)
    text = LevelCodeToOptions(code);
  levels_[index] = TLevelEntry{text, code};
}

void TDlgConfig::ApplyLevel(int index) {
  // A Value of -1 marks a slot that was never stored.
  if (index < 0 || index >= levels_.size() || levels_[index].Value == -1)
    return;
  const TLevelEntry &level = levels_[index];
  int type = 0, value = 0, quality = 0;
  if (DecodeLevelCode(level.Value, type, value, quality)) {
    switch (type) {
    case ltNone:
      FCompressType->setCurrentWidget(tsCustom);
      FCustomOptions->setText(level.Text);
      break;
    case ltCBR:
      FCompressType->setCurrentWidget(tsCBR);
      FCBRPreset->setCurrentIndex(value);
      break;
    case ltABR:
      FCompressType->setCurrentWidget(tsABR);
      FABRBitRate->setValue(value);
      break;
    case ltVBR:
      FCompressType->setCurrentWidget(tsVBR);
      FVBRLevel->setValue(value);
      break;
    default:
      break;
    }
    // Quality is restored for every decoded type, custom included. If decoding fails, the controls
    // stay as they were, but the preview is still refreshed.
    FQuality->setValue(quality);
  }
  UpdateOptionPreview();
}
