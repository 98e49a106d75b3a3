/*
 * Provides two MDI stock windows: TFm_GoodsStock lists stock per goods, and TFm_GoodsStockDetail
 * lists stock lots. Each builds a ListWindow with commands, a filter panel and report columns. A
 * query gathers the room box and text boxes into a TStockViewFilter, turns it into a statement and
 * gives that statement's SQL and values to SetQuery. Both windows query again on stock changes,
 * and their reload fills the rooms before querying. The summary queries in its constructor. The
 * detail window waits for its first show and, before the first listing, deletes unused negative
 * lots.
 */
#include "gui/stock/GoodsStock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/reports/ReportPrint.h"
#include "core/reports/StockViewReports.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/stock/StockEngine.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/Progress.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/reports/ReportProcedures.h"
#include "gui/shell/DataCombos.h"

namespace {


// The caption comes from the custom field captions when DM_Main and its custom object exist;
// otherwise the default caption for the field is used.
QString GoodsCaption(const char* column) {
  const QString field = QLatin1String(column);
  if (DM_Main && DM_Main->GoodFieldCustom()) return DM_Main->GoodFieldCustom()->Caption(field);
  return TGoodFieldCaptions::DefaultCaption(field);
}

TKtEdit* FilterEdit(QWidget* parent, const char* name) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetMaxLength(MaxSearchLength);
  edit->setMaximumWidth(140);
  return edit;
}

QComboBox* StorageCombo(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("Cbx_Storage"));
  box->setMinimumWidth(120);
  return box;
}

// Clearing first lets a reload refill the box without doubling the rooms; index 0 selects the
// first item again.
void FillStorageCombo(QComboBox* box) {
  box->clear();
  FillComboFromTable(box, StorageRooms);
  box->setCurrentIndex(0);
}

// The blank first item and an empty box mean all rooms.
qint64 ChosenStorage(const QComboBox* box) {
  // A negative index or blank text gives 0. So does item data that is missing or not positive,
  // since toLongLong of an invalid value is 0. Example: data 4 gives 4.
  if (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty()) return 0;
  const qint64 id = box->currentData().toLongLong();
  return id > 0 ? id : 0;
}

QString CurrentText(const DataGrid* grid, const char* field) { return grid->CurrentValue(QLatin1String(field)).toString(); }

void CopyCurrentGoods(const ListWindow* list) {
  // Leaves the clipboard unchanged when the list has no records.
  if (!list->HasRecords()) return;
  const DataGrid* grid = list->Grid();
  const GridColumn* name = grid->Column(QStringLiteral("GoodsName"));
  // The name goes into the copied text only when the GoodsName column exists and is visible.
  const bool withName = name && name->Visible();
  QGuiApplication::clipboard()->setText(GoodsClipboardText(CurrentText(grid, "GoodsName"), CurrentText(grid, "GoodCode"),
                                                           CurrentText(grid, "Spec"), CurrentText(grid, "Model"), withName));
}

void PrintWithReport(Report report, const DataGrid* grid) {
  // The grid's model is added as the "List" pipeline only when one exists; the report is still
  // shown without it.
  if (grid->Model()) report.Data().Add(std::make_shared<ModelPipeline>(QStringLiteral("List"), grid->Model()));
  PrintReportToScreen(report);
}

// Enter in a filter box clicks "查询(&F)" (the edit leaves Enter to its window).
class EnterClicks : public QObject {
 public:
  // Parenting to the button deletes the filter together with the button.
  EnterClicks(QPushButton* button) : QObject(button), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Both Return and keypad Enter click the button, and returning true consumes the key so the
      // edit never sees it.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        button_->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPushButton* button_;
};

// The filter panel: the room list, the boxes, "查询(&F)"; Enter in a box queries.
QWidget* FilterPanel(QWidget* owner, QComboBox* storage, const std::vector<std::pair<TKtEdit*, QString>>& boxes,
                     QPushButton* query) {
  auto* panel = new QWidget(owner);
  panel->setObjectName(QStringLiteral("Panel1"));
  // One filter object serves every box in the panel.
  auto* enter = new EnterClicks(query);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(new QLabel(QStringLiteral("仓库名称"), panel));
  row->addWidget(storage);
  for (const auto& [edit, caption] : boxes) {
    row->addSpacing(10);
    row->addWidget(new QLabel(caption, panel));
    row->addWidget(edit);
    edit->installEventFilter(enter);
  }
  row->addSpacing(10);
  row->addWidget(query);
  row->addStretch(1);
  return panel;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFm_GoodsStock

TFm_GoodsStock::TFm_GoodsStock(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_GoodsStock"));
  setWindowTitle(QStringLiteral("库存汇总"));
  list_ = new ListWindow(this, QStringLiteral("GoodsID"));

  list_->AddCommand(QStringLiteral("TB_Detail"), QStringLiteral("详细(&D)"), [this] { ShowDetail(); });
  list_->AddCommand(QStringLiteral("TB_StockChange"), QStringLiteral("出入库明细"), [this] { ShowStockChange(); });
  showZero_ = list_->AddCommand(QStringLiteral("TB_ShowZero"), QStringLiteral("显示库存为0的记录"));
  showZero_->setCheckable(true);
  // Any stored value other than "0" checks the action, an empty or missing one included.
  showZero_->setChecked(IniRead(IniKeys::ShowStyle) != QLatin1String("0"));
  // Toggling saves the choice under the same key before querying again, so the next window starts
  // with it.
  connect(showZero_, &QAction::triggered, this, [this](bool on) {
    RunGuarded([this, on] {
      IniWrite(IniKeys::ShowStyle, on ? QStringLiteral("1") : QStringLiteral("0"));
      QueryStock();
    });
  });
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral(" 导出(&E) "), [this] { ExportStock(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintStock(); });
  list_->AddCommand(QStringLiteral("TB_Design"), QStringLiteral("报表设计"), [] {
    // The designer opens only when its procedure is registered; otherwise the command does
    // nothing.
    if (const auto design = ShowProcedureOf(ShowReportDesignProc)) design(GoodsStockReportFamily, 1);
  });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->AddCommand(QStringLiteral("N_Detail"), QStringLiteral("查看库存变化明细"), [this] { ShowDetail(); });
  list_->AddCommand(QStringLiteral("N_Print"), QStringLiteral("打印"), [this] { PrintStock(); });
  list_->AddCommand(QStringLiteral("N_CopyGoods"), QStringLiteral("复制商品信息"), [this] { CopyGoodsText(); });
  list_->AddCommand(QStringLiteral("N_RecalcGoods"), QStringLiteral("重新计算该商品库存"), [this] { RecalcCurrentGoods(); });
  list_->AddCommand(QStringLiteral("N_RecalcAll"), QStringLiteral("重新计算所有商品库存"), [this] { RecalcEveryGoods(); });
  // Ties each command that calls a show procedure to that procedure's name.
  list_->NeedsProcedure(QStringLiteral("TB_Detail"), StockDetailProc.name);
  list_->NeedsProcedure(QStringLiteral("N_Detail"), StockDetailProc.name);
  list_->NeedsProcedure(QStringLiteral("TB_StockChange"), GoodsStockChangeProc.name);
  list_->NeedsProcedure(QStringLiteral("TB_Design"), ShowReportDesignProc.name);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Detail", "TB_StockChange", "-", "TB_ShowZero", "-",
                                                                  "TB_Export", "TB_Print", "TB_Design", "-", "TB_Exit"});
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"),
                                {"N_Detail", "N_Print", "N_CopyGoods", "-", "N_RecalcGoods", "N_RecalcAll"});

  cbxStorage_ = StorageCombo(this);
  edtGoodsName_ = FilterEdit(this, "Edt_GoodsName");
  edtGoodCode_ = FilterEdit(this, "Edt_GoodCode");
  btnQuery_ = new QPushButton(QStringLiteral("查询(&F)"), this);
  btnQuery_->setObjectName(QStringLiteral("Btn_Query"));
  connect(btnQuery_, &QPushButton::clicked, this, [this] { RunGuarded([this] { QueryStock(); }); });
  // Captions come from GoodsCaption, so the labels follow any custom goods field names.
  QWidget* filters = FilterPanel(this, cbxStorage_, {{edtGoodsName_, GoodsCaption("GoodsName")},
                                                     {edtGoodCode_, GoodsCaption("GoodCode")}},
                                 btnQuery_);

  DataGrid* grid = list_->Grid();
  AddReportColumns(grid, GoodsStockColumns());
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  // The summary sums every lot: it runs once per listing, and scrolling, sorting and the footer
  // read its result.
  list_->Model()->SetAggregateOnce(true);
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsStock"));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { ShowDetail(); }); });

  // A stock change anywhere makes this list query again.
  list_->RequeryOnChanges(ChangeKind::Stock);
  // Rooms are refilled before the query, so the query sees the room box after its reset to the
  // first item.
  list_->SetReload([this] {
    FillStorages();
    QueryStock();
  });
  connect(list_, &ListWindow::FirstShown, this, [this] {
    ApplyUserOne();
    // Repeats the user check when the window is first shown, and maximizes it when it sits in an
    // MDI subwindow.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  // The summary lists stock at once, before the window is shown, with the recalc commands already
  // hidden or shown.
  FillStorages();
  ApplyUserOne();
  QueryStock();
}

DataGrid* TFm_GoodsStock::Grid() const { return list_->Grid(); }

void TFm_GoodsStock::FillStorages() { FillStorageCombo(cbxStorage_); }

void TFm_GoodsStock::ApplyUserOne() {
  // Rebuilding stock is for user 1 only; the commands check it again.
  const bool userOne = IsUserOne();
  // Both names are looked up as commands, so both must stay among the commands added above.
  for (const char* name : {"N_RecalcGoods", "N_RecalcAll"}) list_->Command(QLatin1String(name))->setVisible(userOne);
}

qint64 TFm_GoodsStock::SelectedStorageID() const { return ChosenStorage(cbxStorage_); }

TStockViewFilter TFm_GoodsStock::Filter() const {
  TStockViewFilter filter;
  filter.storageId = SelectedStorageID();
  filter.goodsName = edtGoodsName_->Text();
  filter.goodCode = edtGoodCode_->Text();
  filter.showZero = showZero_->isChecked();
  return filter;
}

void TFm_GoodsStock::QueryStock() {
  // The room name is given only when a real room is chosen; with all rooms it is empty.
  const QString room = SelectedStorageID() > 0 ? cbxStorage_->currentText() : QString();
  const TStockViewStatement statement = GoodsStockStatement(Filter(), room);
  // The wait cursor covers only the query and ends with this scope.
  WaitCursor wait;
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_GoodsStock::ShowDetail() {
  if (!list_->HasRecords()) return;
  if (const auto show = ShowProcedureOf(StockDetailProc)) show(CurrentGoodsID());
}

void TFm_GoodsStock::ShowStockChange() {
  if (!list_->HasRecords()) return;
  // Passes the chosen room (0 for all), the current goods id and name, and this window.
  if (const auto show = ShowProcedureOf(GoodsStockChangeProc))
    show(SelectedStorageID(), CurrentGoodsID(), CurrentGoodsName(), this);
}

void TFm_GoodsStock::ExportStock() { list_->Export(GoodsStockColumns().ExportColumns(), QStringLiteral("库存汇总")); }

void TFm_GoodsStock::PrintStock() {
  const QString room = SelectedStorageID() > 0 ? cbxStorage_->currentText() : QString();
  PrintWithReport(GoodsStockReport(room), Grid());
}

void TFm_GoodsStock::CopyGoodsText() { CopyCurrentGoods(list_); }

void TFm_GoodsStock::RecalcCurrentGoods() {
  if (!list_->HasRecords()) return;
  // The id is read before the recalculation, so the same goods can be located after the list
  // reloads.
  const qint64 goodsId = CurrentGoodsID();
  {
    WaitCursor wait;
    TProgressScope progress(0, QStringLiteral("重新计算该商品库存"), QStringLiteral("正在重新计算库存..."));
    RecalcGoodsStockCommand(*DM_Main->StockEngine(), goodsId);
  }
  // Reloads at once so the recalculated stock shows, then makes the same goods current again.
  list_->FlushRequery();
  list_->Locate(static_cast<int>(goodsId));
}

void TFm_GoodsStock::RecalcEveryGoods() {
  WaitCursor wait;
  TProgressScope progress(0, QStringLiteral("重新计算所有商品库存"), QStringLiteral("正在重新计算库存..."));
  TPaintPump pump;
  // The callback pumps painting while every goods is recalculated, so the progress keeps updating.
  RecalcEveryGoodsStockCommand(*DM_Main->StockEngine(), [&pump] { pump.Pump(); });
}

// Moves the current record one step back, and the next line one step on; each returns
// MoveCurrent's result.
bool TFm_GoodsStock::Prev() { return list_->MoveCurrent(-1); }
bool TFm_GoodsStock::Next() { return list_->MoveCurrent(1); }
// Reads the current row's GoodsID; a missing or non-numeric value gives 0.
qint64 TFm_GoodsStock::CurrentGoodsID() const { return Grid()->CurrentValue(QStringLiteral("GoodsID")).toLongLong(); }
QString TFm_GoodsStock::CurrentGoodsName() const { return Grid()->CurrentValue(QStringLiteral("GoodsName")).toString(); }

// ---------------------------------------------------------------------------------------------
// TFm_GoodsStockDetail

TFm_GoodsStockDetail::TFm_GoodsStockDetail(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_GoodsStockDetail"));
  setWindowTitle(QStringLiteral("库存明细"));
  list_ = new ListWindow(this, QStringLiteral("DetailID"));

  showZero_ = list_->AddCommand(QStringLiteral("TB_ShowZero"), QStringLiteral("显示剩余数量为0的记录"));
  showZero_->setCheckable(true);
  showZero_->setChecked(true);  // not stored: pressed each time the window opens
  // Toggling only queries again; unlike the summary, nothing is written to the settings.
  connect(showZero_, &QAction::triggered, this, [this] { RunGuarded([this] { QueryLots(); }); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintLots(); });
  list_->AddCommand(QStringLiteral("TB_Design"), QStringLiteral("报表设计(&D)"), [] {
    if (const auto design = ShowProcedureOf(ShowReportDesignProc)) design(StockLotsReportFamily, 1);
  });
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出(&E)"), [this] { ExportLots(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->AddCommand(QStringLiteral("N_Print"), QStringLiteral("打印(&P)"), [this] { PrintLots(); });
  list_->AddCommand(QStringLiteral("N_CopyGoods"), QStringLiteral("复制商品信息"), [this] { CopyGoodsText(); });
  list_->NeedsProcedure(QStringLiteral("TB_Design"), ShowReportDesignProc.name);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {"TB_ShowZero", "-", "TB_Print", "TB_Design", "TB_Export", "-", "TB_Exit"});
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Print", "N_CopyGoods"});

  cbxStorage_ = StorageCombo(this);
  edtGoodsName_ = FilterEdit(this, "Edt_GoodsName");
  edtGoodCode_ = FilterEdit(this, "Edt_GoodCode");
  edtSpec_ = FilterEdit(this, "Edt_Spec");
  btnQuery_ = new QPushButton(QStringLiteral("查询(&F)"), this);
  btnQuery_->setObjectName(QStringLiteral("Btn_Query"));
  connect(btnQuery_, &QPushButton::clicked, this, [this] { RunGuarded([this] { QueryLots(); }); });
  QWidget* filters = FilterPanel(this, cbxStorage_,
                                 {{edtGoodsName_, GoodsCaption("GoodsName")},
                                  {edtGoodCode_, GoodsCaption("GoodCode")},
                                  {edtSpec_, GoodsCaption("Spec")}},
                                 btnQuery_);

  DataGrid* grid = list_->Grid();
  AddReportColumns(grid, StockLotsColumns());
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  // No aggregate-once setting is made here, so the lots footer uses the model's default.
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsStockDetail"));
  // On first show the window is only maximized; there are no user-restricted commands to check.
  connect(list_, &ListWindow::FirstShown, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->SetReload([this] {
    FillStorages();
    QueryLots();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  FillStorages();
  // The constructor deletes empty lots but does not query; the first listing waits for showEvent.
  RunGuarded([] { DeleteEmptyLots(); });
}

DataGrid* TFm_GoodsStockDetail::Grid() const { return list_->Grid(); }

void TFm_GoodsStockDetail::FillStorages() { FillStorageCombo(cbxStorage_); }

void TFm_GoodsStockDetail::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // cleaned_ limits the cleanup and the first query to the first show; later shows, such as a
  // restore, skip them.
  if (cleaned_) return;
  cleaned_ = true;
  // Negative lots of goods that no stock-out line names any more go before the first listing.
  RunGuarded([] { DeleteUnusedNegativeLots(*DM_Main->StockEngine()); });
  QueryLots();
}

qint64 TFm_GoodsStockDetail::SelectedStorageID() const { return ChosenStorage(cbxStorage_); }

TStockViewFilter TFm_GoodsStockDetail::Filter() const {
  TStockViewFilter filter;
  filter.storageId = SelectedStorageID();
  filter.goodsName = edtGoodsName_->Text();
  filter.goodCode = edtGoodCode_->Text();
  filter.spec = edtSpec_->Text();
  filter.showZero = showZero_->isChecked();
  return filter;
}

void TFm_GoodsStockDetail::QueryLots() {
  // The lots statement takes only the filter; unlike the summary, no room name is passed.
  const TStockViewStatement statement = StockLotsStatement(Filter());
  WaitCursor wait;
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_GoodsStockDetail::ExportLots() { list_->Export(StockLotsColumns().ExportColumns(), QStringLiteral("库存明细")); }

// The lots report takes no room name; the grid's current model still becomes its data.
void TFm_GoodsStockDetail::PrintLots() { PrintWithReport(StockLotsReport(), Grid()); }

void TFm_GoodsStockDetail::CopyGoodsText() { CopyCurrentGoods(list_); }
