#pragma once
// Password boxes: every one shows "*" for each character typed, whatever the style's own mask
// character is (Fusion draws "●"). A box becomes one through MakePasswordBox; the own edit's
// SetPasswordChar shows its character the same way.

#include <QChar>

class QLineEdit;

inline constexpr QChar PasswordMaskChar = u'*';

// Shows ch for every character of the box (a null ch shows the text itself).
void SetPasswordCharacter(QLineEdit* edit, QChar ch);
// Makes the box a password box showing PasswordMaskChar (a TKtEdit through its SetPasswordChar,
// which also keeps the text off the clipboard).
void MakePasswordBox(QLineEdit* edit);
