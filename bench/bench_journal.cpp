// The journal window at the scale of a large account set (1,000,000 rows on 5 accounts): its first
// page for all accounts with the transfer legs hidden and for one category with its descendants,
// each beside the bare filtered SELECT of the same rows; its list scrolled 900,000 records down,
// chunk by chunk, beside the list's first chunk read plainly; and an entry saved a year back beside
// the recalculations alone.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>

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

// The window's list (every account, every row), its key as the window gives it, loaded 900,000
// records down at once (a jump); each iteration reads the next chunk as a view scrolling on does.
// Counters: the chunks' median and maximum, the first chunk after the jump and the first of the
// list. Bare side: the list's first chunk, the plainest SELECT of its rows through the C API.
void JournalChunksAt900000(benchmark::State& state) {
  TLedger& ledger = Journal().Ledger();
  const SqlStatement s = JournalListStatement(ledger, JournalFilter());
  SqlGridModel model;
  model.SetKeyField(QStringLiteral("BalanceID"));
  QElapsedTimer timer;
  timer.start();
  if (!model.SetQuery(s.sql, s.values)) qFatal("journal query failed");
  const double firstOfList = timer.nsecsElapsed() / 1e6;
  model.EnsureFetched(900000 - 1);
  if (model.rowCount() < 900000) qFatal("journal list too short");
  std::vector<double> chunks;
  BenchPairSides sides;
  sides.program = [&] {
    QElapsedTimer chunk;
    chunk.start();
    model.fetchMore(QModelIndex());
    chunks.push_back(chunk.nsecsElapsed() / 1e6);
  };
  sides.bare = [] {
    BareStatement first(
        "SELECT A.BalanceID, A.BalanceDate, A.Type, A.Money, A.BalanceTypeID, A.AccountID, A.Remark, A.Title, A.Owner, "
        "A.OperType, A.PriKey, A.Flag, B.AccountName, C.BalanceTypeName, iif(A.Type = 1, A.Money, NULL), "
        "iif(A.Type = 1, NULL, A.Money) FROM Balance A LEFT JOIN Account B ON A.AccountID = B.AccountID "
        "LEFT JOIN BalanceType C ON A.BalanceTypeID = C.BalanceTypeID ORDER BY A.BalanceDate, A.BalanceID LIMIT 257");
    int rows = 0;
    while (first.Step()) {
      first.ReadRow();
      ++rows;
    }
    benchmark::DoNotOptimize(rows);
  };
  RunBenchPair(state, sides);
  state.counters["first_of_list_ms"] = firstOfList;
  state.counters["first_after_jump_ms"] = chunks.empty() ? 0 : chunks.front();
  state.counters["max_ms"] = chunks.empty() ? 0 : *std::max_element(chunks.begin(), chunks.end());
  state.counters["rows_loaded"] = model.rowCount();
}
void BM_JournalChunkAt900000(benchmark::State& state) { JournalChunksAt900000(state); }
BENCHMARK(BM_JournalChunkAt900000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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

// The chunks again once the database has statistics (ANALYZE): registered last, since the
// statistics stay.
void BM_JournalChunkAt900000_AfterAnalyze(benchmark::State& state) {
  Journal();
  static const bool analysed = [] {
    ExecSql(QStringLiteral("ANALYZE"));
    return true;
  }();
  benchmark::DoNotOptimize(analysed);
  JournalChunksAt900000(state);
}
BENCHMARK(BM_JournalChunkAt900000_AfterAnalyze)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
