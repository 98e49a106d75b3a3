/*
 * Report views over production and handler figures; each reads rows once per search and writes
 * nothing. Each window class sets up its filters and columns in its constructor and overrides
 * Search to fill the grid. The handler summary stores the period of its last search in
 * searchedFrom_ and searchedTo_, so the two dialogs it opens through registered show procedures
 * use the period its rows came from. The handler detail dialog builds its own ListWindow and loads
 * its rows once, in its constructor.
 */
#include "gui/reports/ProductionReportWindows.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ProductionReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/reports/CustomerTypeCol.h"


// ---- 生产汇总表 ----

TFm_ReportProduceCol::TFm_ReportProduceCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportProduceCol"), QStringLiteral("生产汇总表"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  UseColumns(ProductionReportColumns(ProductionReport::ProduceCol));
  UseLinesGrid(ProductionReportColumns(ProductionReport::ProduceDetail), QStringLiteral("生产明细"));
}

void TFm_ReportProduceCol::Search() {
  // The dates are kept first, so LoadLines uses the searched period rather than whatever the boxes
  // show when a row is picked.
  KeepDates();
  ShowRecords(ProduceColRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

void TFm_ReportProduceCol::LoadLines(int row) {
  // The lines are chosen by the row's GoodsID, read with toInt, over the kept period.
  ShowLines(ProduceColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportProduceCol::PrintLayout() const {
  return ProductionReportPrintSpec(ProductionReport::ProduceCol, PeriodText());
}

// ---- 生产明细表 ----

TFm_ReportProduceDetail::TFm_ReportProduceDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportProduceDetail"), QStringLiteral("生产明细表"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  UseColumns(ProductionReportColumns(ProductionReport::ProduceDetail), false, false);
}

void TFm_ReportProduceDetail::Search() {
  // The goods name goes to ProduceDetailRows as typed, and that includes empty text.
  ShowRecords(ProduceDetailRows(PeriodBegin()->Date(), PeriodEnd()->Date(), edtGoodsName_->Text()));
}

ListReportSpec TFm_ReportProduceDetail::PrintLayout() const {
  return ProductionReportPrintSpec(ProductionReport::ProduceDetail, PeriodText());
}

QString TFm_ReportProduceDetail::ExportTitle() const { return QStringLiteral("生产明细"); }

// ---- 按经办人汇总 ----

TFm_RptManagerCol::TFm_RptManagerCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_RptManagerCol"), QStringLiteral("按经办人汇总"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddToolCommand(QStringLiteral("ToolButton3"), QStringLiteral("详细(&D)"), [this] { ShowDetail(); });
  AddToolCommand(QStringLiteral("ToolButton4"), QStringLiteral("分类汇总"), [this] { ShowTypeCol(); });
  List()->NeedsProcedure(QStringLiteral("ToolButton3"), ShowRptManagerDetailProc.Key());
  List()->NeedsProcedure(QStringLiteral("ToolButton4"), SaleTypeColProc.Key());
  AddPeriodBoxes();
  UseColumns(ProductionReportColumns(ProductionReport::ManagerCol), false);
  // A double click runs ShowDetail through RunGuarded, the same way the customer ranking does.
  connect(Grid(), &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { ShowDetail(); }); });
}

void TFm_RptManagerCol::Search() {
  // The searched period is stored so that later edits to the boxes do not change the period the
  // dialogs get for the listed handlers; both dates stay null QDate values until Search runs.
  searchedFrom_ = PeriodBegin()->Date();
  searchedTo_ = PeriodEnd()->Date();
  ShowRecords(ManagerColRows(searchedFrom_, searchedTo_));
}

// Fails when the list is empty or no row is current, leaving manager untouched; otherwise it
// copies the row's Manager text.
bool TFm_RptManagerCol::CurrentHandler(QString& manager) const {
  const int row = Grid()->CurrentRecord();
  if (Records()->rowCount() == 0 || row < 0) return false;
  manager = Records()->Value(row, QStringLiteral("Manager")).toString();
  return true;
}

void TFm_RptManagerCol::ShowDetail() {
  QString manager;
  if (!CurrentHandler(manager)) return;
  if (const auto show = ShowProcedureOf(ShowRptManagerDetailProc)) show(manager, searchedFrom_, searchedTo_);
}

void TFm_RptManagerCol::ShowTypeCol() {
  QString manager;
  if (!CurrentHandler(manager)) return;
  // Asking for SaleTypeBy::Manager makes the goods-type dialog use its handler names and captions.
  if (const auto show = ShowProcedureOf(SaleTypeColProc)) show({SaleTypeBy::Manager, manager, searchedFrom_, searchedTo_});
}

ListReportSpec TFm_RptManagerCol::PrintLayout() const {
  return ProductionReportPrintSpec(ProductionReport::ManagerCol, PeriodText());
}

// ---- 经办人销售明细 ----

TFm_RptManagerDetail::TFm_RptManagerDetail(const QString& manager, const QDate& from, const QDate& to, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_RptManagerDetail"));
  setWindowTitle(QStringLiteral("经办人销售明细"));
  list_ = new ListWindow(this, QStringLiteral("RecID"));
  // The export takes the export columns of the same ManagerDetailColumns the grid is built from.
  list_->AddCommand(QStringLiteral("ToolButton2"), QStringLiteral(" 导出(&E) "), [this] {
    list_->Export(ManagerDetailColumns().ExportColumns(), QStringLiteral("经办人销售详细"));
  });
  list_->AddCommand(QStringLiteral("ToolButton5"), QStringLiteral("退出(&X)"), [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {QStringLiteral("ToolButton2"), QStringLiteral("ToolButton5")});

  DataGrid* grid = list_->Grid();
  const ReportColumns& columns = ManagerDetailColumns();
  AddReportColumns(grid, columns);
  // The model takes the columns' RecordFields order; the copy loop below follows the same list, so
  // each value lands in its column.
  const QStringList fields = columns.RecordFields();
  MemoryGridModel* records = list_->UseMemoryRecords(fields);
  grid->SetFooterVisible(true);
  list_->KeepCaptions({QStringLiteral("ShipmentDate"), QStringLiteral("Amount"), QStringLiteral("UnitPrice"),
                      QStringLiteral("TotalPrice")});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  resize(760, 480);

  // Rows are fetched once, here. The dialog has no search, so they do not refresh while it is
  // open.
  const ReportTable table = ManagerDetailRows(manager, from, to);
  QList<QVariantList> rows;
  // The ReportTable is copied field by field into value lists in the model's field order; an empty
  // result leaves an empty grid.
  for (int r = 0; r < table.RowCount(); ++r) {
    QVariantList record;
    for (const QString& field : fields) record.append(table.Value(r, field));
    rows.append(record);
  }
  records->SetRecords(rows);
}

// A parentless dialog on the stack, destroyed when exec returns.
void ShowRptManagerDetail(const QString& manager, const QDate& from, const QDate& to) {
  TFm_RptManagerDetail dialog(manager, from, to);
  dialog.exec();
}
