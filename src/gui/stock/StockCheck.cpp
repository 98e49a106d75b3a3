/*
 * The stock count's three windows, built on the shared list, editor and lot picker of
 * StockDocumentBill.cpp. The list adds its commands, grid columns and popup menu, then calls
 * Finish, which lays everything out and runs the first query. The editor adds a title, a room and
 * a read-only balance to the shared header, then calls Arrange. The lot picker adds room, name and
 * code filters, and its Query loads lots into the picker model, which the base hands to the bill
 * when confirmed.
 */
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


// ---- The list ----

TFm_StockCheck::TFm_StockCheck(QWidget* parent) : TStockDocumentList(TStockDocumentType::Count, parent) {
  // Every command calls the base Run with its action. The Add, Edit and Print commands are also
  // tied to the count's registered show procedures through NeedsProcedure.
  AddCommands({{"TB_Add", "添加(&A)", Action::Add},
               {"TB_Edit", "修改(&E)", Action::Edit},
               {"TB_Delete", "删除(&D)", Action::Delete},
               {"TB_Update", "更新库存", Action::Post},
               {"TB_Print", "打印(&P)", Action::Print},
               {"TB_Exit", "退出(&X)", Action::Exit}});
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
  // The balance column sums into the footer, which Finish makes visible.
  grid->AddColumn(QStringLiteral("Balance"), QStringLiteral("盘点盈亏"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("IsUpdate"), QStringLiteral("是否更新"), 60, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120);
  grid->AddColumn(QStringLiteral("CheckID"), QStringLiteral("CheckID")).SetVisible(false);
  grid->SetUserPopupMenu(list_->MakeMenu(QStringLiteral("PopupMenu1"), {"TB_Add", "TB_Edit", "TB_Delete", "TB_Update"}));
  // Finish must come after the commands and columns are in place: it builds the layout around the
  // toolbar and grid and runs the first list query.
  Finish(bar);
}

// Delete and update are enabled only for a real row (id > 0) whose IsUpdate is not 1. For example,
// an applied count with IsUpdate 1 has both disabled, while the other commands keep their state.
void TFm_StockCheck::UpdateCommands() {
  const int id = list_->CurrentKey();
  const bool open = id > 0 && !IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsUpdate")));
  list_->EnableCommands({"TB_Delete", "TB_Update"}, open);
}

// ---- The editor ----

TFm_StockCheckBill::TFm_StockCheckBill(int checkId, QWidget* parent)
    : TStockDocumentBill(TStockDocumentType::Count, checkId, parent) {
  // The title is limited to 100 characters.
  edtTitle_ = TextBox(headerPanel_, "Edt_Title", 100);
  cbxStorage_ = new TKtComboBox(headerPanel_);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Storage"));
  FillRoomItems(cbxStorage_, true);
  // The title and the room take the first two header slots, row 1 columns 0 and 1; MakeHeader adds
  // the shared boxes after them.
  MakeHeader(QStringLiteral("盘点单"), {"盘点标题", edtTitle_, "Title", FieldKind::Text},
             {"盘点仓库", cbxStorage_, "StorageID", FieldKind::Item});
  edtBalance_ = new TStyleEdit(headerPanel_);
  edtBalance_->setObjectName(QStringLiteral("Edt_Balance"));
  edtBalance_->setReadOnly(true);
  // MakeHeader's seven boxes end at row 3 column 0, and the creator label takes row 3 column 1, so
  // the balance takes the last free slot, row 3 column 2.
  PlaceInHeader(3, 2, QStringLiteral("盘盈盘亏"), edtBalance_);
  // The balance is bound as a number so that LinesChanged can show it through the binder; the box
  // itself is read-only.
  binder_.Bind(QStringLiteral("Balance"), FieldKind::Number, edtBalance_, QStringLiteral("盘盈盘亏"));
  // There are no own line commands, so only the shared select and delete buttons sit beside the
  // grid.
  Arrange({});
}

// Called by the base after every change to the lines, so the header always shows the document's
// current total gain or loss.
void TFm_StockCheckBill::LinesChanged() { binder_.ShowValue(QStringLiteral("Balance"), document_.Balance()); }

void TFm_StockCheckBill::ShowLotPicker(int room) {
  // The picker runs modally; ticked lots reach the bill through HandOver and AddLines before exec
  // returns.
  TFm_SelectStockRecord picker(*this, room, this);
  picker.exec();
}

// ---- The lot picker ----

TFm_SelectStockRecord::TFm_SelectStockRecord(TFm_StockCheckBill& bill, int storageId, QWidget* parent)
    : TLotPicker(bill, "Fm_SelectStockRecord", "选择库存记录", parent) {
  cbxStorage_ = new QComboBox(this);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Sotrage"));
  cbxStorage_->setMinimumWidth(120);
  FillComboFromTable(cbxStorage_, StorageRooms);
  // With a room given, the picker is locked to that room. The room is looked up by its id as a
  // string, and if it is not found the index becomes -1, which Query treats as all rooms.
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
  QPushButton* query = MakeQueryButton();
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("仓库"), this));
  filters->addWidget(cbxStorage_);
  filters->addWidget(new QLabel(QStringLiteral("商品名称"), this));
  filters->addWidget(edtName_, 1);
  filters->addWidget(new QLabel(QStringLiteral("商品编码"), this));
  filters->addWidget(edtCode_, 1);
  filters->addWidget(query);
  Arrange(filters);
}

void TFm_SelectStockRecord::Query() {
  const QString name = SearchText(edtName_->Text()).trimmed();
  const QString code = SearchText(edtCode_->Text()).trimmed();
  // The first name or code that is too long stops the query with a warning.
  if (!WordsFit({name, code})) return;
  // No room chosen (or the blank first item): every room.
  const qint64 room = cbxStorage_->currentIndex() < 0 ? 0 : cbxStorage_->currentData().toLongLong();
  // Negative room ids are mapped to 0 as well. The lots already held by the bill are passed to the
  // statement together with the filters.
  LoadPickerLots(StockCheckLotStatement(room > 0 ? room : 0, name, code, bill_.LinesLots()), *lots_);
}
