/*
 * Each lookup runs one bound statement through ExecSql or ScalarSql and turns the rows into plain
 * values. KeyNames reads column 0 as a 64-bit key and column 1 as a name, so each list statement
 * selects the key before the name.
 */
#include "core/base/Lookups.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

namespace {

// The rows of a statement that reads a key and a name.
QList<KeyName> KeyNames(const QString& sql, const QVariantList& values = {}) {
  QList<KeyName> rows;
  QSqlQuery query = ExecSql(sql, values);
  while (query.next()) rows.append({query.value(0).toLongLong(), query.value(1).toString()});
  return rows;
}

}  // namespace

QList<KeyName> StorageRooms() {
  return KeyNames(QStringLiteral("SELECT StorageID, StorageName FROM StorageInfo ORDER BY StorageID"));
}

QList<KeyName> Departments() { return KeyNames(QStringLiteral("SELECT DeptID, DeptName FROM DeptInfo ORDER BY DeptID")); }

QList<KeyName> PartnersOfKind(int customerKind) {
  return KeyNames(
      QStringLiteral("SELECT CustomerID, CustomerName FROM CustomerInfo WHERE CustomerKind = ? ORDER BY CustomerID"),
      {customerKind});
}

// Every side other than StockIn reads ShipmentType.
QList<KeyName> BillKindRows(TBillSide side) {
  return KeyNames(side == TBillSide::StockIn
                      ? QStringLiteral("SELECT StockTypeID, StockTypeName FROM StockType ORDER BY StockTypeID")
                      : QStringLiteral("SELECT ShipmentTypeID, ShipmentTypeName FROM ShipmentType ORDER BY ShipmentTypeID"));
}

QString UserNameOf(const QVariant& userId) {
  // An empty key returns an empty name without a query.
  if (userId.isNull()) return {};
  return ScalarSql(QStringLiteral("SELECT UserName FROM UserInfo WHERE UserID = ?"), {userId}).toString();
}

GoodsTexts GoodsTextsOf(qint64 goodsId) {
  GoodsTexts texts;
  // Keys of zero or below return found false without a query.
  if (goodsId <= 0) return texts;
  QSqlQuery query =
      ExecSql(QStringLiteral("SELECT GoodsName, GoodCode, Spec, Model FROM GoodsInfo WHERE GoodsID = ?"), {goodsId});
  // No row leaves found false. The fields are filled by position, in the order of the SELECT.
  if (!query.next()) return texts;
  texts = {true, query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
           query.value(3).toString()};
  return texts;
}
