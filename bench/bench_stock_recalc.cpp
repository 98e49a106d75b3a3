// Rebuilding stock from the documents at the scale the program is built for: 100,000 goods,
// 1,000,000 lots, each made by a posted stock-in line, about 330,000 posted stock-out lines and
// 10,000 applied count lines. One goods carries 100,000 lots in one room and 45,000 stock-out
// lines that use up most of them. The lots start as received (every RetainAmount = Amount), so
// the first full rebuild writes nearly every lot; later runs find a consistent database.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "core/bills/BillService.h"
#include "core/maintenance/SqlConsole.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "core/stock/StockEngine.h"

namespace {

constexpr int GoodsCount = 100000;
constexpr int LotGoods = 90000;  // goods 2 .. 90001: ten lots each over two rooms, three sales
constexpr int HotLots = 100000;  // goods 1: this many lots in room 1
constexpr int HotSales = 45000;  // and this many sales of 20 there
constexpr qint64 HotGoods = 1;

class BenchDatabase {
 public:
  BenchDatabase() {
    QElapsedTimer timer;
    timer.start();
    Fill();
    fprintf(stderr, "filled in %.1f s: %lld lots, %lld stock-in lines, %lld stock-out lines\n", timer.elapsed() / 1000.0,
            ScalarSql("SELECT count(*) FROM GoodsStockDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM StockDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong());
  }
  TDM_Main* Module() const { return set_.Module(); }
  TStockEngine* Engine() const { return set_.Module()->StockEngine(); }

 private:
  static void Fill() {
    TransactionGuard guard;
    AddTwoRooms();
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) SELECT 'goods ' || i, 'C' || i, 1 FROM n",
         {GoodsCount});
    // 10,000 posted stock-in bills of 100 lines each; line i makes lot i.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, StorageID, IsSent, IsCancelImport) "
         "SELECT i, 'RK-01-20200101-' || i, '2020-01-01', 1, 1, 1, 0 FROM n");
    // Lots 1 .. 900,000: goods 2 + i / 10, rooms alternating; then the hot goods' lots.
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT i + 1, 1 + i / 100, 2 + i / 10, 10, 1 + i % 10, 1 + (2 + i / 10 + i % 10) % 2 FROM n",
         {LotGoods * 10 - 1});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT ? + i + 1, 1 + (? + i) / 100, ?, 10, 2, 1 FROM n",
         {HotLots - 1, LotGoods * 10, LotGoods * 10, HotGoods});
    Exec("INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
         "StockDetailID) SELECT DetailID, GoodsID, StorageID, Amount, Amount, UnitPrice, "
         "date('2020-01-01', '+' || (DetailID % 1000) || ' days'), StockBillID, DetailID FROM StockDetail");
    Exec("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) "
         "SELECT GoodsID, StorageID, SUM(RetainAmount), 5, '2020-01-01' FROM GoodsStockDetail GROUP BY GoodsID, StorageID");
    // Posted stock-out bills of ten lines: three sales of 8 per regular goods, in both rooms,
    // and the hot goods' sales of 20.
    const int regularLines = LotGoods * 3;
    const int bills = (regularLines + HotSales) / 10 + 1;
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, CustomerName, IsSent, "
         "IsCancelUpdate) SELECT i, 'CK-02-' || i, date('2021-01-01', '+' || (i % 700) || ' days'), 2, '客户', 1, 0 FROM n",
         {bills});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT 1 + i / 10, 2 + i / 3, 20, 1 + i % 2, 8 FROM n",
         {regularLines - 1});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT 1 + (? + i) / 10, ?, 5, 1, 20 FROM n",
         {HotSales - 1, regularLines, HotGoods});
    // 10,000 applied count lines on lots of regular goods.
    Exec("INSERT INTO StockCheck (CheckID, CheckCode, CheckDate, StorageID, IsUpdate) VALUES (1, 'PD-1', '2022-01-01', -99, 1)");
    Exec("INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
         "SELECT 1, DetailID, GoodsID, StorageID, 10, 9, Price FROM GoodsStockDetail WHERE DetailID % 90 = 7");
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
  }

  BenchAccountSet set_;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

// Every goods and room, the first time: nearly every lot and every line cost is written.
void BM_RecalcAllStockFirst(benchmark::State& state) {
  BenchDatabase& db = Db();
  for (auto _ : state) db.Engine()->RecalcAllStock();
}
BENCHMARK(BM_RecalcAllStockFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a rebuild of all stock must read, as a plain scan: every lot, every stock-out line with its
// bill's state and date, every count and transfer line with its document's, every initial-stock
// record, every stock-in line with its bill's state, and the stock rows, each table once in the
// order it is stored and every value read once through SQLite's C API. No order is asked for: this
// is the floor any rebuild stands on.
void BareScanOfAllStock() {
  static const char* const passes[] = {
      "SELECT GoodsID, StorageID, DetailID, AddDate, Amount, RetainAmount, Price, StockBillID, MoveID, BatchNo "
      "FROM GoodsStockDetail",
      "SELECT L.GoodsID, L.StorageID, L.DetailID, L.Amount, L.BatchNo, L.StockPrice2, L.StockPrice, B.IsSent, "
      "B.ShipmentDate FROM ShipmentDetail L JOIN ShipmentBill B ON B.ShipmentBillID = L.ShipmentBillID",
      "SELECT L.GoodsID, L.StorageID, L.DetailID, L.CheckAmount, L.Amount, L.Price, C.IsUpdate, C.CheckDate "
      "FROM StockCheckDetail L JOIN StockCheck C ON C.CheckID = L.CheckID",
      "SELECT L.GoodsID, L.DetailID, L.StockBillID, L.MoveAmount, L.Price, M.IsExec, M.SourceStorageID, "
      "M.DestStorageID, M.MoveDate FROM GoodsMoveDetail L JOIN GoodsMove M ON M.MoveID = L.MoveID",
      "SELECT GoodsID, StorageID, Amount, Price, IsImport FROM StockInit",
      "SELECT L.GoodsID, L.StorageID, L.Amount, L.UnitPrice, B.IsSent FROM StockDetail L "
      "JOIN StockBill B ON B.StockBillID = L.StockBillID",
      "SELECT GoodsID, StorageID, Amount, AvePrice FROM GoodsStock",
  };
  BareExec("BEGIN IMMEDIATE");
  for (const char* sql : passes) {
    BareStatement pass(sql);
    while (pass.Step()) pass.ReadRow();
  }
  BareExec("COMMIT");
}

// Every goods and room of a consistent database (everything is read, nothing needs writing) beside
// the bare scan, alternately in one run; peak_mb is the most the program's memory rose in a run.
void BM_RecalcAllStockPair(benchmark::State& state) {
  BenchDatabase& db = Db();
  BenchPairSides sides;
  double peak = 0;
  sides.program = [&] {
    const PeakMemory memory;
    db.Engine()->RecalcAllStock();
    peak = std::max(peak, memory.RiseMb());
  };
  sides.bare = BareScanOfAllStock;
  RunBenchPair(state, sides);
  state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_RecalcAllStockPair)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// Damage the console's stock repair mends: a lot without goods, a lot, a stock-in line and a stock
// row without a room.
void BreakSomeRows() {
  Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (NULL, 1, 1, 1)");
  Exec("UPDATE GoodsStockDetail SET StorageID = NULL WHERE DetailID = 500001");
  Exec("UPDATE StockDetail SET StorageID = 0 WHERE DetailID = 500001");
  Exec("UPDATE GoodsStock SET StorageID = 0 WHERE GoodsID = 50001 AND StorageID = 2");
}

// The console's stock repair ("BitBtn5"): the repairs, then every goods and room, in one
// transaction; to be compared with BM_RecalcAllStock.
void BM_RepairStock(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    state.PauseTiming();
    BreakSomeRows();
    state.ResumeTiming();
    RepairStock();
  }
}
BENCHMARK(BM_RepairStock)->Iterations(2)->Unit(benchmark::kMillisecond);

// The bare SQL the repair runs besides the rebuild: its deletion, the room, its three updates and
// the read of every goods and room pair.
void BM_RepairStockBareSql(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    state.PauseTiming();
    BreakSomeRows();
    state.ResumeTiming();
    TransactionGuard guard;
    Exec("DELETE FROM GoodsStockDetail WHERE GoodsID IS NULL");
    const QVariant room = ScalarSql(QStringLiteral("SELECT MIN(StorageID) FROM StorageInfo"));
    Exec("UPDATE GoodsStock SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0", {room});
    Exec("UPDATE StockDetail SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0", {room});
    Exec("UPDATE GoodsStockDetail SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0", {room});
    benchmark::DoNotOptimize(TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT GoodsID, StorageID FROM GoodsStockDetail GROUP BY GoodsID, StorageID")));
    if (!guard.Commit()) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_RepairStockBareSql)->Iterations(2)->Unit(benchmark::kMillisecond);

// The goods with 100,000 lots and 45,000 sales in its room: RecalcStock (with the whole-table
// check for orphan lots) and then RebuildRetainAmount, as the designed pair of calls.
void BM_RecalcStockHotPair(benchmark::State& state) {
  BenchDatabase& db = Db();
  for (auto _ : state) {
    db.Engine()->RecalcStock(HotGoods, 1);
    db.Engine()->RebuildRetainAmount(HotGoods, 1);
  }
}
BENCHMARK(BM_RecalcStockHotPair)->Unit(benchmark::kMillisecond);

// The same pair after a change that moves every one of its lots: all 100,000 are written.
void BM_RecalcStockHotPairRewritten(benchmark::State& state) {
  BenchDatabase& db = Db();
  for (auto _ : state) {
    state.PauseTiming();
    ExecSql(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = Amount WHERE GoodsID = ? AND StorageID = 1"),
            {HotGoods});
    state.ResumeTiming();
    db.Engine()->RecalcStockOfPairs({{HotGoods, 1}});
  }
}
BENCHMARK(BM_RecalcStockHotPairRewritten)->Unit(benchmark::kMillisecond);

// A small pair: ten lots, three sales.
void BM_RecalcStockSmallPair(benchmark::State& state) {
  BenchDatabase& db = Db();
  qint64 goods = 2;
  for (auto _ : state) {
    db.Engine()->RecalcStock(goods, 1);
    db.Engine()->RebuildRetainAmount(goods, 1);
    goods = 2 + (goods * 7919) % LotGoods;
  }
}
BENCHMARK(BM_RecalcStockSmallPair)->Unit(benchmark::kMillisecond);

// Taking back a posted ten-line sale and posting it again, as the bill list does.
void BM_CancelAndRepostSale(benchmark::State& state) {
  BenchDatabase& db = Db();
  qint64 bill = 100;
  for (auto _ : state) {
    if (!RunGuarded([&] { db.Module()->Bills()->CancelStockOut(bill); })) state.SkipWithError("cancellation failed");
    if (!RunGuarded([&] { db.Module()->Bills()->PostStockOut(bill); })) state.SkipWithError("re-posting failed");
    bill += 37;
  }
}
BENCHMARK(BM_CancelAndRepostSale)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SignInBenchUser();
  return RunBenchmarks(argc, argv);
}
