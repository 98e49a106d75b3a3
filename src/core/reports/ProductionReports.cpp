/*
 * Builds the production summaries and lines over stock-in bills, plus the per-handler sales
 * summary with its lines. Two shared helpers serve ProduceColLines and ProduceDetailRows.
 * StockInLines gives the posted stock-in line select, and LinesWithTotal orders the lines and
 * derives TotalPrice. The summary queries aggregate in a subquery and join the names afterwards.
 * Column sets are built once in statics. The print spec sets the title and page per report after
 * building from those columns.
 */
#include "core/reports/ProductionReports.h"

#include "core/base/BillKinds.h"
#include "core/base/Common.h"
#include "core/reports/LineReportColumns.h"
#include "core/reports/ReportFigures.h"

namespace {

// Posted stock-in lines with their goods, type, unit and room; the caller adds its conditions.
ReportQuery StockInLines() {
  // The goods, type, unit and room are joined with LEFT JOIN, so a line whose goods or room record
  // is missing still appears, with empty names. Callers append conditions after this text.
  return ReportQuery(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, "
      "A.DetailID, A.StorageID, A.ProduceDate, A.Remark, D.GoodsUnitName, E.StockDate, F.StorageName "
      "FROM StockBill E JOIN StockDetail A ON A.StockBillID = E.StockBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN StorageInfo F ON A.StorageID = F.StorageID "
      "WHERE E.IsSent = 1"));
}

ReportTable LinesWithTotal(ReportQuery& query, bool nonZeroOnly) {
  // Must be the last text added, because callers' conditions go before ORDER BY.
  query.Add(QStringLiteral(" ORDER BY E.StockDate, A.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  // nonZeroOnly is passed straight through as the flag of FillReportProduct.
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), nonZeroOnly);
  return table;
}

}  // namespace

ReportQuery ProduceColQuery(const QDate& from, const QDate& to) {
  // AvePrice is a weighted average. Lots of 5 at 2.0 and 3 at 4.0 give (10 + 12) / 8 = 2.75. When
  // the summed amount rounds to 0 at four decimals, AvePrice is NULL rather than a division by a
  // near-zero sum.
  ReportQuery query(QStringLiteral(
      "SELECT A.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.AvePrice AS Price, "
      "D.GoodsUnitName, B.SalePrice FROM ("
      "SELECT T1.GoodsID, SUM(T1.Amount) AS Amount, "
      "CASE WHEN ROUND(SUM(T1.Amount), 4) = 0 THEN NULL ELSE SUM(T1.Amount * T1.Price) / SUM(T1.Amount) END AS AvePrice "
      "FROM StockBill T2 JOIN GoodsStockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1 AND T1.SubDetailID IS NULL"));
  query.Add(QString(), {sbkProduction});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  // Grouping happens inside the subquery, so the goods names are joined once per goods rather than
  // once per lot. The LEFT JOIN keeps goods whose info record is missing.
  query.Add(QStringLiteral(" GROUP BY T1.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                           "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
                           "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID ORDER BY A.GoodsID"));
  return query;
}

ReportTable ProduceColRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(ProduceColQuery(from, to), {QStringLiteral("TotalPrice")});
  // TotalPrice is derived as Amount x average Price; a NULL Price comes from the zero-amount case
  // above.
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportTable ProduceColLines(int goodsId, const QDate& from, const QDate& to) {
  ReportQuery query = StockInLines();
  // No StockTypeID condition is added, so stock-in lines of every kind for this goods are listed.
  query.Add(QStringLiteral(" AND A.GoodsID = ?"), {goodsId});
  query.AddPeriod(QStringLiteral("E.StockDate"), from, to);
  return LinesWithTotal(query, true);
}

ReportTable ProduceDetailRows(const QDate& from, const QDate& to, const QString& goodsName) {
  ReportQuery query = StockInLines();
  // Unlike ProduceColLines, this keeps only production receipts and filters by goods name.
  query.Add(QStringLiteral(" AND E.StockTypeID = ?"), {sbkProduction});
  query.AddPeriod(QStringLiteral("E.StockDate"), from, to);
  query.AddContains(QStringLiteral("B.GoodsName"), goodsName);
  return LinesWithTotal(query, false);
}

ReportQuery ManagerColQuery(const QDate& from, const QDate& to) {
  // IFNULL turns a missing handler into '', so NULL and empty fall into one row.
  ReportQuery query(QStringLiteral(
      "SELECT IFNULL(Manager, '') AS Manager, SUM(ShouldReceive) AS ShouldReceive, SUM(RealReceive) AS RealReceive "
      "FROM ShipmentBill WHERE ShipmentTypeID = ? AND IsSent = 1"));
  query.Add(QString(), {shkSale});
  query.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  // COLLATE NOCASE puts names differing only in case into one row. The ORDER BY breaks ties in
  // ShouldReceive by column 1, the handler name.
  query.Add(QStringLiteral(" GROUP BY IFNULL(Manager, '') COLLATE NOCASE ORDER BY ShouldReceive DESC, 1"));
  return query;
}

ReportTable ManagerColRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(ManagerColQuery(from, to), {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldReceive"));
  return table;
}

ReportTable ManagerDetailRows(const QString& manager, const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT A.ShipmentDate, B.GoodsID, C.GoodsName, C.GoodCode, C.Spec, B.Amount, B.UnitPrice, "
      "A.ShipmentBillID, B.DetailID, A.Rebate "
      "FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "JOIN GoodsInfo C ON B.GoodsID = C.GoodsID "
      "WHERE A.ShipmentTypeID = ? AND A.IsSent = 1 AND IFNULL(A.Manager, '') = ? COLLATE NOCASE"));
  // The manager is bound and compared with the same IFNULL and NOCASE as the summary's grouping. A
  // summary row's name, including '', therefore finds exactly that row's bills.
  query.Add(QString(), {shkSale, manager});
  query.AddPeriod(QStringLiteral("A.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY A.ShipmentDate, B.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  // The factor order differs from the other calls, but the product is the same: 3 at 1.5 gives
  // 4.5.
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("UnitPrice"), QStringLiteral("Amount"));
  return table;
}

// Each static is built on the first call. ManagerCol, and any unlisted value, returns the handler
// columns.
const ReportColumns& ProductionReportColumns(ProductionReport report) {
  static const ReportColumns col{Col("RecID", "序号", 40).Number().Export().Print(8),
                                 DataField("GoodsID"),
                                 ExportedGoodsColumns(),
                                 Col("Amount", "生产数量", 80).Number().Export().Print("数量", 12),
                                 Col("Price", "成本价", 80).Number().Export("单价").Print(12).TwoDecimals(),
                                 DataField("SalePrice"),
                                 Col("TotalPrice", "总金额", 100).Number().Export().Print("总价", 14).TwoDecimals()};
  // The room column is fixed at 90 here, and cached like the other two sets.
  static const ReportColumns detail = StockInLineColumns(90);
  static const ReportColumns managers{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      Col("Manager", "经办人", 140).Export().Print(30),
      Col("ShouldReceive", "应收总额", 110).Number().Sum().Export().Print(20).TwoDecimals(),
      Col("RealReceive", "实收总额", 110).Number().Sum().Export().Print(20).TwoDecimals(),
      Col("Percent", "应收百分比(%)", 100).Number().Sum().Format(GroupedMoneyFormat).Export("应收百分比").Print(20).TwoDecimals()};
  switch (report) {
    case ProductionReport::ProduceCol: return col;
    case ProductionReport::ProduceDetail: return detail;
    case ProductionReport::ManagerCol: break;
  }
  return managers;
}

ListReportSpec ProductionReportPrintSpec(ProductionReport report, const QString& subTitle) {
  // The title is filled in per report below; the sub-title comes from the caller.
  ListReportSpec spec = ReportPrintSpec(QString(), subTitle, ProductionReportColumns(report).PrintColumns());
  switch (report) {
    case ProductionReport::ProduceCol: spec.title = QStringLiteral("生产汇总表"); break;
    case ProductionReport::ProduceDetail:
      spec.title = QStringLiteral("生产明细表");
      // Only the detail report prints landscape; the others keep the page ReportPrintSpec gave
      // them.
      spec.page = PageSetup::A4(PageOrientation::Landscape);
      break;
    case ProductionReport::ManagerCol: spec.title = QStringLiteral("按经办人汇总"); break;
  }
  return spec;
}

const ReportColumns& ManagerDetailColumns() {
  static const ReportColumns columns{Col("RecID", "序号", 40).Number().Export(),
                                     Col("GoodsName", "商品名称", 150).Count().Export(),
                                     Col("GoodCode", "商品编码", 90).Export(),
                                     Col("Spec", "商品规格", 80).Export(),
                                     Col("ShipmentDate", "交易日期", 130).Export(),
                                     Col("Amount", "数量", 70).Number().Sum().Export(),
                                     Col("UnitPrice", "单价", 70).Number().Export(),
                                     Col("TotalPrice", "总价", 90).Number().Sum().Export(),
                                     DataField("GoodsID"),
                                     DataField("ShipmentBillID"),
                                     DataField("DetailID"),
                                     DataField("Rebate")};
  return columns;
}
