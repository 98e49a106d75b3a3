#include "core/bills/OpenBill.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"

QString BillEditModeText(TBillEditMode mode) {
  return mode == TBillEditMode::Add ? QStringLiteral("Add") : QStringLiteral("Edit");
}

namespace {

QVariant RoomValue(int storageId) { return storageId > 0 ? QVariant(storageId) : QVariant(); }

QVariant RemarkValue(const QString& remark) { return remark.isEmpty() ? QVariant() : QVariant(remark); }

QVariant DateValue(const QVariant& date) { return DateToDb(DbToDate(date)); }

}  // namespace

QVector<qint64> AppendShipmentDetailRows(qint64 shipmentBillId, const QVector<TBillLine>& lines) {
  QVector<qint64> keys;
  if (lines.isEmpty()) return keys;
  TransactionGuard guard;
  QSqlQuery insert = PrepareQuery(QStringLiteral(
      "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, Remark) "
      "VALUES (?, ?, ?, ?, ?, ?)"));
  for (const TBillLine& line : lines) {
    insert.bindValue(0, shipmentBillId);
    insert.bindValue(1, line.goodsId);
    insert.bindValue(2, RoomValue(line.storageId));
    insert.bindValue(3, RoundCurrency(line.amount));
    insert.bindValue(4, RoundCurrency(line.unitPrice));
    insert.bindValue(5, RemarkValue(line.remark));
    ExecQuery(insert);
    keys.append(insert.lastInsertId().toLongLong());
  }
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Bills);
  return keys;
}

void UpdateShipmentDetailRow(const TBillLine& line) {
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE ShipmentDetail SET Amount = ?, UnitPrice = ?, Remark = ? "
                                            "WHERE DetailID = ?"),
                             {RoundCurrency(line.amount), RoundCurrency(line.unitPrice), RemarkValue(line.remark),
                              line.lineKey});
  if (update.numRowsAffected() < 1) throw VarloError(QStringLiteral("该记录已不存在!"));
  AnnounceChange(ChangeKind::Bills);
}

QVector<qint64> AppendStockDetailRows(qint64 stockBillId, const QVector<TBillLine>& lines) {
  QVector<qint64> keys;
  if (lines.isEmpty()) return keys;
  TransactionGuard guard;
  QSqlQuery insert = PrepareQuery(QStringLiteral(
      "INSERT INTO StockDetail (StockBillID, GoodsID, StorageID, Amount, UnitPrice, ProduceDate, PeriodOfValidity, "
      "Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  for (const TBillLine& line : lines) {
    insert.bindValue(0, stockBillId);
    insert.bindValue(1, line.goodsId);
    insert.bindValue(2, RoomValue(line.storageId));
    insert.bindValue(3, RoundCurrency(line.amount));
    insert.bindValue(4, RoundCurrency(line.unitPrice));
    insert.bindValue(5, DateValue(line.produceDate));
    insert.bindValue(6, DateValue(line.periodOfValidity));
    insert.bindValue(7, RemarkValue(line.remark));
    ExecQuery(insert);
    keys.append(insert.lastInsertId().toLongLong());
  }
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Bills);
  return keys;
}

void UpdateStockDetailRow(const TBillLine& line) {
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE StockDetail SET Amount = ?, UnitPrice = ?, ProduceDate = ?, "
                                            "PeriodOfValidity = ?, Remark = ? WHERE DetailID = ?"),
                             {RoundCurrency(line.amount), RoundCurrency(line.unitPrice), DateValue(line.produceDate),
                              DateValue(line.periodOfValidity), RemarkValue(line.remark), line.lineKey});
  if (update.numRowsAffected() < 1) throw VarloError(QStringLiteral("该记录已不存在!"));
  AnnounceChange(ChangeKind::Bills);
}
