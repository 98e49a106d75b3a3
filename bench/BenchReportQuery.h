#pragma once
// The bare side of a report benchmark: a report's statement stepped through SQLite's C API with
// every column of every row read once, and the loop that measures a report and counts its rows.

#include <benchmark/benchmark.h>

#include "BenchPair.h"
#include "core/base/Storage.h"
#include "core/reports/ReportQuery.h"

// Steps through every row of a statement on the program's handle, reading each column once as a
// list would show it; returns the row count.
inline qint64 StepBare(const ReportQuery& statement) {
  const QByteArray sql = statement.Sql().toUtf8();
  BareStatement bare(sql.constData());
  QList<QByteArray> texts;
  for (int i = 0; i < statement.Values().size(); ++i) {
    const QVariant& value = statement.Values()[i];
    switch (value.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong: bare.Bind(i + 1, static_cast<qint64>(value.toLongLong())); break;
      case QMetaType::Double: bare.Bind(i + 1, value.toDouble()); break;
      default: texts.append(value.toString().toUtf8()); bare.Bind(i + 1, texts.last()); break;
    }
  }
  qint64 rows = 0;
  while (bare.Step()) {
    bare.ReadRow();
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
