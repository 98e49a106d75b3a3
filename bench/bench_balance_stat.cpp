// The monthly income and expense trend and the category summary over a journal of 1,000,000
// rows, beside the bare grouped statement each one runs.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/money/BalanceStat.h"

namespace {

constexpr int JournalRows = 1000000;

// About twenty years of journal (2000 to 2019), 140 rows a day, over twenty categories of which
// every fifth is not counted in the statistics.
class LargeJournal {
 public:
  LargeJournal() {
    TransactionGuard guard;
    // Names repeat every fifteen: i = 1 and i = 16 are both named 分类1, so the grouped summary
    // merges such pairs. Type alternates (odd i gives 2), and IsStat is 0 for i = 5, 10, 15, 20.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, IsDel) "
        "SELECT '分类' || (i % 15), 0, 1 + i % 2, CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, 0 FROM n"));
    // The journal draws its categories from first_ to first_ + 19, which presumes the twenty new
    // ids run on contiguously from this minimum.
    first_ = ScalarSql(QStringLiteral("SELECT MIN(BalanceTypeID) FROM BalanceType WHERE BalanceTypeName LIKE '分类%'"))
                 .toLongLong();
    // The day is i / 140, so the first day gets only 139 rows and the last, i = 1,000,000, falls
    // 7142 days on. Money runs from 0.00 to 99999.99; Type is randomly 1 or 2.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title) "
        "SELECT date('2000-01-01', '+' || (i / 140) || ' days'), 1 + abs(random()) % 2, "
        "(abs(random()) % 10000000) / 100.0, ? + abs(random()) % 20, 1, '日常收支' FROM n"),
        {JournalRows, first_});
    if (!guard.Commit()) qFatal("cannot fill the journal");
  }

 private:
  // Declared before first_ and built before the constructor body runs, so the account set already
  // exists when the journal is filled.
  BenchAccountSet set_;
  qint64 first_ = 0;
};

// A function-local static, so the journal is filled once, on the first call, and shared by every
// benchmark; each calls it before its timed loop.
void Journal() { static LargeJournal journal; }

void BM_BalanceTrend_OneYear(benchmark::State& state) {
  Journal();
  for (auto _ : state) benchmark::DoNotOptimize(BuildBalanceTrend(2010, 1, 2010, 12));
}
BENCHMARK(BM_BalanceTrend_OneYear)->Unit(benchmark::kMillisecond);

// The bare statement of the trend with the same bounds, read to its end.
void BM_BalanceTrend_OneYear_BareSql(benchmark::State& state) {
  Journal();
  // Prepared once outside the loop. TOTAL yields 0.0 rather than NULL for a month with no rows,
  // and every Type other than 1 falls into the second column.
  QSqlQuery q = PrepareQuery(QStringLiteral(
      "SELECT substr(A.BalanceDate, 1, 7) AS YM, "
      "ROUND(TOTAL(CASE WHEN A.Type = 1 THEN A.Money END), 4), "
      "ROUND(TOTAL(CASE WHEN A.Type = 1 THEN NULL ELSE A.Money END), 4) "
      "FROM Balance A JOIN BalanceType B ON A.BalanceTypeID = B.BalanceTypeID "
      "WHERE B.IsStat = 1 AND A.BalanceDate >= ? AND A.BalanceDate < ? GROUP BY YM"));
  for (auto _ : state) {
    // The dates are text in YYYY-MM-DD form, so string comparison gives the half-open year from
    // 2010-01-01 up to but not including 2011-01-01.
    q.addBindValue(QStringLiteral("2010-01-01"));
    q.addBindValue(QStringLiteral("2011-01-01"));
    ExecQuery(q);
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble() + q.value(2).toDouble();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BalanceTrend_OneYear_BareSql)->Unit(benchmark::kMillisecond);

void BM_BalanceTypeStat_OneMonth(benchmark::State& state) {
  Journal();
  for (auto _ : state) benchmark::DoNotOptimize(BuildBalanceTypeStat(2010, 6, 2));
}
BENCHMARK(BM_BalanceTypeStat_OneMonth)->Unit(benchmark::kMillisecond);

void BM_BalanceTypeStat_OneMonth_BareSql(benchmark::State& state) {
  Journal();
  // Grouping by name merges categories that share a name, and MIN(A.BalanceID) orders the groups
  // by their first row in the journal.
  QSqlQuery q = PrepareQuery(QStringLiteral(
      "SELECT IFNULL(B.BalanceTypeName, '') COLLATE BINARY AS Name, ROUND(TOTAL(A.Money), 4) "
      "FROM Balance A JOIN BalanceType B ON A.BalanceTypeID = B.BalanceTypeID "
      "WHERE B.IsStat = 1 AND A.BalanceDate >= ? AND A.BalanceDate < ? AND A.Type = ? "
      "GROUP BY Name ORDER BY MIN(A.BalanceID)"));
  for (auto _ : state) {
    q.addBindValue(QStringLiteral("2010-06-01"));
    q.addBindValue(QStringLiteral("2010-07-01"));
    // The 2 matches the last argument given to BuildBalanceTypeStat above.
    q.addBindValue(2);
    ExecQuery(q);
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BalanceTypeStat_OneMonth_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Every message request is answered No without being shown, so no prompt stops a run.
  SetMessageHandler([](const MessageRequest&) { return MsgAnswer::No; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
