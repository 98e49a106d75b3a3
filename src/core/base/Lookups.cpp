#include "core/base/Lookups.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

QList<KeyName> StorageRooms() {
  QList<KeyName> rooms;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT StorageID, StorageName FROM StorageInfo ORDER BY StorageID"));
  while (query.next()) rooms.append({query.value(0).toLongLong(), query.value(1).toString()});
  return rooms;
}

QList<KeyName> Departments() {
  QList<KeyName> departments;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT DeptID, DeptName FROM DeptInfo ORDER BY DeptID"));
  while (query.next()) departments.append({query.value(0).toLongLong(), query.value(1).toString()});
  return departments;
}

QList<KeyName> PartnersOfKind(int customerKind) {
  QList<KeyName> partners;
  QSqlQuery query = ExecSql(
      QStringLiteral("SELECT CustomerID, CustomerName FROM CustomerInfo WHERE CustomerKind = ? ORDER BY CustomerID"),
      {customerKind});
  while (query.next()) partners.append({query.value(0).toLongLong(), query.value(1).toString()});
  return partners;
}

QList<KeyName> BillKindRows(TBillSide side) {
  QList<KeyName> kinds;
  QSqlQuery query = ExecSql(side == TBillSide::StockIn
                                ? QStringLiteral("SELECT StockTypeID, StockTypeName FROM StockType ORDER BY StockTypeID")
                                : QStringLiteral("SELECT ShipmentTypeID, ShipmentTypeName FROM ShipmentType "
                                                 "ORDER BY ShipmentTypeID"));
  while (query.next()) kinds.append({query.value(0).toLongLong(), query.value(1).toString()});
  return kinds;
}

QString UserNameOf(const QVariant& userId) {
  if (userId.isNull()) return {};
  return ScalarSql(QStringLiteral("SELECT UserName FROM UserInfo WHERE UserID = ?"), {userId}).toString();
}

GoodsTexts GoodsTextsOf(qint64 goodsId) {
  GoodsTexts texts;
  if (goodsId <= 0) return texts;
  QSqlQuery query =
      ExecSql(QStringLiteral("SELECT GoodsName, GoodCode, Spec, Model FROM GoodsInfo WHERE GoodsID = ?"), {goodsId});
  if (!query.next()) return texts;
  texts = {true, query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
           query.value(3).toString()};
  return texts;
}
