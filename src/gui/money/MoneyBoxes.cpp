/*
 * Helpers for the money dialogs. Combo boxes map between the chosen item and its key, and amount
 * edits map between text and a currency-rounded value. An empty text stands for null both ways.
 */
#include "gui/money/MoneyBoxes.h"

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/StyleEdit.h"

int ChosenKey(const TKtComboBox* box) {
  const int index = box->ItemIndex();
  // No choice (index -1) reads as key 0.
  return index < 0 ? 0 : box->ItemData(index).toInt();
}

void ChooseKey(TKtComboBox* box, qint64 key) {
  // Keys compare as 64-bit values, and the first matching item wins if several items carry the
  // key.
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->ItemData(i).toLongLong() == key) {
      box->SetItemIndex(i);
      return;
    }
  // An unmatched key clears the choice rather than keeping the old one.
  box->SetItemIndex(-1);
}

TStyleEdit* MakeMoneyBox(QWidget* parent, const QString& objectName) {
  auto* box = new TStyleEdit(parent);
  box->setObjectName(objectName);
  box->SetInputStyle(TSetInputStyles::stFloat);
  box->setAlignment(Qt::AlignRight);
  return box;
}

bool ReadMoney(TStyleEdit* box, const QString& caption, QVariant& value) {
  const QString text = box->text().trimmed();
  // An empty box is valid and yields null, not 0.
  if (text.isEmpty()) {
    value = QVariant();
    return true;
  }
  if (!IsNumberText(text)) {
    ShowInfo(QStringLiteral("%1 不是有效的数字!").arg(caption));
    box->setFocus();
    return false;
  }
  // The value is rounded on read, so callers only ever hold currency-rounded amounts.
  value = RoundCurrency(SafeStrToFloat(text));
  return true;
}

QString MoneyText(const QVariant& value) {
  // The 'f', 2 format always writes two decimals, so 12.5 shows as "12.50".
  return value.isNull() ? QString() : QString::number(RoundCurrency(value.toDouble()), 'f', 2);
}
