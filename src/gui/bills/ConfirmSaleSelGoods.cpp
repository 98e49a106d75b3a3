/*
 * Confirms one line of a stock-out bill before it goes in: the goods' texts, the room and its
 * stock, the unit, the unit price, the amount and a remark. ShowConfirmSaleSelGoods borrows the
 * current line from the open bill, loads it into a TSaleLineDraft and gives the dialog a callback
 * that hands the changed line back to the bill. The widgets write each edit into the draft, and
 * the draft answers with the price, stock, hint and warning texts the dialog shows. Ok lets the
 * draft confirm and passes its line to the callback only on Accepted. The over-stock alert asks
 * yes or no and, on yes, stores the don't-remind choice in the ini.
 */
#include "gui/bills/ConfirmSaleSelGoods.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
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
#include "core/base/IniKeys.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"
#include "core/bills/PriceRules.h"
#include "core/shell/DataModule.h"
#include "gui/bills/LineDialogParts.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"

void ShowConfirmSaleSelGoods(TOpenBill& bill) {
  TBillLine line;
  // When the bill lends no line there is nothing to confirm, and no dialog is built.
  if (!bill.LendCurrentLine(&line)) return;
  const TSaleLineDraft draft = TSaleLineDraft::Load(line, false, QVariant(), bill.CounterpartName());
  // The callback captures the bill by reference; the bill outlives exec(), so the callback stays
  // valid while the dialog runs.
  TFm_ConfirmSaleSelGoods dialog(draft, bill.CounterpartID(), [&bill](const TBillLine& changed) { bill.ReturnLine(changed); },
                                 QApplication::activeWindow());
  dialog.exec();
}

int ShowOverStockAmountAlert() {
  TFm_OverStockAmountAlert dialog(QApplication::activeWindow());
  dialog.exec();
  // 1 after yes, -1 after no; the two buttons are the only places that set it.
  return dialog.AlertResult();
}

// ---- TFm_ConfirmSaleSelGoods ----

TFm_ConfirmSaleSelGoods::TFm_ConfirmSaleSelGoods(const TSaleLineDraft& draft, int customerId,
                                                 std::function<void(const TBillLine&)> commit, QWidget* parent)
    : QDialog(parent), draft_(draft), customerId_(customerId), commit_(std::move(commit)),
      stepPosition_(PriceStepStart) {
  setObjectName(QStringLiteral("Fm_ConfirmSaleSelGoods"));
  setWindowTitle(QStringLiteral("商品出库"));
  const TBillLine& line = draft_.Shown();

  QGridLayout* goods = GoodsTextsLayout(this, line);

  // A line without a room (a formula's material without stock) has its room chosen here.
  room_ = new QComboBox(this);
  room_->setObjectName(QStringLiteral("Cbx_Storage"));
  for (const TRoomStock& room : draft_.Rooms()) room_->addItem(room.storageName, room.storageId);
  // Starts with no room; the connection below comes later, so this change reaches no handler, and
  // ChooseRoom ignores -1 anyway.
  room_->setCurrentIndex(-1);
  connect(room_, &QComboBox::currentIndexChanged, this, [this](int index) { RunGuarded([&] { ChooseRoom(index); }); });

  stock_ = StockBox(this, draft_.GoodsFacts().stock);

  unit_ = new QComboBox(this);
  unit_->setObjectName(QStringLiteral("Cbx_Unit"));
  unit_->addItems(draft_.Units());
  // Without a unit choice the combo is disabled, so the user cannot trigger ChooseUnit.
  unit_->setEnabled(draft_.UnitChoice());
  connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) { RunGuarded([&] { ChooseUnit(index); }); });

  price_ = NumberBox(this, QStringLiteral("DBEdt_UnitPrice"));
  // The draft takes every typed price at once; SafeStrToFloat turns the text into a number on each
  // edit.
  connect(price_, &QLineEdit::textEdited, this, [this] { draft_.SetUnitPrice(SafeStrToFloat(price_->text())); });
  stepUp_ = SmallButton(this, QStringLiteral("UpDown1Up"), QStringLiteral("▲"), QString::fromUtf8(PriceStepHint));
  stepDown_ = SmallButton(this, QStringLiteral("UpDown1Down"), QStringLiteral("▼"), QString::fromUtf8(PriceStepHint));
  // Holding an arrow repeats its click, and each click is one StepPrice step.
  for (QToolButton* arrow : {stepUp_, stepDown_}) {
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(16, 11);
    arrow->setStyleSheet(QStringLiteral("QToolButton { font-size: 7px; padding: 0px; }"));
  }
  connect(stepUp_, &QToolButton::clicked, this, [this] { RunGuarded([&] { StepPrice(1); }); });
  connect(stepDown_, &QToolButton::clicked, this, [this] { RunGuarded([&] { StepPrice(-1); }); });
  auto* steps = new QVBoxLayout;
  steps->setSpacing(0);
  steps->addWidget(stepUp_);
  steps->addWidget(stepDown_);

  // A rule picked from the menu replaces the base price with the database's default sale price for
  // this goods and customer.
  priceMenu_ = SalePriceMenu(this, [this](int rule) { ChooseRule(rule); });
  priceButton_ = SmallButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"), QStringLiteral("售价"));
  connect(priceButton_, &QToolButton::clicked, this, [this] { priceMenu_->exec(QCursor::pos()); });

  amount_ = NumberBox(this, QStringLiteral("DBEdt_Amount"));
  amount_->setText(NumberBoxText(line.amount));
  connect(amount_, &QLineEdit::textEdited, this, [this] { draft_.SetAmount(SafeStrToFloat(amount_->text())); });
  // The amount warning is refreshed when editing ends, not on every keystroke.
  connect(amount_, &QLineEdit::editingFinished, this, [this] { CheckAmount(); });

  // The room comes first: the stock shown is its stock.
  auto* figures = new QGridLayout;
  // top moves the figure rows down one when the room row is shown: stock on row 1 and price on row
  // 2, else rows 0 and 1.
  const int top = draft_.RoomChoice() ? 1 : 0;
  if (draft_.RoomChoice()) {
    figures->addWidget(new QLabel(QStringLiteral("出货仓库"), this), 0, 0);
    figures->addWidget(room_, 0, 1);
  } else {
    room_->hide();
  }
  figures->addWidget(new QLabel(QStringLiteral("当前库存"), this), top, 0);
  figures->addWidget(stock_, top, 1);
  figures->addWidget(new QLabel(QStringLiteral("单位"), this), top, 2);
  figures->addWidget(unit_, top, 3);
  figures->addWidget(new QLabel(QStringLiteral("单价"), this), top + 1, 0);
  auto* priceRow = new QHBoxLayout;
  priceRow->setSpacing(2);
  priceRow->addWidget(price_, 1);
  priceRow->addLayout(steps);
  priceRow->addWidget(priceButton_);
  figures->addLayout(priceRow, top + 1, 1);
  figures->addWidget(new QLabel(QStringLiteral("数量"), this), top + 1, 2);
  figures->addWidget(amount_, top + 1, 3);

  tip_ = new QLabel(draft_.LastPriceTipText(), this);
  tip_->setObjectName(QStringLiteral("Lbl_LastPrice"));
  tip_->setStyleSheet(QStringLiteral("color: blue;"));
  tip_->setVisible(!tip_->text().isEmpty());  // without a tip the layout closes up
  // A double click on the tip takes the last price, through eventFilter.
  tip_->installEventFilter(this);

  remark_ = new TMemoEdit(this);
  remark_->setObjectName(QStringLiteral("DBMemo_Remark"));
  remark_->SetMaxLength(250);
  remark_->SetText(line.remark);
  remark_->setFixedHeight(60);
  connect(remark_, &QPlainTextEdit::textChanged, this, [this] { draft_.SetRemark(remark_->Text()); });
  auto* remarkRow = new QHBoxLayout;
  remarkRow->addWidget(new QLabel(QStringLiteral("备注"), this), 0, Qt::AlignTop);
  remarkRow->addWidget(remark_, 1);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  warning_ = new QLabel(this);
  warning_->setObjectName(QStringLiteral("Lbl_Warning"));
  warning_->setStyleSheet(QStringLiteral("color: red;"));
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  // Neither button is auto-default, so Enter in a box does not press OK or Cancel.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([&] { Ok(); }); });
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(warning_, 1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(goods);
  layout->addLayout(figures);
  layout->addWidget(tip_);
  layout->addLayout(remarkRow);
  layout->addWidget(rule);
  layout->addLayout(buttons);
  // The fixed size follows the content, so a hidden tip or room row takes no space.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  new TEnterFocusFilter(this);
  // Runs last because ShowPrice sets the tooltips of stepUp_ and stepDown_, which must exist by
  // then.
  ShowPrice();
}

void TFm_ConfirmSaleSelGoods::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is placed on the first show only; later shows keep the user's position.
  if (focused_) return;
  focused_ = true;
  // Without the data module the setting counts as 1. Value 1 focuses the price, 2 the amount, and
  // any other value leaves focus where Qt puts it.
  const int focus = DM_Main ? DM_Main->GetSysParamInt(QString::fromLatin1(ShipmentBillFocusIndexParam), 1) : 1;
  QLineEdit* box = focus == 1 ? price_ : focus == 2 ? amount_ : nullptr;
  if (box) {
    box->setFocus();
    box->selectAll();
  }
}

bool TFm_ConfirmSaleSelGoods::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tip_ && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([&] { UseLastPrice(); });
    // The double click is consumed here, so the label handles it no further.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFm_ConfirmSaleSelGoods::ShowPrice() {
  price_->setText(NumberBoxText(draft_.Shown().unitPrice));
  const QString hint = draft_.PriceHint();
  price_->setToolTip(hint);
  // The arrows show the draft's price hint when it has one, else the fixed step hint.
  const QString stepHint = hint.isEmpty() ? QString::fromUtf8(PriceStepHint) : hint;
  stepUp_->setToolTip(stepHint);
  stepDown_->setToolTip(stepHint);
}

void TFm_ConfirmSaleSelGoods::ChooseUnit(int index) {
  // -1 means the combo has no current item, so there is no unit to apply.
  if (index < 0) return;
  draft_.ChooseUnit(index);
  ShowPrice();
  CheckAmount();
}

void TFm_ConfirmSaleSelGoods::ChooseRoom(int index) {
  if (index < 0) return;
  draft_.ChooseRoom(index);
  // The stock shown follows the chosen room, and the amount warning is checked again against it.
  stock_->setText(PlainNumberText(draft_.GoodsFacts().stock));
  CheckAmount();
}

void TFm_ConfirmSaleSelGoods::StepPrice(int steps) {
  // The position is clamped to PriceStepLowest..PriceStepHighest; at the highest position, +1
  // clamps back to the same value and returns before the draft is touched.
  const int position = qBound(PriceStepLowest, stepPosition_ + steps, PriceStepHighest);
  if (position == stepPosition_) return;
  stepPosition_ = position;
  draft_.StepPrice(steps);
  ShowPrice();
}

void TFm_ConfirmSaleSelGoods::ChooseRule(int rule) {
  draft_.SetBaseUnitPrice(DM_Main->GetDefaultSalePrice(rule, draft_.Shown().goodsId, customerId_));
  ShowPrice();
}

void TFm_ConfirmSaleSelGoods::UseLastPrice() {
  // The price is redrawn only when the draft reports that it took a last price.
  if (draft_.UseLastPrice()) ShowPrice();
}

void TFm_ConfirmSaleSelGoods::CheckAmount() { warning_->setText(draft_.AmountWarning()); }

void TFm_ConfirmSaleSelGoods::Ok() {
  // ask_ goes to the draft's confirmation; any outcome but Accepted keeps the dialog open and
  // commits nothing.
  if (draft_.Confirm(ask_) != TSaleLineDraft::Outcome::Accepted) return;
  // With no callback the dialog still closes with accept but hands no line back.
  if (commit_) commit_(draft_.Line());
  accept();
}

// ---- TFm_OverStockAmountAlert ----

TFm_OverStockAmountAlert::TFm_OverStockAmountAlert(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_OverStockAmountAlert"));
  setWindowTitle(QString::fromUtf8(OverStockWarning));
  auto* text = new QLabel(QString::fromUtf8(OverStockQuestion), this);
  text->setObjectName(QStringLiteral("Label1"));
  noMore_ = new QCheckBox(QStringLiteral("以后不再提醒"), this);
  noMore_->setObjectName(QStringLiteral("CheckBox1"));
  auto* yes = new QPushButton(QStringLiteral("是(&Y)"), this);
  yes->setObjectName(QStringLiteral("BitBtn1"));
  auto* no = new QPushButton(QStringLiteral("否(&N)"), this);
  no->setObjectName(QStringLiteral("BitBtn2"));
  connect(yes, &QPushButton::clicked, this, [this] {
    // The don't-remind box is stored only on yes, "1" when checked and "0" when not; no leaves the
    // ini as it was.
    IniWrite(IniKeys::OverStockAmountAlert, noMore_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    alertResult_ = 1;
    accept();
  });
  connect(no, &QPushButton::clicked, this, [this] {
    alertResult_ = -1;
    reject();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(noMore_);
  layout->addLayout(buttons);
}
