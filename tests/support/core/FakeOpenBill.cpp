/*
 * In Add mode the bill keeps its lines in the public vector lines, with deliverPrices held at the
 * same length. In Edit mode every write goes to the StockDetail or ShipmentDetail rows of billId_,
 * chosen by side_. Editors work through LendCurrentLine and then ReturnLine. In Add mode the lent
 * copy is tagged with lineKey current + 1, so ReturnLine can find its slot. In Edit mode current
 * is a DetailID, and lineKey carries the DetailID read from that row.
 */
#include "support/core/FakeOpenBill.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

void FakeOpenBill::AppendLines(const QVector<TBillLine>& added) {
  // Counted in both modes, before the branch.
  ++appendCalls;
  if (mode_ == TBillEditMode::Edit) {
    if (side_ == TBillSide::StockIn)
      AppendStockDetailRows(billId_, added);
    else
      AppendShipmentDetailRows(billId_, added);
    return;
  }
  lines += added;
  // The resize pads with null variants, so appended lines have no delivery price but stay
  // index-aligned with deliverPrices.
  deliverPrices.resize(lines.size());
}

void FakeOpenBill::MergeLine(const TBillLine& line, const QVariant& deliverPrice) {
  if (mode_ == TBillEditMode::Add) {
    // Padding first keeps both vectors the same length even after earlier AppendLines calls.
    deliverPrices.resize(lines.size());
    // A kept line with the same goods and storage absorbs the amount (amount 3 plus 4 gives 7),
    // and the new deliverPrice is dropped.
    for (TBillLine& kept : lines)
      if (kept.goodsId == line.goodsId && kept.storageId == line.storageId) {
        kept.amount += line.amount;
        return;
      }
    lines.append(line);
    deliverPrices.append(deliverPrice);
    return;
  }
  const bool stockIn = side_ == TBillSide::StockIn;
  const QString table = stockIn ? "StockDetail" : "ShipmentDetail";
  const QString key = stockIn ? "StockBillID" : "ShipmentBillID";
  // COALESCE lets a NULL StorageID match storageId 0. When several rows match, the lowest DetailID
  // wins.
  const QVariant found = ScalarSql(QString("SELECT DetailID FROM %1 WHERE %2 = ? AND GoodsID = ? AND "
                                           "COALESCE(StorageID, 0) = ? ORDER BY DetailID LIMIT 1")
                                       .arg(table, key),
                                   {billId_, line.goodsId, line.storageId});
  // No matching row gives an invalid or null variant, so a new row is appended instead.
  if (found.isValid() && !found.isNull()) {
    ExecSql(QString("UPDATE %1 SET Amount = Amount + ? WHERE DetailID = ?").arg(table), {line.amount, found});
    return;
  }
  const QVector<qint64> keys = stockIn ? AppendStockDetailRows(billId_, {line}) : AppendShipmentDetailRows(billId_, {line});
  // Only the shipment side sets DeliverPrice, on the key returned for the single appended row.
  if (!stockIn && deliverPrice.isValid() && !deliverPrice.isNull())
    ExecSql("UPDATE ShipmentDetail SET DeliverPrice = ? WHERE DetailID = ?", {deliverPrice, keys.first()});
}

bool FakeOpenBill::LendCurrentLine(TBillLine* line) {
  if (mode_ == TBillEditMode::Add) {
    // A negative or past-the-end current reports no line and leaves *line untouched.
    if (current < 0 || current >= lines.size()) return false;
    *line = lines[current];
    // Example: current 2 gives lineKey 3, which ReturnLine maps back to lines[2].
    line->lineKey = current + 1;
    return true;
  }
  const bool stockIn = side_ == TBillSide::StockIn;
  QSqlQuery q = ExecSql(QString("SELECT D.DetailID, D.GoodsID, D.StorageID, D.Amount, D.UnitPrice, D.Remark, G.GoodsName, "
                                "G.GoodCode, G.Spec, G.Model, U.GoodsUnitName, %1 FROM %2 D "
                                "LEFT JOIN GoodsInfo G ON G.GoodsID = D.GoodsID "
                                "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID WHERE D.DetailID = ?")
                            .arg(stockIn ? "D.ProduceDate, D.PeriodOfValidity" : "NULL, NULL",
                                 stockIn ? "StockDetail" : "ShipmentDetail"),
                        {current});
  // No row with DetailID current means there is no line to lend.
  if (!q.next()) return false;
  TBillLine lent;
  lent.lineKey = q.value(0).toLongLong();
  lent.goodsId = q.value(1).toInt();
  lent.storageId = q.value(2).toInt();
  lent.amount = q.value(3).toDouble();
  lent.unitPrice = q.value(4).toDouble();
  lent.remark = q.value(5).toString();
  lent.goodsName = q.value(6).toString();
  lent.goodCode = q.value(7).toString();
  lent.spec = q.value(8).toString();
  lent.model = q.value(9).toString();
  lent.goodsUnitName = q.value(10).toString();
  // Stock-out selects NULL in place of the two date columns, so its lines keep default dates.
  if (!q.value(11).isNull()) lent.produceDate = DbToDate(q.value(11));
  if (!q.value(12).isNull()) lent.periodOfValidity = DbToDate(q.value(12));
  *line = lent;
  return true;
}

void FakeOpenBill::ReturnLine(const TBillLine& line) {
  if (mode_ == TBillEditMode::Edit) {
    if (side_ == TBillSide::StockIn)
      UpdateStockDetailRow(line);
    else
      UpdateShipmentDetailRow(line);
    return;
  }
  // lineKey must come from LendCurrentLine, in the range 1 to lines.size(). It is zeroed
  // afterwards, so the kept line carries no key.
  TBillLine& kept = lines[static_cast<int>(line.lineKey) - 1];
  kept = line;
  kept.lineKey = 0;
}
