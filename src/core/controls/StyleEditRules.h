#pragma once
// Which typed characters a number edit takes, by its input style.

#include <QChar>
#include <QString>

enum class TSetInputStyles { stString, stInteger, stFloat, stMoney };

// Whether a character typed into an edit holding Text passes the style's filter. Backspace always
// passes. Integers take digits; decimals also one "."; money in addition takes nothing but Backspace
// once two characters follow the point, wherever the caret stands. No style takes a minus sign.
bool StyleEditAcceptsChar(TSetInputStyles style, const QString& text, QChar ch);
