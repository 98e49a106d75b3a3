#pragma once
// Pairs of benchmarks timed alternately in one run. The program side is what the user triggers (a
// service call, an import as its window runs it); the bare side is the plainest SQL that gives the
// same result, written for the benchmark and run through SQLite's C API on the program's own
// connection (so both sides share its page cache), never through the program's statements.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/base/Storage.h"

// The handle of the program's main connection.
inline sqlite3* BareHandle() {
  const QVariant handle = MainDatabase().driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) qFatal("no sqlite handle");
  return *static_cast<sqlite3* const*>(handle.constData());
}

// One statement of the bare side, finalised with the object.
class BareStatement {
 public:
  explicit BareStatement(const char* sql) : db_(BareHandle()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) qFatal("bare: %s", sqlite3_errmsg(db_));
  }
  ~BareStatement() { sqlite3_finalize(stmt_); }
  BareStatement(const BareStatement&) = delete;
  BareStatement& operator=(const BareStatement&) = delete;

  BareStatement& Bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  BareStatement& Bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
  }
  BareStatement& Bind(int index, const QByteArray& utf8) {
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // The next row; false at the end, when the statement is reset for another run.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) qFatal("bare: %s", sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  void Reset() { sqlite3_reset(stmt_); }
  qint64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Double(int column) const { return sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  int Columns() const { return sqlite3_column_count(stmt_); }
  // Reads every column of the current row as a list would show it.
  void ReadRow() const {
    for (int c = 0, n = Columns(); c < n; ++c) {
      switch (sqlite3_column_type(stmt_, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt_, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt_, c)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(stmt_, c)); break;
      }
    }
  }
  qint64 LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  QByteArray Text(int column) const {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)), sqlite3_column_bytes(stmt_, column));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements without rows on the main connection's handle.
inline void BareExec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(BareHandle(), sql, nullptr, nullptr, &error) != SQLITE_OK) qFatal("bare: %s", error);
}

inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which 95 of 100 lie (nearest rank).
inline double P95Of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = (values.size() * 95 + 99) / 100;
  return values[std::max<size_t>(rank, 1) - 1];
}

// The two sides of a pair, each with its own preparation and clean-up outside the timing.
struct BenchPairSides {
  std::function<void()> programSetUp;
  std::function<void()> program;
  std::function<void()> programTearDown;
  std::function<void()> bareSetUp;
  std::function<void()> bare;
  std::function<void()> bareTearDown;
};

// Times both sides once per iteration, alternating which goes first. The iteration's time is the
// program's; the counters hold both medians in ms and their ratio, and from 20 runs on both 95th
// percentiles. Register with UseManualTime().
inline void RunBenchPair(benchmark::State& state, const BenchPairSides& sides) {
  std::vector<double> program;
  std::vector<double> bare;
  const auto time = [](const std::function<void()>& setUp, const std::function<void()>& run,
                       const std::function<void()>& tearDown, std::vector<double>& into) {
    if (setUp) setUp();
    QElapsedTimer timer;
    timer.start();
    run();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (tearDown) tearDown();
    into.push_back(ms);
    return ms;
  };
  bool programFirst = true;
  for (auto _ : state) {
    double ms = 0;
    if (programFirst) {
      ms = time(sides.programSetUp, sides.program, sides.programTearDown, program);
      time(sides.bareSetUp, sides.bare, sides.bareTearDown, bare);
    } else {
      time(sides.bareSetUp, sides.bare, sides.bareTearDown, bare);
      ms = time(sides.programSetUp, sides.program, sides.programTearDown, program);
    }
    programFirst = !programFirst;
    state.SetIterationTime(ms / 1e3);
  }
  const double p = MedianOf(program);
  const double b = MedianOf(bare);
  state.counters["program_ms"] = p;
  state.counters["bare_ms"] = b;
  state.counters["ratio"] = b > 0 ? p / b : 0;
  // A tail only means something over enough runs.
  if (program.size() >= 20) {
    state.counters["program_p95_ms"] = P95Of(program);
    state.counters["bare_p95_ms"] = P95Of(bare);
  }
}
