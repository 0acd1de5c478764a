// TCharMapEdit: one edit of the file name character map, which holds the character that stands
// in for one character file names cannot hold. The nine characters that file names cannot hold
// are refused, whether typed or pasted; on leaving, only the first character remains.
#pragma once

#include <QLineEdit>

class TCharMapEdit : public QLineEdit {
public:
  explicit TCharMapEdit(QWidget *parent);

  // Keeps the first character of two or more.
  void KeepFirst();
  // The character stored for this edit: its first character, a blank when it is empty.
  QChar Character() const;

protected:
  void focusOutEvent(QFocusEvent *event) override;
};
