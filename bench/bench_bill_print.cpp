// Bill printing at the scale the program is built for: 100,000 goods, 10,000 partners, 100,000
// receivables, 1,000,000 stock-out lines (1,000 bills of 1,000 lines) and 100,000 stock-in lines
// (100 bills of 1,000 lines).
//
// Each figure is measured beside the bare SQL it runs, in the same run:
//  - the print data of a 1,000-line stock-out bill (header with the counterpart's open receivable,
//    lines with their calculated fields) against its two statements stepped through bare;
//  - the same for a 1,000-line stock-in bill;
//  - the layout of the stock-out bill into pages with the built-in layout (no bare counterpart).

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <stdexcept>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/BillPrint.h"

namespace {

// Each count is the number of rows the fill makes in its table. 1,000 stock-out bills and 100
// stock-in bills of 1,000 lines each give the 1,000,000 and 100,000 lines.
constexpr int GoodsCount = 100000;
constexpr int PartnerCount = 10000;
constexpr int ReceivableCount = 100000;
constexpr int ShipmentBills = 1000;
constexpr int StockBills = 100;
constexpr int LinesPerBill = 1000;
// Bill 500 of 1..1,000 owns detail rows i = 499,000..499,999, exactly 1,000 lines. It belongs to
// customer 1 + 500 % 10,000 = 501, who holds ten receivables of balance 60. Stock-in bill 50 of
// 1..100 likewise owns 1,000 lines, from provider 51.
constexpr qint64 PrintedShipmentBill = 500;
constexpr qint64 PrintedStockBill = 50;

class BenchDatabase {
 public:
  BenchDatabase() {
    // The timer covers only Fill. The counts printed afterwards are read back from the tables to
    // confirm the scale.
    QElapsedTimer timer;
    timer.start();
    Fill();
    fprintf(stderr, "filled in %.1f s: %lld goods, %lld partners, %lld receivables, %lld stock-out lines, "
                    "%lld stock-in lines\n",
            timer.elapsed() / 1000.0, ScalarSql("SELECT count(*) FROM GoodsInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM CustomerInfo").toLongLong(),
            ScalarSql("SELECT count(*) FROM AccountReceivable").toLongLong(),
            ScalarSql("SELECT count(*) FROM ShipmentDetail").toLongLong(),
            ScalarSql("SELECT count(*) FROM StockDetail").toLongLong());
  }

 private:
  // Every insert shares one transaction, and a failed commit throws. ANALYZE runs after the
  // commit, so the planner's statistics describe the filled tables before anything is timed.
  static void Fill() {
    TransactionGuard guard;
    AddTwoRooms();
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) SELECT '分类' || i, 0 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
         "INSERT INTO GoodsUnit (GoodsUnitName) SELECT '单位' || i FROM n");
    // Every fifth goods gets a sub-unit of rate 12 and HasSubUnit 1; the rest get NULL sub-unit
    // fields and HasSubUnit 0. For example, goods 5 has unit 1 + 5 % 20 = 6 and sub-unit 1 + 8 %
    // 20 = 9.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, SubUnitID, SubUnitRate, HasSubUnit, Spec, "
         "Model, Brand, Color, BarCode, IsValid) "
         "SELECT '商品' || i, printf('G%07d', i), 1 + i % 200, 1 + i % 20, CASE WHEN i % 5 = 0 THEN 1 + (i + 3) % 20 END, "
         "CASE WHEN i % 5 = 0 THEN 12 END, i % 5 = 0, 'S' || (i % 97), 'M' || (i % 31), '品牌' || (i % 50), "
         "'色' || (i % 9), printf('69%011d', i), 1 FROM n",
         {GoodsCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO CustomerInfo (CustomerName, ContactMan, ContactPhone, MobilePhone, Address, CustomerKind) "
         "SELECT '客户' || i, '联系人' || i, '0571-' || i, '139' || i, '地址' || i, 1 + i % 2 FROM n",
         {PartnerCount});
    // The counter starts at 0 and stops at ReceivableCount - 1, so i runs 0..99,999, which is
    // exactly 100,000 rows. The formula 1 + i % 10,000 spreads them ten to each partner.
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO AccountReceivable (CustomerID, HappenDate, ShouldReceive, RealReceive, Balance) "
         "SELECT 1 + i % ?, '2023-01-01', 100, 40, 60 FROM n",
         {ReceivableCount - 1, PartnerCount});
    // Bill ids are set explicitly to 1..1,000, so the detail rows below can point at them by
    // arithmetic on their own counter.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, CustomerID, "
         "CustomerName, UserID, StorageID, ShouldReceive, RealReceive, Rebate, IsSent, IsCancelUpdate) "
         "SELECT i, 'CK-' || i, date('2023-01-01', '+' || (i % 365) || ' days'), 2, 1 + i % ?, '客户' || (1 + i % ?), "
         "1, 1, 9025, 0, 90.25, 1, 0 FROM n",
         {ShipmentBills, PartnerCount, PartnerCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount, DeliverPrice, OtherCharge, "
         "IsPrint) SELECT 1 + i / ?, 1 + (i * 37) % ?, 10, 1 + i % 2, 1 + i % 7, 1, 0.5, "
         "CASE WHEN i % 100 = 0 THEN 0 WHEN i % 3 = 0 THEN NULL ELSE 1 END FROM n",
         {ShipmentBills * LinesPerBill - 1, LinesPerBill, GoodsCount});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, ProviderID, UserID, StorageID, "
         "ShouldPay, IsSent, IsCancelImport) "
         "SELECT i, 'RK-' || i, date('2023-01-01', '+' || (i % 365) || ' days'), 1, 1 + i % ?, 1, 1, 8000, 1, 0 FROM n",
         {StockBills, PartnerCount});
    // Stock-in lines use the same layout: line i goes to bill 1 + i / 1,000 and goods 1 + (i * 41)
    // % 100,000.
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT 1 + i / ?, 1 + (i * 41) % ?, 1 + i % 5, 8, 1 + i % 2 FROM n",
         {StockBills * LinesPerBill - 1, LinesPerBill, GoodsCount});
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
    Exec("ANALYZE");
  }

  BenchAccountSet set_;
};

// The database is filled on the first call only, and every benchmark calls this before its loop.
BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

void BM_ShipmentPrintData(benchmark::State& state) {
  Db();
  int lines = 0;
  // Only the last iteration's line count is kept for the counter; for bill 500 it should be 1,000.
  for (auto _ : state) lines = ShipmentBillPrintData(PrintedShipmentBill).lines->RowCount();
  state.counters["lines"] = lines;
}
BENCHMARK(BM_ShipmentPrintData)->Unit(benchmark::kMillisecond);

void BM_ShipmentPrintDataBareSql(benchmark::State& state) {
  Db();
  qint64 lines = 0;
  for (auto _ : state) {
    // Both statements get the same bill id as the program side. The line statement's step count
    // becomes the counter, so the two figures can be set side by side.
    StepBare(ShipmentHeaderStatement(), {PrintedShipmentBill});
    lines = StepBare(ShipmentLineStatement(), {PrintedShipmentBill});
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ShipmentPrintDataBareSql)->Unit(benchmark::kMillisecond);

void BM_StockPrintData(benchmark::State& state) {
  Db();
  int lines = 0;
  for (auto _ : state) lines = StockBillPrintData(PrintedStockBill).lines->RowCount();
  state.counters["lines"] = lines;
}
BENCHMARK(BM_StockPrintData)->Unit(benchmark::kMillisecond);

void BM_StockPrintDataBareSql(benchmark::State& state) {
  Db();
  qint64 lines = 0;
  for (auto _ : state) {
    StepBare(StockHeaderStatement(), {PrintedStockBill});
    lines = StepBare(StockLineStatement(), {PrintedStockBill});
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_StockPrintDataBareSql)->Unit(benchmark::kMillisecond);

// The whole print up to the preview: template choice, data, and the layout into pages.
void BM_ShipmentPrintLayout(benchmark::State& state) {
  Db();
  int pages = 0;
  for (auto _ : state) {
    Report report = ShipmentBillReport(PrintedShipmentBill, 2, 0);
    // Unlike the data benchmarks, this one also includes the layout into pages, and the page count
    // reported is from the last run.
    pages = report.Run().PageCount();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ShipmentPrintLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // text is measured on fonts, no screen is needed
  QGuiApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  // A user is signed in before any benchmark runs.
  SignInBenchUser();
  return RunBenchmarks(argc, argv);
}
