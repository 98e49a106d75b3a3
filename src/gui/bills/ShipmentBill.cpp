/*
 * The stock-out bill editor, built on TBillEditorBase with ShipmentSide. The constructor builds
 * the header, whose boxes binder_ ties to header fields, then the line grid, the line and bill
 * commands and the layout. Start then loads a new bill (id 0) or a stored one. Lines are added or
 * edited through ChangeLines, and the dialogs work on bill_ directly. Afterwards ShowLines selects
 * a line again by its line key. The rebate panel works on the same bill_ and calls ShowHeader
 * after each change. Save-and-new and post-and-new start a new bill of the same kind.
 */
#include "gui/bills/ShipmentBill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/Discount.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/Accounts.h"
#include "core/shell/DataModule.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/bills/FormulaList.h"
#include "gui/bills/ImportBills.h"
#include "gui/bills/RebatePanel.h"
#include "gui/bills/SaleSelGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DropButton.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/reports/ReportProcedures.h"

namespace {

const char* const WindowName = "Fm_ShipmentBill";

// This order must match the values ShipmentLineRecord returns.
const QStringList& LineFields() {
  static const QStringList fields{"GoodsName",   "GoodCode",    "Spec",         "Model",      "GoodsUnitName",
                                  "Amount",      "UnitPrice",   "TotalPrice",   "Remark",     "DeliverPrice",
                                  "OtherCharge", "Title",       "StorageName",  "SubUnitName", "SubUnitAmount",
                                  "LineKey",     "GoodsID",     "StorageID"};
  return fields;
}

// Empty for zero or no value, as the line's calculated fields show it.
QVariant NonZero(double value) { return IsZeroAmount(value) ? QVariant() : QVariant(value); }

// The total is left empty when either the amount or the price is zero: amount 2 at price 0 shows
// no total rather than 0. The sub-unit amount is amount × subUnitRate, so 3 × 12 shows 36. It is
// empty when the rate is not positive or the product is zero. Empty remark, title and sub-unit
// name become null values.
QVariantList ShipmentLineRecord(const TBillEditLine& line) {
  const QVariant total = IsZeroAmount(line.amount) || IsZeroAmount(line.unitPrice) ? QVariant()
                                                                                     : QVariant(line.TotalPrice());
  return {line.goodsName,
          line.goodCode,
          line.spec,
          line.model,
          line.goodsUnitName,
          line.amount,
          line.unitPrice,
          total,
          line.remark.isEmpty() ? QVariant() : QVariant(line.remark),
          line.deliverPrice,
          line.otherCharge,
          line.title.isEmpty() ? QVariant() : QVariant(line.title),
          line.storageName,
          line.subUnitName.isEmpty() ? QVariant() : QVariant(line.subUnitName),
          line.subUnitRate > 0 ? NonZero(line.amount * line.subUnitRate) : QVariant(),
          line.lineKey,
          line.goodsId,
          line.storageId};
}

}  // namespace

// Bill id 0 opens a new bill.
void ShowNewShipmentBill(int kind) { RunBillEditor<TFm_ShipmentBill>(kind, 0); }

void ShowEditShipmentBill(int kind, int shipmentBillId) { RunBillEditor<TFm_ShipmentBill>(kind, shipmentBillId); }

// BuildHeader must run before anything that uses pnlRebate_ or binder_. Start runs last, once
// every control and command exists.
TFm_ShipmentBill::TFm_ShipmentBill(int kind, int billId, QWidget* parent)
    : TBillEditorBase(ShipmentSide(), QString::fromLatin1(WindowName), QStringLiteral("出库登记"), parent) {

  auto* header = new QWidget(this);
  BuildHeader(header);
  BuildLineGrid();

  // The line commands above the grid and the bill commands.
  AddLineCommands(
      {{"SpeedButton3", QStringLiteral("添加(&A)"), [this] { AddLines(); }},
       {"SpeedButton7", QStringLiteral("从配方中选择(&T)"), [this] { AddFormulaLines(); }},
       {"SB_Import", QStringLiteral("导入(&M)"), [this] { if (ImportLinesIntoBill(bill_)) ShowBill(); }},
       {"SpeedButton4", QStringLiteral("删除(&A)"), [this] { DeleteLine(); }},
       {"SpeedButton5", QStringLiteral("修改(&A)"), [this] { EditLine(); }}},
      QStringLiteral("(输入条形码可快速出库)"));
  AddBillCommands(QStringLiteral("出库(&O)"), {{"SpeedButton6", QStringLiteral("保存并新增(&A)"), [this] { SaveAndNew(); }},
                                              {"SpeedButton2", QStringLiteral("出库并新增(&I)"), [this] { PostAndNew(); }}});
  Arrange(header);

  Start(kind, billId);
}

void TFm_ShipmentBill::BuildHeader(QWidget* box) {
  edtCode_ = HeaderEdit(box, "DBEdt_ShipmentBillCode", 50);
  edtCode_->SetReadOnly(true);
  edtPaperCode_ = HeaderEdit(box, "DBEdt_PaperCode", 50);
  edtDate_ = new TMyDBDateTimeEdit(box);
  edtDate_->setObjectName(QStringLiteral("DBDate_ShipmentDate"));
  QHBoxLayout* customerRow = CounterpartRow(box, HeaderEdit(box, "DBEdt_CustomerName", 100));
  edtReceiver_ = HeaderEdit(box, "DBEdt_Receiver", 50);
  cbxAccount_ = new TKtComboBox(box);
  cbxAccount_->setObjectName(QStringLiteral("DBLookup_Account"));
  cbxAccount_->SetStyle(TComboBoxStyle::cbDropDownList);
  edtShouldReceive_ = HeaderMoneyEdit(box, "DBEdt_ShouldReceive");
  edtRealReceive_ = HeaderMoneyEdit(box, "DBEdt_RealReceive");
  // The discount drop-down of 应收; leaving 应收 itself recomputes the discount.
  btnRebateDrop_ = new QToolButton(box);
  btnRebateDrop_->setObjectName(QStringLiteral("Btn_RebateDrop"));
  btnRebateDrop_->setArrowType(Qt::DownArrow);
  connect(btnRebateDrop_, &QToolButton::clicked, this, [this] { RunGuarded([this] { ShowRebatePanel(); }); });
  // The panel shares bill_; after each change it calls ShowHeader to show the header again.
  pnlRebate_ = new TRebatePanel(bill_, [this] { ShowHeader(); }, this);
  // Acts only on an editable bill and a box the user modified. TakeHeader must succeed first, so
  // UpdateRebate works from the header as now typed.
  connect(edtShouldReceive_, &QLineEdit::editingFinished, this, [this] {
    RunGuarded([this] {
      if (!IsReadOnly() && edtShouldReceive_->isModified() && TakeHeader()) UpdateRebate(bill_);
    });
  });
  // Builds the 应收 row, the box with the drop-down button beside it. It is called when row 2 of the
  // grid is laid out.
  const auto rebateRow = [this] {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edtShouldReceive_, 1);
    row->addWidget(btnRebateDrop_);
    return row;
  };
  // The header tail is built here and laid out in row 3 further down.
  MakeHeaderTail(box);

  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  const auto label = [box](const QString& text) { return new QLabel(text, box); };
  grid->addWidget(label(QStringLiteral("单号")), 0, 0);
  grid->addWidget(edtCode_, 0, 1);
  grid->addWidget(label(QStringLiteral("原始单号")), 0, 2);
  grid->addWidget(edtPaperCode_, 0, 3);
  grid->addWidget(label(QStringLiteral("出货日期")), 0, 4);
  grid->addWidget(edtDate_, 0, 5);
  grid->addWidget(lblCustomer_, 1, 0);
  grid->addLayout(customerRow, 1, 1, 1, 3);
  grid->addWidget(label(QStringLiteral("收货人")), 1, 4);
  grid->addWidget(edtReceiver_, 1, 5);
  grid->addWidget(label(QStringLiteral("收款帐户")), 2, 0);
  grid->addWidget(cbxAccount_, 2, 1);
  grid->addWidget(label(QStringLiteral("应收")), 2, 2);
  grid->addLayout(rebateRow(), 2, 3);
  grid->addWidget(label(QStringLiteral("实收")), 2, 4);
  grid->addWidget(edtRealReceive_, 2, 5);
  LayOutHeaderTail(grid, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);

  // These header field names are the keys the rest of the window reads. For example, ShouldReceive
  // is what the rebate panel shows as 折后金额.
  binder_.Bind(QStringLiteral("ShipmentBillCode"), FieldKind::Text, edtCode_, QStringLiteral("单号"));
  binder_.Bind(QStringLiteral("PaperCode"), FieldKind::Text, edtPaperCode_, QStringLiteral("原始单号"));
  binder_.Bind(QStringLiteral("ShipmentDate"), FieldKind::Date, edtDate_, QStringLiteral("出货日期"));
  binder_.Bind(QStringLiteral("Receiver"), FieldKind::Text, edtReceiver_, QStringLiteral("收货人"));
  binder_.Bind(QStringLiteral("AccountID"), FieldKind::Item, cbxAccount_, QStringLiteral("收款帐户"));
  binder_.Bind(QStringLiteral("ShouldReceive"), FieldKind::Number, edtShouldReceive_, QStringLiteral("应收"));
  binder_.Bind(QStringLiteral("RealReceive"), FieldKind::Number, edtRealReceive_, QStringLiteral("实收"));
  BindHeaderTail();
}

// The editable columns (Amount, UnitPrice, Remark, DeliverPrice, OtherCharge, Title) are the ones
// TakeCells reads back into a line. The lines are sorted by Spec.
void TFm_ShipmentBill::BuildLineGrid() {
  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  AddReportColumns(grid_, {GoodsColumns(GoodsLineWidths(130)).Hide("Model").CountLines()});
  // Four decimals for both positive and negative quantities.
  grid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral("0.0000;-0.0000"))
      .SetSummary(GridSummaryKind::Sum)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 70, GridColumnKind::Number).SetEditable(true);
  grid_->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
      .SetSummary(GridSummaryKind::Sum, QString::fromLatin1(MoneyFormat));
  grid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 100).SetMaxLength(250).SetEditable(true);
  grid_->AddColumn(QStringLiteral("DeliverPrice"), QStringLiteral("送货价格"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("OtherCharge"), QStringLiteral("其他费用"), 70, GridColumnKind::Number)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("Title"), QStringLiteral("项目"), 80).SetMaxLength(100).SetEditable(true);
  grid_->AddColumn(QStringLiteral("StorageName"), QStringLiteral("出货仓库"), 70);
  grid_->AddColumn(QStringLiteral("SubUnitName"), QStringLiteral("子单位"), 50);
  grid_->AddColumn(QStringLiteral("SubUnitAmount"), QStringLiteral("子单位数量"), 70, GridColumnKind::Number);
  // LineKey, GoodsID and StorageID are kept in the model without being shown.
  for (const char* hidden : {"LineKey", "GoodsID", "StorageID"})
    grid_->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).SetVisible(false);
  FinishLineGrid(LineFields());
  grid_->SortBy(QStringLiteral("Spec"), Qt::AscendingOrder);
  // Activating a record opens the line dialog only while the bill is editable.
  connect(grid_, &DataGrid::RecordActivated, this, [this] {
    if (!IsReadOnly()) RunGuarded([this] { EditLine(); });
  });
}

// ---- What the stock-out side shows ----

const TBillKindInfo& TFm_ShipmentBill::KindInfo() const { return ShipmentBillKindInfo(bill_.Kind()); }

QString TFm_ShipmentBill::TitleText() const {
  return QStringLiteral("出库单(") + ShipmentBillKindName(bill_.Kind()) + QLatin1Char(')');
}

QVariantList TFm_ShipmentBill::LineRecord(const TBillEditLine& line) const { return ShipmentLineRecord(line); }

// DeliverPrice and OtherCharge are taken as read, with no conversion, unlike Amount and UnitPrice.
void TFm_ShipmentBill::TakeCells(int modelRow, TBillEditLine& line) const {
  const auto value = [&](const char* field) { return lines_->Value(modelRow, QString::fromLatin1(field)); };
  line.amount = value("Amount").toDouble();
  line.unitPrice = value("UnitPrice").toDouble();
  line.remark = value("Remark").toString();
  line.deliverPrice = value("DeliverPrice");
  line.otherCharge = value("OtherCharge");
  line.title = value("Title").toString();
}

// The account list holds the active accounts, each with its account id as item data.
void TFm_ShipmentBill::LoadLists() {
  cbxAccount_->ClearItems();
  for (const AccountChoice& account : ActiveAccounts()) cbxAccount_->AddItem(account.name, account.accountId);
  LoadManagers();
}

QString TFm_ShipmentBill::CounterpartText() const { return bill_.CounterpartName(); }

void TFm_ShipmentBill::TakeCounterpartText() {
  // A name typed over a picked one names no partner until the save looks it up.
  if (edtCustomer_->Text() != bill_.CounterpartName()) bill_.SetTypedCounterpartName(edtCustomer_->Text());
}

void TFm_ShipmentBill::HeaderShown() {
  ShowUserName();
}

// Disables or enables the header's own controls, including the rebate drop-down.
void TFm_ShipmentBill::ApplyReadOnly(bool readOnly) {
  for (QWidget* control : std::initializer_list<QWidget*>{edtPaperCode_, edtDate_, edtReceiver_, cbxAccount_,
                                                          edtShouldReceive_, edtRealReceive_, btnRebateDrop_})
    control->setEnabled(!readOnly);
  // The delivery columns stay editable on a posted bill.
  for (const char* field : {"Amount", "UnitPrice", "Remark"})
    grid_->Column(QString::fromLatin1(field))->SetEditable(!readOnly);
}

// Printing is offered only when the print procedure is registered.
bool TFm_ShipmentBill::CanPrint() const { return static_cast<bool>(ShowProcedureOf(PrintShipmentBillProc)); }

bool TFm_ShipmentBill::PrintStored() {
  const auto print = ShowProcedureOf(PrintShipmentBillProc);
  if (!print) return false;
  // The bill id, the kind and 0 are passed through to the registered procedure.
  print(int(bill_.BillID()), bill_.Kind(), 0);
  return true;
}

// ---- Lines and the next bill ----

void TFm_ShipmentBill::AddLines() {
  ChangeLines([this] {
    const int before = bill_.LineCount();
    ShowSaleSelGoods(bill_);
    ShowLines(bill_.LineCount() > before ? bill_.Lines().last().lineKey : CurrentLineKey());
  });
}

void TFm_ShipmentBill::EditLine() {
  // An empty bill opens no dialog. The bill's current line is moved to the grid's current row
  // first; with key 0 it stays where it was.
  if (bill_.LineCount() == 0) return;
  ChangeLines([this] {
    const qint64 key = CurrentLineKey();
    if (key != 0) bill_.SetCurrentLine(bill_.RowOfKey(key));
    ShowConfirmSaleSelGoods(bill_);
    ShowLines(key);
  });
}

void TFm_ShipmentBill::AddFormulaLines() {
  ChangeLines([this] {
    const int before = bill_.LineCount();
    ShowFormulaList(bill_);
    ShowLines(bill_.LineCount() > before ? bill_.Lines().last().lineKey : CurrentLineKey());
  });
}

// No panel opens on a read-only bill or when TakeHeader fails. Taking the header first means the
// panel starts from the values typed in the header.
void TFm_ShipmentBill::ShowRebatePanel() {
  if (IsReadOnly() || !TakeHeader()) return;
  pnlRebate_->Open(edtShouldReceive_);
}

void TFm_ShipmentBill::SaveAndNew() {
  // A failed save starts no new bill.
  if (SaveBill(true)) StartNext();
}

void TFm_ShipmentBill::PostAndNew() {
  // A failed post starts no new bill: the window stays on it, editable.
  if (PostBill(false)) StartNext();
}

// The pending line is committed before Start replaces the bill with a new one of the same kind.
// AccountID is reset after Start, then ShowHeader shows the cleared account.
void TFm_ShipmentBill::StartNext() {
  CommitPendingLine();
  Start(bill_.Kind(), 0);
  // The next bill names no account (as TBillEditor::StartNext).
  bill_.SetHeaderValue(QStringLiteral("AccountID"), 0);
  ShowHeader();
}
