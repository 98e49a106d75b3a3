#include "gui/bills/LineDialogParts.h"

#include <QGridLayout>
#include <QLabel>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/OpenBill.h"
#include "core/shell/DataModule.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/StyleEdit.h"

QString GoodsFieldLabel(const QString& column) {
  const QString caption =
      DM_Main ? DM_Main->GoodFieldCustom()->Caption(column) : TGoodFieldCaptions::DefaultCaption(column);
  return caption + QLatin1Char(':');
}

TKtEdit* ReadOnlyText(QWidget* parent, const QString& name, const QString& text) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(name);
  edit->SetText(text);
  edit->SetReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

TStyleEdit* NumberBox(QWidget* parent, const QString& name) {
  auto* edit = new TStyleEdit(parent);
  edit->setObjectName(name);
  edit->SetInputStyle(TSetInputStyles::stFloat);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

QString NumberBoxText(double value) { return PlainNumberText(RoundTo(value, 4)); }

QGridLayout* GoodsTextsLayout(QWidget* parent, const TBillLine& line, const QStringList& captions) {
  auto* goods = new QGridLayout;
  const QPair<QString, QString> texts[] = {{QStringLiteral("GoodsName"), line.goodsName},
                                           {QStringLiteral("GoodCode"), line.goodCode},
                                           {QStringLiteral("Spec"), line.spec},
                                           {QStringLiteral("Model"), line.model}};
  int row = 0;
  for (const auto& [column, text] : texts) {
    auto* label = new QLabel(captions.size() > row ? captions[row] : GoodsFieldLabel(column), parent);
    label->setObjectName(QStringLiteral("Lbl_") + column);
    goods->addWidget(label, row / 2, (row % 2) * 2);
    goods->addWidget(ReadOnlyText(parent, QStringLiteral("DBEdt_") + column, text), row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  return goods;
}
