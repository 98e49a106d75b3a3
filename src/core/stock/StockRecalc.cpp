// The recalculation of stock from the documents: the GoodsStock rows, the lots' RetainAmount and
// the stock-out lines' cost. Every table is read in one pass ordered by goods and room (for a few
// pairs restricted to their goods, a JSON list bound to one parameter; for all stock read whole in
// the order they are stored and sorted in memory: core/stock/AllStockDocuments.h), the passes are
// walked side by side pair by pair, and each pair is rebuilt in memory
// (core/stock/LotRebuild.h). Only what differs is written, so the cost grows with the data, not
// with one query per lot, line or pair, and a consistent database is only read.

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"
#include "core/stock/AllStockDocuments.h"
#include "core/stock/LotRebuild.h"
#include "core/stock/StockEngine.h"

namespace {

// Goods read per group of queries in a rebuild of given pairs.
constexpr size_t GoodsPerChunk = 500;
// Pairs between two calls of the pump in a rebuild of all stock.
constexpr int PairsPerPump = 2000;
// An average price is taken only above this quantity.
constexpr double AveragePriceTolerance = 0.001;

// Quantity and value (quantity x price) of one kind of movement of a pair.
struct TMovement {
  double quantity = 0;
  double value = 0;
  void Add(double q, double v) {
    quantity += q;
    value += v;
  }
  // The movement's part of the stock value: its quantity times its average price, 0 when the
  // quantity sums to 0.
  double Term() const { return quantity == 0 ? 0.0 : value; }
};

struct TPairSums {
  TMovement initial, stockIn, stockOut, moveOut, moveIn, counts;
};

// What a pair's stock row is made of besides its documents: the grouped sums.
struct TRowInputs {
  TMovement initial, stockIn, moveIn;
};

bool ColumnExists(const char* table, const char* column) {
  return ScalarSql(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                   {QString::fromLatin1(table), QString::fromLatin1(column)})
      .isValid();
}

// The lots of stock-in bills and initial-stock records that no longer exist, transfer lots
// excepted: their DetailID. Orphan lots can only point into the gaps between existing keys: the
// keys are walked once (the bills, not the lots) and each gap is one range look-up in the lots'
// origin index ("+" keeps the planner off the index of transfer lines, which every other lot shares).
const QString& OrphanLotsSql() {
  static const QString sql = QStringLiteral(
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
  return sql;
}

// A statement whose first two columns are goods and room, read in that order: the rows of one
// pair are taken together, rows of pairs nobody asks for are passed over.
class TPairStream {
 public:
  explicit TPairStream(DirectQuery& query) : q_(query) { Advance(); }
  ~TPairStream() { q_.Reset(); }
  TPairStream(const TPairStream&) = delete;
  TPairStream& operator=(const TPairStream&) = delete;

  // Passes over the rows before the pair; true while the current row is one of the pair's.
  bool At(const TGoodsRoom& pair) {
    while (valid_ && key_ < pair) Advance();
    return valid_ && key_ == pair;
  }
  bool Valid() const { return valid_; }
  const TGoodsRoom& Key() const { return key_; }
  const DirectQuery& Row() const { return q_; }
  void Next() { Advance(); }

 private:
  void Advance() {
    valid_ = false;
    while (q_.Next()) {
      if (q_.IsNull(0) || q_.IsNull(1)) continue;
      key_ = {q_.Int(0), q_.Int(1)};
      valid_ = true;
      return;
    }
  }

  DirectQuery& q_;
  TGoodsRoom key_{0, 0};
  bool valid_ = false;
};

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
    std::vector<TGoodsRoom> pairs;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail "
                                         "WHERE DetailID IN (%1)")
                              .arg(OrphanLotsSql()));
    bool any = false;
    while (q.next()) {
      any = true;
      if (!q.value(0).isNull() && !q.value(1).isNull())
        pairs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    q.finish();
    if (any)
      ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE DetailID IN (%1)").arg(OrphanLotsSql()));
    return pairs;
  }

  // Recomputes the stock rows and/or rebuilds the lots of the pairs.
  void Run(std::vector<TGoodsRoom> pairs, bool stockRows, bool lots, const std::function<void()>& pump = {}) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    if (pairs.empty()) return;
    // One pair alone is read by goods and room; otherwise by goods, every room at once.
    const Filter filter = pairs.size() == 1 ? Filter::OnePair : Filter::Goods;
    size_t begin = 0;
    while (begin < pairs.size()) {
      size_t end = begin;
      size_t goodsCount = 0;
      while (end < pairs.size() && goodsCount < GoodsPerChunk) {
        const qint64 goods = pairs[end].first;
        while (end < pairs.size() && pairs[end].first == goods) ++end;
        ++goodsCount;
      }
      QJsonArray goods;
      for (size_t i = begin; i < end; ++i)
        if (goods.isEmpty() || goods.last().toInteger() != pairs[i].first) goods.append(pairs[i].first);
      Streams streams(*this, filter, QString::fromUtf8(QJsonDocument(goods).toJson(QJsonDocument::Compact)),
                      pairs[begin].second, stockRows, lots);
      for (size_t i = begin; i < end; ++i) RebuildPair(streams, pairs[i], stockRows, lots);
      if (pump) pump();
      begin = end;
    }
  }

  // The idle lots of the pairs (RebuildIgnoresLot): those their rebuild would delete without
  // walking them. Writes nothing; the orphan lots, which the rebuild deletes before it walks, are
  // left out of the walk here as well.
  std::vector<qint64> IdleLots(std::vector<TGoodsRoom> pairs) {
    std::unordered_set<qint64> orphans;
    {
      DirectQuery q(QStringLiteral("SELECT DetailID FROM (%1)").arg(OrphanLotsSql()));
      while (q.Next()) orphans.insert(q.Int(0));
    }
    std::vector<qint64> idle;
    idle_ = &idle;
    skippedLots_ = &orphans;
    Run(std::move(pairs), false, true);
    idle_ = nullptr;
    skippedLots_ = nullptr;
    return idle;
  }

  // Both, for every goods and room that has lots and for the extra pairs (those that lost lots),
  // every table read once in the order it is stored (TAllStockDocuments; the lots in goods order
  // where it cannot sort them).
  void RunAll(std::vector<TGoodsRoom> extra, const std::function<void()>& pump = {}) {
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    TAllStockDocuments all(lotBatches_, lineBatches_, lineCosts_, pump);
    // Lots the documents could not hold are read in goods order.
    std::optional<TPairStream> lots;
    if (!all.HasLots()) lots.emplace(Query(qkLots, Filter::None));
    // The small grouped sums of initial stock and transfers in, in pair order.
    TPairStream initial(Query(qkInitial, Filter::None));
    TPairStream moveIn(Query(qkMoveIn, Filter::None));
    TPairDocuments docs;
    std::vector<TStoredStockRow> rows;
    size_t nextExtra = 0;
    int done = 0;
    for (;;) {
      // The next pair: the lots' next pair or the next extra one, whichever comes first.
      std::optional<TGoodsRoom> lotPair = all.NextLotPair();
      if (lots && lots->Valid()) lotPair = lots->Key();
      const bool fromExtra = nextExtra < extra.size();
      if (!lotPair && !fromExtra) break;
      TGoodsRoom pair = lotPair ? *lotPair : extra[nextExtra];
      if (lotPair && fromExtra && extra[nextExtra] < pair) pair = extra[nextExtra];
      while (nextExtra < extra.size() && extra[nextExtra] <= pair) ++nextExtra;
      all.Take(pair, docs, rows);
      if (lots) ReadLots(*lots, pair, docs);
      TRowInputs inputs;
      inputs.initial = ReadMovement(&initial, pair);
      inputs.moveIn = ReadMovement(&moveIn, pair);
      const auto [stockInQuantity, stockInValue] = all.TakeStockIn(pair);
      inputs.stockIn.Add(stockInQuantity, stockInValue);
      RebuildPair(pair, docs, true, true, inputs, rows);
      if (pump && ++done % PairsPerPump == 0) pump();
    }
    if (pump) pump();
  }

 private:
  enum class Filter { None, Goods, OnePair };
  enum QueryKind { qkLots, qkCounts, qkTransfersOut, qkMoveIn, qkLines, qkInitial, qkStockIn, qkStockRows, qkKinds };

  // The statement of a kind: goods and room first, in goods and room order; restricted to the
  // goods of a JSON list and, for one pair, to its room. The room column of each statement comes
  // from this fixed table.
  DirectQuery& Query(QueryKind kind, Filter filter) {
    std::unique_ptr<DirectQuery>& slot = queries_[kind][static_cast<int>(filter)];
    if (slot) return *slot;
    const QString batch = lineBatches_ ? QStringLiteral("B.BatchNo") : QStringLiteral("NULL");
    const QString cost = lineCosts_ ? QStringLiteral("B.StockPrice2") : QStringLiteral("NULL");
    QString sql;
    QString roomColumn = QStringLiteral("B.StorageID");
    switch (kind) {
      case qkLots:
        sql = QStringLiteral(
                  "SELECT B.GoodsID, B.StorageID, B.DetailID, B.Amount, B.RetainAmount, B.Price, B.StockBillID, "
                  "B.MoveID, %1 FROM GoodsStockDetail B WHERE B.GoodsID IS NOT NULL AND B.StorageID IS NOT NULL "
                  "%FILTER ORDER BY B.GoodsID, B.StorageID, B.AddDate, B.DetailID")
                  .arg(lotBatches_ ? QStringLiteral("B.BatchNo") : QStringLiteral("NULL"));
        break;
      case qkCounts:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, B.DetailID, B.CheckAmount - B.Amount, A.CheckDate, B.Price "
            "FROM StockCheckDetail B INNER JOIN StockCheck A ON A.CheckID = B.CheckID "
            "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 %FILTER "
            "ORDER BY B.GoodsID, B.StorageID, B.CheckDetailID");
        break;
      case qkTransfersOut:
        sql = QStringLiteral(
            "SELECT B.GoodsID, A.SourceStorageID, B.DetailID, B.StockBillID, B.MoveAmount, A.MoveDate, B.Price "
            "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
            "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 %FILTER ORDER BY B.GoodsID, A.SourceStorageID, B.MoveDetailID");
        roomColumn = QStringLiteral("A.SourceStorageID");
        break;
      case qkMoveIn:
        sql = QStringLiteral(
            "SELECT B.GoodsID, A.DestStorageID, SUM(B.MoveAmount), SUM(B.MoveAmount * B.Price) "
            "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
            "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 %FILTER GROUP BY B.GoodsID, A.DestStorageID "
            "ORDER BY B.GoodsID, A.DestStorageID");
        roomColumn = QStringLiteral("A.DestStorageID");
        break;
      case qkLines:
        // Lines of one day in bill and line order, so the result does not depend on how the
        // database happens to return them.
        sql = QStringLiteral(
                  "SELECT B.GoodsID, B.StorageID, B.DetailID, B.Amount, %1, %2, B.StockPrice "
                  "FROM ShipmentDetail B INNER JOIN ShipmentBill A ON A.ShipmentBillID = B.ShipmentBillID "
                  "WHERE A.IsSent = 1 AND B.Amount <> 0 %FILTER "
                  "ORDER BY B.GoodsID, B.StorageID, A.ShipmentDate, A.ShipmentBillID, B.DetailID")
                  .arg(batch, cost);
        break;
      case qkInitial:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, SUM(B.Amount), SUM(B.Amount * B.Price) FROM StockInit B "
            "WHERE B.IsImport = 1 AND B.Amount <> 0 %FILTER GROUP BY B.GoodsID, B.StorageID "
            "ORDER BY B.GoodsID, B.StorageID");
        break;
      case qkStockIn:
        sql = QStringLiteral(
            "SELECT B.GoodsID, B.StorageID, SUM(B.Amount), SUM(B.Amount * B.UnitPrice) "
            "FROM StockDetail B INNER JOIN StockBill A ON A.StockBillID = B.StockBillID "
            "WHERE A.IsSent = 1 AND B.Amount <> 0 %FILTER GROUP BY B.GoodsID, B.StorageID "
            "ORDER BY B.GoodsID, B.StorageID");
        break;
      case qkStockRows:
        sql = QStringLiteral("SELECT B.GoodsID, B.StorageID, B.Amount, B.AvePrice FROM GoodsStock B "
                             "WHERE B.GoodsID IS NOT NULL %FILTER ORDER BY B.GoodsID, B.StorageID");
        break;
      case qkKinds:
        break;
    }
    QString condition;
    if (filter != Filter::None) condition = QStringLiteral("AND B.GoodsID IN (SELECT value FROM json_each(?))");
    if (filter == Filter::OnePair) condition += QStringLiteral(" AND %1 = ?").arg(roomColumn);
    sql.replace(QStringLiteral("%FILTER"), condition);
    slot = std::make_unique<DirectQuery>(sql);
    return *slot;
  }

  // The open passes of one group of goods.
  struct Streams {
    Streams(TStockRebuilder& owner, Filter filter, const QString& goodsList, qint64 room, bool stockRows, bool lots) {
      auto open = [&](QueryKind kind) {
        DirectQuery& q = owner.Query(kind, filter);
        if (filter != Filter::None) q.Bind(0, goodsList);
        if (filter == Filter::OnePair) q.Bind(1, room);
        return std::make_unique<TPairStream>(q);
      };
      // The lot rebuild and the stock rows both need the stock-out lines, counts and transfers.
      if (lots) this->lots = open(qkLots);
      counts = open(qkCounts);
      transfersOut = open(qkTransfersOut);
      lines = open(qkLines);
      if (stockRows) {
        moveIn = open(qkMoveIn);
        initial = open(qkInitial);
        stockIn = open(qkStockIn);
        rows = open(qkStockRows);
      }
    }
    std::unique_ptr<TPairStream> lots, counts, transfersOut, lines, moveIn, initial, stockIn, rows;
  };

  DirectQuery& Statement(std::unique_ptr<DirectQuery>& slot, const char* sql) {
    if (!slot) slot = std::make_unique<DirectQuery>(QString::fromLatin1(sql));
    return *slot;
  }

  // The sums of an aggregate pass (one row per pair).
  static TMovement ReadMovement(TPairStream* stream, const TGoodsRoom& pair) {
    TMovement movement;
    while (stream && stream->At(pair)) {
      movement.Add(stream->Row().Double(2), stream->Row().Double(3));
      stream->Next();
    }
    return movement;
  }

  // The pair's lots from a pass of lots.
  void ReadLots(TPairStream& stream, const TGoodsRoom& pair, TPairDocuments& docs) const {
    while (stream.At(pair)) {
      const DirectQuery& q = stream.Row();
      if (skippedLots_ && skippedLots_->count(q.Int(2))) {
        stream.Next();
        continue;
      }
      TRebuildLot& lot = docs.lots.emplace_back();
      lot.id = q.Int(2);
      lot.amountNull = q.IsNull(3);
      lot.amount = q.Double(3);
      lot.storedRetain = q.OptionalDouble(4);
      lot.price = q.Double(5);
      lot.stockBillId = q.OptionalInt(6);
      lot.isTransferLot = !q.IsNull(7);
      if (!q.IsNull(8)) lot.batchNo = q.Text(8);
      stream.Next();
    }
  }

  // Reads a pair's documents and stock rows from the passes of a group of goods, and rebuilds it.
  void RebuildPair(Streams& s, const TGoodsRoom& pair, bool stockRows, bool lots) {
    TPairDocuments& docs = docs_;
    docs.lots.clear();
    docs.counts.clear();
    docs.transfersOut.clear();
    docs.shipmentLines.clear();
    if (s.lots) ReadLots(*s.lots, pair, docs);
    while (s.counts->At(pair)) {
      const DirectQuery& q = s.counts->Row();
      docs.counts.push_back({q.OptionalInt(2), q.Double(3), DbToDate(q.Value(4)), q.Double(5)});
      s.counts->Next();
    }
    while (s.transfersOut->At(pair)) {
      const DirectQuery& q = s.transfersOut->Row();
      docs.transfersOut.push_back({q.OptionalInt(2), q.OptionalInt(3), q.Double(4), DbToDate(q.Value(5)), q.Double(6)});
      s.transfersOut->Next();
    }
    while (s.lines->At(pair)) {
      const DirectQuery& q = s.lines->Row();
      TRebuildShipmentLine& line = docs.shipmentLines.emplace_back();
      line.detailId = q.Int(2);
      line.amount = q.Double(3);
      line.batchNo = q.Text(4);
      line.storedCost = q.OptionalDouble(5);
      line.listCost = q.Double(6);
      s.lines->Next();
    }
    TRowInputs inputs;
    std::vector<TStoredStockRow>& rows = rows_;
    rows.clear();
    if (stockRows) {
      inputs.initial = ReadMovement(s.initial.get(), pair);
      inputs.stockIn = ReadMovement(s.stockIn.get(), pair);
      inputs.moveIn = ReadMovement(s.moveIn.get(), pair);
      while (s.rows->At(pair)) {
        rows.push_back({s.rows->Row().OptionalDouble(2), s.rows->Row().OptionalDouble(3)});
        s.rows->Next();
      }
    }
    RebuildPair(pair, docs, stockRows, lots, inputs, rows);
  }

  // Rebuilds a pair from what was read of it.
  void RebuildPair(const TGoodsRoom& pair, TPairDocuments& docs, bool stockRows, bool lots, const TRowInputs& inputs,
                   const std::vector<TStoredStockRow>& rows) {
    // Lots first: the stock row values the stock-out lines at the costs the rebuild gives them,
    // so a second run finds nothing to change.
    std::unordered_map<qint64, double> newCosts;
    if (lots) {
      const TPairRebuildResult result = TLotRebuild(docs, today_, lineCosts_).Run();
      if (idle_) {
        idle_->insert(idle_->end(), result.idleLots.begin(), result.idleLots.end());
        return;
      }
      WriteLots(pair, result);
      for (const auto& [detailId, cost] : result.costChanges) newCosts[detailId] = cost;
    }
    if (stockRows) RecalcStockRow(pair, docs, newCosts, inputs, rows);
  }

  void WriteLots(const TGoodsRoom& pair, const TPairRebuildResult& result) {
    if (!result.retainChanges.empty()) {
      DirectQuery& setRetain = Statement(setRetain_, "UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?");
      for (const auto& [lotId, retain] : result.retainChanges) setRetain.Bind(0, retain).Bind(1, lotId).Exec();
    }
    if (!result.deletedLots.empty()) {
      DirectQuery& deleteLot = Statement(deleteLot_, "DELETE FROM GoodsStockDetail WHERE DetailID = ?");
      for (qint64 lotId : result.deletedLots) deleteLot.Bind(0, lotId).Exec();
    }
    for (const TRebuildLot& lot : result.newLots)
      TStockEngine::AppendUnreceivedLot(pair.first, pair.second, lot.retain, lot.addDate);
    if (!result.costChanges.empty()) {
      // Prepared only when needed: a database from before the cost column has none.
      DirectQuery& setCost = Statement(setCost_, "UPDATE ShipmentDetail SET StockPrice2 = ? WHERE DetailID = ?");
      for (const auto& [detailId, cost] : result.costChanges) setCost.Bind(0, cost).Bind(1, detailId).Exec();
    }
  }

  // The GoodsStock row of the pair (when it has one): Amount := initial + in - out - transfers
  // out + transfers in + count differences, AvePrice := their value over that quantity, the
  // stock-out lines at their cost (as rebuilt, else as stored, else their StockPrice).
  void RecalcStockRow(const TGoodsRoom& pair, const TPairDocuments& docs,
                      const std::unordered_map<qint64, double>& newCosts, const TRowInputs& inputs,
                      const std::vector<TStoredStockRow>& rows) {
    TPairSums sums;
    sums.initial = inputs.initial;
    sums.stockIn = inputs.stockIn;
    sums.moveIn = inputs.moveIn;
    for (const TRebuildShipmentLine& line : docs.shipmentLines) {
      const auto found = newCosts.empty() ? newCosts.end() : newCosts.find(line.detailId);
      double cost = 0;
      if (found != newCosts.end())
        cost = found->second;
      else if (line.storedCost)
        cost = *line.storedCost;
      else
        cost = line.listCost;
      sums.stockOut.Add(line.amount, line.amount * cost);
    }
    for (const TRebuildTransferOut& line : docs.transfersOut) sums.moveOut.Add(line.moveAmount, line.moveAmount * line.price);
    for (const TRebuildCount& count : docs.counts) sums.counts.Add(count.difference, count.difference * count.price);

    const double quantity = RoundCurrency(sums.initial.quantity + sums.stockIn.quantity - sums.stockOut.quantity -
                                          sums.moveOut.quantity + sums.moveIn.quantity + sums.counts.quantity);
    double average = 0;
    if (quantity != 0 && std::fabs(quantity) > AveragePriceTolerance)
      average = (sums.initial.Term() + sums.stockIn.Term() - sums.stockOut.Term() - sums.moveOut.Term() +
                 sums.moveIn.Term() + sums.counts.Term()) /
                quantity;
    // Three decimals, halves to even (the default rounding mode).
    average = std::nearbyint(average * 1000) / 1000;

    bool changed = false;
    for (const TStoredStockRow& row : rows)
      if (!row.amount || *row.amount != quantity || !row.avePrice || *row.avePrice != average) changed = true;
    if (!changed) return;
    DirectQuery& update = Statement(updateRow_, "UPDATE GoodsStock SET Amount = ?, AvePrice = ? WHERE GoodsID = ? AND StorageID = ?");
    update.Bind(0, quantity).Bind(1, average).Bind(2, pair.first).Bind(3, pair.second).Exec();
  }

  bool lotBatches_;
  bool lineBatches_;
  bool lineCosts_;
  QDate today_;
  std::unique_ptr<DirectQuery> queries_[qkKinds][3];
  std::unique_ptr<DirectQuery> updateRow_, setRetain_, deleteLot_, setCost_;
  TPairDocuments docs_;                 // of the pair being rebuilt from the passes
  std::vector<TStoredStockRow> rows_;
  std::vector<qint64>* idle_ = nullptr;                  // set while rebuilding without writing
  const std::unordered_set<qint64>* skippedLots_ = nullptr;  // lots left out of the walk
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
  TransactionGuard guard;
  TStockRebuilder rebuilder;
  // The pairs that lost all their lots to the orphan check are rebuilt as well.
  rebuilder.RunAll(rebuilder.DeleteOrphanLots(), pump);
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}

std::vector<qint64> TStockEngine::IdleLotsOfPairs(std::vector<TGoodsRoom> pairs) {
  return TStockRebuilder().IdleLots(std::move(pairs));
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
