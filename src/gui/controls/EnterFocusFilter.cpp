#include "gui/controls/EnterFocusFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "gui/controls/KtComboBox.h"

namespace {

bool KeepsEnter(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w))
    return !qobject_cast<const QCheckBox*>(w) && !qobject_cast<const QRadioButton*>(w);
  return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QAbstractItemView*>(w);
}

// A single-line edit whose Up and Down mean nothing else.
bool MovesOnArrows(const QWidget* w) {
  const auto* edit = qobject_cast<const QLineEdit*>(w);
  if (!edit || qobject_cast<const TKtCustomComboBox*>(w)) return false;
  const QWidget* parent = w->parentWidget();
  return !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

}  // namespace

TEnterFocusFilter::TEnterFocusFilter(QWidget* form) : QObject(form), form_(form) {
  // Watching at the application catches controls created later, and those inside other controls.
  qApp->installEventFilter(this);
}

TEnterFocusFilter::~TEnterFocusFilter() { qApp->removeEventFilter(this); }

void TEnterFocusFilter::Exclude(QWidget* control) { excluded_.append(control); }

bool TEnterFocusFilter::IsExcluded(const QWidget* control) const {
  for (const QPointer<QWidget>& excluded : excluded_)
    if (excluded && (excluded == control || excluded->isAncestorOf(control))) return true;
  return false;
}

bool TEnterFocusFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* control = static_cast<QWidget*>(watched);
  // Only the control with the focus, inside this form's own window (not a dialog it opened).
  if (control != QApplication::focusWidget() || !form_->isAncestorOf(control) || IsExcluded(control)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  bool forward = true;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (KeepsEnter(control)) return false;
      if (const auto* combo = qobject_cast<const QComboBox*>(control); combo && combo->view()->isVisible())
        return false;
      break;
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (!MovesOnArrows(control)) return false;
      forward = key->key() == Qt::Key_Down;
      break;
    default:
      return false;
  }
  // The same way as Tab, so the tab order decides where the focus goes.
  QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
  QApplication::sendEvent(control, &tab);
  return true;
}
