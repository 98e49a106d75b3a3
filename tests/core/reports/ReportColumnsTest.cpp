// A report's column table: what each view reads from it, the places of a view whose order
// differs, and the print made from a grid the user arranged.

#include <gtest/gtest.h>

#include "core/controls/ReportColumns.h"

namespace {

const ReportColumns& Sample() {
  static const ReportColumns table{
      Col("RecID", "序号", 40).Number().Export().ExportAt(1).Print(8),
      Col("CustomerName", "客户", 120).Export().ExportAt(3),
      Col("GoodsName", "商品名称", 150).Export("品名").ExportAt(2).Print(30),
      DataField("GoodsID"),
      Col("Amount", "数量", 60).Number().Sum().Export().ExportAt(4).Print("数", 10).TwoDecimals().PrintSum(),
      Col("Remark", "备注", 100).Hidden()};
  return table;
}

}  // namespace

TEST(ReportColumnTable, EachViewReadsItsCellsOfTheRows) {
  const ReportColumns& t = Sample();
  EXPECT_EQ(t.RowNumberField(), "RecID");
  EXPECT_EQ(t.RecordFields(), (QStringList{"CustomerName", "GoodsName", "GoodsID", "Amount", "Remark"}));
  EXPECT_EQ(t.PublishedFields(), (QStringList{"RecID", "CustomerName", "GoodsName", "GoodsID", "Amount", "Remark"}));
  EXPECT_EQ(t.FooterSums(), QStringList{"Amount"});
  QStringList grid;
  for (const ReportColumn& c : t.GridColumns()) grid << c.field;
  EXPECT_EQ(grid, (QStringList{"RecID", "CustomerName", "GoodsName", "Amount", "Remark"})) << "a data field is not shown";

  // Every exported column gives its place: the goods before the customer.
  const QVector<QPair<QString, QString>> exported{
      {"RecID", "序号"}, {"GoodsName", "品名"}, {"CustomerName", "客户"}, {"Amount", "数量"}};
  EXPECT_EQ(t.ExportColumns(), exported);

  // The print keeps the table's order; numbers right, a text left, two decimals and a sum.
  const std::vector<ListReportColumn> printed = t.PrintColumns();
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0].caption, "序号");
  EXPECT_EQ(printed[0].align, ReportHAlign::Right);
  EXPECT_EQ(printed[1].caption, "商品名称");
  EXPECT_EQ(printed[1].align, ReportHAlign::Left);
  EXPECT_EQ(printed[1].width, 30);
  EXPECT_EQ(printed[2].caption, "数");
  EXPECT_EQ(printed[2].displayFormat, "0.00;-0.00");
  EXPECT_TRUE(printed[2].sum);
  EXPECT_FALSE(printed[0].sum);
}

TEST(ReportColumnTable, APrintFromTheGridKeepsTheUsersCaptionsAndDropsWhatTheTableDoesNotPrint) {
  // As the grid shows it after the user renamed the goods name and moved the quantity first.
  std::vector<ListReportColumn> fromGrid(4);
  fromGrid[0].field = "Amount";
  fromGrid[0].caption = "数量";
  fromGrid[0].width = 77;
  fromGrid[1].field = "GoodsName";
  fromGrid[1].caption = "货品";
  fromGrid[2].field = "CustomerName";
  fromGrid[2].caption = "客户";
  fromGrid[3].field = "Unknown";
  fromGrid[3].caption = "别的";
  Sample().AdjustGridPrint(fromGrid);
  ASSERT_EQ(fromGrid.size(), 3u) << "the customer is not printed";
  EXPECT_EQ(fromGrid[0].caption, "数") << "the print's own caption";
  EXPECT_EQ(fromGrid[0].displayFormat, "0.00;-0.00");
  EXPECT_EQ(fromGrid[0].width, 77) << "the grid's width";
  EXPECT_EQ(fromGrid[1].caption, "货品") << "the user's caption, which the print shares with the grid";
  EXPECT_EQ(fromGrid[2].field, "Unknown") << "a column the table does not know stays";
}
