// The purchase, customer and goods-type reports at the scale the program is built for: 100,000
// goods in 200 types, 10,000 partners, 1,000,000 stock-in lines (100,000 bills of 10 lines over the
// 366 days of 2024) and 1,000,000 stock-out lines (as many bills; one in ten of another kind, one
// in twenty not posted, some without a customer name).
//
// Each report is measured beside its statement stepped through bare (every column read once), in
// the same run: the purchase summary of the year, the customer ranking of the year and the sales
// by goods type of the year; and, without a bare twin, the one-customer goods-type dialog.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchReportQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/GoodsTypeReports.h"
#include "core/reports/PurchaseReports.h"

namespace {

// Fills the account set once: Db holds the only instance as a function-local static, so the fill
// runs on the first benchmark that calls Db and is shared by every later one.
class BenchDatabase {
 public:
  BenchDatabase() {
    QElapsedTimer timer;
    timer.start();
    {
      // Every insert below runs in one transaction. The braces end the guard's scope before the
      // row counts are read, so those counts see committed data.
      TransactionGuard guard;
      Exec("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('1', '一号库')");
      Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
      // 200 types, all at the top level (ParentGoodsTypeID 0).
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
           "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID) SELECT i, '分类' || i, 0 FROM n");
      // GoodsTypeID is i % 200 + 1, so each type gets 500 goods; for example, i = 199 gives type
      // 200 and i = 200 gives type 1.
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, IsValid, GoodsUnitID, GoodsTypeID, Brand) "
           "SELECT i, '商品' || i, 'G' || i, 'S' || (i % 100), 1, 1, i % 200 + 1, '品牌' || (i % 50) FROM n");
      // Partners 1 to 2000 are CustomerKind 1 and 2001 to 10000 are kind 2. Stock bills draw
      // ProviderID from the first range and sale bills draw CustomerID from the second.
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
           "INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid, ContactMan, ContactPhone) "
           "SELECT i, '往来单位' || i, CASE WHEN i <= 2000 THEN 1 ELSE 2 END, 1, '联系人' || i, '0' || i FROM n");
      // Dates cycle through (i - 1) % 366 days, which is exactly 2024-01-01 to 2024-12-31 in this
      // leap year. Every tenth bill is type 3 and every twentieth is unposted, so bill 20 is both.
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO StockBill (StockBillID, StockBillCode, ProviderID, StockDate, StockTypeID, IsSent, ShouldPay) "
           "SELECT i, 'RK' || i, i % 2000 + 1, date('2024-01-01', '+' || ((i - 1) % 366) || ' days'), "
           "CASE WHEN i % 10 = 0 THEN 3 ELSE 1 END, CASE WHEN i % 20 = 0 THEN 0 ELSE 1 END, 100 FROM n");
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
           "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
           "SELECT (i - 1) / 10 + 1, (i * 7919) % 100000 + 1, 1 + i % 5, 5 + i % 20, 1 FROM n");
      // CustomerID is i % 8000 + 2001. Every 97th bill has a NULL CustomerName even though it has
      // an ID.
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, IsSent, Rebate, "
           "ShouldReceive, CustomerID, CustomerName, Manager) "
           "SELECT i, 'CK' || i, date('2024-01-01', '+' || ((i - 1) % 366) || ' days'), "
           "CASE WHEN i % 10 = 0 THEN 3 ELSE 2 END, CASE WHEN i % 20 = 0 THEN 0 ELSE 1 END, 100, 100, "
           "i % 8000 + 2001, CASE WHEN i % 97 = 0 THEN NULL ELSE '往来单位' || (i % 8000 + 2001) END, '经办人' FROM n");
      // Uses the same line-to-bill and goods mapping as the stock-in lines, with sale prices from
      // 10 to 59 against a fixed StockPrice of 5.
      Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
           "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount, StockPrice) "
           "SELECT (i - 1) / 10 + 1, (i * 7919) % 100000 + 1, 10 + i % 50, 1, 1 + i % 5, 5 FROM n");
      guard.CommitOrThrow();
    }
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld partners, %lld stock-in lines, %lld stock-out lines\n",
            timer.elapsed() / 1000.0, ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM CustomerInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM StockDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong());
  }
};

// Static locals are built in declaration order, so the account set exists before BenchDatabase
// fills it.
void Db() {
  static BenchAccountSet set;
  static BenchDatabase data;
}

const QDate YearBegin(2024, 1, 1);
const QDate YearEnd(2024, 12, 31);

// The whole-year filter shared by the goods-type benchmarks. The other fields keep their defaults.
SaleTypeFilter Year() {
  SaleTypeFilter filter;
  filter.from = YearBegin;
  filter.to = YearEnd;
  return filter;
}

template <class Run>
void Measure(benchmark::State& state, Run run) {
  MeasureReport(state, Db, run);
}

void BM_YearPurchaseSummary(benchmark::State& s) { Measure(s, [] { return StockColRows(YearBegin, YearEnd).RowCount(); }); }
void BM_YearPurchaseSummaryBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(StockColQuery(YearBegin, YearEnd)); });
}
void BM_YearCustomerRanking(benchmark::State& s) {
  Measure(s, [] { return CustomerTopRows(YearBegin, YearEnd).RowCount(); });
}
void BM_YearCustomerRankingBareSql(benchmark::State& s) {
  Measure(s, [] { return StepBare(CustomerTopQuery(YearBegin, YearEnd)); });
}
void BM_YearSalesByType(benchmark::State& s) {
  Measure(s, [] { return SaleTypeRows(Year(), PercentForm::Exact).RowCount(); });
}
void BM_YearSalesByTypeBareSql(benchmark::State& s) { Measure(s, [] { return StepBare(SaleTypeQuery(Year())); }); }
void BM_YearOneCustomerByType(benchmark::State& s) {
  Measure(s, [] {
    SaleTypeFilter filter = Year();
    filter.by = SaleTypeBy::Customer;
    // Customer 2500 appears on the 13 bills i = 499, 8499, …, 96499. Each i is odd, so none of
    // these bills is unposted or type 3, and none is a multiple of 97, so all 13 carry this name.
    filter.name = QStringLiteral("往来单位2500");
    return SaleTypeRows(filter, PercentForm::Hundredths).RowCount();
  });
}

BENCHMARK(BM_YearPurchaseSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearPurchaseSummaryBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearCustomerRanking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearCustomerRankingBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSalesByType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSalesByTypeBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOneCustomerByType)->Unit(benchmark::kMillisecond);

}  // namespace

// QCoreApplication is created first, and the bench user is signed in before any report runs.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SignInBenchUser();
  return RunBenchmarks(argc, argv);
}
