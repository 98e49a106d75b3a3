/*
 * Builds the SQL of the two goods pickers and runs the single-goods lookups that the line dialogs
 * show. Each column list is joined once into a static string. Both pickers share
 * PickerSearchCondition, so their searches match the same four columns. A picked row becomes a
 * TPickedLine through the shared PickedGoods, after which each side adds its own price and stock
 * figures.
 */
#include "core/bills/GoodsPicker.h"

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/bills/PriceRules.h"

namespace {

// The listing: the goods the list can show (the filter on A), joined to their lots through the
// lots' goods index and grouped by goods and room in that order; the goods columns depend on the
// group's keys, the unit and room names are looked up once per row listed. Rows come in the order
// they are grouped, so no sort runs and a grid reading its first chunk stops there instead of
// summing every lot of the set.
QString SalePickerSql(const QString& where) {
  // Built on the first call only: "A." + join(", A.") turns the list into "A.GoodsID, A.GoodsName,
  // …". Example of AvePrice: lots of 10 at 2 and 5 at 4 give (20 + 20) / 15 ≈ 2.667.
  static const QString goodsColumns = QStringLiteral("A.") + SalePickerGoodsColumns().join(QStringLiteral(", A."));
  return QStringLiteral("SELECT ") + goodsColumns +
         QStringLiteral(", (SELECT B.GoodsUnitName FROM GoodsUnit B WHERE B.GoodsUnitID = A.GoodsUnitID) AS GoodsUnitName, "
                        "ROUND(SUM(L.RetainAmount), 4) AS Amount, "
                        "SUM(L.RetainAmount * L.Price) / SUM(L.RetainAmount) AS AvePrice, L.StorageID, "
                        "(SELECT S.StorageName FROM StorageInfo S WHERE S.StorageID = L.StorageID) AS StorageName "
                        "FROM GoodsInfo A "
                        "JOIN GoodsStockDetail L ON L.GoodsID = A.GoodsID "
                        "WHERE ") +
         where +
         QStringLiteral(" GROUP BY A.GoodsID, L.StorageID HAVING ROUND(SUM(L.RetainAmount), 4) <> 0 "
                        "ORDER BY A.GoodsID, L.StorageID");
}

// The stock-in listing: valid goods only, one row each; the unit name looked up once per row listed.
QString StockPickerSql(const QString& where) {
  // The where text follows "A.IsValid = 1" directly, so it must be empty or begin with " AND".
  // Callers pass fixed fragments whose values are bound separately.
  static const QString goodsColumns = QStringLiteral("A.") + StockPickerGoodsColumns().join(QStringLiteral(", A."));
  return QStringLiteral("SELECT ") + goodsColumns +
         QStringLiteral(", (SELECT B.GoodsUnitName FROM GoodsUnit B WHERE B.GoodsUnitID = A.GoodsUnitID) AS GoodsUnitName "
                        "FROM GoodsInfo A WHERE A.IsValid = 1") +
         where;
}

}  // namespace

const QStringList& SalePickerGoodsColumns() {
  static const QStringList columns{
      "GoodsID",    "GoodsName",  "GoodCode",   "Spec",       "Model",        "GoodsUnitID",   "Color",
      "ProducingArea", "Brand",   "SalePrice",  "Manufacturer", "Remark",     "IsValid",       "SalePrice1",
      "SalePrice2", "SalePrice3", "SalePrice4", "SalePrice5", "AddDate",      "GoodsTypeID",   "ProviderID",
      "LowerStorage", "TopStorage", "HasSubUnit", "SubUnitID", "SubUnitRate"};
  // The listing's first columns come in this order, before the unit, stock and room columns.
  return columns;
}

const QStringList& StockPickerGoodsColumns() {
  static const QStringList columns{
      "GoodsID",      "GoodsName",   "GoodCode",   "Spec",        "Model",        "GoodsUnitID", "Color",
      "ProducingArea", "ProduceDate", "KeepQualityTerm", "LowerStorage", "TopStorage", "StockPrice", "Brand",
      "SalePrice",    "Manufacturer", "Remark",     "IsValid",     "SalePrice1",   "SalePrice2",  "SalePrice3",
      "SalePrice4",   "SalePrice5",  "AddDate",    "GoodsTypeID", "ProviderID",   "HasSubUnit",  "SubUnitID",
      "SubUnitRate"};
  return columns;
}

SqlStatement StockPickerTypeStatement(int goodsTypeId) {
  // The type filter is joined to the validity test, and the type id is bound to its placeholder.
  return {StockPickerSql(QStringLiteral(" AND A.GoodsTypeID = ?")), {goodsTypeId}};
}

SqlStatement StockPickerSearchStatement(const QStringList& words) {
  const SqlCondition condition = PickerSearchCondition(words);
  // The condition's values are bound in the order their placeholders appear in AndSql.
  return {StockPickerSql(condition.AndSql()), condition.values};
}

SqlCondition PickerSearchCondition(const QStringList& words) {
  static const QStringList columns{QStringLiteral("A.GoodsName"), QStringLiteral("A.GoodCode"),
                                   QStringLiteral("A.Spec"), QStringLiteral("A.Model")};
  SqlCondition all;
  // Starts from the empty condition and ANDs one any-column match per word, so "red" and "M" must
  // both be found, each in any of the four columns.
  for (const QString& word : words) all = all.And(ContainsInAnyColumn(columns, word));
  return all;
}

SqlStatement SalePickerTypeStatement(int goodsTypeId) {
  // Goods of every validity: a deleted goods that still holds stock (a bill saved before it was
  // deleted and posted after) is sold off from its type. The search offers valid goods only.
  return {SalePickerSql(QStringLiteral("A.GoodsTypeID = ? AND L.Amount <> 0")), {goodsTypeId}};
}

SqlStatement SalePickerSearchStatement(const QStringList& words) {
  const SqlCondition condition = PickerSearchCondition(words);
  // Unlike the type listing, this one has no Amount filter, so every lot counts toward both sums.
  return {SalePickerSql(QStringLiteral("A.IsValid = 1") + condition.AndSql()), condition.values};
}

double RoomStock(int goodsId, int storageId) {
  return ScalarSql(QStringLiteral("SELECT ROUND(SUM(RetainAmount), 4) FROM GoodsStockDetail "
                                  "WHERE GoodsID = ? AND StorageID = ?"),
                   {goodsId, storageId})
      .toDouble();
}

QVector<TRoomStock> RoomsWithStockOf(int goodsId) {
  QVector<TRoomStock> rooms;
  // The per-room subquery lists every room, including rooms without lots, whose NULL sum reads as
  // 0.
  QSqlQuery query = ExecSql(QStringLiteral("SELECT R.StorageID, R.StorageName, (SELECT ROUND(SUM(L.RetainAmount), 4) "
                                           "FROM GoodsStockDetail L WHERE L.GoodsID = ? AND L.StorageID = R.StorageID) "
                                           "FROM StorageInfo R ORDER BY R.StorageID"),
                            {goodsId});
  while (query.next()) rooms.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()});
  return rooms;
}

double TotalStockOf(int goodsId) {
  return ScalarSql(QStringLiteral("SELECT ROUND(SUM(RetainAmount), 4) FROM GoodsStockDetail WHERE GoodsID = ?"),
                   {goodsId})
      .toDouble();
}

int KeepQualityTermOf(int goodsId) {
  return ScalarSql(QStringLiteral("SELECT KeepQualityTerm FROM GoodsInfo WHERE GoodsID = ?"), {goodsId}).toInt();
}

double BasePriceOf(int goodsId) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT SalePrice, UnitPrice FROM GoodsInfo WHERE GoodsID = ?"), {goodsId});
  // An unknown goods gives 0.
  if (!query.next()) return 0;
  const double salePrice = query.value(0).toDouble();
  // Example: SalePrice 0 with UnitPrice 8 gives 8.
  return salePrice != 0 ? salePrice : query.value(1).toDouble();
}

std::optional<double> LastPriceToCustomerName(const QString& customerName, int goodsId) {
  // Ties on ShipmentDate are broken by the higher bill id and then the higher line id, so the
  // result is a single price.
  const QVariant price =
      ScalarSql(QStringLiteral("SELECT D.UnitPrice FROM ShipmentBill B "
                               "JOIN ShipmentDetail D ON D.ShipmentBillID = B.ShipmentBillID "
                               "WHERE B.IsSent = 1 AND B.CustomerName = ? AND D.GoodsID = ? "
                               "ORDER BY B.ShipmentDate DESC, B.ShipmentBillID DESC, D.DetailID DESC LIMIT 1"),
                {customerName, goodsId});
  // An invalid value is taken to mean that no posted line matched.
  if (!price.isValid()) return std::nullopt;
  return price.toDouble();
}

QString LastPriceTip(double price) {
  return QStringLiteral("上次卖给此客户的价格是：") + PlainNumberText(price) + QStringLiteral(",双击使用此价格");
}

QString GoodsUnitNameOf(const QVariant& goodsUnitId) {
  // An absent id returns the empty name without a query.
  if (goodsUnitId.isNull() || !goodsUnitId.isValid()) return QString();
  return ScalarSql(QStringLiteral("SELECT GoodsUnitName FROM GoodsUnit WHERE GoodsUnitID = ?"), {goodsUnitId})
      .toString();
}

QString PlainNumberText(double value) {
  // 'g' with 15 significant digits prints 9.5 as "9.5" and 12 as "12", with no trailing zeros.
  if (value == 0) return QStringLiteral("0");  // no "-0"
  return QString::number(value, 'g', 15);
}

namespace {

// What every pick takes from the listed goods: its texts, its sub unit, quantity 1.
TPickedLine PickedGoods(const TPickerGoodsRow& row) {
  TPickedLine picked;
  TBillLine& line = picked.line;
  line.goodsId = row.goodsId;
  line.goodsName = row.goodsName;
  line.goodCode = row.goodCode;
  line.spec = row.spec;
  line.model = row.model;
  line.goodsUnitName = row.goodsUnitName;
  // Each pick starts at quantity 1; the line dialog changes it afterwards.
  line.amount = 1;
  line.subUnitRate = row.subUnitRate;
  // The sub unit's name costs one query per pick, and it is empty when the goods has no sub unit
  // id.
  line.subUnitName = GoodsUnitNameOf(row.subUnitId);
  picked.hasSubUnit = row.hasSubUnit;
  picked.subUnitId = row.subUnitId;
  return picked;
}

}  // namespace

TPickedLine NewStockPickedLine(const TPickerGoodsRow& row, int stockRule, int providerId) {
  TPickedLine picked = PickedGoods(row);
  // A stock-in line takes its price from the stock rule, and shows the goods' total stock over all
  // rooms.
  picked.line.unitPrice = GetDefaultStockPrice(stockRule, row.goodsId, providerId);
  picked.stockAmount = TotalStockOf(row.goodsId);
  return picked;
}

TPickedLine NewPickedLine(const TSalePickerRow& row, int saleRule, int customerId) {
  TPickedLine picked = PickedGoods(row);
  TBillLine& line = picked.line;
  line.storageId = row.storageId;
  line.storageName = row.storageName;
  // A stock-out line keeps the listed average cost as StockPrice and the listed room stock as
  // retainAmount. Neither is read again here.
  line.stockPrice = row.avePrice;
  line.unitPrice = GetDefaultSalePrice(saleRule, row.goodsId, customerId);
  picked.retainAmount = row.amount;
  return picked;
}
