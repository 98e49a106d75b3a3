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
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && enterTab_) {
    // Enter acts as Tab and inserts nothing.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(this, &tab);
    event->accept();
    return;
  }
  // Only typed characters are filtered; shortcuts such as Ctrl+V keep working.
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  const bool character = text.size() == 1 && !command &&
                         (text.at(0).unicode() >= 32 || event->key() == Qt::Key_Backspace);
  if (!character) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QChar ch = text.at(0);
  emit OnKeyPress(ch);
  if (ch.isNull() || !StyleEditAcceptsChar(inputStyle_, this->text(), ch)) {
    event->accept();
    return;
  }
  if (ch == text.at(0)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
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
