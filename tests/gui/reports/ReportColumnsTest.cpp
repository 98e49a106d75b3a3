// Every report window made from its one column table: the grid's columns, the records' fields, the
// export's and the print's columns are the table's; a caption changed in a table appears in all
// three; the report sources publish the table's fields.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/GoodsTypeReports.h"
#include "core/reports/LineReportColumns.h"
#include "core/reports/ProductionReports.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/ReportSource.h"
#include "core/reports/RequisitionReports.h"
#include "core/reports/SalesReports.h"
#include "core/reports/SummaryReports.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/money/BalanceAnalyse.h"
#include "gui/money/BalanceTypeStat.h"
#include "gui/money/DueSummaries.h"
#include "gui/money/FinAnalyse.h"
#include "gui/reports/CustomerTop.h"
#include "gui/reports/CustomerTypeCol.h"
#include "gui/reports/GoodsTypeStatWindows.h"
#include "gui/reports/ProductionReportWindows.h"
#include "gui/reports/PurchaseReportWindows.h"
#include "gui/reports/RequisitionReportWindows.h"
#include "gui/reports/SalesReportWindows.h"
#include "gui/stock/TermStockChangeCol.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// How a window prints: its table's print columns, the grid's shown columns with the table's print
// captions, or not at all (a chart window prints its chart).
enum class Printed { FromTable, FromGrid, Not };

// One row of the report list: the name tags failures, make builds a fresh window each time it is
// called, and columns is the table the window's grid, records, export and print must all match.
struct ReportCase {
  const char* name;
  std::function<QWidget*()> make;
  const ReportColumns* columns;
  // FromTable is the default, so a case names printed only when it differs or when a lines table
  // has to follow it, since lines comes after printed.
  Printed printed = Printed::FromTable;
  // Null means the window must have no lines grid at all; a non-null table is checked against
  // LinesGrid() and Lines() the same way the main table is checked.
  const ReportColumns* lines = nullptr;
};

// Some windows are a TReportWindow themselves, while others, such as a chart dialog, hold one as a
// child. findChild searches every descendant. The result is null when neither holds, and the
// callers assert it is not null.
TReportWindow* ReportOf(QWidget* window) {
  if (auto* report = qobject_cast<TReportWindow*>(window)) return report;
  return window->findChild<TReportWindow*>();
}

// The grid shows the table's grid columns in order, with their captions, widths and kinds.
void ExpectGrid(const DataGrid& grid, const ReportColumns& table, const char* name) {
  // The size is asserted first so the loop can index both lists; a failed ASSERT here returns only
  // from this helper, and the test goes on.
  const QVector<ReportColumn> expected = table.GridColumns();
  ASSERT_EQ(grid.Columns().size(), expected.size()) << name;
  for (int i = 0; i < expected.size(); ++i) {
    const GridColumn* column = grid.Columns()[i];
    EXPECT_EQ(column->FieldName(), expected[i].field) << name;
    EXPECT_EQ(column->Caption(), expected[i].caption) << name << " " << expected[i].field.toStdString();
    EXPECT_EQ(column->Width(), expected[i].width) << name << " " << expected[i].field.toStdString();
    // Kinds are only compared as number or not number, so a table column flagged number must be a
    // Number grid column, and any other kind passes for a non-number column.
    EXPECT_EQ(column->Kind() == GridColumnKind::Number, expected[i].number) << name;
    // Hidden table columns are still in the grid, only invisible, so they count in the size
    // compared above.
    EXPECT_EQ(column->Visible(), !expected[i].hidden) << name;
    // Only a Sum footer is checked against footerSum; any other summary kind counts the same as
    // none.
    EXPECT_EQ(column->Summary() == GridSummaryKind::Sum, expected[i].footerSum) << name;
  }
}

QStringList StoredFields(const MemoryGridModel& model) {
  QStringList fields;
  // The loop stops at the first calculated column, so only the leading stored fields are listed.
  // For example, stored A and B, then calculated C, then stored D give {A, B}.
  for (int i = 0; i < model.columnCount() && !model.IsCalculated(i); ++i) fields << model.FieldName(i);
  return fields;
}

void ExpectPrint(const ListReportSpec& spec, const ReportColumns& table, Printed printed, const char* name) {
  // The report's print spec must list exactly the table's print columns, in order, with the same
  // fields and captions.
  const std::vector<ListReportColumn> expected = table.PrintColumns();
  ASSERT_EQ(spec.columns.size(), expected.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(spec.columns[i].field, expected[i].field) << name;
    EXPECT_EQ(spec.columns[i].caption, expected[i].caption) << name << " " << expected[i].field.toStdString();
    // A display format is compared only when the table sets one, so an empty format in the table
    // leaves the spec's format unchecked.
    if (!expected[i].displayFormat.isEmpty()) {
      EXPECT_EQ(spec.columns[i].displayFormat, expected[i].displayFormat) << name;
    }
    // Alignment is skipped along with width and sum for windows that print from their grid.
    if (printed == Printed::FromGrid) continue;  // widths and sums are the grid's
    EXPECT_EQ(spec.columns[i].width, expected[i].width) << name << " " << expected[i].field.toStdString();
    EXPECT_EQ(spec.columns[i].align, expected[i].align) << name;
    EXPECT_EQ(spec.columns[i].sum, expected[i].sum) << name;
  }
}

// The list is built anew on each call, and each make lambda creates a new window, so every test
// owns the windows it makes.
std::vector<ReportCase> EveryReport() {
  // w turns each captureless lambda into the std::function type of ReportCase::make, so every
  // braced row initialises the same member type.
  const auto w = [](auto make) { return std::function<QWidget*()>(make); };
  // StockInLineColumns returns a table by value. It is kept in a function static so the stored
  // pointer stays valid after this function returns. The other tables come from functions whose
  // results are referenced, and their addresses are taken directly.
  static const ReportColumns stockInLines80 = StockInLineColumns(80);
  // Printed::FromTable is written out only in rows that also give a lines table, because lines is
  // the last member.
  return {
      {"销售日报", w([] { return new TFm_ReportSaleDaily; }), &SalesReportColumns(SalesReport::Daily)},
      {"销售月报", w([] { return new TFm_ReportSaleMonth; }), &SalesReportColumns(SalesReport::Month)},
      {"销售汇总表", w([] { return new TFm_ReportSaleCol; }), &SalesReportColumns(SalesReport::Col), Printed::FromTable,
       &ShipmentLineColumns()},
      {"销售明细", w([] { return new TFm_ReportSaleDetail; }), &SalesReportColumns(SalesReport::Detail)},
      {"商品销售排行榜", w([] { return new TFm_ReportSaleTop; }), &SalesReportColumns(SalesReport::Top)},
      {"滞销商品排行", w([] { return new TFm_ReportUnSalableGoods; }), &SalesReportColumns(SalesReport::UnSalable)},
      {"采购汇总表", w([] { return new TFm_ReportStockCol; }), &PurchaseReportColumns(PurchaseReport::StockCol),
       Printed::FromTable, &stockInLines80},
      {"采购明细", w([] { return new TFm_ReportStockDetail; }), &PurchaseReportColumns(PurchaseReport::StockDetail)},
      {"供应商供货排行", w([] { return new TFm_ReportProviderTop; }), &PurchaseReportColumns(PurchaseReport::ProviderTop)},
      {"客户排行榜", w([] { return new TFm_CustomerTop; }), &PurchaseReportColumns(PurchaseReport::CustomerTop)},
      {"领用日报", w([] { return new TFm_ReportClaimingDaily; }), &ClaimingReportColumns(ClaimingReport::Daily)},
      {"领用月报表", w([] { return new TFm_ReportClaimingMonth; }), &ClaimingReportColumns(ClaimingReport::Month)},
      {"生产领用汇总表", w([] { return new TFm_ReportClaimingCol; }), &ClaimingReportColumns(ClaimingReport::Col),
       Printed::FromTable, &ShipmentLineColumns()},
      {"生产领用明细表", w([] { return new TFm_ReportClaimingDetail; }), &ClaimingReportColumns(ClaimingReport::Detail)},
      {"部门领用汇总表", w([] { return new TFm_ReportClaimingDeptCol; }), &ClaimingReportColumns(ClaimingReport::Dept)},
      {"领用排行榜(按商品)", w([] { return new TFm_ReportClaimingTop; }), &ClaimingReportColumns(ClaimingReport::Top)},
      {"领用排行榜(按部门)", w([] { return new TFM_ReportClaimingTopByDept; }),
       &ClaimingReportColumns(ClaimingReport::TopByDept)},
      {"生产汇总表", w([] { return new TFm_ReportProduceCol; }), &ProductionReportColumns(ProductionReport::ProduceCol),
       Printed::FromTable, &ProductionReportColumns(ProductionReport::ProduceDetail)},
      {"生产明细表", w([] { return new TFm_ReportProduceDetail; }),
       &ProductionReportColumns(ProductionReport::ProduceDetail)},
      {"按经办人汇总", w([] { return new TFm_RptManagerCol; }), &ProductionReportColumns(ProductionReport::ManagerCol)},
      {"销售分类汇总表", w([] { return new TFm_ReportSaleTypeStat; }), &GoodsTypeColumns(GoodsTypeReport::Sales),
       Printed::FromTable, &GoodsTypeLineColumns(false)},
      {"分类汇总统计", w([] { return new TFm_ReportStockTypeStat; }), &GoodsTypeColumns(GoodsTypeReport::Purchases),
       Printed::FromTable, &GoodsTypeLineColumns(true)},
      {"客户分类汇总", w([] { return new TFm_CustomerTypeCol({SaleTypeBy::Customer, QStringLiteral("甲"), {}, {}}); }),
       &GoodsTypeColumns(GoodsTypeReport::OnePerson)},
      {"财务分析", w([] { return new TFm_ReportFinAnalyse; }), &FinAnalyseColumns(), Printed::FromGrid},
      {"应收款统计(按客户)", w([] { return new TFm_ReportShouldReceiveByCustomer; }),
       &DueSummaryColumns(DueSide::Receivable)},
      {"应付款统计(按供应商)", w([] { return new TFm_ReportShouldPayByProvider; }), &DueSummaryColumns(DueSide::Payable)},
      {"月收支走势分析", w([] { return new TFm_BalanceAnalyse; }), &BalanceTrendColumns(), Printed::Not},
      {"分类汇总", w([] { return new TFm_BalanceTypeStat(2); }), &BalanceTypeStatColumns(), Printed::Not},
      {"出入库汇总表", w([] { return new TFm_TermStockChangeCol; }), &StockChangeColumns(), Printed::FromGrid},
  };
}

// A report window of a test's own over any table.
class TableReport : public TReportWindow {
 public:
  // A window of the test's own built over any table, so that a table edited in the test goes
  // through the same column setup as the real report windows.
  explicit TableReport(const ReportColumns& columns)
      : TReportWindow(QStringLiteral("Fm_TableReport"), QStringLiteral("表格报表"), std::nullopt) {
    UseColumns(columns, true, false);
  }

 protected:
  // Search does nothing, so the window runs no query; only the columns it set up are examined.
  void Search() override {}
};

}  // namespace

TEST(ReportColumns, EveryReportWindowShowsExportsAndPrintsItsOneTable) {
  // The test database stays open for the whole loop, and every window below is made while it
  // exists.
  TestDatabase db;
  // Every window made in the loop reads the same fixed moment from the clock.
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  for (const ReportCase& c : EveryReport()) {
    // SCOPED_TRACE adds the report name to every failure raised in this iteration, including
    // failures inside the helpers.
    SCOPED_TRACE(c.name);
    // The unique_ptr deletes each window at the end of its iteration, so windows do not pile up
    // across the loop.
    std::unique_ptr<QWidget> window(c.make());
    TReportWindow* report = ReportOf(window.get());
    ASSERT_NE(report, nullptr);
    const ReportColumns& table = *c.columns;

    ExpectGrid(*report->Grid(), table, c.name);
    EXPECT_EQ(StoredFields(*report->Records()), table.RecordFields());
    EXPECT_EQ(report->ExportColumns(), table.ExportColumns());
    // Windows marked Printed::Not, the chart windows, skip the print check; grid, records and
    // export are still checked for them.
    if (c.printed != Printed::Not) ExpectPrint(report->PrintLayout(), table, c.printed, c.name);
    if (c.lines) {
      ASSERT_NE(report->LinesGrid(), nullptr);
      ExpectGrid(*report->LinesGrid(), *c.lines, c.name);
      EXPECT_EQ(StoredFields(*report->Lines()), c.lines->RecordFields());
    } else {
      // A window without a lines table must not make a lines grid.
      EXPECT_EQ(report->LinesGrid(), nullptr);
    }
  }
}

TEST(ReportColumns, ACaptionChangedInTheTableShowsInTheGridTheExportAndThePrint) {
  TestDatabase db;
  // 销售日报's table with the goods name captioned anew in its one row.
  QVector<ReportColumn> rows = SalesReportColumns(SalesReport::Daily).All();
  // Only the GoodsName row is replaced, with a new caption and width 160 and marked for export and
  // for print (30), while the other rows of the daily table stay as they were.
  for (ReportColumn& row : rows)
    if (row.field == QLatin1String("GoodsName")) row = Col("GoodsName", "货品名称", 160).Export().Print(30);
  // The window is built from the edited copy, so the original sales daily table is not changed.
  TableReport report{ReportColumns(rows)};

  EXPECT_EQ(report.Grid()->Column(QStringLiteral("GoodsName"))->Caption(), "货品名称");
  const auto exported = report.ExportColumns();
  EXPECT_TRUE(exported.contains({QStringLiteral("GoodsName"), QStringLiteral("货品名称")}));
  int printed = 0;
  for (const ListReportColumn& column : report.PrintLayout().columns)
    if (column.field == QLatin1String("GoodsName")) printed += column.caption == QStringLiteral("货品名称") ? 1 : 100;
  EXPECT_EQ(printed, 1);
  // Changing a caption does not change which fields the records store.
  EXPECT_EQ(StoredFields(*report.Records()), ReportColumns(rows).RecordFields());
}

TEST(ReportColumns, TemplatesOfAReportSeeTheFieldsOfItsTable) {
  // Each row pairs a report family and kind with the table its source must publish.
  const struct {
    int family;
    int kind;
    const ReportColumns* table;
  } sources[] = {{SalesReportFamily, SaleDailyReportKind, &SalesReportColumns(SalesReport::Daily)},
                 {SalesReportFamily, SaleColReportKind, &SalesReportColumns(SalesReport::Col)},
                 {SalesReportFamily, SaleDetailReportKind, &SalesReportColumns(SalesReport::Detail)},
                 {PurchaseReportFamily, StockDetailReportKind, &PurchaseReportColumns(PurchaseReport::StockDetail)}};
  for (const auto& s : sources) {
    // MakeReportSource builds the source for one family and kind; each source here must have
    // exactly one pipeline, whose field list is the table's published fields.
    const ReportSource source = MakeReportSource(s.family, s.kind);
    ASSERT_EQ(source.pipelines.size(), 1u);
    EXPECT_EQ(source.pipelines[0].fields, s.table->PublishedFields()) << s.family << "/" << s.kind;
    // RecID must come first in each of these pipelines.
    EXPECT_EQ(source.pipelines[0].fields.first(), "RecID");
  }
}
TEST(ReportColumns, AReportWindowOpensWideEnoughForItsColumnsWithinTheWorkspace) {
  // A report window opens at its own size while no window of the workspace is maximised; a summary
  // always does. The receivables summary opened with its last column cut and a scroll bar under it.
  TestDatabase db;
  for (const ReportCase& c : EveryReport()) {
    // Each case gets a fresh 2400 by 900 workspace, wide enough for every listed report's columns,
    // so no grid should need a horizontal scroll bar.
    QMdiArea area;
    area.resize(2400, 900);
    QWidget* window = c.make();
    // A plain qobject_cast is used, not ReportOf: windows that only contain a report are not
    // report windows themselves and are skipped.
    auto* report = qobject_cast<TReportWindow*>(window);
    if (!report) {  // a chart dialog's table page
      // The skipped window was never added to the area, so it is deleted here by hand.
      delete window;
      continue;
    }
    // addSubWindow reparents the window into the area, which destroys it when the area goes out of
    // scope at the end of the iteration.
    QMdiSubWindow* sub = area.addSubWindow(window);
    area.show();
    sub->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area)) << c.name;
    // Pending layout and resize events run before the scroll bar is read; without this, the range
    // may still reflect the window's size before it opened.
    QCoreApplication::processEvents();
    // A scroll bar maximum of 0 means all columns fit in the grid's view.
    EXPECT_EQ(report->Grid()->View()->horizontalScrollBar()->maximum(), 0) << c.name;
  }

  // A workspace narrower than the columns: the window is no wider than it.
  QMdiArea area;
  // A 900 wide workspace is narrower than the sales summary's columns, so the window has to fit
  // the viewport and scroll instead.
  area.resize(900, 600);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  auto* wide = new TFm_ReportSaleCol;
  QMdiSubWindow* sub = area.addSubWindow(wide);
  sub->show();
  QCoreApplication::processEvents();
  EXPECT_LE(wide->width(), area.viewport()->width());
  EXPECT_GT(wide->Grid()->View()->horizontalScrollBar()->maximum(), 0);
}

TEST(ReportColumns, AReportKeepsItsOwnFormatsWhenTheGoodsFieldsAreRenamed) {
  // Renaming the goods fields sets every open grid up again; the figures a report formats its own
  // way (财务分析's and the due summaries' "0.00") took the general format with thousands separators.
  TestDatabase db;
  for (const ReportCase& c : EveryReport()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> window(c.make());
    TReportWindow* report = ReportOf(window.get());
    ASSERT_NE(report, nullptr);
    window->show();
    QCoreApplication::processEvents();
    // Each column's display format and summary format are joined with a separator and stored by
    // field name, so the check afterwards compares both at once.
    QHash<QString, QString> formats;
    for (const GridColumn* column : report->Grid()->Columns())
      formats.insert(column->FieldName(), column->DisplayFormatText() + "|" + column->SummaryFormatText());

    // Renaming the Spec field and reopening GoodFieldCustom makes the open grids set their columns
    // up again; the formats must survive that.
    db.Exec("UPDATE GoodFieldCustom SET Spec = '规格型号'");
    DM_Main->ReopenGoodFieldCustom();
    QCoreApplication::processEvents();
    for (const GridColumn* column : report->Grid()->Columns())
      EXPECT_EQ(column->DisplayFormatText() + "|" + column->SummaryFormatText(), formats.value(column->FieldName()))
          << column->FieldName().toStdString();
    // Only windows with a Spec column are checked for the new caption.
    if (const GridColumn* spec = report->Grid()->Column(QStringLiteral("Spec"))) {
      EXPECT_EQ(spec->Caption(), "规格型号");
    }
    // The Spec caption is set to 商品规格 again, so the next window's rename is again a change.
    db.Exec("UPDATE GoodFieldCustom SET Spec = '商品规格'");
    DM_Main->ReopenGoodFieldCustom();
  }
}
