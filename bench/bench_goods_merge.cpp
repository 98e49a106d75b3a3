// The duplicate finder and the goods merge at the scale the program is built for. 100,000 goods,
// of which 10,000 form 5,000 pairs of twins (half of them told apart from their twin's missing code
// only by an empty one). 122 more goods carry 10,000 lots each (posted stock-in lines in two rooms,
// 1,220,000 lots in all) and 1,000 posted sales each; they are merged two by two, a fresh pair for
// every merge.
//
// Figures beside each other:
//  - the finder as the goods list runs it (its model's fields, first chunk and count, and all its
//    rows) against the bare grouped self-join it replaces, with the same null-safe comparison;
//  - a goods merge (re-pointing fourteen tables, one stock row per room, the rooms rebuilt) against
//    the stock engine's rebuild of the same goods and rooms (the merged goods in both rooms, as the
//    merge leaves them to be rebuilt; and the two goods before a merge), against the merge's
//    statements as bare SQL, and against those statements followed by the engine's rebuild.
// Run with --benchmark_enable_random_interleaving=true on a busy machine.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <vector>

#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsMerge.h"
#include "core/masterdata/GoodsRepeat.h"
#include "core/stock/StockEngine.h"

namespace {

constexpr int GoodsCount = 100000;
constexpr int TwinGoods = 10000;   // goods 1 .. 10,000: 5,000 pairs
constexpr int MergeBase = GoodsCount + 1;  // goods 100,001 on: the pairs to merge
constexpr int MergePairs = 61;
constexpr int LotsEach = 10000;
constexpr int SalesEach = 1000;
constexpr int MergesPerRun = 5;
// The last pair is only rebuilt; the others are handed out one per merge (three repetitions of
// four benchmarks of five merges).
constexpr int RebuiltPair = MergePairs - 1;

class MergeSet {
 public:
  MergeSet() {
    QElapsedTimer timer;
    timer.start();
    TransactionGuard guard;
    Exec("INSERT INTO StorageInfo (StorageID, StorageCode, StorageName) VALUES (1, '1', '一号库'), (2, '2', '二号库')");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, Model, GoodsTypeID, IsValid) "
         "SELECT i, CASE WHEN i <= ? THEN '双胞胎' || ((i + 1) / 2) ELSE '商品' || i END, "
         "CASE WHEN i > ? THEN 'C' || i WHEN (i + 1) / 2 % 2 = 0 THEN 'T' || ((i + 1) / 2) WHEN i % 2 = 1 THEN NULL ELSE '' END, "
         "'S' || (i % 97), 'M' || (i % 31), 1, 1 FROM n",
         {GoodsCount, TwinGoods, TwinGoods});
    const int mergeGoods = 2 * MergePairs;
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, GoodsTypeID, IsValid) "
         "SELECT ? + i, '合并' || i, 'H' || i, 1, 1 FROM n",
         {mergeGoods - 1, MergeBase});
    // Line i: goods MergeBase + i / LotsEach, rooms alternating, 100 lines a bill; its lot has
    // the same key.
    const int lines = mergeGoods * LotsEach;
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, StorageID, IsSent, IsCancelImport) "
         "SELECT i, 'RK-01-20200101-' || i, '2020-01-01', 1, 1, 1, 0 FROM n",
         {lines / 100});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT i + 1, 1 + i / 100, ? + i / ?, 10, 1 + i % 7, 1 + i % 2 FROM n",
         {lines - 1, MergeBase, LotsEach});
    Exec("INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
         "StockDetailID) SELECT DetailID, GoodsID, StorageID, Amount, Amount, UnitPrice, "
         "date('2020-01-01', '+' || (DetailID % 1000) || ' days'), StockBillID, DetailID FROM StockDetail");
    Exec("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) "
         "SELECT GoodsID, StorageID, SUM(RetainAmount), 4, '2020-01-01' FROM GoodsStockDetail GROUP BY GoodsID, StorageID");
    const int sales = mergeGoods * SalesEach;
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, CustomerName, IsSent, "
         "IsCancelUpdate) SELECT i, 'CK-02-' || i, date('2023-01-01', '+' || (i % 300) || ' days'), 2, '客户', 1, 0 FROM n",
         {sales / 10});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT 1 + i / 10, ? + i / ?, 20, 1 + i % 2, 8 FROM n",
         {sales - 1, MergeBase, SalesEach});
    if (!guard.Commit()) qFatal("cannot fill the database");
    // The stock as the postings leave it.
    set_.Module()->StockEngine()->RecalcAllStock();
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld lots\n", timer.elapsed() / 1000.0,
            ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM GoodsStockDetail").toLongLong());
  }
  TStockEngine& Engine() const { return *set_.Module()->StockEngine(); }

 private:
  BenchAccountSet set_;
};

MergeSet& Set() {
  static MergeSet set;
  return set;
}

int NextPair() {
  static int next = 0;
  if (next >= RebuiltPair) qFatal("no pair left to merge");
  return next++;
}

int KeptOf(int pair) { return MergeBase + 2 * pair; }
int DroppedOf(int pair) { return MergeBase + 2 * pair + 1; }

int Run(QSqlQuery& query, const QVariantList& values = {}) {
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
  return ReadAll(query);
}

// What a list's model runs for a statement: its fields, the first chunk, the count.
struct ListStatements {
  explicit ListStatements(const QString& sql)
      : fields(Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 0"))),
        chunk(Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 257 OFFSET 0"))),
        count(Prepared(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"))) {}
  void Run() {
    for (QSqlQuery* query : {&fields, &chunk, &count}) ::Run(*query);
  }
  QSqlQuery fields, chunk, count;
};

// ---- The duplicate finder, name and code compared ----

// The grouped self-join the finder replaces: the groups of name and code carried by more than one
// valid goods, joined back to their goods; empty and missing codes alike, as the finder has them.
const QString BareGroupedSql = QStringLiteral(
    "SELECT A.* FROM GoodsInfo A, (SELECT GoodsName, COALESCE(GoodCode, '') COLLATE NOCASE AS Code FROM GoodsInfo "
    "WHERE IsValid = 1 GROUP BY GoodsName, COALESCE(GoodCode, '') COLLATE NOCASE HAVING COUNT(GoodsID) > 1) B "
    "WHERE A.GoodsName = B.GoodsName AND COALESCE(A.GoodCode, '') = B.Code COLLATE NOCASE AND A.IsValid = 1");

SqlStatement FinderStatement() { return GoodsListStatement(RepeatGoodsCondition({true, false, false})); }

// As the goods list opens it: the statement set on the list's model, which reads its fields, the
// first chunk and the count.
void BM_CheckRepeatList(benchmark::State& state) {
  Set();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  for (auto _ : state) {
    const SqlStatement statement = FinderStatement();
    model.SetQuery(statement.sql, statement.values);
    benchmark::DoNotOptimize(model.RecordCount());
  }
  state.counters["records"] = model.RecordCount();
}
BENCHMARK(BM_CheckRepeatList)->Unit(benchmark::kMillisecond);

void BM_CheckRepeatList_BareGroupedSql(benchmark::State& state) {
  Set();
  ListStatements bare(BareGroupedSql);
  for (auto _ : state) bare.Run();
}
BENCHMARK(BM_CheckRepeatList_BareGroupedSql)->Unit(benchmark::kMillisecond);

// Every listed goods read, every column.
void BM_CheckRepeatAllRows(benchmark::State& state) {
  Set();
  const SqlStatement statement = FinderStatement();
  QSqlQuery query = Prepared(statement.sql);
  int rows = 0;
  for (auto _ : state) rows = Run(query, statement.values);
  state.counters["records"] = rows;
}
BENCHMARK(BM_CheckRepeatAllRows)->Unit(benchmark::kMillisecond);

void BM_CheckRepeatAllRows_BareGroupedSql(benchmark::State& state) {
  Set();
  QSqlQuery query = Prepared(BareGroupedSql);
  int rows = 0;
  for (auto _ : state) rows = Run(query);
  state.counters["records"] = rows;
}
BENCHMARK(BM_CheckRepeatAllRows_BareGroupedSql)->Unit(benchmark::kMillisecond);

// ---- The goods merge ----

// Merges one fresh pair per iteration: 20,000 lots and 2,000 sales come together in two rooms.
void BM_MergeGoods(benchmark::State& state) {
  MergeSet& set = Set();
  for (auto _ : state) {
    state.PauseTiming();
    const int pair = NextPair();
    state.ResumeTiming();
    MergeGoods(KeptOf(pair), DroppedOf(pair), set.Engine());
  }
}
BENCHMARK(BM_MergeGoods)->Iterations(MergesPerRun)->Unit(benchmark::kMillisecond);

// Moves a fresh pair's rows to its kept goods, as the merge does before its rebuild; returns the
// kept goods.
int RepointFreshPair() {
  const int pair = NextPair();
  TransactionGuard guard;
  for (const QString& table : GoodsMergeTables())
    ExecSql(QStringLiteral("UPDATE %1 SET GoodsID = ? WHERE GoodsID = ?").arg(table), {KeptOf(pair), DroppedOf(pair)});
  ExecSql(QStringLiteral("DELETE FROM GoodsStock WHERE GoodsID = ? AND GoodsStockID NOT IN "
                         "(SELECT MIN(GoodsStockID) FROM GoodsStock WHERE GoodsID = ? GROUP BY StorageID)"),
          {KeptOf(pair), KeptOf(pair)});
  if (!guard.Commit()) qFatal("cannot re-point");
  return KeptOf(pair);
}

// The stock engine's rebuild of the merged goods in both rooms, on the documents the merge leaves:
// what the merge's rebuild writes (lots consumed anew across both goods' receipts, line costs).
void BM_MergeGoods_RebuildOfTheSameGoodsAndRooms(benchmark::State& state) {
  MergeSet& set = Set();
  for (auto _ : state) {
    state.PauseTiming();
    const int kept = RepointFreshPair();
    state.ResumeTiming();
    set.Engine().RecalcStockOfPairs({{kept, 1}, {kept, 2}});
  }
}
BENCHMARK(BM_MergeGoods_RebuildOfTheSameGoodsAndRooms)->Iterations(MergesPerRun)->Unit(benchmark::kMillisecond);

// The rebuild of the two goods of a pair before any merge, in both rooms, after their lots were
// set back to what was received (so that it writes what the sales used).
void BM_MergeGoods_RebuildOfBothGoodsUnmerged(benchmark::State& state) {
  MergeSet& set = Set();
  const int kept = KeptOf(RebuiltPair), dropped = DroppedOf(RebuiltPair);
  for (auto _ : state) {
    state.PauseTiming();
    ExecSql(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = Amount WHERE GoodsID IN (?, ?)"), {kept, dropped});
    state.ResumeTiming();
    set.Engine().RecalcStockOfPairs({{kept, 1}, {kept, 2}, {dropped, 1}, {dropped, 2}});
  }
}
BENCHMARK(BM_MergeGoods_RebuildOfBothGoodsUnmerged)->Iterations(MergesPerRun)->Unit(benchmark::kMillisecond);

// The merge's own statements as bare SQL, prepared once; with `rebuild` followed by the engine's
// rebuild of the kept goods in both rooms.
void MergeBareSql(benchmark::State& state, bool rebuild) {
  MergeSet& set = Set();
  std::vector<QSqlQuery> moves;
  for (const QString& table : GoodsMergeTables())
    moves.push_back(Prepared(QStringLiteral("UPDATE %1 SET GoodsID = ? WHERE GoodsID = ?").arg(table)));
  QSqlQuery dedupe = Prepared(QStringLiteral("DELETE FROM GoodsStock WHERE GoodsID = ? AND GoodsStockID NOT IN "
                                             "(SELECT MIN(GoodsStockID) FROM GoodsStock WHERE GoodsID = ? GROUP BY StorageID)"));
  QSqlQuery voided = Prepared(QStringLiteral("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?"));
  for (auto _ : state) {
    state.PauseTiming();
    const int pair = NextPair();
    state.ResumeTiming();
    const int kept = KeptOf(pair), dropped = DroppedOf(pair);
    TransactionGuard guard;
    for (QSqlQuery& move : moves) Run(move, {kept, dropped});
    Run(dedupe, {kept, kept});
    if (rebuild) set.Engine().RecalcStockOfPairs({{kept, 1}, {kept, 2}});
    Run(voided, {dropped});
    if (!guard.Commit()) state.SkipWithError("commit failed");
  }
}

void BM_MergeGoods_BareSql(benchmark::State& state) { MergeBareSql(state, false); }
BENCHMARK(BM_MergeGoods_BareSql)->Iterations(MergesPerRun)->Unit(benchmark::kMillisecond);

void BM_MergeGoods_BareSqlAndRebuild(benchmark::State& state) { MergeBareSql(state, true); }
BENCHMARK(BM_MergeGoods_BareSqlAndRebuild)->Iterations(MergesPerRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
