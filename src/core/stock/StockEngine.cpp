#include "core/stock/StockEngine.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/DirectQuery.h"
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

void TStockEngine::PostStockInLines(qint64 stockBillId) {
  const QVariant today = DateToDb(Clock::Today());
  // Lots of an earlier posting of this bill go; lots transferred from them stay.
  DirectQuery::Cached(QStringLiteral("DELETE FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"))
      .Bind(0, stockBillId)
      .Exec();

  std::vector<StockInLine> lines;
  {
    DirectQuery& q = DirectQuery::Cached(QStringLiteral(
        "SELECT DetailID, GoodsID, StorageID, Amount, UnitPrice, ProduceDate, PeriodOfValidity FROM StockDetail "
        "WHERE StockBillID = ? ORDER BY DetailID"));
    q.Bind(0, stockBillId);
    while (q.Next())
      lines.push_back({q.Int(0), q.Value(1), q.Value(2), RoundCurrency(q.Double(3)), RoundCurrency(q.Double(4)),
                       q.Value(5), q.Value(6)});
  }

  // What the room received so far (this bill's earlier lines included) weighs the average price;
  // what it holds is the stock row's quantity.
  DirectQuery& pairLots = DirectQuery::Cached(QStringLiteral(
      "SELECT SUM(iif(Amount <> 0, Amount, 0)), SUM(iif(Amount <> 0, Amount * Price, 0)), SUM(RetainAmount) "
      "FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ?"));
  DirectQuery& updateRow = DirectQuery::Cached(QStringLiteral(
      "UPDATE GoodsStock SET Amount = ?, AvePrice = iif(?, ?, AvePrice) WHERE GoodsID = ? AND StorageID = ?"));
  DirectQuery& insertRow = DirectQuery::Cached(QStringLiteral(
      "INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) VALUES (?, ?, ?, ?, ?)"));
  DirectQuery& insertLot = DirectQuery::Cached(QStringLiteral(
      "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
      "StockDetailID, ProduceDate, PeriodOfValidity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

  int lineNumber = 0;
  for (const StockInLine& line : lines) {
    RequireGoodsAndRoom(line.goodsId, line.storageId, ++lineNumber);
    const double q = line.amount;
    const double p = line.price;

    double q0 = 0;
    double value0 = 0;
    double onHand = 0;
    pairLots.Bind(0, line.goodsId).Bind(1, line.storageId);
    if (pairLots.Next()) {
      q0 = pairLots.Double(0);
      value0 = pairLots.Double(1);
      onHand = pairLots.Double(2);
    }
    pairLots.Reset();
    const double p0 = q0 != 0 ? value0 / q0 : 0;

    // The row moves by what the line adds: the room's stock on hand after its lot.
    const double stock = RoundCurrency(onHand + q);
    const double received = RoundCurrency(q + q0);
    const bool averageChanges = std::fabs(received) > AveragePriceTolerance;
    updateRow.Bind(0, stock)
        .Bind(1, averageChanges ? 1 : 0)
        .Bind(2, averageChanges ? (p * q + p0 * q0) / received : 0.0)
        .Bind(3, line.goodsId)
        .Bind(4, line.storageId)
        .Exec();
    if (updateRow.Changes() == 0)
      insertRow.Bind(0, line.goodsId).Bind(1, line.storageId).Bind(2, stock).Bind(3, p).Bind(4, today).Exec();

    insertLot.Bind(0, line.goodsId)
        .Bind(1, line.storageId)
        .Bind(2, q)
        .Bind(3, q)
        .Bind(4, p)
        .Bind(5, today)
        .Bind(6, stockBillId)
        .Bind(7, line.detailId)
        .Bind(8, line.produceDate)
        .Bind(9, line.periodOfValidity)
        .Exec();
  }
  AnnounceChange(ChangeKind::Stock);
}

// ---- Stock-out ----

namespace {

// The statements a stock-out posting runs per lot and per line, looked up once per bill.
struct ShipmentStatements {
  // Only lots that still hold something (the partial index of open lots serves this query), so a
  // goods with many used-up lots costs no more than one with few.
  DirectQuery& openLots = DirectQuery::Cached(QStringLiteral(
      "SELECT DetailID, RetainAmount, Price FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
      "AND RetainAmount <> 0 ORDER BY AddDate, DetailID LIMIT ?"));
  DirectQuery& setRetain =
      DirectQuery::Cached(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?"));
  DirectQuery& setCost =
      DirectQuery::Cached(QStringLiteral("UPDATE ShipmentDetail SET StockPrice2 = ? WHERE DetailID = ?"));
  std::vector<OpenLot> batch;

  void WriteRetain(qint64 detailId, double retain) { setRetain.Bind(0, RoundCurrency(retain)).Bind(1, detailId).Exec(); }
};

std::vector<ShipmentLine> ShipmentLinesOf(qint64 shipmentBillId) {
  std::vector<ShipmentLine> lines;
  DirectQuery& q = DirectQuery::Cached(QStringLiteral(
      "SELECT DetailID, GoodsID, StorageID, Amount FROM ShipmentDetail WHERE ShipmentBillID = ? ORDER BY DetailID"));
  q.Bind(0, shipmentBillId);
  while (q.Next()) lines.push_back({q.Int(0), q.Value(1), q.Value(2), RoundCurrency(q.Double(3))});
  return lines;
}

// What a line's walk over its room's open lots left behind.
struct LotWalk {
  bool covered = false;  // the lots gave the whole quantity
  bool anyLot = false;
  OpenLot last{0, 0, 0};  // the last lot taken from, as written
  // The room's stock on hand before the line, known when its open lots fitted in one batch.
  double stockBefore = std::numeric_limits<double>::quiet_NaN();
};

// Step 1, the lots: the line takes from the open lots of its room first in, first out, lowering
// `remaining` and adding to `cost`. Each batch is written before the next is read: the lots it
// emptied have left the open lots, so the next batch starts where this one ended.
LotWalk TakeFromOpenLots(ShipmentStatements& s, qint64 goodsId, qint64 storageId, double& remaining, TFifoCost& cost) {
  LotWalk walk;
  bool firstBatch = true;
  while (!walk.covered) {
    s.batch.clear();
    s.openLots.Bind(0, goodsId).Bind(1, storageId).Bind(2, LotBatchSize);
    while (s.openLots.Next()) s.batch.push_back({s.openLots.Int(0), s.openLots.Double(1), s.openLots.Double(2)});
    const bool lastBatch = static_cast<int>(s.batch.size()) < LotBatchSize;
    if (firstBatch && lastBatch) {
      walk.stockBefore = 0;
      for (const OpenLot& lot : s.batch) walk.stockBefore += lot.retain;
    }
    firstBatch = false;
    for (OpenLot& lot : s.batch) {
      walk.anyLot = true;
      walk.covered = TakeFromLot(lot.retain, lot.price, remaining, cost);
      s.WriteRetain(lot.detailId, lot.retain);
      walk.last = lot;
      if (walk.covered) break;
    }
    if (lastBatch) break;
  }
  return walk;
}

// Step 2, a shortage: the last lot walked takes what the lots did not give, or a negative lot when
// the room had none open.
void PutShortage(ShipmentStatements& s, const LotWalk& walk, qint64 goodsId, qint64 storageId, double remaining,
                 const QDate& today) {
  if (walk.anyLot)
    s.WriteRetain(walk.last.detailId, walk.last.retain - remaining);
  else
    TStockEngine::AppendUnreceivedLot(goodsId, storageId, -remaining, today);
}

// Step 2, a return (a negative line) into a room whose lots are all used up: it goes into the
// room's first lot at that lot's price, or into a new lot when the room has none, so that the stock
// on hand counts it.
void PutReturn(ShipmentStatements& s, qint64 goodsId, qint64 storageId, double remaining, TFifoCost& cost,
               const QDate& today) {
  DirectQuery& firstLot = DirectQuery::Cached(QStringLiteral(
      "SELECT DetailID, RetainAmount, Price FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
      "ORDER BY AddDate, DetailID LIMIT 1"));
  firstLot.Bind(0, goodsId).Bind(1, storageId);
  if (firstLot.Next()) {
    const OpenLot lot{firstLot.Int(0), firstLot.Double(1), firstLot.Double(2)};
    firstLot.Reset();
    s.WriteRetain(lot.detailId, lot.retain - remaining);
    cost.Add(remaining, lot.price);
  } else {
    TStockEngine::AppendUnreceivedLot(goodsId, storageId, -remaining, today);
  }
}

// Step 3, the stock rows: each row the bill took from moves by what it took; only a room with more
// open lots than one batch (NaN) is summed again.
void SetShipmentStockRows(const std::map<TGoodsRoom, double>& onHand) {
  DirectQuery& setRow =
      DirectQuery::Cached(QStringLiteral("UPDATE GoodsStock SET Amount = ? WHERE GoodsID = ? AND StorageID = ?"));
  for (const auto& [pair, stock] : onHand) {
    if (std::isnan(stock)) {
      DirectQuery& sumRow = DirectQuery::Cached(QStringLiteral(
          "UPDATE GoodsStock SET Amount = ROUND(IFNULL((SELECT SUM(L.RetainAmount) FROM GoodsStockDetail L "
          "WHERE L.GoodsID = ? AND L.StorageID = ? AND L.RetainAmount <> 0), 0), 4) WHERE GoodsID = ? AND StorageID = ?"));
      sumRow.Bind(0, pair.first).Bind(1, pair.second).Bind(2, pair.first).Bind(3, pair.second).Exec();
    } else {
      setRow.Bind(0, stock).Bind(1, pair.first).Bind(2, pair.second).Exec();
    }
  }
}

}  // namespace

void TStockEngine::PostShipmentLines(qint64 shipmentBillId) {
  const QDate today = Clock::Today();
  ShipmentStatements statements;
  statements.batch.reserve(LotBatchSize);
  // The stock on hand of each goods and room the bill takes from, after its lines (NaN: unknown).
  std::map<TGoodsRoom, double> onHand;
  int lineNumber = 0;
  for (const ShipmentLine& line : ShipmentLinesOf(shipmentBillId)) {
    RequireGoodsAndRoom(line.goodsId, line.storageId, ++lineNumber);
    const qint64 goodsId = line.goodsId.toLongLong();
    const qint64 storageId = line.storageId.toLongLong();

    double remaining = line.amount;
    TFifoCost cost;
    const LotWalk walk = TakeFromOpenLots(statements, goodsId, storageId, remaining, cost);
    if (!walk.covered && !IsZeroAmount(remaining)) {
      if (remaining > 0)
        PutShortage(statements, walk, goodsId, storageId, remaining, today);
      else
        PutReturn(statements, goodsId, storageId, remaining, cost, today);
    }
    statements.setCost.Bind(0, RoundCurrency(cost.Average())).Bind(1, line.detailId).Exec();
    // Whatever the walk did, the room's lots hold the line's quantity less than before.
    onHand[{goodsId, storageId}] =
        std::isnan(walk.stockBefore) ? walk.stockBefore : RoundCurrency(walk.stockBefore - line.amount);
  }
  SetShipmentStockRows(onHand);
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
  TransactionGuard guard;
  ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID) SELECT DISTINCT L.GoodsID, L.StorageID "
                         "FROM GoodsStockDetail L WHERE L.GoodsID = ? AND L.StorageID IS NOT NULL AND NOT EXISTS "
                         "(SELECT 1 FROM GoodsStock S WHERE S.GoodsID = L.GoodsID AND S.StorageID = L.StorageID)"),
          {goodsId});
  guard.CommitOrThrow();
}

void TStockEngine::EnsureStockRowsOfPairs(const std::vector<TGoodsRoom>& pairs) {
  if (pairs.empty()) return;
  QJsonArray list;
  for (const TGoodsRoom& pair : pairs) list.append(QJsonArray{pair.first, pair.second});
  TransactionGuard guard;
  DirectQuery::Cached(QStringLiteral(
      "INSERT INTO GoodsStock (GoodsID, StorageID) SELECT DISTINCT P.GoodsID, P.StorageID FROM "
      "(SELECT json_extract(value, '$[0]') AS GoodsID, json_extract(value, '$[1]') AS StorageID FROM json_each(?)) P "
      "WHERE EXISTS (SELECT 1 FROM GoodsStockDetail L WHERE L.GoodsID = P.GoodsID AND L.StorageID = P.StorageID) "
      "AND NOT EXISTS (SELECT 1 FROM GoodsStock S WHERE S.GoodsID = P.GoodsID AND S.StorageID = P.StorageID)"))
      .Bind(0, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)))
      .Exec();
  guard.CommitOrThrow();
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
