// The settings dialog's pages: their controls, names, captions, ranges and layout.
#include "messages/format.h"
#include "messages/str.h"
#include "ui/config/captions.h"
#include "ui/config/charmapedit.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/formparts.h"
#include "ui/config/prompts.h"
#include "ui/config/renamegrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Margin pads each page and, doubled, the about page. Spacing separates items within a page.
constexpr int Margin = 16;
constexpr int Spacing = 8;

// The page is passed to the layout's constructor, so the layout is installed as that page's
// layout. Each page can therefore take only one PageLayout.
QVBoxLayout *PageLayout(QWidget *page) {
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(Margin, Margin, Margin, Margin);
  layout->setSpacing(Spacing);
  return layout;
}

// Only the object name is set here. Tabs are added afterwards through NewPage with this widget as
// the parent.
QTabWidget *NewPageControl(const QString &name, QWidget *parent) {
  auto *pages = new QTabWidget(parent);
  pages->setObjectName(name);
  return pages;
}

// A labelled edit with its "..." button beside it.
QWidget *EditWithButton(const TLabelledEdit &edit, QPushButton *button, QWidget *parent) {
  // The label spans both columns of row 0, and the edit and button share row 1 so the button sits
  // level with the edit.
  auto *box = new QWidget(parent);
  auto *grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->addWidget(edit.Label, 0, 0, 1, 2);
  grid->addWidget(edit.Edit, 1, 0);
  grid->addWidget(button, 1, 1);
  // Every caller here captions its button with cfgtxt::Browse. The fixed width is that text's
  // advance plus 24 px, so the button does not grow with the layout.
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(cfgtxt::Browse) + 24);
  return box;
}

// The box has no margins and only a 2 px gap, so a wrapped label and edit line up with their
// unwrapped neighbours in the page layout.
QWidget *Labelled(const TLabelledEdit &edit, QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(edit.Label);
  layout->addWidget(edit.Edit);
  return box;
}

// A labelled edit with its hint, added to layout under parent; the edit.
QLineEdit *AddHintedEdit(QVBoxLayout *layout, const QString &name, const QString &caption,
                         const QString &hint, QWidget *parent) {
  // The label and the wrapper box are parented to parent. Only the edit is handed back, for the
  // caller to keep as a member.
  const TLabelledEdit edit = NewLabelledEdit(name, caption, parent);
  edit.Edit->setToolTip(hint);
  layout->addWidget(Labelled(edit, parent));
  return edit.Edit;
}

// A list page: the report list with its buttons in a column on the right.
QHBoxLayout *ListWithButtons(QTreeWidget *list, std::initializer_list<QPushButton *> buttons) {
  // The list gets stretch factor 1 and takes all the spare width. The trailing stretch in the
  // button column keeps the buttons packed at the top. The row has no parent and is meant to be
  // added to a page layout by the caller.
  auto *row = new QHBoxLayout;
  row->setSpacing(Spacing);
  row->addWidget(list, 1);
  auto *column = new QVBoxLayout;
  column->setSpacing(Spacing);
  for (QPushButton *button : buttons)
    column->addWidget(button);
  column->addStretch();
  row->addLayout(column);
  return row;
}

} // namespace

// Each group's controls are created first and then added to one page layout at the end. The order
// of the addWidget and addLayout calls is the order on screen.
void TDlgConfig::BuildSystemPage() {
  tbsSystem = NewPage(QStringLiteral("tbsSystem"), pgcMain, cfgtxt::tbsSystem);
  gbxCueExtension = new QGroupBox(cfgtxt::gbxCueExtension, tbsSystem);
  gbxCueExtension->setObjectName(QStringLiteral("gbxCueExtension"));
  FUseCueMacro = NewCheckBox(QStringLiteral("FUseCueMacro"), cfgtxt::FUseCueMacro, gbxCueExtension);
  FUseCueID3Tag =
      NewCheckBox(QStringLiteral("FUseCueID3Tag"), cfgtxt::FUseCueID3Tag, gbxCueExtension);
  FUseCueOptions =
      NewCheckBox(QStringLiteral("FUseCueOptions"), cfgtxt::FUseCueOptions, gbxCueExtension);
  auto *cue = new QVBoxLayout(gbxCueExtension);
  cue->addWidget(FUseCueMacro);
  cue->addWidget(FUseCueID3Tag);
  cue->addWidget(FUseCueOptions);

  gbxCueRead = new QGroupBox(cfgtxt::gbxCueRead, tbsSystem);
  gbxCueRead->setObjectName(QStringLiteral("gbxCueRead"));
  FCueDialect = NewCheckBox(QStringLiteral("FCueDialect"), cfgtxt::FCueDialect, gbxCueRead);
  auto *read = new QVBoxLayout(gbxCueRead);
  read->addWidget(FCueDialect);
  FCueCodePage = AddHintedEdit(read, QStringLiteral("FCueCodePage"), cfgtxt::FCueCodePage,
                               cfgtxt::hint_FCueCodePage, gbxCueRead);

  // The spin box takes 0 to 99. Its inner edit is given the second name passed.
  FParallelTracks = NewUpDown(QStringLiteral("FParallelTracks"),
                              QStringLiteral("edtParallelTracks"), 0, 99, tbsSystem);
  FParallelTracks->setToolTip(cfgtxt::hint_FParallelTracks);
  auto *parallelLabel =
      NewLabel(QStringLiteral("lblParallelTracks"), cfgtxt::FParallelTracks, tbsSystem);
  // The buddy lets the label's mnemonic move focus to the spin box.
  parallelLabel->setBuddy(FParallelTracks);
  auto *parallel = new QHBoxLayout;
  parallel->addWidget(parallelLabel);
  parallel->addWidget(FParallelTracks);
  parallel->addStretch();

  FUpdateMode = NewCheckBox(QStringLiteral("FUpdateMode"), cfgtxt::FUpdateMode, tbsSystem);
  FUpdateMode->setToolTip(cfgtxt::hint_FUpdateMode);

  // This layout has no parent at first. AddHintedEdit fills it, and it is nested into the page
  // layout further down.
  auto *shard = new QVBoxLayout;
  FShard = AddHintedEdit(shard, QStringLiteral("FShard"), cfgtxt::FShard, cfgtxt::hint_FShard,
                         tbsSystem);

  FSetHomeOnSingleDirDrag = NewCheckBox(QStringLiteral("FSetHomeOnSingleDirDrag"),
                                        cfgtxt::FSetHomeOnSingleDirDrag, tbsSystem);
  FShowMenu = NewCheckBox(QStringLiteral("FShowMenu"), cfgtxt::FShowMenu, tbsSystem);
  FCheckCRC = NewCheckBox(QStringLiteral("FCheckCRC"), cfgtxt::FCheckCRC, tbsSystem);

  // The box has no title of its own, because the radio group inside it carries the FCRCType
  // caption.
  gbxSysCRC = new QGroupBox(tbsSystem);
  gbxSysCRC->setObjectName(QStringLiteral("gbxSysCRC"));
  // The item captions are one newline-separated string, split here into one radio button per line.
  FCRCType = new TRadioGroup(QStringLiteral("FCRCType"), cfgtxt::FCRCType,
                             cfgtxt::FCRCTypeItems.split(u'\n'), 3, gbxSysCRC);
  auto *crc = new QVBoxLayout(gbxSysCRC);
  crc->addWidget(FCRCType);
  FCRCCaption = AddHintedEdit(crc, QStringLiteral("FCRCCaption"), cfgtxt::FCRCCaption,
                              cfgtxt::hint_FCRCCaption, gbxSysCRC);
  FCheckTrackCRC = NewCheckBox(QStringLiteral("FCheckTrackCRC"), cfgtxt::FCheckTrackCRC, tbsSystem);

  QVBoxLayout *layout = PageLayout(tbsSystem);
  layout->addWidget(gbxCueExtension);
  layout->addWidget(gbxCueRead);
  layout->addLayout(parallel);
  layout->addWidget(FUpdateMode);
  layout->addLayout(shard);
  layout->addWidget(FSetHomeOnSingleDirDrag);
  layout->addWidget(FShowMenu);
  // The extra gap sets the CRC controls apart from the general options above them.
  layout->addSpacing(Spacing);
  layout->addWidget(FCheckCRC);
  layout->addWidget(gbxSysCRC);
  layout->addWidget(FCheckTrackCRC);
  layout->addStretch();
}

void TDlgConfig::BuildLamePage() {
  // The page holds the encoder path with its browse button over two sub-tabs: compression settings
  // and other options.
  tbsLame = NewPage(QStringLiteral("tbsLame"), pgcMain, cfgtxt::tbsLame);
  const TLabelledEdit lame =
      NewLabelledEdit(QStringLiteral("FLamePath"), cfgtxt::FLamePath, tbsLame);
  FLamePath = lame.Edit;
  btnLameSelect = NewButton(QStringLiteral("btnLameSelect"), cfgtxt::Browse, tbsLame);

  pgcLameDetail = NewPageControl(QStringLiteral("pgcLameDetail"), tbsLame);
  // Document mode draws the sub-tabs without the framed look of the main page control.
  pgcLameDetail->setDocumentMode(true);
  tbsCompression = NewPage(QStringLiteral("tbsCompression"), pgcLameDetail, cfgtxt::tbsCompression);
  tbsOtherOption = NewPage(QStringLiteral("tbsOtherOption"), pgcLameDetail, cfgtxt::tbsOtherOption);

  // The compression method: one tab per method, each with its own value.
  FCompressType = NewPageControl(QStringLiteral("FCompressType"), tbsCompression);
  tsCBR = NewPage(QStringLiteral("tsCBR"), FCompressType, cfgtxt::tsCBR);
  tsABR = NewPage(QStringLiteral("tsABR"), FCompressType, cfgtxt::tsABR);
  tsVBR = NewPage(QStringLiteral("tsVBR"), FCompressType, cfgtxt::tsVBR);
  tsCustom = NewPage(QStringLiteral("tsCustom"), FCompressType, cfgtxt::tsCustom);

  FCBRPreset = new QComboBox(tsCBR);
  FCBRPreset->setObjectName(QStringLiteral("FCBRPreset"));
  // The combo's entries are CBRBitRates in order, written as decimal text. Item index i therefore
  // stands for CBRBitRates[i].
  for (int rate : CBRBitRates)
    FCBRPreset->addItem(QString::asprintf("%i", rate));
  auto *cbrLabel = NewLabel(QStringLiteral("lblCBRPreset"), cfgtxt::BitRate, tsCBR);
  cbrLabel->setBuddy(FCBRPreset);
  auto *cbr = PageLayout(tsCBR);
  cbr->addWidget(cbrLabel);
  cbr->addWidget(FCBRPreset, 0, Qt::AlignLeft);
  cbr->addStretch();

  // ABR takes 8 to 320, while the bound spin boxes below start at 0.
  FABRBitRate =
      NewUpDown(QStringLiteral("FABRBitRate"), QStringLiteral("ledABRBitRate"), 8, 320, tsABR);
  // The line edit is found by the name just given to NewUpDown, so the two string literals must
  // stay equal.
  ledABRBitRate = FABRBitRate->findChild<QLineEdit *>(QStringLiteral("ledABRBitRate"));
  auto *abrLabel = NewLabel(QStringLiteral("lblABRBitRate"), cfgtxt::BitRate, tsABR);
  abrLabel->setBuddy(FABRBitRate);
  auto *abr = PageLayout(tsABR);
  abr->addWidget(abrLabel);
  abr->addWidget(FABRBitRate, 0, Qt::AlignLeft);
  abr->addStretch();

  // The VBR level runs from 0 to 10, with an edit beside the slider showing its position.
  FVBRLevel = NewTrackBar(QStringLiteral("FVBRLevel"), Qt::Horizontal, 0, 10, tsVBR);
  edtVBRLevel = NewPositionEdit(QStringLiteral("edtVBRLevel"), FVBRLevel, tsVBR);
  auto *vbrLabel = NewLabel(QStringLiteral("lblVBRLevel"), cfgtxt::FVBRLevel, tsVBR);
  auto *vbr = PageLayout(tsVBR);
  vbr->addWidget(vbrLabel);
  auto *vbrRow = new QHBoxLayout;
  vbrRow->addWidget(FVBRLevel, 1);
  vbrRow->addWidget(edtVBRLevel);
  vbr->addLayout(vbrRow);
  vbr->addStretch();

  const TLabelledEdit custom =
      NewLabelledEdit(QStringLiteral("FCustomOptions"), cfgtxt::FCustomOptions, tsCustom);
  FCustomOptions = custom.Edit;
  auto *customLayout = PageLayout(tsCustom);
  customLayout->addWidget(custom.Label);
  customLayout->addWidget(FCustomOptions);
  customLayout->addStretch();

  // The bounds of ABR and VBR.
  auto *range = new QGroupBox(cfgtxt::gbxBitRateRange, tbsCompression);
  range->setObjectName(QStringLiteral("gbxBitRateRange"));
  FUseVBRLB = NewCheckBox(QStringLiteral("FUseVBRLB"), cfgtxt::FUseVBRLB, range);
  // Both bounds take 0 to 320. Column 2 carries the stretch, so the check boxes and spin boxes
  // stay packed at the left.
  FVBRLB = NewUpDown(QStringLiteral("FVBRLB"), QStringLiteral("edtVBRLB"), 0, 320, range);
  edtVBRLB = FVBRLB->findChild<QLineEdit *>(QStringLiteral("edtVBRLB"));
  FUseVBRUB = NewCheckBox(QStringLiteral("FUseVBRUB"), cfgtxt::FUseVBRUB, range);
  FVBRUB = NewUpDown(QStringLiteral("FVBRUB"), QStringLiteral("edtVBRUB"), 0, 320, range);
  edtVBRUB = FVBRUB->findChild<QLineEdit *>(QStringLiteral("edtVBRUB"));
  auto *rangeGrid = new QGridLayout(range);
  rangeGrid->addWidget(FUseVBRLB, 0, 0);
  rangeGrid->addWidget(FVBRLB, 0, 1);
  rangeGrid->addWidget(FUseVBRUB, 1, 0);
  rangeGrid->addWidget(FVBRUB, 1, 1);
  rangeGrid->setColumnStretch(2, 1);

  auto *quality = new QGroupBox(cfgtxt::gbxQuality, tbsCompression);
  quality->setObjectName(QStringLiteral("gbxQuality"));
  // The vertical slider takes 0 to 9. An inverted appearance puts the minimum at the top instead
  // of the usual bottom.
  FQuality = NewTrackBar(QStringLiteral("FQuality"), Qt::Vertical, 0, 9, quality);
  FQuality->setInvertedAppearance(true);
  edtQuality = NewPositionEdit(QStringLiteral("edtQuality"), FQuality, quality);
  auto *qualityLayout = new QVBoxLayout(quality);
  qualityLayout->addWidget(FQuality, 1, Qt::AlignHCenter);
  qualityLayout->addWidget(edtQuality, 0, Qt::AlignHCenter);

  // Storing and applying the compression levels.
  auto *store = new QGroupBox(cfgtxt::gbxCLStore, tbsCompression);
  store->setObjectName(QStringLiteral("gbxCLStore"));
  sbtCLMode = NewButton(QStringLiteral("sbtCLMode"), str::_txt_btn_CLModeApply, store);
  // Checkable makes the mode button a toggle that stays down, unlike the level buttons beside it.
  sbtCLMode->setCheckable(true);
  sbtCLMode->setToolTip(cfgtxt::hint_sbtCLMode);
  auto *storeLayout = new QHBoxLayout(store);
  storeLayout->addWidget(sbtCLMode);
  storeLayout->addSpacing(Spacing);
  // Names and captions count from 1, while the "tag" property holds the zero-based index. For
  // example, i = 0 gives object name FCL1, a caption formatted with 1, and tag 0.
  for (int i = 0; i < LevelButtons; ++i) {
    FCL[i] = NewButton(QStringLiteral("FCL%1").arg(i + 1),
                       str::Format(str::_acc_level_name, {i + 1}), store);
    FCL[i]->setProperty("tag", i);
    storeLayout->addWidget(FCL[i]);
  }

  // The compression tabs and the bit-rate range stack in column 0. Quality fills column 1 across
  // both rows, and the store row spans both columns below. Column 0 and the empty row 3 take the
  // spare width and height.
  auto *compression = new QGridLayout(tbsCompression);
  compression->setContentsMargins(Margin, Margin, Margin, Margin);
  compression->setSpacing(Spacing);
  compression->addWidget(FCompressType, 0, 0);
  compression->addWidget(range, 1, 0);
  compression->addWidget(quality, 0, 1, 2, 1);
  compression->addWidget(store, 2, 0, 1, 2);
  compression->setColumnStretch(0, 1);
  compression->setRowStretch(3, 1);

  FUseOtherOption1 =
      NewCheckBox(QStringLiteral("FUseOtherOption1"), cfgtxt::FUseOtherOption1, tbsOtherOption);
  FOtherOption1 = new QLineEdit(tbsOtherOption);
  FOtherOption1->setObjectName(QStringLiteral("FOtherOption1"));
  FUseOtherOption2 =
      NewCheckBox(QStringLiteral("FUseOtherOption2"), cfgtxt::FUseOtherOption2, tbsOtherOption);
  FOtherOption2 = new QLineEdit(tbsOtherOption);
  FOtherOption2->setObjectName(QStringLiteral("FOtherOption2"));
  // A day at the most: an encoder that takes neither input nor gives output for longer is stuck.
  FLameStallTime = NewUpDown(QStringLiteral("FLameStallTime"), QStringLiteral("edtLameStallTime"),
                             0, 86400, tbsOtherOption);
  auto *stallLabel =
      NewLabel(QStringLiteral("lblLameStallTime"), cfgtxt::FLameStallTime, tbsOtherOption);
  stallLabel->setBuddy(FLameStallTime);
  // Word wrap lets the long stall-time caption break over lines instead of widening the page.
  stallLabel->setWordWrap(true);
  auto *other = PageLayout(tbsOtherOption);
  other->addWidget(FUseOtherOption1);
  other->addWidget(FOtherOption1);
  other->addSpacing(Spacing);
  other->addWidget(FUseOtherOption2);
  other->addWidget(FOtherOption2);
  other->addSpacing(Spacing);
  other->addWidget(stallLabel);
  other->addWidget(FLameStallTime, 0, Qt::AlignLeft);
  other->addStretch();

  QVBoxLayout *layout = PageLayout(tbsLame);
  layout->addWidget(EditWithButton(lame, btnLameSelect, tbsLame));
  // Stretch factor 1 gives the detail tabs all the height left under the path row.
  layout->addWidget(pgcLameDetail, 1);
}

void TDlgConfig::BuildOutputPage() {
  // The page holds only two sub-tabs, one for the output folders and one for the output file
  // names.
  tbsOutput = NewPage(QStringLiteral("tbsOutput"), pgcMain, cfgtxt::tbsOutput);
  pgcOutput = NewPageControl(QStringLiteral("pgcOutput"), tbsOutput);
  pgcOutput->setDocumentMode(true);
  tbsOutputDir = NewPage(QStringLiteral("tbsOutputDir"), pgcOutput, cfgtxt::tbsOutputDir);
  tbsOutputFile = NewPage(QStringLiteral("tbsOutputFile"), pgcOutput, cfgtxt::tbsOutputFile);

  FOutputHomeDirSelection =
      new TRadioGroup(QStringLiteral("FOutputHomeDirSelection"), cfgtxt::FOutputHomeDirSelection,
                      cfgtxt::FOutputHomeDirSelectionItems.split(u'\n'), 3, tbsOutputDir);
  // Each labelled edit is created first and placed later, either with its browse button or alone
  // through Labelled.
  const TLabelledEdit home = NewLabelledEdit(QStringLiteral("FOutputHomeDirName"),
                                             cfgtxt::FOutputHomeDirName, tbsOutputDir);
  FOutputHomeDirName = home.Edit;
  btnSelOutputHomeDir =
      NewButton(QStringLiteral("btnSelOutputHomeDir"), cfgtxt::Browse, tbsOutputDir);
  FOutputMP3DirSelection =
      new TRadioGroup(QStringLiteral("FOutputMP3DirSelection"), cfgtxt::FOutputMP3DirSelection,
                      cfgtxt::FOutputMP3DirSelectionItems.split(u'\n'), 2, tbsOutputDir);
  FAddSuffixOnExistDir = NewCheckBox(QStringLiteral("FAddSuffixOnExistDir"),
                                     cfgtxt::FAddSuffixOnExistDir, tbsOutputDir);
  FMP3DirNameReplace =
      NewCheckBox(QStringLiteral("FMP3DirNameReplace"), cfgtxt::FMP3DirNameReplace, tbsOutputDir);
  FDirNameReplaceInfo = new TRenameGrid(tbsOutputDir);
  FDirNameReplaceInfo->setObjectName(QStringLiteral("FDirNameReplaceInfo"));
  // The height is fixed at five times the vertical header's default section size. The grid does
  // not grow with the page, and the stretch below takes the spare room.
  FDirNameReplaceInfo->setFixedHeight(5 *
                                      FDirNameReplaceInfo->verticalHeader()->defaultSectionSize());
  // Messages from the grid are routed through prompts_, so they appear the same way as this
  // dialog's other errors.
  FDirNameReplaceInfo->ShowError = [this](const QString &message) {
    prompts_.ShowError(this, message);
  };
  const TLabelledEdit mp3Dir =
      NewLabelledEdit(QStringLiteral("FOutputMP3DirName"), cfgtxt::FOutputMP3DirName, tbsOutputDir);
  FOutputMP3DirName = mp3Dir.Edit;

  QVBoxLayout *dir = PageLayout(tbsOutputDir);
  dir->addWidget(FOutputHomeDirSelection);
  dir->addWidget(EditWithButton(home, btnSelOutputHomeDir, tbsOutputDir));
  dir->addSpacing(Spacing);
  dir->addWidget(FOutputMP3DirSelection);
  dir->addWidget(Labelled(mp3Dir, tbsOutputDir));
  dir->addWidget(FAddSuffixOnExistDir);
  dir->addWidget(FMP3DirNameReplace);
  dir->addWidget(FDirNameReplaceInfo);
  dir->addStretch();

  const TLabelledEdit file =
      NewLabelledEdit(QStringLiteral("FOutputFileName"), cfgtxt::FOutputFileName, tbsOutputFile);
  FOutputFileName = file.Edit;
  FAddSuffixOnExistFile = NewCheckBox(QStringLiteral("FAddSuffixOnExistFile"),
                                      cfgtxt::FAddSuffixOnExistFile, tbsOutputFile);
  FWriteMP3CueSheet =
      NewCheckBox(QStringLiteral("FWriteMP3CueSheet"), cfgtxt::FWriteMP3CueSheet, tbsOutputFile);
  // The caption stands above the box as a label: a group box's title is cut short where the
  // text mixes fonts (Japanese and Latin) on some machines.
  auto *hiddenCaption =
      NewLabel(QStringLiteral("lblHiddenTrackOne"), cfgtxt::FHiddenTrackOne, tbsOutputFile);
  // The caption is empty because the label above the radio group stands in for it. The 1 passed
  // here differs from the 3 and 2 given to the folder radio groups.
  FHiddenTrackOne = new TRadioGroup(QStringLiteral("FHiddenTrackOne"), QString(),
                                    cfgtxt::FHiddenTrackOneItems.split(u'\n'), 1, tbsOutputFile);
  FHiddenTrackOne->setToolTip(cfgtxt::hint_FHiddenTrackOne);
  // The hint is set on both the label and the group, so it shows wherever the pointer rests.
  hiddenCaption->setToolTip(cfgtxt::hint_FHiddenTrackOne);
  auto *charMap = new QGroupBox(cfgtxt::gbxCharMap, tbsOutputFile);
  charMap->setObjectName(QStringLiteral("gbxCharMap"));
  auto *charGrid = new QGridLayout(charMap);
  charGrid->setHorizontalSpacing(Spacing);
  // Edit i and its label share column i. The label shows the character at index i of
  // str::_env_default_charmap_inv, so that string is read at every index from 0 to CharMapLength -
  // 1.
  for (int i = 0; i < CharMapLength; ++i) {
    FC[i] = new TCharMapEdit(charMap);
    FC[i]->setObjectName(QStringLiteral("FC%1").arg(i + 1));
    auto *label = NewLabel(QStringLiteral("lblC%1").arg(i + 1),
                           QString(str::_env_default_charmap_inv.at(i)), charMap);
    label->setBuddy(FC[i]);
    charGrid->addWidget(label, 0, i, Qt::AlignHCenter);
    charGrid->addWidget(FC[i], 1, i, Qt::AlignHCenter);
  }
  // Stretching the column after the last pair keeps the pairs packed at the left of the box.
  charGrid->setColumnStretch(CharMapLength, 1);

  QVBoxLayout *fileLayout = PageLayout(tbsOutputFile);
  fileLayout->addWidget(Labelled(file, tbsOutputFile));
  fileLayout->addWidget(FAddSuffixOnExistFile);
  fileLayout->addWidget(FWriteMP3CueSheet);
  fileLayout->addSpacing(Spacing);
  fileLayout->addWidget(hiddenCaption);
  fileLayout->addWidget(FHiddenTrackOne);
  fileLayout->addSpacing(Spacing);
  fileLayout->addWidget(charMap);
  fileLayout->addStretch();

  QVBoxLayout *layout = PageLayout(tbsOutput);
  layout->addWidget(pgcOutput);
}

void TDlgConfig::BuildID3TagPage() {
  // The page has import and export buttons above three sub-tabs: options, tag list and extras.
  tbsID3Tag = NewPage(QStringLiteral("tbsID3Tag"), pgcMain, cfgtxt::tbsID3Tag);
  btnTagImport = NewButton(QStringLiteral("btnTagImport"), cfgtxt::btnTagImport, tbsID3Tag);
  btnTagExport = NewButton(QStringLiteral("btnTagExport"), cfgtxt::btnTagExport, tbsID3Tag);
  pgcID3Tag = NewPageControl(QStringLiteral("pgcID3Tag"), tbsID3Tag);
  pgcID3Tag->setDocumentMode(true);
  tbsTagOption = NewPage(QStringLiteral("tbsTagOption"), pgcID3Tag, cfgtxt::tbsTagOption);
  tbsTagList = NewPage(QStringLiteral("tbsTagList"), pgcID3Tag, cfgtxt::tbsTagList);
  tbsTagExtra = NewPage(QStringLiteral("tbsTagExtra"), pgcID3Tag, cfgtxt::tbsTagExtra);

  FUseTagInfo = NewCheckBox(QStringLiteral("FUseTagInfo"), cfgtxt::FUseTagInfo, tbsTagOption);
  pgcID3Type = NewPageControl(QStringLiteral("pgcID3Type"), tbsTagOption);
  tbsID3v23 = NewPage(QStringLiteral("tbsID3v23"), pgcID3Type, cfgtxt::tbsID3v23);
  tbsID3v24 = NewPage(QStringLiteral("tbsID3v24"), pgcID3Type, cfgtxt::tbsID3v24);
  // The encoding names are split once. Each version tab takes a prefix of them, so a combo index
  // means the same encoding on both tabs.
  const QStringList codes = cfgtxt::TextCodeItems.split(u'\n');
  // One version tab: its text encoding list and revision number.
  auto versionTab = [&](QWidget *tab, const QString &suffix, int codeCount, QComboBox *&code,
                        QSpinBox *&revision, QLineEdit *&revisionEdit) {
    code = new QComboBox(tab);
    code->setObjectName(QStringLiteral("FTagTextCodeV") + suffix);
    code->addItems(codes.mid(0, codeCount));
    revision = NewUpDown(QStringLiteral("FTagVerMNV") + suffix,
                         QStringLiteral("edtTagVerMN") + suffix, 0, 254, tab);
    revisionEdit = revision->findChild<QLineEdit *>(QStringLiteral("edtTagVerMN") + suffix);
    auto *codeLabel = NewLabel(QStringLiteral("lblTagTextCodeV") + suffix, cfgtxt::TextCode, tab);
    codeLabel->setBuddy(code);
    auto *revisionLabel = NewLabel(QStringLiteral("lblTagVerMNV") + suffix, cfgtxt::Revision, tab);
    revisionLabel->setBuddy(revision);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(Margin, Margin, Margin, Margin);
    grid->setHorizontalSpacing(Margin);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(code, 0, 1);
    grid->addWidget(revisionLabel, 1, 0);
    grid->addWidget(revision, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
  };
  // The v2.3 tab offers the first 3 encodings and the v2.4 tab the first 4. Import and export move
  // these combo indexes to and from the file.
  versionTab(tbsID3v23, QStringLiteral("23"), 3, FTagTextCodeV23, FTagVerMNV23, edtTagVerMN23);
  versionTab(tbsID3v24, QStringLiteral("24"), 4, FTagTextCodeV24, FTagVerMNV24, edtTagVerMN24);
  FTagTermNull = NewCheckBox(QStringLiteral("FTagTermNull"), cfgtxt::FTagTermNull, tbsTagOption);
  // The padding spin box takes 0 to 4096. Its inner edit is found by name, as for the other spin
  // boxes.
  FTagPadSize = NewUpDown(QStringLiteral("FTagPadSize"), QStringLiteral("ledTagPadSize"), 0, 4096,
                          tbsTagOption);
  ledTagPadSize = FTagPadSize->findChild<QLineEdit *>(QStringLiteral("ledTagPadSize"));
  auto *padLabel = NewLabel(QStringLiteral("lblTagPadSize"), cfgtxt::ledTagPadSize, tbsTagOption);
  padLabel->setBuddy(FTagPadSize);
  FTagNoEmptyTag =
      NewCheckBox(QStringLiteral("FTagNoEmptyTag"), cfgtxt::FTagNoEmptyTag, tbsTagOption);
  QVBoxLayout *option = PageLayout(tbsTagOption);
  option->addWidget(FUseTagInfo);
  option->addWidget(pgcID3Type);
  option->addWidget(FTagTermNull);
  auto *padRow = new QHBoxLayout;
  padRow->addWidget(padLabel);
  padRow->addWidget(FTagPadSize);
  padRow->addStretch();
  option->addLayout(padRow);
  option->addWidget(FTagNoEmptyTag);
  option->addStretch();

  // The two columns are the tag name and the tag text, which SetTagRow fills from a definition's
  // first two fields. The name column starts 160 px wide.
  FTagListCtrl = NewReportList(QStringLiteral("FTagListCtrl"),
                               {cfgtxt::colTagName, cfgtxt::colTagText}, tbsTagList);
  FTagListCtrl->setColumnWidth(0, 160);
  btnTagAdd = NewButton(QStringLiteral("btnTagAdd"), cfgtxt::Add, tbsTagList);
  btnTagEdit = NewButton(QStringLiteral("btnTagEdit"), cfgtxt::Edit, tbsTagList);
  btnTagDel = NewButton(QStringLiteral("btnTagDel"), cfgtxt::Delete, tbsTagList);
  btnTagUp = NewButton(QStringLiteral("btnTagUp"), cfgtxt::Up, tbsTagList);
  btnTagDown = NewButton(QStringLiteral("btnTagDown"), cfgtxt::Down, tbsTagList);
  QVBoxLayout *list = PageLayout(tbsTagList);
  list->addLayout(
      ListWithButtons(FTagListCtrl, {btnTagAdd, btnTagEdit, btnTagDel, btnTagUp, btnTagDown}));

  // This must come after tbsTagExtra is created above, because BuildTagExtraPage parents all of
  // its controls to that page.
  BuildTagExtraPage();

  QVBoxLayout *layout = PageLayout(tbsID3Tag);
  // The import and export buttons sit left-aligned in a row above the sub-tabs. The sub-tabs get
  // stretch 1.
  auto *fileRow = new QHBoxLayout;
  fileRow->addWidget(btnTagImport);
  fileRow->addWidget(btnTagExport);
  fileRow->addStretch();
  layout->addLayout(fileRow);
  layout->addWidget(pgcID3Tag, 1);
}

// The album's cover picture and the ReplayGain values, on a sub-page of the ID3 page.
void TDlgConfig::BuildTagExtraPage() {
  gbxCoverArt = new QGroupBox(cfgtxt::gbxCoverArt, tbsTagExtra);
  gbxCoverArt->setObjectName(QStringLiteral("gbxCoverArt"));
  FUseCoverArt = NewCheckBox(QStringLiteral("FUseCoverArt"), cfgtxt::FUseCoverArt, gbxCoverArt);
  // The largest side takes 0 to CoverMaxSideLimit, and the arrows step by 100.
  FCoverMaxSide = NewUpDown(QStringLiteral("FCoverMaxSide"), QStringLiteral("edtCoverMaxSide"), 0,
                            CoverMaxSideLimit, gbxCoverArt);
  FCoverMaxSide->setSingleStep(100);
  FCoverMaxSide->setToolTip(cfgtxt::hint_FCoverMaxSide);
  edtCoverMaxSide = FCoverMaxSide->findChild<QLineEdit *>(QStringLiteral("edtCoverMaxSide"));
  auto *sideLabel = NewLabel(QStringLiteral("lblCoverMaxSide"), cfgtxt::FCoverMaxSide, gbxCoverArt);
  sideLabel->setBuddy(FCoverMaxSide);
  auto *cover = new QVBoxLayout(gbxCoverArt);
  cover->addWidget(FUseCoverArt);
  auto *sideRow = new QHBoxLayout;
  sideRow->addWidget(sideLabel);
  sideRow->addWidget(FCoverMaxSide);
  sideRow->addStretch();
  cover->addLayout(sideRow);
  // The file-name edit goes between the size row and the copy check box, because AddHintedEdit
  // appends it to the cover layout at that point.
  FCoverFileNames = AddHintedEdit(cover, QStringLiteral("FCoverFileNames"), cfgtxt::FCoverFileNames,
                                  cfgtxt::hint_FCoverFileNames, gbxCoverArt);
  FCopyCoverArt = NewCheckBox(QStringLiteral("FCopyCoverArt"), cfgtxt::FCopyCoverArt, gbxCoverArt);
  cover->addWidget(FCopyCoverArt);

  gbxReplayGain = new QGroupBox(cfgtxt::gbxReplayGain, tbsTagExtra);
  gbxReplayGain->setObjectName(QStringLiteral("gbxReplayGain"));
  // The items come from one newline-separated caption string. The hint sits on the group as a
  // whole.
  FReplayGain = new TRadioGroup(QStringLiteral("FReplayGain"), cfgtxt::FReplayGain,
                                cfgtxt::FReplayGainItems.split(u'\n'), 3, gbxReplayGain);
  FReplayGain->setToolTip(cfgtxt::hint_FReplayGain);
  FReplayGainTruePeak = NewCheckBox(QStringLiteral("FReplayGainTruePeak"),
                                    cfgtxt::FReplayGainTruePeak, gbxReplayGain);
  auto *gain = new QVBoxLayout(gbxReplayGain);
  gain->addWidget(FReplayGain);
  gain->addWidget(FReplayGainTruePeak);

  QVBoxLayout *extra = PageLayout(tbsTagExtra);
  extra->addWidget(gbxCoverArt);
  extra->addWidget(gbxReplayGain);
  extra->addStretch();
}

void TDlgConfig::BuildLogPage() {
  tbsLog = NewPage(QStringLiteral("tbsLog"), pgcMain, cfgtxt::tbsLog);
  gbxLogItems = new QGroupBox(cfgtxt::gbxLogItems, tbsLog);
  gbxLogItems->setObjectName(QStringLiteral("gbxLogItems"));
  FLogCueSentence =
      NewCheckBox(QStringLiteral("FLogCueSentence"), cfgtxt::FLogCueSentence, gbxLogItems);
  FLogCueMacroDef =
      NewCheckBox(QStringLiteral("FLogCueMacroDef"), cfgtxt::FLogCueMacroDef, gbxLogItems);
  FLogCueID3TagDef =
      NewCheckBox(QStringLiteral("FLogCueID3TagDef"), cfgtxt::FLogCueID3TagDef, gbxLogItems);
  FLogCueOptionDef =
      NewCheckBox(QStringLiteral("FLogCueOptionDef"), cfgtxt::FLogCueOptionDef, gbxLogItems);
  FLogCmdLine = NewCheckBox(QStringLiteral("FLogCmdLine"), cfgtxt::FLogCmdLine, gbxLogItems);
  FLogID3Tag = NewCheckBox(QStringLiteral("FLogID3Tag"), cfgtxt::FLogID3Tag, gbxLogItems);
  auto *items = new QVBoxLayout(gbxLogItems);
  // The check boxes stack in the order listed here.
  for (QCheckBox *box : {FLogCueSentence, FLogCueMacroDef, FLogCueID3TagDef, FLogCueOptionDef,
                         FLogCmdLine, FLogID3Tag})
    items->addWidget(box);
  FLogAutoExpand = NewCheckBox(QStringLiteral("FLogAutoExpand"), cfgtxt::FLogAutoExpand, tbsLog);
  FLogAutoSave = NewCheckBox(QStringLiteral("FLogAutoSave"), cfgtxt::FLogAutoSave, tbsLog);
  // The log folder edit is placed with its browse button through EditWithButton.
  const TLabelledEdit dir =
      NewLabelledEdit(QStringLiteral("FLogDirName"), cfgtxt::FLogDirName, tbsLog);
  FLogDirName = dir.Edit;
  btnSelectLogDir = NewButton(QStringLiteral("btnSelectLogDir"), cfgtxt::Browse, tbsLog);

  QVBoxLayout *layout = PageLayout(tbsLog);
  layout->addWidget(gbxLogItems);
  layout->addWidget(FLogAutoExpand);
  layout->addWidget(FLogAutoSave);
  layout->addWidget(EditWithButton(dir, btnSelectLogDir, tbsLog));
  layout->addStretch();
}

void TDlgConfig::BuildACCPage() {
  tbsACC = NewPage(QStringLiteral("tbsACC"), pgcMain, cfgtxt::tbsACC);
  FUseACC = NewCheckBox(QStringLiteral("FUseACC"), cfgtxt::FUseACC, tbsACC);
  FAccMatchAsText = NewCheckBox(QStringLiteral("FAccMatchAsText"), cfgtxt::FAccMatchAsText, tbsACC);
  // The four columns match RuleColumn: macro, condition, keyword and level.
  FACCInfoCtrl = NewReportList(
      QStringLiteral("FACCInfoCtrl"),
      {cfgtxt::colMacroName, cfgtxt::colCondition, cfgtxt::colKeyword, cfgtxt::colLevel}, tbsACC);
  FACCInfoCtrl->setColumnWidth(0, 120);
  FACCInfoCtrl->setColumnWidth(1, 48);
  FACCInfoCtrl->setColumnWidth(2, 200);
  // With the last section not stretching, the level column keeps its 48 px and the spare width is
  // left empty.
  FACCInfoCtrl->header()->setStretchLastSection(false);
  FACCInfoCtrl->setColumnWidth(3, 48);
  // The condition and level headers are centred to match the centred cells that SetRuleRow writes.
  FACCInfoCtrl->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  FACCInfoCtrl->headerItem()->setTextAlignment(3, Qt::AlignCenter);
  btnACCAdd = NewButton(QStringLiteral("btnACCAdd"), cfgtxt::Add, tbsACC);
  btnACCEdit = NewButton(QStringLiteral("btnACCEdit"), cfgtxt::Edit, tbsACC);
  btnACCDel = NewButton(QStringLiteral("btnACCDel"), cfgtxt::Delete, tbsACC);
  btnACCDelAll = NewButton(QStringLiteral("btnACCDelAll"), cfgtxt::DeleteAll, tbsACC);
  btnACCUp = NewButton(QStringLiteral("btnACCUp"), cfgtxt::Up, tbsACC);
  btnACCDown = NewButton(QStringLiteral("btnACCDown"), cfgtxt::Down, tbsACC);
  // The note is bold and wraps under the list. Delete-all sits among the list buttons, between
  // delete and up.
  sttACCNote = NewLabel(QStringLiteral("sttACCNote"), cfgtxt::sttACCNote, tbsACC);
  QFont bold = sttACCNote->font();
  bold.setBold(true);
  sttACCNote->setFont(bold);
  sttACCNote->setWordWrap(true);

  QVBoxLayout *layout = PageLayout(tbsACC);
  layout->addWidget(FUseACC);
  layout->addWidget(FAccMatchAsText);
  // Stretch factor 1 gives the list row all the spare height between the check boxes and the note.
  layout->addLayout(ListWithButtons(FACCInfoCtrl, {btnACCAdd, btnACCEdit, btnACCDel, btnACCDelAll,
                                                   btnACCUp, btnACCDown}),
                    1);
  layout->addWidget(sttACCNote);
}

void TDlgConfig::BuildAboutPage() {
  tbsAbout = NewPage(QStringLiteral("tbsAbout"), pgcMain, cfgtxt::tbsAbout);
  FIcon = NewLabel(QStringLiteral("FIcon"), QString(), tbsAbout);
  FProductName = NewLabel(QStringLiteral("FProductName"), QString(), tbsAbout);
  QFont bold = FProductName->font();
  bold.setBold(true);
  // The product name is shown bold at one and a half times the label's point size.
  bold.setPointSizeF(bold.pointSizeF() * 1.5);
  FProductName->setFont(bold);
  auto *versionLabel = NewLabel(QStringLiteral("lblFileVersion"), cfgtxt::lblFileVersion, tbsAbout);
  FFileVersion = NewLabel(QStringLiteral("FFileVersion"), QString(), tbsAbout);
  FLegalCopyright = NewLabel(QStringLiteral("FLegalCopyright"), QString(), tbsAbout);
  auto *hpLabel = NewLabel(QStringLiteral("lblHP"), cfgtxt::lblHP, tbsAbout);
  FHP = NewLabel(QStringLiteral("FHP"), QString(), tbsAbout);
  lblMail = NewLabel(QStringLiteral("lblMail"), cfgtxt::lblMail, tbsAbout);
  FMail = NewLabel(QStringLiteral("FMail"), QString(), tbsAbout);
  // The mail row is built hidden. Its grid cells stay reserved, so showing it later needs no
  // layout change.
  lblMail->setVisible(false);
  FMail->setVisible(false);
  for (QLabel *link : {FHP, FMail}) {
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening off, a clicked link makes the label emit linkActivated instead of
    // opening the link itself.
    link->setOpenExternalLinks(false);
  }

  // The icon spans rows 0 and 1 in column 0. Column 2 takes the spare width, and the empty row 5
  // takes the spare height so the content stays at the top.
  auto *grid = new QGridLayout(tbsAbout);
  grid->setContentsMargins(2 * Margin, 2 * Margin, 2 * Margin, 2 * Margin);
  grid->setHorizontalSpacing(Margin);
  grid->setVerticalSpacing(Margin);
  grid->addWidget(FIcon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(FProductName, 0, 1, 1, 2);
  grid->addWidget(versionLabel, 1, 1);
  grid->addWidget(FFileVersion, 1, 2);
  grid->addWidget(FLegalCopyright, 2, 1, 1, 2);
  grid->addWidget(hpLabel, 3, 1);
  grid->addWidget(FHP, 3, 2);
  grid->addWidget(lblMail, 4, 1);
  grid->addWidget(FMail, 4, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(5, 1);
}

// This uses pgcMain, so the main page control must exist before it runs. The OK, cancel and
// default buttons sit right-aligned under the pages, with the status bar at the bottom.
void TDlgConfig::BuildButtons() {
  btnOK = NewButton(QStringLiteral("btnOK"), cfgtxt::OK, this);
  btnOK->setDefault(true);
  // OK is the default button, so Enter triggers it while focus is not on another push button.
  btnOK->setAutoDefault(true);
  btnCancel = NewButton(QStringLiteral("btnCancel"), cfgtxt::Cancel, this);
  btnDefault = NewButton(QStringLiteral("btnDefault"), cfgtxt::Default, this);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  // The dialog's size is fixed by the constraint below, so a size grip would have nothing to do.
  StatusBar->setSizeGripEnabled(false);

  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(Margin, 0, Margin, Spacing);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnDefault);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing);
  auto *pages = new QVBoxLayout;
  // The page control is inset on three sides. The button row supplies the gap beneath it.
  pages->setContentsMargins(Spacing, Spacing, Spacing, 0);
  pages->addWidget(pgcMain);
  layout->addLayout(pages);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar);
  // SetFixedSize sizes the dialog to its layout's size hint and stops the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
