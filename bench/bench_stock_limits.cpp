// Stock limits and the period summary at the scale the program is built for: 100,000 goods (all
// flagged for the forewarning, about one in ten outside its limits), 1,000,000 lots in two rooms
// (six in ten used up), 1,000,000 bill lines (500,000 stock-in and 500,000 stock-out lines over two
// years) besides 100,000 initial-stock records, 20,000 transfer and 20,000 count lines.
//
// Each figure is measured beside the bare SQL it runs, in the same run:
//  - the forewarning check of every start (ReadForeWarnGoods and its alert text), and the list
//    window's first screen of records, against the same statement stepped through bare;
//  - a one-month summary over all goods (BuildStockChangeSummary) against its bare grouped
//    statements, stepped through without building anything.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/StockChangeSummary.h"
#include "core/stock/StockForeWarn.h"

namespace {

constexpr int GoodsCount = 100000;
constexpr int LotCount = 1000000;
constexpr int LinesPerKind = 500000;
const QDate MonthBegin(2023, 6, 1);
const QDate MonthEnd(2023, 6, 30);

class BenchDatabase {
 public:
  BenchDatabase() {
    QElapsedTimer timer;
    timer.start();
    Fill();
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld lots, %lld stock-in lines, %lld stock-out lines, %lld listed\n",
            timer.elapsed() / 1000.0, ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM GoodsStockDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM StockDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong(),
            ScalarSql(QStringLiteral("SELECT count(*) FROM (") + ForeWarnSql() + QLatin1Char(')')).toLongLong());
  }

 private:
  static void Fill() {
    TransactionGuard guard;
    AddTwoRooms();
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) SELECT '分类' || i, 0 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
         "INSERT INTO GoodsUnit (GoodsUnitName) SELECT '单位' || i FROM n");
    // Stock per goods is 4 x (i % 30) (see the lots); the lower limit 10 breaks for i % 30 < 3,
    // the upper limit 110 (none for every seventh goods) for i % 30 > 27.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, Brand, Manufacturer, "
         "SalePrice, UnitPrice, LowerStorage, TopStorage, IsValid, IsWarn) "
         "SELECT '商品' || i, printf('G%07d', i), 1 + i % 200, 1 + i % 20, 'S' || (i % 97), 'M' || (i % 31), "
         "'品牌' || (i % 50), '厂商' || (i % 300), 9.5, 8, 10, CASE WHEN i % 7 = 0 THEN NULL ELSE 110 END, 1, 1 FROM n",
         {GoodsCount});
    // Two years of bills, one a day per kind and about 700 lines each.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 730) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, StorageID, IsSent, IsCancelImport) "
         "SELECT i, 'RK-' || i, date('2022-01-01', '+' || (i - 1) || ' days'), 1, 1, 1, 0 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 730) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, CustomerName, IsSent, "
         "IsCancelUpdate) SELECT i, 'CK-' || i, date('2022-01-01', '+' || (i - 1) || ' days'), 2, '客户', 1, 0 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT i + 1, 1 + i % 730, 1 + i % ?, 10, 1 + i % 9, 1 + i % 2 FROM n",
         {LinesPerKind - 1, GoodsCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT 1 + (i * 7) % 730, 1 + (i * 13) % ?, 20, 1 + i % 2, 3 FROM n",
         {LinesPerKind - 1, GoodsCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockInit (InitDate, GoodsID, Amount, Price, StorageID, UserID, IsImport) "
         "SELECT '2021-12-31', i, 5, 2, 1, 1, 1 FROM n",
         {GoodsCount});
    // Ten lots per goods over both rooms; lots 7 to 10 of each goods hold 1 x (i % 30) each.
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
         "SELECT 1 + i / 10, 1 + i % 2, 10, CASE WHEN i % 10 >= 6 THEN (1 + i / 10) % 30 ELSE 0 END, 3, "
         "date('2022-01-01', '+' || (i % 730) || ' days'), 1 + i % 730 FROM n",
         {LotCount - 1});
    // Transfers and counts: 200 each, of 100 lines.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO GoodsMove (MoveID, MoveCode, MoveDate, SourceStorageID, DestStorageID, IsExec) "
         "SELECT i, 'DB-' || i, date('2022-01-01', '+' || (i * 3) || ' days'), 1 + i % 2, 2 - i % 2, 1 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
         "INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, Amount, MoveAmount, Price) "
         "SELECT 1 + i / 100, 1 + i * 50, 1 + (i * 5) % ?, 10, 2, 3 FROM n",
         {GoodsCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO StockCheck (CheckID, CheckCode, CheckDate, StorageID, IsUpdate) "
         "SELECT i, 'PD-' || i, date('2022-01-02', '+' || (i * 3) || ' days'), 1, 1 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
         "INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
         "SELECT 1 + i / 100, 1 + i * 50, 1 + (i * 5) % ?, 1, 10, 9, 3 FROM n",
         {GoodsCount});
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
    Exec("ANALYZE");
  }

  BenchAccountSet set_;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

// ---- The forewarning ----

// The start-up check's work: the forewarning statement read into goods, and the alert text.
void BM_ForeWarnCheck(benchmark::State& state) {
  Db();
  qint64 listed = 0;
  for (auto _ : state) {
    const std::vector<TForeWarnGoods> goods = ReadForeWarnGoods(MainConnectionName);
    benchmark::DoNotOptimize(ForeWarnAlertText(goods));
    listed = static_cast<qint64>(goods.size());
  }
  state.counters["goods"] = static_cast<double>(listed);
}
BENCHMARK(BM_ForeWarnCheck)->Unit(benchmark::kMillisecond);

// The same statement stepped through bare.
void BM_ForeWarnCheckBareSql(benchmark::State& state) {
  Db();
  qint64 listed = 0;
  for (auto _ : state) listed = StepBare(ForeWarnSql());
  state.counters["goods"] = static_cast<double>(listed);
}
BENCHMARK(BM_ForeWarnCheckBareSql)->Unit(benchmark::kMillisecond);

// The least any forewarning must do: stock summed per goods over every lot, compared with the
// limits of the flagged goods.
void BM_ForeWarnMinimalBareSql(benchmark::State& state) {
  Db();
  qint64 listed = 0;
  for (auto _ : state)
    listed = StepBare(QStringLiteral(
        "SELECT G.GoodsID, G.LowerStorage, G.TopStorage, IFNULL(S.Amount, 0) FROM GoodsInfo G LEFT JOIN "
        "(SELECT GoodsID, SUM(RetainAmount) AS Amount FROM GoodsStockDetail GROUP BY GoodsID) S ON S.GoodsID = G.GoodsID "
        "WHERE G.IsValid = 1 AND G.IsWarn = 1 AND (IFNULL(S.Amount, 0) > G.TopStorage OR IFNULL(S.Amount, 0) < G.LowerStorage)"));
  state.counters["goods"] = static_cast<double>(listed);
}
BENCHMARK(BM_ForeWarnMinimalBareSql)->Unit(benchmark::kMillisecond);

// The forewarning window's list: its statement opened in the grid's model, the count and the
// first screen of records.
void BM_ForeWarnListOpen(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    if (!model.SetQuery(ForeWarnSql())) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(model.RecordCount());
    benchmark::DoNotOptimize(model.Value(0, 1));
  }
}
BENCHMARK(BM_ForeWarnListOpen)->Unit(benchmark::kMillisecond);

// ---- The period summary ----

void BM_StockChangeSummaryMonth(benchmark::State& state) {
  Db();
  size_t rows = 0;
  for (auto _ : state) rows = BuildStockChangeSummary({MonthBegin, MonthEnd, QString(), 0}).size();
  state.counters["goods"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockChangeSummaryMonth)->Unit(benchmark::kMillisecond);

// The bare statements behind it over all rooms: the goods, six grouped sums before the month (the
// transfers cancel out) and four within it (one transfer sum serves in and out).
void BM_StockChangeSummaryMonthBareSql(benchmark::State& state) {
  Db();
  const QString before = MonthBegin.toString(Qt::ISODate);
  const QString from = MonthBegin.toString(Qt::ISODate);
  const QString to = MonthEnd.addDays(1).toString(Qt::ISODate);
  const QString init = QStringLiteral(
      "SELECT B.GoodsID, TOTAL(B.Amount), TOTAL(B.Amount * B.Price) FROM StockInit B WHERE B.IsImport = 1 AND B.Amount <> 0 ");
  const QString in = QStringLiteral(
      "SELECT B.GoodsID, TOTAL(B.Amount), TOTAL(B.Amount * B.UnitPrice) FROM StockBill A JOIN StockDetail B ON "
      "B.StockBillID = A.StockBillID WHERE A.IsSent = 1 AND B.Amount <> 0 ");
  const QString out = QStringLiteral(
      "SELECT B.GoodsID, TOTAL(B.Amount) FROM ShipmentBill A JOIN ShipmentDetail B ON B.ShipmentBillID = A.ShipmentBillID "
      "WHERE A.IsSent = 1 AND B.Amount <> 0 ");
  const QString move = QStringLiteral(
      "SELECT B.GoodsID, TOTAL(B.MoveAmount), TOTAL(B.MoveAmount * B.Price) FROM GoodsMove A JOIN GoodsMoveDetail B ON "
      "B.MoveID = A.MoveID WHERE A.IsExec = 1 AND B.MoveAmount <> 0 ");
  const QString check = QStringLiteral(
      "SELECT B.GoodsID, TOTAL(B.CheckAmount - B.Amount), TOTAL((B.CheckAmount - B.Amount) * B.Price) FROM StockCheck A "
      "JOIN StockCheckDetail B ON B.CheckID = A.CheckID WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 ");
  const QString group = QStringLiteral(" GROUP BY B.GoodsID");
  qint64 goods = 0;
  for (auto _ : state) {
    goods = StepBare(QStringLiteral(
        "SELECT A.GoodsID, A.GoodsName, A.GoodCode, A.Spec, A.Model, A.UnitPrice, B.GoodsTypeName, C.GoodsUnitName "
        "FROM GoodsInfo A LEFT JOIN GoodsType B ON B.GoodsTypeID = A.GoodsTypeID LEFT JOIN GoodsUnit C ON "
        "C.GoodsUnitID = A.GoodsUnitID WHERE A.IsValid = 1 AND EXISTS (SELECT 1 FROM GoodsStockDetail S WHERE "
        "S.GoodsID = A.GoodsID) ORDER BY A.GoodsID"));
    StepBare(init + QStringLiteral("AND B.InitDate < ?") + group, {before});
    StepBare(in + QStringLiteral("AND A.StockDate < ?") + group, {before});
    StepBare(out + QStringLiteral("AND A.ShipmentDate < ?") + group, {before});
    StepBare(check + QStringLiteral("AND A.CheckDate < ?") + group, {before});
    StepBare(init + QStringLiteral("AND B.InitDate >= ? AND B.InitDate < ?") + group, {from, to});
    StepBare(in + QStringLiteral("AND A.StockDate >= ? AND A.StockDate < ?") + group, {from, to});
    StepBare(move + QStringLiteral("AND A.MoveDate >= ? AND A.MoveDate < ?") + group, {from, to});
    StepBare(check + QStringLiteral("AND A.CheckDate >= ? AND A.CheckDate < ?") + group, {from, to});
    StepBare(out + QStringLiteral("AND A.ShipmentDate >= ? AND A.ShipmentDate < ?") + group, {from, to});
  }
  state.counters["goods"] = static_cast<double>(goods);
}
BENCHMARK(BM_StockChangeSummaryMonthBareSql)->Unit(benchmark::kMillisecond);

// One room: the transfers are read on both sides, before and within the month.
void BM_StockChangeSummaryMonthOneRoom(benchmark::State& state) {
  Db();
  size_t rows = 0;
  for (auto _ : state) rows = BuildStockChangeSummary({MonthBegin, MonthEnd, QString(), 1}).size();
  state.counters["goods"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockChangeSummaryMonthOneRoom)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SignInBenchUser();
  return RunBenchmarks(argc, argv);
}
