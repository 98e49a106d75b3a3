/*
 * One report class serves both goods-type summaries. Its purchases_ flag chooses the row source,
 * the columns, the lines, the print spec and the export title. The two subclasses only fix that
 * flag, the object name and the caption. Search keeps the period before it fills the grid, and
 * LoadLines uses that kept period for the lines of the chosen type. ShowReportStockTypeStat
 * creates a new, self-deleting top-level purchase window on each call.
 */
#include "gui/reports/GoodsTypeStatWindows.h"

#include "core/controls/MemoryGridModel.h"
#include "core/reports/GoodsTypeReports.h"
#include "core/shell/DataModule.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/shell/Main.h"

TGoodsTypeStatWindow::TGoodsTypeStatWindow(bool purchases, const QString& name, const QString& caption, QWidget* parent)
    : TReportWindow(name, caption, std::nullopt, parent), purchases_(purchases) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  UseColumns(GoodsTypeColumns(purchases ? GoodsTypeReport::Purchases : GoodsTypeReport::Sales), false);
  UsePrintPopupMenu();
  UseLinesGrid(GoodsTypeLineColumns(purchases), purchases ? QStringLiteral("采购明细") : QStringLiteral("销售明细"));
}

void TGoodsTypeStatWindow::Search() {
  // The dates are kept before the rows load, so a type's lines match the period its row was
  // searched with, even if the boxes are edited afterwards.
  KeepDates();
  // Sales pass no by value and an empty name, with Exact percentages; purchases use StockTypeRows
  // over the same two boxes.
  if (purchases_)
    ShowRecords(StockTypeRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
  else
    ShowRecords(SaleTypeRows({PeriodBegin()->Date(), PeriodEnd()->Date(), std::nullopt, QString()}, PercentForm::Exact));
}

void TGoodsTypeStatWindow::LoadLines(int row) {
  const QVariant type = Records()->Value(row, QStringLiteral("GoodsTypeID"));
  // A row with a null GoodsTypeID empties the lines grid instead of loading type 0.
  if (type.isNull()) {
    Lines()->Clear();
    return;
  }
  ShowLines(purchases_ ? StockTypeLines(type.toInt(), KeptBegin(), KeptEnd())
                       : SaleTypeLines(type.toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TGoodsTypeStatWindow::PrintLayout() const {
  return GoodsTypePrintSpec(purchases_ ? GoodsTypeReport::Purchases : GoodsTypeReport::Sales);
}

QString TGoodsTypeStatWindow::ExportTitle() const {
  return purchases_ ? QStringLiteral("采购分类汇总表") : QStringLiteral("销售分类汇总表");
}

TFm_ReportSaleTypeStat::TFm_ReportSaleTypeStat(QWidget* parent)
    : TGoodsTypeStatWindow(false, QStringLiteral("Fm_ReportSaleTypeStat"), QStringLiteral("销售分类汇总表"), parent) {}

TFm_ReportStockTypeStat::TFm_ReportStockTypeStat(QWidget* parent)
    : TGoodsTypeStatWindow(true, QStringLiteral("Fm_ReportStockTypeStat"), QStringLiteral("分类汇总统计"), parent) {}

TFm_ReportStockTypeStat* ShowReportStockTypeStat() {
  // Each call makes a new window. WA_DeleteOnClose frees it when it closes, and the
  // ConnectionClosing connection, made only when DM_Main exists, closes it.
  auto* window = new TFm_ReportStockTypeStat();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(AppIcon());
  window->setProperty(CloseAtSignOutProperty, true);
  if (DM_Main)
    QObject::connect(DM_Main, &TDM_Main::ConnectionClosing, window, &QWidget::close);
  window->resize(900, 620);
  window->show();
  return window;
}
