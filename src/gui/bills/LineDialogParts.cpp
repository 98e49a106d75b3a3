/*
 * Builders shared by the line dialogs, each creating a named widget under the given parent.
 * GoodsTextsLayout and LayOutLineDialog use the same placement of pairs, two to a row: pair i goes
 * to grid row i / 2, in columns 0 and 1 or in columns 2 and 3. A dialog gathers its boxes from
 * these helpers and ends with LayOutLineDialog. That call stacks the goods texts, figures, remark,
 * rule and buttons, and returns the Enter focus filter made over the dialog.
 */
#include "gui/bills/LineDialogParts.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/OpenBill.h"
#include "core/bills/PriceRules.h"
#include "core/shell/DataModule.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"

QString GoodsFieldLabel(const QString& column) {
  // Without DM_Main, the default caption of the column is used instead of the user's.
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

// The value is rounded to four decimals before it is shown; for example, 2.123456 is shown as
// 2.1235.
QString NumberBoxText(double value) { return PlainNumberText(RoundTo(value, 4)); }

QGridLayout* GoodsTextsLayout(QWidget* parent, const TBillLine& line, const QStringList& captions) {
  auto* goods = new QGridLayout;
  const QPair<QString, QString> texts[] = {{QStringLiteral("GoodsName"), line.goodsName},
                                           {QStringLiteral("GoodCode"), line.goodCode},
                                           {QStringLiteral("Spec"), line.spec},
                                           {QStringLiteral("Model"), line.model}};
  int row = 0;
  for (const auto& [column, text] : texts) {
    // A caption given for this position replaces the user's caption. When fewer than four captions
    // are given, the remaining positions fall back to GoodsFieldLabel. For example, Model (row 3)
    // has its label in grid row 1, column 2, and its text in column 3.
    auto* label = new QLabel(captions.size() > row ? captions[row] : GoodsFieldLabel(column), parent);
    label->setObjectName(QStringLiteral("Lbl_") + column);
    goods->addWidget(label, row / 2, (row % 2) * 2);
    goods->addWidget(ReadOnlyText(parent, QStringLiteral("DBEdt_") + column, text), row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  return goods;
}

TStyleEdit* StockBox(QWidget* parent, double stock) {
  TStyleEdit* box = NumberBox(parent, QStringLiteral("Edt_Stock"));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  // Unlike NumberBoxText, the stock is shown without rounding.
  box->setText(PlainNumberText(stock));
  return box;
}

TMemoEdit* RemarkBox(QWidget* parent, const QString& remark) {
  auto* box = new TMemoEdit(parent);
  box->setObjectName(QStringLiteral("DBMemo_Remark"));
  box->SetMaxLength(250);
  box->SetText(remark);
  box->setFixedHeight(60);
  return box;
}

QToolButton* SmallButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QMenu* SalePriceMenu(QWidget* parent, const std::function<void(int)>& chosen) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("PM_Price"));
  for (const PriceRuleItem& item : SalePriceMenuItems()) {
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(QStringLiteral("N_PriceRule%1").arg(item.rule));
    // The rule is copied into a local, so each action's lambda holds its own int and its own copy
    // of chosen.
    const int rule = item.rule;
    QObject::connect(action, &QAction::triggered, menu, [chosen, rule] { RunGuarded([&] { chosen(rule); }); });
  }
  return menu;
}

TEnterFocusFilter* LayOutLineDialog(QDialog* dialog, QGridLayout* goods, const QList<QPair<QString, QWidget*>>& boxes,
                      TMemoEdit* remark, const std::function<void()>& ok) {
  auto* figures = new QGridLayout;
  for (int i = 0; i < boxes.size(); ++i) {
    // A null box leaves its place empty but still uses up its index, so the boxes after it stay
    // where their index puts them.
    if (!boxes[i].second) continue;
    figures->addWidget(new QLabel(boxes[i].first, dialog), i / 2, (i % 2) * 2);
    figures->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
  }
  auto* remarkRow = new QHBoxLayout;
  remarkRow->addWidget(new QLabel(QStringLiteral("备注:"), dialog), 0, Qt::AlignTop);
  remarkRow->addWidget(remark, 1);
  auto* rule = new QFrame(dialog);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  auto* okButton = new QPushButton(QStringLiteral("确定(&O)"), dialog);
  okButton->setObjectName(QStringLiteral("BitBtn1"));
  // Neither button is auto-default, so Enter in a box is left to the focus filter rather than
  // pressing 确定.
  okButton->setAutoDefault(false);
  QObject::connect(okButton, &QPushButton::clicked, dialog, [ok] { RunGuarded(ok); });
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(goods);
  layout->addLayout(figures);
  layout->addLayout(remarkRow);
  layout->addWidget(rule);
  layout->addLayout(buttons);
  // With SetFixedSize the dialog takes the layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The filter is made over the dialog and returned to the caller.
  return new TEnterFocusFilter(dialog);
}
