// Repairs of the destination lots of executed transfers, for databases of older versions whose
// transfers left no lot in the destination room. Run once by the schema upgrade.

#include <QSqlQuery>
#include <set>
#include <vector>

#include "core/base/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

// An executed transfer line with what a destination lot needs of it.
struct MoveLine {
  qint64 moveDetailId = 0;
  qint64 moveId = 0;
  qint64 goodsId = 0;
  qint64 sourceRoom = 0;
  qint64 destRoom = 0;
  QVariant lotId;  // the moved lot
  double moveAmount = 0;
};

const char* MoveLineColumns =
    "SELECT B.MoveDetailID, B.MoveID, B.GoodsID, A.SourceStorageID, A.DestStorageID, B.DetailID, B.MoveAmount "
    "FROM GoodsMove A INNER JOIN GoodsMoveDetail B ON A.MoveID = B.MoveID "
    "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID IS NOT NULL AND A.SourceStorageID IS NOT NULL "
    "AND A.DestStorageID IS NOT NULL ";

std::vector<MoveLine> ReadMoveLines(const QString& condition, const QVariantList& values = {}) {
  std::vector<MoveLine> lines;
  QSqlQuery q = ExecSql(QString::fromLatin1(MoveLineColumns) + condition + QStringLiteral(" ORDER BY B.MoveDetailID"),
                        values);
  while (q.next())
    lines.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                     q.value(4).toLongLong(), q.value(5), q.value(6).toDouble()});
  return lines;
}

bool LotsHaveBatchNo() {
  return ScalarSql(QStringLiteral("SELECT 1 FROM pragma_table_info('GoodsStockDetail') WHERE name = 'BatchNo'")).isValid();
}

// Appends the destination lot of a line: a copy of the source lot (when there is one) that takes
// the line's transfer keys, and the origin, date and price the line recorded (the source lot's
// own where the line has none, the line's price and the transfer's date when there is no lot).
void AppendDestinationLot(const MoveLine& line, qint64 sourceLot) {
  const bool batches = LotsHaveBatchNo();
  ExecSql(QStringLiteral(
              "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
              "StockDetailID, ProduceDate, PeriodOfValidity, SaleState, SubDetailID, MoveID, MoveDetailID, StockType%1) "
              "SELECT B.GoodsID, ?, B.MoveAmount, B.MoveAmount, COALESCE(B.StockPrice, L.Price, B.Price, 0), "
              "COALESCE(B.StockDate, L.AddDate, A.MoveDate), COALESCE(B.StockBillID, L.StockBillID, 0), L.StockDetailID, "
              "COALESCE(L.ProduceDate, B.ProduceDate), COALESCE(L.PeriodOfValidity, B.PeriodOfValidity), L.SaleState, "
              "B.DetailID, B.MoveID, B.MoveDetailID, L.StockType%2 "
              "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
              "LEFT JOIN GoodsStockDetail L ON L.DetailID = ? WHERE B.MoveDetailID = ?")
              .arg(batches ? QStringLiteral(", BatchNo") : QString(), batches ? QStringLiteral(", L.BatchNo") : QString()),
          {line.destRoom, sourceLot == 0 ? QVariant() : QVariant(sourceLot), line.moveDetailId});
}

}  // namespace

void TStockEngine::AddMoveInLot(qint64 moveDetailId, qint64 goodsId, qint64 sourceStorageId, qint64 destStorageId) {
  TransactionGuard guard;
  const std::vector<MoveLine> lines = ReadMoveLines(QStringLiteral("AND B.MoveDetailID = ?"), {moveDetailId});
  if (!lines.empty()) {
    MoveLine line = lines.front();
    line.goodsId = goodsId;
    line.sourceRoom = sourceStorageId;
    line.destRoom = destStorageId;
    // The quantity leaves the source room's first lot again; the caller rebuilds that room.
    const qint64 sourceLot = FirstLotOf(goodsId, sourceStorageId);
    if (sourceLot != 0)
      ExecSql(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ROUND(RetainAmount - ?, 4) WHERE DetailID = ?"),
              {line.moveAmount, sourceLot});
    AppendDestinationLot(line, sourceLot);
  }
  guard.CommitOrThrow();
}

void TStockEngine::RebuildMoveInLots() {
  TransactionGuard guard;
  const std::vector<MoveLine> lines = ReadMoveLines(QStringLiteral(
      "AND NOT EXISTS (SELECT 1 FROM GoodsStockDetail L WHERE L.GoodsID = B.GoodsID AND L.StorageID = A.DestStorageID)"));
  // A room that got its lot from one line has lots for the next line of the same goods.
  std::set<TGoodsRoom> filled;
  std::vector<TGoodsRoom> rebuild;
  for (const MoveLine& line : lines) {
    if (!filled.insert({line.goodsId, line.destRoom}).second) continue;
    AddMoveInLot(line.moveDetailId, line.goodsId, line.sourceRoom, line.destRoom);
    rebuild.emplace_back(line.goodsId, line.destRoom);
    rebuild.emplace_back(line.goodsId, line.sourceRoom);
  }
  // The source lot was lowered a second time; the rebuild counts the transfer once.
  if (!rebuild.empty()) RecalcStockOfPairs(std::move(rebuild));
  guard.CommitOrThrow();
}

void TStockEngine::AddMissingMoveInLots() {
  TransactionGuard guard;
  const std::vector<MoveLine> lines = ReadMoveLines(
      QStringLiteral("AND NOT EXISTS (SELECT 1 FROM GoodsStockDetail L WHERE L.MoveDetailID = B.MoveDetailID)"));
  QSqlQuery lotExists = PrepareQuery(QStringLiteral("SELECT DetailID FROM GoodsStockDetail WHERE DetailID = ?"));
  std::vector<TGoodsRoom> rebuild;
  for (const MoveLine& line : lines) {
    qint64 sourceLot = 0;
    lotExists.bindValue(0, line.lotId);
    ExecQuery(lotExists);
    if (lotExists.next()) sourceLot = lotExists.value(0).toLongLong();
    lotExists.finish();
    if (sourceLot == 0) sourceLot = FirstLotOf(line.goodsId, line.sourceRoom);
    AppendDestinationLot(line, sourceLot);
    rebuild.emplace_back(line.goodsId, line.destRoom);
  }
  if (!rebuild.empty()) RecalcStockOfPairs(std::move(rebuild));
  guard.CommitOrThrow();
}
