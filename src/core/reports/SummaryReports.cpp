/*
 * Builds the column sets of the summary windows: money analysis, receivable and payable summaries
 * with their detail, monthly trend, type statistics and stock in/out totals. Each accessor fills a
 * function-local static on its first call and returns a reference to it, so every caller shares
 * one list that lives until the program ends. The due lists come from DueColumns, which takes the
 * side's captions from DueTextsOf and its column names from DueSpec. Each column is a Col chain
 * whose calls add numbering, sums, formats, export and print settings.
 */
#include "core/reports/SummaryReports.h"

#include "core/base/Common.h"
#include "core/money/DueSummary.h"

namespace {

// The detail variant opens with the row number, CustomerID, the side's key column and the business
// date. The summary variant opens with a printed row number and the partner name, and ends with a
// hidden CustomerID.
ReportColumns DueColumns(DueSide side, bool detail) {
  const DueReportTexts& t = DueTextsOf(side);
  const DueSideSpec& spec = DueSpec(side);
  // Every money column is numeric, 100 wide and keeps MoneyFormat; callers chain on the sum,
  // export and print settings.
  const auto amount = [](const QString& field, const QString& caption) {
    return Col(field, caption, 100).Number().KeptFormat(MoneyFormat);
  };
  QVector<ReportColumn> columns;
  if (detail) {
    columns << Col("RecID", "序号", 50).Number() << DataField("CustomerID") << DataField(spec.keyColumn)
            << Col("HappenDate", "业务日期", 100).Date();
  } else {
    // The print numbers its rows on the left.
    columns << Col("RecId", "序号", 50).Number().Export().Print(10).PrintLeft()
            << Col(QStringLiteral("CustomerName"), QString::fromUtf8(t.partnerCaption), 200).Export().Print(40);
  }
  // The should and real columns are summed, exported and printed at width 20 with two decimals and
  // a printed sum in both variants.
  columns << amount(QString::fromUtf8(spec.shouldColumn), QString::fromUtf8(t.shouldCaption)).Sum().Export().Print(20).TwoDecimals().PrintSum()
          << amount(QString::fromUtf8(spec.realColumn), QString::fromUtf8(t.realCaption)).Sum().Export().Print(20).TwoDecimals().PrintSum();
  // Only the detail list sums the oddment; the summary one gets no Sum, Export or Print call and
  // carries the side's own caption.
  const ReportColumn oddment = amount(QStringLiteral("Oddment"), detail ? QStringLiteral("去折扣") : QString::fromUtf8(t.summaryOddment));
  columns << (detail ? oddment.Sum() : oddment)
          << amount(QStringLiteral("Balance"), QStringLiteral("差额")).Sum().Export().Print(20).TwoDecimals().PrintSum();
  // Only the summary adds this hidden column, because the detail already carries CustomerID as a
  // data field.
  if (!detail) columns << Col("CustomerID", "CustomerID", 80).Hidden();
  return ReportColumns(columns);
}

}  // namespace

// The three money columns are summed, keep MoneyFormat and print with two decimals; 类别 prints
// under the caption 类别名称.
const ReportColumns& FinAnalyseColumns() {
  static const ReportColumns columns{
      Col("RecId", "序号", 50).Number().Print(50),
      Col("TypeName", "类别", 160).Print("类别名称", 160),
      Col("Income", "收入", 120).Number().Sum().KeptFormat(MoneyFormat).Print(120).TwoDecimals(),
      Col("Payout", "支出", 120).Number().Sum().KeptFormat(MoneyFormat).Print(120).TwoDecimals(),
      Col("Balance", "差额", 120).Number().Sum().KeptFormat(MoneyFormat).Print(120).TwoDecimals()};
  return columns;
}

const ReportColumns& DueSummaryColumns(DueSide side) {
  // Both sides are built on the first call for either side, receivable first, and are then reused.
  static const ReportColumns receivable = DueColumns(DueSide::Receivable, false);
  static const ReportColumns payable = DueColumns(DueSide::Payable, false);
  return side == DueSide::Receivable ? receivable : payable;
}

const ReportColumns& DueDetailColumns(DueSide side) {
  static const ReportColumns receivable = DueColumns(DueSide::Receivable, true);
  static const ReportColumns payable = DueColumns(DueSide::Payable, true);
  return side == DueSide::Receivable ? receivable : payable;
}

// Export-only columns: the money ones use GroupedMoneyFormat and are summed; no column gets a
// Print call.
const ReportColumns& BalanceTrendColumns() {
  static const ReportColumns columns{Col("RecId", "序号", 45).Number().Export(),
                                     Col("Year", "年份", 60).Number().Export(),
                                     Col("Month", "月份", 60).Number().Export(),
                                     DataField("Title"),
                                     Col("Income", "收入", 110).Number().Format(GroupedMoneyFormat).Sum().Export(),
                                     Col("Payout", "支出", 110).Number().Format(GroupedMoneyFormat).Sum().Export(),
                                     Col("Balance", "差额", 110).Number().Format(GroupedMoneyFormat).Sum().Export()};
  return columns;
}

// Percent is plain text: it is neither numeric nor summed, unlike Money.
const ReportColumns& BalanceTypeStatColumns() {
  static const ReportColumns columns{Col("RecId", "序号", 45).Number().Export(),
                                     Col("TypeName", "收支分类", 160).Export(),
                                     Col("Money", "金额", 110).Number().Format(GroupedMoneyFormat).Sum().Export(),
                                     Col("Percent", "百分比", 110).Export()};
  return columns;
}

// UnitPrice is neither exported nor printed; Price is exported but not printed. EndAmount is
// summed but prints without TwoDecimals.
const ReportColumns& StockChangeColumns() {
  // The print leaves out the prices; three quantities print with two decimals.
  static const ReportColumns columns{
      Col("RecId", "序号", 40).Number().Export().Print(40),
      DataField("GoodsID"),
      Col("GoodsTypeName", "商品类别", 90).Export("商品分类").Print(90),
      Col("GoodsName", "商品名称", 150).Export().Print(150),
      Col("GoodCode", "商品编码", 90).Export().Print(90),
      Col("Spec", "商品规格", 80).Export().Print(80),
      Col("Model", "商品型号", 80).Export().Print(80),
      Col("GoodsUnitName", "单位", 45).Export().Print(45),
      Col("UnitPrice", "商品单价", 70).Number(),
      Col("Price", "成本价", 70).Number().Export(),
      Col("StartAmount", "期初数量", 90).Number().Sum().Export().Print(90).TwoDecimals(),
      Col("InAmount", "本期入库数量", 90).Number().Sum().Export("入库数量").Print(90).TwoDecimals(),
      Col("OutAmount", "本期出库数量", 90).Number().Sum().Export("出库数量").Print(90).TwoDecimals(),
      Col("EndAmount", "期末数量", 90).Number().Sum().Export().Print(90)};
  return columns;
}
