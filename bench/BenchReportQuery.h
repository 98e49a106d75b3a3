#pragma once
// The bare side of a report benchmark: a report's statement stepped through with every column of
// every row read once, and the loop that measures a report and counts its rows.

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Storage.h"
#include "core/reports/ReportQuery.h"

// Steps through every row of a statement, reading each column once; returns the row count.
inline qint64 StepBare(const ReportQuery& statement) {
  QSqlQuery query = PrepareQuery(statement.Sql());
  query.setForwardOnly(true);
  for (const QVariant& value : statement.Values()) query.addBindValue(value);
  ExecQuery(query);
  const int columns = query.record().count();
  qint64 rows = 0;
  while (query.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(query.value(c));
    ++rows;
  }
  return rows;
}

// Stock-out lines (1,000,000 unless said), ten on each of the bills from 1, spread over the goods
// 1..100,000, all from room 1 at a stock price of 5.
inline void FillReportSaleLines(int lines = 1000000) {
  ExecSql(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
              "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount, StockPrice, StockPrice2) "
              "SELECT (i - 1) / 10 + 1, (i * 7919) % 100000 + 1, 10 + i % 50, 1, 1 + i % 5, 5, 5 FROM n"),
          {lines});
}

// Runs the report once per iteration (after the data is made and one untimed run has warmed the
// page cache, so that neither side of a pair pays for the other's reads) and keeps its row count.
template <class Fill, class Run>
void MeasureReport(benchmark::State& state, Fill fill, Run run) {
  fill();
  qint64 rows = run();
  for (auto _ : state) rows = run();
  state.counters["rows"] = static_cast<double>(rows);
}
