// Production formulas at the scale the program is built for: 100,000 goods with 1,000,000 lots
// (ten each over two rooms, one in ten received as 0) and a formula of 200 materials. The material
// budget and the expansion of the formula into stock-out lines, each beside the bare grouped
// stock sums of those materials.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/FormulaLines.h"
#include "core/stock/ProduceFormula.h"

namespace {

// The fill uses these constants, and so do the row-count checks that guard each timed loop.
constexpr int Goods = 100000;
constexpr int LotsPerGoods = 10;
constexpr int Materials = 200;
constexpr int FormulaId = 1;

class FormulaDatabase {
 public:
  FormulaDatabase() {
    InitAppPaths(set_.Folder());
    TransactionGuard guard;
    AddTwoRooms();
    Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, SalePrice, IsValid) "
         "SELECT '商品' || i, printf('G%07d', i), 1, 1, (i % 7) || '.5', 'M' || (i % 31), 20, 1 FROM n",
         {Goods});
    // Lot i belongs to goods 1 + i / 10 and room 1 + i % 2. Each goods starts at an even i, so its
    // lots alternate rooms 1 and 2, and its tenth lot (i % 10 = 9, room 2) has Amount 0. For
    // example, goods 1 holds lots 0..9, and lot 9 is the empty one.
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
         "SELECT 1 + i / ?, 1 + i % 2, CASE WHEN i % 10 = 9 THEN 0 ELSE 10 END, 10 - i % 11, 1 + i % 10, "
         "date('2020-01-01', '+' || (i % 1000) || ' days'), 1 + i / 100 FROM n",
         {Goods * LotsPerGoods - 1, LotsPerGoods});
    // Formula 1 makes goods 1. Material i (1..200) is goods 2 + 397i, which runs from 399 to
    // 79,402: all distinct, all below 100,000, and never goods 1.
    Exec("INSERT INTO ProduceFormula (FormulaID, FormulaName, GoodsID) VALUES (?, '大配方', 1)", {FormulaId});
    // Materials spread over the goods.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Percentage, IsPrint) "
         "SELECT ?, 2 + i * 397, 1.5, 0.5, 1 FROM n",
         {Materials, FormulaId});
    // A failed commit stops the process. ANALYZE runs afterwards, so the planner has statistics
    // for the filled tables, and the printed counts confirm the scale.
    if (!guard.Commit()) qFatal("cannot fill the database");
    Exec("ANALYZE");
    fprintf(stderr, "filled: %lld goods, %lld lots, %lld materials\n",
            ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsInfo")).toLongLong(),
            ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsStockDetail")).toLongLong(),
            ScalarSql(QStringLiteral("SELECT COUNT(*) FROM ProduceFormulaDetail")).toLongLong());
  }

 private:
  BenchAccountSet set_;
};

// The static fills the database on the first call only, always before a benchmark's loop.
FormulaDatabase& Db() {
  static FormulaDatabase db;
  return db;
}

void BM_Budget(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const QVector<TBudgetRow> rows = CalcBudget(FormulaId, 3, QStringLiteral("成品"), QStringLiteral("G0000001"));
    // One budget row per material is expected, so 200; any other count skips the benchmark with an
    // error.
    if (rows.size() != Materials) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_Budget)->Unit(benchmark::kMillisecond);

// The stock of the formula's materials, bare: one grouped sum over their lots.
void BM_BareMaterialStockSums(benchmark::State& state) {
  Db();
  const QString sql = QStringLiteral(
      "SELECT GoodsID, SUM(RetainAmount) FROM GoodsStockDetail WHERE Amount <> 0 AND GoodsID IN "
      "(SELECT GoodsID FROM ProduceFormulaDetail WHERE FormulaID = ?) GROUP BY GoodsID");
  for (auto _ : state) {
    // Each material has nine nonzero lots, so the grouped sum yields exactly one row per material,
    // 200.
    if (ReadAllRows(sql, {FormulaId}) != Materials) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_BareMaterialStockSums)->Unit(benchmark::kMillisecond);

void BM_FormulaExpansion(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const QVector<TBillLine> lines = FormulaBillLines(FormulaId, 3);
    // The expansion is expected to give one stock-out line per material.
    if (lines.size() != Materials) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_FormulaExpansion)->Unit(benchmark::kMillisecond);

// The rooms of the formula's materials, bare: one sum per material and room.
void BM_BareMaterialRoomSums(benchmark::State& state) {
  Db();
  // Each material's nonzero lots are five in room 1 and four in room 2, which sum to 50 and 40.
  // HAVING therefore drops nothing, and the result has 400 rows.
  const QString sql = QStringLiteral(
      "SELECT GoodsID, StorageID, SUM(Amount) FROM GoodsStockDetail WHERE Amount <> 0 AND GoodsID IN "
      "(SELECT GoodsID FROM ProduceFormulaDetail WHERE FormulaID = ?) GROUP BY GoodsID, StorageID "
      "HAVING SUM(Amount) <> 0");
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllRows(sql, {FormulaId}));
}
BENCHMARK(BM_BareMaterialRoomSums)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object exists before RunBenchmarks, so it is already there when the first Db()
  // call fills the database.
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
