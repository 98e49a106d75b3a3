#include "gui/controls/MemoEdit.h"

#include <QTextCursor>

TMemoEdit::TMemoEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, &TMemoEdit::Enforce);
}

void TMemoEdit::SetText(const QString& text) { setPlainText(text); }

void TMemoEdit::SetMaxLength(int maxLength) {
  maxLength_ = maxLength;
  Enforce();
}

void TMemoEdit::Enforce() {
  if (enforcing_ || maxLength_ <= 0) return;
  const QString text = toPlainText();
  const int excess = static_cast<int>(text.size()) - maxLength_;
  if (excess <= 0) return;
  enforcing_ = true;
  // What was typed or pasted last ends at the caret: drop the part of it beyond the limit, so the
  // text after the caret stays.
  QTextCursor cursor = textCursor();
  const int end = cursor.position();
  if (end >= excess) {
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  } else {
    setPlainText(text.left(maxLength_));
    cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
  }
  setTextCursor(cursor);
  enforcing_ = false;
}
