#include "core/reports/PurchaseReports.h"

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportSource.h"
#include "platform/report/ReportPipeline.h"

namespace {

constexpr int PurchaseKind = 1;  // stock-in bills of kind purchase
constexpr int SaleKind = 2;      // stock-out bills of kind sale

QStringList Strings(const QString& sql) {
  QSqlQuery query = PrepareQuery(sql);
  query.setForwardOnly(true);
  ExecQuery(query);
  QStringList values;
  while (query.next()) values << query.value(0).toString();
  return values;
}

}  // namespace

ReportQuery StockColQuery(const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT A.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.AvePrice AS Price, "
      "D.GoodsUnitName, B.SalePrice FROM ("
      "SELECT T1.GoodsID, SUM(T1.Amount) AS Amount, "
      "CASE WHEN ROUND(SUM(T1.Amount), 4) = 0 THEN 0 ELSE SUM(T1.Amount * T1.UnitPrice) / SUM(T1.Amount) END AS AvePrice "
      "FROM StockBill T2 JOIN StockDetail T1 ON T1.StockBillID = T2.StockBillID "
      "WHERE T2.StockTypeID = ? AND T2.IsSent = 1"));
  query.Add(QString(), {PurchaseKind});
  query.AddPeriod(QStringLiteral("T2.StockDate"), from, to);
  query.Add(QStringLiteral(
      " GROUP BY T1.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
      "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
      "ORDER BY A.GoodsID"));
  return query;
}

ReportTable StockColRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(StockColQuery(from, to), {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportTable StockColLines(int goodsId, const QDate& from, const QDate& to) {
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
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, B.Brand, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, "
      "A.DetailID, A.StorageID, A.ProduceDate, A.Remark, D.GoodsUnitName, E.StockDate, F.CustomerName, S.StorageName "
      "FROM StockBill E JOIN StockDetail A ON A.StockBillID = E.StockBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN CustomerInfo F ON E.ProviderID = F.CustomerID "
      "LEFT JOIN StorageInfo S ON A.StorageID = S.StorageID "
      "WHERE E.StockTypeID = ? AND E.IsSent = 1"));
  query.Add(QString(), {PurchaseKind});
  query.AddPeriod(QStringLiteral("E.StockDate"), filter.from, filter.to);
  query.AddContains(QStringLiteral("B.GoodsName"), filter.goodsName);
  query.AddContains(QStringLiteral("B.Brand"), filter.brand);
  query.AddContains(QStringLiteral("F.CustomerName"), filter.providerName);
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

QStringList StockInProviderNames() {
  return Strings(QStringLiteral(
      "SELECT DISTINCT C.CustomerName FROM CustomerInfo C WHERE C.CustomerName <> '' "
      "AND EXISTS (SELECT 1 FROM StockBill A WHERE A.ProviderID = C.CustomerID) ORDER BY C.CustomerName"));
}

QStringList GoodsBrands() {
  return Strings(QStringLiteral("SELECT DISTINCT Brand FROM GoodsInfo WHERE Brand <> '' ORDER BY Brand"));
}

ReportTable ProviderTopRows(const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT A.ProviderID, IFNULL(B.CustomerName, '') AS CustomerName, A.ShouldPay FROM ("
      "SELECT ProviderID, SUM(ShouldPay) AS ShouldPay FROM StockBill WHERE StockTypeID = ? AND IsSent = 1"));
  query.Add(QString(), {PurchaseKind});
  query.AddPeriod(QStringLiteral("StockDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY ProviderID) A LEFT JOIN CustomerInfo B ON A.ProviderID = B.CustomerID "
                           "ORDER BY A.ShouldPay DESC, A.ProviderID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("Percent")});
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
  query.Add(QString(), {SaleKind});
  query.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY IFNULL(CustomerName, '') COLLATE NOCASE) A "
                           "LEFT JOIN CustomerInfo C ON A.CustomerID = C.CustomerID "
                           "ORDER BY A.ShouldReceive DESC, A.CustomerName"));
  return query;
}

ReportTable CustomerTopRows(const QDate& from, const QDate& to) {
  ReportTable table = RunReportQuery(CustomerTopQuery(from, to), {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldReceive"));
  return table;
}

ListReportSpec PurchaseReportPrintSpec(PurchaseReport report, const QString& subTitle) {
  ListReportSpec spec;
  spec.subTitle = subTitle;
  spec.pageSums = false;
  spec.totals = false;
  switch (report) {
    case PurchaseReport::StockCol:
      spec.title = QStringLiteral("采购汇总表");
      spec.columns = {ReportPrintColumn("RecID", "序号", 8, true),     ReportPrintColumn("GoodsName", "商品名称", 30),
                      ReportPrintColumn("GoodCode", "商品编码", 16),    ReportPrintColumn("Spec", "规格", 14),
                      ReportPrintColumn("GoodsUnitName", "单位", 8),    ReportPrintColumn("Amount", "数量", 12, true),
                      // An average price has many decimals: two are printed.
                      ReportPrintColumn("Price", "成本价", 12, true, true), ReportPrintColumn("TotalPrice", "总价", 14, true, true)};
      break;
    case PurchaseReport::StockDetail: {
      spec.title = QStringLiteral("采购明细表");
      spec.page = PageSetup::A4(PageOrientation::Landscape);
      spec.totals = true;
      spec.columns = {ReportPrintColumn("RecID", "序号", 8, true),          ReportPrintColumn("GoodsName", "商品名称", 26),
                      ReportPrintColumn("GoodCode", "商品编码", 14),         ReportPrintColumn("Spec", "规格", 12),
                      ReportPrintColumn("GoodsUnitName", "单位", 7),         ReportPrintColumn("StockDate", "入库日期", 14),
                      ReportPrintColumn("ProduceDate", "生产日期", 14),      ReportPrintColumn("Amount", "数量", 10, true, true),
                      ReportPrintColumn("Price", "单价", 10, true, true),    ReportPrintColumn("TotalPrice", "总价", 12, true, true),
                      ReportPrintColumn("StorageName", "收入仓库", 12),      ReportPrintColumn("Remark", "备注", 16)};
      for (ListReportColumn& column : spec.columns)
        column.sum = column.field == QLatin1String("Amount") || column.field == QLatin1String("TotalPrice");
      break;
    }
    case PurchaseReport::ProviderTop:
      spec.title = QStringLiteral("供应商供货排行");
      spec.columns = {ReportPrintColumn("RecID", "序号", 8, true), ReportPrintColumn("CustomerName", "供应商名称", 40),
                      ReportPrintColumn("ShouldPay", "供货总额", 20, true, true),
                      ReportPrintColumn("Percent", "百分比(%)", 16, true, true)};
      break;
    case PurchaseReport::CustomerTop:
      spec.title = QStringLiteral("客户排行榜");
      spec.columns = {ReportPrintColumn("RecID", "序号", 8, true), ReportPrintColumn("CustomerName", "客户名称", 40),
                      ReportPrintColumn("ShouldReceive", "采购总额", 20, true, true),
                      ReportPrintColumn("Percent", "百分比(%)", 16, true, true)};
      break;
  }
  return spec;
}

QStringList StockDetailFields() {
  return {QStringLiteral("RecID"),       QStringLiteral("GoodsName"),   QStringLiteral("GoodCode"),
          QStringLiteral("Spec"),        QStringLiteral("Model"),       QStringLiteral("Brand"),
          QStringLiteral("GoodsTypeName"), QStringLiteral("Amount"),    QStringLiteral("Price"),
          QStringLiteral("DetailID"),    QStringLiteral("StorageID"),   QStringLiteral("ProduceDate"),
          QStringLiteral("Remark"),      QStringLiteral("GoodsUnitName"), QStringLiteral("StockDate"),
          QStringLiteral("CustomerName"), QStringLiteral("StorageName"), QStringLiteral("TotalPrice")};
}

void RegisterPurchaseReportSources() {
  RegisterReportSource(PurchaseReportFamily, StockDetailReportKind, [](int) {
    ReportSource source;
    const ListReportSpec spec = PurchaseReportPrintSpec(PurchaseReport::StockDetail, QStringLiteral("2024-03-01至2024-03-31"));
    source.builtInLayout = BuildListReport(spec);
    const QStringList fields = StockDetailFields();
    source.pipelines = {{spec.pipeline, fields}};
    source.sampleData = [fields, pipeline = spec.pipeline] {
      auto rows = std::make_shared<MemoryPipeline>(pipeline, fields);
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
