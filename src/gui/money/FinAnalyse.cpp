/*
 * Sums the posted bills of a period for the "财务分析" window. Construction picks the month-to-date
 * period and sums at once. Each Search calls BuildFinAnalyse over the two date boxes and copies
 * every row into an in-memory table with four named fields. It then shows that table. Printing
 * reuses the grid's layout as currently shown.
 */
#include "gui/money/FinAnalyse.h"

#include <QPushButton>

#include "core/base/WaitCursor.h"
#include "core/money/FinAnalyse.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/SummaryReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/MyDBDateTimeEdit.h"

TFm_ReportFinAnalyse::TFm_ReportFinAnalyse(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportFinAnalyse"), QStringLiteral("财务分析"), std::nullopt, parent,
                    {QStringLiteral("TB_Print"), QString(), QString(), QStringLiteral("TB_Exit")}) {
  // The shared search button is renamed so it can be found as Btn_Sum.
  SearchButton()->setObjectName(QStringLiteral("Btn_Sum"));
  AddPeriodBoxes(QStringLiteral("开始日期"), QStringLiteral("结束日期"));
  UseColumns(FinAnalyseColumns(), false);
  SetMonthToDate();
  RunSearch();
}

void TFm_ReportFinAnalyse::Search() {
  QVector<TFinAnalyseRow> rows;
  {
    // The block ends the wait cursor before the table is shown.
    WaitCursor wait;
    rows = BuildFinAnalyse(PeriodBegin()->Date(), PeriodEnd()->Date());
  }
  ReportTable table;
  // The field order must match the value order appended for each record below.
  table.fields = QStringList{QStringLiteral("TypeName"), QStringLiteral("Income"), QStringLiteral("Payout"),
                             QStringLiteral("Balance")};
  for (const TFinAnalyseRow& row : rows) table.records.append({row.TypeName, row.Income, row.Payout, row.Balance});
  ShowRecords(table);
}

ListReportSpec TFm_ReportFinAnalyse::PrintLayout() const {
  ListReportSpec spec = ListReportOfGrid(*Grid(), QStringLiteral("财务分析"), PeriodText());
  // Column widths and visibility are taken from the window's column setup.
  Columns().AdjustGridPrint(spec.columns);
  spec.page = PageSetup::A4();
  return spec;
}
