// The character map edits.
#include "ui/config/charmapedit.h"

#include "messages/str.h"

#include <QValidator>

namespace {

// Refuses any text that holds one of the characters file names cannot hold.
class TCharMapValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    // One refused character rejects the whole input, so a paste holding one does not go in at all.
    for (QChar ch : input)
      if (str::_env_default_charmap_inv.contains(ch))
        return Invalid;
    return Acceptable;
  }
};

} // namespace

TCharMapEdit::TCharMapEdit(QWidget *parent) : QLineEdit(parent) {
  setMaxLength(2);
  setValidator(new TCharMapValidator(this));
  setAlignment(Qt::AlignCenter);
  // Room for two full-width asterisks plus 16 pixels.
  setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("＊＊")) + 16);
}

void TCharMapEdit::KeepFirst() {
  if (text().size() >= 2)
    setText(text().left(1));
}

QChar TCharMapEdit::Character() const {
  return text().isEmpty() ? QChar(u' ') : text().at(0);
}

void TCharMapEdit::focusOutEvent(QFocusEvent *event) {
  // Cuts the text to one character before the base class ends editing.
  KeepFirst();
  QLineEdit::focusOutEvent(event);
}
