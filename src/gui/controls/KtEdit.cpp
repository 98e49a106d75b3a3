#include "gui/controls/KtEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

#include "gui/controls/PasswordBox.h"

namespace {

// Calls Each with every character of Text; a surrogate pair comes as one two-unit string.
template <typename Each>
void ForEachCharacter(const QString& text, Each each) {
  for (int i = 0; i < text.size();) {
    const int next = NextCharPos(text, i);
    each(text.mid(i, next - i));
    i = next;
  }
}

}  // namespace

TKtEdit::TKtEdit(QWidget* parent) : QLineEdit(parent) {
  // Text only changes through the edit's own rules: no drops, no built-in menu with its own undo.
  setAcceptDrops(false);
  setDragEnabled(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(this, &QLineEdit::textChanged, this, &TKtEdit::AdoptText);
}

// ---- state between the model and the line edit ----

void TKtEdit::PullSelection() {
  model_.SetReadOnly(isReadOnly());
  const int caret = cursorPosition();
  if (hasSelectedText())
    model_.SetSelection(selectionStart(), selectionLength(), caret);
  else
    model_.SetSelection(caret, 0, caret);
}

void TKtEdit::PushState(const QString& oldText) {
  if (QLineEdit::text() != model_.Text()) {
    pushing_ = true;
    QLineEdit::setText(model_.Text());
    pushing_ = false;
  }
  const int start = model_.SelStart();
  const int length = model_.SelLength();
  if (length > 0) {
    // The caret stands at one end; the line edit puts it at start + length.
    if (model_.CaretPos() == start)
      setSelection(start + length, -length);
    else
      setSelection(start, length);
  } else {
    setCursorPosition(model_.CaretPos());
  }
  if (model_.Text() != oldText) Change();
}

template <typename Operation>
void TKtEdit::Edit(Operation operation) {
  PullSelection();
  const QString oldText = model_.Text();
  operation();
  PushState(oldText);
}

void TKtEdit::AdoptText(const QString& text) {
  // The text was changed through the line edit's own functions: take it as if set through SetText.
  if (pushing_ || text == model_.Text()) return;
  SetText(text);
}

void TKtEdit::Change() { emit OnChange(); }

// ---- properties ----

void TKtEdit::SetText(const QString& text) {
  Edit([&] { model_.SetText(text); });
}

void TKtEdit::SetCharCase(TEditCharCase charCase) {
  Edit([&] { model_.SetCharCase(charCase); });
}

void TKtEdit::SetPasswordChar(QChar ch) {
  passwordChar_ = ch;
  SetPasswordCharacter(this, ch);
}

int TKtEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TKtEdit::SelLength() const { return selectionLength(); }

QString TKtEdit::SelText() const { return model_.Text().mid(SelStart(), SelLength()); }

void TKtEdit::SetSelStart(int pos) { setCursorPosition(pos); }

void TKtEdit::SetSelLength(int length) {
  // The selection runs from the caret, which stays where it is.
  const int origin = cursorPosition();
  if (length == 0)
    setCursorPosition(origin);
  else
    setSelection(origin + length, -length);
}

// ---- operations ----

void TKtEdit::SelectAll() {
  Edit([&] { model_.SelectAll(); });
}

bool TKtEdit::Undo() {
  bool undone = false;
  Edit([&] { undone = model_.Undo(); });
  return undone;
}

void TKtEdit::SetSelText(const QString& text) {
  Edit([&] { model_.SetSelText(text); });
}

void TKtEdit::ClearSelection() {
  Edit([&] { model_.ClearSelection(); });
}

void TKtEdit::CopyToClipboard() const {
  // A password never leaves the edit.
  if (!passwordChar_.isNull() || SelLength() == 0) return;
  QGuiApplication::clipboard()->setText(SelText());
}

void TKtEdit::PasteFromClipboard() {
  if (isReadOnly()) return;
  const QString text = QGuiApplication::clipboard()->text();
  Edit([&] { model_.SetSelText(text); });
}

void TKtEdit::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

// ---- keys ----

bool TKtEdit::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  modifiers &= ~Qt::KeypadModifier;
  const bool ctrlOnly = modifiers == Qt::ControlModifier;
  const bool shiftOnly = modifiers == Qt::ShiftModifier;
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  switch (key) {
    case Qt::Key_A:
      if (!ctrlOnly) return false;
      SelectAll();
      return true;
    case Qt::Key_C:
      if (!ctrlOnly) return false;
      CopyToClipboard();
      return true;
    case Qt::Key_Insert:
      if (ctrlOnly)
        CopyToClipboard();
      else if (shiftOnly)
        PasteFromClipboard();
      else
        return false;
      return true;
    case Qt::Key_V:
      if (!ctrlOnly) return false;
      PasteFromClipboard();
      return true;
    case Qt::Key_X:
      if (!ctrlOnly) return false;
      CutToClipboard();
      return true;
    case Qt::Key_Z:
      if (!ctrlOnly) return false;
      Undo();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      Edit([&] {
        const QString text = model_.Text();
        const int caret = model_.CaretPos();
        int target = 0;
        if (key == Qt::Key_Left) target = ctrl ? PrevWordPos(text, caret) : PrevCharPos(text, caret);
        if (key == Qt::Key_Right) target = ctrl ? NextWordPos(text, caret) : NextCharPos(text, caret);
        if (key == Qt::Key_End) target = text.size();
        model_.MoveCaret(target, shift);
      });
      return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      if (isReadOnly()) return true;
      if (hasSelectedText() && shiftOnly) {
        CutToClipboard();
        return true;
      }
      Edit([&] {
        if (key == Qt::Key_Backspace)
          model_.DeleteBackward();
        else
          model_.DeleteForward();
      });
      return true;
    default:
      return false;
  }
}

void TKtEdit::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // Enter and Esc belong to the dialog (its default and cancel buttons); the user's key handler
  // does not see them.
  const bool dialogKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
  if (dialogKey) {
    if (HandleKey(key, event->modifiers())) {
      event->accept();
    } else if (key != Qt::Key_Escape && isSignalConnected(QMetaMethod::fromSignal(&QLineEdit::returnPressed))) {
      // A window that listens for Enter in this box (a search box) takes it; the dialog does not.
      event->accept();
      emit returnPressed();
    } else {
      event->ignore();
    }
    return;
  }
  emit OnKeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  if (HandleKey(key, event->modifiers())) {
    event->accept();
    return;
  }
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  bool printable = !text.isEmpty() && !command;
  for (const QChar ch : text) printable = printable && ch.unicode() >= 32 && ch.unicode() != 127;
  if (!printable) {
    // Tab, Enter, Esc and everything the edit has no use for go on to the dialog.
    event->ignore();
    return;
  }
  ForEachCharacter(text, [&](const QString& character) {
    QChar ch = character.at(0);
    if (character.size() == 1) {
      emit OnKeyPress(ch);
      if (ch.isNull() || ch.unicode() < 32) return;
      Edit([&] { model_.InsertChar(ch); });
    } else {
      Edit([&] { model_.SetSelText(character); });
    }
  });
  event->accept();
}

void TKtEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (commit.isEmpty() || isReadOnly()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // The line edit shows the composition; the result goes in character by character like typing.
  QList<QInputMethodEvent::Attribute> attributes;
  for (const QInputMethodEvent::Attribute& a : event->attributes())
    if (a.type != QInputMethodEvent::Selection) attributes.append(a);
  QInputMethodEvent preedit(event->preeditString(), attributes);
  QLineEdit::inputMethodEvent(&preedit);
  ForEachCharacter(commit, [&](const QString& character) { Edit([&] { model_.SetSelText(character); }); });
  event->accept();
}

// ---- focus and mouse ----

void TKtEdit::focusInEvent(QFocusEvent* event) {
  const bool keptSelection = hasSelectedText();
  QLineEdit::focusInEvent(event);
  if (autoSelect_)
    SelectAll();
  else if (!keptSelection)
    setCursorPosition(0);
}

void TKtEdit::focusOutEvent(QFocusEvent* event) {
  const bool hadSelection = hasSelectedText();
  const int start = selectionStart();
  const int length = selectionLength();
  const int caret = cursorPosition();
  QLineEdit::focusOutEvent(event);
  if (!hideSelection_ && hadSelection && !hasSelectedText()) {
    if (caret == start)
      setSelection(start + length, -length);
    else
      setSelection(start, length);
  }
}

void TKtEdit::mousePressEvent(QMouseEvent* event) {
  // The middle button would paste the X11 selection past the edit's own rules.
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void TKtEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TKtEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLineEdit::mouseDoubleClickEvent(event);
    return;
  }
  setCursorPosition(cursorPositionAt(event->position().toPoint()));
  Edit([&] { model_.SelectWord(); });
  event->accept();
}
