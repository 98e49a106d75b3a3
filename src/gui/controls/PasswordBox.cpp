#include "gui/controls/PasswordBox.h"

#include <QLineEdit>

#include "gui/controls/KtEdit.h"

void SetPasswordCharacter(QLineEdit* edit, QChar ch) {
  if (ch.isNull()) {
    edit->setEchoMode(QLineEdit::Normal);
    edit->setStyleSheet(QString());
    return;
  }
  edit->setEchoMode(QLineEdit::Password);
  // Polished first: under an application style sheet the line edit read its password character
  // while being built, and the style sheet style cached the rules it had then. Only a polished
  // widget's new sheet clears that cache before the character is read again; otherwise the
  // style's "●" stays.
  edit->ensurePolished();
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(ch.unicode()));
}

void MakePasswordBox(QLineEdit* edit) {
  if (auto* own = qobject_cast<TKtEdit*>(edit))
    own->SetPasswordChar(PasswordMaskChar);
  else
    SetPasswordCharacter(edit, PasswordMaskChar);
}
