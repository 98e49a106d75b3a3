// The ledger at the scale of a large account set: the running balances of a journal of 1,000,000
// rows, and one posting of a bill into money on a database of that size.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/money/Ledger.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"

namespace {

constexpr int JournalRows = 1000000;
constexpr int Accounts = 5;

// One account set with a journal of JournalRows rows over five accounts and about twenty years,
// dated in entry order with a few days of back-dating, balances computed once.
class LargeJournal {
 public:
  LargeJournal() {
    TransactionGuard guard;
    for (int i = 1; i <= Accounts; ++i)
      ExecSql(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) "
                             "VALUES (?, '2000-01-01', 0, 0, 0)"), {QStringLiteral("帐户%1").arg(i)});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, Owner) "
        "SELECT date('2000-01-01', '+' || (i / 140 - abs(random()) % 4) || ' days'), 1 + abs(random()) % 2, "
        "(abs(random()) % 10000000) / 100.0, 1, 1 + abs(random()) % ?, '日常收支 ' || i, '张三' FROM n"),
        {JournalRows, Accounts});
    if (!guard.Commit()) qFatal("cannot fill the journal");
    set_.Module()->Ledger()->RecalcTotalBalance(QDate(1999, 1, 1));
    for (int i = 1; i <= Accounts; ++i) set_.Module()->Ledger()->RecalcAccountBalance(i, QDate(1999, 1, 1));
  }

  TLedger& Ledger() { return *set_.Module()->Ledger(); }

 private:
  BenchAccountSet set_;
};

LargeJournal& Journal() {
  static LargeJournal journal;
  return journal;
}

// A back-dated change to the first row: every later total changes and is rewritten.
void BM_RecalcTotalBalance_Rewrite(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  for (auto _ : state) {
    state.PauseTiming();
    ExecSql(QStringLiteral("UPDATE Balance SET Money = Money + 1 WHERE BalanceID = 1"));
    state.ResumeTiming();
    ledger.RecalcTotalBalance(QDate(1999, 1, 1));
  }
  state.SetItemsProcessed(state.iterations() * JournalRows);
}
BENCHMARK(BM_RecalcTotalBalance_Rewrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run when nothing changed: every row is computed and compared, none is written. The bare
// side steps the window SELECT of the running totals (in ten-thousandths, as the ledger keeps them)
// over the whole journal through the C API.
void BM_RecalcTotalBalance_Unchanged(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  BenchPairSides sides;
  sides.program = [&] { ledger.RecalcTotalBalance(QDate(1999, 1, 1)); };
  sides.bare = [] {
    BareStatement run(
        "SELECT BalanceID, SUM(iif(Type = 1, 1, -1) * CAST(ROUND(IFNULL(Money, 0) * 10000) AS INTEGER)) "
        "OVER (ORDER BY BalanceDate, BalanceID ROWS UNBOUNDED PRECEDING) FROM Balance WHERE BalanceDate >= '1999-01-01'");
    while (run.Step()) benchmark::DoNotOptimize(run.Int(1));
  };
  RunBenchPair(state, sides);
  state.SetItemsProcessed(state.iterations() * JournalRows);
}
BENCHMARK(BM_RecalcTotalBalance_Unchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// One account (a fifth of the journal) from its first row, every row rewritten.
void BM_RecalcAccountBalance_Rewrite(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  const qint64 account = ScalarSql(QStringLiteral("SELECT AccountID FROM Balance WHERE BalanceID = 1")).toLongLong();
  for (auto _ : state) {
    state.PauseTiming();
    ExecSql(QStringLiteral("UPDATE Balance SET Money = Money + 1 WHERE BalanceID = 1"));
    state.ResumeTiming();
    ledger.RecalcAccountBalance(account, QDate(1999, 1, 1));
  }
}
BENCHMARK(BM_RecalcAccountBalance_Rewrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a stock-out posting asks of the ledger: a receivable, a journal row dated today and the
// balances from today, in the posting's own transaction.
void BM_PostShipmentBillIntoMoney(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  for (auto _ : state) {
    state.PauseTiming();
    ExecSql(QStringLiteral(
        "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, CustomerID, ShouldReceive, RealReceive, "
        "ShipmentTypeID, IsSent, AccountID, Manager) VALUES ('CK-0220240101000001', '2024-01-01', 1, 100, 40, 2, 1, 3, '李四')"));
    const qint64 bill = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    state.ResumeTiming();
    TransactionGuard posting;
    ledger.CreateReceivableFromShipmentBill(bill);
    if (!posting.Commit()) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_PostShipmentBillIntoMoney)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler([](const MessageRequest&) { return MsgAnswer::No; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
