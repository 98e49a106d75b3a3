// The sales reports at the scale the program is built for: 100,000 goods and 1,000,000 stock-out
// lines (100,000 bills of 10 lines over the 366 days of 2024; one bill in ten a requisition, one in
// twenty not posted, one in seven without a discount).
//
// Each report is measured beside its statement stepped through SQLite's C API (every column read
// once): the daily report of one day, the summary of the year, the unfiltered detail of June and
// the slow-selling goods of the year under 5. The summary of the year and the detail of June are
// also pairs with the plainest SQL for their rows read through the C API, timed alternately: the
// summary at a tenth of the lines and at all of them, each on an account set of its own (its time
// must grow with the lines, not faster).

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchPair.h"
#include "BenchReportQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/SalesReports.h"

namespace {

class BenchDatabase {
 public:
  explicit BenchDatabase(int lines = 1000000) {
    const int bills = lines / 10;
    QElapsedTimer timer;
    timer.start();
    {
      TransactionGuard guard;
      Exec("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('1', '一号库')");
      Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, IsValid, GoodsUnitID, Brand, SubUnitRate) "
           "SELECT i, '商品' || i, 'G' || i, 'S' || (i % 100), 1, 1, '品牌' || (i % 50), 12 FROM n");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
           "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, IsSent, Rebate, "
           "ShouldReceive, CustomerName, Manager, PaperCode) "
           "SELECT i, 'CK' || i, date('2024-01-01', '+' || ((i - 1) % 366) || ' days'), "
           "CASE WHEN i % 10 = 0 THEN 3 ELSE 2 END, CASE WHEN i % 20 = 0 THEN 0 ELSE 1 END, "
           "CASE WHEN i % 7 = 0 THEN NULL ELSE 90 END, 100, '客户' || (i % 10000), '经办人', 'P' || i FROM n",
           {bills});
      FillReportSaleLines(lines);
      guard.CommitOrThrow();
    }
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld stock-out lines\n", timer.elapsed() / 1000.0,
            ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong());
  }
};

// The account set of the run, closed by main before Qt's own statics go (a set left to the
// static destructors would close its connection after Qt's registry of connections is gone).
struct CurrentSet {
  int lines = 0;
  std::unique_ptr<BenchAccountSet> set;
};
CurrentSet* current = nullptr;

// An account set of its own with the given number of lines, made when first asked for (the set
// before it goes: one program's database at a time).
void DbOfLines(int lines) {
  if (current->lines == lines) return;
  current->set.reset();
  current->set = std::make_unique<BenchAccountSet>();
  BenchDatabase data(lines);
  current->lines = lines;
}

void Db() { DbOfLines(1000000); }

const QDate Day(2024, 6, 15);
const QDate YearBegin(2024, 1, 1);
const QDate YearEnd(2024, 12, 31);

SaleDetailFilter June() {
  SaleDetailFilter filter;
  filter.from = QDate(2024, 6, 1);
  filter.to = QDate(2024, 6, 30);
  return filter;
}

template <class Run>
void Measure(benchmark::State& state, Run run) {
  MeasureReport(state, Db, run);
}

void BM_Daily(benchmark::State& s) { Measure(s, [] { return SaleDailyRows(Day).RowCount(); }); }
void BM_DailyBareSql(benchmark::State& s) { Measure(s, [] { return StepBare(SaleDailyQuery(Day)); }); }
void BM_YearSummary(benchmark::State& s) {
  Measure(s, [] { return SaleColRows(YearBegin, YearEnd, std::nullopt).RowCount(); });
}
void BM_YearSummaryBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(SaleColQuery(YearBegin, YearEnd, std::nullopt)); });
}
void BM_MonthDetail(benchmark::State& s) { Measure(s, [] { return SaleDetailRows(June()).RowCount(); }); }
void BM_MonthDetailBareSql(benchmark::State& s) { Measure(s, [] { return StepBare(SaleDetailQuery(June())); }); }
void BM_YearSlowSelling(benchmark::State& s) {
  Measure(s, [] { return UnSalableRows(YearBegin, YearEnd, 5).RowCount(); });
}
void BM_YearSlowSellingBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(UnSalableQuery(YearBegin, YearEnd, 5)); });
}

// The plainest SQL for the summary's rows: the posted sales of the year summed per goods, with the
// goods' names, type and units. Over a year the lines are read in the order they are stored, each
// joined to its bill (as the program reads them: walking the bills' date index would fetch the
// lines at random, a plan the program avoids).
void BareYearSummary() {
  BareStatement summary(
      "SELECT G.GoodsID, G.GoodsName, G.GoodCode, G.Spec, G.Model, G.SubUnitRate, T.GoodsTypeName, S.Amount, "
      "S.StockPrice, S.Price, U.GoodsUnitName, G.SalePrice, SU.GoodsUnitName FROM ("
      "SELECT L.GoodsID, SUM(L.Amount) AS Amount, SUM(L.Amount * L.StockPrice2) / SUM(L.Amount) AS StockPrice, "
      "SUM(L.UnitPrice * (CASE WHEN ROUND(IFNULL(B.Rebate, 0), 4) <> 0 THEN B.Rebate "
      "WHEN ROUND(IFNULL(B.ShouldReceive, 0), 4) > 0 THEN 100.0 ELSE 0.0 END) / 100 * L.Amount) / SUM(L.Amount) "
      "AS Price FROM ShipmentDetail L NOT INDEXED CROSS JOIN ShipmentBill B ON B.ShipmentBillID = L.ShipmentBillID "
      "WHERE B.IsSent = 1 AND B.ShipmentTypeID = 2 AND B.ShipmentDate >= '2024-01-01' AND B.ShipmentDate < '2025-01-01' "
      "GROUP BY L.GoodsID HAVING ROUND(SUM(L.Amount), 4) <> 0) S "
      "LEFT JOIN GoodsInfo G ON G.GoodsID = S.GoodsID LEFT JOIN GoodsType T ON T.GoodsTypeID = G.GoodsTypeID "
      "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID LEFT JOIN GoodsUnit SU ON SU.GoodsUnitID = G.SubUnitID "
      "ORDER BY S.GoodsID");
  while (summary.Step()) summary.ReadRow();
}

// The plainest SQL for the detail's rows: the posted stock-out lines of June with their goods,
// type, unit, room and bill, the price left out where the bill was given away whole.
void BareMonthDetail() {
  BareStatement detail(
      "SELECT G.GoodsName, G.GoodCode, G.Brand, G.Spec, G.Model, T.GoodsTypeName, L.Amount, L.StockPrice, "
      "L.StockPrice2, CASE WHEN (CASE WHEN ROUND(IFNULL(B.Rebate, 0), 4) <> 0 THEN B.Rebate "
      "WHEN ROUND(IFNULL(B.ShouldReceive, 0), 4) > 0 THEN 100.0 ELSE 0.0 END) = 0 THEN 0 ELSE L.UnitPrice END, "
      "L.DetailID, L.Remark, U.GoodsUnitName, B.ShipmentDate, B.CustomerName, B.Rebate, B.ShouldReceive, "
      "B.PaperCode, B.Manager, B.ShipmentBillCode, R.StorageName "
      "FROM ShipmentBill B JOIN ShipmentDetail L ON L.ShipmentBillID = B.ShipmentBillID "
      "LEFT JOIN GoodsInfo G ON G.GoodsID = L.GoodsID LEFT JOIN GoodsType T ON T.GoodsTypeID = G.GoodsTypeID "
      "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID LEFT JOIN StorageInfo R ON R.StorageID = L.StorageID "
      "WHERE B.IsSent = 1 AND B.ShipmentDate >= '2024-06-01' AND B.ShipmentDate < '2024-07-01' "
      "ORDER BY B.ShipmentDate, L.DetailID");
  while (detail.Step()) detail.ReadRow();
}

// A report as the window asks for it, beside the plainest SQL for its rows, alternately.
template <class Program>
void RunReportPair(benchmark::State& state, Program program, void (*bare)()) {
  // Both sides read the pages once before timing.
  program();
  bare();
  BenchPairSides sides;
  qint64 rows = 0;
  sides.program = [&rows, &program] { rows = program(); };
  sides.bare = bare;
  RunBenchPair(state, sides);
  state.counters["rows"] = static_cast<double>(rows);
}

// The summary of the year at the number of lines given.
void BM_YearSummaryPair(benchmark::State& state) {
  DbOfLines(static_cast<int>(state.range(0)));
  RunReportPair(state, [] { return SaleColRows(YearBegin, YearEnd, std::nullopt).RowCount(); }, BareYearSummary);
}

// The unfiltered detail of June over all the lines.
void BM_MonthDetailPair(benchmark::State& state) {
  Db();
  RunReportPair(state, [] { return SaleDetailRows(June()).RowCount(); }, BareMonthDetail);
}

BENCHMARK(BM_YearSummaryPair)->Arg(100000)->Arg(1000000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthDetailPair)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Daily)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSummaryBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthDetailBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSlowSelling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSlowSellingBareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SignInBenchUser();
  CurrentSet set;
  current = &set;
  return RunBenchmarks(argc, argv);
}
