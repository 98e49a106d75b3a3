#include "gui/stock/StockCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/bills/BillNumbers.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/StyleEdit.h"
#include "gui/shell/DataCombos.h"


// ---- Show procedures ----

void AddStockCheckBill() {
  TFm_StockCheckBill editor(0, QApplication::activeWindow());
  editor.exec();
}

void EditStockCheckBill(int checkId) {
  TFm_StockCheckBill editor(checkId, QApplication::activeWindow());
  editor.exec();
}

void ShowSelectStockRecord(TFm_StockCheckBill& bill, int storageId) {
  TFm_SelectStockRecord picker(bill, storageId, &bill);
  picker.exec();
}

// ---- The list ----

TFm_StockCheck::TFm_StockCheck(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_StockCheck"));
  setWindowTitle(QStringLiteral("库存盘点"));
  list_ = new ListWindow(this, QStringLiteral("CheckID"));
  list_->AddCommand(QStringLiteral("TB_Add"), QStringLiteral("添加(&A)"), [this] { AddCheck(); });
  list_->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), [this] { EditCheck(); });
  list_->AddCommand(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteCheck(); });
  list_->AddCommand(QStringLiteral("TB_Update"), QStringLiteral("更新库存"), [this] { ApplyCheck(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintCheck(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->NeedsProcedure(QStringLiteral("TB_Add"), AddStockCheckBillProcedure.name);
  list_->NeedsProcedure(QStringLiteral("TB_Edit"), EditStockCheckBillProcedure.name);
  list_->NeedsProcedure(QStringLiteral("TB_Print"), PrintStockCheckProcedure.name);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Add", "TB_Edit", "TB_Delete", "-", "TB_Update",
                                                                  "TB_Print", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Title"), QStringLiteral("标题"), 140);
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("盘点库房"), 80);
  grid->AddColumn(QStringLiteral("CheckDate"), QStringLiteral("盘点日期"), 80);
  grid->AddColumn(QStringLiteral("CheckCode"), QStringLiteral("盘点单号"), 130);
  grid->AddColumn(QStringLiteral("UserID"), QStringLiteral("制单人"), 50);
  grid->AddColumn(QStringLiteral("Manager"), QStringLiteral("经办人"), 60);
  grid->AddColumn(QStringLiteral("Balance"), QStringLiteral("盘点盈亏"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("IsUpdate"), QStringLiteral("是否更新"), 60, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120);
  grid->AddColumn(QStringLiteral("CheckID"), QStringLiteral("CheckID")).SetVisible(false);
  grid->SetFooterVisible(true);
  grid->SetRowColors([](const GridDataModel& model, int row) { return PostedRowColors(model, row, "IsUpdate"); });
  grid->SetUserPopupMenu(list_->MakeMenu(QStringLiteral("PopupMenu1"), {"TB_Add", "TB_Edit", "TB_Delete", "TB_Update"}));
  list_->UseLayoutFile(QStringLiteral("Fm_StockCheck"));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditCheck(); }); });
  connect(list_, &ListWindow::CurrentChanged, this, [this] { RunGuarded([this] { UpdateCommands(); }); });

  lines_ = new ListWindow(this, QStringLiteral("CheckDetailID"), QStringLiteral("dxDBGrid2"));
  DataGrid* lineGrid = lines_->Grid();
  lineGrid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140);
  lineGrid->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  lineGrid->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  lineGrid->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  lineGrid->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80);
  lineGrid->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("CheckAmount"), QStringLiteral("盘点数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("Balance"), QStringLiteral("盘点盈亏"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在仓库"), 80);
  lineGrid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120);
  lineGrid->SetFooterVisible(true);
  lines_->UseLayoutFile(QStringLiteral("Fm_StockCheck"), GridLayoutSlot::Detail);
  lines_->SetLines([](int id) { return StockCheckLinesStatement(id); });
  lines_->FollowCurrentOf(list_);

  StockDocumentListLayout(this, bar, grid, QStringLiteral("盘点明细"), lineGrid,
                          QStringLiteral("入库记录可先保存暂不执行出库操作,记录入库后将不能再做任何修改"));

  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->SetReload([this] { RefreshList(); });
  connect(list_, &ListWindow::FirstShown, this, [this] { UpdateCommands(); });
  RefreshList();
}

void TFm_StockCheck::RefreshList() { list_->SetQuery(StockCheckListSql()); }

void TFm_StockCheck::CurrentChanged() {
  // After an action on the current document: its lines and commands as they now stand.
  lines_->ShowLinesOf(list_->CurrentKey());
  UpdateCommands();
}

void TFm_StockCheck::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool open = id > 0 && !IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsUpdate")));
  list_->EnableCommands({"TB_Delete", "TB_Update"}, open);
}

void TFm_StockCheck::AddCheck() {
  if (const auto add = ShowProcedureOf(AddStockCheckBillProcedure)) add();
  list_->FlushRequery();
}

void TFm_StockCheck::EditCheck() {
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (const auto edit = ShowProcedureOf(EditStockCheckBillProcedure)) edit(id);
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_StockCheck::DeleteCheck() {
  const int id = list_->CurrentKey();
  if (id <= 0 || !Confirm(QStringLiteral("您确信要删除此盘点单吗?"))) return;
  RunGuarded([id] { TStockDocuments(*DM_Main->StockEngine()).DeleteStockCheck(id); });
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_StockCheck::ApplyCheck() {
  const int id = list_->CurrentKey();
  if (id <= 0 || !Confirm(QStringLiteral("您确信要更新库存吗?数据更新后将不能再修改"))) return;
  RunGuarded([id] { TStockDocuments(*DM_Main->StockEngine()).ApplyStockCheck(id); });
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_StockCheck::PrintCheck() {
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (const auto print = ShowProcedureOf(PrintStockCheckProcedure)) print(id);
}

// ---- The editor ----

TFm_StockCheckBill::TFm_StockCheckBill(int checkId, QWidget* parent)
    : TStockDocumentBill(StockCheckKind(),
                         checkId > 0 ? EditRecord(StockCheckKind().header) : NewStockCheckRecord(NewStockCheckCode()),
                         StockCheckLineFields(), parent) {
  setObjectName(QStringLiteral("Fm_StockCheckBill"));
  setWindowTitle(QStringLiteral("库存盘点单"));
  resize(980, 620);
  if (checkId > 0) header_.Load(checkId);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* form = new QGridLayout(panel);
  form->addWidget(DocumentCaption(panel, QStringLiteral("盘点单")), 0, 0, 1, 6);

  edtTitle_ = TextBox(panel, "Edt_Title", 100);
  cbxStorage_ = new TKtComboBox(panel);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Storage"));
  FillRoomItems(cbxStorage_, true);
  auto* date = new TMyDBDateTimeEdit(panel);
  date->setObjectName(QStringLiteral("Edt_CheckDate"));
  TKtEdit* code = TextBox(panel, "Edt_CheckCode", 50);
  code->setReadOnly(true);
  TKtEdit* paper = TextBox(panel, "Edt_PaperCode", 50);
  TKtEdit* manager = TextBox(panel, "Edt_Manager", 50);
  TKtEdit* remark = TextBox(panel, "Edt_Remark", 250);
  auto* user = new QLabel(UserNameOf(header_.Value(QStringLiteral("UserID"))), panel);
  user->setObjectName(QStringLiteral("Lbl_UserName"));
  edtBalance_ = new TStyleEdit(panel);
  edtBalance_->setObjectName(QStringLiteral("Edt_Balance"));
  edtBalance_->setReadOnly(true);

  PlaceInForm(form, 1, 0, QStringLiteral("盘点标题"), edtTitle_);
  PlaceInForm(form, 1, 1, QStringLiteral("盘点仓库"), cbxStorage_);
  PlaceInForm(form, 1, 2, QStringLiteral("盘点日期"), date);
  PlaceInForm(form, 2, 0, QStringLiteral("盘点单号"), code);
  PlaceInForm(form, 2, 1, QStringLiteral("原始单号"), paper);
  PlaceInForm(form, 2, 2, QStringLiteral("经办人"), manager);
  PlaceInForm(form, 3, 0, QStringLiteral("备注"), remark);
  PlaceInForm(form, 3, 1, QStringLiteral("制单人"), user);
  PlaceInForm(form, 3, 2, QStringLiteral("盘盈盘亏"), edtBalance_);

  binder_.Bind(QStringLiteral("Title"), FieldKind::Text, edtTitle_, QStringLiteral("盘点标题"));
  binder_.Bind(QStringLiteral("StorageID"), FieldKind::Item, cbxStorage_, QStringLiteral("盘点仓库"));
  binder_.Bind(QStringLiteral("CheckDate"), FieldKind::Date, date, QStringLiteral("盘点日期"));
  binder_.Bind(QStringLiteral("CheckCode"), FieldKind::Text, code, QStringLiteral("盘点单号"));
  binder_.Bind(QStringLiteral("PaperCode"), FieldKind::Text, paper, QStringLiteral("原始单号"));
  binder_.Bind(QStringLiteral("Manager"), FieldKind::Text, manager, QStringLiteral("经办人"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  binder_.Bind(QStringLiteral("Balance"), FieldKind::Number, edtBalance_, QStringLiteral("盘盈盘亏"));

  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140);
  grid_->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  grid_->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  grid_->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70).SetVisible(false);
  grid_->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  grid_->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80);
  grid_->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 80);
  grid_->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在仓库"), 70);
  grid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid_->AddColumn(QStringLiteral("CheckAmount"), QStringLiteral("盘点数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("Price"), QStringLiteral("进价"), 70, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("Balance"), QStringLiteral("盘点盈亏"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120).SetMaxLength(250).SetEditable(true);
  grid_->SetModel(lines_);
  grid_->SetFooterVisible(true);
  grid_->UseLayoutFile(GridLayoutFileName(QStringLiteral("Fm_StockCheckBill")));

  QPushButton* pick = MakeButton(QStringLiteral("Btn_Select"), QStringLiteral("选择(&S)"));
  connect(pick, &QPushButton::clicked, this, [this] { RunGuarded([this] { PickLots(); }); });
  QPushButton* remove = MakeButton(QStringLiteral("Btn_Delete"), QStringLiteral("删除(&D)"));
  connect(remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteLine(); }); });
  QPushButton* apply = MakeButton(QStringLiteral("Btn_Update"), QStringLiteral("更新到库存(&U)"));
  connect(apply, &QPushButton::clicked, this, [this] { RunGuarded([this] { ApplyToStock(); }); });
  QPushButton* save = MakeButton(QStringLiteral("Btn_Save"), QStringLiteral("保存(&O)"));
  connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveBill(true); }); });
  QPushButton* print = MakeButton(QStringLiteral("Btn_Print"), QStringLiteral("打印(&S)"));
  connect(print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintBill(); }); });
  QPushButton* close = MakeButton(QStringLiteral("Btn_Close"), QStringLiteral("关闭(&C)"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  alwaysEnabled_ = {save, print, close};
  Arrange(panel, {pick, remove}, {apply, save, print, close});

  if (checkId > 0) LoadStockCheckLines(checkId, *lines_);
  ShowHeader();
  ShowBalance();
  if (IsOne(header_.Value(QStringLiteral("IsUpdate")))) SetEditable(false);
}

void TFm_StockCheckBill::showEvent(QShowEvent* event) {
  TStockDocumentBill::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(grid_);
}

bool TFm_StockCheckBill::CheckInput() {
  if (edtTitle_->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入盘点标题"));
    return false;
  }
  if (lines_->rowCount() == 0) {
    ShowInfo(QStringLiteral("请选择要盘点的商品"));
    return false;
  }
  return true;
}

void TFm_StockCheckBill::CompleteHeader(EditRecord& header) {
  header.SetValue(QStringLiteral("Balance"), CheckBalanceOf(*lines_));
}

void TFm_StockCheckBill::LineChanged(int row) {
  UpdateCheckLineBalance(*lines_, row);
  ShowBalance();
}

void TFm_StockCheckBill::ShowBalance() {
  binder_.ShowValue(QStringLiteral("Balance"), CheckBalanceOf(*lines_));
}

void TFm_StockCheckBill::ReloadLines() {
  if (!IsAddMode()) LoadStockCheckLines(header_.Key(), *lines_);
  ShowBalance();
}

void TFm_StockCheckBill::PickLots() {
  if (!editable_) return;
  const QString room = binder_.Text(QStringLiteral("StorageID"));
  if (room.isEmpty()) {
    ShowInfo(QStringLiteral("请先选择盘点仓库!"));
    return;
  }
  ShowSelectStockRecord(*this, room.toInt());
  ShowBalance();
}

void TFm_StockCheckBill::ApplyToStock() {
  if (!editable_ || !SaveBill(false)) return;
  TStockDocuments(*DM_Main->StockEngine()).ApplyStockCheck(header_.Key());
  header_.Load(header_.Key());
  ShowHeader();
  SetEditable(false);
  ShowInfo(QStringLiteral("更新成功!"));
}

void TFm_StockCheckBill::PrintBill() {
  if (IsAddMode()) return;
  if (const auto print = ShowProcedureOf(PrintStockCheckProcedure)) print(header_.Key());
}

// ---- The lot picker ----

TFm_SelectStockRecord::TFm_SelectStockRecord(TFm_StockCheckBill& bill, int storageId, QWidget* parent)
    : QDialog(parent), bill_(bill) {
  setObjectName(QStringLiteral("Fm_SelectStockRecord"));
  setWindowTitle(QStringLiteral("选择库存记录"));
  resize(960, 560);

  cbxStorage_ = new QComboBox(this);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Sotrage"));
  cbxStorage_->setMinimumWidth(120);
  FillComboFromTable(cbxStorage_, QStringLiteral("StorageInfo"), QStringLiteral("StorageID"), QStringLiteral("StorageName"));
  if (storageId > 0) {
    cbxStorage_->setCurrentIndex(cbxStorage_->findData(QString::number(storageId)));
    cbxStorage_->setEnabled(false);
  }
  edtName_ = new TKtEdit(this);
  edtName_->setObjectName(QStringLiteral("Edt_GoodsName"));
  edtName_->SetMaxLength(MaxSearchLength);
  edtCode_ = new TKtEdit(this);
  edtCode_->setObjectName(QStringLiteral("Edt_GoodCode"));
  edtCode_->SetMaxLength(MaxSearchLength);
  auto* query = new QPushButton(QStringLiteral("查询(&F)"), this);
  query->setObjectName(QStringLiteral("Btn_Query"));
  query->setAutoDefault(false);
  connect(query, &QPushButton::clicked, this, [this] { RunGuarded([this] { Query(); }); });
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("仓库"), this));
  filters->addWidget(cbxStorage_);
  filters->addWidget(new QLabel(QStringLiteral("商品名称"), this));
  filters->addWidget(edtName_, 1);
  filters->addWidget(new QLabel(QStringLiteral("商品编码"), this));
  filters->addWidget(edtCode_, 1);
  filters->addWidget(query);

  lots_ = new MemoryGridModel(LotPickerFields(), this);
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  AddLotPickerColumns(grid_, lots_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(grid_, 1);
  layout->addLayout(PickerButtons(this, [this] { HandOver(); }));
  Query();
}

void TFm_SelectStockRecord::Query() {
  const QString name = SearchText(edtName_->Text()).trimmed();
  const QString code = SearchText(edtCode_->Text()).trimmed();
  for (const QString& text : {name, code}) {
    const QString tooMuch = SearchLimitMessage(text);
    if (!tooMuch.isEmpty()) {
      ShowWarning(tooMuch);
      return;
    }
  }
  // No room chosen (or the blank first item): every room.
  const qint64 room = cbxStorage_->currentIndex() < 0 ? 0 : cbxStorage_->currentData().toLongLong();
  LoadPickerLots(StockCheckLotStatement(room > 0 ? room : 0, name, code, bill_.LinesLots()), *lots_);
}

void TFm_SelectStockRecord::HandOver() {
  bill_.AddLines(CheckLinesFromLots(*lots_, PickedLotRows(*lots_)));
  accept();
}
