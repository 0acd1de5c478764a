// Buttons bound to actions.
#include "ui/actionbutton.h"

#include <QAction>

TActionButton::TActionButton(const char *name, QAction *action, QWidget *parent)
    : QPushButton(parent) {
  setObjectName(QLatin1String(name));
  // The action is checked at click time, since SetAction may have rebound it or it may have been
  // disabled since.
  connect(this, &QPushButton::clicked, this, [this] {
    if (action_ != nullptr && action_->isEnabled())
      action_->trigger();
  });
  SetAction(action);
}

void TActionButton::SetAction(QAction *action) {
  // Drops the link to the previous action so its later changes no longer reach this button.
  if (changed_)
    disconnect(changed_);
  action_ = action;
  if (action_ != nullptr)
    changed_ = connect(action_, &QAction::changed, this, &TActionButton::Sync);
  Sync();
}

void TActionButton::Sync() {
  // Without an action the button keeps its last caption, hints and state.
  if (action_ == nullptr)
    return;
  setText(action_->text());
  setStatusTip(action_->statusTip());
  setToolTip(action_->statusTip());
  setEnabled(action_->isEnabled());
}
