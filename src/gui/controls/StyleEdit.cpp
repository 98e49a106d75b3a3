/*
 * A line edit that passes each typed character through the OnKeyPress signal, where a handler may
 * replace or drop it. Enter arrives there as 13 and Backspace as 8. The character then goes
 * through the Enter-as-Tab rule and the input-style filter, and only then does the base class
 * insert it. With isLine_ set, the frame is removed and a bottom line is drawn instead.
 */
#include "gui/controls/StyleEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

TStyleEdit::TStyleEdit(QWidget* parent) : QLineEdit(parent) { setText(QStringLiteral("0")); }

void TStyleEdit::SetIsLine(bool on) {
  isLine_ = on;
  setFrame(!on);
  update();
}

void TStyleEdit::keyPressEvent(QKeyEvent* event) {
  // Only typed characters go through the user's handler and the filter; shortcuts such as Ctrl+V
  // keep working.
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  // A printable character is a single character with a code of at least 32; Ctrl or Meta
  // combinations never count.
  const bool character =
      !command && (enter || key == Qt::Key_Backspace || (text.size() == 1 && text.at(0).unicode() >= 32));
  if (!character) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar typed = enter ? QChar(13) : key == Qt::Key_Backspace ? QChar(8) : text.at(0);
  QChar ch = typed;
  emit OnKeyPress(ch);
  // A null character means the handler dropped the key; accepting the event keeps it from reaching
  // the parent.
  if (ch.isNull()) {
    event->accept();
    return;
  }
  if (ch == QChar(13)) {
    if (!enterTab_) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    // Enter acts as Tab and inserts nothing.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(this, &tab);
    event->accept();
    return;
  }
  // The filter sees the text as it stands before the character is inserted.
  if (!StyleEditAcceptsChar(inputStyle_, this->text(), ch)) {
    event->accept();
    return;
  }
  // An unchanged character replays the original event, so Backspace still deletes.
  if (ch == typed) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A replaced character is sent as a key-0 event that carries only its text, so the base class
  // inserts the replacement. For example, Backspace changed to 'a' inserts 'a'.
  QKeyEvent changed(QEvent::KeyPress, 0, event->modifiers(), QString(ch));
  QLineEdit::keyPressEvent(&changed);
}

void TStyleEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!isLine_) return;
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
