/*
 * Builds the sales reports over posted stock-out bills, valuing lines at their unit price scaled
 * by the bill's effective rebate percent from EffectiveRebateSql. Queries are assembled as
 * ReportQuery text plus bound values in placeholder order and run by RunReportQuery with named
 * computed columns. Row loops then fill totals, profits, discounted prices and sub-unit figures
 * from the fetched numbers. Each window's columns are function statics shared by grid, export and
 * print spec, and SalesSource turns a kind's print spec and published fields into the ReportSource
 * that RegisterSalesReportSources registers for the template designer.
 */
#include "core/reports/SalesReports.h"

#include <cmath>

#include "core/base/BillKinds.h"
#include "core/base/Storage.h"
#include "core/bills/Rebate.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportSource.h"
#include "platform/DecimalRounding.h"
#include "platform/report/ReportPipeline.h"

namespace {

// Whether the bills of the period are more than an eighth of all stock-out bills (no bound: all).
// Both counts read only the bills' date index.
bool PeriodHoldsManyBills(const QDate& from, const QDate& to) {
  // With no bound the period is the whole table, so nothing is counted. Otherwise, 13 bills of 100
  // gives 104 > 100, which is many; 12 gives 96, which is not; an empty table gives 0 > 0, which
  // is not.
  if (!from.isValid() && !to.isValid()) return true;
  ReportQuery inPeriod(QStringLiteral("SELECT COUNT(*) FROM ShipmentBill WHERE ShipmentDate IS NOT NULL"));
  inPeriod.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  const qint64 bills = ScalarSql(inPeriod.Sql(), inPeriod.Values()).toLongLong();
  const qint64 all = ScalarSql(QStringLiteral("SELECT COUNT(*) FROM ShipmentBill WHERE ShipmentDate IS NOT NULL")).toLongLong();
  return bills * 8 > all;
}

double RoundTo3(double value) {
  // Most values have three decimals or fewer already (k / 1000 as the nearest double): their
  // decimal text rounds to themselves, so they come back without it.
  if (std::fabs(value) < 1e11) {
    // Below 1e11 the scaled value stays under 1e14, well inside the range where doubles hold every
    // integer. 2.5 scales to 2500 and comes back equal, so it is returned at once; the test value
    // == 0.0 also turns -0.0 into 0.0.
    const double scaled = std::nearbyint(value * 1000.0);
    if (scaled / 1000.0 == value) return value == 0.0 ? 0.0 : value;
  }
  // Other values round their magnitude as decimal text and get the sign back, so -0.9657 becomes
  // -0.966, as its positive becomes 0.966.
  const double magnitude = RoundedDecimalDigits(std::fabs(value), 3).toDouble();
  return value < 0 ? -magnitude : magnitude;
}

// Per goods, the daily and monthly statements share everything but the bounds and the having.
ReportQuery DailyShape(const QDate& from, const QDate& to, bool leaveOutZero) {
  // The effective rebate percent as an SQL expression built from the bill's stored Rebate and
  // ShouldReceive.
  const QString rebate = EffectiveRebateSql(QStringLiteral("T1.Rebate"), QStringLiteral("T1.ShouldReceive"));
  // A line of 3 at 10 on a bill with rebate 90 adds 10 x 90 / 100 x 3 = 27 to the sum, giving an
  // AvePrice of 9 when it is alone.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsUnitName, A.* FROM ("
      "SELECT T2.GoodsID, SUM(T2.Amount) AS Amount, "
      "SUM(T2.UnitPrice * %1 / 100 * T2.Amount) / SUM(T2.Amount) AS AvePrice "
      "FROM ShipmentBill T1 JOIN ShipmentDetail T2 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "WHERE T1.ShipmentTypeID = ? AND T1.IsSent = 1")
                        .arg(rebate));
  query.Add(QString(), {shkSale});
  query.AddPeriod(QStringLiteral("T1.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T2.GoodsID"));
  // The HAVING sits between GROUP BY and the inner select's closing parenthesis. It drops goods
  // whose quantities cancel, such as 5 and -5, whose average would divide by zero.
  if (leaveOutZero) query.Add(QStringLiteral(" HAVING ROUND(SUM(T2.Amount), 4) <> 0"));
  query.Add(QStringLiteral(") A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                           "LEFT JOIN GoodsUnit C ON B.GoodsUnitID = C.GoodsUnitID ORDER BY A.GoodsID"));
  return query;
}

// TotalMoney is added as a computed column and set per row with ReportTimesNonZero of Amount and
// AvePrice.
ReportTable DailyRows(const ReportQuery& query) {
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalMoney")});
  const int amount = table.Index(QStringLiteral("Amount"));
  const int price = table.Index(QStringLiteral("AvePrice"));
  const int total = table.Index(QStringLiteral("TotalMoney"));
  for (int r = 0; r < table.RowCount(); ++r)
    table.SetNumber(r, total, ReportTimesNonZero(table.Number(r, amount), table.Number(r, price)));
  return table;
}

}  // namespace

// The day keeps only goods with a non-zero net quantity.
ReportQuery SaleDailyQuery(const QDate& day) { return DailyShape(day, day, true); }

ReportTable SaleDailyRows(const QDate& day) { return DailyRows(SaleDailyQuery(day)); }

ReportTable SaleMonthRows(int year, int month) {
  // The month passes false, so a goods whose quantities cancel stays in, with a NULL AvePrice
  // because SQLite's division by zero gives NULL.
  const QDate first(year, month, 1);
  // The month's last day as the inclusive end: the same bound as "before the next month's first".
  return DailyRows(DailyShape(first, first.addMonths(1).addDays(-1), false));
}

ReportQuery SaleColQuery(const QDate& from, const QDate& to, std::optional<int> roomId) {
  const QString rebate = EffectiveRebateSql(QStringLiteral("T2.Rebate"), QStringLiteral("T2.ShouldReceive"));
  // Over a period that holds many of the bills the lines are read in the order they are stored
  // (no index: not the room's, nor the goods' one, which would spare the grouping's sort by reading
  // the lines at random), each joined to its bill, so the summary grows with the data; bill by bill
  // in date order would read the lines at random too. A short period still goes through the date index.
  const bool inStorageOrder = PeriodHoldsManyBills(from, to);
  // StockPrice averages the lines' StockPrice2 by quantity, and Price the rebated unit price. In
  // storage order, NOT INDEXED keeps SQLite from using any index on the lines, and CROSS JOIN
  // makes them the outer loop, so the table is scanned once.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, B.SubUnitRate, C.GoodsTypeName, A.Amount, "
      "A.StockPrice, A.AvePrice AS Price, D.GoodsUnitName, B.SalePrice, E.GoodsUnitName AS SubUnitName FROM ("
      "SELECT T1.GoodsID, SUM(T1.Amount) AS Amount, SUM(T1.Amount * T1.StockPrice2) / SUM(T1.Amount) AS StockPrice, "
      "SUM(T1.UnitPrice * %1 / 100 * T1.Amount) / SUM(T1.Amount) AS AvePrice FROM %2 "
      "WHERE T2.IsSent = 1 AND T2.ShipmentTypeID = ?")
                        .arg(rebate, inStorageOrder ? QStringLiteral("ShipmentDetail T1 NOT INDEXED CROSS JOIN ShipmentBill T2 "
                                                                     "ON T1.ShipmentBillID = T2.ShipmentBillID")
                                                    : QStringLiteral("ShipmentBill T2 JOIN ShipmentDetail T1 "
                                                                     "ON T1.ShipmentBillID = T2.ShipmentBillID")));
  query.Add(QString(), {shkSale});
  // The room's value is bound after the bill kind and before the period, the order of their
  // placeholders in the text.
  if (roomId) query.Add(QStringLiteral(" AND T1.StorageID = ?"), {*roomId});
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), from, to);
  // Goods whose quantities net to 0 are left out, so neither average divides by zero; E joins the
  // goods' sub-unit for its name.
  query.Add(QStringLiteral(
      " GROUP BY T1.GoodsID HAVING ROUND(SUM(T1.Amount), 4) <> 0) A "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN GoodsUnit E ON B.SubUnitID = E.GoodsUnitID "
      "ORDER BY A.GoodsID"));
  return query;
}

ReportTable SaleColRows(const QDate& from, const QDate& to, std::optional<int> roomId) {
  // Four columns are computed after the query rather than in SQL.
  ReportTable table = RunReportQuery(SaleColQuery(from, to, roomId), {QStringLiteral("TotalPrice"), QStringLiteral("Gain"),
                                             QStringLiteral("SubUnitAmount"), QStringLiteral("SubUnitPrice")});
  const int amount = table.Index(QStringLiteral("Amount"));
  const int cost = table.Index(QStringLiteral("StockPrice"));
  const int price = table.Index(QStringLiteral("Price"));
  const int rate = table.Index(QStringLiteral("SubUnitRate"));
  const int total = table.Index(QStringLiteral("TotalPrice"));
  const int gain = table.Index(QStringLiteral("Gain"));
  const int subAmount = table.Index(QStringLiteral("SubUnitAmount"));
  const int subPrice = table.Index(QStringLiteral("SubUnitPrice"));
  for (int i = 0; i < table.RowCount(); ++i) {
    const auto a = table.Number(i, amount);
    const auto p = table.Number(i, price);
    const auto c = table.Number(i, cost);
    const auto r = table.Number(i, rate);
    // Each figure stays empty when one of its inputs is NULL. Example: 4 at an average of 12.5
    // with cost 10 and rate 6 gives total 50, gain (12.5 - 10) x 4 = 10, 24 sub-units, and a
    // sub-unit price of 12.5 / 6, about 2.083.
    table.SetNumber(i, total, ReportTimes(a, p));
    table.SetNumber(i, gain, p && c && a ? std::optional<double>((*p - *c) * *a) : std::nullopt);
    table.SetNumber(i, subAmount, ReportTimes(a, r));
    // A rate of 0 would divide by zero, so it leaves the sub-unit price empty.
    table.SetNumber(i, subPrice, p && r && *r != 0.0 ? std::optional<double>(*p / *r) : std::nullopt);
  }
  return table;
}

ReportTable SaleColLines(int goodsId, const QDate& from, const QDate& to) {
  // Each line's price is rebated in SQL. With no kind condition, the goods' lines on posted
  // stock-out bills of every kind are listed.
  const QString rebate = EffectiveRebateSql(QStringLiteral("E.Rebate"), QStringLiteral("E.ShouldReceive"));
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, "
      "(A.UnitPrice * %1 / 100) AS Price, A.DetailID, A.StorageID, A.Remark, D.GoodsUnitName, E.ShipmentDate "
      "FROM ShipmentDetail A JOIN ShipmentBill E ON A.ShipmentBillID = E.ShipmentBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
      "WHERE E.IsSent = 1 AND A.GoodsID = ?")
                        .arg(rebate));
  query.Add(QString(), {goodsId});
  query.AddPeriod(QStringLiteral("E.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY E.ShipmentDate, A.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  const int amount = table.Index(QStringLiteral("Amount"));
  const int price = table.Index(QStringLiteral("Price"));
  const int total = table.Index(QStringLiteral("TotalPrice"));
  for (int r = 0; r < table.RowCount(); ++r)
    table.SetNumber(r, total, ReportTimesNonZero(table.Number(r, amount), table.Number(r, price)));
  return table;
}

ReportQuery SaleDetailQuery(const SaleDetailFilter& filter) {
  const QString rebate = EffectiveRebateSql(QStringLiteral("E.Rebate"), QStringLiteral("E.ShouldReceive"));
  // Price is the undiscounted UnitPrice unless the effective rebate is 0, when it is 0;
  // SaleDetailRows makes the rebated figures from it and the stored rebate fields selected here.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Brand, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.StockPrice, "
      "A.StockPrice2, CASE WHEN %1 = 0 THEN 0 ELSE A.UnitPrice END AS Price, A.DetailID, A.Remark, "
      "D.GoodsUnitName, E.ShipmentDate, E.CustomerName, E.Rebate, E.ShouldReceive, E.PaperCode, E.Manager, "
      "E.ShipmentBillCode, F.StorageName "
      "FROM ShipmentBill E JOIN ShipmentDetail A ON A.ShipmentBillID = E.ShipmentBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID LEFT JOIN StorageInfo F ON A.StorageID = F.StorageID "
      "WHERE E.IsSent = 1")
                        .arg(rebate));
  // The statement has no placeholder of its own; each filter appends its condition and values in
  // turn.
  query.AddPeriod(QStringLiteral("E.ShipmentDate"), filter.from, filter.to);
  query.AddContains(QStringLiteral("B.GoodsName"), filter.goodsName);
  query.AddContains(QStringLiteral("B.GoodCode"), filter.goodCode);
  query.AddContains(QStringLiteral("E.CustomerName"), filter.customerName);
  query.AddContains(QStringLiteral("E.ShipmentBillCode"), filter.shipmentBillCode);
  query.AddContains(QStringLiteral("E.PaperCode"), filter.paperCode);
  query.AddContains(QStringLiteral("E.Manager"), filter.manager);
  query.AddContains(QStringLiteral("B.Brand"), filter.brand);
  query.Add(QStringLiteral(" ORDER BY E.ShipmentDate, A.DetailID"));
  return query;
}

ReportTable SaleDetailRows(const SaleDetailFilter& filter) {
  const QStringList computed{QStringLiteral("TotalPrice"),       QStringLiteral("Gain"),
                             QStringLiteral("RebatePrice"),      QStringLiteral("RebateTotalPrice"),
                             QStringLiteral("RebateGain")};
  // Five computed columns: the undiscounted total and profit, then the rebated price, total and
  // profit.
  ReportTable table = RunReportQuery(SaleDetailQuery(filter), computed);
  const int amount = table.Index(QStringLiteral("Amount"));
  const int price = table.Index(QStringLiteral("Price"));
  const int cost = table.Index(QStringLiteral("StockPrice2"));
  const int storedRebate = table.Index(QStringLiteral("Rebate"));
  const int due = table.Index(QStringLiteral("ShouldReceive"));
  const int total = table.Index(QStringLiteral("TotalPrice"));
  const int gain = table.Index(QStringLiteral("Gain"));
  const int rebatePrice = table.Index(QStringLiteral("RebatePrice"));
  const int rebateTotal = table.Index(QStringLiteral("RebateTotalPrice"));
  const int rebateGain = table.Index(QStringLiteral("RebateGain"));
  for (int i = 0; i < table.RowCount(); ++i) {
    const auto a = table.Number(i, amount);
    const auto p = table.Number(i, price);
    const auto c = table.Number(i, cost);
    // A bill given away whole has Price 0 by the statement; its rate no longer matters.
    double r = EffectiveRebate(table.At(i, storedRebate), table.At(i, due));
    // r is a percent, so 85 takes 15% off; reading 0 as 100 leaves the already-zero Price
    // unchanged.
    if (r == 0.0) r = 100.0;
    table.SetNumber(i, total, ReportTimes(a, p));
    table.SetNumber(i, gain, a && p && c ? std::optional<double>((*p - *c) * *a) : std::nullopt);
    // Without a price, the three rebated columns stay empty.
    if (!p) continue;
    // Price 1.11 at rate 87 gives 0.9657, stored as 0.966; 12 at 85 gives 10.2, which RoundTo3
    // returns unchanged.
    const double discounted = RoundTo3(*p * r / 100.0);
    table.SetNumber(i, rebatePrice, discounted);
    table.SetNumber(i, rebateTotal, ReportTimes(a, discounted));
    // The rebated profit is measured against StockPrice2, the same cost as Gain.
    table.SetNumber(i, rebateGain, a && c ? std::optional<double>((discounted - *c) * *a) : std::nullopt);
  }
  return table;
}

ReportTable SaleTopRows(const QDate& from, const QDate& to) {
  // Ranks by rebated money: both the average and the total scale each line by its bill's rebate.
  const QString rebate = EffectiveRebateSql(QStringLiteral("A.Rebate"), QStringLiteral("A.ShouldReceive"));
  ReportQuery query(QStringLiteral(
      "SELECT T2.GoodsName, T2.GoodCode, T2.Spec, T2.Model, T3.GoodsUnitName, T1.GoodsID, T1.Amount, "
      "T1.SalePrice, T1.TotalMoney FROM ("
      "SELECT B.GoodsID, SUM(B.Amount) AS Amount, SUM(B.Amount * B.UnitPrice * %1 / 100) / SUM(B.Amount) AS SalePrice, "
      "SUM(B.Amount * B.UnitPrice * %1 / 100) AS TotalMoney "
      "FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "WHERE B.Amount <> 0 AND A.IsSent = 1 AND A.ShipmentTypeID = ?")
                        .arg(rebate));
  query.Add(QString(), {shkSale});
  query.AddPeriod(QStringLiteral("A.ShipmentDate"), from, to);
  // Ties on money fall back to GoodsID, so the order is fixed.
  query.Add(QStringLiteral(" GROUP BY B.GoodsID) T1 LEFT JOIN GoodsInfo T2 ON T1.GoodsID = T2.GoodsID "
                           "LEFT JOIN GoodsUnit T3 ON T2.GoodsUnitID = T3.GoodsUnitID "
                           "ORDER BY T1.TotalMoney DESC, T1.GoodsID"));
  return RunReportQuery(query);
}

ReportQuery UnSalableQuery(const QDate& from, const QDate& to, double threshold) {
  // Every goods of the catalogue, with what it sold in the period (0 when nothing): one that sold
  // nothing in the period but was shipped at another time is the slowest seller and is listed too.
  // A deleted or merged goods is no longer stocked, so it is no slow seller.
  ReportQuery query(QStringLiteral(
      "SELECT G.GoodsName, G.GoodCode, G.Spec, G.Model, U.GoodsUnitName, G.GoodsID, "
      "IFNULL(S.Amount, 0) AS Amount, S.SalePrice, S.TotalMoney FROM GoodsInfo G LEFT JOIN ("
      "SELECT B.GoodsID, SUM(B.Amount) AS Amount, SUM(B.Amount * B.UnitPrice) / SUM(B.Amount) AS SalePrice, "
      "SUM(B.Amount * B.UnitPrice) AS TotalMoney "
      "FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "WHERE B.Amount <> 0 AND A.IsSent = 1 AND A.ShipmentTypeID = ?"));
  // The bill kind binds the inner select's placeholder, and the threshold, added last, binds the
  // outer one, matching their order in the text.
  query.Add(QString(), {shkSale});
  query.AddPeriod(QStringLiteral("A.ShipmentDate"), from, to);
  // With threshold 5, a goods never sold in the period reads 0 and is listed, while one that sold
  // 7 is not; rows are sorted by quantity, largest first.
  query.Add(QStringLiteral(" GROUP BY B.GoodsID) S ON S.GoodsID = G.GoodsID "
                           "LEFT JOIN GoodsUnit U ON G.GoodsUnitID = U.GoodsUnitID "
                           "WHERE G.IsValid = 1 AND IFNULL(S.Amount, 0) < ? ORDER BY Amount DESC, G.GoodsID"),
            {threshold});
  return query;
}

ReportTable UnSalableRows(const QDate& from, const QDate& to, double threshold) {
  return RunReportQuery(UnSalableQuery(from, to, threshold));
}

namespace {

// 销售日报 and 销售月报: the month shows the model beside the goods.
ReportColumns DailyColumns(bool month) {
  // Only the month shows Model as a column; the day keeps it as a data field that still exports
  // under the same caption.
  return {Col("RecID", "序号", 40).Number().Export().Print(8),
          Col("GoodsName", "商品名称", 160).Export().Print(30),
          Col("GoodCode", "商品编码", 100).Export().Print(16),
          Col("Spec", "商品规格", 90).Export().Print("规格", 14),
          month ? Col("Model", "商品型号", 90).Export() : DataField("Model").Export("商品型号"),
          Col("GoodsUnitName", "商品单位名称", 80).Export("单位").Print("单位", 8),
          DataField("GoodsID"),
          Col("Amount", "销售数量", 80).Number().Sum().Export().Print("数量", 12).TwoDecimals(),
          Col("AvePrice", "销售均价", 80).Number().Export().Print(12).TwoDecimals(),
          Col("TotalMoney", "销售金额", 100).Number().Sum().Export("销售总金额").Print("总价", 14).TwoDecimals()};
}

// 商品销售排行榜 and 滞销商品排行.
ReportColumns RankingColumns() {
  // Model is carried in the rows but neither shown nor printed.
  return {Col("RecID", "序号", 40).Number().Export().Print(8),
          Col("GoodsName", "商品名称", 160).Export().Print(30),
          Col("GoodCode", "商品编码", 100).Export().Print(16),
          Col("Spec", "商品规格", 90).Export().Print("规格", 14),
          DataField("Model"),
          Col("GoodsUnitName", "商品单位", 60).Export("单位").Print("单位", 8),
          DataField("GoodsID"),
          Col("Amount", "销售数量", 80).Number().Export().Print("数量", 12).TwoDecimals(),
          Col("SalePrice", "销售均价", 80).Number().Export().Print(12).TwoDecimals(),
          Col("TotalMoney", "销售金额", 100).Number().Export().Print(14).TwoDecimals()};
}

}  // namespace

const ReportColumns& SalesReportColumns(SalesReport report) {
  static const ReportColumns daily = DailyColumns(false);
  static const ReportColumns month = DailyColumns(true);
  // Amount, TotalPrice, Gain and SubUnitAmount are marked Sum; the sub-unit columns are shown but
  // neither exported nor printed.
  static const ReportColumns col{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      Col("GoodsName", "商品名称", 150).Export().Print(30),
      Col("GoodCode", "商品编码", 90).Export().Print(16),
      Col("Spec", "商品规格", 80).Export().Print("规格", 14),
      Col("Model", "商品型号", 80).Export(),
      Col("GoodsUnitName", "单位", 50).Export().Print(8),
      DataField("GoodsID"),
      DataField("GoodsTypeName"),
      Col("Amount", "销售数量", 70).Number().Sum().Export().Print("数量", 12),
      Col("StockPrice", "成本价", 70).Number().Export(),
      // An average price has many decimals: two are printed, as in the other windows.
      Col("Price", "平均售价", 70).Number().Export().Print(12).TwoDecimals(),
      DataField("SalePrice"),
      Col("TotalPrice", "总金额", 90).Number().Sum().Export().Print(14).TwoDecimals(),
      Col("Gain", "利润", 80).Number().Sum().Export(),
      Col("SubUnitName", "子单位", 50),
      Col("SubUnitAmount", "子单位数量", 80).Number().Sum(),
      Col("SubUnitPrice", "子单位价格", 80).Number(),
      Col("SubUnitRate", "子单位换算比例", 90).Number()};
  // The export and the print name the customer after the goods; the profit exported beside the
  // discounted price and total is the discounted one, as the grid shows. The print shows the
  // undiscounted price and total.
  static const ReportColumns detail{
      Col("RecID", "序号", 40).Number().Export().ExportAt(1).Print(8).PrintAt(1),
      Col("StorageName", "出货仓库", 80),
      Col("CustomerName", "客户名称", 120).Export().ExportAt(6).Print(20).PrintAt(6),
      Col("GoodsName", "商品名称", 140).Export().ExportAt(2).Print(26).PrintAt(2),
      Col("GoodCode", "商品编码", 90).Export().ExportAt(3).Print(14).PrintAt(3),
      Col("Spec", "商品规格", 80).Export().ExportAt(4).Print("规格", 12).PrintAt(4),
      Col("Model", "商品型号", 80),
      Col("GoodsUnitName", "单位", 45).Export().ExportAt(5).Print(7).PrintAt(5),
      Col("ShipmentDate", "销售日期", 130).Export().ExportAt(7).Print(14).PrintAt(7),
      Col("Amount", "数量", 60).Number().Sum().Export().ExportAt(8).Print(10).TwoDecimals().PrintAt(8),
      Col("StockPrice2", "成本价", 70).Number().Export().ExportAt(9),
      Col("RebatePrice", "售价", 70).Number().Export().ExportAt(10),
      Col("RebateTotalPrice", "总价", 85).Number().Sum().Export().ExportAt(11),
      Col("RebateGain", "利润", 80).Number().Sum().Export().ExportAt(12),
      Col("Brand", "品牌", 70),
      Col("ShipmentBillCode", "出库单号", 110),
      Col("PaperCode", "原始单号", 90),
      Col("Manager", "经办人", 60),
      Col("Remark", "备注", 120).Export().ExportAt(13).Print(16).PrintAt(11),
      DataField("GoodsTypeName"),
      DataField("StockPrice"),
      DataField("Price").Number().Print("单价", 10).TwoDecimals().PrintAt(9),
      DataField("DetailID"),
      DataField("Rebate"),
      DataField("ShouldReceive"),
      DataField("TotalPrice").Number().Print("总价", 12).TwoDecimals().PrintAt(10),
      DataField("Gain")};
  // Top and UnSalable share one set, as both select the same column names.
  static const ReportColumns ranking = RankingColumns();
  // The two ranking kinds break out to the return below, which also serves values outside the
  // enum.
  switch (report) {
    case SalesReport::Daily: return daily;
    case SalesReport::Month: return month;
    case SalesReport::Col: return col;
    case SalesReport::Detail: return detail;
    case SalesReport::Top:
    case SalesReport::UnSalable: break;
  }
  return ranking;
}

ListReportSpec SalesReportPrintSpec(SalesReport report, const QString& subTitle) {
  QString title;
  switch (report) {
    case SalesReport::Daily: title = QStringLiteral("销售日报"); break;
    case SalesReport::Month: title = QStringLiteral("销售月报"); break;
    case SalesReport::Col: title = QStringLiteral("销售汇总表"); break;
    case SalesReport::Detail: title = QStringLiteral("销售明细表"); break;
    case SalesReport::Top: title = QStringLiteral("商品销售排行表"); break;
    case SalesReport::UnSalable: title = QStringLiteral("滞销商品排行榜"); break;
  }
  return ReportPrintSpec(title, subTitle, SalesReportColumns(report).PrintColumns());
}

namespace {

ReportSource SalesSource(SalesReport report) {
  ReportSource source;
  // The subtitle is only sample text for the built-in layout shown in the designer.
  const ListReportSpec spec = SalesReportPrintSpec(report, QStringLiteral("2024-03-01至2024-03-31"));
  source.builtInLayout = BuildListReport(spec);
  // The pipeline takes the spec's name and the fields the column set publishes, so stored
  // templates are checked against the names the print itself uses.
  const QStringList fields = SalesReportColumns(report).PublishedFields();
  source.pipelines = {{spec.pipeline, fields}};
  // The lambda holds copies of the field list and pipeline name, so it stays valid after
  // SalesSource returns and builds fresh rows on each call.
  source.sampleData = [fields, pipeline = spec.pipeline] {
    auto rows = std::make_shared<MemoryPipeline>(pipeline, fields);
    for (int i = 1; i <= 3; ++i) {
      const int row = rows->AppendRow();
      rows->SetValue(row, QStringLiteral("RecID"), i);
      rows->SetValue(row, QStringLiteral("GoodsName"), QStringLiteral("商品%1").arg(i));
      // Codes are zero-padded to four digits, so row 2 reads SP0002.
      rows->SetValue(row, QStringLiteral("GoodCode"), QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0')));
      // Only fields this kind publishes get a value, 10, 20 and 30 for rows 1 to 3, so sample rows
      // never hold a name a template could not use.
      for (const char* number : {"Amount", "AvePrice", "TotalMoney", "Price", "TotalPrice", "RebatePrice",
                                 "RebateTotalPrice", "Gain", "RebateGain", "StockPrice2"})
        if (fields.contains(QString::fromLatin1(number))) rows->SetValue(row, QString::fromLatin1(number), 10.0 * i);
      if (fields.contains(QStringLiteral("ShipmentDate"))) rows->SetValue(row, QStringLiteral("ShipmentDate"), QStringLiteral("2024-03-0%1").arg(i));
    }
    ReportData data;
    data.Add(rows);
    return data;
  };
  return source;
}

}  // namespace

void RegisterSalesReportSources() {
  // Only the daily, summary and detail kinds get a source; each factory ignores the sub-kind it is
  // passed, since each is registered for its own pair.
  RegisterReportSource(SalesReportFamily, SaleDailyReportKind, [](int) { return SalesSource(SalesReport::Daily); });
  RegisterReportSource(SalesReportFamily, SaleColReportKind, [](int) { return SalesSource(SalesReport::Col); });
  RegisterReportSource(SalesReportFamily, SaleDetailReportKind, [](int) { return SalesSource(SalesReport::Detail); });
}
