// The many-bills import at the scale the program is built for: a sheet of 10,000 rows making 1,000
// stock-out bills of 10 lines over a catalogue of 100,000 goods, imported (once the .xlsx is read;
// the read is measured alone) a savepoint per bill (kind, partner, number, header, lines with their
// goods, unit and room found, total) in chunks of 500 bills, beside the bare SQL it comes down to:
// the same headers and lines inserted through prepared statements with every key already known, one
// transaction (BEGIN IMMEDIATE, COMMIT) per 500 bills. What a run made is removed between runs, outside the timing. Commits do not wait for the
// disk (both sides alike), so the figures show the program's work.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/bills/BillImports.h"
#include "core/base/BillKinds.h"
#include "platform/XlsxWriter.h"

namespace {

constexpr int Goods = 100000;
constexpr int Bills = 1000;
constexpr int LinesPerBill = 10;
constexpr int Rows = Bills * LinesPerBill;
constexpr int Customers = 10000;

int GoodsOf(int row) { return 1 + (row * 7919) % Goods; }
QString RoomName(int row) { return row % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库"); }
double Amount(int row) { return 1 + row % 5; }
double Price(int row) { return 1 + (row % 13) / 4.0; }

class ImportDatabase {
 public:
  ImportDatabase() {
    InitAppPaths(set_.Folder());
    UserID = 1;
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('一号库', '一号库'), ('二号库', '二号库')"));
    unit_ = ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')")).lastInsertId().toInt();
    ExecSql(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, IsValid) "
                "SELECT i, '商品' || i, printf('G%07d', i), 1, ?, 1 FROM n"),
            {Goods, unit_});
    ExecSql(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) SELECT '客户' || i, 2, 1 FROM n"),
            {Customers});
    if (!guard.Commit()) qFatal("cannot fill the database");
    ExecSql(QStringLiteral("ANALYZE"));
    WriteSheet();
  }
  QString File() const { return file_; }

 private:
  void WriteSheet() {
    file_ = set_.Folder() + QStringLiteral("/bills.xlsx");
    XlsxWriter writer;
    if (!writer.Open(file_)) qFatal("cannot write the workbook");
    const QStringList headers{"出库方式", "原始单号", "单位或部门名称", "出库日期", "商品名称", "商品编码", "单位", "数量", "单价", "出货仓库"};
    for (int c = 0; c < headers.size(); ++c) writer.WriteText(0, c, headers[c]);
    const QString kind = ShipmentBillKindName(shkSale);
    for (int row = 0; row < Rows; ++row) {
      const int bill = row / LinesPerBill;
      const int goods = GoodsOf(row);
      writer.WriteText(row + 1, 0, kind);
      writer.WriteText(row + 1, 1, QStringLiteral("P%1").arg(bill));
      writer.WriteText(row + 1, 2, QStringLiteral("客户%1").arg(1 + bill % Customers));
      writer.WriteText(row + 1, 3, QStringLiteral("2024-03-%1").arg(1 + bill % 28, 2, 10, QLatin1Char('0')));
      writer.WriteText(row + 1, 4, QStringLiteral("商品%1").arg(goods));
      writer.WriteText(row + 1, 5, QStringLiteral("G%1").arg(goods, 7, 10, QLatin1Char('0')));
      writer.WriteText(row + 1, 6, QStringLiteral("个"));
      writer.WriteNumber(row + 1, 7, Amount(row));
      writer.WriteNumber(row + 1, 8, Price(row));
      writer.WriteText(row + 1, 9, RoomName(row));
    }
    if (!writer.Close()) qFatal("cannot write the workbook");
  }

  BenchAccountSet set_;
  QString file_;
  int unit_ = 0;
};

ImportDatabase& Db() {
  static ImportDatabase db;
  return db;
}

void ClearBills() {
  ExecSql(QStringLiteral("DELETE FROM ShipmentDetail"));
  ExecSql(QStringLiteral("DELETE FROM ShipmentBill"));
}

void BM_ImportBillsWorkbook(benchmark::State& state) {
  const QString file = Db().File();
  ClearBills();
  for (auto _ : state) {
    // The workbook is read when the dialog opens (BM_ReadBillsWorkbook); "导入" imports.
    state.PauseTiming();
    TBillsImporter importer(TBillSide::StockOut);
    TImportScheme scheme(importer);
    if (!scheme.ReadHeader(file)) state.SkipWithError("workbook not read");
    state.ResumeTiming();
    const TImportResult result = scheme.Import();
    if (result.failed || importer.BillsAdded() != Bills) state.SkipWithError(qPrintable(result.message));
    state.PauseTiming();
    if (ScalarSql(QStringLiteral("SELECT COUNT(*) FROM ShipmentDetail")).toInt() != Rows) state.SkipWithError("lines missing");
    ClearBills();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportBillsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// The workbook read alone, part of the import above.
void BM_ReadBillsWorkbook(benchmark::State& state) {
  const QString file = Db().File();
  for (auto _ : state) {
    TBillsImporter importer(TBillSide::StockOut);
    TImportScheme scheme(importer);
    if (!scheme.ReadHeader(file)) state.SkipWithError("workbook not read");
  }
}
BENCHMARK(BM_ReadBillsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportBillsWorkbook_BareSql(benchmark::State& state) {
  Db();
  ClearBills();
  QSqlDatabase db = MainDatabase();
  RecordTransaction record(db);
  QSqlQuery header(db), line(db);
  header.prepare(QStringLiteral(
      "INSERT INTO ShipmentBill (PaperCode, UserID, CustomerID, CustomerName, ShipmentDate, ShipmentTypeID, IsSent, "
      "ShipmentBillCode, ShouldReceive) VALUES (?, 1, ?, ?, ?, 2, 0, ?, ?)"));
  line.prepare(QStringLiteral(
      "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice, StorageID, Remark) VALUES (?, ?, ?, ?, ?, NULL)"));
  for (auto _ : state) {
    for (int bill = 0; bill < Bills; ++bill) {
      record.Begin();
      double total = 0;
      for (int row = bill * LinesPerBill; row < (bill + 1) * LinesPerBill; ++row) total += Amount(row) * Price(row);
      header.bindValue(0, QStringLiteral("P%1").arg(bill));
      header.bindValue(1, 1 + bill % Customers);
      header.bindValue(2, QStringLiteral("客户%1").arg(1 + bill % Customers));
      header.bindValue(3, QStringLiteral("2024-03-%1").arg(1 + bill % 28, 2, 10, QLatin1Char('0')));
      header.bindValue(4, QStringLiteral("CK-02-20240305-%1").arg(bill + 1, 6, 10, QLatin1Char('0')));
      header.bindValue(5, total);
      if (!header.exec()) state.SkipWithError("header insert failed");
      const qint64 id = header.lastInsertId().toLongLong();
      for (int row = bill * LinesPerBill; row < (bill + 1) * LinesPerBill; ++row) {
        line.bindValue(0, id);
        line.bindValue(1, GoodsOf(row));
        line.bindValue(2, Amount(row));
        line.bindValue(3, Price(row));
        line.bindValue(4, 1 + row % 2);
        if (!line.exec()) state.SkipWithError("line insert failed");
      }
      record.Commit();
    }
    record.Finish();
    state.PauseTiming();
    ClearBills();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportBillsWorkbook_BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  SetDurableWrites(false);
  return RunBenchmarks(argc, argv);
}
