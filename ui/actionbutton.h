// TActionButton: a push button that stands for an action, as the form's buttons do: it shows
// the action's caption, hint and enabled state and triggers it when clicked. SetAction rebinds
// it (the start button becomes the break button during a run).
#pragma once

#include <QMetaObject>
#include <QPushButton>

class QAction;

class TActionButton final : public QPushButton {
public:
  TActionButton(const char *name, QAction *action, QWidget *parent);
  void SetAction(QAction *action);
  QAction *Action() const { return action_; }

private:
  void Sync();

  QAction *action_ = nullptr;
  QMetaObject::Connection changed_;
};
