// The stock views at the scale the program is built for: 100,000 goods with 1,000,000 lots (ten
// each over two rooms), and one goods with 10,000 documents (2,500 each of posted stock-in lines,
// stock-out lines, executed transfer lines and applied count lines). Each figure stands beside
// the bare SQL it runs: the summary's and the lots window's first screen (the grid reads a chunk
// of 256 records and one more) and the summary's footer sums beside the bare aggregate over the
// lots, the same with a room chosen, and the in/out history of the busy goods beside its five
// bare statements; and the lots window's clean-ups beside the bare reads they need.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "core/stock/GoodsStockChange.h"
#include "core/stock/StockViews.h"

namespace {

// Goods 1 to 100,000 each get ten lots from the stock-in lines below: goods g holds lots 10(g-1)+1
// to 10g, five in each room.
constexpr int Goods = 100000;
constexpr int LotsPerGoods = 10;
constexpr qint64 BusyGoods = 1;
// There are four kinds of document, so the busy goods has 10,000 in all. Each transfer adds a row
// for both of its rooms, so the history shows 12,500 rows.
constexpr int BusyDocuments = 2500;  // of each kind
// The kept lots get DetailIDs 2,000,001 to 2,001,000 and goods 50,001 to 51,000. Those IDs sit
// above the 1,000,000 lots copied from StockDetail, and those goods already hold ten regular lots
// each.
constexpr int KeptLots = 1000;
constexpr qint64 KeptLotBase = 2000000;
constexpr qint64 KeptGoodsBase = 50000;

// Builds one shared database in the account set's folder. The constructor fills it in a single
// transaction and then gathers planner statistics, so every benchmark reads the same data.
class StockViewDatabase {
 public:
  StockViewDatabase() {
    // Points the program's paths at the account set's folder before any table is written.
    InitAppPaths(set_.Folder());
    TransactionGuard guard;
    AddTwoRooms();
    // The one unit, which gets GoodsUnitID 1 in this fresh table; every goods below refers to it.
    Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
    // Goods i gets code printf('G%07d', i), for example G0000042 for goods 42. SubUnitRate is i %
    // 3, so every third goods has a rate of 0.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, SalePrice, SubUnitRate, IsValid) "
         "SELECT '商品' || i, printf('G%07d', i), 1, 1, (i % 7) || '.5', 'M' || (i % 31), 20, i % 3, 1 FROM n",
         {Goods});
    // 10,000 posted stock-in bills of 100 lines; line i makes lot i.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, ProviderID, StorageID, IsSent) "
         "SELECT i, 'RK-' || i, date('2020-01-01', '+' || (i % 1000) || ' days'), 1 + i % 4, 1, 1, 1 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
         "SELECT i + 1, 1 + i / 100, 1 + i / ?, 10, 1 + i % 10, 1 + i % 2 FROM n",
         {Goods * LotsPerGoods - 1, LotsPerGoods});
    // Each lot copies its line, but RetainAmount is Amount - DetailID % 11, so it runs from 0 to
    // 10. Lot 26 keeps 6 and lot 11 keeps 0. AddDate cycles over 1,000 days.
    Exec("INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
         "StockDetailID) SELECT DetailID, GoodsID, StorageID, Amount, Amount - DetailID % 11, UnitPrice, "
         "date('2020-01-01', '+' || (DetailID % 1000) || ' days'), StockBillID, DetailID FROM StockDetail");
    // The busy goods: its documents, spread over 1,000 days.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) SELECT 1 + i % 10000, ?, 3, 2, 1 + i % 2 FROM n",
         {BusyDocuments, BusyGoods});
    // Stock-out bills 1 to 2,500 are posted, with types cycling 1 to 5. The detail insert below
    // reads this table, so it must come after it.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, ShipmentTypeID, CustomerID, CustomerName, IsSent) "
         "SELECT i, 'CK-' || i, date('2020-01-01', '+' || (i % 1000) || ' days'), 1 + i % 5, 1, '客户', 1 FROM n",
         {BusyDocuments});
    // Each bill gets one line of 2 for the busy goods, in room 1 + ShipmentBillID % 2. No other
    // goods has a stock-out line.
    Exec("INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT ShipmentBillID, ?, 5, 1 + ShipmentBillID % 2, 2 FROM ShipmentBill",
         {BusyGoods});
    // The source is 1 + i % 2 and the destination is 2 - i % 2, so the rooms always differ. Odd
    // moves go from room 2 to room 1, even moves from room 1 to room 2.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsMove (MoveID, MoveCode, MoveDate, SourceStorageID, DestStorageID, IsExec) "
         "SELECT i, 'DB-' || i, date('2020-01-01', '+' || (i % 1000) || ' days'), 1 + i % 2, 2 - i % 2, 1 FROM n",
         {BusyDocuments});
    // One line per move, taken from its source room. Every line has DetailID 1.
    Exec("INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, StorageID, Amount, MoveAmount, Price) "
         "SELECT MoveID, 1, ?, SourceStorageID, 1, 1, 2 FROM GoodsMove",
         {BusyGoods});
    // Applied counts alternate between rooms 1 and 2, one per day position like the other
    // documents.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO StockCheck (CheckID, CheckCode, CheckDate, StorageID, IsUpdate) "
         "SELECT i, 'PD-' || i, date('2020-01-01', '+' || (i % 1000) || ' days'), 1 + i % 2, 1 FROM n",
         {BusyDocuments});
    // Every count line finds 9 where 10 were expected. The history's count statement therefore
    // reads each one as a change of -1.
    Exec("INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
         "SELECT CheckID, 1, ?, StorageID, 10, 9, 2 FROM StockCheck",
         {BusyGoods});
    // Goods never sold, each with a lot without origin that an applied count stands on: the lots
    // window's clean-up looks at them all, and the rebuild keeps every one.
    Exec("INSERT INTO StockCheck (CheckID, CheckCode, CheckDate, StorageID, IsUpdate) VALUES (?, 'PD-kept', '2020-06-01', 1, 1)",
         {BusyDocuments + 1});
    // Row i makes lot 2,000,000 + i for goods 50,000 + i in room 1. Its Amount is 0, RetainAmount
    // is 2 and StockBillID is 0. Its AddDate comes before every other lot.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
         "SELECT ? + i, ? + i, 1, 0, 2, 0, '2019-12-31', 0 FROM n",
         {KeptLots, KeptLotBase, KeptGoodsBase});
    // DetailID > KeptLotBase matches exactly the 1,000 kept lots. Each one gets a count line of 0
    // to 2, a change of +2 that equals the lot's RetainAmount.
    Exec("INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
         "SELECT ?, DetailID, GoodsID, StorageID, 0, 2, 0 FROM GoodsStockDetail WHERE DetailID > ?",
         {BusyDocuments + 1, KeptLotBase});
    // A failed commit aborts the run, because every benchmark depends on this data.
    if (!guard.Commit()) qFatal("cannot fill the database");
    // ANALYZE runs after the commit, so SQLite's planner statistics describe the filled tables
    // when the views' statements are planned.
    Exec("ANALYZE");
    // The expected figures are 100,000 goods and 1,001,000 lots: the copied lots plus the kept
    // ones.
    fprintf(stderr, "filled: %lld goods, %lld lots\n", ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsInfo")).toLongLong(),
            ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsStockDetail")).toLongLong());
  }

 private:
  // This is the only member, so the account set exists before the constructor body asks for its
  // folder.
  BenchAccountSet set_;
};

// The database is built on the first call and reused afterwards. Each benchmark calls this before
// its timed loop, so the fill cost is never timed.
StockViewDatabase& Db() {
  static StockViewDatabase db;
  return db;
}

// The summary's aggregate over the lots, bare: every goods' stock and received-weighted price.
QString BareAggregate(bool room) {
  // The price is weighted by the amount received, not the amount remaining. Each regular goods has
  // lots of 10 at prices 1 to 10, giving 5.5. In room 2 (prices 2, 4, 6, 8, 10) it gives 6. The
  // zero-amount kept lots do not move it. HAVING drops goods whose received total rounds to zero.
  return QStringLiteral("SELECT GoodsID, SUM(RetainAmount), SUM(Amount * Price) / SUM(Amount) FROM GoodsStockDetail "
                        "WHERE GoodsID IS NOT NULL") +
         (room ? QStringLiteral(" AND StorageID = ?") : QString()) +
         QStringLiteral(" GROUP BY GoodsID HAVING ROUND(SUM(Amount), 4) <> 0");
}

// The unfiltered summary benchmark passes room 0; the room benchmark passes 2.
void OpenSummary(benchmark::State& state, qint64 room) {
  Db();
  TStockViewFilter filter;
  filter.storageId = room;
  for (auto _ : state) {
    // A new model is built on each iteration, so every run pays for the whole open.
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    const TStockViewStatement st = GoodsStockStatement(filter);
    // The footer sums below run even after a failed listing.
    if (!model.SetQuery(st.sql, st.values)) state.SkipWithError("listing failed");
    // The footer: 数量, 总成本, 预售总值, 子单位数量 over every listed goods.
    const QList<double> sums = model.Sums({model.FieldIndex(QStringLiteral("Amount")), model.FieldIndex(QStringLiteral("TotalPrice")),
                                           model.FieldIndex(QStringLiteral("SaleTotalPrice")),
                                           model.FieldIndex(QStringLiteral("SubUnitAmount"))});
    // Keeps the sums alive so the call is not optimised away.
    benchmark::DoNotOptimize(sums);
  }
}

void BM_SummaryFirstScreenWithFooter(benchmark::State& state) { OpenSummary(state, 0); }
BENCHMARK(BM_SummaryFirstScreenWithFooter)->Unit(benchmark::kMillisecond);

void BM_BareSummaryAggregate(benchmark::State& state) {
  Db();
  // ReadAllRows reads every result row, while the model reads only its first screen. This side is
  // therefore the whole aggregate.
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllRows(BareAggregate(false)));
}
BENCHMARK(BM_BareSummaryAggregate)->Unit(benchmark::kMillisecond);

void BM_SummaryRoomFilterWithFooter(benchmark::State& state) { OpenSummary(state, 2); }
BENCHMARK(BM_SummaryRoomFilterWithFooter)->Unit(benchmark::kMillisecond);

void BM_BareSummaryAggregateOfRoom(benchmark::State& state) {
  Db();
  // The 2 binds the room placeholder that BareAggregate(true) appends.
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllRows(BareAggregate(true), {2}));
}
BENCHMARK(BM_BareSummaryAggregateOfRoom)->Unit(benchmark::kMillisecond);

// Opens the lots window's statement in a grid and touches its row count, with the room handled as
// in OpenSummary.
void OpenLots(benchmark::State& state, qint64 room) {
  Db();
  TStockViewFilter filter;
  filter.storageId = room;
  for (auto _ : state) {
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    const TStockViewStatement st = StockLotsStatement(filter);
    if (!model.SetQuery(st.sql, st.values)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}

// Builds the same statement the lots window uses and reads it without the model.
void BareLots(benchmark::State& state, qint64 room) {
  Db();
  TStockViewFilter filter;
  filter.storageId = room;
  for (auto _ : state) {
    const TStockViewStatement st = StockLotsStatement(filter);
    // LIMIT 257 makes the bare side read one chunk of 256 and one more, the same rows as the
    // grid's first read.
    benchmark::DoNotOptimize(ReadAllRows(st.sql + QStringLiteral(" LIMIT 257"), st.values));
  }
}

void BM_LotsFirstScreen(benchmark::State& state) { OpenLots(state, 0); }
BENCHMARK(BM_LotsFirstScreen)->Unit(benchmark::kMillisecond);
void BM_BareLotsFirstScreen(benchmark::State& state) { BareLots(state, 0); }
BENCHMARK(BM_BareLotsFirstScreen)->Unit(benchmark::kMillisecond);
void BM_LotsRoomFilter(benchmark::State& state) { OpenLots(state, 2); }
BENCHMARK(BM_LotsRoomFilter)->Unit(benchmark::kMillisecond);
void BM_BareLotsRoomFilter(benchmark::State& state) { BareLots(state, 2); }
BENCHMARK(BM_BareLotsRoomFilter)->Unit(benchmark::kMillisecond);

// The busy goods' 10,000 documents (12,500 rows with both sides of every transfer).
void BM_HistoryOfBusyGoods(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    // All of the busy goods' history. At least 10,000 rows must come back, or the data was not
    // found.
    const std::vector<TStockChangeEntry> rows = BuildChangeList(0, BusyGoods);
    if (rows.size() < 10000) state.SkipWithError("too few rows");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_HistoryOfBusyGoods)->Unit(benchmark::kMillisecond);

void BM_BareHistoryStatements(benchmark::State& state) {
  Db();
  // One statement per source kind (initial stock, stock-in, transfers, stock-out, counts), each
  // bound to the busy goods. Counts yield CheckAmount - Amount.
  static const char* const statements[] = {
      "SELECT StorageID, Amount, InitDate, Remark FROM StockInit WHERE IsImport = 1 AND Amount <> 0 AND GoodsID = ?",
      "SELECT A.PaperCode, B.Amount, A.StockDate, B.Remark, B.StorageID, T.StockTypeName, "
      "CASE WHEN A.StockTypeID IN (3, 4) THEN D.DeptName ELSE C.CustomerName END "
      "FROM StockBill A INNER JOIN StockDetail B ON A.StockBillID = B.StockBillID "
      "LEFT JOIN StockType T ON A.StockTypeID = T.StockTypeID "
      "LEFT JOIN CustomerInfo C ON A.ProviderID = C.CustomerID LEFT JOIN DeptInfo D ON A.ProviderID = D.DeptID "
      "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?",
      "SELECT A.PaperCode, B.MoveAmount, A.MoveDate, B.Remark, A.SourceStorageID, A.DestStorageID "
      "FROM GoodsMove A INNER JOIN GoodsMoveDetail B ON A.MoveID = B.MoveID "
      "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID = ?",
      "SELECT A.PaperCode, B.Amount, A.ShipmentDate, A.DeliverAddress, B.Remark, B.StorageID, T.ShipmentTypeName, "
      "CASE WHEN A.ShipmentTypeID = 3 THEN D.DeptName ELSE C.CustomerName END "
      "FROM ShipmentBill A INNER JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "LEFT JOIN ShipmentType T ON A.ShipmentTypeID = T.ShipmentTypeID "
      "LEFT JOIN CustomerInfo C ON A.CustomerID = C.CustomerID LEFT JOIN DeptInfo D ON A.CustomerID = D.DeptID "
      "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?",
      "SELECT A.PaperCode, B.CheckAmount - B.Amount, A.CheckDate, B.Remark, B.StorageID "
      "FROM StockCheck A INNER JOIN StockCheckDetail B ON A.CheckID = B.CheckID "
      "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 AND B.GoodsID = ?"};
  for (auto _ : state) {
    int rows = 0;
    // Sums the rows of all five statements so the total can be kept alive.
    for (const char* sql : statements) rows += ReadAllRows(QString::fromUtf8(sql), {BusyGoods});
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareHistoryStatements)->Unit(benchmark::kMillisecond);

// The lots window before its first paint: its clean-ups, which find the 1,000 lots without origin
// of goods never sold and ask the rebuild about them (it keeps them all, so nothing is written).
void BM_LotsWindowCleanup(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    // The kept lots are candidates for the second clean-up. Any deletion means one was removed
    // although the rebuild keeps it.
    const int deleted = DeleteEmptyLots() + DeleteUnusedNegativeLots(*DM_Main->StockEngine());
    if (deleted != 0) state.SkipWithError("a lot the rebuild keeps was deleted");
  }
}
BENCHMARK(BM_LotsWindowCleanup)->Unit(benchmark::kMillisecond);

// The same bare, through the SQLite C API: the first clean-up's statement, the candidates, and the
// documents of their goods that the keep rule needs (lots, applied counts, executed transfers out,
// posted stock-out lines).
void BM_BareLotsWindowCleanup(benchmark::State& state) {
  Db();
  // The driver's handle holds the sqlite3 pointer of the program's own connection, so both sides
  // work on the same database and cache.
  const QVariant handle = MainDatabase().driver()->handle();
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  const auto prepare = [db](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // A statement that fails to prepare aborts the run.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(db));
    return stmt;
  };
  // Reads every column of every row as a double, then resets the statement so the next iteration
  // can run it again.
  const auto stepAll = [](sqlite3_stmt* stmt) {
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
      ++rows;
    }
    sqlite3_reset(stmt);
    return rows;
  };
  // In this database no lot lacks both goods and amount, so this deletes nothing. It is timed only
  // for its scan.
  sqlite3_stmt* emptyLots = prepare("DELETE FROM GoodsStockDetail WHERE GoodsID IS NULL AND Amount IS NULL");
  // Returns one JSON array of goods IDs: lots with StockBillID 0 whose goods has no stock-out
  // line. Here that is exactly goods 50,001 to 51,000.
  sqlite3_stmt* candidates = prepare(
      "SELECT json_group_array(DISTINCT L.GoodsID) FROM GoodsStockDetail L WHERE L.StockBillID = 0 "
      "AND L.GoodsID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ShipmentDetail S WHERE S.GoodsID = L.GoodsID)");
  // Each statement takes that array through json_each, the way the clean-up reads only the
  // candidates' documents.
  sqlite3_stmt* documents[] = {
      prepare("SELECT GoodsID, StorageID, DetailID, Amount, RetainAmount, Price, StockBillID, MoveID FROM GoodsStockDetail "
              "WHERE GoodsID IN (SELECT value FROM json_each(?)) ORDER BY GoodsID, StorageID, AddDate, DetailID"),
      prepare("SELECT B.GoodsID, B.StorageID, B.DetailID, B.CheckAmount - B.Amount FROM StockCheckDetail B "
              "JOIN StockCheck A ON A.CheckID = B.CheckID WHERE A.IsUpdate = 1 AND B.GoodsID IN (SELECT value FROM json_each(?))"),
      prepare("SELECT B.GoodsID, A.SourceStorageID, B.DetailID, B.MoveAmount FROM GoodsMoveDetail B "
              "JOIN GoodsMove A ON A.MoveID = B.MoveID WHERE A.IsExec = 1 AND B.GoodsID IN (SELECT value FROM json_each(?))"),
      prepare("SELECT B.GoodsID, B.StorageID, B.DetailID, B.Amount FROM ShipmentDetail B JOIN ShipmentBill A "
              "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1 AND B.GoodsID IN (SELECT value FROM json_each(?))")};
  for (auto _ : state) {
    sqlite3_step(emptyLots);
    sqlite3_reset(emptyLots);
    sqlite3_step(candidates);
    // The text is copied before the reset, because the pointer from sqlite3_column_text is only
    // valid until the statement is stepped or reset.
    const QByteArray goods(reinterpret_cast<const char*>(sqlite3_column_text(candidates, 0)));
    sqlite3_reset(candidates);
    qint64 rows = 0;
    for (sqlite3_stmt* stmt : documents) {
      // SQLITE_TRANSIENT makes SQLite take its own copy of the array text.
      sqlite3_bind_text(stmt, 1, goods.constData(), static_cast<int>(goods.size()), SQLITE_TRANSIENT);
      rows += stepAll(stmt);
    }
    // The expected total is 12,000 rows: 11,000 lots (ten regular plus one kept per goods) and
    // 1,000 count lines, with no transfers or stock-out lines for these goods.
    if (rows < KeptLots) state.SkipWithError("too few rows");
  }
  // Statements are finalised after the loop, once all iterations have used them.
  sqlite3_finalize(emptyLots);
  sqlite3_finalize(candidates);
  for (sqlite3_stmt* stmt : documents) sqlite3_finalize(stmt);
}
BENCHMARK(BM_BareLotsWindowCleanup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The Qt SQL classes used throughout need an application object.
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
