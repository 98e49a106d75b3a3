// Counts, transfers and the count's lot picker at the scale the program is built for: 100,000
// goods, 1,000,000 lots (ten per goods over two rooms). Each figure stands beside the bare work it
// runs: the picker beside its bare SELECT of the same lots, a 200-line count applied and a
// 200-line transfer executed and taken back beside the rebuild of the same goods and rooms.
// Each posting runs inside an outer transaction rolled back after the iteration, so every
// iteration starts from the same stock.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/MemoryGridModel.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"

namespace {

constexpr int Goods = 100000;
constexpr int LotsPerGoods = 10;
constexpr int Lines = 200;

class DocumentDatabase {
 public:
  DocumentDatabase() {
    InitAppPaths(set_.Folder());
    SetMessageHandler([](const MessageRequest&) { return MsgAnswer::Yes; });
    UserID = 1;  // user 1 signed in: taking back is theirs
    LoggedIn = true;
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, IsValid) "
        "SELECT '商品' || i, printf('G%07d', i), 1, 1 FROM n"),
            {Goods});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO StockInit (InitDate, GoodsID, StorageID, Amount, Price, IsImport) "
        "SELECT '2020-01-01', 1 + i / 2, 1 + i % 2, 50, 2, 1 FROM n"),
            {Goods * 2 - 1});
    // Ten lots per goods alternating rooms, each from the goods' initial stock of the room.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
        "SELECT 1 + i / ?, 1 + i % 2, 10, 10, 2, date('2020-01-01', '+' || (i % 10) || ' days'), "
        "-(1 + (i / ?) * 2 + i % 2) FROM n"),
            {Goods * LotsPerGoods - 1, LotsPerGoods, LotsPerGoods});
    ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice) "
                           "SELECT GoodsID, StorageID, SUM(RetainAmount), 2 FROM GoodsStockDetail GROUP BY GoodsID, StorageID"));
    // A count of 200 lots of room 1 (one per goods) and a transfer of 200 lots from room 1 to 2.
    ExecSql(QStringLiteral("INSERT INTO StockCheck (CheckCode, Title, StorageID, IsUpdate) VALUES ('PD-1', '盘点', 1, 0)"));
    ExecSql(QStringLiteral(
        "INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
        "SELECT 1, DetailID, GoodsID, StorageID, RetainAmount, RetainAmount - 1, Price FROM GoodsStockDetail "
        "WHERE StorageID = 1 AND GoodsID % 500 = 7 AND (DetailID - 1) % 10 = 0 ORDER BY GoodsID LIMIT ?"),
            {Lines});
    ExecSql(QStringLiteral("INSERT INTO GoodsMove (MoveCode, SourceStorageID, DestStorageID, IsExec) VALUES ('DB-1', 1, 2, 0)"));
    ExecSql(QStringLiteral(
        "INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, StorageID, Amount, MoveAmount, Price, StockBillID, "
        "StockDate, StockPrice) SELECT 1, DetailID, GoodsID, StorageID, RetainAmount, 3, Price, StockBillID, AddDate, "
        "Price FROM GoodsStockDetail WHERE StorageID = 1 AND GoodsID % 500 = 11 AND (DetailID - 1) % 10 = 0 "
        "ORDER BY GoodsID LIMIT ?"),
            {Lines});
    if (!guard.Commit()) qFatal("cannot fill the database");
  }
  TStockEngine& Engine() { return *set_.Module()->StockEngine(); }

 private:
  BenchAccountSet set_;
};

DocumentDatabase& Db() {
  static DocumentDatabase db;
  return db;
}

std::vector<TGoodsRoom> Pairs(const char* sql) { return TStockEngine::GoodsRoomsOf(QString::fromLatin1(sql)); }

// Runs the action (true when it succeeded) inside a transaction that is rolled back afterwards,
// outside the timing.
template <class Action>
void RolledBack(benchmark::State& state, Action&& action) {
  for (auto _ : state) {
    TransactionGuard outer;
    if (!action()) {
      state.SkipWithError("the action failed");
      break;
    }
    state.PauseTiming();
    outer.Rollback();
    state.ResumeTiming();
  }
}

// ---- The count's lot picker: one room, a name search ----

void BM_CountPickerRoomNameSearch(benchmark::State& state) {
  Db();
  MemoryGridModel lots(LotPickerFields());
  for (auto _ : state) {
    LoadPickerLots(StockCheckLotStatement(1, QStringLiteral("商品1234"), {}, {17, 18, 19}), lots);
    benchmark::DoNotOptimize(lots.rowCount());
  }
  state.counters["lots"] = lots.rowCount();
}
BENCHMARK(BM_CountPickerRoomNameSearch)->Unit(benchmark::kMillisecond);

void BM_BareRoomNameSearch(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT A.*, B.GoodsName FROM GoodsStockDetail A JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                                         "WHERE A.StorageID = ? AND B.GoodsName LIKE ?"),
                          {1, QStringLiteral("%商品1234%")});
    int rows = 0;
    while (q.next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareRoomNameSearch)->Unit(benchmark::kMillisecond);

// ---- A 200-line count ----

void BM_ApplyCount200(benchmark::State& state) {
  TStockEngine& engine = Db().Engine();
  RolledBack(state, [&] { return RunGuarded([&] { TStockDocuments(engine).ApplyStockCheck(1); }); });
}
BENCHMARK(BM_ApplyCount200)->Unit(benchmark::kMillisecond);

void BM_RecalcCountPairs(benchmark::State& state) {
  TStockEngine& engine = Db().Engine();
  const auto pairs = Pairs("SELECT DISTINCT GoodsID, StorageID FROM StockCheckDetail WHERE CheckID = 1");
  RolledBack(state, [&] {
    engine.RecalcStockOfPairs(pairs);
    return true;
  });
}
BENCHMARK(BM_RecalcCountPairs)->Unit(benchmark::kMillisecond);

// ---- A 200-line transfer, executed, and executed then taken back ----

void BM_ExecuteTransfer200(benchmark::State& state) {
  TStockEngine& engine = Db().Engine();
  RolledBack(state, [&] { return RunGuarded([&] { TStockDocuments(engine).ExecuteGoodsMove(1); }); });
}
BENCHMARK(BM_ExecuteTransfer200)->Unit(benchmark::kMillisecond);

void BM_ExecuteAndTakeBackTransfer200(benchmark::State& state) {
  TStockEngine& engine = Db().Engine();
  RolledBack(state, [&] {
    TStockDocuments docs(engine);
    return RunGuarded([&] {
      docs.ExecuteGoodsMove(1);
      docs.CancelGoodsMove(1);
    });
  });
}
BENCHMARK(BM_ExecuteAndTakeBackTransfer200)->Unit(benchmark::kMillisecond);

// The rebuild of the transfer's goods in both rooms (what execute and take-back each rebuild).
void BM_RecalcTransferPairs(benchmark::State& state) {
  TStockEngine& engine = Db().Engine();
  const auto pairs = Pairs("SELECT DISTINCT L.GoodsID, R.StorageID FROM GoodsMoveDetail L, StorageInfo R WHERE L.MoveID = 1");
  RolledBack(state, [&] {
    engine.RecalcStockOfPairs(pairs);
    return true;
  });
}
BENCHMARK(BM_RecalcTransferPairs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
