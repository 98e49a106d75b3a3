#include "core/stock/StockEngine.h"

#include <QDebug>
#include <QSqlQuery>
#include <cmath>
#include <set>
#include <vector>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/stock/FifoWalk.h"

namespace {

// GoodsStock.AvePrice follows a stock-in line only while the room's received total is not about 0.
constexpr double AveragePriceTolerance = 0.001;
// Open lots read per query while a stock-out line walks them; most lines need one or two.
constexpr int LotBatchSize = 32;

TPostingHook& PostingHook() {
  static TPostingHook hook;
  return hook;
}

double ToDouble(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

struct StockInLine {
  qint64 detailId;
  QVariant goodsId;
  QVariant storageId;
  double amount;
  double price;
  QVariant produceDate;
  QVariant periodOfValidity;
};

struct ShipmentLine {
  qint64 detailId;
  QVariant goodsId;
  QVariant storageId;
  double amount;
};

struct OpenLot {
  qint64 detailId;
  double retain;
  double price;
};

// Room 0 (left by imports and old data) is no room either.
void RequireGoodsAndRoom(const QVariant& goodsId, const QVariant& storageId, int lineNumber) {
  if (goodsId.isNull() || storageId.isNull() || storageId.toLongLong() == 0)
    throw VarloError(QStringLiteral("单据第%1行没有商品或仓库,无法过账!").arg(lineNumber));
}

}  // namespace

TLotOrigin LotOriginOf(qint64 stockBillId) {
  if (stockBillId > 0) return TLotOrigin::StockBill;
  if (stockBillId < 0) return TLotOrigin::InitialStock;
  return TLotOrigin::NegativeLot;
}

void RunPostingHook(TPostingStage stage, qint64 billId) {
  if (PostingHook()) PostingHook()(stage, billId);
}

TPostingHook SetPostingHook(TPostingHook hook) {
  TPostingHook previous = PostingHook();
  PostingHook() = std::move(hook);
  return previous;
}

TStockEngine::TStockEngine(QObject* parent) : QObject(parent) {}

// ---- Stock-in ----

void TStockEngine::PostStockInBill(qint64 stockBillId) {
  TransactionGuard guard;
  const QSqlQuery header = ReadRowOrFail(QStringLiteral("SELECT IsSent FROM StockBill WHERE StockBillID = ?"),
                                         {stockBillId}, QStringLiteral("入库单不存在!"));
  if (IsOne(header.value(0))) throw VarloError(QStringLiteral("该入库单已经入库,不能重复入库!"));
  PostStockInLines(stockBillId);
  guard.CommitOrThrow();
}

void TStockEngine::PostStockInLines(qint64 stockBillId) {
  const QVariant today = DateToDb(Clock::Today());
  // Lots of an earlier posting of this bill go; lots transferred from them stay.
  ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"),
          {stockBillId});

  std::vector<StockInLine> lines;
  {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DetailID, GoodsID, StorageID, Amount, UnitPrice, ProduceDate, "
                                         "PeriodOfValidity FROM StockDetail WHERE StockBillID = ? ORDER BY DetailID"),
                          {stockBillId});
    while (q.next())
      lines.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), RoundCurrency(ToDouble(q.value(3))),
                       RoundCurrency(ToDouble(q.value(4))), q.value(5), q.value(6)});
  }

  QSqlQuery received = PrepareQuery(QStringLiteral(
      "SELECT SUM(Amount), SUM(Amount * Price) FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
      "AND Amount <> 0"));
  QSqlQuery updateRow = PrepareQuery(QStringLiteral(
      "UPDATE GoodsStock SET Amount = ?, AvePrice = iif(?, ?, AvePrice) WHERE GoodsID = ? AND StorageID = ?"));
  QSqlQuery insertRow = PrepareQuery(QStringLiteral(
      "INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) VALUES (?, ?, ?, ?, ?)"));
  QSqlQuery insertLot = PrepareQuery(QStringLiteral(
      "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
      "StockDetailID, ProduceDate, PeriodOfValidity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

  int lineNumber = 0;
  for (const StockInLine& line : lines) {
    RequireGoodsAndRoom(line.goodsId, line.storageId, ++lineNumber);
    const double q = line.amount;
    const double p = line.price;

    // What the room has received so far, this bill's earlier lines included.
    received.addBindValue(line.goodsId);
    received.addBindValue(line.storageId);
    ExecQuery(received);
    double q0 = 0;
    double value0 = 0;
    if (received.next()) {
      q0 = ToDouble(received.value(0));
      value0 = ToDouble(received.value(1));
    }
    received.finish();
    const double p0 = q0 != 0 ? value0 / q0 : 0;

    const double total = RoundCurrency(q + q0);
    const bool averageChanges = std::fabs(total) > AveragePriceTolerance;
    updateRow.addBindValue(total);
    updateRow.addBindValue(averageChanges);
    updateRow.addBindValue(averageChanges ? (p * q + p0 * q0) / total : 0.0);
    updateRow.addBindValue(line.goodsId);
    updateRow.addBindValue(line.storageId);
    ExecQuery(updateRow);
    if (updateRow.numRowsAffected() == 0) {
      insertRow.addBindValue(line.goodsId);
      insertRow.addBindValue(line.storageId);
      insertRow.addBindValue(q);
      insertRow.addBindValue(p);
      insertRow.addBindValue(today);
      ExecQuery(insertRow);
    }

    insertLot.addBindValue(line.goodsId);
    insertLot.addBindValue(line.storageId);
    insertLot.addBindValue(q);
    insertLot.addBindValue(q);
    insertLot.addBindValue(p);
    insertLot.addBindValue(today);
    insertLot.addBindValue(stockBillId);
    insertLot.addBindValue(line.detailId);
    insertLot.addBindValue(line.produceDate);
    insertLot.addBindValue(line.periodOfValidity);
    ExecQuery(insertLot);
  }
  AnnounceChange(ChangeKind::Stock);
}

// ---- Stock-out ----

void TStockEngine::PostShipmentBill(qint64 shipmentBillId) {
  TransactionGuard guard;
  const QSqlQuery header =
      ReadRowOrFail(QStringLiteral("SELECT IsSent, IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?"),
                    {shipmentBillId}, QStringLiteral("出库单不存在!"));
  if (IsOne(header.value(0))) throw VarloError(QStringLiteral("该出库单已经出库,不能重复出库!"));
  // A bill whose posting was taken back is posted again by the recalculation of its goods, so
  // that its lines never consume lots a second time.
  if (IsOne(header.value(1))) throw VarloError(QStringLiteral("该出库单曾取消出库,只能重新计算库存后再次出库!"));
  PostShipmentLines(shipmentBillId);
  guard.CommitOrThrow();
}

void TStockEngine::PostShipmentLines(qint64 shipmentBillId) {
  const QDate today = Clock::Today();
  std::vector<ShipmentLine> lines;
  {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DetailID, GoodsID, StorageID, Amount FROM ShipmentDetail "
                                         "WHERE ShipmentBillID = ? ORDER BY DetailID"),
                          {shipmentBillId});
    while (q.next())
      lines.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), RoundCurrency(ToDouble(q.value(3)))});
  }

  // Only lots that still hold something (the partial index of open lots serves this query), so a
  // goods with many used-up lots costs no more than one with few.
  QSqlQuery openLots = PrepareQuery(QStringLiteral(
      "SELECT DetailID, RetainAmount, Price FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
      "AND RetainAmount <> 0 ORDER BY AddDate, DetailID LIMIT ?"));
  QSqlQuery firstLot = PrepareQuery(QStringLiteral(
      "SELECT DetailID, RetainAmount, Price FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
      "ORDER BY AddDate, DetailID LIMIT 1"));
  QSqlQuery setRetain = PrepareQuery(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?"));
  QSqlQuery setCost = PrepareQuery(QStringLiteral("UPDATE ShipmentDetail SET StockPrice2 = ? WHERE DetailID = ?"));
  auto writeRetain = [&setRetain](qint64 detailId, double retain) {
    setRetain.addBindValue(RoundCurrency(retain));
    setRetain.addBindValue(detailId);
    ExecQuery(setRetain);
  };

  std::set<qint64> goodsTouched;
  int lineNumber = 0;
  for (const ShipmentLine& line : lines) {
    RequireGoodsAndRoom(line.goodsId, line.storageId, ++lineNumber);
    const qint64 goodsId = line.goodsId.toLongLong();
    const qint64 storageId = line.storageId.toLongLong();
    goodsTouched.insert(goodsId);

    double remaining = line.amount;
    TFifoCost cost;
    bool done = false;
    bool anyLot = false;
    OpenLot last{0, 0, 0};
    // Each batch is written before the next is read: the lots it emptied have left the open lots,
    // so the next batch starts where this one ended.
    while (!done) {
      std::vector<OpenLot> batch;
      openLots.addBindValue(goodsId);
      openLots.addBindValue(storageId);
      openLots.addBindValue(LotBatchSize);
      ExecQuery(openLots);
      while (openLots.next())
        batch.push_back({openLots.value(0).toLongLong(), ToDouble(openLots.value(1)), ToDouble(openLots.value(2))});
      openLots.finish();
      for (OpenLot& lot : batch) {
        anyLot = true;
        done = TakeFromLot(lot.retain, lot.price, remaining, cost);
        writeRetain(lot.detailId, lot.retain);
        last = lot;
        if (done) break;
      }
      if (static_cast<int>(batch.size()) < LotBatchSize) break;
    }

    if (!done && !IsZeroAmount(remaining)) {
      if (remaining > 0) {
        // A shortage: the last lot walked takes it, or a negative lot when the room had none open.
        if (anyLot)
          writeRetain(last.detailId, last.retain - remaining);
        else
          AppendUnreceivedLot(goodsId, storageId, -remaining, today);
      } else if (remaining < 0) {
        // A return into a room whose lots are all used up goes into its first lot, or into a new
        // lot when the room has none, so that the stock on hand counts it.
        firstLot.addBindValue(goodsId);
        firstLot.addBindValue(storageId);
        ExecQuery(firstLot);
        if (firstLot.next()) {
          const OpenLot lot{firstLot.value(0).toLongLong(), ToDouble(firstLot.value(1)), ToDouble(firstLot.value(2))};
          firstLot.finish();
          writeRetain(lot.detailId, lot.retain - remaining);
          cost.Add(remaining, lot.price);
        } else {
          firstLot.finish();
          AppendUnreceivedLot(goodsId, storageId, -remaining, today);
        }
      }
    }

    setCost.addBindValue(RoundCurrency(cost.Average()));
    setCost.addBindValue(line.detailId);
    ExecQuery(setCost);
  }

  for (qint64 goodsId : goodsTouched) SetStockRowsFromLots(goodsId);
  AnnounceChange(ChangeKind::Stock);
}

// ---- Counts ----

void TStockEngine::PostStockCheck(qint64 checkId) {
  TransactionGuard guard;
  const QSqlQuery header = ReadRowOrFail(QStringLiteral("SELECT IsUpdate FROM StockCheck WHERE CheckID = ?"), {checkId},
                                         QStringLiteral("盘点单不存在!"));
  if (IsOne(header.value(0))) throw VarloError(QStringLiteral("该盘点单已经更新库存,不能重复更新!"));

  struct CheckLine {
    QVariant lotId, goodsId, storageId;
    double bookAmount;
    QVariant checkAmount;
  };
  std::vector<CheckLine> lines;
  {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DetailID, GoodsID, StorageID, Amount, CheckAmount FROM StockCheckDetail "
                                         "WHERE CheckID = ? ORDER BY CheckDetailID"),
                          {checkId});
    while (q.next()) lines.push_back({q.value(0), q.value(1), q.value(2), ToDouble(q.value(3)), q.value(4)});
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].checkAmount.isNull())
      throw VarloError(QStringLiteral("盘点单第%1行没有盘点数量,无法更新库存!").arg(i + 1));
  // A line whose lot is gone would move the stock row while no lot changes: the count is refused whole.
  if (ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM StockCheckDetail C WHERE C.CheckID = ? AND NOT EXISTS "
                               "(SELECT 1 FROM GoodsStockDetail L WHERE L.DetailID = C.DetailID))"),
                {checkId})
          .toInt() != 0)
    throw VarloError(QStringLiteral("盘点的库存记录已不存在,不能更新库存!"));

  QSqlQuery setRetain = PrepareQuery(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?"));
  QSqlQuery moveRow = PrepareQuery(
      QStringLiteral("UPDATE GoodsStock SET Amount = ROUND(IFNULL(Amount, 0) + ?, 4) WHERE GoodsID = ? AND StorageID = ?"));
  for (const CheckLine& line : lines) {
    const double counted = RoundCurrency(line.checkAmount.toDouble());
    setRetain.addBindValue(counted);
    setRetain.addBindValue(line.lotId);
    ExecQuery(setRetain);
    moveRow.addBindValue(RoundCurrency(counted - line.bookAmount));
    moveRow.addBindValue(line.goodsId);
    moveRow.addBindValue(line.storageId);
    ExecQuery(moveRow);
  }
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

// ---- Transfers ----

void TStockEngine::PostGoodsMove(qint64 moveId) {
  TransactionGuard guard;
  const QSqlQuery header =
      ReadRowOrFail(QStringLiteral("SELECT SourceStorageID, DestStorageID, IsExec FROM GoodsMove WHERE MoveID = ?"),
                    {moveId}, QStringLiteral("调拨单不存在!"));
  if (IsOne(header.value(2))) throw VarloError(QStringLiteral("该调拨单已经执行,不能重复执行!"));
  const QVariant dest = header.value(1);

  struct MoveLine {
    qint64 moveDetailId;
    QVariant lotId, goodsId;
    double moveAmount;
    QVariant stockBillId, stockDate, stockPrice;
  };
  std::vector<MoveLine> lines;
  {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT MoveDetailID, DetailID, GoodsID, MoveAmount, StockBillID, StockDate, "
                                         "StockPrice FROM GoodsMoveDetail WHERE MoveID = ? ORDER BY MoveDetailID"),
                          {moveId});
    while (q.next())
      lines.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), RoundCurrency(ToDouble(q.value(3))), q.value(4),
                       q.value(5), q.value(6)});
  }

  QSqlQuery lotExists = PrepareQuery(QStringLiteral("SELECT DetailID FROM GoodsStockDetail WHERE DetailID = ?"));
  QSqlQuery lower =
      PrepareQuery(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ROUND(RetainAmount - ?, 4) WHERE DetailID = ?"));
  // The destination lot copies the source lot and takes the origin, date and price the line
  // recorded when it was picked (the source lot's own values when the line has none).
  QSqlQuery copy = PrepareQuery(QStringLiteral(
      "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
      "StockDetailID, ProduceDate, PeriodOfValidity, SaleState, SubDetailID, MoveID, MoveDetailID, BatchNo, StockType) "
      "SELECT GoodsID, ?, ?, ?, COALESCE(?, Price), COALESCE(?, AddDate), COALESCE(?, StockBillID), StockDetailID, "
      "ProduceDate, PeriodOfValidity, SaleState, ?, ?, ?, BatchNo, StockType FROM GoodsStockDetail WHERE DetailID = ?"));

  for (const MoveLine& line : lines) {
    // A line moves its own lot only: another lot of the room must not pay for a lot that is gone.
    qint64 sourceLot = 0;
    lotExists.addBindValue(line.lotId);
    ExecQuery(lotExists);
    if (lotExists.next()) sourceLot = lotExists.value(0).toLongLong();
    lotExists.finish();
    if (sourceLot == 0) throw VarloError(QStringLiteral("调拨的库存记录已不存在,不能执行!"));

    lower.addBindValue(line.moveAmount);
    lower.addBindValue(sourceLot);
    ExecQuery(lower);

    copy.addBindValue(dest);
    copy.addBindValue(line.moveAmount);
    copy.addBindValue(line.moveAmount);
    copy.addBindValue(line.stockPrice.isNull() ? QVariant() : QVariant(RoundCurrency(line.stockPrice.toDouble())));
    copy.addBindValue(line.stockDate);
    copy.addBindValue(line.stockBillId);
    copy.addBindValue(line.lotId);
    copy.addBindValue(moveId);
    copy.addBindValue(line.moveDetailId);
    copy.addBindValue(sourceLot);
    ExecQuery(copy);
  }
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

// ---- Stock rows ----

void TStockEngine::EnsureGoodsStockRows(qint64 goodsId) {
  ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID) SELECT DISTINCT L.GoodsID, L.StorageID "
                         "FROM GoodsStockDetail L WHERE L.GoodsID = ? AND L.StorageID IS NOT NULL AND NOT EXISTS "
                         "(SELECT 1 FROM GoodsStock S WHERE S.GoodsID = L.GoodsID AND S.StorageID = L.StorageID)"),
          {goodsId});
}

void TStockEngine::SetStockRowsFromLots(qint64 goodsId) {
  // Lots at 0 add nothing to the sum, so only the open lots are read.
  ExecSql(QStringLiteral("UPDATE GoodsStock SET Amount = ROUND(IFNULL((SELECT SUM(L.RetainAmount) FROM GoodsStockDetail L "
                         "WHERE L.GoodsID = GoodsStock.GoodsID AND L.StorageID = GoodsStock.StorageID "
                         "AND L.RetainAmount <> 0), 0), 4) WHERE GoodsID = ?"),
          {goodsId});
}

// ---- Lot helpers ----

qint64 TStockEngine::FirstLotOf(qint64 goodsId, qint64 storageId) {
  return ScalarSql(QStringLiteral("SELECT DetailID FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
                                  "ORDER BY AddDate, DetailID LIMIT 1"),
                   {goodsId, storageId})
      .toLongLong();
}

qint64 TStockEngine::AppendUnreceivedLot(qint64 goodsId, qint64 storageId, double retainAmount, const QDate& day) {
  QSqlQuery q = ExecSql(QStringLiteral("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, "
                                       "AddDate, StockBillID) VALUES (?, ?, 0, ?, 0, ?, 0)"),
                        {goodsId, storageId, RoundCurrency(retainAmount), DateToDb(day)});
  return q.lastInsertId().toLongLong();
}

QString TStockEngine::GoodsNameOf(qint64 goodsId) {
  const QString name = ScalarSql(QStringLiteral("SELECT GoodsName FROM GoodsInfo WHERE GoodsID = ?"), {goodsId}).toString();
  return name.isEmpty() ? QStringLiteral("#%1").arg(goodsId) : name;
}
