/*
 * Builds the stock-in bill editor on TBillEditorBase. It sets up a header of bound controls, a
 * line grid and the line and bill commands, and then Start loads the bill of the given kind and
 * id. LineRecord turns a bill line into a grid row in LineFields' order, TakeCells reads the
 * editable cells back into a line, and CellEdited derives the end of validity from a typed
 * production date. LoadLists, HeaderShown and ApplyReadOnly fill, show and lock the controls. The
 * line commands change bill_ inside ChangeLines and then redraw with ShowLines, keeping the
 * current row by its line key.
 */
#include "gui/bills/DepostingBill.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Lookups.h"
#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/Accounts.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/ConfirmSelGoods.h"
#include "gui/bills/ImportBills.h"
#include "gui/bills/SelectGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/PreviewExcelStyle.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/ReportProcedures.h"
#include "gui/shell/DataCombos.h"

namespace {

const char* const WindowName = "Fm_DepostingBill";

// These are the grid model's fields; their order must match the values LineRecord returns one for
// one, 14 in all.
const QStringList& LineFields() {
  static const QStringList fields{"GoodsName", "GoodCode",  "Spec",       "Model",  "GoodsUnitName",
                                  "ProduceDate", "PeriodOfValidity", "StorageID", "Amount", "UnitPrice",
                                  "TotalPrice", "Remark",   "LineKey",    "GoodsID"};
  return fields;
}

// Empty text becomes null, so an empty remark is stored as no value.
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

// A bill id of 0 opens a new bill of the kind.
void ShowNewStockBill(int kind) { RunBillEditor<TFm_DepostingBill>(kind, 0); }

void ShowEditStockBill(int kind, int stockBillId) { RunBillEditor<TFm_DepostingBill>(kind, stockBillId); }

TFm_DepostingBill::TFm_DepostingBill(int kind, int billId, QWidget* parent)
    : TBillEditorBase(StockSide(), QString::fromLatin1(WindowName), QStringLiteral("入库单"), parent) {

  auto* header = new QWidget(this);
  BuildHeader(header);
  BuildLineGrid();

  // The line commands above the grid and the bill commands.
  AddLineCommands(
      {{"SpeedButton2", QStringLiteral("选择(&T)"), [this] { SelectLines(); }},
       {"SpeedButton4", QStringLiteral("删除(&D)"), [this] { DeleteLine(); }},
       {"SpeedButton5", QStringLiteral("修改(&E)"), [this] { EditLine(); }},
       {"SB_Import", QStringLiteral("导入(&I)"), [this] { if (ImportLinesIntoBill(bill_)) ShowBill(); }},
       {"SpeedButton6", QStringLiteral("查看导入Excel样式(&V)"), [] { ShowExcelStyle(); }}},
      QStringLiteral("(输入条形码可快速入库)"));
  AddBillCommands(QStringLiteral("入库(&I)"));
  Arrange(header);

  // Start runs last, once every control, column and binding exists, so loading the bill finds them
  // all.
  Start(kind, billId);
}

void TFm_DepostingBill::BuildHeader(QWidget* box) {
  edtCode_ = HeaderEdit(box, "DBEdt_StockBillCode", 50);
  // The bill code is display-only, and ApplyReadOnly leaves it out.
  edtCode_->SetReadOnly(true);
  edtPaperCode_ = HeaderEdit(box, "DBEdt_PaperCode", 50);
  edtDate_ = new TMyDBDateTimeEdit(box);
  edtDate_->setObjectName(QStringLiteral("DBDate_StockDate"));
  // The counterpart is always picked: its name is shown, never typed.
  TKtEdit* counterpart = HeaderEdit(box, "DBEdt_CustomerName", 100);
  counterpart->SetReadOnly(true);
  QHBoxLayout* customerRow = CounterpartRow(box, counterpart);
  cbxStorage_ = new TKtComboBox(box);
  cbxStorage_->setObjectName(QStringLiteral("DBLookup_Storage"));
  cbxStorage_->SetStyle(TComboBoxStyle::cbDropDownList);
  // Changing the header room shows or hides the line room column at once.
  connect(cbxStorage_, &TKtComboBox::ItemIndexChanged, this, [this] { ShowRoomColumn(); });
  cbxAccount_ = new TKtComboBox(box);
  cbxAccount_->setObjectName(QStringLiteral("DBLookup_Account"));
  cbxAccount_->SetStyle(TComboBoxStyle::cbDropDownList);
  // The amount due follows the lines' total.
  edtShouldPay_ = HeaderMoneyEdit(box, "DBEdt_ShouldPay");
  // ApplyReadOnly leaves this box out, so it stays locked even on an editable bill.
  edtShouldPay_->setReadOnly(true);
  edtRealPay_ = HeaderMoneyEdit(box, "DBEdt_RealPay");
  MakeHeaderTail(box);

  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  const auto label = [box](const QString& text) { return new QLabel(text, box); };
  grid->addWidget(label(QStringLiteral("入库单号")), 0, 0);
  grid->addWidget(edtCode_, 0, 1);
  grid->addWidget(label(QStringLiteral("原始单号")), 0, 2);
  grid->addWidget(edtPaperCode_, 0, 3);
  grid->addWidget(label(QStringLiteral("收货日期")), 0, 4);
  grid->addWidget(edtDate_, 0, 5);
  grid->addWidget(lblCustomer_, 1, 0);
  grid->addLayout(customerRow, 1, 1, 1, 3);
  grid->addWidget(label(QStringLiteral("收货仓库")), 1, 4);
  grid->addWidget(cbxStorage_, 1, 5);
  grid->addWidget(label(QStringLiteral("付款帐户")), 2, 0);
  grid->addWidget(cbxAccount_, 2, 1);
  grid->addWidget(label(QStringLiteral("应付")), 2, 2);
  grid->addWidget(edtShouldPay_, 2, 3);
  grid->addWidget(label(QStringLiteral("实付")), 2, 4);
  grid->addWidget(edtRealPay_, 2, 5);
  LayOutHeaderTail(grid, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);

  binder_.Bind(QStringLiteral("StockBillCode"), FieldKind::Text, edtCode_, QStringLiteral("入库单号"));
  binder_.Bind(QStringLiteral("PaperCode"), FieldKind::Text, edtPaperCode_, QStringLiteral("原始单号"));
  binder_.Bind(QStringLiteral("StockDate"), FieldKind::Date, edtDate_, QStringLiteral("收货日期"));
  binder_.Bind(QStringLiteral("StorageID"), FieldKind::Item, cbxStorage_, QStringLiteral("收货仓库"));
  binder_.Bind(QStringLiteral("AccountID"), FieldKind::Item, cbxAccount_, QStringLiteral("付款帐户"));
  binder_.Bind(QStringLiteral("ShouldPay"), FieldKind::Number, edtShouldPay_, QStringLiteral("应付"));
  binder_.Bind(QStringLiteral("RealPay"), FieldKind::Number, edtRealPay_, QStringLiteral("实付"));
  BindHeaderTail();
}

void TFm_DepostingBill::BuildLineGrid() {
  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  // GoodsColumns supplies the goods columns with Model hidden, placed between the row number and
  // the dates.
  AddReportColumns(grid_, {GoodsColumns(GoodsLineWidths(130)).Hide("Model").CountLines()});
  grid_->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 85, GridColumnKind::Date).SetEditable(true);
  grid_->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 85, GridColumnKind::Date)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("StorageID"), QStringLiteral("收入仓库"), 80).SetEditable(true);
  grid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral("0.0000;-0.0000"))
      .SetSummary(GridSummaryKind::Sum)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 70, GridColumnKind::Number).SetEditable(true);
  grid_->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
      .SetSummary(GridSummaryKind::Sum, QString::fromLatin1(MoneyFormat));
  grid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 100).SetMaxLength(250).SetEditable(true);
  // LineKey and GoodsID are hidden columns; CellEdited reads GoodsID from the row.
  for (const char* hidden : {"LineKey", "GoodsID"})
    grid_->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).SetVisible(false);
  FinishLineGrid(LineFields());
  // Rows are sorted by goods name, so grid order can differ from the bill's line order; lines are
  // found by LineKey, not by position.
  grid_->SortBy(QStringLiteral("GoodsName"), Qt::AscendingOrder);
  connect(grid_, &DataGrid::RecordActivated, this, [this] {
    // Activating a row edits it only while the bill is editable.
    if (!IsReadOnly()) RunGuarded([this] { EditLine(); });
  });
}

// ---- What the stock-in side shows ----

const TBillKindInfo& TFm_DepostingBill::KindInfo() const { return StockBillKindInfo(bill_.Kind()); }

QString TFm_DepostingBill::TitleText() const {
  return QStringLiteral("入库单(") + StockBillKindName(bill_.Kind()) + QLatin1Char(')');
}

QVariantList TFm_DepostingBill::LineRecord(const TBillEditLine& line) const {
  // With a zero amount or a zero price the total cell is left empty instead of showing 0.
  const QVariant total = IsZeroAmount(line.amount) || IsZeroAmount(line.unitPrice) ? QVariant()
                                                                                     : QVariant(line.TotalPrice());
  // Dates pass through DbToDate and DateToDb so every stored form shows the same way, and a room
  // id of 0 or less becomes an empty cell.
  return {line.goodsName,
          line.goodCode,
          line.spec,
          line.model,
          line.goodsUnitName,
          DateToDb(DbToDate(line.produceDate)),
          DateToDb(DbToDate(line.periodOfValidity)),
          line.storageId > 0 ? QVariant(line.storageId) : QVariant(),
          line.amount,
          line.unitPrice,
          total,
          TextOrNull(line.remark),
          line.lineKey,
          line.goodsId};
}

// Only the editable columns are read back; the goods fields, the line key and the total in line
// stay as they were.
void TFm_DepostingBill::TakeCells(int modelRow, TBillEditLine& line) const {
  const auto value = [&](const char* field) { return lines_->Value(modelRow, QString::fromLatin1(field)); };
  const auto date = [&](const char* field) {
    const QDate d = DbToDate(value(field));
    // An empty or unreadable date cell becomes null, not an invalid QDate.
    return d.isValid() ? QVariant(d) : QVariant();
  };
  line.produceDate = date("ProduceDate");
  line.periodOfValidity = date("PeriodOfValidity");
  // An empty room cell reads as 0, which LineRecord also treats as no room.
  line.storageId = value("StorageID").toInt();
  line.amount = value("Amount").toDouble();
  line.unitPrice = value("UnitPrice").toDouble();
  line.remark = value("Remark").toString();
}

void TFm_DepostingBill::CellEdited(int modelRow, int column) {
  // A production date gives the end of validity by the goods' keeping term.
  if (column != lines_->FieldIndex(QStringLiteral("ProduceDate"))) return;
  // produced is invalid when the cell was emptied, and the keeping term is then 0.
  const QDate produced = DbToDate(lines_->Value(modelRow, column));
  const int validity = lines_->FieldIndex(QStringLiteral("PeriodOfValidity"));
  const int goodsId = lines_->Value(modelRow, QStringLiteral("GoodsID")).toInt();
  const QVariant end = PeriodOfValidityAfter(produced, produced.isValid() ? KeepQualityTermOf(goodsId) : 0,
                                             lines_->Value(modelRow, validity));
  // A QDate result is written in the stored date form; any other result, such as null, is written
  // as it is.
  PutCell(modelRow, validity, end.typeId() == QMetaType::QDate ? DateToDb(end.toDate()) : end);
}

void TFm_DepostingBill::LoadLists() {
  QList<GridPickItem> rooms;
  // The same rooms fill the header room box and the pick list of the line room column, which shows
  // them by name and stores them by key.
  for (const KeyName& room : FillRoomItems(cbxStorage_, true)) rooms.append({room.name, room.key});
  grid_->Column(QStringLiteral("StorageID"))->SetPickList(rooms);
  // Clearing first keeps a reload from listing accounts twice.
  cbxAccount_->ClearItems();
  for (const AccountChoice& account : ActiveAccounts()) cbxAccount_->AddItem(account.name, account.accountId);
  LoadManagers();
}

QString TFm_DepostingBill::CounterpartText() const {
  const int id = bill_.CounterpartID();
  // A null ProviderID means no counterpart is set, so no name is shown.
  if (bill_.Header().Value(QStringLiteral("ProviderID")).isNull()) return QString();
  return CounterpartNameOf(KindInfo(), id);
}

void TFm_DepostingBill::HeaderShown() {
  ShowUserName();
  // The room column follows the room of the loaded header.
  ShowRoomColumn();
}

void TFm_DepostingBill::ShowRoomColumn() {
  const int index = cbxStorage_->ItemIndex();
  // The line room column appears only when the header room is the several-rooms item; with nothing
  // chosen (index -1) it stays hidden.
  const bool several = index >= 0 && cbxStorage_->ItemData(index).toInt() == SeveralRoomsKey;
  grid_->Column(QStringLiteral("StorageID"))->SetVisible(several);
}

void TFm_DepostingBill::ApplyReadOnly(bool readOnly) {
  // The code, the counterpart and the amount due are left out here because they stay read-only in
  // every mode.
  for (QWidget* control : std::initializer_list<QWidget*>{edtPaperCode_, edtDate_, cbxStorage_, cbxAccount_, edtRealPay_})
    control->setEnabled(!readOnly);
  for (const char* field : {"ProduceDate", "PeriodOfValidity", "StorageID", "Amount", "UnitPrice", "Remark"})
    grid_->Column(QString::fromLatin1(field))->SetEditable(!readOnly);
}

// Printing is offered only when the print procedure can be found.
bool TFm_DepostingBill::CanPrint() const { return static_cast<bool>(ShowProcedureOf(PrintStockBillProc)); }

bool TFm_DepostingBill::PrintStored() {
  const auto print = ShowProcedureOf(PrintStockBillProc);
  // Without the procedure nothing prints, and false reports that.
  if (!print) return false;
  print(int(bill_.BillID()), 0);
  return true;
}

// ---- Lines ----

void TFm_DepostingBill::SelectLines() {
  ChangeLines([this] {
    // The count taken before picking tells whether any lines were added.
    const int before = bill_.LineCount();
    ShowSelectGoods(bill_);
    // After lines are added the grid moves to the bill's last line; otherwise it stays on the
    // current line.
    ShowLines(bill_.LineCount() > before ? bill_.Lines().last().lineKey : CurrentLineKey());
  });
}

void TFm_DepostingBill::EditLine() {
  // On an empty bill ChangeLines is not run at all.
  if (bill_.LineCount() == 0) return;
  ChangeLines([this] {
    const qint64 key = CurrentLineKey();
    // Because the grid's sort can differ from the bill's order, the bill's current line is set
    // from the key of the grid's row; a key of 0 leaves the bill's current line as it was.
    if (key != 0) bill_.SetCurrentLine(bill_.RowOfKey(key));
    ShowEditDepostingBillGoods(bill_);
    // Redrawing by the same key keeps the edited line selected.
    ShowLines(key);
  });
}
