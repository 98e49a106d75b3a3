/*
 * Implements the initial-stock list window and its record editor. The list pairs each toolbar
 * button with a popup item that runs the same action, filters by room, goods name and code, and
 * queries again on bill and stock changes. Adding, editing and importing go through registered
 * show procedures; AddStockInit and EditStockInit match the add and edit signatures and return the
 * saved id, which the list then moves to. Deleting, posting and cancelling loop over the chosen
 * rows through the stock document service, then query again. The editor opens or starts a
 * TStockDocument and binds its header fields to widgets; Save checks the goods and the room before
 * it reads and stores them.
 */
#include "gui/stock/StockInit.h"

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
#include "core/base/Common.h"
#include "core/controls/ExcelImport.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/StyleEdit.h"
#include "gui/shell/DataCombos.h"
#include "gui/stock/StockDocumentBill.h"
#include "gui/stock/StockProcedures.h"

// Runs the editor modally over the active window. It returns savedId_, which Save sets only after
// a successful store, so closing the editor without saving gives 0.
int AddStockInit() {
  TFm_StockInitEdit editor(0, QApplication::activeWindow());
  editor.exec();
  return editor.SavedId();
}

// Same as AddStockInit but opens the stored record; the result is the document's id after a save,
// or 0 when the editor was closed without one.
int EditStockInit(int initId) {
  TFm_StockInitEdit editor(initId, QApplication::activeWindow());
  editor.exec();
  return editor.SavedId();
}

// ---- The list ----

TFM_StockInit::TFM_StockInit(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FM_StockInit"));
  setWindowTitle(QStringLiteral("库存初始化"));
  list_ = new ListWindow(this, QStringLiteral("InitID"));
  // Registers one run function under two command names, a toolbar one and a popup-menu one, so the
  // button and the menu item always do the same thing; only their captions differ.
  const auto both = [this](const char* tool, const char* item, const QString& toolCaption, const QString& itemCaption,
                           const std::function<void()>& run) {
    list_->AddCommand(QString::fromLatin1(tool), toolCaption, run);
    list_->AddCommand(QString::fromLatin1(item), itemCaption, run);
  };
  both("TB_Add", "N_Add", QStringLiteral(" 添加(&A) "), QStringLiteral("添加"), [this] { AddInit(); });
  both("TB_Delete", "N_Delete", QStringLiteral("删除(&D)"), QStringLiteral("删除"), [this] { DeleteRecords(); });
  both("TB_Edit", "N_Edit", QStringLiteral("修改(&E)"), QStringLiteral("修改"), [this] { EditInit(); });
  both("TB_Import", "N_Import", QStringLiteral("导入"), QStringLiteral("导入"), [this] { Import(); });
  both("TB_Post", "N_Post", QStringLiteral("更新(&I)"), QStringLiteral("更新"), [this] { PostRecords(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->AddCommand(QStringLiteral("N_Cancel"), QStringLiteral("取消更新"), [this] { CancelRecords(); });
  // Only the add, edit and import pairs are tied to procedure names. Delete, post and cancel call
  // the document service directly and depend on no registration.
  for (const char* name : {"TB_Add", "N_Add"}) list_->NeedsProcedure(QString::fromLatin1(name), AddStockInitProcedure.name);
  for (const char* name : {"TB_Edit", "N_Edit"}) list_->NeedsProcedure(QString::fromLatin1(name), EditStockInitProcedure.name);
  for (const char* name : {"TB_Import", "N_Import"})
    list_->NeedsProcedure(QString::fromLatin1(name), StockMapFieldProcedure.name);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {"TB_Add", "TB_Delete", "TB_Edit", "-", "TB_Import", "TB_Post", "-", "TB_Exit"});
  menu_ = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Add", "N_Delete", "N_Edit", "N_Import", "N_Post", "N_Cancel"});
  // Recomputes the command states just before the popup opens, so its items match the current row
  // at that moment.
  connect(menu_, &QMenu::aboutToShow, this, [this] { CurrentChanged(); });

  auto* filters = new QWidget(this);
  filters->setObjectName(QStringLiteral("Panel1"));
  cbxStorage_ = new QComboBox(filters);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Storage"));
  cbxStorage_->setMinimumWidth(120);
  edtName_ = new TKtEdit(filters);
  edtName_->setObjectName(QStringLiteral("Edt_GoodsName"));
  edtName_->SetMaxLength(MaxSearchLength);
  edtCode_ = new TKtEdit(filters);
  edtCode_->setObjectName(QStringLiteral("Edt_GoodCode"));
  edtCode_->SetMaxLength(MaxSearchLength);
  auto* query = new QPushButton(QStringLiteral("查询(&F)"), filters);
  query->setObjectName(QStringLiteral("Btn_Query"));
  connect(query, &QPushButton::clicked, this, [this] { RunGuarded([this] { QueryInit(); }); });
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(new QLabel(QStringLiteral("仓库名称"), filters));
  row->addWidget(cbxStorage_);
  row->addWidget(new QLabel(QStringLiteral("商品名称"), filters));
  row->addWidget(edtName_);
  row->addWidget(new QLabel(QStringLiteral("商品编码"), filters));
  row->addWidget(edtCode_);
  row->addWidget(query);
  row->addStretch(1);

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("InitDate"), QStringLiteral("添加日期"), 80);
  AddReportColumns(grid, {GoodsColumns(GoodsLineWidths(140))});
  grid->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Cost"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在库房"), 80);
  grid->AddColumn(QStringLiteral("IsImport"), QStringLiteral("是否更新"), 60, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("InitID"), QStringLiteral("InitID")).SetVisible(false);
  grid->SetFooterVisible(true);
  grid->SetMultiSelect(true);
  // Rows whose IsImport value is one are drawn in the posted colours.
  grid->SetRowColors([](const GridDataModel& model, int row) { return PostedRowColors(model, row, "IsImport"); });
  grid->SetUserPopupMenu(menu_);
  list_->UseLayoutFile(QStringLiteral("FM_StockInit"));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditInit(); }); });
  connect(grid, &DataGrid::CurrentRecordChanged, this, [this] { RunGuarded([this] { CurrentChanged(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  // Bill and stock change notifications both trigger a fresh query. The reload refills the room
  // box before querying, so rooms added elsewhere appear in the filter.
  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->SetReload([this] {
    FillStorages();
    QueryInit();
  });
  // Once the window is visible, the command states are recomputed.
  connect(list_, &ListWindow::FirstShown, this, [this] { CurrentChanged(); });
  FillStorages();
  QueryInit();
}

void TFM_StockInit::FillStorages() {
  // Clears the box first so repeated reloads do not duplicate the rooms, then selects the first
  // item.
  cbxStorage_->clear();
  FillComboFromTable(cbxStorage_, StorageRooms);
  cbxStorage_->setCurrentIndex(0);
}

void TFM_StockInit::QueryInit() {
  // Each text goes through SearchText and then SearchLimitMessage. The first non-empty message is
  // shown as a warning, and the list keeps its previous query.
  const QString name = SearchText(edtName_->Text());
  const QString code = SearchText(edtCode_->Text());
  for (const QString& text : {name, code}) {
    const QString tooMuch = SearchLimitMessage(text);
    if (!tooMuch.isEmpty()) {
      ShowWarning(tooMuch);
      return;
    }
  }
  // With no selection (index -1) the room is 0. A stored value of 0 or less is also passed as 0,
  // while a room id of 5 is passed as 5.
  const qint64 room = cbxStorage_->currentIndex() < 0 ? 0 : cbxStorage_->currentData().toLongLong();
  const SqlStatement statement = StockInitListStatement(room > 0 ? room : 0, name, code);
  // The statement's SQL and bound values replace the list's query. The command states follow
  // because the current row may have changed.
  list_->SetQuery(statement.sql, statement.values);
  CurrentChanged();
}

void TFM_StockInit::CurrentChanged() {
  // Edit, delete and post are enabled only when a current row exists and it is not posted
  // (IsImport is not one). Cancel is visible only for user one and is enabled whenever the list
  // has rows, whether or not they are posted.
  const bool open = list_->HasRecords() && !IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsImport")));
  list_->EnableCommands({"TB_Post", "TB_Delete", "TB_Edit", "N_Post", "N_Delete", "N_Edit"}, open);
  list_->Command(QStringLiteral("N_Cancel"))->setVisible(IsUserOne());
  list_->EnableCommands({"N_Cancel"}, list_->HasRecords() && IsUserOne());
}

void TFM_StockInit::AddInit() {
  // With no registered add procedure nothing happens. The requery runs even after a cancelled add,
  // but the cursor moves only to a positive id, because 0 means nothing was saved.
  const auto add = ShowProcedureOf(AddStockInitProcedure);
  if (!add) return;
  const int id = add();
  list_->FlushRequery();
  if (id > 0) list_->Locate(id);
}

void TFM_StockInit::EditInit() {
  // Posted rows and multi-row selections are refused with a message. With one row or none
  // selected, the current key is used, and an id of 0 or less or a missing procedure stops
  // silently.
  if (!list_->HasRecords()) return;
  if (IsOne(list_->Grid()->CurrentValue(QStringLiteral("IsImport")))) {
    ShowInfo(QStringLiteral("已更新记录,不能再修改!"));
    return;
  }
  if (list_->Grid()->SelectedRecords().size() > 1) {
    ShowWarning(QStringLiteral("请选择单条记录进行修改!"));
    return;
  }
  const int id = list_->CurrentKey();
  const auto edit = ShowProcedureOf(EditStockInitProcedure);
  if (id <= 0 || !edit) return;
  edit(id);
  // The list queries again and moves to the same id even when the editor was cancelled, so the
  // cursor stays on the edited row.
  list_->FlushRequery();
  list_->Locate(id);
}

namespace {

// The selected records (the current one when none is), with their posted flag.
QVector<QPair<int, bool>> ChosenRecords(const ListWindow& list) {
  QVector<QPair<int, bool>> records;
  const GridDataModel* model = list.Records();
  // Each row from SelectedOrCurrentRows gives its InitID as an int and whether IsImport is one, in
  // the order the rows are returned.
  for (const int row : list.SelectedOrCurrentRows())
    records.append({model->Value(row, QStringLiteral("InitID")).toInt(), IsOne(model->Value(row, QStringLiteral("IsImport")))});
  return records;
}

}  // namespace

void TFM_StockInit::DeleteRecords() {
  // A single confirmation covers every chosen row. Posted rows are skipped without a message, and
  // the first failed delete ends the loop; deletes done before it stay.
  if (!list_->HasRecords() || !Confirm(QStringLiteral("您确信要删除此记录吗"))) return;
  TStockDocuments* docs = DM_Main->StockDocuments();
  for (const auto& [id, posted] : ChosenRecords(*list_))
    if (!posted && !RunGuarded([docs, id = id] { docs->DeleteStockInit(id); })) break;
  list_->FlushRequery();
}

void TFM_StockInit::PostRecords() {
  if (!list_->HasRecords() || !Confirm(QStringLiteral("您确认要更新到库存吗?记录更新后,将不能再修改或删除"))) return;
  TStockDocuments* docs = DM_Main->StockDocuments();
  // last holds the id of the last record posted, so the cursor lands on it after the requery. For
  // example, with chosen ids 7 (posted), 9 and 12, ids 9 and 12 are posted and the cursor goes to
  // 12; if 12 fails, it goes to 9. If nothing is posted, last stays 0 and the cursor is not moved.
  int last = 0;
  for (const auto& [id, posted] : ChosenRecords(*list_)) {
    if (posted) continue;
    if (!RunGuarded([docs, id = id] { docs->PostStockInit(id); })) break;
    last = id;
  }
  list_->FlushRequery();
  if (last > 0) list_->Locate(last);
}

void TFM_StockInit::CancelRecords() {
  // The user-one check is repeated here because the method is public and can be reached without
  // the menu item. Every chosen record is cancelled in turn, and the first failure stops the loop.
  if (!IsUserOne() || !list_->HasRecords() ||
      !Confirm(QStringLiteral("您确认要取消更新吗?记录取消更新后,将会引起库存变化")))
    return;
  TStockDocuments* docs = DM_Main->StockDocuments();
  int last = 0;
  for (const auto& [id, posted] : ChosenRecords(*list_)) {
    if (!RunGuarded([docs, id = id] { docs->CancelStockInit(id); })) break;
    last = id;
  }
  list_->FlushRequery();
  if (last > 0) list_->Locate(last);
}

void TFM_StockInit::Import() {
  // The procedure is checked before the file dialog, so no file is asked for when importing is
  // unavailable. An empty file name, meaning the dialog was cancelled, ends the import without a
  // requery.
  const auto import = ShowProcedureOf(StockMapFieldProcedure);
  if (!import) return;
  const QString file = ChooseWorkbookFile(QStringLiteral("导入"), {QStringLiteral("Excel文件(*.xlsx *.xls)")});
  if (file.isEmpty()) return;
  import(file);
  list_->FlushRequery();
}

// ---- The record editor ----

TFm_StockInitEdit::TFm_StockInitEdit(int initId, QWidget* parent)
    : QDialog(parent), document_(TStockDocumentType::InitialStock, DM_Main->StockDocuments()) {
  setObjectName(QStringLiteral("Fm_StockInitEdit"));
  setWindowTitle(QStringLiteral("库存初始化信息编辑"));
  // A positive id opens the stored record; 0 or a negative id starts a new one.
  if (initId > 0)
    document_.Open(initId);
  else
    document_.StartNew();

  // Rows of the grid form: row 0 holds the goods name with the picker button, rows 1 to 3 the
  // read-only code, spec and model, and rows 4 to 7 the room, amount, price and remark, counted
  // with line.
  auto* form = new QGridLayout;
  edtGoodsName_ = TextBox(this, "Edt_GoodsName", 120);
  edtGoodsName_->setReadOnly(true);
  btnGoods_ = new QPushButton(QStringLiteral("…"), this);
  btnGoods_->setObjectName(QStringLiteral("Btn_SelectGoods"));
  btnGoods_->setToolTip(QStringLiteral("选择商品"));
  // Without auto-default, the picker does not become the default button when it has focus, so
  // Enter does not open the picker.
  btnGoods_->setAutoDefault(false);
  btnGoods_->setFixedWidth(28);
  connect(btnGoods_, &QPushButton::clicked, this, [this] { RunGuarded([this] { ChooseGoods(); }); });
  auto* goodsRow = new QHBoxLayout;
  goodsRow->addWidget(edtGoodsName_, 1);
  goodsRow->addWidget(btnGoods_);
  form->addWidget(new QLabel(QStringLiteral("商品名称"), this), 0, 0);
  form->addLayout(goodsRow, 0, 1);
  edtGoodCode_ = TextBox(this, "Edt_GoodCode", 50);
  edtSpec_ = TextBox(this, "Edt_Spec", 120);
  edtModel_ = TextBox(this, "Edt_Model", 120);
  int line = 1;
  for (const auto& [label, edit] : {std::pair{"商品编码", edtGoodCode_}, std::pair{"规格", edtSpec_}, std::pair{"型号", edtModel_}}) {
    edit->setReadOnly(true);
    form->addWidget(new QLabel(QString::fromUtf8(label), this), line, 0);
    form->addWidget(edit, line++, 1);
  }
  cbxStorage_ = new TKtComboBox(this);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Storage"));
  FillRoomItems(cbxStorage_, false);
  auto* amount = new TStyleEdit(this);
  amount->setObjectName(QStringLiteral("Edt_Amount"));
  auto* price = new TStyleEdit(this);
  price->setObjectName(QStringLiteral("Edt_Price"));
  auto* remark = new TMemoEdit(this);
  remark->setObjectName(QStringLiteral("Edt_Remark"));
  remark->SetMaxLength(250);
  remark->setMaximumHeight(60);
  for (const auto& [label, edit] : {std::pair<const char*, QWidget*>{"库房", cbxStorage_}, {"数量", amount},
                                    {"单价", price}, {"备注", remark}}) {
    form->addWidget(new QLabel(QString::fromUtf8(label), this), line, 0);
    form->addWidget(edit, line++, 1);
  }
  // The captions label the fields for the binder. GoodsID has no widget and is held as binder
  // text, written only by ChooseGoods and checked by Save.
  binder_.Bind(QStringLiteral("StorageID"), FieldKind::Item, cbxStorage_, QStringLiteral("库房"));
  binder_.Bind(QStringLiteral("Amount"), FieldKind::Number, amount, QStringLiteral("数量"));
  binder_.Bind(QStringLiteral("Price"), FieldKind::Number, price, QStringLiteral("单价"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  binder_.BindText(QStringLiteral("GoodsID"), FieldKind::Integer, QStringLiteral("商品"));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // The dialog is accepted only when Save returns true; a refused save leaves it open with the
  // entries kept.
  layout->addLayout(OkCancelRow(this, [this] {
    if (Save()) accept();
  }));
  // The header values fill the widgets, then the goods texts are looked up from the stored
  // GoodsID.
  binder_.Show(document_.Header());
  ShowGoods(document_.Header().Value(QStringLiteral("GoodsID")).toInt());
}

void TFm_StockInitEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The picker button is enabled only while the single-goods procedure is registered, and this is
  // checked each time the dialog is shown.
  btnGoods_->setEnabled(static_cast<bool>(ShowProcedureOf(SelectSingleGoodProcedure)));
}

void TFm_StockInitEdit::ShowGoods(int goodsId) {
  const GoodsTexts goods = GoodsTextsOf(goodsId);
  // When the goods are not found, the four texts stay as they are.
  if (!goods.found) return;
  edtGoodsName_->setText(goods.name);
  edtGoodCode_->setText(goods.code);
  edtSpec_->setText(goods.spec);
  edtModel_->setText(goods.model);
}

void TFm_StockInitEdit::ChooseGoods() {
  const auto select = ShowProcedureOf(SelectSingleGoodProcedure);
  if (!select) return;
  const TSelectedGoods goods = select();
  // A GoodsID of -1 means the picker was left without a choice, so the previous goods and texts
  // are kept.
  if (goods.GoodsID == -1) return;
  // The id goes into the binder text, not a widget, so that Save's check and Read pick it up.
  binder_.SetText(QStringLiteral("GoodsID"), QString::number(goods.GoodsID));
  edtGoodsName_->setText(goods.GoodsName);
  edtGoodCode_->setText(goods.GoodCode);
  edtSpec_->setText(goods.Spec);
  edtModel_->setText(goods.Model);
}

bool TFm_StockInitEdit::Save() {
  // The goods and the room are asked for before a number box is read (the record refuses them too).
  if (binder_.Text(QStringLiteral("GoodsID")).isEmpty()) {
    ShowInfo(QStringLiteral("请选择商品!"));
    return false;
  }
  if (binder_.Text(QStringLiteral("StorageID")).isEmpty()) {
    ShowInfo(QStringLiteral("请选择库房!"));
    return false;
  }
  // A failed read keeps the dialog open. On success the document is stored and its id kept for
  // SavedId.
  if (!binder_.Read(document_.Header())) return false;
  document_.Save();
  savedId_ = document_.Id();
  return true;
}
