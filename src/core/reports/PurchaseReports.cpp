/*
 * Builds the purchase summary and detail reports and the supplier and customer rankings, plus the
 * name lists for the detail filters, the column sets and print specs. It also registers the
 * purchase-detail report source with sample data. Query functions bind the bill kind first and add
 * period and text conditions before the final ORDER BY or GROUP BY. Rows functions run those
 * queries and derive TotalPrice or Percent. The column sets and print specs are keyed by
 * PurchaseReport. RegisterPurchaseReportSources ties the detail spec's pipeline and published
 * fields to the report source.
 */
#include "core/reports/PurchaseReports.h"

#include <QSqlQuery>

#include "core/base/BillKinds.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportSource.h"
#include "platform/report/ReportPipeline.h"

namespace {

// Returns the first column of every result row as text, in query order.
QStringList Strings(const QString& sql) {
  QSqlQuery query = PrepareQuery(sql);
  // The result is read once from start to end, so forward-only suffices.
  query.setForwardOnly(true);
  ExecQuery(query);
  QStringList values;
  while (query.next()) values << query.value(0).toString();
  return values;
}

}  // namespace

ReportQuery StockColQuery(const QDate& from, const QDate& to) {
  // The weighted average matches ProduceColQuery: 5 at 2.0 and 3 at 4.0 give 2.75. A summed amount
  // that rounds to 0 here gives an AvePrice of 0 rather than NULL.
  ReportQuery query(QStringLiteral(
      "SELECT A.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.AvePrice AS Price, "
      "D.GoodsUnitName, B.SalePrice FROM ("
      "SELECT T1.GoodsID, SUM(T1.Amount) AS Amount, "
      "CASE WHEN ROUND(SUM(T1.Amount), 4) = 0 THEN 0 ELSE SUM(T1.Amount * T1.UnitPrice) / SUM(T1.Amount) END AS AvePrice "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1"));
  query.Add(QString(), {sbkPurchase});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(
      " GROUP BY T1.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
      "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
      "ORDER BY A.GoodsID"));
  return query;
}

ReportTable StockColRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(StockColQuery(from, to), {QStringLiteral("TotalPrice")});
  // TotalPrice is Amount x average Price, so 8 at 2.75 gives 22.
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportTable StockColLines(int goodsId, const QDate& from, const QDate& to) {
  // There is no StockTypeID condition, so posted stock-in lines of every kind for the goods are
  // listed.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, A.DetailID, "
      "A.StorageID, A.ProduceDate, A.Remark, D.GoodsUnitName, E.StockDate, F.StorageName "
      "FROM StockDetail A JOIN StockBill E ON A.StockBillID = E.StockBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN StorageInfo F ON A.StorageID = F.StorageID "
      "WHERE E.IsSent = 1 AND A.GoodsID = ?"));
  query.Add(QString(), {goodsId});
  query.AddPeriod(QStringLiteral("E.StockDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY E.StockDate, A.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

ReportQuery StockDetailQuery(const StockDetailFilter& filter) {
  // The supplier name comes from CustomerInfo through the bill's ProviderID. LEFT JOIN keeps lines
  // with no matching supplier or goods record.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, B.Brand, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, "
      "A.DetailID, A.StorageID, A.ProduceDate, A.Remark, D.GoodsUnitName, E.StockDate, F.CustomerName, S.StorageName "
      "FROM StockBill E JOIN StockDetail A ON A.StockBillID = E.StockBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN CustomerInfo F ON E.ProviderID = F.CustomerID "
      "LEFT JOIN StorageInfo S ON A.StorageID = S.StorageID "
      "WHERE E.StockTypeID = ? AND E.IsSent = 1"));
  query.Add(QString(), {sbkPurchase});
  query.AddPeriod(QStringLiteral("E.StockDate"), filter.from, filter.to);
  // The three text filters are applied as contains-conditions on goods name, brand and supplier
  // name.
  query.AddContains(QStringLiteral("B.GoodsName"), filter.goodsName);
  query.AddContains(QStringLiteral("B.Brand"), filter.brand);
  query.AddContains(QStringLiteral("F.CustomerName"), filter.providerName);
  // Added last, so every condition above stays inside WHERE.
  query.Add(QStringLiteral(" ORDER BY E.StockDate, A.DetailID"));
  return query;
}

ReportTable StockDetailRows(const StockDetailFilter& filter) {
  ReportTable table = RunReportQuery(StockDetailQuery(filter), {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

QStringList StockedGoodsNames() {
  // One probe of the line index per goods rather than a distinct over every line.
  return Strings(QStringLiteral(
      "SELECT DISTINCT G.GoodsName FROM GoodsInfo G WHERE G.GoodsName <> '' "
      "AND EXISTS (SELECT 1 FROM StockDetail A WHERE A.GoodsID = G.GoodsID) ORDER BY G.GoodsName"));
}

// Only customers that appear as the provider of at least one stock-in bill, of any kind or state;
// empty names are left out.
QStringList StockInProviderNames() {
  return Strings(QStringLiteral(
      "SELECT DISTINCT C.CustomerName FROM CustomerInfo C WHERE C.CustomerName <> '' "
      "AND EXISTS (SELECT 1 FROM StockBill A WHERE A.ProviderID = C.CustomerID) ORDER BY C.CustomerName"));
}

QStringList GoodsBrands() {
  // DISTINCT, because many goods can share one brand.
  return Strings(QStringLiteral("SELECT DISTINCT Brand FROM GoodsInfo WHERE Brand <> '' ORDER BY Brand"));
}

ReportTable ProviderTopRows(const QDate& from, const QDate& to) {
  // Summing per ProviderID in the subquery keeps each supplier's total unaffected by the name
  // join. A provider with no CustomerInfo record gets an empty name.
  ReportQuery query(QStringLiteral(
      "SELECT A.ProviderID, IFNULL(B.CustomerName, '') AS CustomerName, A.ShouldPay FROM ("
      "SELECT ProviderID, SUM(ShouldPay) AS ShouldPay FROM StockBill WHERE StockTypeID = ? AND IsSent = 1"));
  query.Add(QString(), {sbkPurchase});
  query.AddPeriod(QStringLiteral("StockDate"), from, to);
  // Ties in ShouldPay are ordered by ProviderID, so the ranking is stable.
  query.Add(QStringLiteral(" GROUP BY ProviderID) A LEFT JOIN CustomerInfo B ON A.ProviderID = B.CustomerID "
                           "ORDER BY A.ShouldPay DESC, A.ProviderID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("Percent")});
  // Percent is each supplier's share of the ShouldPay total.
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldPay"));
  return table;
}

ReportQuery CustomerTopQuery(const QDate& from, const QDate& to) {
  // Grouped by the name as the database compares names (ignoring case), NULL and empty together,
  // so that the goods-type dialog of a row finds exactly the row's bills.
  ReportQuery query(QStringLiteral(
      "SELECT A.CustomerID, A.CustomerName, A.ShouldReceive, C.ContactMan, C.ContactPhone, C.MobilePhone, C.Address "
      "FROM (SELECT MAX(CustomerID) AS CustomerID, IFNULL(MAX(CustomerName), '') AS CustomerName, "
      "SUM(ShouldReceive) AS ShouldReceive FROM ShipmentBill WHERE ShipmentTypeID = ? AND IsSent = 1"));
  // Within one case-insensitive name group, MAX picks one CustomerID and one spelling. The LEFT
  // JOIN then reads the contact fields through that chosen ID.
  query.Add(QString(), {shkSale});
  query.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY IFNULL(CustomerName, '') COLLATE NOCASE) A "
                           "LEFT JOIN CustomerInfo C ON A.CustomerID = C.CustomerID "
                           "ORDER BY A.ShouldReceive DESC, A.CustomerName"));
  return query;
}

ReportTable CustomerTopRows(const QDate& from, const QDate& to) {
  // Percent is each customer group's share of the ShouldReceive total.
  ReportTable table = RunReportQuery(CustomerTopQuery(from, to), {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldReceive"));
  return table;
}

// Each static is built on the first call. CustomerTop, and any unlisted value, returns the
// customer ranking columns.
const ReportColumns& PurchaseReportColumns(PurchaseReport report) {
  static const ReportColumns col{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      DataField("GoodsID"),
      Col("GoodsName", "商品名称", 160).Export().Print(30),
      Col("GoodCode", "商品编码", 100).Export().Print(16),
      Col("Spec", "商品规格", 90).Export().Print("规格", 14),
      Col("Model", "商品型号", 90).Export(),
      DataField("GoodsTypeName"),
      Col("GoodsUnitName", "单位", 50).Export().Print(8),
      Col("Amount", "采购数量", 80).Number().Sum().Export().Print("数量", 12),
      // An average price has many decimals: two are printed.
      Col("Price", "平均进价", 80).Number().Export("单价").Print("成本价", 12).TwoDecimals(),
      DataField("SalePrice"),
      Col("TotalPrice", "总成本", 100).Number().Sum().Export().Print("总价", 14).TwoDecimals()};
  // The export names the goods before the supplier.
  static const ReportColumns detail{
      Col("RecID", "序号", 40).Number().Export().ExportAt(1).Print(8),
      Col("CustomerName", "供货商", 120).Export().ExportAt(3),
      Col("GoodsName", "商品名称", 140).Export().ExportAt(2).Print(26),
      Col("GoodCode", "商品编码", 90).Export().ExportAt(4).Print(14),
      Col("Spec", "商品规格", 80).Export().ExportAt(5).Print("规格", 12),
      Col("Model", "商品型号", 80).Export().ExportAt(6),
      Col("GoodsUnitName", "单位", 45).Export().ExportAt(7).Print(7),
      Col("StockDate", "入库日期", 130).Export().ExportAt(8).Print(14),
      Col("ProduceDate", "生产日期", 90).Export().ExportAt(9).Print(14),
      Col("Amount", "数量", 60).Number().Sum().Export().ExportAt(10).Print(10).TwoDecimals().PrintSum(),
      Col("Price", "单价", 70).Number().Export().ExportAt(11).Print(10).TwoDecimals(),
      Col("TotalPrice", "总价", 85).Number().Sum().Export().ExportAt(12).Print(12).TwoDecimals().PrintSum(),
      Col("StorageName", "收入仓库", 80).Export().ExportAt(13).Print(12),
      Col("Remark", "备注", 120).Export().ExportAt(14).Print(16),
      Col("Brand", "品牌", 70),
      DataField("GoodsTypeName"),
      DataField("DetailID"),
      DataField("StorageID")};
  // ProviderID stays a hidden data field beside the visible name.
  static const ReportColumns providers{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      DataField("ProviderID"),
      Col("CustomerName", "供应商名", 220).Export("供应商名称").Print("供应商名称", 40),
      Col("ShouldPay", "供货总额", 120).Number().Export().Print(20).TwoDecimals(),
      Col("Percent", "百分比", 90).Number().Format(GroupedMoneyFormat).Export().Print("百分比(%)", 16).TwoDecimals()};
  // The contact columns have no Export or Print call, so only name, total and percent reach the
  // export and the print.
  static const ReportColumns customers{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      DataField("CustomerID"),
      Col("CustomerName", "客户名称", 160).Export().Print(40),
      Col("ContactMan", "联系人", 80),
      Col("ContactPhone", "联系电话", 100),
      Col("MobilePhone", "移动电话", 100),
      Col("Address", "地址", 180),
      Col("ShouldReceive", "采购总额", 110).Number().Export().Print(20).TwoDecimals(),
      Col("Percent", "百分比(%)", 80).Number().Format(GroupedMoneyFormat).Export("百分比").Print(16).TwoDecimals()};
  switch (report) {
    case PurchaseReport::StockCol: return col;
    case PurchaseReport::StockDetail: return detail;
    case PurchaseReport::ProviderTop: return providers;
    case PurchaseReport::CustomerTop: break;
  }
  return customers;
}

ListReportSpec PurchaseReportPrintSpec(PurchaseReport report, const QString& subTitle) {
  ListReportSpec spec = ReportPrintSpec(QString(), subTitle, PurchaseReportColumns(report).PrintColumns());
  switch (report) {
    case PurchaseReport::StockCol: spec.title = QStringLiteral("采购汇总表"); break;
    case PurchaseReport::StockDetail:
      spec.title = QStringLiteral("采购明细表");
      spec.page = PageSetup::A4(PageOrientation::Landscape);
      // Only the detail print sums, matching the PrintSum set on its Amount and TotalPrice
      // columns.
      spec.totals = true;
      break;
    case PurchaseReport::ProviderTop: spec.title = QStringLiteral("供应商供货排行"); break;
    case PurchaseReport::CustomerTop: spec.title = QStringLiteral("客户排行榜"); break;
  }
  return spec;
}

void RegisterPurchaseReportSources() {
  // The int argument is ignored; each call builds a fresh source for the purchase detail.
  RegisterReportSource(PurchaseReportFamily, StockDetailReportKind, [](int) {
    ReportSource source;
    // A fixed sub-title is used, because the built-in layout is built here without a real period.
    const ListReportSpec spec = PurchaseReportPrintSpec(PurchaseReport::StockDetail, QStringLiteral("2024-03-01至2024-03-31"));
    source.builtInLayout = BuildListReport(spec);
    const QStringList fields = PurchaseReportColumns(PurchaseReport::StockDetail).PublishedFields();
    // The source declares one pipeline under the spec's name, carrying the detail columns'
    // published fields.
    source.pipelines = {{spec.pipeline, fields}};
    // fields and the pipeline name are captured by value, so sample data can be made after this
    // function has returned.
    source.sampleData = [fields, pipeline = spec.pipeline] {
      auto rows = std::make_shared<MemoryPipeline>(pipeline, fields);
      // Three sample rows with consistent figures: row i has Amount 10 x i at Price 2.5, so
      // TotalPrice is 25 x i. Fields not set here are left empty.
      for (int i = 1; i <= 3; ++i) {
        const int row = rows->AppendRow();
        rows->SetValue(row, QStringLiteral("RecID"), i);
        rows->SetValue(row, QStringLiteral("GoodsName"), QStringLiteral("商品%1").arg(i));
        rows->SetValue(row, QStringLiteral("CustomerName"), QStringLiteral("供货商%1").arg(i));
        rows->SetValue(row, QStringLiteral("StockDate"), QStringLiteral("2024-03-0%1").arg(i));
        rows->SetValue(row, QStringLiteral("Amount"), 10.0 * i);
        rows->SetValue(row, QStringLiteral("Price"), 2.5);
        rows->SetValue(row, QStringLiteral("TotalPrice"), 25.0 * i);
        rows->SetValue(row, QStringLiteral("StorageName"), QStringLiteral("一号库"));
      }
      ReportData data;
      data.Add(rows);
      return data;
    };
    return source;
  });
}
