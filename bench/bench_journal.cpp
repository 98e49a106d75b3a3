// The journal window at the scale of a large account set (1,000,000 rows on 5 accounts): its first
// page for all accounts with the transfer legs hidden and for one category with its descendants,
// each beside the bare filtered SELECT of the same rows; and an entry saved a year back beside the
// recalculations alone.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/Journal.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"

namespace {

constexpr int JournalRows = 1000000;
constexpr int Accounts = 5;
// The grid shows its first chunk of records.
constexpr int PageRows = SqlGridModel::ChunkSize;

// Categories: 1 (a top) with a chain of children 10 → 11 → 12; the transfer categories 4 and 5.
class LargeJournal {
 public:
  LargeJournal() {
    TransactionGuard guard;
    for (int i = 1; i <= Accounts; ++i)
      ExecSql(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) "
                             "VALUES (?, '2000-01-01', 0, 0, 0)"), {QStringLiteral("帐户%1").arg(i)});
    ExecSql(QStringLiteral("INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type) VALUES "
                           "(10, '子类', 1, 1), (11, '孙类', 10, 1), (12, '曾孙类', 11, 1), (13, '其他', 0, 2)"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, Owner) "
        "SELECT date('2000-01-01', '+' || (i / 140) || ' days'), 1 + abs(random()) % 2, "
        "(abs(random()) % 10000000) / 100.0, 13, 1 + abs(random()) % ?, "
        "'日常收支 ' || i, '张三' FROM n"),
        {JournalRows, Accounts});
    // Spread the categories: a few transfer legs, the chain, and the rest.
    ExecSql(QStringLiteral("UPDATE Balance SET BalanceTypeID = CASE BalanceID % 10 WHEN 0 THEN 4 WHEN 1 THEN 5 "
                           "WHEN 2 THEN 1 WHEN 3 THEN 10 WHEN 4 THEN 11 WHEN 5 THEN 12 ELSE 13 END"));
    if (!guard.Commit()) qFatal("cannot fill the journal");
    Ledger().RecalcTotalBalance(QDate(1999, 1, 1));
    for (int i = 1; i <= Accounts; ++i) Ledger().RecalcAccountBalance(i, QDate(1999, 1, 1));
  }
  TLedger& Ledger() { return *set_.Module()->Ledger(); }

 private:
  BenchAccountSet set_;
};

LargeJournal& Journal() {
  static LargeJournal journal;
  return journal;
}

JournalFilter Filter(bool category) {
  JournalFilter f;
  if (category) {
    f.category = JournalCategory::One;
    f.balanceTypeId = 1;
  } else {
    f.showTransfers = false;
  }
  return f;
}

// What the window runs: the statement of its filters into the grid's model, the first page read.
void FirstPage(benchmark::State& state, bool category) {
  TLedger& ledger = Journal().Ledger();
  for (auto _ : state) {
    const SqlStatement s = JournalListStatement(ledger, Filter(category));
    SqlGridModel model;
    if (!model.SetQuery(s.sql, s.values)) state.SkipWithError("query failed");
    model.EnsureFetched(PageRows - 1);
    benchmark::DoNotOptimize(model.data(model.index(PageRows - 1, 0)));
  }
}
void BM_JournalFirstPage_AllAccountsNoTransfers(benchmark::State& state) { FirstPage(state, false); }
void BM_JournalFirstPage_CategoryWithDescendants(benchmark::State& state) { FirstPage(state, true); }
BENCHMARK(BM_JournalFirstPage_AllAccountsNoTransfers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalFirstPage_CategoryWithDescendants)->Unit(benchmark::kMillisecond);

// The bare filtered SELECT of the same page.
void BarePage(benchmark::State& state, const QString& where) {
  Journal();
  for (auto _ : state) {
    QSqlQuery q = ExecSql(QStringLiteral("SELECT A.*, B.AccountName, C.BalanceTypeName FROM Balance A "
                                         "LEFT JOIN Account B ON A.AccountID = B.AccountID "
                                         "LEFT JOIN BalanceType C ON A.BalanceTypeID = C.BalanceTypeID WHERE ") +
                          where + QStringLiteral(" ORDER BY A.BalanceDate, A.BalanceID LIMIT ?"),
                          {PageRows});
    int rows = 0;
    while (q.next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
void BM_Bare_AllAccountsNoTransfers(benchmark::State& state) {
  BarePage(state, QStringLiteral("IFNULL(A.BalanceTypeID, 0) NOT IN (5, 4)"));
}
void BM_Bare_CategoryWithDescendants(benchmark::State& state) {
  BarePage(state, QStringLiteral("A.BalanceTypeID IN (1, 10, 11, 12)"));
}
BENCHMARK(BM_Bare_AllAccountsNoTransfers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_CategoryWithDescendants)->Unit(benchmark::kMillisecond);

// Saving an entry a year before the journal's end (about 1/20 of the rows after it), then the
// recalculations alone from the same day.
const QDate YearBack = QDate(2000, 1, 1).addDays(JournalRows / 140 - 365);

void BM_SaveEntryYearBack(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  for (auto _ : state) {
    JournalEntry e = NewJournalEntry(2, YearBack);
    e.money = 12.5;
    e.accountId = 2;
    e.balanceTypeId = 13;
    e.title = QStringLiteral("一年前的支出");
    if (!RunGuarded([&] { SaveJournalEntry(ledger, e); })) state.SkipWithError("refused");
    state.PauseTiming();
    DeleteJournalEntry(ledger, e.id);
    state.ResumeTiming();
  }
}
void BM_RecalcYearBack(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  for (auto _ : state) {
    state.PauseTiming();
    // A changed amount, so that the recalculations have every later row to rewrite, as a save has.
    ExecSql(QStringLiteral("UPDATE Balance SET Money = Money + 12.5 WHERE BalanceID = (SELECT MIN(BalanceID) FROM Balance "
                           "WHERE BalanceDate = ? AND AccountID = 2)"), {DateToDb(YearBack)});
    state.ResumeTiming();
    TransactionGuard guard;
    ledger.RecalcTotalBalance(YearBack);
    ledger.RecalcAccountBalance(2, YearBack);
    if (!guard.Commit()) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_SaveEntryYearBack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecalcYearBack)->Unit(benchmark::kMillisecond)->Iterations(5);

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
