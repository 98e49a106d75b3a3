// The requisition, production and handler reports at the scale the program is built for: 100,000
// goods, 1,000,000 stock-out lines (100,000 bills of 10 lines over the 366 days of 2024; one bill
// in four a requisition of one of 20 departments, the others sales of one of 50 handlers or of
// none; one in twenty not posted) and 1,000,000 stock lots (100,000 stock-in bills of 10 lines,
// one in two a production receipt; one lot in ten a transfer copy).
//
// Each report is measured beside its statement stepped through bare (every column read once), in
// the same run: the year's requisition summary, department totals and handler summary, and the
// year's production summary.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchReportQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/ProductionReports.h"
#include "core/reports/RequisitionReports.h"

namespace {

class BenchDatabase {
 public:
  BenchDatabase() {
    QElapsedTimer timer;
    timer.start();
    {
      TransactionGuard guard;
      AddTwoRooms();
      Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
      Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES (1, '原料'), (2, '成品')");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, IsValid, GoodsUnitID, GoodsTypeID) "
           "SELECT i, '商品' || i, 'G' || i, 'S' || (i % 100), 1, 1, 1 + i % 2 FROM n");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, IsSent, Rebate, "
           "ShouldReceive, RealReceive, CustomerName, Manager) "
           "SELECT i, 'CK' || i, date('2024-01-01', '+' || ((i - 1) % 366) || ' days'), "
           "CASE WHEN i % 4 = 0 THEN 3 ELSE 2 END, CASE WHEN i % 20 = 0 THEN 0 ELSE 1 END, 100, 100 + i % 7, 90, "
           "CASE WHEN i % 4 = 0 THEN '生产' || (i % 20) || '部' ELSE '客户' || (i % 10000) END, "
           "CASE WHEN i % 51 = 0 THEN NULL ELSE '经办人' || (i % 50) END FROM n");
      FillReportSaleLines();
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, IsSent, ProviderID, StorageID) "
           "SELECT i, 'RK' || i, date('2024-01-01', '+' || ((i - 1) % 366) || ' days'), "
           "CASE WHEN i % 2 = 0 THEN 3 ELSE 1 END, CASE WHEN i % 20 = 0 THEN 0 ELSE 1 END, 1, 1 FROM n");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
           "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
           "SubDetailID) "
           "SELECT (i * 7919) % 100000 + 1, 1 + (i % 10 = 0), 1 + i % 9, 1, 4 + i % 13, "
           "date('2024-01-01', '+' || (((i - 1) / 10) % 366) || ' days'), (i - 1) / 10 + 1, "
           "CASE WHEN i % 10 = 0 THEN i - 1 END FROM n");
      guard.CommitOrThrow();
    }
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld stock-out lines, %lld lots\n", timer.elapsed() / 1000.0,
            ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM GoodsStockDetail").toLongLong());
  }
};

void Db() {
  static BenchAccountSet set;
  static BenchDatabase data;
}

const QDate YearBegin(2024, 1, 1);
const QDate YearEnd(2024, 12, 31);

template <class Run>
void Measure(benchmark::State& state, Run run) {
  MeasureReport(state, Db, run);
}

void BM_RequisitionSummary(benchmark::State& s) {
  Measure(s, [] { return ClaimingColRows(YearBegin, YearEnd).RowCount(); });
}
void BM_RequisitionSummaryBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(ClaimingColQuery(YearBegin, YearEnd)); });
}
void BM_DepartmentTotals(benchmark::State& s) {
  Measure(s, [] { return ClaimingDeptRows(YearBegin, YearEnd, QString()).RowCount(); });
}
void BM_DepartmentTotalsBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(ClaimingDeptQuery(YearBegin, YearEnd, QString())); });
}
void BM_HandlerSummary(benchmark::State& s) { Measure(s, [] { return ManagerColRows(YearBegin, YearEnd).RowCount(); }); }
void BM_HandlerSummaryBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(ManagerColQuery(YearBegin, YearEnd)); });
}
void BM_ProductionSummary(benchmark::State& s) {
  Measure(s, [] { return ProduceColRows(YearBegin, YearEnd).RowCount(); });
}
void BM_ProductionSummaryBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(ProduceColQuery(YearBegin, YearEnd)); });
}

BENCHMARK(BM_RequisitionSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequisitionSummaryBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepartmentTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepartmentTotalsBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandlerSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandlerSummaryBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductionSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductionSummaryBareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SignInBenchUser();
  return RunBenchmarks(argc, argv);
}
