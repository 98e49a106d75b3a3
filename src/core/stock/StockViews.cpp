/*
 * Builds the SQL text and bound values behind the stock summary and stock lots windows, their
 * column sets, the lots window's cleanups, the clipboard text, the two recalculation commands and
 * the single-goods detail statements. Each statement builder starts from a fixed SELECT and then
 * appends conditions, pushing each condition's value onto the same list, so the order of the '?'
 * marks in the text and the order of the values must stay in step. Typed filter text reaches the
 * SQL only as bound LIKE patterns through AddTextFilters. The recalculation commands check the
 * user first, then open a TransactionGuard, and commit only after the engine returns, so an
 * exception never reaches the commit.
 */
#include "core/stock/StockViews.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/BillKinds.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/GoodsColumns.h"
#include "core/stock/StockEngine.h"

namespace {

// A function-local static exists before its first use whatever the order of static initialisation.
// It stays empty until SetRecalcEveryGoodsHook assigns it, which is why callers test it before
// calling it.
std::function<void()>& RecalcEveryGoodsHook() {
  static std::function<void()> hook;
  return hook;
}

// For "B.GoodsName" this gives " AND B.GoodsName LIKE ?" followed by LikeEscape. The pattern
// itself is bound separately, so the box's text never becomes part of the SQL.
QString ContainsTerm(const QString& column) {
  return QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?") + QString::fromLatin1(LikeEscape);
}

// The name, code and 规格 boxes: a box whose trimmed text is empty adds nothing; otherwise its text
// as typed is searched for, bound.
void AddTextFilters(const TStockViewFilter& filter, bool withSpec, QString& sql, QVariantList& values) {
  // The order of these pairs fixes the order of the appended terms and of their values: name, then
  // code, then spec.
  const std::pair<const QString*, const char*> boxes[] = {
      {&filter.goodsName, "B.GoodsName"}, {&filter.goodCode, "B.GoodCode"}, {&filter.spec, "B.Spec"}};
  for (const auto& [text, column] : boxes) {
    // The summary passes withSpec false, so a filled spec box is ignored there.
    if (!withSpec && text == &filter.spec) continue;
    if (text->trimmed().isEmpty()) continue;
    sql += ContainsTerm(QLatin1String(column));
    values << LikeContainsPattern(*text);
  }
}

// This must skip exactly what AddTextFilters skips. StockLotsStatement uses it to choose the join,
// and if the two disagreed, a query could be built around a goods filter that never gets added.
bool HasTextFilter(const TStockViewFilter& filter, bool withSpec) {
  return !filter.goodsName.trimmed().isEmpty() || !filter.goodCode.trimmed().isEmpty() ||
         (withSpec && !filter.spec.trimmed().isEmpty());
}

// For alias "B" this gives ", B.CustomField1, ..., B.CustomField10". The leading comma lets it
// follow another column directly.
QString CustomFieldColumns(const QString& alias) {
  QString columns;
  for (int i = 1; i <= 10; ++i) columns += QStringLiteral(", %1.CustomField%2").arg(alias).arg(i);
  return columns;
}

}  // namespace

// Each GLOB rejects one shape: "1a" (a character that is neither a digit nor a point), "1.2.3"
// (two points), ".5" (a leading point) and "5." (a trailing point). "12.5" passes and is cast to
// 12.5, while "" gives 0. Every %1 is replaced by the same column.
QString SqlNumberOfText(const QString& column) {
  // Digits with at most one inner point, as SafeStrToFloat accepts; anything else is 0.
  return QStringLiteral(
             "(CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9.]*' AND %1 NOT GLOB '*.*.*' AND %1 NOT GLOB '.*' "
             "AND %1 NOT GLOB '*.' THEN CAST(%1 AS REAL) ELSE 0 END)")
      .arg(column);
}

// Subquery A sums the lots per goods. Amount is the remaining quantity, and AvePrice is weighted
// by the received quantities: lots of 10 at 2 and 30 at 4 give (20 + 120) / 40 = 3.5. Len
// multiplies the spec's number by Amount and Area multiplies spec by model by Amount, so spec
// "2.5", model "4" and Amount 10 give 25 and 100.
TStockViewStatement GoodsStockStatement(const TStockViewFilter& filter, const QString& storageName) {
  TStockViewStatement s;
  const QString spec = SqlNumberOfText(QStringLiteral("B.Spec"));
  const QString model = SqlNumberOfText(QStringLiteral("B.Model"));
  s.sql = QStringLiteral(
              "SELECT B.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, B.SalePrice, B.SubUnitRate, "
              "B.GoodsTypeID, B.Brand, B.BarCode%1, C.GoodsTypeName, A.Amount, A.AvePrice AS Price, "
              "A.Amount * A.AvePrice AS TotalPrice, A.Amount * B.SalePrice AS SaleTotalPrice, "
              "%2 * A.Amount AS Len, %2 * %3 * A.Amount AS Area, B.SubUnitRate * A.Amount AS SubUnitAmount, "
              "CASE WHEN B.SubUnitRate <> 0 THEN A.AvePrice / B.SubUnitRate END AS SubUnitPrice, "
              "D.GoodsUnitName, E.GoodsUnitName AS SubUnitName, ? AS StorageName "
              "FROM (SELECT GoodsID, SUM(RetainAmount) AS Amount, SUM(Amount * Price) / SUM(Amount) AS AvePrice "
              "FROM GoodsStockDetail WHERE GoodsID IS NOT NULL")
              .arg(CustomFieldColumns(QStringLiteral("B")), spec, model);
  // This value is bound first because the StorageName '?' in the select list comes before every
  // '?' in the WHERE clauses.
  s.values << storageName;
  if (filter.storageId > 0) {
    s.sql += QStringLiteral(" AND StorageID = ?");
    s.values << filter.storageId;
  }
  // The HAVING clause keeps only goods whose received quantities do not round to 0 at four places,
  // so AvePrice never divides by zero in a returned row. "WHERE 1 = 1" lets every later filter
  // start with AND.
  s.sql += QStringLiteral(
      " GROUP BY GoodsID HAVING ROUND(SUM(Amount), 4) <> 0) A "
      "INNER JOIN GoodsInfo B ON A.GoodsID = B.GoodsID AND B.IsValid = 1 "
      "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
      "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
      "LEFT JOIN GoodsUnit E ON B.SubUnitID = E.GoodsUnitID WHERE 1 = 1");
  AddTextFilters(filter, false, s.sql, s.values);
  // This tests the remaining total, not the received total: with showZero false, a goods whose
  // stock left rounds to 0 drops out.
  if (!filter.showZero) s.sql += QStringLiteral(" AND ROUND(A.Amount, 4) <> 0");
  return s;
}

// The values go in this order: storageId if it is set, then the text filters. The showZero
// condition binds nothing. NewStockTypeName is the bill's stock type name when there is one;
// otherwise it is one of two fixed labels, chosen by whether MoveID > 0.
TStockViewStatement StockLotsStatement(const TStockViewFilter& filter) {
  TStockViewStatement s;
  s.sql = QStringLiteral(
              "SELECT A.DetailID, A.GoodsID, A.StorageID, A.Amount, A.RetainAmount, A.Price, A.AddDate, "
              "A.StockBillID, A.StockDetailID, A.ProduceDate, A.PeriodOfValidity, A.MoveID, "
              "B.GoodsName, B.GoodCode, B.SubUnitRate, B.Spec, B.Model, B.SalePrice%1, "
              "C.GoodsUnitName, E.StockTypeName, F.StorageName, G.GoodsUnitName AS SubUnitName, "
              "CASE WHEN E.StockTypeName IS NOT NULL THEN E.StockTypeName "
              "WHEN A.MoveID > 0 THEN '调拨入库' ELSE '初始化入库' END AS NewStockTypeName, "
              "A.Amount * A.Price AS TotalPrice, A.RetainAmount * A.Price AS TotalPrice2, "
              "B.SubUnitRate * A.Amount AS SubUnitAmount "
              "FROM GoodsStockDetail A %2 GoodsInfo B ON A.GoodsID = B.GoodsID AND B.IsValid = 1 "
              "LEFT JOIN GoodsUnit C ON B.GoodsUnitID = C.GoodsUnitID "
              "LEFT JOIN StockBill D ON A.StockBillID = D.StockBillID "
              "LEFT JOIN StockType E ON D.StockTypeID = E.StockTypeID "
              "LEFT JOIN StorageInfo F ON A.StorageID = F.StorageID "
              "LEFT JOIN GoodsUnit G ON B.SubUnitID = G.GoodsUnitID WHERE 1 = 1")
              .arg(CustomFieldColumns(QStringLiteral("B")),
                   // The list is read in steps of the lot's key: without a goods filter the lots
                   // are walked in key order whatever the database's statistics say (CROSS JOIN
                   // keeps them the outer table); a goods filter may start from the goods.
                   HasTextFilter(filter, true) ? QStringLiteral("INNER JOIN") : QStringLiteral("CROSS JOIN"));
  if (filter.storageId > 0) {
    s.sql += QStringLiteral(" AND A.StorageID = ?");
    s.values << filter.storageId;
  }
  // Unlike the summary, the zero test here applies to each lot's own RetainAmount.
  if (!filter.showZero) s.sql += QStringLiteral(" AND ROUND(A.RetainAmount, 4) <> 0");
  AddTextFilters(filter, true, s.sql, s.values);
  s.sql += QStringLiteral(" ORDER BY A.DetailID");
  return s;
}

// The column set is built once, on the first call, and every caller then shares the same object.
const ReportColumns& GoodsStockColumns() {
  static const ReportColumns columns{Col("RecID", "序号", 40).Number().Export(),
                                     GoodsCol("GoodsTypeName", 90),
                                     GoodsColumns({150, 90, 80, 80, 45}).Export(),
                                     Col("Amount", "数量", 70).Number().Sum().Export(),
                                     Col("Len", "米", 70).Number().Hidden(),
                                     Col("Area", "平方米", 70).Number().Hidden(),
                                     Col("Price", "平均进价", 70).Number().Export(),
                                     Col("TotalPrice", "总成本", 80).Number().Sum().Export(),
                                     Col("SalePrice", "预售价", 70).Number(),
                                     Col("SaleTotalPrice", "预售总值", 80).Number().Sum(),
                                     GoodsCustomFieldColumns("自定义字段%1", 80),
                                     Col("SubUnitName", "子单位", 50),
                                     Col("SubUnitAmount", "子单位数量", 70).Number().Sum(),
                                     Col("SubUnitPrice", "子单位价格", 70).Number(),
                                     Col("SubUnitRate", "子单位换算比例", 80).Number(),
                                     Col("GoodsID", "GoodsID", 50).Number().Hidden()};
  return columns;
}

const ReportColumns& StockLotsColumns() {
  // The export has an order of its own: the receipt's date before the price.
  static const ReportColumns columns{Col("RecID", "序号", 40).Number().Export().ExportAt(1),
                                     GoodsColumns({150, 90, 80, 80, 45}).Hide("Model").ExportFrom(2),
                                     Col("NewStockTypeName", "入库方式", 80).Export().ExportAt(6),
                                     Col("StorageName", "所在仓库", 80),
                                     Col("Amount", "入库数量", 70).Number().Sum().Export("数量").ExportAt(7),
                                     Col("RetainAmount", "剩余数量", 70).Number().Sum().Export().ExportAt(8),
                                     Col("Price", "进价", 70).Number().Export("平均进价").ExportAt(10),
                                     Col("TotalPrice", "总成本", 80).Number().Sum(),
                                     Col("TotalPrice2", "库存成本", 80).Number().Sum(),
                                     Col("ProduceDate", "生产日期", 80),
                                     Col("PeriodOfValidity", "有效期止", 80),
                                     Col("AddDate", "入库日期", 80).Export("入库时间").ExportAt(9),
                                     GoodsCustomFieldColumns("自定义字段%1", 80),
                                     Col("SubUnitName", "子单位", 50).Export().ExportAt(11),
                                     Col("SubUnitAmount", "子单位数量", 70).Number().Sum().Export().ExportAt(12)};
  return columns;
}

// numRowsAffected is read before the commit. If CommitOrThrow throws, no count is returned and the
// delete is not committed.
int DeleteEmptyLots() {
  TransactionGuard guard;
  const int deleted =
      ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE GoodsID IS NULL AND Amount IS NULL")).numRowsAffected();
  guard.CommitOrThrow();
  return deleted;
}

int DeleteUnusedNegativeLots(TStockEngine& engine) {
  // Lots without an origin of goods that no stock-out line names; which of them go is the
  // rebuild's to say (a transfer or count may still rest on one).
  std::vector<qint64> lots;
  // The candidates are lots with StockBillID 0 and a goods that appears on no ShipmentDetail line
  // at all, whatever their quantity.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT L.DetailID FROM GoodsStockDetail L WHERE L.StockBillID = 0 "
                                       "AND L.GoodsID IS NOT NULL AND NOT EXISTS "
                                       "(SELECT 1 FROM ShipmentDetail S WHERE S.GoodsID = L.GoodsID)"));
  while (q.next()) lots.push_back(q.value(0).toLongLong());
  // The query is finished before the engine is called, so its result set is no longer open while
  // DropLots runs.
  q.finish();
  return engine.DropLots(lots);
}

// The name line appears only when withName is true. The other three lines always appear, even when
// their values are empty.
QString GoodsClipboardText(const QString& goodsName, const QString& goodCode, const QString& spec,
                           const QString& model, bool withName) {
  QString text;
  if (withName) text += QStringLiteral("商品名称：") + goodsName + QStringLiteral("\r\n");
  text += QStringLiteral("商品编码：") + goodCode + QStringLiteral("\r\n");
  text += QStringLiteral("商品规格：") + spec + QStringLiteral("\r\n");
  text += QStringLiteral("商品型号：") + model + QStringLiteral("\r\n");
  return text;
}

namespace {

// This runs before any transaction opens, so a refused user changes nothing.
void RequireUserOneForRecalc() {
  if (!IsUserOne()) throw VarloError(QStringLiteral("您没有重新计算库存的权限!"));
}

}  // namespace

void RecalcGoodsStockCommand(TStockEngine& engine, qint64 goodsId) {
  RequireUserOneForRecalc();
  TransactionGuard guard;
  engine.RecalcStockAllStorages(goodsId);
  guard.CommitOrThrow();
}

void RecalcEveryGoodsStockCommand(TStockEngine& engine, const std::function<void()>& pump) {
  RequireUserOneForRecalc();
  TransactionGuard guard;
  // The first storage is the one with the lowest rowid. With no storage there is no row, and both
  // the isValid and isNull tests then skip the re-homing.
  const QVariant firstRoom = ScalarSql(QStringLiteral("SELECT StorageID FROM StorageInfo ORDER BY rowid LIMIT 1"));
  if (firstRoom.isValid() && !firstRoom.isNull()) {
    // The same value is bound for each table. Rows with a NULL or 0 StorageID move to that room
    // before the rebuild, so the rebuild finds them in a room.
    for (const char* table : {"GoodsStock", "StockDetail", "GoodsStockDetail"})
      ExecSql(QStringLiteral("UPDATE %1 SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0")
                  .arg(QLatin1String(table)),
              {firstRoom});
  }
  // The hook runs inside the same transaction, after the re-homing and before the rebuild.
  if (RecalcEveryGoodsHook()) RecalcEveryGoodsHook()();
  engine.RecalcAllStock(pump);
  guard.CommitOrThrow();
}

void SetRecalcEveryGoodsHook(std::function<void()> hook) { RecalcEveryGoodsHook() = std::move(hook); }

// Every column of the single row is copied under its field name, so GoodsUnitName sits beside
// GoodsInfo's own columns. No matching row gives an empty map.
QVariantMap StockDetailGoods(qint64 goodsId) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT A.*, B.GoodsUnitName FROM GoodsInfo A "
                                           "LEFT JOIN GoodsUnit B ON A.GoodsUnitID = B.GoodsUnitID WHERE A.GoodsID = ?"),
                            {goodsId});
  QVariantMap goods;
  if (!query.next()) return goods;
  const QSqlRecord record = query.record();
  for (int column = 0; column < record.count(); ++column) goods.insert(record.fieldName(column), query.value(column));
  return goods;
}

// The left joins keep an init row even when its goods, storage or user row is gone. The one '?' is
// the goods.
QString StockDetailInitSql() {
  return QStringLiteral(
      "SELECT A.InitID, A.IsImport, A.InitDate, A.StorageID, B.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, "
      "C.GoodsTypeName, A.Amount, A.Price, A.Remark, A.Amount * A.Price AS Cost, D.GoodsUnitName, B.SalePrice, "
      "E.StorageName, F.UserName FROM StockInit A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
      "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
      "LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID LEFT JOIN UserInfo F ON A.UserID = F.UserID "
      "WHERE A.GoodsID = ? ORDER BY A.InitDate DESC");
}

// A bill of a department kind names a department.
QString StockDetailStockInSql() {
  // CounterpartNameSql chooses by the bill's type between the department and the customer name.
  // Both ProviderID joins are left joins, so the one that does not apply just yields NULL.
  return QStringLiteral("SELECT A.StockDate, A.StockTypeID, A.ProviderID, A.Manager, B.DetailID, B.StockBillID, "
                        "B.GoodsID, B.Amount, B.UnitPrice, B.Amount * B.UnitPrice AS TotalPrice, B.Remark, A.RealPay, "
                        "D.UserName, ") +
         CounterpartNameSql(TBillSide::StockIn, QStringLiteral("A.StockTypeID"), QStringLiteral("P.DeptName"),
                            QStringLiteral("C.CustomerName")) +
         QStringLiteral(" AS CName FROM StockBill A INNER JOIN StockDetail B ON A.StockBillID = B.StockBillID "
                        "LEFT JOIN CustomerInfo C ON A.ProviderID = C.CustomerID "
                        "LEFT JOIN DeptInfo P ON A.ProviderID = P.DeptID "
                        "LEFT JOIN UserInfo D ON A.UserID = D.UserID WHERE A.IsSent = 1 AND B.GoodsID = ?");
}

QString StockDetailStockOutSql() {
  // For stock-out bills the partner's name is the one stored on the bill, so no customer table is
  // joined.
  return QStringLiteral("SELECT A.ShipmentDate, A.ShipmentTypeID, A.CustomerID, A.Manager, B.DetailID, "
                        "B.ShipmentBillID, B.GoodsID, B.Amount, B.UnitPrice, B.Amount * B.UnitPrice AS TotalPrice, "
                        "B.Remark, D.UserName, ") +
         CounterpartNameSql(TBillSide::StockOut, QStringLiteral("A.ShipmentTypeID"), QStringLiteral("P.DeptName"),
                            QStringLiteral("A.CustomerName")) +
         QStringLiteral(" AS CName FROM ShipmentBill A INNER JOIN ShipmentDetail B "
                        "ON A.ShipmentBillID = B.ShipmentBillID LEFT JOIN DeptInfo P ON A.CustomerID = P.DeptID "
                        "LEFT JOIN UserInfo D ON A.UserID = D.UserID WHERE A.IsSent = 1 AND B.GoodsID = ?");
}

// Only counts with IsUpdate = 1 are listed.
QString StockDetailCountSql() {
  return QStringLiteral(
      "SELECT A.CheckDate, A.Manager, B.DetailID, B.GoodsID, B.Amount, B.CheckAmount, B.Remark, D.UserName "
      "FROM StockCheck A INNER JOIN StockCheckDetail B ON A.CheckID = B.CheckID "
      "LEFT JOIN UserInfo D ON A.UserID = D.UserID WHERE A.IsUpdate = 1 AND B.GoodsID = ?");
}

QString StockAmountText(qint64 goodsId) {
  const double amount =
      ScalarSql(QStringLiteral("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE GoodsID = ?"), {goodsId}).toDouble();
  return QString::number(RoundCurrency(amount), 'g', QLocale::FloatingPointShortest);
}
