#include "core/bills/GoodsPicker.h"

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/bills/PriceRules.h"

namespace {

// The listing around the lots' sums: the sums come from a grouped subquery that reads only the lots
// of the goods the list can show (lotFilter), so a type of 200 goods reads their lots through the
// goods index instead of grouping every lot of the set.
QString SalePickerSql(const QString& lotFilter, const QString& goodsFilter) {
  return QStringLiteral(
             "SELECT A.*, B.GoodsUnitName, C.Amount, C.AvePrice, C.StorageID, S.StorageName "
             "FROM GoodsInfo A "
             "JOIN (SELECT L.GoodsID, L.StorageID, ROUND(SUM(L.RetainAmount), 4) AS Amount, "
             "SUM(L.RetainAmount * L.Price) / SUM(L.RetainAmount) AS AvePrice "
             "FROM GoodsStockDetail L") +
         (lotFilter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + lotFilter) +
         QStringLiteral(" GROUP BY L.GoodsID, L.StorageID HAVING ROUND(SUM(L.RetainAmount), 4) <> 0) C "
                        "ON C.GoodsID = A.GoodsID "
                        "LEFT JOIN GoodsUnit B ON B.GoodsUnitID = A.GoodsUnitID "
                        "LEFT JOIN StorageInfo S ON S.StorageID = C.StorageID "
                        "WHERE ") +
         goodsFilter + QStringLiteral(" ORDER BY A.GoodsID, C.StorageID");
}

}  // namespace

SqlCondition PickerSearchCondition(const QStringList& words) {
  static const QStringList columns{QStringLiteral("A.GoodsName"), QStringLiteral("A.GoodCode"),
                                   QStringLiteral("A.Spec"), QStringLiteral("A.Model")};
  SqlCondition all;
  for (const QString& word : words) all = all.And(ContainsInAnyColumn(columns, word));
  return all;
}

SqlStatement SalePickerTypeStatement(int goodsTypeId) {
  return {SalePickerSql(QStringLiteral("L.Amount <> 0 AND L.GoodsID IN "
                                       "(SELECT GoodsID FROM GoodsInfo WHERE GoodsTypeID = ?)"),
                        QStringLiteral("A.GoodsTypeID = ?")),
          {goodsTypeId, goodsTypeId}};
}

SqlStatement SalePickerSearchStatement(const QStringList& words) {
  const SqlCondition condition = PickerSearchCondition(words);
  if (condition.IsEmpty()) return {SalePickerSql(QString(), QStringLiteral("A.IsValid = 1")), {}};
  const QString goods = QStringLiteral("A.IsValid = 1") + condition.AndSql();
  QVariantList values = condition.values;
  values += condition.values;
  return {SalePickerSql(QStringLiteral("L.GoodsID IN (SELECT A.GoodsID FROM GoodsInfo A WHERE ") + goods +
                            QLatin1Char(')'),
                        goods),
          values};
}

double RoomStock(int goodsId, int storageId) {
  return ScalarSql(QStringLiteral("SELECT ROUND(SUM(RetainAmount), 4) FROM GoodsStockDetail "
                                  "WHERE GoodsID = ? AND StorageID = ?"),
                   {goodsId, storageId})
      .toDouble();
}

double BasePriceOf(int goodsId) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT SalePrice, UnitPrice FROM GoodsInfo WHERE GoodsID = ?"), {goodsId});
  if (!query.next()) return 0;
  const double salePrice = query.value(0).toDouble();
  return salePrice != 0 ? salePrice : query.value(1).toDouble();
}

std::optional<double> LastPriceToCustomerName(const QString& customerName, int goodsId) {
  const QVariant price =
      ScalarSql(QStringLiteral("SELECT D.UnitPrice FROM ShipmentBill B "
                               "JOIN ShipmentDetail D ON D.ShipmentBillID = B.ShipmentBillID "
                               "WHERE B.IsSent = 1 AND B.CustomerName = ? AND D.GoodsID = ? "
                               "ORDER BY B.ShipmentDate DESC, B.ShipmentBillID DESC, D.DetailID DESC LIMIT 1"),
                {customerName, goodsId});
  if (!price.isValid()) return std::nullopt;
  return price.toDouble();
}

QString LastPriceTip(double price) {
  return QStringLiteral("上次卖给此客户的价格是：") + PlainNumberText(price) + QStringLiteral(",双击使用此价格");
}

QString GoodsUnitNameOf(const QVariant& goodsUnitId) {
  if (goodsUnitId.isNull() || !goodsUnitId.isValid()) return QString();
  return ScalarSql(QStringLiteral("SELECT GoodsUnitName FROM GoodsUnit WHERE GoodsUnitID = ?"), {goodsUnitId})
      .toString();
}

QString PlainNumberText(double value) {
  if (value == 0) return QStringLiteral("0");  // no "-0"
  return QString::number(value, 'g', 15);
}

TPickedLine NewPickedLine(const TSalePickerRow& row, int saleRule, int customerId) {
  TPickedLine picked;
  TBillLine& line = picked.line;
  line.goodsId = row.goodsId;
  line.goodsName = row.goodsName;
  line.goodCode = row.goodCode;
  line.spec = row.spec;
  line.model = row.model;
  line.goodsUnitName = row.goodsUnitName;
  line.storageId = row.storageId;
  line.storageName = row.storageName;
  line.stockPrice = row.avePrice;
  line.unitPrice = GetDefaultSalePrice(saleRule, row.goodsId, customerId);
  line.amount = 1;
  line.subUnitRate = row.subUnitRate;
  line.subUnitName = GoodsUnitNameOf(row.subUnitId);
  picked.retainAmount = row.amount;
  picked.hasSubUnit = row.hasSubUnit;
  picked.subUnitId = row.subUnitId;
  return picked;
}
