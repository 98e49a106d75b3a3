// The financial analysis over 1,000,000 bill lines and the receivable summary by customer over
// 100,000 receivables of 10,000 customers, each beside the bare grouped statements it runs.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/money/DueSummary.h"
#include "core/money/FinAnalyse.h"

namespace {

// Detail rows are five per bill on each side: 100,000 bills give 500,000 stock-in lines and
// 500,000 stock-out lines.
constexpr int BillsPerSide = 100000;  // five lines each: 1,000,000 lines over both tables
constexpr int Customers = 10000;
constexpr int Receivables = 100000;

// Bills over about five years (2020 on), nine in ten posted, every kind; receivables over the
// same years, one in three settled.
class LargeBooks {
 public:
  // The whole fill is one transaction, and a failed commit ends the program. There is no ANALYZE
  // afterwards.
  LargeBooks() {
    TransactionGuard guard;
    // Bill i is dated i / 55 days after 2020-01-01: bill 110 is 2020-01-03, and bill 100,000 falls
    // about five years on. Types cycle 1..6, and every tenth bill is left unposted.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO StockBill (StockBillCode, StockDate, StockTypeID, IsSent) "
        "SELECT 'RK' || i, date('2020-01-01', '+' || (i / 55) || ' days'), 1 + i % 6, "
        "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END FROM n"),
        {BillsPerSide});
    // Shipment dates carry a time of day. Text comparison keeps them inside a half-open range:
    // '2021-12-31 10:00:00' sorts below '2022-01-01'.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, ShipmentTypeID, IsSent) "
        "SELECT 'CK' || i, date('2020-01-01', '+' || (i / 55) || ' days') || ' 10:00:00', 1 + i % 5, "
        "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END FROM n"),
        {BillsPerSide});
    for (const char* table : {"StockDetail (StockBillID", "ShipmentDetail (ShipmentBillID"})
      ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO %1, GoodsID, Amount, UnitPrice) "
                             "SELECT 1 + i / 5, 1 + i % 1000, 1 + i % 7, (abs(random()) % 100000) / 100.0 FROM n")
                  .arg(QString::fromUtf8(table)),
              {BillsPerSide * 5 - 1});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO CustomerInfo (CustomerID, CustomerName) SELECT i, '客户' || i FROM n"),
        {Customers});
    // Receivable i goes to customer 1 + i % 10,000, so each customer has ten. Every third one has
    // balance 0, the rest 40..59, against 100..149 due.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO AccountReceivable (CustomerID, HappenDate, ShouldReceive, Balance, Oddment) "
        "SELECT 1 + i % ?, date('2020-01-01', '+' || (i / 55) || ' days'), 100 + i % 50, "
        "CASE WHEN i % 3 = 0 THEN 0 ELSE 40 + i % 20 END, 0 FROM n"),
        {Receivables, Customers});
    if (!guard.Commit()) qFatal("cannot fill the books");
  }

 private:
  BenchAccountSet set_;
};

// A function-local static: the books are filled once, on the first benchmark that calls this,
// before its timed loop.
void Books() { static LargeBooks books; }

// The range of the one-year report. The bare side binds the same year as 2021-01-01 up to but not
// including 2022-01-01.
const QDate From(2021, 1, 1);
const QDate To(2021, 12, 31);

void BM_FinAnalyse_OneYear(benchmark::State& state) {
  Books();
  for (auto _ : state) benchmark::DoNotOptimize(BuildFinAnalyse(From, To));
}
BENCHMARK(BM_FinAnalyse_OneYear)->Unit(benchmark::kMillisecond);

// The two grouped statements with the same bounds, read to their end.
void BM_FinAnalyse_OneYear_BareSql(benchmark::State& state) {
  Books();
  // Only posted bills of types 1..6 count, summed by type and rounded to four places.
  QSqlQuery in = PrepareQuery(QStringLiteral(
      "SELECT A.StockTypeID, ROUND(SUM(B.Amount * B.UnitPrice), 4) FROM StockBill A JOIN StockDetail B "
      "ON A.StockBillID = B.StockBillID WHERE A.IsSent = 1 AND A.StockTypeID BETWEEN 1 AND 6 "
      "AND A.StockDate >= ? AND A.StockDate < ? GROUP BY A.StockTypeID"));
  QSqlQuery out = PrepareQuery(QStringLiteral(
      "SELECT A.ShipmentTypeID, ROUND(SUM(B.Amount * B.UnitPrice), 4) FROM ShipmentBill A JOIN ShipmentDetail B "
      "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1 AND A.ShipmentTypeID BETWEEN 1 AND 5 "
      "AND A.ShipmentDate >= ? AND A.ShipmentDate < ? GROUP BY A.ShipmentTypeID"));
  for (auto _ : state) {
    double sum = 0;
    for (QSqlQuery* q : {&in, &out}) {
      q->addBindValue(QStringLiteral("2021-01-01"));
      q->addBindValue(QStringLiteral("2022-01-01"));
      // Each query is read to its last row and its sums are added together, so every group is
      // actually fetched.
      ExecQuery(*q);
      while (q->next()) sum += q->value(1).toDouble();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FinAnalyse_OneYear_BareSql)->Unit(benchmark::kMillisecond);

void BM_FinAnalyse_AllDates(benchmark::State& state) {
  Books();
  // Null dates give the unbounded report. Its bare counterpart below has no date condition.
  for (auto _ : state) benchmark::DoNotOptimize(BuildFinAnalyse(QDate(), QDate()));
}
BENCHMARK(BM_FinAnalyse_AllDates)->Unit(benchmark::kMillisecond);

void BM_FinAnalyse_AllDates_BareSql(benchmark::State& state) {
  Books();
  QSqlQuery in = PrepareQuery(QStringLiteral(
      "SELECT A.StockTypeID, ROUND(SUM(B.Amount * B.UnitPrice), 4) FROM StockBill A JOIN StockDetail B "
      "ON A.StockBillID = B.StockBillID WHERE A.IsSent = 1 AND A.StockTypeID BETWEEN 1 AND 6 GROUP BY A.StockTypeID"));
  QSqlQuery out = PrepareQuery(QStringLiteral(
      "SELECT A.ShipmentTypeID, ROUND(SUM(B.Amount * B.UnitPrice), 4) FROM ShipmentBill A JOIN ShipmentDetail B "
      "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1 AND A.ShipmentTypeID BETWEEN 1 AND 5 "
      "GROUP BY A.ShipmentTypeID"));
  for (auto _ : state) {
    double sum = 0;
    for (QSqlQuery* q : {&in, &out}) {
      ExecQuery(*q);
      while (q->next()) sum += q->value(1).toDouble();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FinAnalyse_AllDates_BareSql)->Unit(benchmark::kMillisecond);

void BM_ReceivableSummary(benchmark::State& state) {
  Books();
  for (auto _ : state) benchmark::DoNotOptimize(BuildDueSummary(DueSide::Receivable, {}));
}
BENCHMARK(BM_ReceivableSummary)->Unit(benchmark::kMillisecond);

void BM_ReceivableSummary_BareSql(benchmark::State& state) {
  Books();
  // The HAVING clause drops customers whose balances total zero. With the fill, no customer is
  // dropped: a customer's ten receivables have numbers i 10,000 apart, and 10,000 leaves remainder
  // 1 when divided by 3, so the ten cover every remainder. Only some are settled, and all 10,000
  // customers return.
  QSqlQuery q = PrepareQuery(QStringLiteral(
      "SELECT A.CustomerID, MAX(B.CustomerName), SUM(A.ShouldReceive), SUM(A.ShouldReceive - A.Balance - A.Oddment), "
      "SUM(A.Oddment), SUM(A.Balance) FROM AccountReceivable A LEFT JOIN CustomerInfo B ON A.CustomerID = B.CustomerID "
      "GROUP BY A.CustomerID HAVING SUM(A.Balance) <> 0"));
  for (auto _ : state) {
    ExecQuery(q);
    double sum = 0;
    while (q.next()) sum += q.value(5).toDouble();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReceivableSummary_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Every message the program raises is answered with No, so nothing waits for a reply during the
  // runs.
  SetMessageHandler([](const MessageRequest&) { return MsgAnswer::No; });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
