/*
 * Builds the goods-type summaries of posted sales and purchases, the lines behind each summary
 * row, and the grid and print columns for them. Each query function starts from fixed SQL, binds
 * the bill kind to its first placeholder, adds the optional name and period conditions, and only
 * then appends GROUP BY or ORDER BY, so the conditions land inside the WHERE clause. The Rows
 * functions run a query and then fill a Percent column from TotalPrice. The Lines functions derive
 * each line's TotalPrice from Amount and Price. Column sets are built once in function-local
 * statics and returned by reference.
 */
#include "core/reports/GoodsTypeReports.h"

#include "core/base/BillKinds.h"
#include "core/base/Common.h"

namespace {

// The bills naming one person: by the name as stored, or, for an empty name, those naming nobody.
void AddNameCondition(ReportQuery& query, const QString& column, const QString& name) {
  // An empty name matches both NULL and '', because summary rows group their names under
  // IFNULL(name, ''). A row without a name must find the same bills here. A non-empty name is
  // bound as a parameter rather than spliced into the SQL text.
  if (name.isEmpty())
    query.Add(QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(column));
  else
    query.Add(QStringLiteral(" AND %1 = ?").arg(column), {name});
}

}  // namespace

// The sale kind and IsSent = 1 keep only posted sales. The query groups by GoodsTypeID, so
// MAX(GoodsTypeName) only picks that type's single name. TotalPrice sums Amount x UnitPrice line
// by line.
ReportQuery SaleTypeQuery(const SaleTypeFilter& filter) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsTypeID, MAX(T4.GoodsTypeName) AS GoodsTypeName, SUM(T1.Amount) AS Amount, "
      "SUM(T1.Amount * T1.UnitPrice) AS TotalPrice "
      "FROM ShipmentBill T2 JOIN ShipmentDetail T1 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "WHERE T2.ShipmentTypeID = ? AND T2.IsSent = 1"));
  // Empty text with a value adds no SQL; it binds shkSale to the placeholder already in the base
  // statement.
  query.Add(QString(), {shkSale});
  // Without `by` no name condition is added, so every sale of the period counts.
  if (filter.by)
    AddNameCondition(query, *filter.by == SaleTypeBy::Customer ? QStringLiteral("T2.CustomerName") : QStringLiteral("T2.Manager"),
                     filter.name);
  // The period must be added before GROUP BY, which has to come last in the text.
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), filter.from, filter.to);
  query.Add(QStringLiteral(" GROUP BY T3.GoodsTypeID ORDER BY T3.GoodsTypeID"));
  return query;
}

// RunReportQuery reserves the Percent column, and FillReportPercent then sets each row's share of
// the TotalPrice total in the requested form. For example, rows of 300 and 100 give 75 and 25.
ReportTable SaleTypeRows(const SaleTypeFilter& filter, PercentForm form) {
  ReportTable table = RunReportQuery(SaleTypeQuery(filter), {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("TotalPrice"), form);
  return table;
}

ReportTable SaleTypeLines(int goodsTypeId, const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsName, T3.GoodCode, T3.Spec, T3.Model, T4.GoodsTypeName, T1.Amount, T1.UnitPrice AS Price, "
      "T1.DetailID, T1.StorageID, T1.Remark, T2.ShipmentDate, T3.GoodsUnitID, U.GoodsUnitName "
      "FROM ShipmentBill T2 JOIN ShipmentDetail T1 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "LEFT JOIN GoodsUnit U ON T3.GoodsUnitID = U.GoodsUnitID "
      "WHERE T2.ShipmentTypeID = ? AND T2.IsSent = 1 AND T3.GoodsTypeID = ?"));
  // Both values are bound in placeholder order: the bill kind first, then the goods type.
  query.Add(QString(), {shkSale, goodsTypeId});
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY T2.ShipmentDate, T1.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  // Each line's TotalPrice is Amount x Price, so 4 at 2.5 gives 10.
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

// Same shape as SaleTypeQuery, but over stock-in bills of the purchase kind and with no name
// filter.
ReportQuery StockTypeQuery(const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsTypeID, MAX(T4.GoodsTypeName) AS GoodsTypeName, SUM(T1.Amount) AS Amount, "
      "SUM(T1.Amount * T1.UnitPrice) AS TotalPrice "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1"));
  query.Add(QString(), {sbkPurchase});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T3.GoodsTypeID ORDER BY T3.GoodsTypeID"));
  return query;
}

ReportTable StockTypeRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(StockTypeQuery(from, to), {QStringLiteral("Percent")});
  // No PercentForm is passed here, unlike SaleTypeRows.
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("TotalPrice"));
  return table;
}

ReportTable StockTypeLines(int goodsTypeId, const QDate& from, const QDate& to) {
  // StockDate is selected as ShipmentDate, so the shared line columns read one field name for
  // sales and purchases alike.
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsName, T3.GoodCode, T3.Spec, T3.Model, T4.GoodsTypeName, T1.Amount, T1.UnitPrice AS Price, "
      "T1.DetailID, T1.StorageID, T1.Remark, T2.StockDate AS ShipmentDate, T3.GoodsUnitID, U.GoodsUnitName "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "LEFT JOIN GoodsUnit U ON T3.GoodsUnitID = U.GoodsUnitID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1 AND T3.GoodsTypeID = ?"));
  query.Add(QString(), {sbkPurchase, goodsTypeId});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY T2.StockDate, T1.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

namespace {

// GoodsTypeID is a hidden data field, so a selected row can fetch its lines. The purchases flag
// only changes the quantity and money captions.
ReportColumns TypeColumns(bool purchases, int nameWidth, int amountWidth, int moneyWidth, int percentWidth) {
  const char* money = purchases ? "采购额" : "销售额";
  return {Col("RecID", "序号", 40).Number().Export().Print(8),
          DataField("GoodsTypeID"),
          Col("GoodsTypeName", "商品分类", nameWidth).Export("商品分类名称").Print(40),
          Col("Amount", purchases ? "采购数量" : "销售数量", amountWidth).Number(),
          Col("TotalPrice", money, moneyWidth).Number().Format(GroupedMoneyFormat).Export().Print(20).TwoDecimals(),
          Col("Percent", "百分比(%)", percentWidth).Number().Format(GroupedMoneyFormat).Export("百分比%").Print(16).TwoDecimals()};
}

ReportColumns TypeLineColumns(bool purchases) {
  return {Col("RecID", "序号", 40).Number(),
          Col("GoodsName", "商品名称", 150),
          Col("GoodCode", "商品编码", 90),
          Col("Spec", "商品规格", 80),
          Col("Model", "商品型号", 80),
          DataField("GoodsTypeName"),
          DataField("GoodsUnitID"),
          Col("GoodsUnitName", "单位", 50),
          Col("ShipmentDate", purchases ? "入库日期" : "出库日期", 130),
          Col("Amount", "数量", 70).Number(),
          Col("Price", "价格", 70).Number(),
          DataField("DetailID"),
          DataField("StorageID"),
          Col("TotalPrice", "总价", 90).Number(),
          Col("Remark", "备注", 150)};
}

}  // namespace

// Each static is built on the first call and then reused. OnePerson, and any value not listed,
// falls through to the narrower widths.
const ReportColumns& GoodsTypeColumns(GoodsTypeReport report) {
  static const ReportColumns sales = TypeColumns(false, 180, 90, 110, 90);
  static const ReportColumns purchases = TypeColumns(true, 180, 90, 110, 90);
  static const ReportColumns onePerson = TypeColumns(false, 160, 80, 100, 80);
  switch (report) {
    case GoodsTypeReport::Sales: return sales;
    case GoodsTypeReport::Purchases: return purchases;
    case GoodsTypeReport::OnePerson: break;
  }
  return onePerson;
}

const ReportColumns& GoodsTypeLineColumns(bool purchases) {
  static const ReportColumns sales = TypeLineColumns(false);
  static const ReportColumns bought = TypeLineColumns(true);
  // Both sets come from TypeLineColumns and differ only in the date caption.
  return purchases ? bought : sales;
}

ListReportSpec GoodsTypePrintSpec(GoodsTypeReport report) {
  // Only Purchases gets the purchase title; Sales and OnePerson share the sales title.
  return ReportPrintSpec(report == GoodsTypeReport::Purchases ? QStringLiteral("采购分类汇总表")
                                                              : QStringLiteral("销售分类汇总表"),
                         QString(), GoodsTypeColumns(report).PrintColumns());
}
