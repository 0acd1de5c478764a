// TDlgConfig: the settings dialog. It works on copies: its controls are filled from the
// settings, the tag list and the rule list are edited as working lists, the Lame page can be
// stored as one of the compression levels or load one back, and everything is copied back into
// the settings only when the dialog is closed with OK.
#pragma once

#include "settings/levels.h"
#include "settings/settings.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCharMapEdit;
class TConfigPrompts;
class TRadioGroup;
class TRenameGrid;
class TSettings;

class TDlgConfig : public QDialog {
public:
  enum Page {
    PageSystem = 0,
    PageLame = 1,
    PageOutput = 2,
    PageID3Tag = 3,
    PageLog = 4,
    PageACC = 5,
    PageAbout = 6,
  };
  static constexpr int LevelButtons = 5;
  static constexpr int CharMapLength = 9;
  // The largest longest side a cover picture may be given, in pixels.
  static constexpr int CoverMaxSideLimit = TSettings::CoverMaxSideLimit;

  TDlgConfig(QWidget *owner, TSettings &settings, TConfigPrompts &prompts);

  // Runs the dialog over owner: opens on the page last closed with OK, fills the controls under
  // the shared settings lock and, when the dialog ends with OK, copies them back under the
  // exclusive lock, rebuilds the settings' level table and keeps the page. True for OK.
  static bool Execute(QWidget *owner, TSettings &settings, TConfigPrompts &prompts);
  static bool Execute(QWidget *owner, TSettings &settings);

  // Fills every control from the settings (the caller holds the shared lock).
  void Fill();
  // Copies every control back into the settings (the caller holds the exclusive lock).
  void CopyBack();

  void UpdateOptionPreview();
  void UpdateLevelButtons();
  void StoreLevel(int index);
  void ApplyLevel(int index);
  const TLevelTable &Levels() const { return levels_; }

  // The tag list: filled from definition strings; the definitions on demand (rebuilt from the
  // rows when the list changed); a row edited through the tag dialog (null adds one).
  void FillTagList(const QStringList &definitions);
  QStringList TagDefinitions();
  void EditTag(QTreeWidgetItem *row);
  bool TagListChanged() const { return tagListChanged_; }
  // The rule list, likewise with the rule dialog.
  void FillRuleList(const QStringList &rules);
  QStringList RuleStrings();
  void EditRule(QTreeWidgetItem *row);
  bool RuleListChanged() const { return ruleListChanged_; }

  void btnDefaultClick();
  void btnTagImportClick();
  void btnTagExportClick();

  QTabWidget *pgcMain;
  QPushButton *btnOK;
  QPushButton *btnCancel;
  QPushButton *btnDefault;
  QStatusBar *StatusBar;

  // System page
  QWidget *tbsSystem;
  QGroupBox *gbxCueExtension;
  QCheckBox *FUseCueMacro;
  QCheckBox *FUseCueID3Tag;
  QCheckBox *FUseCueOptions;
  QGroupBox *gbxCueRead;
  QCheckBox *FCueDialect;
  QLineEdit *FCueCodePage;
  QSpinBox *FParallelTracks;
  QCheckBox *FUpdateMode;
  QLineEdit *FShard;
  QCheckBox *FSetHomeOnSingleDirDrag;
  QCheckBox *FShowMenu;
  QCheckBox *FCheckCRC;
  QGroupBox *gbxSysCRC;
  TRadioGroup *FCRCType;
  QLineEdit *FCRCCaption;
  QCheckBox *FCheckTrackCRC;

  // Lame page
  QWidget *tbsLame;
  QLineEdit *FLamePath;
  QPushButton *btnLameSelect;
  QTabWidget *pgcLameDetail;
  QWidget *tbsCompression;
  QWidget *tbsOtherOption;
  QTabWidget *FCompressType;
  QWidget *tsCBR;
  QWidget *tsABR;
  QWidget *tsVBR;
  QWidget *tsCustom;
  QComboBox *FCBRPreset;
  QSpinBox *FABRBitRate;
  QLineEdit *ledABRBitRate;
  QSlider *FVBRLevel;
  QLineEdit *edtVBRLevel;
  QLineEdit *FCustomOptions;
  QSlider *FQuality;
  QLineEdit *edtQuality;
  QCheckBox *FUseVBRLB;
  QSpinBox *FVBRLB;
  QLineEdit *edtVBRLB;
  QCheckBox *FUseVBRUB;
  QSpinBox *FVBRUB;
  QLineEdit *edtVBRUB;
  QPushButton *sbtCLMode;
  QPushButton *FCL[LevelButtons];
  QCheckBox *FUseOtherOption1;
  QLineEdit *FOtherOption1;
  QCheckBox *FUseOtherOption2;
  QLineEdit *FOtherOption2;
  QSpinBox *FLameStallTime;

  // Output page
  QWidget *tbsOutput;
  QTabWidget *pgcOutput;
  QWidget *tbsOutputDir;
  QWidget *tbsOutputFile;
  TRadioGroup *FOutputHomeDirSelection;
  QLineEdit *FOutputHomeDirName;
  QPushButton *btnSelOutputHomeDir;
  TRadioGroup *FOutputMP3DirSelection;
  QCheckBox *FAddSuffixOnExistDir;
  QCheckBox *FMP3DirNameReplace;
  TRenameGrid *FDirNameReplaceInfo;
  QLineEdit *FOutputMP3DirName;
  QLineEdit *FOutputFileName;
  QCheckBox *FAddSuffixOnExistFile;
  QCheckBox *FWriteMP3CueSheet;
  // The audio before track 1's INDEX 01: joined, a file numbered 00, left out.
  TRadioGroup *FHiddenTrackOne;
  TCharMapEdit *FC[CharMapLength];

  // ID3 page
  QWidget *tbsID3Tag;
  QPushButton *btnTagImport;
  QPushButton *btnTagExport;
  QTabWidget *pgcID3Tag;
  QWidget *tbsTagOption;
  QWidget *tbsTagList;
  QCheckBox *FUseTagInfo;
  QTabWidget *pgcID3Type;
  QWidget *tbsID3v23;
  QWidget *tbsID3v24;
  QComboBox *FTagTextCodeV23;
  QSpinBox *FTagVerMNV23;
  QLineEdit *edtTagVerMN23;
  QComboBox *FTagTextCodeV24;
  QSpinBox *FTagVerMNV24;
  QLineEdit *edtTagVerMN24;
  QCheckBox *FTagTermNull;
  QSpinBox *FTagPadSize;
  QLineEdit *ledTagPadSize;
  QCheckBox *FTagNoEmptyTag;
  // The cover picture and ReplayGain sub-page.
  QWidget *tbsTagExtra;
  QGroupBox *gbxCoverArt;
  QCheckBox *FUseCoverArt;
  QSpinBox *FCoverMaxSide;
  QLineEdit *edtCoverMaxSide;
  QLineEdit *FCoverFileNames;
  QCheckBox *FCopyCoverArt;
  QGroupBox *gbxReplayGain;
  TRadioGroup *FReplayGain;
  QCheckBox *FReplayGainTruePeak;
  QTreeWidget *FTagListCtrl;
  QPushButton *btnTagAdd;
  QPushButton *btnTagEdit;
  QPushButton *btnTagDel;
  QPushButton *btnTagUp;
  QPushButton *btnTagDown;

  // Log page
  QWidget *tbsLog;
  QGroupBox *gbxLogItems;
  QCheckBox *FLogCueSentence;
  QCheckBox *FLogCueMacroDef;
  QCheckBox *FLogCueID3TagDef;
  QCheckBox *FLogCueOptionDef;
  QCheckBox *FLogCmdLine;
  QCheckBox *FLogID3Tag;
  QCheckBox *FLogAutoExpand;
  QCheckBox *FLogAutoSave;
  QLineEdit *FLogDirName;
  QPushButton *btnSelectLogDir;

  // Compression coordinator page
  QWidget *tbsACC;
  QCheckBox *FUseACC;
  QCheckBox *FAccMatchAsText;
  QTreeWidget *FACCInfoCtrl;
  QPushButton *btnACCAdd;
  QPushButton *btnACCEdit;
  QPushButton *btnACCDel;
  QPushButton *btnACCDelAll;
  QPushButton *btnACCUp;
  QPushButton *btnACCDown;
  QLabel *sttACCNote;

  // About page
  QWidget *tbsAbout;
  QLabel *FIcon;
  QLabel *FProductName;
  QLabel *FFileVersion;
  QLabel *FLegalCopyright;
  QLabel *FHP;
  QLabel *lblMail;
  QLabel *FMail;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Building the pages (dlgconfigpages.cpp).
  void BuildSystemPage();
  void BuildLamePage();
  void BuildOutputPage();
  void BuildID3TagPage();
  void BuildTagExtraPage();
  void BuildLogPage();
  void BuildACCPage();
  void BuildAboutPage();
  void BuildButtons();
  void ConnectHandlers();

  // Filling one page or sub-page from a settings object: the dialog's fill runs them all with
  // the settings, the Default button one of them with the defaults.
  void FillSystem(const TSettings &s);
  void FillCompression(const TSettings &s);
  void FillOtherOptions(const TSettings &s);
  void FillOutputDir(const TSettings &s);
  void FillOutputFile(const TSettings &s);
  void FillTagOption(const TSettings &s);
  void FillTagExtra(const TSettings &s);
  void FillLog(const TSettings &s);
  void FillACC(const TSettings &s);

  void pgcMainChange();
  void FCheckCRCClick();
  void FUseVBRLBClick();
  void FUseVBRUBClick();
  void FOutputHomeDirSelectionClick();
  void FOutputMP3DirSelectionClick();
  void FMP3DirNameReplaceClick();
  void FUseTagInfoClick();
  void FUseCoverArtClick();
  void FReplayGainClick();
  void FUseACCClick();
  void sbtCLModeClick();
  void FCLClick(int index);
  void UpdateLamePathHint();
  // The fields whose content cannot work (dlgconfigcheck.cpp): why the field's text will fail,
  // or an empty text; the red mark and the reason as its hint; OK, which refuses, naming the
  // first such field, and shows it.
  QString FieldProblem(const QLineEdit *field) const;
  void CheckField(QLineEdit *field);
  void btnOKClick();
  void btnLameSelectClick();
  void btnSelOutputHomeDirClick();
  void btnSelectLogDirClick();
  void FHPLinkClick(const QString &target);

  // The tag and rule lists' buttons (dlgconfiglists.cpp).
  void UpdateTagButtons();
  void UpdateRuleButtons();
  static void UpdateListButtons(const QTreeWidget *list, bool on, QPushButton *add,
                                QPushButton *edit, QPushButton *del, QPushButton *up,
                                QPushButton *down);
  // Delete, Up and Down of a list: each sets the list's changed flag when it changed the rows,
  // then runs update; so does a change of the selection.
  void ConnectListButtons(QTreeWidget *list, QPushButton *del, QPushButton *up, QPushButton *down,
                          bool &changed, std::function<void()> update);
  bool DeleteRow(QTreeWidget *list);
  static bool MoveRow(QTreeWidget *list, int by);

  TSettings &settings_;
  TConfigPrompts &prompts_;
  TLevelTable levels_;
  QStringList tagDefinitions_;
  bool tagListChanged_ = false;
  QStringList ruleStrings_;
  bool ruleListChanged_ = false;
};
