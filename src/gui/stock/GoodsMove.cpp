#include "gui/stock/GoodsMove.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/bills/BillNumbers.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/StyleEdit.h"

// ---- Show procedures ----

void AddGoodsMoveBill() {
  TFm_GoodsMoveBill editor(0, QApplication::activeWindow());
  editor.exec();
}

void EditGoodsMoveBill(int moveId) {
  TFm_GoodsMoveBill editor(moveId, QApplication::activeWindow());
  editor.exec();
}

void ShowSelectMoveRecord(TFm_GoodsMoveBill& bill, int storageId) {
  TFm_SelectMoveRecord picker(bill, storageId, &bill);
  picker.exec();
}

// ---- The list ----

TFm_GoodsMove::TFm_GoodsMove(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_GoodsMove"));
  setWindowTitle(QStringLiteral("库存调拨"));
  list_ = new ListWindow(this, QStringLiteral("MoveID"));
  list_->AddCommand(QStringLiteral("TB_Add"), QStringLiteral(" 添加(&A) "), [this] { AddMove(); });
  list_->AddCommand(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteMove(); });
  list_->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), [this] { EditMove(); });
  list_->AddCommand(QStringLiteral("TB_Exec"), QStringLiteral("执行(&E)"), [this] { ExecuteMove(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintMove(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->AddCommand(QStringLiteral("N_Add"), QStringLiteral("添加(&A)"), [this] { AddMove(); });
  list_->AddCommand(QStringLiteral("N_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteMove(); });
  list_->AddCommand(QStringLiteral("N_Edit"), QStringLiteral("修改(&E)"), [this] { EditMove(); });
  list_->AddCommand(QStringLiteral("N_Exec"), QStringLiteral("执行(&F)"), [this] { ExecuteMove(); });
  list_->AddCommand(QStringLiteral("N_CancelExec"), QStringLiteral("取消执行"), [this] { CancelMove(); });
  for (const char* add : {"TB_Add", "N_Add"}) list_->NeedsProcedure(QString::fromLatin1(add), AddGoodsMoveBillProcedure.name);
  for (const char* edit : {"TB_Edit", "N_Edit"})
    list_->NeedsProcedure(QString::fromLatin1(edit), EditGoodsMoveBillProcedure.name);
  list_->NeedsProcedure(QStringLiteral("TB_Print"), PrintGoodsMoveProcedure.name);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {"TB_Add", "TB_Delete", "TB_Edit", "-", "TB_Exec", "TB_Print", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("MoveCode"), QStringLiteral("调拨单号"), 130);
  grid->AddColumn(QStringLiteral("SourceStorageName"), QStringLiteral("源仓库"), 80);
  grid->AddColumn(QStringLiteral("DestStorageName"), QStringLiteral("目标仓库"), 80);
  grid->AddColumn(QStringLiteral("MoveDate"), QStringLiteral("调拨日期"), 80);
  grid->AddColumn(QStringLiteral("Manager"), QStringLiteral("经办人"), 60);
  grid->AddColumn(QStringLiteral("UserName"), QStringLiteral("制单人"), 60);
  grid->AddColumn(QStringLiteral("IsExec"), QStringLiteral("是否执行"), 60, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 140);
  grid->AddColumn(QStringLiteral("MoveID"), QStringLiteral("MoveID")).SetVisible(false);
  grid->SetFooterVisible(true);
  grid->SetRowColors([](const GridDataModel& model, int row) { return PostedRowColors(model, row, "IsExec"); });
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Add", "N_Delete", "N_Edit", "-", "N_Exec", "N_CancelExec"});
  grid->SetUserPopupMenu(menu);
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsMove"));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditMove(); }); });
  connect(list_, &ListWindow::CurrentChanged, this, [this] { RunGuarded([this] { UpdateCommands(); }); });

  lines_ = new ListWindow(this, QStringLiteral("MoveDetailID"), QStringLiteral("dxDBGrid2"));
  DataGrid* lineGrid = lines_->Grid();
  lineGrid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140);
  lineGrid->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  lineGrid->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  lineGrid->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70);
  lineGrid->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  lineGrid->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("MoveAmount"), QStringLiteral("调拨数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  lineGrid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120);
  lineGrid->SetFooterVisible(true);
  lines_->UseLayoutFile(QStringLiteral("Fm_GoodsMove"), GridLayoutSlot::Detail);
  lines_->SetLines([](int id) { return GoodsMoveLinesStatement(id); });
  lines_->FollowCurrentOf(list_);

  StockDocumentListLayout(this, bar, grid, QStringLiteral("调拨明细"), lineGrid,
                          QStringLiteral("调拨记录可先保存暂不执行调拨操作,记录调拨后将不能再做任何修改"));
  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->SetReload([this] { RefreshList(); });
  connect(list_, &ListWindow::FirstShown, this, [this] { UpdateCommands(); });
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  RefreshList();
}

void TFm_GoodsMove::RefreshList() { list_->SetQuery(GoodsMoveListSql()); }

void TFm_GoodsMove::CurrentChanged() {
  // After an action on the current document: its lines and commands as they now stand.
  lines_->ShowLinesOf(list_->CurrentKey());
  UpdateCommands();
}

void TFm_GoodsMove::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool executed = IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsExec")));
  list_->EnableCommands({"TB_Delete", "TB_Exec", "N_Delete", "N_Exec"}, id > 0 && !executed);
  list_->EnableCommands({"N_CancelExec"}, id > 0 && executed && IsUserOne());
}

void TFm_GoodsMove::AddMove() {
  if (const auto add = ShowProcedureOf(AddGoodsMoveBillProcedure)) add();
  list_->FlushRequery();
}

void TFm_GoodsMove::EditMove() {
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (const auto edit = ShowProcedureOf(EditGoodsMoveBillProcedure)) edit(id);
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_GoodsMove::DeleteMove() {
  const int id = list_->CurrentKey();
  if (id <= 0 || !Confirm(QStringLiteral("您确信要删除此入库单吗"))) return;
  RunGuarded([id] { TStockDocuments(*DM_Main->StockEngine()).DeleteGoodsMove(id); });
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_GoodsMove::ExecuteMove() {
  const int id = list_->CurrentKey();
  if (id <= 0 || !Confirm(QStringLiteral("您确信要执行吗?数据执行后将不能再修改"))) return;
  RunGuarded([id] { TStockDocuments(*DM_Main->StockEngine()).ExecuteGoodsMove(id); });
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_GoodsMove::CancelMove() {
  const int id = list_->CurrentKey();
  if (id <= 0 || !Confirm(QStringLiteral("您确信取消执行吗?"))) return;
  if (RunGuarded([id] { TStockDocuments(*DM_Main->StockEngine()).CancelGoodsMove(id); }))
    ShowInfo(QStringLiteral("取消执行操作完成!"));
  list_->FlushRequery();
  CurrentChanged();
}

void TFm_GoodsMove::PrintMove() {
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (const auto print = ShowProcedureOf(PrintGoodsMoveProcedure)) print(id);
}

// ---- The editor ----

TFm_GoodsMoveBill::TFm_GoodsMoveBill(int moveId, QWidget* parent)
    : TStockDocumentBill(GoodsMoveKind(),
                         moveId > 0 ? EditRecord(GoodsMoveKind().header) : NewGoodsMoveRecord(NewGoodsMoveCode()),
                         GoodsMoveLineFields(), parent) {
  setObjectName(QStringLiteral("Fm_GoodsMoveBill"));
  setWindowTitle(QStringLiteral("仓库调拨"));
  resize(980, 620);
  if (moveId > 0) header_.Load(moveId);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* form = new QGridLayout(panel);
  form->addWidget(DocumentCaption(panel, QStringLiteral("调拨单")), 0, 0, 1, 6);
  cbxSource_ = new TKtComboBox(panel);
  cbxSource_->setObjectName(QStringLiteral("Cbx_SourceStorage"));
  FillRoomItems(cbxSource_, false);
  cbxDest_ = new TKtComboBox(panel);
  cbxDest_->setObjectName(QStringLiteral("Cbx_DestStorage"));
  FillRoomItems(cbxDest_, false);
  auto* date = new TMyDBDateTimeEdit(panel);
  date->setObjectName(QStringLiteral("Edt_MoveDate"));
  TKtEdit* code = TextBox(panel, "Edt_MoveCode", 50);
  code->setReadOnly(true);
  TKtEdit* paper = TextBox(panel, "Edt_PaperCode", 50);
  TKtEdit* manager = TextBox(panel, "Edt_Manager", 50);
  TKtEdit* remark = TextBox(panel, "Edt_Remark", 250);
  auto* user = new QLabel(UserNameOf(header_.Value(QStringLiteral("UserID"))), panel);
  user->setObjectName(QStringLiteral("Lbl_UserName"));
  PlaceInForm(form, 1, 0, QStringLiteral("源仓库"), cbxSource_);
  PlaceInForm(form, 1, 1, QStringLiteral("目标仓库"), cbxDest_);
  PlaceInForm(form, 1, 2, QStringLiteral("调拨日期"), date);
  PlaceInForm(form, 2, 0, QStringLiteral("调拨单号"), code);
  PlaceInForm(form, 2, 1, QStringLiteral("原始单号"), paper);
  PlaceInForm(form, 2, 2, QStringLiteral("经办人"), manager);
  PlaceInForm(form, 3, 0, QStringLiteral("备注"), remark);
  PlaceInForm(form, 3, 1, QStringLiteral("制单人"), user);

  binder_.Bind(QStringLiteral("SourceStorageID"), FieldKind::Item, cbxSource_, QStringLiteral("源仓库"));
  binder_.Bind(QStringLiteral("DestStorageID"), FieldKind::Item, cbxDest_, QStringLiteral("目标仓库"));
  binder_.Bind(QStringLiteral("MoveDate"), FieldKind::Date, date, QStringLiteral("调拨日期"));
  binder_.Bind(QStringLiteral("MoveCode"), FieldKind::Text, code, QStringLiteral("调拨单号"));
  binder_.Bind(QStringLiteral("PaperCode"), FieldKind::Text, paper, QStringLiteral("原始单号"));
  binder_.Bind(QStringLiteral("Manager"), FieldKind::Text, manager, QStringLiteral("经办人"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  connect(cbxSource_, &TKtComboBox::ItemIndexChanged, this, [this] { RunGuarded([this] { SourceChanged(); }); });

  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140);
  grid_->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  grid_->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  grid_->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70).SetVisible(false);
  grid_->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  grid_->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80);
  grid_->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 80);
  grid_->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在仓库"), 70).SetVisible(false);
  grid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid_->AddColumn(QStringLiteral("MoveAmount"), QStringLiteral("调拨数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum)
      .SetEditable(true);
  grid_->AddColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120).SetMaxLength(250);
  grid_->SetModel(lines_);
  grid_->SetFooterVisible(true);
  grid_->UseLayoutFile(GridLayoutFileName(QStringLiteral("Fm_GoodsMoveBill")));
  grid_->SortBy(QStringLiteral("GoodsName"), Qt::AscendingOrder);
  connect(grid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditLine(); }); });

  QPushButton* pick = MakeButton(QStringLiteral("Btn_Select"), QStringLiteral("选择(&S)"));
  connect(pick, &QPushButton::clicked, this, [this] { RunGuarded([this] { PickLots(); }); });
  QPushButton* remove = MakeButton(QStringLiteral("Btn_Delete"), QStringLiteral("删除(&D)"));
  connect(remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteLine(); }); });
  QPushButton* edit = MakeButton(QStringLiteral("Btn_Edit"), QStringLiteral("修改(&E)"));
  connect(edit, &QPushButton::clicked, this, [this] { RunGuarded([this] { EditLine(); }); });
  QPushButton* execute = MakeButton(QStringLiteral("Btn_Exec"), QStringLiteral("执行(&S)"));
  connect(execute, &QPushButton::clicked, this, [this] { RunGuarded([this] { Execute(); }); });
  QPushButton* save = MakeButton(QStringLiteral("Btn_Save"), QStringLiteral("保存(&O)"));
  connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveBill(true); }); });
  QPushButton* print = MakeButton(QStringLiteral("Btn_Print"), QStringLiteral("打印(&S)"));
  connect(print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintBill(); }); });
  QPushButton* close = MakeButton(QStringLiteral("Btn_Close"), QStringLiteral("关闭(&C)"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  alwaysEnabled_ = {print, close};
  Arrange(panel, {pick, remove, edit}, {execute, save, print, close});

  if (moveId > 0) LoadGoodsMoveLines(moveId, *lines_);
  ShowHeader();
  shownSource_ = header_.Value(QStringLiteral("SourceStorageID"));
  if (IsOne(header_.Value(QStringLiteral("IsExec")))) SetEditable(false);
}

void TFm_GoodsMoveBill::showEvent(QShowEvent* event) {
  TStockDocumentBill::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(grid_);
}

void TFm_GoodsMoveBill::SourceChanged() {
  if (binder_.Showing()) return;
  const QString chosen = binder_.Text(QStringLiteral("SourceStorageID"));
  if (lines_->rowCount() > 0 && chosen != shownSource_.toString()) {
    binder_.ShowValue(QStringLiteral("SourceStorageID"), shownSource_);
    ShowInfo(QStringLiteral("请先删除已选商品,再更改源仓库!"));
    return;
  }
  shownSource_ = chosen.isEmpty() ? QVariant() : QVariant(chosen.toLongLong());
}

bool TFm_GoodsMoveBill::CheckInput() {
  const QString source = binder_.Text(QStringLiteral("SourceStorageID"));
  const QString dest = binder_.Text(QStringLiteral("DestStorageID"));
  QString refusal;
  if (source.isEmpty())
    refusal = QStringLiteral("请选择源仓库");
  else if (dest.isEmpty())
    refusal = QStringLiteral("请选择目标仓库");
  else if (source == dest)
    refusal = QStringLiteral("目标仓库与源仓库不能相同!");
  else if (lines_->rowCount() == 0)
    refusal = QStringLiteral("请选择要调拨的商品");
  if (refusal.isEmpty()) return true;
  ShowInfo(refusal);
  return false;
}

void TFm_GoodsMoveBill::ReloadLines() {
  if (!IsAddMode()) LoadGoodsMoveLines(header_.Key(), *lines_);
}

void TFm_GoodsMoveBill::PickLots() {
  if (!editable_) return;
  const QString source = binder_.Text(QStringLiteral("SourceStorageID"));
  if (source.isEmpty()) {
    ShowInfo(QStringLiteral("请先选择源仓库"));
    return;
  }
  ShowSelectMoveRecord(*this, source.toInt());
}

void TFm_GoodsMoveBill::EditLine() {
  const int row = grid_->CurrentRecord();
  if (!editable_ || lines_->rowCount() == 0 || row < 0) return;
  TFm_GoodMoveDetailEdit dialog(*lines_, row, this);
  dialog.exec();
}

void TFm_GoodsMoveBill::Execute() {
  if (!editable_ || !SaveBill(false)) return;
  TStockDocuments(*DM_Main->StockEngine()).ExecuteGoodsMove(header_.Key());
  header_.Load(header_.Key());
  ShowHeader();
  SetEditable(false);
}

void TFm_GoodsMoveBill::PrintBill() {
  if (IsAddMode()) return;
  if (const auto print = ShowProcedureOf(PrintGoodsMoveProcedure)) print(header_.Key());
}

// ---- The lot picker ----

TFm_SelectMoveRecord::TFm_SelectMoveRecord(TFm_GoodsMoveBill& bill, int storageId, QWidget* parent)
    : QDialog(parent), bill_(bill), storageId_(storageId) {
  setObjectName(QStringLiteral("Fm_SelectMoveRecord"));
  setWindowTitle(QStringLiteral("选择要调拨的记录"));
  resize(960, 560);
  edtSearch_ = new TKtEdit(this);
  edtSearch_->setObjectName(QStringLiteral("Edt_Search"));
  edtSearch_->SetMaxLength(MaxSearchLength);
  connect(edtSearch_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Query(); }); });
  auto* query = new QPushButton(QStringLiteral("查询(&F)"), this);
  query->setObjectName(QStringLiteral("Btn_Query"));
  query->setAutoDefault(false);
  connect(query, &QPushButton::clicked, this, [this] { RunGuarded([this] { Query(); }); });
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("商品名称或编码"), this));
  filters->addWidget(edtSearch_, 1);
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

void TFm_SelectMoveRecord::Query() {
  const QString text = SearchText(edtSearch_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(text);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  LoadPickerLots(GoodsMoveLotStatement(storageId_, text), *lots_);
}

void TFm_SelectMoveRecord::HandOver() {
  bill_.AddLines(MoveLinesFromLots(*lots_, PickedLotRows(*lots_)));
  accept();
}

// ---- The line dialog ----

TFm_GoodMoveDetailEdit::TFm_GoodMoveDetailEdit(MemoryGridModel& lines, int row, QWidget* parent)
    : QDialog(parent), lines_(lines), row_(row) {
  setObjectName(QStringLiteral("Fm_GoodMoveDetailEdit"));
  setWindowTitle(QStringLiteral("调拨明细修改"));
  auto* form = new QGridLayout;
  int line = 0;
  for (const auto& [field, caption] : {std::pair{"GoodsName", "商品名称"}, std::pair{"GoodCode", "商品编码"},
                                       std::pair{"Amount", "数量"}}) {
    auto* shown = new TKtEdit(this);
    shown->setObjectName(QStringLiteral("Edt_") + QLatin1String(field));
    shown->setReadOnly(true);
    shown->setText(lines.Value(row, QLatin1String(field)).toString());
    form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
    form->addWidget(shown, line++, 1);
  }
  edtMoveAmount_ = new TStyleEdit(this);
  edtMoveAmount_->setObjectName(QStringLiteral("Edt_MoveAmount"));
  const QVariant amount = lines.Value(row, QStringLiteral("MoveAmount"));
  edtMoveAmount_->setText(amount.isNull() ? QString() : QString::number(amount.toDouble(), 'g', 15));
  form->addWidget(new QLabel(QStringLiteral("调拨数量"), this), line, 0);
  form->addWidget(edtMoveAmount_, line++, 1);
  edtRemark_ = new TMemoEdit(this);
  edtRemark_->setObjectName(QStringLiteral("Edt_Remark"));
  edtRemark_->SetMaxLength(250);
  edtRemark_->SetText(lines.Value(row, QStringLiteral("Remark")).toString());
  form->addWidget(new QLabel(QStringLiteral("备注"), this), line, 0);
  form->addWidget(edtRemark_, line++, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(this, [this] { Confirm(); }));
}

void TFm_GoodMoveDetailEdit::Confirm() {
  const QString text = edtMoveAmount_->text().trimmed();
  bool ok = false;
  const double amount = text.toDouble(&ok);
  if (text.isEmpty() || !ok) {
    ShowInfo(QStringLiteral("请输入调拨数量!"));
    return;
  }
  // Each change reaches the editor's lines, which write a stored line at once.
  lines_.setData(lines_.index(row_, lines_.FieldIndex(QStringLiteral("MoveAmount"))), amount);
  const QString remark = edtRemark_->Text();
  lines_.setData(lines_.index(row_, lines_.FieldIndex(QStringLiteral("Remark"))),
                 remark.isEmpty() ? QVariant() : QVariant(remark));
  accept();
}
