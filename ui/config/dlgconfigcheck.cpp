// The settings dialog's checks of the fields whose content would certainly fail a run: the
// directory and file name templates, the cue code page, the share of the shelf and the LAME path.
#include "ui/config/dlgconfig.h"

#include "frontend/shard.h"
#include "macros/expand.h"
#include "platform/textfile.h"
#include "ui/config/captions.h"
#include "ui/config/formparts.h"
#include "ui/config/prompts.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Shows the pages that hold field, outermost first, and gives it the focus.
void RevealField(QWidget *field) {
  for (QWidget *w = field; w != nullptr; w = w->parentWidget()) {
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    if (stack == nullptr)
      continue;
    if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
      tabs->setCurrentWidget(w);
  }
  field->setFocus();
}

} // namespace

QString TDlgConfig::FieldProblem(const QLineEdit *field) const {
  const QString text = field->text();
  if (field == FOutputMP3DirName || field == FOutputFileName) {
    // A directory template only counts while it is chosen.
    if (!field->isEnabled() || text.isEmpty())
      return QString();
    QString expanded;
    return ExpandTemplate(text, TMacroScope{}, true, expanded) ? QString() : cfgtxt::errTemplate;
  }
  if (field == FCueCodePage) {
    const QString name = text.trimmed();
    return !name.isEmpty() && TextEncodingByName(name).isEmpty() ? cfgtxt::errCodePage : QString();
  }
  if (field == FShard) {
    return ParseShard(text.trimmed()) ? QString() : cfgtxt::errShard;
  }
  if (field == FLamePath) {
    // Empty: the program looks for lame itself when it loads the settings.
    const QFileInfo lame(text);
    return !text.isEmpty() && !(lame.isFile() && lame.isExecutable()) ? cfgtxt::errLamePath
                                                                      : QString();
  }
  return QString();
}

void TDlgConfig::CheckField(QLineEdit *field) {
  const QString problem = FieldProblem(field);
  const bool wasInvalid = IsMarkedInvalid(field);
  MarkInvalid(field, !problem.isEmpty());
  // The reason is the hint while the field is wrong; the field's own hint comes back after.
  if (!wasInvalid && !problem.isEmpty())
    field->setProperty("quarrowHint", field->toolTip());
  if (!problem.isEmpty())
    field->setToolTip(problem);
  else if (wasInvalid)
    field->setToolTip(field->property("quarrowHint").toString());
  if (field == FLamePath && problem.isEmpty())
    UpdateLamePathHint();
}

void TDlgConfig::btnOKClick() {
  const std::pair<QLineEdit *, QString> fields[] = {{FCueCodePage, cfgtxt::FCueCodePage},
                                                    {FShard, cfgtxt::FShard},
                                                    {FLamePath, cfgtxt::FLamePath},
                                                    {FOutputMP3DirName, cfgtxt::FOutputMP3DirName},
                                                    {FOutputFileName, cfgtxt::FOutputFileName}};
  for (const auto &[field, caption] : fields) {
    CheckField(field);
    const QString problem = FieldProblem(field);
    if (problem.isEmpty())
      continue;
    RevealField(field);
    prompts_.ShowError(this, cfgtxt::fmtFieldProblem.arg(caption, problem));
    return;
  }
  accept();
}
