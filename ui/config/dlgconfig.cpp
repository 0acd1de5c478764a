// The settings dialog: running it, filling the controls from the settings and copying them back,
// the Default button, the enabling rules, the file and folder choosers and the about page.
#include "ui/config/dlgconfig.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "settings/settings.h"
#include "shared/fileverinfo.h"
#include "ui/config/captions.h"
#include "ui/config/charmapedit.h"
#include "ui/config/formparts.h"
#include "ui/config/prompts.h"
#include "ui/config/renamegrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

// The author's addresses for the about page; the build may supply them.
#ifndef QUARROW_HOMEPAGE_URL
#define QUARROW_HOMEPAGE_URL ""
#endif
#ifndef QUARROW_MAIL_ADDRESS
#define QUARROW_MAIL_ADDRESS ""
#endif

namespace {

// The seven pages the Build calls make; a stored page index is clamped to them.
constexpr int PageCount = 7;

// An empty target gives an empty label, which the constructor then hides or leaves blank.
QString AboutLink(const QString &target, const QString &text) {
  return target.isEmpty() ? QString() : str::Format(str::_fmt_about_addr, {target, text});
}

} // namespace

// Builds every page before ConnectHandlers, which needs all the controls. The order of the Build
// calls is the tab order, which the stored page index depends on.
TDlgConfig::TDlgConfig(QWidget *owner, TSettings &settings, TConfigPrompts &prompts)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), settings_(settings),
      prompts_(prompts) {
  setObjectName(QStringLiteral("TDlgConfig"));
  setWindowTitle(cfgtxt::DlgConfig);
  pgcMain = new QTabWidget(this);
  pgcMain->setObjectName(QStringLiteral("pgcMain"));
  BuildSystemPage();
  BuildLamePage();
  BuildOutputPage();
  BuildID3TagPage();
  BuildLogPage();
  BuildACCPage();
  BuildAboutPage();
  BuildButtons();

  // The about page: the icon and the version strings of the running program.
  const QIcon icon = QApplication::windowIcon().isNull()
                         ? style()->standardIcon(QStyle::SP_MediaVolume)
                         : QApplication::windowIcon();
  FIcon->setPixmap(icon.pixmap(48, 48));
  FHP->setText(
      AboutLink(QStringLiteral(QUARROW_HOMEPAGE_URL), QStringLiteral(QUARROW_HOMEPAGE_URL)));
  // The target always holds at least "mailto:", so AboutLink never sees it empty. An empty address
  // is cleared just below instead.
  FMail->setText(AboutLink(QStringLiteral("mailto:") + QStringLiteral(QUARROW_MAIL_ADDRESS),
                           QStringLiteral(QUARROW_MAIL_ADDRESS)));
  if (QStringLiteral(QUARROW_MAIL_ADDRESS).isEmpty())
    FMail->clear();
  // A build without a home page shows no empty line for it.
  if (FHP->text().isEmpty()) {
    FHP->setVisible(false);
    findChild<QLabel *>(QStringLiteral("lblHP"))->setVisible(false);
  }
  // Reading the version block may throw TError or return false; either way the three labels stay
  // empty.
  try {
    TFileVerInfo info(RunningProgramPath());
    if (info.Load(-1)) {
      FProductName->setText(info.ProductName);
      FFileVersion->setText(info.FileVersion);
      FLegalCopyright->setText(info.LegalCopyright);
    }
  } catch (const TError &) {
    // No readable version block: the page shows its captions only.
  }

  // pgcMainChange sets the Default button for the page shown first.
  ConnectHandlers();
  pgcMainChange();
}

// Runs with the default prompts.
bool TDlgConfig::Execute(QWidget *owner, TSettings &settings) {
  return Execute(owner, settings, DefaultConfigPrompts());
}

// The dialog and its choosers run through the prompts object, so another TConfigPrompts can stand
// in for them.
bool TDlgConfig::Execute(QWidget *owner, TSettings &settings, TConfigPrompts &prompts) {
  TDlgConfig dialog(owner, settings, prompts);
  {
    // Fill reads the settings only under the read lock. The lock's scope ends before the dialog
    // runs, so no lock is held while it is modal.
    TSettingsReadGuard guard(settings.Lock());
    // A stored page out of range is clamped; e.g. 9 opens page 6, the about page.
    dialog.pgcMain->setCurrentIndex(std::clamp(settings.DialogPage, 0, PageCount - 1));
    dialog.pgcMainChange();
    dialog.Fill();
  }
  // The level buttons are set after Fill has parsed levels_.
  dialog.UpdateLevelButtons();
  // Anything other than Accepted leaves the settings untouched.
  if (prompts.RunDialog(dialog) != QDialog::Accepted)
    return false;
  // CopyBack writes under the write lock. The level table is then parsed again from the CLList
  // just written, so settings.LevelTable matches the saved list.
  TSettingsWriteGuard guard(settings.Lock());
  dialog.CopyBack();
  ParseLevelList(settings.LevelCount, settings.CLList, settings.LevelTable);
  // The open page is kept for the next run.
  settings.DialogPage = dialog.pgcMain->currentIndex();
  return true;
}

void TDlgConfig::ConnectHandlers() {
  // OK goes through btnOKClick rather than straight to accept.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(pgcMain, &QTabWidget::currentChanged, this, [this] { pgcMainChange(); });

  connect(FCheckCRC, &QCheckBox::clicked, this, [this] { FCheckCRCClick(); });
  // A code page no converter knows would fail every sheet without a byte-order mark.
  for (QLineEdit *field : {FCueCodePage, FShard, FLamePath, FOutputMP3DirName, FOutputFileName})
    connect(field, &QLineEdit::textChanged, this, [this, field] { CheckField(field); });

  // Resize events of the path edit refresh its hint; see eventFilter.
  FLamePath->installEventFilter(this);
  connect(btnLameSelect, &QPushButton::clicked, this, [this] { btnLameSelectClick(); });
  connect(FLamePath, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also fires when an unchanged edit loses focus. The modified flag limits the
    // work to real edits, and it is reset so the next edit starts clean.
    if (FLamePath->isModified()) {
      UpdateLamePathHint();
      FLamePath->setModified(false);
    }
  });
  connect(FCompressType, &QTabWidget::currentChanged, this, [this] { UpdateOptionPreview(); });
  connect(FCBRPreset, &QComboBox::currentIndexChanged, this, [this] { UpdateOptionPreview(); });
  for (QSpinBox *upDown : {FABRBitRate, FVBRLB, FVBRUB})
    connect(upDown, &QSpinBox::valueChanged, this, [this] { UpdateOptionPreview(); });
  connect(FVBRLevel, &QSlider::valueChanged, this, [this](int position) {
    edtVBRLevel->setText(QString::asprintf("%i", position));
    UpdateOptionPreview();
  });
  connect(FQuality, &QSlider::valueChanged, this, [this](int position) {
    edtQuality->setText(QString::asprintf("%i", position));
    UpdateOptionPreview();
  });
  connect(FUseVBRLB, &QCheckBox::clicked, this, [this] { FUseVBRLBClick(); });
  connect(FUseVBRUB, &QCheckBox::clicked, this, [this] { FUseVBRUBClick(); });
  for (QLineEdit *edit : {FCustomOptions, FOtherOption1, FOtherOption2})
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (edit->isModified()) {
        UpdateOptionPreview();
        edit->setModified(false);
      }
    });
  for (QCheckBox *box : {FUseOtherOption1, FUseOtherOption2})
    connect(box, &QCheckBox::clicked, this, [this] { UpdateOptionPreview(); });
  connect(sbtCLMode, &QPushButton::clicked, this, [this] { sbtCLModeClick(); });
  // Each level button passes its own index, captured by value.
  for (int i = 0; i < LevelButtons; ++i)
    connect(FCL[i], &QPushButton::clicked, this, [this, i] { FCLClick(i); });

  // The index given to Clicked is ignored; each handler reads ItemIndex itself.
  FOutputHomeDirSelection->Clicked = [this](int) { FOutputHomeDirSelectionClick(); };
  FOutputMP3DirSelection->Clicked = [this](int) { FOutputMP3DirSelectionClick(); };
  connect(FMP3DirNameReplace, &QCheckBox::clicked, this, [this] { FMP3DirNameReplaceClick(); });
  connect(btnSelOutputHomeDir, &QPushButton::clicked, this, [this] { btnSelOutputHomeDirClick(); });

  connect(FUseTagInfo, &QCheckBox::clicked, this, [this] { FUseTagInfoClick(); });
  connect(FUseCoverArt, &QCheckBox::clicked, this, [this] { FUseCoverArtClick(); });
  FReplayGain->Clicked = [this](int) { FReplayGainClick(); };
  connect(btnTagImport, &QPushButton::clicked, this, [this] { btnTagImportClick(); });
  connect(btnTagExport, &QPushButton::clicked, this, [this] { btnTagExportClick(); });
  connect(btnSelectLogDir, &QPushButton::clicked, this, [this] { btnSelectLogDirClick(); });
  connect(FUseACC, &QCheckBox::clicked, this, [this] { FUseACCClick(); });
  for (QLabel *link : {FHP, FMail})
    connect(link, &QLabel::linkActivated, this,
            [this](const QString &target) { FHPLinkClick(target); });

  // ConnectListButtons wires each list's delete, up and down buttons, given the list's changed
  // flag and the handler that refreshes its buttons.
  ConnectListButtons(FTagListCtrl, btnTagDel, btnTagUp, btnTagDown, tagListChanged_,
                     [this] { UpdateTagButtons(); });
  connect(FTagListCtrl, &QTreeWidget::itemDoubleClicked, this,
          [this] { EditTag(SelectedRow(FTagListCtrl)); });
  // Add passes no row; Edit and double-click pass the selected one.
  connect(btnTagAdd, &QPushButton::clicked, this, [this] { EditTag(nullptr); });
  connect(btnTagEdit, &QPushButton::clicked, this, [this] { EditTag(SelectedRow(FTagListCtrl)); });

  ConnectListButtons(FACCInfoCtrl, btnACCDel, btnACCUp, btnACCDown, ruleListChanged_,
                     [this] { UpdateRuleButtons(); });
  connect(FACCInfoCtrl, &QTreeWidget::itemDoubleClicked, this,
          [this] { EditRule(SelectedRow(FACCInfoCtrl)); });
  connect(btnACCAdd, &QPushButton::clicked, this, [this] { EditRule(nullptr); });
  connect(btnACCEdit, &QPushButton::clicked, this, [this] { EditRule(SelectedRow(FACCInfoCtrl)); });
  connect(btnACCDelAll, &QPushButton::clicked, this, [this] {
    FACCInfoCtrl->clear();
    ruleListChanged_ = true;
    UpdateRuleButtons();
  });
}

bool TDlgConfig::eventFilter(QObject *watched, QEvent *event) {
  // The path edit gets its real width only when its page is first laid out.
  if (watched == FLamePath && event->type() == QEvent::Resize)
    UpdateLamePathHint();
  return QDialog::eventFilter(watched, event);
}

// The hint depends on the edit's width, so it and the preview are refreshed once the dialog is
// shown.
void TDlgConfig::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  UpdateOptionPreview();
  UpdateLamePathHint();
}

// Filling ----------------------------------------------------------------------------------------

void TDlgConfig::Fill() {
  const TSettings &s = settings_;
  FillSystem(s);
  FillCompression(s);
  FLamePath->setText(s.LamePath);
  // The edit may not have its final width yet; the resize filter refreshes the hint again later.
  UpdateLamePathHint();
  FillOtherOptions(s);
  FillTagOption(s);
  FillTagExtra(s);
  FillOutputDir(s);
  FillOutputFile(s);
  FillLog(s);
  FLogDirName->setText(s.LogDirName);
  FillACC(s);
  FillTagList(s.TagList);
  FillRuleList(s.ACCInfo);
}

void TDlgConfig::FillSystem(const TSettings &s) {
  FUseCueMacro->setChecked(s.UseCueMacro);
  FUseCueID3Tag->setChecked(s.UseCueID3Tag);
  FUseCueOptions->setChecked(s.UseCueOptions);
  FCueDialect->setChecked(s.CueDialect != 0);
  FCueCodePage->setText(s.CueCodePage);
  // Values out of range are clamped to what each control takes, e.g. 150 parallel tracks shows 99.
  FParallelTracks->setValue(std::clamp(s.ParallelTracks, 0, 99));
  FUpdateMode->setChecked(s.UpdateMode);
  FShard->setText(s.Shard);
  FSetHomeOnSingleDirDrag->setChecked(s.SetHomeOnSingleDirDrag);
  FShowMenu->setChecked(s.ShowMenu);
  FCheckCRC->setChecked(s.CheckCRC);
  // setChecked does not emit clicked, so each Click handler is called by hand after its box is
  // set, to enable or disable the controls that depend on it.
  FCheckCRCClick();
  FCRCType->SetItemIndex(s.CRCType);
  FCRCCaption->setText(s.CRCCaption);
  FCheckTrackCRC->setChecked(s.CheckTrackCRC);
}

void TDlgConfig::FillCompression(const TSettings &s) {
  FCompressType->setCurrentIndex(std::clamp(s.CompressType, 0, 3));
  // The preset index must name an entry of CBRBitRates.
  FCBRPreset->setCurrentIndex(std::clamp(s.CBRPreset, 0, static_cast<int>(CBRBitRates.size()) - 1));
  FVBRLevel->setValue(std::clamp(s.VBRLevel, 0, 10));
  FABRBitRate->setValue(std::clamp(s.ABRBitRate, 8, 320));
  FQuality->setValue(std::clamp(s.Quality, 0, 9));
  FUseVBRLB->setChecked(s.UseVBRLB);
  FUseVBRLBClick();
  FVBRLB->setValue(std::clamp(s.VBRLB, 0, 320));
  FUseVBRUB->setChecked(s.UseVBRUB);
  FUseVBRUBClick();
  FVBRUB->setValue(std::clamp(s.VBRUB, 0, 320));
  // levels_ is the dialog's own copy of the level list; CopyBack formats it into CLList.
  ParseLevelList(s.LevelCount, s.CLList, levels_);
  FCustomOptions->setText(s.CustomOptions);
}

void TDlgConfig::FillOtherOptions(const TSettings &s) {
  FOtherOption1->setText(s.OtherOption1);
  FOtherOption2->setText(s.OtherOption2);
  FUseOtherOption1->setChecked(s.UseOtherOption1);
  FUseOtherOption2->setChecked(s.UseOtherOption2);
  // Clamped to the spin box's own maximum.
  FLameStallTime->setValue(std::clamp(s.LameStallTime, 0, FLameStallTime->maximum()));
}

void TDlgConfig::FillTagOption(const TSettings &s) {
  // Major version 4 opens the v2.4 page, and any other value the v2.3 page.
  pgcID3Type->setCurrentWidget(s.TagVerMJ == 4 ? tbsID3v24 : tbsID3v23);
  // A minor version above 254 leaves the spin box as it was.
  if (s.TagVerMNV23 <= 254)
    FTagVerMNV23->setValue(s.TagVerMNV23);
  if (s.TagVerMNV24 <= 254)
    FTagVerMNV24->setValue(s.TagVerMNV24);
  // Out of range falls back to item 1: 0 to 2 are valid for v2.3 and 0 to 3 for v2.4, so 3 under
  // v2.3 shows item 1.
  FTagTextCodeV23->setCurrentIndex(s.TagTextCodeV23 >= 0 && s.TagTextCodeV23 <= 2 ? s.TagTextCodeV23
                                                                                  : 1);
  FTagTextCodeV24->setCurrentIndex(s.TagTextCodeV24 >= 0 && s.TagTextCodeV24 <= 3 ? s.TagTextCodeV24
                                                                                  : 1);
  FTagPadSize->setValue(std::clamp(s.TagPadSize, 0, 4096));
  FUseTagInfo->setChecked(s.UseTagInfo);
  FUseTagInfoClick();
  FTagTermNull->setChecked(s.TagTermNull);
  FTagNoEmptyTag->setChecked(s.TagNoEmptyTag);
}

void TDlgConfig::FillTagExtra(const TSettings &s) {
  FUseCoverArt->setChecked(s.UseCoverArt);
  FCoverMaxSide->setValue(std::clamp(s.CoverMaxSide, 0, CoverMaxSideLimit));
  FCoverFileNames->setText(s.CoverFileNames);
  FCopyCoverArt->setChecked(s.CopyCoverArt);
  // Called after all three cover controls are set, as it enables or disables all of them.
  FUseCoverArtClick();
  FReplayGain->SetItemIndex(std::clamp(s.ReplayGain, 0, 2));
  FReplayGainTruePeak->setChecked(s.ReplayGainTruePeak);
  FReplayGainClick();
}

void TDlgConfig::FillOutputDir(const TSettings &s) {
  FOutputHomeDirSelection->SetItemIndex(std::clamp(s.OutputHomeDirSelection, 0, 2));
  FOutputHomeDirSelectionClick();
  // A home folder name that is empty or names no folder shows as empty, and OK then stores the
  // empty text.
  const bool exists = !s.OutputHomeDirName.isEmpty() && QFileInfo(s.OutputHomeDirName).isDir();
  FOutputHomeDirName->setText(exists ? s.OutputHomeDirName : QString());
  FOutputMP3DirSelection->SetItemIndex(std::clamp(s.OutputMP3DirSelection, 0, 1));
  FOutputMP3DirSelectionClick();
  FAddSuffixOnExistDir->setChecked(s.AddSuffixOnExistDir);
  FMP3DirNameReplace->setChecked(s.MP3DirNameReplace);
  FMP3DirNameReplaceClick();
  FOutputMP3DirName->setText(s.OutputMP3DirName);
  FDirNameReplaceInfo->SetLines(s.DirNameReplaceInfo);
}

void TDlgConfig::FillOutputFile(const TSettings &s) {
  FOutputFileName->setText(s.OutputFileName);
  FAddSuffixOnExistFile->setChecked(s.AddSuffixOnExistFile);
  FWriteMP3CueSheet->setChecked(s.WriteMP3CueSheet);
  // A value the program does not know is read as joined, as a run reads it.
  FHiddenTrackOne->SetItemIndex(s.HiddenTrackOne >= 0 && s.HiddenTrackOne <= 2 ? s.HiddenTrackOne
                                                                               : 0);
  // A shorter CharMap is padded with blanks, and characters past CharMapLength are not shown.
  // CopyBack writes one character per edit, so the saved map has exactly CharMapLength characters.
  for (int i = 0; i < CharMapLength; ++i)
    FC[i]->setText(i < s.CharMap.size() ? QString(s.CharMap.at(i)) : QStringLiteral(" "));
}

void TDlgConfig::FillLog(const TSettings &s) {
  FLogCueSentence->setChecked(s.LogCueSentence);
  FLogCueMacroDef->setChecked(s.LogCueMacroDef);
  FLogCueID3TagDef->setChecked(s.LogCueID3TagDef);
  FLogCueOptionDef->setChecked(s.LogCueOptionDef);
  FLogCmdLine->setChecked(s.LogCmdLine);
  FLogID3Tag->setChecked(s.LogID3Tag);
  FLogAutoExpand->setChecked(s.LogAutoExpand);
  FLogAutoSave->setChecked(s.LogAutoSave);
}

void TDlgConfig::FillACC(const TSettings &s) {
  FUseACC->setChecked(s.UseACC);
  FUseACCClick();
  FAccMatchAsText->setChecked(s.AccMatchAsText);
}

// Copying back -----------------------------------------------------------------------------------

void TDlgConfig::CopyBack() {
  TSettings &s = settings_;
  s.UseCueMacro = FUseCueMacro->isChecked();
  s.UseCueID3Tag = FUseCueID3Tag->isChecked();
  s.UseCueOptions = FUseCueOptions->isChecked();
  s.CueDialect = FCueDialect->isChecked() ? 1 : 0;
  // The code page and the shard are stored trimmed; the other texts are stored as typed.
  s.CueCodePage = FCueCodePage->text().trimmed();
  s.ParallelTracks = FParallelTracks->value();
  s.UpdateMode = FUpdateMode->isChecked();
  s.Shard = FShard->text().trimmed();
  s.SetHomeOnSingleDirDrag = FSetHomeOnSingleDirDrag->isChecked();
  s.ShowMenu = FShowMenu->isChecked();
  s.CheckCRC = FCheckCRC->isChecked();
  s.CRCType = FCRCType->ItemIndex();
  s.CRCCaption = FCRCCaption->text();
  s.CheckTrackCRC = FCheckTrackCRC->isChecked();

  s.CompressType = FCompressType->currentIndex();
  s.CBRPreset = FCBRPreset->currentIndex();
  s.VBRLevel = FVBRLevel->value();
  s.ABRBitRate = FABRBitRate->value();
  s.Quality = FQuality->value();
  s.UseVBRLB = FUseVBRLB->isChecked();
  s.VBRLB = FVBRLB->value();
  s.UseVBRUB = FUseVBRUB->isChecked();
  s.VBRUB = FVBRUB->value();
  // The level list is formatted from levels_, not read from a control.
  s.CLList = FormatLevelList(levels_);
  s.LamePath = FLamePath->text();
  s.CustomOptions = FCustomOptions->text();
  s.OtherOption1 = FOtherOption1->text();
  s.OtherOption2 = FOtherOption2->text();
  s.UseOtherOption1 = FUseOtherOption1->isChecked();
  s.UseOtherOption2 = FUseOtherOption2->isChecked();
  s.LameStallTime = FLameStallTime->value();

  s.TagVerMJ = pgcID3Type->currentWidget() == tbsID3v24 ? 4 : 3;
  // Only the low byte is kept.
  s.TagVerMNV23 = static_cast<std::uint8_t>(FTagVerMNV23->value() & 0xFF);
  s.TagVerMNV24 = static_cast<std::uint8_t>(FTagVerMNV24->value() & 0xFF);
  s.TagTextCodeV23 = FTagTextCodeV23->currentIndex();
  s.TagTextCodeV24 = FTagTextCodeV24->currentIndex();
  s.TagPadSize = FTagPadSize->value();
  s.UseTagInfo = FUseTagInfo->isChecked();
  s.TagTermNull = FTagTermNull->isChecked();
  s.TagNoEmptyTag = FTagNoEmptyTag->isChecked();
  s.UseCoverArt = FUseCoverArt->isChecked();
  s.CoverMaxSide = FCoverMaxSide->value();
  s.CoverFileNames = FCoverFileNames->text();
  s.CopyCoverArt = FCopyCoverArt->isChecked();
  s.ReplayGain = FReplayGain->ItemIndex();
  s.ReplayGainTruePeak = FReplayGainTruePeak->isChecked();

  s.OutputHomeDirSelection = FOutputHomeDirSelection->ItemIndex();
  s.OutputHomeDirName = FOutputHomeDirName->text();
  s.OutputMP3DirSelection = FOutputMP3DirSelection->ItemIndex();
  s.AddSuffixOnExistDir = FAddSuffixOnExistDir->isChecked();
  s.MP3DirNameReplace = FMP3DirNameReplace->isChecked();
  s.OutputMP3DirName = FOutputMP3DirName->text();
  s.OutputFileName = FOutputFileName->text();
  s.AddSuffixOnExistFile = FAddSuffixOnExistFile->isChecked();
  s.WriteMP3CueSheet = FWriteMP3CueSheet->isChecked();
  s.HiddenTrackOne = FHiddenTrackOne->ItemIndex();
  QString charMap;
  for (const TCharMapEdit *edit : FC)
    charMap += edit->Character();
  s.CharMap = charMap;

  s.LogCueSentence = FLogCueSentence->isChecked();
  s.LogCueMacroDef = FLogCueMacroDef->isChecked();
  s.LogCueID3TagDef = FLogCueID3TagDef->isChecked();
  s.LogCueOptionDef = FLogCueOptionDef->isChecked();
  s.LogCmdLine = FLogCmdLine->isChecked();
  s.LogID3Tag = FLogID3Tag->isChecked();
  s.LogAutoExpand = FLogAutoExpand->isChecked();
  s.LogAutoSave = FLogAutoSave->isChecked();
  s.LogDirName = FLogDirName->text();
  s.UseACC = FUseACC->isChecked();
  s.AccMatchAsText = FAccMatchAsText->isChecked();

  s.TagList = TagDefinitions();
  s.DirNameReplaceInfo = FDirNameReplaceInfo->Lines();
  s.ACCInfo = RuleStrings();
}

// The Default button -----------------------------------------------------------------------------

void TDlgConfig::btnDefaultClick() {
  // A TSettings made from the program path holds the defaults. Only the controls of the visible
  // page are reset, and on tabbed pages only those of the visible subpage; nothing is written
  // until OK.
  const TSettings defaults(RunningProgramPath());
  QWidget *page = pgcMain->currentWidget();
  if (page == tbsSystem) {
    FillSystem(defaults);
  } else if (page == tbsLame) {
    if (pgcLameDetail->currentWidget() == tbsCompression) {
      FillCompression(defaults);
      // The level buttons follow levels_, which FillCompression just replaced.
      UpdateLevelButtons();
    } else {
      FillOtherOptions(defaults);
    }
    // Text set by code raises no editingFinished, so the preview is rebuilt here.
    UpdateOptionPreview();
  } else if (page == tbsOutput) {
    if (pgcOutput->currentWidget() == tbsOutputDir)
      FillOutputDir(defaults);
    else
      FillOutputFile(defaults);
  } else if (page == tbsID3Tag) {
    if (pgcID3Tag->currentWidget() == tbsTagOption) {
      FillTagOption(defaults);
    } else if (pgcID3Tag->currentWidget() == tbsTagExtra) {
      FillTagExtra(defaults);
    } else {
      // The default tag list is marked changed, as if the user had edited it.
      FillTagList(defaults.TagList);
      tagListChanged_ = true;
    }
  } else if (page == tbsLog) {
    // FillLog leaves the log folder name as it is; Fill sets that field separately.
    FillLog(defaults);
  } else if (page == tbsACC) {
    // FillACC resets the switches only; the rule list stays as it is.
    FillACC(defaults);
  }
}

// Enabling rules ---------------------------------------------------------------------------------

void TDlgConfig::pgcMainChange() {
  // The about page has nothing to reset.
  btnDefault->setEnabled(pgcMain->currentWidget() != tbsAbout);
}

void TDlgConfig::FCheckCRCClick() {
  const bool on = FCheckCRC->isChecked();
  gbxSysCRC->setEnabled(on);
  FCRCType->setEnabled(on);
  FCRCCaption->setEnabled(on);
}

void TDlgConfig::FUseVBRLBClick() {
  FVBRLB->setEnabled(FUseVBRLB->isChecked());
  edtVBRLB->setEnabled(FUseVBRLB->isChecked());
  UpdateOptionPreview();
}

void TDlgConfig::FUseVBRUBClick() {
  FVBRUB->setEnabled(FUseVBRUB->isChecked());
  edtVBRUB->setEnabled(FUseVBRUB->isChecked());
  UpdateOptionPreview();
}

void TDlgConfig::FOutputHomeDirSelectionClick() {
  // Only item 1 uses the typed home folder and its chooser.
  const bool named = FOutputHomeDirSelection->ItemIndex() == 1;
  FOutputHomeDirName->setEnabled(named);
  btnSelOutputHomeDir->setEnabled(named);
}

void TDlgConfig::FOutputMP3DirSelectionClick() {
  // Item 1 uses the typed folder name and item 0 the replace options. The name is rechecked
  // because its enabled state just changed.
  const int item = FOutputMP3DirSelection->ItemIndex();
  FOutputMP3DirName->setEnabled(item == 1);
  FMP3DirNameReplace->setEnabled(item == 0);
  FDirNameReplaceInfo->setEnabled(item == 0);
  CheckField(FOutputMP3DirName);
}

void TDlgConfig::FMP3DirNameReplaceClick() {
  // This follows the check box alone, so when FillOutputDir calls it last, it decides the replace
  // list's enabled state.
  FDirNameReplaceInfo->setEnabled(FMP3DirNameReplace->isChecked());
}

void TDlgConfig::FUseTagInfoClick() {
  FTagListCtrl->setEnabled(FUseTagInfo->isChecked());
  UpdateTagButtons();
}

void TDlgConfig::FUseCoverArtClick() {
  const bool on = FUseCoverArt->isChecked();
  FCoverMaxSide->setEnabled(on);
  FCoverFileNames->setEnabled(on);
  FCopyCoverArt->setEnabled(on);
}

void TDlgConfig::FReplayGainClick() {
  // The true peak box is enabled for items 1 and 2.
  FReplayGainTruePeak->setEnabled(FReplayGain->ItemIndex() > 0);
}

void TDlgConfig::FUseACCClick() {
  FACCInfoCtrl->setEnabled(FUseACC->isChecked());
  FAccMatchAsText->setEnabled(FUseACC->isChecked());
  UpdateRuleButtons();
}

// Paths and links --------------------------------------------------------------------------------

void TDlgConfig::UpdateLamePathHint() {
  if (IsMarkedInvalid(FLamePath))
    return; // the hint says what is wrong
  const int room = FLamePath->contentsRect().width();
  // The full path becomes the tool tip only when it is wider than the edit's visible room;
  // otherwise the tool tip is cleared.
  const bool wider = FLamePath->fontMetrics().horizontalAdvance(FLamePath->text()) > room;
  FLamePath->setToolTip(wider ? FLamePath->text() : QString());
}

void TDlgConfig::btnLameSelectClick() {
  const QString chosen = prompts_.ChooseLameFile(this, FLamePath->text());
  // An empty choice means the chooser was cancelled, and the edit keeps its text.
  if (chosen.isEmpty())
    return;
  FLamePath->setText(QDir::toNativeSeparators(chosen));
  UpdateLamePathHint();
}

void TDlgConfig::btnSelOutputHomeDirClick() {
  const QString chosen =
      prompts_.ChooseDirectory(this, str::_txt_OutputHomeDirSel, FOutputHomeDirName->text());
  if (chosen.isEmpty())
    return;
  // A choice that is not a folder clears the edit.
  FOutputHomeDirName->setText(QFileInfo(chosen).isDir() ? QDir::toNativeSeparators(chosen)
                                                        : QString());
}

void TDlgConfig::btnSelectLogDirClick() {
  // Start in the nearest folder of the typed path that exists.
  QString start = QDir::fromNativeSeparators(FLogDirName->text());
  // E.g. "D:/logs/2/old", where only "D:/logs" exists, is cut to "D:/logs/2" and then to
  // "D:/logs". A path with no existing part becomes empty.
  while (!start.isEmpty() && !QFileInfo(start).isDir()) {
    const qsizetype cut = start.lastIndexOf(u'/');
    start = cut < 0 ? QString() : start.left(cut);
  }
  const QString chosen = prompts_.ChooseDirectory(this, str::_txt_LogDirectorySel, start);
  if (!chosen.isEmpty())
    FLogDirName->setText(QDir::toNativeSeparators(chosen));
}

void TDlgConfig::FHPLinkClick(const QString &target) {
  // Links open through the prompts object, as the choosers do.
  prompts_.OpenUrl(target);
}
