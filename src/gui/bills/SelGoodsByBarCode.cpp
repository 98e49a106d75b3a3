/*
 * One dialog class, TSelGoodsByBarCodeBase, serves both bar-code dialogs; the two subclasses
 * differ only in the static TBarCodeDialogSide they pass. LoadFromBarCodeQuery stores the proposal
 * from ProposeBarCodeLine in proposal_ and fills the boxes from it. The user may then change the
 * room, price, quantity and remark. Ok reads the boxes back through ShownLine, which starts from
 * proposal_ so fields without a box keep their proposed values, and hands the line to
 * ConfirmBarCodeLine. showEvent sets the first focus once, from the side's focus parameter.
 */
#include "gui/bills/SelGoodsByBarCode.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/PriceRules.h"
#include "core/shell/DataModule.h"
#include "gui/bills/LineDialogParts.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"

namespace {

// The dialogs keep only a reference to their side (side_), so each side is a function-local static
// that lives until the program ends.
const TBarCodeDialogSide& SaleSide() {
  static const TBarCodeDialogSide side{TBillSide::StockOut,  "Fm_SelGoodsByBarCode", "出货仓库:",
                                       SalePriceTypeParam,   ShipmentBillFocusIndexParam, true};
  return side;
}

const TBarCodeDialogSide& StockInSide() {
  static const TBarCodeDialogSide side{TBillSide::StockIn,  "Fm_SelGoodsByBarCode2", "收入仓库:",
                                       StockPriceTypeParam, StockBillFocusIndexParam,  false};
  return side;
}

// 1 is returned when there is no data module, and 1 is also passed as the fallback value for the
// parameter.
int SysParamInt(const char* name) { return DM_Main ? DM_Main->GetSysParamInt(QString::fromLatin1(name), 1) : 1; }

// The boxes show the decimals of the settings with group separators, as the display formats do;
// what is read back drops the separators.
QString AmountText(double value) { return FormatDisplayNumber(value, AmountLength); }
QString PriceText(double value) { return FormatDisplayNumber(value, PriceLength); }
// Group separators are removed before conversion: "1,234.50" is read as 1234.5.
double BoxValue(const QLineEdit* box) { return SafeStrToFloat(box->text().remove(QLatin1Char(','))); }

template <class Dialog>
void ShowDialog(TOpenBill& bill, const QVector<TBarCodeRow>& rows) {
  // With no rows from the lookup, no dialog is built or shown.
  if (rows.isEmpty()) return;
  Dialog dialog(bill, QApplication::activeWindow());
  dialog.LoadFromBarCodeQuery(rows);
  dialog.exec();
}

}  // namespace

void ShowSelGoodsByBarCode(TOpenBill& bill, const QVector<TBarCodeRow>& rows) {
  ShowDialog<TFm_SelGoodsByBarCode>(bill, rows);
}

void ShowSelGoodsByBarCode2(TOpenBill& bill, const QVector<TBarCodeRow>& rows) {
  ShowDialog<TFm_SelGoodsByBarCode2>(bill, rows);
}

TFm_SelGoodsByBarCode::TFm_SelGoodsByBarCode(TOpenBill& bill, QWidget* parent)
    : TSelGoodsByBarCodeBase(SaleSide(), bill, parent) {}

TFm_SelGoodsByBarCode2::TFm_SelGoodsByBarCode2(TOpenBill& bill, QWidget* parent)
    : TSelGoodsByBarCodeBase(StockInSide(), bill, parent) {}

// Only sides with showsStockAndMenu build the stock box, the price menu and its "…" button. On the
// other side these pointers stay null and the price row is the bare price edit.
TSelGoodsByBarCodeBase::TSelGoodsByBarCodeBase(const TBarCodeDialogSide& side, TOpenBill& bill, QWidget* parent)
    : QDialog(parent), side_(side), bill_(bill) {
  setObjectName(QString::fromLatin1(side_.objectName));
  setWindowTitle(QStringLiteral("确认商品"));

  // The goods' texts, filled by LoadFromBarCodeQuery.
  QGridLayout* goods = GoodsTextsLayout(this, TBillLine(),
                                        {QStringLiteral("商品名称:"), QStringLiteral("商品编码:"),
                                         QStringLiteral("商品规格:"), QStringLiteral("商品型号:")});
  goods->addWidget(new QLabel(QStringLiteral("条形码:"), this), 2, 0);
  goods->addWidget(ReadOnlyText(this, QStringLiteral("DBEdt_BarCode"), QString()), 2, 1);
  goods->addWidget(new QLabel(QStringLiteral("商品单位:"), this), 2, 2);
  goods->addWidget(ReadOnlyText(this, QStringLiteral("DBEdt_GoodsUnitName"), QString()), 2, 3);

  room_ = new QComboBox(this);
  room_->setObjectName(QStringLiteral("DBLookup_Storage"));
  // activated is emitted only for the user's choice; ChooseRoom then refreshes the stock shown.
  connect(room_, &QComboBox::activated, this, [this](int index) { RunGuarded([&] { ChooseRoom(index); }); });

  price_ = NumberBox(this, QStringLiteral("DBEdt_UnitPrice"));
  QWidget* priceBox = price_;
  if (side_.showsStockAndMenu) {
    stock_ = StockBox(this, 0);
    // A rule picked from the menu replaces the price box with that rule's default sale price.
    priceMenu_ = SalePriceMenu(this, [this](int rule) { ChooseRule(rule); });
    priceButton_ = SmallButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"), QStringLiteral("售价"));
    connect(priceButton_, &QToolButton::clicked, this, [this] { priceMenu_->exec(QCursor::pos()); });
    priceBox = new QWidget(this);
    auto* row = new QHBoxLayout(priceBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(price_, 1);
    row->addWidget(priceButton_);
  }
  amount_ = NumberBox(this, QStringLiteral("DBEdt_Amount"));
  remark_ = RemarkBox(this, QString());

  // On the stock-in side the stock row is given an empty caption and a null widget.
  TEnterFocusFilter* enter =
      LayOutLineDialog(this, goods,
                       {{QString::fromUtf8(side_.roomCaption), room_},
                        {stock_ ? QStringLiteral("当前库存:") : QString(), stock_},
                        {QStringLiteral("单价:"), priceBox},
                        {QStringLiteral("数量:"), amount_}},
                       remark_, [this] { Ok(); });
  // Enter in the quantity box confirms the line.
  enter->Exclude(amount_);
  connect(amount_, &QLineEdit::returnPressed, this, [this] { RunGuarded([&] { Ok(); }); });
}

void TSelGoodsByBarCodeBase::LoadFromBarCodeQuery(const QVector<TBarCodeRow>& rows) {
  // The price rule comes from the side's own parameter: sale rule for stock-out, stock rule for
  // stock-in.
  proposal_ = ProposeBarCodeLine(bill_, rows, SysParamInt(side_.priceRuleParam));
  const TBillLine& line = proposal_.line;
  const QPair<const char*, QString> texts[] = {{"DBEdt_GoodsName", line.goodsName}, {"DBEdt_GoodCode", line.goodCode},
                                               {"DBEdt_Spec", line.spec},           {"DBEdt_Model", line.model},
                                               {"DBEdt_BarCode", proposal_.barCode},
                                               {"DBEdt_GoodsUnitName", line.goodsUnitName}};
  // Each read-only text box is found by its object name; a name with no matching TKtEdit is
  // skipped.
  for (const auto& [name, text] : texts)
    if (auto* edit = findChild<TKtEdit*>(QString::fromLatin1(name))) edit->SetText(text);

  room_->clear();
  for (const TBarCodeRoom& room : proposal_.rooms) room_->addItem(room.storageName, room.storageId);
  room_->setCurrentIndex(proposal_.RoomIndex(line.storageId));  // -1: none proposed
  // setCurrentIndex does not emit activated, so the stock for the proposed room has to be shown
  // here.
  ShowStock();
  price_->setText(PriceText(line.unitPrice));
  amount_->setText(AmountText(line.amount));
  remark_->SetText(line.remark);
}

// With no room chosen (index −1), the line gets storage id 0 and an empty room name. The price and
// quantity are read from the boxes with their separators removed.
TBillLine TSelGoodsByBarCodeBase::ShownLine() const {
  TBillLine line = proposal_.line;
  const int index = room_->currentIndex();
  line.storageId = index >= 0 ? room_->itemData(index).toInt() : 0;
  line.storageName = index >= 0 ? room_->itemText(index) : QString();
  line.unitPrice = BoxValue(price_);
  line.amount = BoxValue(amount_);
  line.remark = remark_->Text();
  return line;
}

// focused_ limits the first focus to the first showing, so a later show does not move the user's
// focus. A focus setting other than Price or Amount leaves the focus where Qt puts it.
void TSelGoodsByBarCodeBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (focused_) return;
  focused_ = true;
  const TBarCodeFocus focus = BarCodeFocus(side_.side, SysParamInt(side_.focusParam));
  QLineEdit* box = focus == TBarCodeFocus::Price ? price_ : focus == TBarCodeFocus::Amount ? amount_ : nullptr;
  if (box) {
    box->setFocus();
    box->selectAll();
  }
}

// Does nothing on the stock-in side, which has no stock box. With no room chosen it shows 0.
void TSelGoodsByBarCodeBase::ShowStock() {
  if (!stock_) return;
  const int index = room_->currentIndex();
  stock_->setText(PlainNumberText(index >= 0 ? proposal_.RoomAmount(room_->itemData(index).toInt()) : 0));
}

void TSelGoodsByBarCodeBase::ChooseRoom(int index) {
  // Also called directly. It moves the combo only when the index differs, then shows that room's
  // stock.
  if (index != room_->currentIndex()) room_->setCurrentIndex(index);
  ShowStock();
}

// The price comes from the data module for the rule, the proposed goods and the bill's
// counterpart. On the stock-in side no menu exists, so only a direct call reaches this.
void TSelGoodsByBarCodeBase::ChooseRule(int rule) {
  price_->setText(PriceText(DM_Main->GetDefaultSalePrice(rule, proposal_.line.goodsId, bill_.CounterpartID())));
}

// If ConfirmBarCodeLine returns false, the dialog stays open with the user's values.
void TSelGoodsByBarCodeBase::Ok() {
  if (ConfirmBarCodeLine(bill_, ShownLine())) accept();
}
