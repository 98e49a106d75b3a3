#pragma once
// Small helpers of the money dialogs: key boxes whose items carry keys, and amount boxes.

#include <QString>
#include <QVariant>

class QWidget;
class TKtComboBox;
class TStyleEdit;

// The chosen item's key, 0 when none is chosen.
int ChosenKey(const TKtComboBox* box);
// Chooses the item of the key; none when no item carries it.
void ChooseKey(TKtComboBox* box, qint64 key);
// A right-aligned number box for an amount.
TStyleEdit* MakeMoneyBox(QWidget* parent, const QString& objectName);
// The box's amount rounded to currency (null when empty); false, with a message naming the
// caption and the box focused, when the text is no number.
bool ReadMoney(TStyleEdit* box, const QString& caption, QVariant& value);
// An amount as the boxes show it ("" for null).
QString MoneyText(const QVariant& value);
