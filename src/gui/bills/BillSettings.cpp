/*
 * Builds and runs the small modal dialogs of the bill lists: a date range picker, the bill
 * settings of either side and the stock-out kind names. Each show procedure builds its dialog on
 * the stack over the active window, runs it with exec() and lets it go out of scope.
 * TFm_SelectDate records both dates and sets its accepted flag only in BitBtn1Click, so
 * SelectDateRange reads the dates only after checking Accepted(). TBillSetDialog picks its two
 * SysParam names from the side in its constructor, shows their values in its two combos, and
 * writes them back only on OK.
 */
#include "gui/bills/BillSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <utility>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/bills/PriceRules.h"
#include "core/masterdata/CompanySettings.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/MyDBDateTimeEdit.h"

// ---- Show procedures ----

bool SelectDateRange(QDate& start, QDate& end) {
  TFm_SelectDate dialog(QApplication::activeWindow());
  dialog.exec();
  // Closing the dialog any other way leaves accepted_ false, so the caller's dates stay as they
  // were.
  if (!dialog.Accepted()) return false;
  start = dialog.Start();
  end = dialog.End();
  return true;
}

void ShowShipmentBillSet() {
  TFm_ShipmentBillSet dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowStockBillSet() {
  TFm_StockBillSet dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowShipmentTypeEdit() {
  // Checked here too: the main window offers it only to user 1.
  if (!IsUserOne()) return;
  TFm_ShipmentTypeEdit dialog(QApplication::activeWindow());
  dialog.exec();
}

// ---- TFm_SelectDate ----

TFm_SelectDate::TFm_SelectDate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_SelectDate"));
  setWindowTitle(QStringLiteral("选择时间"));
  start_ = new TMyDBDateTimeEdit(this);
  start_->setObjectName(QStringLiteral("MyDBDateTimeEdit1"));
  end_ = new TMyDBDateTimeEdit(this);
  end_->setObjectName(QStringLiteral("MyDBDateTimeEdit2"));
  // Only the end gets a date here, today; the start gets none, so OK refuses until one is picked.
  end_->SetDate(Clock::Today());
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("开始时间"), start_);
  form->addRow(QStringLiteral("结束时间"), end_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // OK runs BitBtn1Click, which can refuse an empty date and leave the dialog open.
  layout->addLayout(OkCancelRow(this, [this] { BitBtn1Click(); }));
  new TEnterFocusFilter(this);
}

void TFm_SelectDate::BitBtn1Click() {
  if (start_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择开始时间！"));
    return;
  }
  if (end_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择结束时间！"));
    return;
  }
  // The dates are copied out before accept(), so Start() and End() still answer after exec()
  // returns.
  startDate_ = start_->Date();
  endDate_ = end_->Date();
  accepted_ = true;
  accept();
}

// ---- Bill settings ----

TBillSetDialog::TBillSetDialog(bool stockOut, QWidget* parent)
    : QDialog(parent),
      priceParam_(stockOut ? SalePriceTypeParam : StockPriceTypeParam),
      focusParam_(stockOut ? ShipmentBillFocusIndexParam : StockBillFocusIndexParam) {
  setObjectName(stockOut ? QStringLiteral("Fm_ShipmentBillSet") : QStringLiteral("Fm_StockBillSet"));
  setWindowTitle(stockOut ? QStringLiteral("出库单设置") : QStringLiteral("入库单设置"));
  price_ = new QComboBox(this);
  price_->setObjectName(QStringLiteral("Cbx_SortIndex"));
  // The items follow the order of the side's rule list, so item i stands for stored value i + 1.
  for (const PriceRuleItem& item : stockOut ? SalePriceRuleItems() : StockPriceRuleItems()) price_->addItem(item.caption);
  cursor_ = new QComboBox(this);
  cursor_->setObjectName(QStringLiteral("Cbx_CursorIndex"));
  // The third item is blank, so a stored 3 shows an empty choice.
  cursor_->addItems({QStringLiteral("价格"), QStringLiteral("数量"), QString()});
  // Reading creates a missing row, so that storing later finds it. A value outside the items
  // shows no item.
  for (auto [box, param] : {std::pair{price_, priceParam_}, std::pair{cursor_, focusParam_}}) {
    // Example: a stored 2 selects item 1; a stored 0 gives -1, and so does a value above the item
    // count.
    const int item = DM_Main->GetSysParamInt(QString::fromLatin1(param), 1) - 1;
    box->setCurrentIndex(item >= 0 && item < box->count() ? item : -1);
  }
  auto* form = new QFormLayout;
  form->addRow(stockOut ? QStringLiteral("默认出库价") : QStringLiteral("默认入库价"), price_);
  form->addRow(QStringLiteral("默认光标位置"), cursor_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(this, [this] { BitBtn1Click(); }));
  new TEnterFocusFilter(this);
}

// Stores each chosen index + 1, the inverse of the reading in the constructor: item 0 is stored as
// "1".
void TBillSetDialog::BitBtn1Click() {
  // No chosen item stores nothing: "0" would name no rule.
  if (price_->currentIndex() >= 0)
    DM_Main->SetSysParam(QString::fromLatin1(priceParam_), QString::number(price_->currentIndex() + 1));
  if (cursor_->currentIndex() >= 0)
    DM_Main->SetSysParam(QString::fromLatin1(focusParam_), QString::number(cursor_->currentIndex() + 1));
  accept();
}

TFm_ShipmentBillSet::TFm_ShipmentBillSet(QWidget* parent) : TBillSetDialog(true, parent) {}

TFm_StockBillSet::TFm_StockBillSet(QWidget* parent) : TBillSetDialog(false, parent) {}

// ---- TFm_ShipmentTypeEdit ----

namespace {
// Gives TKindNameEdit the form name, title, ID and name columns, column caption and the statement
// and rename functions of the stock-out kinds.
const KindNameTable ShipmentKindNames{"Fm_ShipmentTypeEdit", "出库类别名称维护", "ShipmentTypeID", "ShipmentTypeName",
                                      "出库类别名称", &ShipmentTypeStatement, &RenameShipmentType};
}  // namespace

TFm_ShipmentTypeEdit::TFm_ShipmentTypeEdit(QWidget* parent) : TKindNameEdit(ShipmentKindNames, parent) {}
