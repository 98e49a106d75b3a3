#pragma once
// What the database benchmarks share: filling statements written as plain text, the bare sides that
// step through a statement's rows, the fills several catalogues are built from, and the main loop.

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"

// Runs one filling statement.
inline void Exec(const char* sql, const QVariantList& values = {}) { ExecSql(QString::fromUtf8(sql), values); }

// Steps through the rows of a statement without reading them; returns the row count.
inline int CountRows(const QString& sql, const QVariantList& values) {
  QSqlQuery query = ExecSql(sql, values);
  int rows = 0;
  while (query.next()) ++rows;
  return rows;
}

// Steps through the rows reading every value, as a list must to show them; returns the row count.
inline int ReadAllRows(const QString& sql, const QVariantList& values = {}) {
  QSqlQuery query = ExecSql(sql, values);
  int rows = 0;
  while (query.next()) {
    const int columns = query.record().count();
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(query.value(c));
    ++rows;
  }
  return rows;
}

// The same on a forward-only statement prepared on the main connection.
inline qint64 StepBare(const QString& sql, const QVariantList& values = {}) {
  QSqlQuery query(QSqlDatabase::database(MainConnectionName));
  query.setForwardOnly(true);
  if (!query.prepare(sql)) throw std::runtime_error(query.lastError().text().toStdString());
  for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
  if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
  qint64 rows = 0;
  while (query.next()) {
    for (int c = 0, n = query.record().count(); c < n; ++c) benchmark::DoNotOptimize(query.value(c));
    ++rows;
  }
  return rows;
}

// A forward-only statement prepared on the main connection, to be run many times.
inline QSqlQuery Prepared(const QString& sql) {
  QSqlQuery query(MainDatabase());
  query.setForwardOnly(true);
  if (!query.prepare(sql)) qFatal("cannot prepare %s", qPrintable(sql));
  return query;
}

// Reads every value of an executed query, as a grid does with the records it shows; returns the row count.
inline int ReadAll(QSqlQuery& query) {
  int rows = 0;
  const int width = query.record().count();
  while (query.next()) {
    for (int c = 0; c < width; ++c) benchmark::DoNotOptimize(query.value(c));
    ++rows;
  }
  return rows;
}

// How far the process's resident memory rises above where it stood when the object was made, at
// its highest (Linux: the high-water mark is reset first); 0 where that cannot be read.
class PeakMemory {
 public:
  PeakMemory() {
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    base_ = StatusKb("VmRSS:");
  }
  double RiseMb() const { return std::max<qint64>(0, StatusKb("VmHWM:") - base_) / 1024.0; }

 private:
  static qint64 StatusKb(const char* field) {
    qint64 kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
      char line[256];
      const size_t length = std::strlen(field);
      while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) kb = std::atoll(line + length);
      std::fclose(status);
    }
    return kb;
  }
  qint64 base_ = 0;
};

// Rooms "1" and "2", which the lot and line fills below alternate between.
inline void AddTwoRooms() {
  ExecSql(QStringLiteral("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('1', '一号库'), ('2', '二号库')"));
}

// lotsPerGoods lots for each of the goods 1..goods, alternating rooms; every fourth lot used up,
// every tenth a negative lot.
inline void FillMixedLots(int goods, int lotsPerGoods) {
  ExecSql(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
              "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
              "SELECT 1 + i / ?, 1 + i % 2, iif(i % 10 = 9, 0, 10), "
              "CASE WHEN i % 10 = 9 THEN -2 WHEN i % 4 = 0 THEN 0 ELSE 10 - i % 3 END, 1 + i % 7, "
              "date('2020-01-01', '+' || (i % 10) || ' days'), iif(i % 10 = 9, 0, 1) FROM n"),
          {goods * lotsPerGoods - 1, lotsPerGoods});
}

// linesPerBill stock-out lines on each of the bills 1..bills, spread over the goods 1..goods.
inline void FillShipmentLines(int bills, int linesPerBill, int goods) {
  ExecSql(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
              "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, StockPrice) "
              "SELECT 1 + i / ?, 1 + (i * 7919) % ?, 1 + i % 2, 1 + i % 5, 1 + i % 13, 1 FROM n"),
          {bills * linesPerBill - 1, linesPerBill, goods});
}

// BEGIN IMMEDIATE and COMMIT prepared once, for bare sides that commit their records in chunks as
// the imports do: Begin() opens a transaction when none is open, Commit() commits every
// `recordsPerCommit` records, Finish() commits what is left.
class RecordTransaction {
 public:
  explicit RecordTransaction(const QSqlDatabase& db, int recordsPerCommit = 500)
      : begin_(db), commit_(db), perCommit_(recordsPerCommit) {
    begin_.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit_.prepare(QStringLiteral("COMMIT"));
  }
  void Begin() {
    if (open_) return;
    begin_.exec();
    open_ = true;
  }
  void Commit() {
    if (++records_ % perCommit_ == 0) Finish();
  }
  void Finish() {
    if (!open_) return;
    commit_.exec();
    open_ = false;
  }

 private:
  QSqlQuery begin_;
  QSqlQuery commit_;
  int perCommit_;
  int records_ = 0;
  bool open_ = false;
};

// Messages go to the error stream and every question is answered "no".
inline MsgAnswer PrintAndRefuse(const MessageRequest& request) {
  fprintf(stderr, "%s\n", request.text.toUtf8().constData());
  return MsgAnswer::No;
}

// Confirmations are answered "yes" without a word; other messages are warned of and accepted.
inline MsgAnswer WarnAndAccept(const MessageRequest& request) {
  if (request.kind != MsgKind::Confirmation) qWarning().noquote() << request.text;
  return MsgAnswer::Yes;
}

// The benchmarks act as the first user, signed in.
inline void SignInBenchUser() {
  UserID = 1;
  LoggedIn = true;
}

inline int RunBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
