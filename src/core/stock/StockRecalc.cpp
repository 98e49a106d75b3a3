// The recalculation of stock from the documents: the GoodsStock rows, the lots' RetainAmount and
// the stock-out lines' cost. Documents are read for many goods per query (a JSON list of goods
// bound to one parameter) and each pair is rebuilt in memory (core/stock/LotRebuild.h), so the
// cost grows with the data, not with one query per lot, line or pair.

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Storage.h"
#include "core/stock/LotRebuild.h"
#include "core/stock/StockEngine.h"

namespace {

// Goods read per group of queries in a rebuild of many pairs.
constexpr size_t GoodsPerChunk = 500;
// An average price is taken only above this quantity.
constexpr double AveragePriceTolerance = 0.001;

// Quantity and value (quantity x price) of one kind of movement of a pair.
struct TMovement {
  double quantity = 0;
  double value = 0;
  // The movement's part of the stock value: its quantity times its average price, 0 when the
  // quantity sums to 0.
  double Term() const { return quantity == 0 ? 0.0 : value; }
};

struct TPairSums {
  TMovement initial, stockIn, stockOut, moveOut, moveIn, counts;
};

bool ColumnExists(const char* table, const char* column) {
  return ScalarSql(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                   {QString::fromLatin1(table), QString::fromLatin1(column)})
      .isValid();
}

// Reads documents and writes results for the pairs of one operation. Statements are prepared
// once per operation and reused for every group of goods.
class TStockRebuilder {
 public:
  TStockRebuilder()
      : lotBatches_(ColumnExists("GoodsStockDetail", "BatchNo")),
        lineBatches_(ColumnExists("ShipmentDetail", "BatchNo")),
        lineCosts_(ColumnExists("ShipmentDetail", "StockPrice2")),
        today_(Clock::Today()) {}

  // Deletes the lots of stock-in bills and initial-stock records that no longer exist (transfer
  // lots stay); returns the pairs that lost lots.
  std::vector<TGoodsRoom> DeleteOrphanLots() {
    // Orphan lots can only point into the gaps between existing keys: the keys are walked once
    // (the bills, not the lots) and each gap is one range look-up in the lots' origin index
    // ("+" keeps the planner off the index of transfer lines, which every other lot shares).
    static const QString orphanLots = QStringLiteral(
        "SELECT L.DetailID FROM (SELECT MAX(StockBillID + 1, 1) AS Lo, "
        "IFNULL(LEAD(StockBillID) OVER (ORDER BY StockBillID) - 1, 9223372036854775807) AS Hi FROM StockBill "
        "UNION ALL SELECT 1, IFNULL((SELECT MIN(StockBillID) FROM StockBill) - 1, 9223372036854775807)) G "
        "INNER JOIN GoodsStockDetail L ON L.StockBillID BETWEEN G.Lo AND G.Hi "
        "WHERE G.Lo <= G.Hi AND +L.MoveDetailID IS NULL "
        "UNION ALL SELECT L.DetailID FROM (SELECT -IFNULL(LEAD(InitID) OVER (ORDER BY InitID) - 1, 9223372036854775807) AS Lo, "
        "-MAX(InitID + 1, 1) AS Hi FROM StockInit "
        "UNION ALL SELECT -IFNULL((SELECT MIN(InitID) FROM StockInit) - 1, 9223372036854775807), -1) G "
        "INNER JOIN GoodsStockDetail L ON L.StockBillID BETWEEN G.Lo AND G.Hi "
        "WHERE G.Lo <= G.Hi AND +L.MoveDetailID IS NULL");
    std::vector<TGoodsRoom> pairs;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail "
                                         "WHERE DetailID IN (%1)")
                              .arg(orphanLots));
    bool any = false;
    while (q.next()) {
      any = true;
      if (!q.value(0).isNull() && !q.value(1).isNull())
        pairs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    q.finish();
    if (any)
      ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE DetailID IN (%1)").arg(orphanLots));
    return pairs;
  }

  // Recomputes the stock rows and/or rebuilds the lots of the pairs.
  void Run(std::vector<TGoodsRoom> pairs, bool stockRows, bool lots, const std::function<void()>& pump = {}) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    if (pairs.empty()) return;
    // One pair alone is read by goods and room; otherwise by goods, every room at once.
    const bool onePair = pairs.size() == 1;
    size_t begin = 0;
    while (begin < pairs.size()) {
      size_t end = begin;
      size_t goodsCount = 0;
      while (end < pairs.size() && goodsCount < GoodsPerChunk) {
        const qint64 goods = pairs[end].first;
        while (end < pairs.size() && pairs[end].first == goods) ++end;
        ++goodsCount;
      }
      const std::vector<TGoodsRoom> chunk(pairs.begin() + static_cast<long>(begin), pairs.begin() + static_cast<long>(end));
      QJsonArray goods;
      for (const TGoodsRoom& pair : chunk)
        if (goods.isEmpty() || goods.last().toInteger() != pair.first) goods.append(pair.first);
      const QString goodsList = QString::fromUtf8(QJsonDocument(goods).toJson(QJsonDocument::Compact));
      const QVariant room = onePair ? QVariant(chunk.front().second) : QVariant();
      // Lots first: the stock row values the stock-out lines at the costs the rebuild wrote, so
      // a second run finds nothing to change.
      if (lots) RebuildLots(chunk, goodsList, room);
      if (stockRows) RecalcStockRows(chunk, goodsList, room);
      if (pump) pump();
      begin = end;
    }
  }

 private:
  enum QueryKind { qkLots, qkCounts, qkTransfersOut, qkLines, qkInitial, qkStockIn, qkStockOut, qkMoveOut, qkMoveIn,
                   qkCountSums, qkStockRows, qkKinds };

  // The statement of a kind, restricted to the goods of a JSON list and, for one pair, to its
  // room. The room column of each statement comes from this fixed table.
  QSqlQuery& Query(QueryKind kind, bool oneRoom) {
    std::unique_ptr<QSqlQuery>& slot = queries_[kind][oneRoom ? 1 : 0];
    if (slot) return *slot;
    const QString batch = lineBatches_ ? QStringLiteral("B.BatchNo") : QStringLiteral("NULL");
    const QString cost = lineCosts_ ? QStringLiteral("B.StockPrice2") : QStringLiteral("NULL");
    QString sql;
    QString roomColumn;
    switch (kind) {
      case qkLots:
        sql = QStringLiteral(
                  "SELECT DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, StockBillID, MoveID, %1 "
                  "FROM GoodsStockDetail B WHERE B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
                  "ORDER BY B.GoodsID, B.StorageID, B.AddDate, B.DetailID")
                  .arg(lotBatches_ ? QStringLiteral("BatchNo") : QStringLiteral("NULL"));
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkCounts:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, B.DetailID, B.CheckAmount - B.Amount, A.CheckDate "
            "FROM StockCheckDetail B INNER JOIN StockCheck A ON A.CheckID = B.CheckID "
            "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) "
            "%ROOM ORDER BY B.GoodsID, B.StorageID, B.CheckDetailID");
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkTransfersOut:
        sql = QStringLiteral(
            "SELECT B.GoodsID, A.SourceStorageID, B.DetailID, B.StockBillID, B.MoveAmount, A.MoveDate "
            "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
            "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) "
            "%ROOM ORDER BY B.GoodsID, A.SourceStorageID, B.MoveDetailID");
        roomColumn = QStringLiteral("A.SourceStorageID");
        break;
      case qkLines:
        // Lines of one day in bill and line order, so the result does not depend on how the
        // database happens to return them.
        sql = QStringLiteral(
                  "SELECT B.GoodsID, B.StorageID, B.DetailID, B.Amount, %1, %2 "
                  "FROM ShipmentDetail B INNER JOIN ShipmentBill A ON A.ShipmentBillID = B.ShipmentBillID "
                  "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
                  "ORDER BY B.GoodsID, B.StorageID, A.ShipmentDate, A.ShipmentBillID, B.DetailID")
                  .arg(batch, cost);
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkInitial:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, SUM(B.Amount), SUM(B.Amount * B.Price) FROM StockInit B "
            "WHERE B.IsImport = 1 AND B.Amount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
            "GROUP BY B.GoodsID, B.StorageID");
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkStockIn:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, SUM(B.Amount), SUM(B.Amount * B.UnitPrice) "
            "FROM StockDetail B INNER JOIN StockBill A ON A.StockBillID = B.StockBillID "
            "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
            "GROUP BY B.GoodsID, B.StorageID");
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkStockOut:
        // The stock-out quantity leaves at its cost, as every other term is at cost.
        sql = QStringLiteral(
                  "SELECT B.GoodsID, B.StorageID, SUM(B.Amount), SUM(B.Amount * COALESCE(%1, B.StockPrice, 0)) "
                  "FROM ShipmentDetail B INNER JOIN ShipmentBill A ON A.ShipmentBillID = B.ShipmentBillID "
                  "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
                  "GROUP BY B.GoodsID, B.StorageID")
                  .arg(cost);
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkMoveOut:
      case qkMoveIn:
        roomColumn = kind == qkMoveOut ? QStringLiteral("A.SourceStorageID") : QStringLiteral("A.DestStorageID");
        sql = QStringLiteral(
                  "SELECT B.GoodsID, %1, SUM(B.MoveAmount), SUM(B.MoveAmount * B.Price) "
                  "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
                  "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM "
                  "GROUP BY B.GoodsID, %1")
                  .arg(roomColumn);
        break;
      case qkCountSums:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, SUM(B.CheckAmount - B.Amount), SUM((B.CheckAmount - B.Amount) * B.Price) "
            "FROM StockCheckDetail B INNER JOIN StockCheck A ON A.CheckID = B.CheckID "
            "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 AND B.GoodsID IN (SELECT value FROM json_each(?)) "
            "%ROOM GROUP BY B.GoodsID, B.StorageID");
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkStockRows:
        sql = QStringLiteral("SELECT B.GoodsID, B.StorageID, B.Amount, B.AvePrice FROM GoodsStock B "
                             "WHERE B.GoodsID IN (SELECT value FROM json_each(?)) %ROOM");
        roomColumn = QStringLiteral("B.StorageID");
        break;
      case qkKinds:
        break;
    }
    sql.replace(QStringLiteral("%ROOM"), oneRoom ? QStringLiteral("AND %1 = ?").arg(roomColumn) : QString());
    slot = std::make_unique<QSqlQuery>(PrepareQuery(sql));
    return *slot;
  }

  QSqlQuery& Open(QueryKind kind, const QString& goodsList, const QVariant& room) {
    QSqlQuery& q = Query(kind, !room.isNull());
    q.bindValue(0, goodsList);
    if (!room.isNull()) q.bindValue(1, room);
    ExecQuery(q);
    return q;
  }

  QSqlQuery& Statement(std::unique_ptr<QSqlQuery>& slot, const char* sql) {
    if (!slot) slot = std::make_unique<QSqlQuery>(PrepareQuery(QString::fromLatin1(sql)));
    return *slot;
  }

  static bool Wanted(const std::vector<TGoodsRoom>& pairs, const TGoodsRoom& pair) {
    return std::binary_search(pairs.begin(), pairs.end(), pair);
  }

  static TGoodsRoom PairOf(const QSqlQuery& q) { return {q.value(0).toLongLong(), q.value(1).toLongLong()}; }

  void ReadMovement(QueryKind kind, TMovement TPairSums::*member, std::map<TGoodsRoom, TPairSums>& sums,
                    const std::vector<TGoodsRoom>& pairs, const QString& goodsList, const QVariant& room) {
    QSqlQuery& q = Open(kind, goodsList, room);
    while (q.next()) {
      if (q.value(0).isNull() || q.value(1).isNull()) continue;
      const TGoodsRoom pair = PairOf(q);
      if (!Wanted(pairs, pair)) continue;
      TMovement& movement = sums[pair].*member;
      movement.quantity = q.value(2).toDouble();
      movement.value = q.value(3).toDouble();
    }
    q.finish();
  }

  void RecalcStockRows(const std::vector<TGoodsRoom>& pairs, const QString& goodsList, const QVariant& room) {
    std::map<TGoodsRoom, TPairSums> sums;
    ReadMovement(qkInitial, &TPairSums::initial, sums, pairs, goodsList, room);
    ReadMovement(qkStockIn, &TPairSums::stockIn, sums, pairs, goodsList, room);
    ReadMovement(qkStockOut, &TPairSums::stockOut, sums, pairs, goodsList, room);
    ReadMovement(qkMoveOut, &TPairSums::moveOut, sums, pairs, goodsList, room);
    ReadMovement(qkMoveIn, &TPairSums::moveIn, sums, pairs, goodsList, room);
    ReadMovement(qkCountSums, &TPairSums::counts, sums, pairs, goodsList, room);

    struct RowChange {
      TGoodsRoom pair;
      double amount;
      double price;
    };
    std::vector<RowChange> changes;
    QSqlQuery& rows = Open(qkStockRows, goodsList, room);
    while (rows.next()) {
      if (rows.value(0).isNull() || rows.value(1).isNull()) continue;
      const TGoodsRoom pair = PairOf(rows);
      if (!Wanted(pairs, pair)) continue;
      const TPairSums s = sums[pair];
      const double quantity = RoundCurrency(s.initial.quantity + s.stockIn.quantity - s.stockOut.quantity -
                                            s.moveOut.quantity + s.moveIn.quantity + s.counts.quantity);
      double average = 0;
      if (quantity != 0 && std::fabs(quantity) > AveragePriceTolerance)
        average = (s.initial.Term() + s.stockIn.Term() - s.stockOut.Term() - s.moveOut.Term() + s.moveIn.Term() +
                   s.counts.Term()) /
                  quantity;
      // Three decimals, halves to even (the default rounding mode).
      average = std::nearbyint(average * 1000) / 1000;
      if (rows.value(2).isNull() || rows.value(2).toDouble() != quantity || rows.value(3).isNull() ||
          rows.value(3).toDouble() != average)
        changes.push_back({pair, quantity, average});
    }
    rows.finish();

    QSqlQuery& update = Statement(updateRow_, "UPDATE GoodsStock SET Amount = ?, AvePrice = ? WHERE GoodsID = ? AND StorageID = ?");
    for (const RowChange& change : changes) {
      update.bindValue(0, change.amount);
      update.bindValue(1, change.price);
      update.bindValue(2, change.pair.first);
      update.bindValue(3, change.pair.second);
      ExecQuery(update);
    }
  }

  void RebuildLots(const std::vector<TGoodsRoom>& pairs, const QString& goodsList, const QVariant& room) {
    std::map<TGoodsRoom, TPairDocuments> documents;
    for (const TGoodsRoom& pair : pairs) documents[pair];
    auto find = [&documents](const QSqlQuery& q) -> TPairDocuments* {
      if (q.value(0).isNull() || q.value(1).isNull()) return nullptr;
      const auto it = documents.find(PairOf(q));
      return it == documents.end() ? nullptr : &it->second;
    };

    {
      QSqlQuery& q = Open(qkLots, goodsList, room);
      while (q.next()) {
        if (q.value(1).isNull() || q.value(2).isNull()) continue;
        const auto it = documents.find({q.value(1).toLongLong(), q.value(2).toLongLong()});
        if (it == documents.end()) continue;
        TRebuildLot lot;
        lot.id = q.value(0).toLongLong();
        lot.amountNull = q.value(3).isNull();
        lot.amount = q.value(3).toDouble();
        lot.storedRetain = q.value(4);
        lot.price = q.value(5).toDouble();
        lot.stockBillId = q.value(6);
        lot.isTransferLot = !q.value(7).isNull();
        lot.batchNo = q.value(8).toString();
        it->second.lots.push_back(std::move(lot));
      }
      q.finish();
    }
    {
      QSqlQuery& q = Open(qkCounts, goodsList, room);
      while (q.next())
        if (TPairDocuments* docs = find(q)) docs->counts.push_back({q.value(2), q.value(3).toDouble(), DbToDate(q.value(4))});
      q.finish();
    }
    {
      QSqlQuery& q = Open(qkTransfersOut, goodsList, room);
      while (q.next())
        if (TPairDocuments* docs = find(q))
          docs->transfersOut.push_back({q.value(2), q.value(3), q.value(4).toDouble(), DbToDate(q.value(5))});
      q.finish();
    }
    {
      QSqlQuery& q = Open(qkLines, goodsList, room);
      while (q.next())
        if (TPairDocuments* docs = find(q))
          docs->shipmentLines.push_back({q.value(2).toLongLong(), q.value(3).toDouble(), q.value(4).toString(), q.value(5)});
      q.finish();
    }

    QSqlQuery& setRetain = Statement(setRetain_, "UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?");
    QSqlQuery& deleteLot = Statement(deleteLot_, "DELETE FROM GoodsStockDetail WHERE DetailID = ?");
    for (auto& [pair, docs] : documents) {
      const TPairRebuildResult result = TLotRebuild(docs, today_, lineCosts_).Run();
      for (const auto& [lotId, retain] : result.retainChanges) {
        setRetain.bindValue(0, retain);
        setRetain.bindValue(1, lotId);
        ExecQuery(setRetain);
      }
      for (qint64 lotId : result.deletedLots) {
        deleteLot.bindValue(0, lotId);
        ExecQuery(deleteLot);
      }
      for (const TRebuildLot& lot : result.newLots)
        TStockEngine::AppendUnreceivedLot(pair.first, pair.second, lot.retain, lot.addDate);
      for (const auto& [detailId, cost] : result.costChanges) {
        // Prepared only when needed: a database from before the cost column has none.
        QSqlQuery& setCost = Statement(setCost_, "UPDATE ShipmentDetail SET StockPrice2 = ? WHERE DetailID = ?");
        setCost.bindValue(0, cost);
        setCost.bindValue(1, detailId);
        ExecQuery(setCost);
      }
    }
  }

  bool lotBatches_;
  bool lineBatches_;
  bool lineCosts_;
  QDate today_;
  std::unique_ptr<QSqlQuery> queries_[qkKinds][2];
  std::unique_ptr<QSqlQuery> updateRow_, setRetain_, deleteLot_, setCost_;
};

}  // namespace

// ---- Pairs ----

std::vector<TGoodsRoom> TStockEngine::GoodsRoomsOf(const QString& sql, const QVariantList& values) {
  std::vector<TGoodsRoom> pairs;
  QSqlQuery q = ExecSql(sql, values);
  while (q.next())
    if (!q.value(0).isNull() && !q.value(1).isNull()) pairs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
  return pairs;
}

void TStockEngine::RecalcStock(qint64 goodsId, qint64 storageId) {
  TransactionGuard guard;
  TStockRebuilder rebuilder;
  const std::vector<TGoodsRoom> orphans = rebuilder.DeleteOrphanLots();
  rebuilder.Run({{goodsId, storageId}}, true, false);
  // Rooms that lost lots are rebuilt whole, so none keeps stale quantities.
  rebuilder.Run(orphans, true, true);
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

void TStockEngine::RebuildRetainAmount(qint64 goodsId, qint64 storageId) {
  TransactionGuard guard;
  TStockRebuilder().Run({{goodsId, storageId}}, false, true);
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

void TStockEngine::RecalcStockOfPairs(std::vector<TGoodsRoom> pairs, const std::function<void()>& pump) {
  TransactionGuard guard;
  TStockRebuilder rebuilder;
  const std::vector<TGoodsRoom> orphans = rebuilder.DeleteOrphanLots();
  pairs.insert(pairs.end(), orphans.begin(), orphans.end());
  rebuilder.Run(std::move(pairs), true, true, pump);
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

void TStockEngine::RecalcAllStock(const std::function<void()>& pump) {
  RecalcStockOfPairs(GoodsRoomsOf(QStringLiteral("SELECT GoodsID, StorageID FROM GoodsStockDetail GROUP BY GoodsID, StorageID")),
                     pump);
}

void TStockEngine::RecalcStockAllStorages(qint64 goodsId) {
  TransactionGuard guard;
  EnsureGoodsStockRows(goodsId);
  RecalcStockOfPairs(GoodsRoomsOf(QStringLiteral("SELECT GoodsID, StorageID FROM GoodsStockDetail WHERE GoodsID = ? "
                                            "GROUP BY GoodsID, StorageID"),
                             {goodsId}));
  guard.CommitOrThrow();
}

// ---- Bills ----

void TStockEngine::RecalcStockOfStockInBill(qint64 stockBillId) {
  TransactionGuard guard;
  RecalcStockOfPairs(GoodsRoomsOf(QStringLiteral("SELECT GoodsID, StorageID FROM StockDetail WHERE StockBillID = ?"),
                                  {stockBillId}));
  RunPostingHook(TPostingStage::StockRecalculated, stockBillId);
  guard.CommitOrThrow();
}

void TStockEngine::RecalcStockOfShipmentBill(qint64 shipmentBillId) {
  TransactionGuard guard;
  RecalcStockOfPairs(GoodsRoomsOf(QStringLiteral("SELECT GoodsID, StorageID FROM ShipmentDetail WHERE ShipmentBillID = ?"),
                                  {shipmentBillId}));
  RunPostingHook(TPostingStage::StockRecalculated, shipmentBillId);
  guard.CommitOrThrow();
}
