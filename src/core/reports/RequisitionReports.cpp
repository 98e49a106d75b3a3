/*
 * Builds the requisition reports as ReportQuery statements over posted stock-out bills and their
 * lines, runs them with RunReportQuery, and fills the computed columns afterwards with
 * FillReportProduct or FillReportPercent. Each query starts from fixed text with one placeholder
 * for the bill kind or the goods. It then appends bound values, a date period and name filters in
 * the order their placeholders appear, and ends with grouping and joins to the goods, type and
 * unit tables. The second half holds the column sets each window shows, exports and prints, built
 * once as function statics, and the print specs made from them.
 */
#include "core/reports/RequisitionReports.h"

#include "core/base/BillKinds.h"
#include "core/base/Common.h"
#include "core/reports/ReportFigures.h"

namespace {

// An average of `value` per unit of the summed quantity; NULL when the quantities add up to 0.
QString Average(const QString& value, const QString& amount) {
  // ROUND to 4 places treats a sum left at a tiny float residue as zero. Quantities 2 and -2 give
  // NULL, while 2 at 5 and 3 at 10 give (10 + 30) / 5 = 8.
  return QStringLiteral("CASE WHEN ROUND(SUM(%2), 4) = 0 THEN NULL ELSE SUM(%1) / SUM(%2) END").arg(value, amount);
}

// The daily and monthly statements differ only in their bounds.
ReportTable DailyShape(const QDate& from, const QDate& to) {
  // The inner select groups lines per goods and the outer one adds the names and unit; the LEFT
  // JOINs keep a goods whose catalogue row is gone, with empty names.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Brand, B.Model, B.Spec, C.GoodsUnitName, A.* FROM ("
      "SELECT T2.GoodsID, SUM(T2.Amount) AS Amount, %1 AS AvePrice "
      "FROM ShipmentBill T1 JOIN ShipmentDetail T2 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "WHERE T1.ShipmentTypeID = ? AND T1.IsSent = 1")
                        .arg(Average(QStringLiteral("T2.UnitPrice * T2.Amount"), QStringLiteral("T2.Amount"))));
  // Binds the placeholder already in the text; it must come before AddPeriod, whose values follow
  // it in the statement.
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("T1.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T2.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                           "LEFT JOIN GoodsUnit C ON B.GoodsUnitID = C.GoodsUnitID ORDER BY A.GoodsID"));
  // TotalMoney is not selected: it is added as a computed column and filled on the next line from
  // Amount and AvePrice.
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalMoney")});
  FillReportProduct(table, QStringLiteral("TotalMoney"), QStringLiteral("Amount"), QStringLiteral("AvePrice"), true);
  return table;
}

}  // namespace

// The single day serves as both inclusive bounds.
ReportTable ClaimingDailyRows(const QDate& day) { return DailyShape(day, day); }

ReportTable ClaimingMonthRows(int year, int month) {
  // For February of a leap year, the 1st of March less one day gives the 29th.
  const QDate first(year, month, 1);
  // The month's last day as the inclusive end: the same bound as "before the next month's first".
  return DailyShape(first, first.addMonths(1).addDays(-1));
}

ReportQuery ClaimingColQuery(const QDate& from, const QDate& to) {
  // The same per-goods grouping as the daily statement, with the goods type joined and the average
  // renamed Price; returned unrun, and ClaimingColRows runs it.
  ReportQuery query(QStringLiteral(
      "SELECT A.GoodsID, B.GoodsName, B.GoodCode, B.Brand, B.Spec, B.Model, C.GoodsTypeName, A.Amount, "
      "A.AvePrice AS Price, D.GoodsUnitName, B.SalePrice FROM ("
      "SELECT T1.GoodsID, SUM(T1.Amount) AS Amount, %1 AS AvePrice "
      "FROM ShipmentBill T2 JOIN ShipmentDetail T1 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "WHERE T2.IsSent = 1 AND T2.ShipmentTypeID = ?")
                        .arg(Average(QStringLiteral("T1.Amount * T1.UnitPrice"), QStringLiteral("T1.Amount"))));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("T2.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T1.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                           "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
                           "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID ORDER BY A.GoodsID"));
  return query;
}

ReportTable ClaimingColRows(const QDate& from, const QDate& to) {
  // TotalPrice is computed after the query from Amount and Price.
  ReportTable table = RunReportQuery(ClaimingColQuery(from, to), {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportTable ClaimingColLines(int goodsId, const QDate& from, const QDate& to) {
  // No ShipmentTypeID condition, so this goods' lines on every posted stock-out bill count; they
  // are ordered by date and then by line key, which fixes the order within a day.
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, "
      "A.DetailID, A.StorageID, A.Remark, D.GoodsUnitName, E.ShipmentDate "
      "FROM ShipmentDetail A JOIN ShipmentBill E ON A.ShipmentBillID = E.ShipmentBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE E.IsSent = 1 AND A.GoodsID = ?"));
  // Binds the goods id to the one placeholder in the text, ahead of the period's values.
  query.Add(QString(), {goodsId});
  query.AddPeriod(QStringLiteral("E.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" ORDER BY E.ShipmentDate, A.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"), true);
  return table;
}

ReportTable ClaimingDetailRows(const QDate& from, const QDate& to, const QString& goodsName) {
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Brand, B.Spec, B.Model, C.GoodsTypeName, A.Amount, "
      "A.UnitPrice AS Price, A.DetailID, A.Remark, D.GoodsUnitName, E.ShipmentDate, E.CustomerName "
      "FROM ShipmentBill E JOIN ShipmentDetail A ON A.ShipmentBillID = E.ShipmentBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE E.IsSent = 1 AND E.ShipmentTypeID = ?"));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("E.ShipmentDate"), from, to);
  query.AddContains(QStringLiteral("B.GoodsName"), goodsName);
  query.Add(QStringLiteral(" ORDER BY E.ShipmentDate, A.DetailID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportQuery ClaimingDeptQuery(const QDate& from, const QDate& to, const QString& department) {
  // A bill without a department (NULL or empty) joins the one row with an empty name.
  ReportQuery query(QStringLiteral(
      "SELECT IFNULL(B.CustomerName, '') AS CustomerName, SUM(A.Amount) AS Amount, "
      "SUM(A.Amount * A.UnitPrice) AS TotalPrice "
      "FROM ShipmentBill B JOIN ShipmentDetail A ON A.ShipmentBillID = B.ShipmentBillID "
      "WHERE B.IsSent = 1 AND B.ShipmentTypeID = ?"));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("B.ShipmentDate"), from, to);
  query.AddContains(QStringLiteral("B.CustomerName"), department);
  // COLLATE NOCASE folds names that differ only in ASCII case into one row, which shows one of the
  // spellings; ORDER BY 1 sorts by that name.
  query.Add(QStringLiteral(" GROUP BY IFNULL(B.CustomerName, '') COLLATE NOCASE ORDER BY 1"));
  return query;
}

// No computed columns: both sums come from the SQL.
ReportTable ClaimingDeptRows(const QDate& from, const QDate& to, const QString& department) {
  return RunReportQuery(ClaimingDeptQuery(from, to, department));
}

ReportTable ClaimingTopRows(const QDate& from, const QDate& to) {
  // B.Amount <> 0 drops lines without a quantity before grouping; TotalMoney is summed in SQL, and
  // ties on it fall back to GoodsID.
  ReportQuery query(QStringLiteral(
      "SELECT T2.GoodsName, T2.GoodCode, T2.Spec, T2.Model, T2.Brand, T3.GoodsUnitName, T1.GoodsID, T1.Amount, "
      "T1.SalePrice, T1.TotalMoney FROM ("
      "SELECT B.GoodsID, SUM(B.Amount) AS Amount, %1 AS SalePrice, SUM(B.Amount * B.UnitPrice) AS TotalMoney "
      "FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "WHERE B.Amount <> 0 AND A.IsSent = 1 AND A.ShipmentTypeID = ?")
                        .arg(Average(QStringLiteral("B.Amount * B.UnitPrice"), QStringLiteral("B.Amount"))));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("A.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY B.GoodsID) T1 LEFT JOIN GoodsInfo T2 ON T1.GoodsID = T2.GoodsID "
                           "LEFT JOIN GoodsUnit T3 ON T2.GoodsUnitID = T3.GoodsUnitID "
                           "ORDER BY T1.TotalMoney DESC, T1.GoodsID"));
  return RunReportQuery(query);
}

ReportTable ClaimingTopByDeptRows(const QDate& from, const QDate& to) {
  // CustomerID is the constant 1 on every row; the grouping matches the department summary, but it
  // sums the bills' ShouldReceive rather than line values.
  ReportQuery query(QStringLiteral(
      "SELECT 1 AS CustomerID, IFNULL(CustomerName, '') AS CustomerName, SUM(ShouldReceive) AS ShouldReceive "
      "FROM ShipmentBill WHERE ShipmentTypeID = ? AND IsSent = 1"));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  // Ties on the amount fall back to the second result column, the department name.
  query.Add(QStringLiteral(" GROUP BY IFNULL(CustomerName, '') COLLATE NOCASE ORDER BY ShouldReceive DESC, 2"));
  // Percent is added as a computed column and filled by FillReportPercent from ShouldReceive.
  ReportTable table = RunReportQuery(query, {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldReceive"));
  return table;
}

namespace {

// 领用日报 and 领用月报表: the same goods and quantity (the print puts the model after 规格); the
// day's prices are hidden, the month shows and exports them before the brand.
ReportColumns ClaimingDayOrMonth(bool month) {
  // The shared columns; their PrintAt slots 1 to 4, 6 and 7 leave slot 5 for Model, which is added
  // below.
  QVector<ReportColumn> columns{
      Col("RecID", "序号", 40).Number().Export().Print(8).PrintAt(1),
      Col("GoodsName", "商品名称", 160).Export().Print(30).PrintAt(2),
      Col("GoodCode", "商品编码", 100).Export().Print(16).PrintAt(3),
      Col("Spec", "商品规格", 90).Export().Print("规格", 14).PrintAt(4),
      Col("GoodsUnitName", "商品单位名称", 80).Export("单位").Print("单位", 8).PrintAt(6),
      Col("Amount", "领用数量", 80).Number().Export().Print("数量", 12).TwoDecimals().PrintAt(7)};
  // Both variants carry the same field names, AvePrice and TotalMoney; only their captions and
  // visibility differ.
  const QVector<ReportColumn> prices =
      month ? QVector<ReportColumn>{Col("AvePrice", "销售均价", 80).Number().Export(),
                                    Col("TotalMoney", "总金额", 100).Number().Export()}
            : QVector<ReportColumn>{Col("AvePrice", "领用均价", 80).Number().Hidden(),
                                    Col("TotalMoney", "领用总金额", 100).Number().Hidden()};
  // The month puts the prices before Brand and Model and the day puts them after; this and the
  // prices' captions and visibility are all that differ.
  if (month) columns << prices;
  columns << Col("Brand", "品牌", 80) << Col("Model", "型号", 80).Print(12).PrintAt(5);
  if (!month) columns << prices;
  columns << DataField("GoodsID");
  return ReportColumns(columns);
}

}  // namespace

// Each set is a function-local static, built on first call and kept for the program's life, so the
// returned reference stays valid.
const ReportColumns& ClaimingReportColumns(ClaimingReport report) {
  static const ReportColumns daily = ClaimingDayOrMonth(false);
  static const ReportColumns month = ClaimingDayOrMonth(true);
  static const ReportColumns col{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      DataField("GoodsID"),
      Col("GoodsName", "商品名称", 150).Export().Print(30),
      Col("GoodCode", "商品编码", 90).Export().Print(16),
      Col("Spec", "商品规格", 80).Export().Print("规格", 14),
      Col("Model", "商品型号", 80).Print("型号", 12),
      DataField("GoodsTypeName"),
      Col("GoodsUnitName", "单位", 50).Export().Print(8),
      Col("Amount", "领用数量", 80).Number().Export().Print("数量", 12),
      Col("Price", "平均售价", 80).Number().Export("销售均价"),
      DataField("SalePrice"),
      Col("TotalPrice", "总金额", 100).Number().Export(),
      Col("Brand", "品牌", 80)};
  // The export writes the quantity and price under the summary's captions; the print puts the
  // model after 规格 and the price before the quantity.
  static const ReportColumns detail{
      Col("RecID", "序号", 40).Number().Export().Print(8).PrintAt(1),
      Col("GoodsName", "商品名称", 150).Export().Print(30).PrintAt(2),
      Col("GoodCode", "商品编码", 90).Export().Print(16).PrintAt(3),
      Col("Spec", "商品规格", 80).Export().Print("规格", 14).PrintAt(4),
      Col("GoodsUnitName", "单位", 50).Export().Print(8).PrintAt(6),
      Col("CustomerName", "领用部门", 100).Print(16).PrintAt(7),
      Col("ShipmentDate", "领用日期", 130).Print(14).PrintAt(8),
      Col("Amount", "数量", 70).Number().Export("领用数量").Print(10).TwoDecimals().PrintAt(10),
      Col("Price", "单价", 70).Number().Export("销售均价").Print(10).TwoDecimals().PrintAt(9),
      Col("TotalPrice", "总金额", 90).Number().Export(),
      Col("Remark", "备注", 150).Print(16).PrintAt(11),
      Col("Brand", "品牌", 80),
      Col("Model", "型号", 80).Print(12).PrintAt(5),
      DataField("GoodsTypeName"),
      DataField("DetailID")};
  // The department summary prints both sums under its own captions with two decimals.
  static const ReportColumns dept{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      Col("CustomerName", "领用部门", 160).Export().Print(40),
      Col("Amount", "数量", 90).Number().Export("领用数量").Print("领用数量", 16).TwoDecimals(),
      Col("TotalPrice", "总金额", 110).Number().Export("领用金额").Print("领用金额", 20).TwoDecimals()};
  static const ReportColumns top{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      Col("GoodsName", "商品名称", 160).Export().Print(30),
      Col("GoodCode", "商品编码", 100).Export().Print(16),
      Col("Spec", "商品规格", 90).Export().Print("规格", 14),
      Col("Model", "型号", 80).Print(12),
      Col("Brand", "品牌", 80),
      Col("GoodsUnitName", "商品单位", 60).Export("单位").Print("单位", 8),
      DataField("GoodsID"),
      Col("Amount", "领用数量", 80).Number().Export().Print("数量", 12).TwoDecimals(),
      Col("SalePrice", "销售均价", 80).Number().Export(),
      Col("TotalMoney", "总金额", 100).Number().Export()};
  static const ReportColumns topByDept{
      Col("RecID", "序号", 40).Number().Export().Print(8),
      DataField("CustomerID"),
      Col("CustomerName", "领用部门", 160).Export("部门名称").Print(40),
      Col("ShouldReceive", "总金额", 110).Number().Export().Print(20).TwoDecimals(),
      Col("Percent", "百分比(%)", 90).Number().Format(GroupedMoneyFormat).Export("百分比").Print(16).TwoDecimals()};
  // TopByDept breaks out to the return below, which also serves any value outside the enum.
  switch (report) {
    case ClaimingReport::Daily: return daily;
    case ClaimingReport::Month: return month;
    case ClaimingReport::Col: return col;
    case ClaimingReport::Detail: return detail;
    case ClaimingReport::Dept: return dept;
    case ClaimingReport::Top: return top;
    case ClaimingReport::TopByDept: break;
  }
  return topByDept;
}

// The title follows the kind, and the columns are the printed ones of the same set the window
// shows.
ListReportSpec ClaimingReportPrintSpec(ClaimingReport report, const QString& subTitle) {
  QString title;
  switch (report) {
    case ClaimingReport::Daily: title = QStringLiteral("生产领用日报表"); break;
    case ClaimingReport::Month: title = QStringLiteral("生产领用月报表"); break;
    case ClaimingReport::Col: title = QStringLiteral("生产领用汇总表"); break;
    case ClaimingReport::Detail: title = QStringLiteral("生产领用明细表"); break;
    case ClaimingReport::Dept: title = QStringLiteral("部门领用汇总表"); break;
    case ClaimingReport::Top: title = QStringLiteral("商品领用排行表"); break;
    case ClaimingReport::TopByDept: title = QStringLiteral("领用排行榜(按部门)"); break;
  }
  return ReportPrintSpec(title, subTitle, ClaimingReportColumns(report).PrintColumns());
}
