// Receivables at the scale of a large account set: 100,000 receivables, 1,000,000 bill lines over
// 100,000 goods, 1,000,000 journal rows. The default list and the goods filter as the window opens
// them (first chunk, count, footer sums), and a registration deleted with its recalculations, each
// beside the bare statements it runs.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/Ledger.h"
#include "core/money/ReceivablePayable.h"
#include "core/shell/DataModule.h"

namespace {

constexpr int Receivables = 100000;
constexpr int Goods = 100000;
constexpr int BillLines = 1000000;
constexpr int JournalRows = 1000000;
constexpr int Accounts = 5;

// Owns a bench account set filled with the large receivables data. It is reached only through
// Set(), so the fill happens once per process.
class LargeSet {
 public:
  // Inserts run in one transaction. The ledger recalculations run only after the commit and start
  // from 1999-01-01, which is before every journal date, so every running balance is rebuilt.
  LargeSet() {
    TransactionGuard guard;
    for (int i = 1; i <= Accounts; ++i)
      ExecSql(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) "
                             "VALUES (?, '2000-01-01', 0, 0, 0)"), {QStringLiteral("帐户%1").arg(i)});
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO CustomerInfo (CustomerName, CustomerKind) SELECT '客户' || i, 2 FROM n"),
            {1000});
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO GoodsInfo (GoodsName) SELECT '商品' || i FROM n"),
            {Goods});
    // The bill date advances one day every 14 bills: i = 1 to 13 fall on 2000-01-01 and i = 14 on
    // the next day. The receivables below use the same rule.
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, CustomerID, ShipmentTypeID, IsSent) "
                           "SELECT 'CK-' || i, date('2000-01-01', '+' || (i / 14) || ' days'), 1 + i % 1000, 1, 1 FROM n"),
            {Receivables});
    // Bill 1 + i % 100000 gives each bill exactly ten lines. Goods are picked with random(), so
    // which receivables match a goods filter changes from one fill to the next.
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice) "
                           "SELECT 1 + i % ?, 1 + abs(random()) % ?, 1, 10 FROM n"),
            {BillLines, Receivables, Goods});
    // Seven in ten still open.
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO AccountReceivable (HappenDate, ReceiveDate, CustomerID, BillNo, ShouldReceive, "
                           "RealReceive, Oddment, Balance, AccountID, ShipmentBillID, UserNum, ExamState, Remark) "
                           "SELECT date('2000-01-01', '+' || (i / 14) || ' days'), date('2000-01-01', '+' || (i / 14) || ' days'), "
                           "1 + i % 1000, 'CK-' || i, 1000, iif(i % 10 < 3, 1000, 200), 0, iif(i % 10 < 3, 0, 800), "
                           "1 + i % ?, i, 1, 0, '月结' FROM n"),
            {Receivables, Accounts});
    // Journal dates advance every 140 rows and so span the same days as the receivables. Type,
    // money (0 to 99,999.99) and account are random per row.
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, Owner) "
                           "SELECT date('2000-01-01', '+' || (i / 140) || ' days'), 1 + abs(random()) % 2, "
                           "(abs(random()) % 10000000) / 100.0, 1, 1 + abs(random()) % ?, '日常收支 ' || i, '张三' FROM n"),
            {JournalRows, Accounts});
    // A failed commit ends the process rather than benchmarking a partial set.
    if (!guard.Commit()) qFatal("cannot fill the account set");
    Ledger().RecalcTotalBalance(QDate(1999, 1, 1));
    for (int i = 1; i <= Accounts; ++i) Ledger().RecalcAccountBalance(i, QDate(1999, 1, 1));
  }

  TLedger& Ledger() { return *set_.Module()->Ledger(); }

 private:
  BenchAccountSet set_;
};

LargeSet& Set() {
  static LargeSet set;
  return set;
}

// Binds values by position, exits the process on a failed exec, and steps through every row so the
// whole result is produced. The count is returned only to keep the work observable.
int Run(QSqlQuery& query, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) query.bindValue(i, values.at(i));
  if (!query.exec()) qFatal("%s", qPrintable(query.lastError().text()));
  int rows = 0;
  while (query.next()) ++rows;
  return rows;
}

// ---- The list as the window opens it ----

void OpenList(const DueListFilter& filter) {
  // A new model on each call, so nothing loaded by an earlier iteration is reused.
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  const SqlStatement st = DueListStatement(DueSide::Receivable, filter);
  model.SetQuery(st.sql, st.values);
  benchmark::DoNotOptimize(model.RecordCount());
  // Sums the three money columns for the footer. The indexes are looked up by name from the model.
  const QList<int> sums = {model.FieldIndex(QStringLiteral("ShouldReceive")), model.FieldIndex(QStringLiteral("RealReceive")),
                           model.FieldIndex(QStringLiteral("Balance"))};
  benchmark::DoNotOptimize(model.Sums(sums));
}

// Writes out what OpenList measures as four statements: column discovery (LIMIT 0), the first
// chunk of 257 rows, the row count, and the footer sums. They are prepared once, outside the timed
// loop.
void OpenListBare(benchmark::State& state, const DueListFilter& filter) {
  const SqlStatement st = DueListStatement(DueSide::Receivable, filter);
  QSqlQuery fields = Prepared(QStringLiteral("SELECT * FROM (") + st.sql + QStringLiteral(") LIMIT 0"));
  QSqlQuery chunk = Prepared(QStringLiteral("SELECT * FROM (") + st.sql + QStringLiteral(") LIMIT 257 OFFSET 0"));
  QSqlQuery count = Prepared(QStringLiteral("SELECT COUNT(*) FROM (") + st.sql + QStringLiteral(")"));
  QSqlQuery sums = Prepared(QStringLiteral("SELECT SUM(ShouldReceive), SUM(RealReceive), SUM(Balance) FROM (") + st.sql +
                            QStringLiteral(")"));
  for (auto _ : state)
    for (QSqlQuery* query : {&fields, &chunk, &count, &sums}) benchmark::DoNotOptimize(Run(*query, st.values));
}

void BM_DefaultList(benchmark::State& state) {
  Set();
  for (auto _ : state) OpenList({});
}
// A fixed count of ten runs, because each run touches 100,000 receivables and their lines.
BENCHMARK(BM_DefaultList)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DefaultList_BareSql(benchmark::State& state) {
  Set();
  OpenListBare(state, {});
}
BENCHMARK(BM_DefaultList_BareSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// Filters by goods name. 商品1234 exists because goods are named 商品1 to 商品100000.
const DueListFilter GoodsFilter{QDate(), QDate(), QString(), QStringLiteral("商品1234"), false};

void BM_GoodsFilter(benchmark::State& state) {
  Set();
  for (auto _ : state) OpenList(GoodsFilter);
}
BENCHMARK(BM_GoodsFilter)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GoodsFilter_BareSql(benchmark::State& state) {
  Set();
  OpenListBare(state, GoodsFilter);
}
BENCHMARK(BM_GoodsFilter_BareSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- A registration deleted with its recalculations ----

// A receipt on an open receivable, dated in the middle of the journal (a quarter of the rows lie
// after it).
int AddRegistration() {
  // Receivable 50005 has i % 10 = 5, so it is one of the open ones, with a balance of 800. A
  // receipt of 10.0 therefore fits under that balance.
  DueRegEntry reg = NewDueReg(DueSide::Receivable, 50005);
  reg.regDate = QDate(2015, 1, 1);
  reg.money = 10.0;
  // The save runs inside RunGuarded, and a refusal ends the process so the delete benchmarks
  // always have a registration to remove.
  if (!RunGuarded([&] { SaveDueReg(Set().Ledger(), DueSide::Receivable, reg); })) qFatal("the registration was refused");
  return reg.regId;
}

// Only the delete is timed. Each iteration first adds a fresh registration with timing paused, so
// the journal stays the same size from run to run.
void BM_DeleteRegistration(benchmark::State& state) {
  Set();
  for (auto _ : state) {
    state.PauseTiming();
    const int regId = AddRegistration();
    state.ResumeTiming();
    DeleteDueRegistration(Set().Ledger(), DueSide::Receivable, regId);
  }
}
BENCHMARK(BM_DeleteRegistration)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same statements written out: the journal row, the registration, the receivable's balance,
// the running totals and the account's running balances from the row's date, in one transaction.
void BM_DeleteRegistration_BareSql(benchmark::State& state) {
  Set();
  for (auto _ : state) {
    state.PauseTiming();
    const int regId = AddRegistration();
    state.ResumeTiming();
    TransactionGuard guard;
    // The journal row's date and account are read before the deletes, because the recalculations
    // below start from that date and that account.
    QSqlQuery row = ExecSql(QStringLiteral("SELECT BalanceDate, AccountID FROM Balance WHERE OperType = 11 AND PriKey = ?"),
                            {regId});
    row.next();
    const QVariant date = row.value(0);
    const QVariant account = row.value(1);
    // Releases the open result set before the same table is changed.
    row.finish();
    ExecSql(QStringLiteral("DELETE FROM Balance WHERE OperType = 11 AND PriKey = ?"), {regId});
    ExecSql(QStringLiteral("DELETE FROM ReceiveReg WHERE RegID = ?"), {regId});
    // Rebuilds the balance as ShouldReceive − RealReceive − all remaining receipts − Oddment,
    // rounded to 4 places. For receivable 50005 this is back to 1000 − 200 − 0 − 0 = 800 once the
    // receipt is gone.
    ExecSql(QStringLiteral("UPDATE AccountReceivable SET Balance = ROUND(IFNULL(ShouldReceive, 0) - IFNULL(RealReceive, 0) - "
                           "IFNULL((SELECT SUM(ReceiveMoney) FROM ReceiveReg WHERE ReceiveReg.ReceivableID = "
                           "AccountReceivable.ReceivableID), 0) - IFNULL(Oddment, 0), 4) WHERE ReceivableID = 50005"));
    const QVariant total = ScalarSql(QStringLiteral("SELECT TotalBalance FROM Balance WHERE BalanceDate < ? AND BalanceDate <> '' "
                                                    "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"), {date});
    // Rebuilds every running total from that date in whole ten-thousandths: 12.3456 becomes
    // 123456, Type 1 adds and every other type subtracts. Only rows whose stored total differs are
    // written.
    ExecSql(QStringLiteral("WITH Run AS (SELECT BalanceID AS RunID, ? + SUM(iif(Type = 1, 1, -1) * "
                           "CAST(ROUND(IFNULL(Money, 0) * 10000) AS INTEGER)) OVER (ORDER BY BalanceDate, BalanceID "
                           "ROWS UNBOUNDED PRECEDING) AS Total FROM Balance WHERE BalanceDate >= ?) "
                           "UPDATE Balance SET TotalBalance = Run.Total / 10000.0 FROM Run "
                           "WHERE Balance.BalanceID = Run.RunID AND Balance.TotalBalance IS NOT Run.Total / 10000.0"),
            {qRound64(total.toDouble() * 10000), date});
    // The same rebuild limited to the row's account, starting from that account's last balance
    // before the date.
    const QVariant start = ScalarSql(QStringLiteral("SELECT AccountBalance FROM Balance WHERE AccountID = ? AND BalanceDate < ? "
                                                    "AND BalanceDate <> '' ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"),
                                     {account, date});
    ExecSql(QStringLiteral("WITH Run AS (SELECT BalanceID AS RunID, ? + SUM(iif(Type = 1, 1, -1) * "
                           "CAST(ROUND(IFNULL(Money, 0) * 10000) AS INTEGER)) OVER (ORDER BY BalanceDate, BalanceID "
                           "ROWS UNBOUNDED PRECEDING) AS Total FROM Balance WHERE AccountID = ? AND BalanceDate >= ?) "
                           "UPDATE Balance SET AccountBalance = Run.Total / 10000.0 FROM Run "
                           "WHERE Balance.BalanceID = Run.RunID AND Balance.AccountBalance IS NOT Run.Total / 10000.0"),
            {qRound64(start.toDouble() * 10000), account, date});
    // The account's balance becomes the AccountBalance of its latest dated journal row, or 0 if it
    // has none.
    ExecSql(QStringLiteral("UPDATE Account SET Balance = IFNULL((SELECT AccountBalance FROM Balance WHERE AccountID = ? AND "
                           "BalanceDate <> '' ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), 0) WHERE AccountID = ?"),
            {account, account});
    guard.CommitOrThrow();
  }
}
BENCHMARK(BM_DeleteRegistration_BareSql)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Unlike the other benchmarks, this one installs WarnAndAccept, and installs it before the
// QCoreApplication is created.
int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
