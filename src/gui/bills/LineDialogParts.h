#pragma once
// Controls the line dialogs of the bills share: the goods' texts under the user's captions, the
// read-only texts, the number boxes and how they show a number.

#include <QString>
#include <QStringList>

class QGridLayout;
class QWidget;
class TKtEdit;
class TStyleEdit;
struct TBillLine;

// The user's caption of a goods field followed by ":".
QString GoodsFieldLabel(const QString& column);
// A read-only text that takes no focus.
TKtEdit* ReadOnlyText(QWidget* parent, const QString& name, const QString& text);
// A number box, right aligned.
TStyleEdit* NumberBox(QWidget* parent, const QString& name);
// The text a number box shows: the value to four decimals, no trailing zeros.
QString NumberBoxText(double value);
// The goods' name, code, 规格 and model of the line as read-only texts ("DBEdt_" + the
// field) beside their captions ("Lbl_" + the field), two to a row: the user's captions, or the four
// captions given.
QGridLayout* GoodsTextsLayout(QWidget* parent, const TBillLine& line, const QStringList& captions = {});
