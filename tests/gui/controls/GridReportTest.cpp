// The built-in list print of a grid: its visible columns, its order, its footer sums.

#include <gtest/gtest.h>

#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"

TEST(GridReport, PrintsTheShownColumnsInTheGridsOrderWithTheirSums) {
  MemoryGridModel model({"GoodsID", "GoodsName", "Amount", "TotalMoney"});
  // RecID is not a field of the records; the expected print shows 1, 2, 3 down the sorted rows, so
  // it numbers rows by position.
  model.SetRowNumberField("RecID");
  model.AppendRecord({1, "甲", 2, 10.5});
  model.AppendRecord({2, "乙", 3, 20.25});
  model.AppendRecord({3, "丙", 5, 1000});
  DataGrid grid;
  grid.AddColumn("RecID", "序号", 40);
  grid.AddColumn("GoodsName", "商品名称", 120);
  grid.AddColumn("Amount", "数量", 60, GridColumnKind::Number).SetDisplayFormat(",0;-,0");
  grid.AddColumn("TotalMoney", "金额", 80, GridColumnKind::Number)
      .SetDisplayFormat(",0.00;-,0.00")
      .SetSummary(GridSummaryKind::Sum);
  grid.AddColumn("GoodsID", "GoodsID", 50).SetVisible(false);
  grid.SetModel(&model);
  // Descending by TotalMoney gives 丙 (1000), 乙 (20.25), 甲 (10.5), which is the print order below.
  grid.SortBy("TotalMoney", Qt::DescendingOrder);

  const ListReportSpec spec = ListReportOfGrid(grid, "库存清单", "2024-01-01至2024-01-31");
  // Four, not five: the hidden GoodsID column is left out.
  ASSERT_EQ(spec.columns.size(), 4u);
  EXPECT_EQ(spec.columns[3].field, "TotalMoney");
  EXPECT_TRUE(spec.columns[3].sum);
  EXPECT_FALSE(spec.columns[2].sum);
  EXPECT_EQ(spec.columns[2].align, ReportHAlign::Right);
  EXPECT_DOUBLE_EQ(spec.columns[1].width, 120);

  const ReportDocument doc = GridListReport(grid, spec).Run();
  ASSERT_EQ(doc.PageCount(), 1);
  // Only the summed column fills its footer cells: 1000 + 20.25 + 10.5 = 1030.75. On a single page
  // the grand total and the page subtotal are the same. Values follow each column's display
  // format, so 10.5 prints as 10.50.
  const QStringList expected = {
      "库存清单", "2024-01-01至2024-01-31", "序号", "商品名称", "数量", "金额",
      "1", "丙", "5", "1,000.00", "2", "乙", "3", "20.25", "3", "甲", "2", "10.50",
      "合计", "", "", "1,030.75", "本页小计", "", "", "1,030.75", "第 1 页", "共 1 页"};
  EXPECT_EQ(doc.PageTexts(0), expected);
}
