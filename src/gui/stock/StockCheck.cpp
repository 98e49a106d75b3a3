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

TFm_StockCheck::TFm_StockCheck(QWidget* parent) : TStockDocumentList(TStockDocumentType::Count, parent) {
  setObjectName(QStringLiteral("Fm_StockCheck"));
  setWindowTitle(QStringLiteral("库存盘点"));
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
  grid->SetUserPopupMenu(list_->MakeMenu(QStringLiteral("PopupMenu1"), {"TB_Add", "TB_Edit", "TB_Delete", "TB_Update"}));
  Finish(bar, QStringLiteral("入库记录可先保存暂不执行出库操作,记录入库后将不能再做任何修改"));
}

void TFm_StockCheck::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool open = id > 0 && !IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsUpdate")));
  list_->EnableCommands({"TB_Delete", "TB_Update"}, open);
}

void TFm_StockCheck::DeleteCheck() { DeleteDocument(QStringLiteral("您确信要删除此盘点单吗?")); }

void TFm_StockCheck::ApplyCheck() { PostDocument(QStringLiteral("您确信要更新库存吗?数据更新后将不能再修改")); }

// ---- The editor ----

TFm_StockCheckBill::TFm_StockCheckBill(int checkId, QWidget* parent)
    : TStockDocumentBill(TStockDocumentType::Count, checkId, parent) {
  edtTitle_ = TextBox(headerPanel_, "Edt_Title", 100);
  cbxStorage_ = new TKtComboBox(headerPanel_);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Storage"));
  FillRoomItems(cbxStorage_, true);
  MakeHeader(QStringLiteral("盘点单"), {"盘点标题", edtTitle_, "Title", FieldKind::Text},
             {"盘点仓库", cbxStorage_, "StorageID", FieldKind::Item});
  edtBalance_ = new TStyleEdit(headerPanel_);
  edtBalance_->setObjectName(QStringLiteral("Edt_Balance"));
  edtBalance_->setReadOnly(true);
  PlaceInHeader(3, 2, QStringLiteral("盘盈盘亏"), edtBalance_);
  binder_.Bind(QStringLiteral("Balance"), FieldKind::Number, edtBalance_, QStringLiteral("盘盈盘亏"));
  Arrange({});
}

void TFm_StockCheckBill::LinesChanged() { binder_.ShowValue(QStringLiteral("Balance"), document_.Balance()); }

void TFm_StockCheckBill::PickLots() {
  if (!editable_) return;
  const QString room = binder_.Text(QStringLiteral("StorageID"));
  if (room.isEmpty()) {
    ShowInfo(QStringLiteral("请先选择盘点仓库!"));
    return;
  }
  ShowSelectStockRecord(*this, room.toInt());
  LinesChanged();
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
  bill_.AddLines(*lots_, PickedLotRows(*lots_));
  accept();
}
