// The plug-in dialog. Controls are placed by hand, as the grid rules fix their positions.
#include "plugin-ape/configape.h"

#include "messages/error.h"
#include "plugin-ape/apesettings.h"
#include "plugin-ape/strape.h"
#include "shared/fileverinfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every position and page size is rounded to this 16-pixel grid. The buttons sit centred inside a
// panel of kButtonPanelHeight.
constexpr int kGrid = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 20;
constexpr int kButtonPanelHeight = 48;
constexpr int kSliderWidth = 256;
constexpr int kSliderHeight = 32;

// Rounded down to the grid.
int Floor16(int value) {
  // This works for non-negative values, e.g. 47 becomes 32. Elsewhere the pattern Floor16(x + 15)
  // + kGrid rounds up to the next grid line and adds one grid of margin, e.g. x = 33 gives 48 + 16
  // = 64.
  return value / kGrid * kGrid;
}

// The label is sized to its text at once, because the layout methods read widths and heights
// before the dialog is shown. Labels made empty are sized again in FillAboutPage once their text
// is set.
QLabel *NewLabel(QWidget *page, const QString &text = QString()) {
  auto *label = new QLabel(text, page);
  label->adjustSize();
  return label;
}

int Right(const QWidget *w) {
  return w->x() + w->width();
}
int Bottom(const QWidget *w) {
  return w->y() + w->height();
}

} // namespace

TConfigDlg::TConfigDlg(QWidget *parent, int page, int compressionLevel, const QString &pluginPath,
                       int macVersion, bool encodingPage)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(strape::_txt_dlg_caption);

  pgcMain = new QTabWidget(this);
  tbsAPE = new QWidget;
  tbsAbout = new QWidget;
  pgcMain->addTab(tbsAPE, strape::_txt_tbsAPE);
  pgcMain->addTab(tbsAbout, strape::_txt_tbsAbout);

  lblCompressionLevel = NewLabel(tbsAPE, strape::_txt_lblCompressionLevel);
  FCompressionLevel = new QSlider(Qt::Horizontal, tbsAPE);
  FCompressionLevel->setRange(0, kCompressionLevelCount - 1);
  FCompressionLevel->setPageStep(1);
  FCompressionLevel->setTickPosition(QSlider::TicksBelow);
  FCompressionLevel->setTickInterval(1);
  FCompressionLevel->setToolTip(strape::_txt_hint_FCompressionLevel);
  lblCompressionLevelText = NewLabel(tbsAPE);
  // Keeps the name beside the slider in step with every move, and resizes it to fit the new name.
  connect(FCompressionLevel, &QSlider::valueChanged, this, [this](int position) {
    lblCompressionLevelText->setText(CompressionLevelName(position));
    lblCompressionLevelText->adjustSize();
  });

  FProductName = NewLabel(tbsAbout);
  QFont bold = FProductName->font();
  bold.setBold(true);
  FProductName->setFont(bold);
  lblFileVersion = NewLabel(tbsAbout, strape::_txt_lblFileVersion);
  FFileVersion = NewLabel(tbsAbout);
  FLegalCopyright = NewLabel(tbsAbout);
  lblFileDescription = NewLabel(tbsAbout, strape::_txt_lblFileDescription);
  FFileDescription = NewLabel(tbsAbout);
  lblComments = NewLabel(tbsAbout, strape::_txt_lblComments);
  FComments = NewLabel(tbsAbout);
  lblMacDLLVer = NewLabel(tbsAbout, strape::_txt_lblMacDLLVer);
  FMacDLLVer = NewLabel(tbsAbout);

  pnlButton = new QWidget(this);
  btnOK = new QPushButton(strape::_txt_btnOK, pnlButton);
  btnCancel = new QPushButton(strape::_txt_btnCancel, pnlButton);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Named as the form names them, so that the host's tools (and the tests) can find them.
  setObjectName(QStringLiteral("TConfigDlg"));
  pgcMain->setObjectName(QStringLiteral("pgcMain"));
  tbsAPE->setObjectName(QStringLiteral("tbsAPE"));
  lblCompressionLevel->setObjectName(QStringLiteral("lblCompressionLevel"));
  FCompressionLevel->setObjectName(QStringLiteral("FCompressionLevel"));
  lblCompressionLevelText->setObjectName(QStringLiteral("lblCompressionLevelText"));
  tbsAbout->setObjectName(QStringLiteral("tbsAbout"));
  FProductName->setObjectName(QStringLiteral("FProductName"));
  lblFileVersion->setObjectName(QStringLiteral("lblFileVersion"));
  FFileVersion->setObjectName(QStringLiteral("FFileVersion"));
  FLegalCopyright->setObjectName(QStringLiteral("FLegalCopyright"));
  lblFileDescription->setObjectName(QStringLiteral("lblFileDescription"));
  FFileDescription->setObjectName(QStringLiteral("FFileDescription"));
  lblComments->setObjectName(QStringLiteral("lblComments"));
  FComments->setObjectName(QStringLiteral("FComments"));
  lblMacDLLVer->setObjectName(QStringLiteral("lblMacDLLVer"));
  FMacDLLVer->setObjectName(QStringLiteral("FMacDLLVer"));
  pnlButton->setObjectName(QStringLiteral("pnlButton"));
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  // The about page opens when it is asked for or when the settings tab is hidden, which happens
  // when encodingPage is false.
  pgcMain->setCurrentWidget(page == PageAbout || !encodingPage ? tbsAbout : tbsAPE);
  pgcMain->setTabVisible(pgcMain->indexOf(tbsAPE), encodingPage);
  // Must run before the layout methods, since they place and measure the labels by the widths
  // their texts give them.
  FillAboutPage(pluginPath, macVersion);

  // Both pages get the client area the about page needs (or the settings page, were it larger).
  const QSize about = LayOutAboutPage();
  const QSize settings = LayOutSettingsPage();
  // Both pages get the same fixed size, so the tab widget keeps its size when the user switches
  // tabs.
  const QSize client = about.expandedTo(settings);
  tbsAPE->setFixedSize(client);
  tbsAbout->setFixedSize(client);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pgcMain);
  layout->addWidget(pnlButton);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  pnlButton->setFixedHeight(kButtonPanelHeight);
  // Activating the layout now gives pnlButton its final width, which LayOutButtons needs to centre
  // the buttons.
  layout->activate();
  LayOutButtons();

  // The level name follows the slider from the start, whether or not the position moves.
  FCompressionLevel->setValue(ClampCompressionLevel(compressionLevel));
  // setValue does not emit valueChanged when the position is already the slider's initial one, so
  // the name is set here directly.
  lblCompressionLevelText->setText(CompressionLevelName(FCompressionLevel->value()));
  lblCompressionLevelText->adjustSize();

  // Centred on the primary screen's available area, not on the parent window.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

int TConfigDlg::CompressionLevel() const {
  return FCompressionLevel->value();
}

void TConfigDlg::FillAboutPage(const QString &pluginPath, int macVersion) {
  try {
    TFileVerInfo info(pluginPath);
    if (info.Load(-1)) {
      FProductName->setText(info.ProductName);
      FFileVersion->setText(info.FileVersion);
      FLegalCopyright->setText(info.LegalCopyright);
      FFileDescription->setText(info.FileDescription);
      FComments->setText(info.Comments);
    }
  } catch (const TError &) {
    // No readable version block: the about page shows its captions only.
  }
  // The library version is split into a thousands part and a remainder for the format string, e.g.
  // 4120 gives 4 and 120.
  FMacDLLVer->setText(QString::asprintf(strape::_txt_d_d_MacDLLVer.toUtf8().constData(),
                                        macVersion / 1000, macVersion % 1000));
  for (QLabel *label :
       {FProductName, FFileVersion, FLegalCopyright, FFileDescription, FComments, FMacDLLVer})
    label->adjustSize();
}

QSize TConfigDlg::LayOutAboutPage() {
  const int left = kGrid, top = kGrid;
  FProductName->move(left, top);

  QLabel *captions[] = {lblFileVersion, lblFileDescription, lblComments};
  int captionWidth = 0;
  for (QLabel *caption : captions)
    captionWidth = std::max(captionWidth, caption->width());
  for (QLabel *caption : captions)
    caption->resize(captionWidth, caption->height());
  const int valueLeft = Floor16(captionWidth + left) + 32;

  const struct {
    QLabel *caption;
    QLabel *value;
    int offset;
  } rows[] = {{lblFileVersion, FFileVersion, 32},
              {nullptr, FLegalCopyright, 64},
              {lblFileDescription, FFileDescription, 96},
              {lblComments, FComments, 128}};
  int valueWidth = 0;
  for (const auto &row : rows) {
    if (row.caption)
      row.caption->move(left, top + row.offset);
    row.value->move(valueLeft, top + row.offset);
    valueWidth = std::max(valueWidth, row.value->width());
  }
  // FComments is widened to the widest value, so the page's width calculation below counts that
  // width.
  FComments->resize(valueWidth, FComments->height());

  // The library-version row starts one grid below the grid line after the comments, e.g. a bottom
  // edge of 175 gives 176 + 16 = 192.
  const int macRow = Floor16(Bottom(FComments) + 15) + kGrid;
  lblMacDLLVer->move(left, macRow);
  FMacDLLVer->move(Floor16(Right(lblMacDLLVer) + 15) + kGrid, macRow);

  int widest = 0;
  for (const QObject *child : tbsAbout->children())
    if (const auto *w = qobject_cast<const QWidget *>(child))
      widest = std::max(widest, Right(w));
  // The width comes from the right edge of every child widget of the page, e.g. 250 gives 240 + 32
  // = 272.
  return QSize(Floor16(widest) + 32, Floor16(Bottom(FMacDLLVer) + 15) + kGrid);
}

QSize TConfigDlg::LayOutSettingsPage() {
  lblCompressionLevel->move(kGrid, kGrid);
  FCompressionLevel->setGeometry(kGrid, 3 * kGrid, kSliderWidth, kSliderHeight);
  // The widest level name decides the room the name label needs.
  int nameWidth = 0;
  for (int i = 0; i < kCompressionLevelCount; ++i)
    nameWidth =
        std::max(nameWidth,
                 lblCompressionLevelText->fontMetrics().horizontalAdvance(CompressionLevelName(i)));
  // With the slider at x 16 and 256 wide, the name starts at 288.
  const int nameLeft = Right(FCompressionLevel) + kGrid;
  // The label is centred against the slider's height: a label 16 high sits at 48 + 8 = 56.
  lblCompressionLevelText->move(
      nameLeft, 3 * kGrid + (kSliderHeight - lblCompressionLevelText->height()) / 2);
  // The width is taken from the widest level name, not the current one, so the page never needs to
  // grow when the slider moves.
  return QSize(Floor16(nameLeft + nameWidth + 15) + kGrid,
               Floor16(Bottom(FCompressionLevel) + 15) + kGrid);
}

void TConfigDlg::LayOutButtons() {
  const int panelWidth = pnlButton->width();
  // The two buttons are centred as a pair. In a 400-pixel panel, OK is placed at (400 − 160 − 20)
  // / 2 = 110 and Cancel at 210, both at y (48 − 28) / 2 = 10.
  btnOK->setGeometry((panelWidth - 2 * kButtonWidth - kButtonGap) / 2,
                     (kButtonPanelHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
  btnCancel->setGeometry(Right(btnOK) + kButtonGap, btnOK->y(), kButtonWidth, kButtonHeight);
}

bool ExecuteConfigDlg(QWidget *parent, int page, int &compressionLevel, const QString &pluginPath,
                      int macVersion, bool encodingPage) {
  TConfigDlg dialog(parent, page, compressionLevel, pluginPath, macVersion, encodingPage);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The slider's index (0 to 4) is stored, not the codec's value. On Cancel, compressionLevel
  // keeps what the caller passed in.
  compressionLevel = dialog.CompressionLevel();
  return true;
}
