// The stock-out list at the scale the program is built for: 100,000 bills with 1,000,000 lines over
// 100,000 goods. Each figure stands beside the bare SQL it runs: the list's first screen on
// "显示所有记录" and with a goods-name filter (the grid reads a chunk of 256 records and one more),
// its footer sums, and the export rows of 10,000 bills.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/BillLists.h"
#include "core/controls/SqlGridModel.h"

namespace {

// Each constant is the exact number of rows its counting CTE inserts, and Bills times LinesPerBill
// gives the 1,000,000 stock-out lines.
constexpr int Goods = 100000;
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int Customers = 10000;

class BillListDatabase {
 public:
  // All inserts run inside one transaction guard, and a failed commit stops the process through
  // qFatal. ANALYZE runs after the commit, so the planner's statistics describe the filled tables
  // before any query is timed.
  BillListDatabase() {
    InitAppPaths(set_.Folder());
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, IsValid) "
        "SELECT '商品' || i, printf('G%07d', i), 1, 1, 'S' || (i % 97), 'M' || (i % 31), 1 FROM n"),
            {Goods});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO CustomerInfo (CustomerName, CustomerKind, MobilePhone, IsValid) "
        "SELECT '客户' || i, 2, printf('139%08d', i), 1 FROM n"),
            {Customers});
    // Bill i falls on day i % 1500 after 2020-01-01 and goes to customer 1 + i % 10000, with that
    // customer's name copied in. For example, bill 1501 lands on 2020-01-02 with customer 1502 and
    // code CK-0220200102-001501. Every seventh bill gets IsSent 0. Dates are stored as YYYY-MM-DD
    // text, which the bare export's string comparisons depend on.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, CustomerName, ShipmentTypeID, "
        "ShouldReceive, RealReceive, PaperCode, IsSent, IsCancelUpdate) "
        "SELECT printf('CK-02%s-%06d', strftime('%Y%m%d', date('2020-01-01', '+' || (i % 1500) || ' days')), i), "
        "date('2020-01-01', '+' || (i % 1500) || ' days'), 1, 1 + i % ?, '客户' || (1 + i % ?), 1 + i % 5, "
        "i % 100, i % 50, 'P' || i, iif(i % 7 = 0, 0, 1), 0 FROM n"),
            {Bills, Customers, Customers});
    // The lines go in the same transaction as the headers: 100,000 bills with 10 lines each, over
    // 100,000 goods.
    FillShipmentLines(Bills, LinesPerBill, Goods);
    if (!guard.Commit()) qFatal("cannot fill the database");
    ExecSql(QStringLiteral("ANALYZE"));
  }

 private:
  BenchAccountSet set_;
};

// The function-local static fills the database on the first call only. Every benchmark calls this
// before its loop, so the fill never falls inside a timed iteration.
BillListDatabase& Db() {
  static BillListDatabase db;
  return db;
}

// This is the stock-out list's statement with a default filter and no date range.
SqlStatement AllBills() { return BillListStatement(TBillSide::StockOut, {}, nullptr); }

// The list's order, newest bill first, as the grid gives it to the model.
void OrderNewestFirst(SqlGridModel& model) {
  const SqlStatement st = AllBills();
  // LIMIT 0 gives the model the statement's fields without reading any row. That lets FieldIndex
  // find ShipmentBillID before the sort key is set, and the timed SetQuery later runs the
  // statement without the limit.
  model.SetQuery(st.sql + QStringLiteral(" LIMIT 0"), st.values);
  model.SetSortKeys({{model.FieldIndex(QStringLiteral("ShipmentBillID")), Qt::DescendingOrder}});
}

SqlStatement GoodsNameFilter() {
  TBillListFilter filter;
  filter.goodsName = QStringLiteral("商品1234");  // 111 goods: 1234, 12340.., 123400..
  return BillListStatement(TBillSide::StockOut, filter, nullptr);
}

// About 10,000 bills: 150 of the 1,500 days.
SqlStatement TenThousandBills() {
  // 31 + 28 + 31 + 30 + 30 days make the 150. At 100,000 bills over 1,500 days, about 66.7 bills
  // fall on each day, which gives roughly 10,000 bills.
  const TBillListRange range{QDate(2021, 1, 1), QDate(2021, 5, 30)};
  return BillListStatement(TBillSide::StockOut, {}, &range);
}

// ---- First screen, "显示所有记录" ----

void BM_ListAllFirstScreen(benchmark::State& state) {
  Db();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  OrderNewestFirst(model);
  // Only SetQuery and the row count are timed. The model, its row-number field and its sort order
  // are set up once, before the loop.
  for (auto _ : state) {
    const SqlStatement st = AllBills();
    if (!model.SetQuery(st.sql, st.values)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ListAllFirstScreen)->Unit(benchmark::kMillisecond);

void BM_BareListAllFirstScreen(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const SqlStatement st = AllBills();
    // The bare counterpart adds the model's newest-first order and LIMIT 257, then only steps the
    // rows, so the gap between the two figures is what the model adds.
    benchmark::DoNotOptimize(CountRows(st.sql + QStringLiteral(" ORDER BY A.ShipmentBillID DESC LIMIT 257"), st.values));
  }
}
BENCHMARK(BM_BareListAllFirstScreen)->Unit(benchmark::kMillisecond);

// The first screen with the footer's sums of 应收 and 实收 over every listed bill.
void BM_ListAllFooterSums(benchmark::State& state) {
  Db();
  SqlGridModel model;
  OrderNewestFirst(model);
  for (auto _ : state) {
    const SqlStatement st = AllBills();
    model.SetQuery(st.sql, st.values);
    benchmark::DoNotOptimize(
        model.Sums({model.FieldIndex(QStringLiteral("ShouldReceive")), model.FieldIndex(QStringLiteral("RealReceive"))}));
  }
}
BENCHMARK(BM_ListAllFooterSums)->Unit(benchmark::kMillisecond);

void BM_BareFooterSums(benchmark::State& state) {
  Db();
  // There are two bare passes: the first screen as above, and one aggregate over the whole
  // ShipmentBill table, because the unfiltered list covers every bill. TOTAL gives 0.0 on an empty
  // table, where SUM would give NULL.
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CountRows(AllBills().sql + QStringLiteral(" ORDER BY A.ShipmentBillID DESC LIMIT 257"), AllBills().values) +
        CountRows(QStringLiteral("SELECT COUNT(*), TOTAL(ShouldReceive), TOTAL(RealReceive) FROM ShipmentBill"), {}));
}
BENCHMARK(BM_BareFooterSums)->Unit(benchmark::kMillisecond);

// ---- First screen, goods-name filter ----

void BM_ListGoodsNameFirstScreen(benchmark::State& state) {
  Db();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  OrderNewestFirst(model);
  for (auto _ : state) {
    const SqlStatement st = GoodsNameFilter();
    if (!model.SetQuery(st.sql, st.values)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ListGoodsNameFirstScreen)->Unit(benchmark::kMillisecond);

void BM_BareGoodsNameFirstScreen(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const SqlStatement st = GoodsNameFilter();
    // This mirrors the unfiltered bare first screen with the filtered statement, so the difference
    // shows the cost of the goods-name condition.
    benchmark::DoNotOptimize(CountRows(st.sql + QStringLiteral(" ORDER BY A.ShipmentBillID DESC LIMIT 257"), st.values));
  }
}
BENCHMARK(BM_BareGoodsNameFirstScreen)->Unit(benchmark::kMillisecond);

// ---- Export of 10,000 bills ----

void BM_ExportTenThousandBills(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const QList<QVariantList> rows = BillExportRows(TBillSide::StockOut, TenThousandBills());
    // Each bill has 10 lines, so about 10,000 bills give about 100,000 rows. Fewer than 90,000
    // means the range did not select the bills expected, and the figure would not be comparable.
    if (rows.size() < 90000) state.SkipWithError("too few rows");
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_ExportTenThousandBills)->Unit(benchmark::kMillisecond);

// The export's own statement stepped bare: what reading the rows adds beside it.
void BM_BareExportStatement(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const SqlStatement st = BillExportStatement(TBillSide::StockOut, TenThousandBills());
    benchmark::DoNotOptimize(CountRows(st.sql, st.values));
  }
}
BENCHMARK(BM_BareExportStatement)->Unit(benchmark::kMillisecond);

// The bare join of the same bills' lines with their names, stepped.
void BM_BareExportTenThousandBills(benchmark::State& state) {
  Db();
  // The exclusive upper bound 2021-05-31 matches the range's last day, 2021-05-30. Comparing text
  // dates works only because the fill stored them as YYYY-MM-DD.
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT B.ShipmentBillCode, B.CustomerName, B.ShipmentDate, G.GoodsName, G.GoodCode, G.Spec, G.Model, "
        "U.GoodsUnitName, D.Amount, D.UnitPrice, D.Amount * D.UnitPrice, S.StorageName "
        "FROM ShipmentBill B JOIN ShipmentDetail D ON D.ShipmentBillID = B.ShipmentBillID "
        "LEFT JOIN GoodsInfo G ON D.GoodsID = G.GoodsID LEFT JOIN GoodsUnit U ON G.GoodsUnitID = U.GoodsUnitID "
        "LEFT JOIN StorageInfo S ON D.StorageID = S.StorageID "
        "WHERE B.ShipmentDate >= ? AND B.ShipmentDate < ? ORDER BY B.ShipmentBillID DESC, D.DetailID"),
        {QStringLiteral("2021-01-01"), QStringLiteral("2021-05-31")}));
}
BENCHMARK(BM_BareExportTenThousandBills)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object is created before RunBenchmarks, so it exists when the first
  // benchmark's Db() fills the database.
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
