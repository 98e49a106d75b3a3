#include "core/reports/RequisitionReports.h"

#include "core/bills/BillKinds.h"
#include "core/reports/ReportFigures.h"

namespace {

// An average of `value` per unit of the summed quantity; NULL when the quantities add up to 0.
QString Average(const QString& value, const QString& amount) {
  return QStringLiteral("CASE WHEN ROUND(SUM(%2), 4) = 0 THEN NULL ELSE SUM(%1) / SUM(%2) END").arg(value, amount);
}

// The daily and monthly statements differ only in their bounds.
ReportTable DailyShape(const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Brand, B.Model, B.Spec, C.GoodsUnitName, A.* FROM ("
      "SELECT T2.GoodsID, SUM(T2.Amount) AS Amount, %1 AS AvePrice "
      "FROM ShipmentBill T1 JOIN ShipmentDetail T2 ON T1.ShipmentBillID = T2.ShipmentBillID "
      "WHERE T1.ShipmentTypeID = ? AND T1.IsSent = 1")
                        .arg(Average(QStringLiteral("T2.UnitPrice * T2.Amount"), QStringLiteral("T2.Amount"))));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("T1.ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY T2.GoodsID) A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                           "LEFT JOIN GoodsUnit C ON B.GoodsUnitID = C.GoodsUnitID ORDER BY A.GoodsID"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("TotalMoney")});
  FillReportProduct(table, QStringLiteral("TotalMoney"), QStringLiteral("Amount"), QStringLiteral("AvePrice"), true);
  return table;
}

}  // namespace

ReportTable ClaimingDailyRows(const QDate& day) { return DailyShape(day, day); }

ReportTable ClaimingMonthRows(int year, int month) {
  const QDate first(year, month, 1);
  // The month's last day as the inclusive end: the same bound as "before the next month's first".
  return DailyShape(first, first.addMonths(1).addDays(-1));
}

ReportQuery ClaimingColQuery(const QDate& from, const QDate& to) {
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
  ReportTable table = RunReportQuery(ClaimingColQuery(from, to), {QStringLiteral("TotalPrice")});
  FillReportProduct(table, QStringLiteral("TotalPrice"), QStringLiteral("Amount"), QStringLiteral("Price"));
  return table;
}

ReportTable ClaimingColLines(int goodsId, const QDate& from, const QDate& to) {
  ReportQuery query(QStringLiteral(
      "SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, "
      "A.DetailID, A.StorageID, A.Remark, D.GoodsUnitName, E.ShipmentDate "
      "FROM ShipmentDetail A JOIN ShipmentBill E ON A.ShipmentBillID = E.ShipmentBillID "
      "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE E.IsSent = 1 AND A.GoodsID = ?"));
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
  query.Add(QStringLiteral(" GROUP BY IFNULL(B.CustomerName, '') COLLATE NOCASE ORDER BY 1"));
  return query;
}

ReportTable ClaimingDeptRows(const QDate& from, const QDate& to, const QString& department) {
  return RunReportQuery(ClaimingDeptQuery(from, to, department));
}

ReportTable ClaimingTopRows(const QDate& from, const QDate& to) {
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
  ReportQuery query(QStringLiteral(
      "SELECT 1 AS CustomerID, IFNULL(CustomerName, '') AS CustomerName, SUM(ShouldReceive) AS ShouldReceive "
      "FROM ShipmentBill WHERE ShipmentTypeID = ? AND IsSent = 1"));
  query.Add(QString(), {shkRequisition});
  query.AddPeriod(QStringLiteral("ShipmentDate"), from, to);
  query.Add(QStringLiteral(" GROUP BY IFNULL(CustomerName, '') COLLATE NOCASE ORDER BY ShouldReceive DESC, 2"));
  ReportTable table = RunReportQuery(query, {QStringLiteral("Percent")});
  FillReportPercent(table, QStringLiteral("Percent"), QStringLiteral("ShouldReceive"));
  return table;
}

ListReportSpec ClaimingReportPrintSpec(ClaimingReport report, const QString& subTitle) {
  const auto goods = [](std::vector<ListReportColumn> more) {
    std::vector<ListReportColumn> columns{ReportPrintColumn("RecID", "序号", 8, true),
                                          ReportPrintColumn("GoodsName", "商品名称", 30),
                                          ReportPrintColumn("GoodCode", "商品编码", 16),
                                          ReportPrintColumn("Spec", "规格", 14)};
    columns.insert(columns.end(), more.begin(), more.end());
    return columns;
  };
  const auto dept = [](const char* money, const char* caption) {
    return std::vector<ListReportColumn>{ReportPrintColumn("RecID", "序号", 8, true),
                                         ReportPrintColumn("CustomerName", "领用部门", 40),
                                         ReportPrintColumn(money, caption, 20, true, true)};
  };
  const ListReportColumn amount = ReportPrintColumn("Amount", "数量", 12, true, true);
  const ListReportColumn model = ReportPrintColumn("Model", "型号", 12);
  const ListReportColumn unit = ReportPrintColumn("GoodsUnitName", "单位", 8);
  switch (report) {
    case ClaimingReport::Daily:
      return ReportPrintSpec(QStringLiteral("生产领用日报表"), subTitle, goods({model, unit, amount}));
    case ClaimingReport::Month:
      return ReportPrintSpec(QStringLiteral("生产领用月报表"), subTitle, goods({model, unit, amount}));
    case ClaimingReport::Col:
      return ReportPrintSpec(QStringLiteral("生产领用汇总表"), subTitle,
                             goods({model, unit, ReportPrintColumn("Amount", "数量", 12, true)}));
    case ClaimingReport::Detail:
      return ReportPrintSpec(QStringLiteral("生产领用明细表"), subTitle,
                             goods({model, unit, ReportPrintColumn("CustomerName", "领用部门", 16),
                                    ReportPrintColumn("ShipmentDate", "领用日期", 14),
                                    ReportPrintColumn("Price", "单价", 10, true, true),
                                    ReportPrintColumn("Amount", "数量", 10, true, true),
                                    ReportPrintColumn("Remark", "备注", 16)}));
    case ClaimingReport::Dept: {
      std::vector<ListReportColumn> columns = dept("Amount", "领用数量");
      columns.back().width = 16;
      columns.push_back(ReportPrintColumn("TotalPrice", "领用金额", 20, true, true));
      return ReportPrintSpec(QStringLiteral("部门领用汇总表"), subTitle, columns);
    }
    case ClaimingReport::Top:
      return ReportPrintSpec(QStringLiteral("商品领用排行表"), subTitle, goods({model, unit, amount}));
    case ClaimingReport::TopByDept: {
      std::vector<ListReportColumn> columns = dept("ShouldReceive", "总金额");
      columns.push_back(ReportPrintColumn("Percent", "百分比(%)", 16, true, true));
      return ReportPrintSpec(QStringLiteral("领用排行榜(按部门)"), subTitle, columns);
    }
  }
  return {};
}
