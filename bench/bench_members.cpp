// Members and scores at the scale the program is built for: 10,000 customers each enrolled, 100,000
// stock-out bills with 1,000,000 lines, and a purchase score row for every line but half of those
// of customer 1, who has 5,000 lines. Each operation runs beside the bare SQL it comes down to:
// opening the member list (its model's fields, first chunk and count), listing both purchase lists
// of customer 1, and adding the scores of 1,000 ticked lines (rows removed again between runs,
// outside the timing). Run with --benchmark_enable_random_interleaving=true on a busy machine.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/Members.h"

namespace {

// Customer ids run 1..10,000; each id also gets one MemberInfo row, so the member list holds
// 10,000 members.
constexpr int Customers = 10000;
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int BusyCustomer = 1;  // bills 1..500: 5,000 lines
constexpr int BusyBills = 500;
constexpr int Ticked = 1000;

class MemberSet {
 public:
  // Everything is written in one transaction, and a failed commit ends the program. set_ is built
  // before this body runs, so its database exists when the inserts start.
  MemberSet() {
    QElapsedTimer timer;
    timer.start();
    TransactionGuard guard;
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactPhone, Address, CustomerKind, IsValid) "
         "SELECT i, '客户' || i, printf('010-%07d', i), '长安街' || i || '号', 2, 1 FROM n",
         {Customers});
    Exec("INSERT INTO MemberInfo (CustomerID, AddDate, InitScore, IDCard, ContractPhone, Address) "
         "SELECT CustomerID, '2024-01-01', 0, printf('3101%010d', CustomerID), ContactPhone, Address FROM CustomerInfo");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, IsScoreGood) "
         "SELECT i, '商品' || i, 'G' || i, '规格', 1 FROM n");
    // Bills 1..500 go to the busy customer, and the rest spread as 2 + i % 9,999 over customers
    // 2..10,000: bill 501 goes to 2 + 501 = 503. Only bills above 500 can have type 3, every tenth
    // of them, so the busy customer's bills are all type 2. Dates cycle through 365 days from
    // 2024-01-01.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, CustomerID, ShipmentTypeID, Rebate, IsSent, UserID) "
         "SELECT i, 'CK-' || i, date('2024-01-01', '+' || (i % 365) || ' days'), "
         "CASE WHEN i <= ? THEN ? ELSE 2 + i % (? - 1) END, CASE WHEN i > ? AND i % 10 = 0 THEN 3 ELSE 2 END, "
         "85, 1, 1 FROM n",
         {Bills, BusyBills, BusyCustomer, Customers, BusyBills});
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO ShipmentDetail (DetailID, ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) "
         "SELECT i, 1 + (i - 1) / ?, 1 + i % 1000, 9.99, 1, 1 + i % 7 FROM n",
         {Bills * LinesPerBill, LinesPerBill});
    // A purchase row per line, but for every second line of the busy customer.
    Exec("INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, ShipmentBillID, DetailID, UserID) "
         "SELECT A.ShipmentDate, A.ShipmentDate, CAST(B.Amount * B.UnitPrice AS INTEGER), B.GoodsID, '购买商品', A.CustomerID, 2, "
         "A.ShipmentBillID, B.DetailID, 1 FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
         "WHERE NOT (A.CustomerID = ? AND B.DetailID % 2 = 0)",
         {BusyCustomer});
    // Every member gets the same fixed totals, whatever its ScoreHistory rows add up to.
    Exec("UPDATE MemberInfo SET IncomeScore = 100, PayoutScore = 0, ScoreSum = 100");
    if (!guard.Commit()) qFatal("cannot fill the members");
    // The analysis runs after the commit, so the planner sees statistics of the full tables.
    ExecSql(QStringLiteral("ANALYZE"));
    fprintf(stderr, "filled in %.1f s\n", timer.elapsed() / 1000.0);
  }

 private:
  BenchAccountSet set_;
};

// The fill is a function-local static, so it runs once, on the first benchmark that calls this.
// Each benchmark calls it before its timed loop, so the fill time never counts.
void Fill() { static MemberSet set; }

// Values are bound by position on every call, replacing the last call's values. A failing
// statement stops the program. The rows are read to the end by ReadAll, whose result is returned
// so the fetch cannot be optimised away.
int Run(QSqlQuery& query, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) query.bindValue(i, values.at(i));
  if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
  return ReadAll(query);
}

// ---- Opening the member list ----

void BM_OpenMemberList(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    // A fresh model in each iteration, so the timing includes setting it up as well as its
    // queries.
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    const SqlStatement statement = MemberListStatement({});
    model.SetQuery(statement.sql, statement.values);
    benchmark::DoNotOptimize(model.RecordCount());
  }
}
BENCHMARK(BM_OpenMemberList)->Unit(benchmark::kMillisecond);

void BM_OpenMemberList_BareSql(benchmark::State& state) {
  Fill();
  // Only the text is used: the bare queries run with no bound values.
  const QString sql = MemberListStatement({}).sql;
  // The three wrappers match what a list's model runs: LIMIT 0 for the field names, a first chunk
  // of 257 rows, and the count over the whole statement.
  QSqlQuery fields = Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 0"));
  QSqlQuery chunk = Prepared(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT 257 OFFSET 0"));
  QSqlQuery count = Prepared(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"));
  for (auto _ : state)
    for (QSqlQuery* query : {&fields, &chunk, &count}) benchmark::DoNotOptimize(Run(*query, {}));
}
BENCHMARK(BM_OpenMemberList_BareSql)->Unit(benchmark::kMillisecond);

// ---- Both purchase lists of a customer with 5,000 lines ----

const char* PurchaseLinesSql =
    "SELECT A.ShipmentDate, B.GoodsID, C.GoodsName, C.GoodCode, C.Spec, B.Amount, B.UnitPrice, "
    "A.ShipmentBillID, B.DetailID, A.Rebate, S.ScoreID "
    "FROM ShipmentBill A INNER JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
    "INNER JOIN GoodsInfo C ON B.GoodsID = C.GoodsID "
    "LEFT JOIN (SELECT DetailID, MIN(ID) AS ScoreID FROM ScoreHistory "
    "WHERE CustomerID = ? AND ChangeType = 2 AND DetailID > 0 GROUP BY DetailID) S ON S.DetailID = B.DetailID "
    "WHERE A.CustomerID = ? AND IFNULL(A.ShipmentTypeID, 0) NOT IN (?) ORDER BY A.ShipmentBillID, B.DetailID";

void BM_PurchaseLines(benchmark::State& state) {
  Fill();
  // Kept outside the loop so the last load is still there for the counters after the timing ends.
  PurchaseLines lines;
  for (auto _ : state) {
    lines = LoadPurchaseLines(BusyCustomer);
    benchmark::DoNotOptimize(lines.counted.size());
  }
  // With the fill, the busy customer's 5,000 lines split into those with a purchase score row and
  // those without, so both counters show non-zero sizes.
  state.counters["counted"] = lines.counted.size();
  state.counters["not_counted"] = lines.notCounted.size();
}
BENCHMARK(BM_PurchaseLines)->Unit(benchmark::kMillisecond);

void BM_PurchaseLines_BareSql(benchmark::State& state) {
  Fill();
  QSqlQuery query = Prepared(QString::fromUtf8(PurchaseLinesSql));
  // The customer is bound twice, once for the score subquery and once for the bill filter, and
  // type 3 is excluded. None of the busy customer's bills are type 3, so all 5,000 lines come
  // back.
  for (auto _ : state) benchmark::DoNotOptimize(Run(query, {BusyCustomer, BusyCustomer, 3}));
}
BENCHMARK(BM_PurchaseLines_BareSql)->Unit(benchmark::kMillisecond);

// ---- Adding the scores of 1,000 ticked lines ----

QList<PurchaseLine> TickedLines() {
  // The lines are loaded outside any timing. mid takes at most 1,000, fewer if the list is
  // shorter.
  const PurchaseLines lines = LoadPurchaseLines(BusyCustomer);
  return lines.notCounted.mid(0, Ticked);
}

// Deletes the rows written after the last one of the filled set.
qint64 LastScoreRow() { return ScalarSql(QStringLiteral("SELECT MAX(ID) FROM ScoreHistory")).toLongLong(); }

// This relies on rows added later getting IDs above the maximum taken after the fill, so only they
// match ID > lastRow.
void RemoveAdded(qint64 lastRow) {
  QSqlQuery remove = Prepared(QStringLiteral("DELETE FROM ScoreHistory WHERE ID > ?"));
  remove.bindValue(0, lastRow);
  if (!remove.exec()) qFatal("%s", qPrintable(remove.lastError().text()));
}

void BM_AddScores(benchmark::State& state) {
  Fill();
  const QList<PurchaseLine> lines = TickedLines();
  // Taken once, after the fill and before any iteration adds rows.
  const qint64 lastRow = LastScoreRow();
  for (auto _ : state) {
    // Each iteration must add all 1,000 lines. That holds only because the rows from the previous
    // iteration were removed.
    if (AddPurchaseScores(BusyCustomer, lines) != Ticked) state.SkipWithError("not all added");
    // The removal runs with timing paused, so only the adding is measured and every iteration
    // starts from the same table.
    state.PauseTiming();
    RemoveAdded(lastRow);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddScores)->Unit(benchmark::kMillisecond);

void BM_AddScores_BareSql(benchmark::State& state) {
  Fill();
  const QList<PurchaseLine> lines = TickedLines();
  const qint64 lastRow = LastScoreRow();
  // Reads the busy customer's existing purchase detail ids. The rows are read and discarded,
  // standing for the check of lines already counted.
  QSqlQuery counted = Prepared(QStringLiteral("SELECT DetailID FROM ScoreHistory WHERE CustomerID = ? AND ChangeType = 2 AND DetailID > 0"));
  QSqlQuery insert = Prepared(QStringLiteral(
      "INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, ShipmentBillID, DetailID, UserID) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  QSqlQuery sums = Prepared(QStringLiteral("SELECT SUM(CASE WHEN Score > 0 THEN Score END), SUM(CASE WHEN Score < 0 THEN Score END) "
                                           "FROM ScoreHistory WHERE CustomerID = ?"));
  QSqlQuery update = Prepared(QStringLiteral("UPDATE MemberInfo SET IncomeScore = ?, PayoutScore = ?, ScoreSum = ? "
                                             "WHERE rowid = (SELECT rowid FROM MemberInfo WHERE CustomerID = ? ORDER BY rowid LIMIT 1)"));
  for (auto _ : state) {
    // One transaction around the 1,000 inserts and the update, so they commit once.
    MainDatabase().transaction();
    benchmark::DoNotOptimize(Run(counted, {BusyCustomer}));
    for (const PurchaseLine& line : lines) {
      // The ISO date of the bill is used as both the add date and the change date.
      const QString day = line.shipmentDate.toString(Qt::ISODate);
      Run(insert, {day, day, line.score, line.goodsId, QStringLiteral("购买商品:") + line.goodsName, BusyCustomer, 2,
                   line.shipmentBillId, line.detailId, 1});
    }
    Run(sums, {BusyCustomer});
    // The sums are read but not passed on: the update writes fixed values into the first
    // MemberInfo row of the customer, by rowid.
    Run(update, {1, 0, 1, BusyCustomer});
    MainDatabase().commit();
    state.PauseTiming();
    RemoveAdded(lastRow);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddScores_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The message handler is set before the application object exists, so any message raised during
  // setup already goes to it.
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
