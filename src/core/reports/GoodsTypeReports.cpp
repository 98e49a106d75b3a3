#include "core/reports/GoodsTypeReports.h"

namespace {

constexpr int SaleKind = 2;      // stock-out bills of kind sale
constexpr int PurchaseKind = 1;  // stock-in bills of kind purchase

// The bills naming one person: by the name as stored, or, for an empty name, those naming nobody.
void AddNameCondition(ReportQuery& query, const QString& column, const QString& name) {
  if (name.isEmpty())
    query.Add(QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(column));
  else
    query.Add(QStringLiteral(" AND %1 = ?").arg(column), {name});
}

}  // namespace

ReportQuery SaleTypeQuery(const SaleTypeFilter& filter) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsTypeID, MAX(T4.GoodsTypeName) AS GoodsTypeName, SUM(T1.Amount) AS Amount, "
      "SUM(T1.Amount * T1.UnitPrice) AS TotalPrice "
      "FROM ShipmentBill T2 JOIN ShipmentDetail T1 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "WHERE T2.ShipmentTypeID = ? AND T2.IsSent = 1"));
  query.Add(QString(), {SaleKind});
  if (filter.by)
    AddNameCondition(query, *filter.by == SaleTypeBy::Customer ? QStringLiteral("T2.CustomerName") : QStringLiteral("T2.Manager"),
                     filter.name);
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), filter.from, filter.to);
  query.Add(QStringLiteral(" GROUP BY T3.GoodsTypeID ORDER BY T3.GoodsTypeID"));
  return query;
}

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
  query.Add(QString(), {SaleKind, goodsTypeId});
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY T2.ShipmentDate, T1.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

ReportQuery StockTypeQuery(const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsTypeID, MAX(T4.GoodsTypeName) AS GoodsTypeName, SUM(T1.Amount) AS Amount, "
      "SUM(T1.Amount * T1.UnitPrice) AS TotalPrice "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1"));
  query.Add(QString(), {PurchaseKind});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T3.GoodsTypeID ORDER BY T3.GoodsTypeID"));
  return query;
}

ReportTable StockTypeRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(StockTypeQuery(from, to), {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("TotalPrice"));
  return table;
}

ReportTable StockTypeLines(int goodsTypeId, const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT T3.GoodsName, T3.GoodCode, T3.Spec, T3.Model, T4.GoodsTypeName, T1.Amount, T1.UnitPrice AS Price, "
      "T1.DetailID, T1.StorageID, T1.Remark, T2.StockDate AS ShipmentDate, T3.GoodsUnitID, U.GoodsUnitName "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "JOIN GoodsInfo T3 ON T1.GoodsID = T3.GoodsID JOIN GoodsType T4 ON T3.GoodsTypeID = T4.GoodsTypeID "
      "LEFT JOIN GoodsUnit U ON T3.GoodsUnitID = U.GoodsUnitID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1 AND T3.GoodsTypeID = ?"));
  query.Add(QString(), {PurchaseKind, goodsTypeId});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY T2.StockDate, T1.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

ListReportSpec GoodsTypePrintSpec(bool purchases) {
  ListReportSpec spec;
  spec.title = purchases ? QStringLiteral("采购分类汇总表") : QStringLiteral("销售分类汇总表");
  spec.pageSums = false;
  spec.totals = false;
  spec.columns = {ReportPrintColumn("RecID", "序号", 8, true), ReportPrintColumn("GoodsTypeName", "商品分类", 40),
                  ReportPrintColumn("TotalPrice", purchases ? "采购额" : "销售额", 20, true, true),
                  ReportPrintColumn("Percent", "百分比(%)", 16, true, true)};
  return spec;
}
