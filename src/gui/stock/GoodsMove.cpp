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

TFm_GoodsMove::TFm_GoodsMove(QWidget* parent) : TStockDocumentList(TStockDocumentType::Transfer, parent) {
  setObjectName(QStringLiteral("Fm_GoodsMove"));
  setWindowTitle(QStringLiteral("库存调拨"));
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
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Add", "N_Delete", "N_Edit", "-", "N_Exec", "N_CancelExec"});
  grid->SetUserPopupMenu(menu);
  Finish(bar, QStringLiteral("调拨记录可先保存暂不执行调拨操作,记录调拨后将不能再做任何修改"));
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
}

void TFm_GoodsMove::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool executed = IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsExec")));
  list_->EnableCommands({"TB_Delete", "TB_Exec", "N_Delete", "N_Exec"}, id > 0 && !executed);
  list_->EnableCommands({"N_CancelExec"}, id > 0 && executed && IsUserOne());
}

void TFm_GoodsMove::DeleteMove() { DeleteDocument(QStringLiteral("您确信要删除此入库单吗")); }

void TFm_GoodsMove::ExecuteMove() { PostDocument(QStringLiteral("您确信要执行吗?数据执行后将不能再修改")); }

void TFm_GoodsMove::CancelMove() {
  TakeBackDocument(QStringLiteral("您确信取消执行吗?"), QStringLiteral("取消执行操作完成!"));
}

// ---- The editor ----

TFm_GoodsMoveBill::TFm_GoodsMoveBill(int moveId, QWidget* parent)
    : TStockDocumentBill(TStockDocumentType::Transfer, moveId, parent) {
  cbxSource_ = new TKtComboBox(headerPanel_);
  cbxSource_->setObjectName(QStringLiteral("Cbx_SourceStorage"));
  FillRoomItems(cbxSource_, false);
  cbxDest_ = new TKtComboBox(headerPanel_);
  cbxDest_->setObjectName(QStringLiteral("Cbx_DestStorage"));
  FillRoomItems(cbxDest_, false);
  MakeHeader(QStringLiteral("调拨单"), {"源仓库", cbxSource_, "SourceStorageID", FieldKind::Item},
             {"目标仓库", cbxDest_, "DestStorageID", FieldKind::Item});
  connect(cbxSource_, &TKtComboBox::ItemIndexChanged, this, [this] { RunGuarded([this] { SourceChanged(); }); });
  Arrange({{"Btn_Edit", "修改(&E)", [this] { EditLine(); }}});
  grid_->SortBy(QStringLiteral("GoodsName"), Qt::AscendingOrder);
  connect(grid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditLine(); }); });
  shownSource_ = Header().Value(QStringLiteral("SourceStorageID"));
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
  TFm_GoodMoveDetailEdit dialog(*this, row, this);
  dialog.exec();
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
  bill_.AddLines(*lots_, PickedLotRows(*lots_));
  accept();
}

// ---- The line dialog ----

TFm_GoodMoveDetailEdit::TFm_GoodMoveDetailEdit(TFm_GoodsMoveBill& bill, int row, QWidget* parent)
    : QDialog(parent), bill_(bill), row_(row) {
  const MemoryGridModel& lines = *bill.Lines();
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
  // A stored transfer's line is written at once.
  const QString remark = edtRemark_->Text();
  bill_.ChangeLine(row_, amount, remark.isEmpty() ? QVariant() : QVariant(remark));
  accept();
}
