// The initial-stock import at the scale the program is built for: 10,000 sheet rows naming goods
// among 100,000 (by name and code, with their unit) in 5 rooms, read from the .xlsx and imported a
// savepoint per row in chunks of 500 rows, beside the bare SQL it comes down to: the same StockInit
// records inserted through one prepared statement with their goods and room keys already known,
// one transaction (BEGIN IMMEDIATE, COMMIT) per 500 records. The records a run made are removed between runs, outside
// the timing. Commits do not wait for the disk (both sides alike), so the figures show the
// program's work.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/bills/StockImports.h"
#include "platform/XlsxWriter.h"

namespace {

constexpr int Goods = 100000;
constexpr int Rows = 10000;
constexpr int Units = 20;
constexpr int Rooms = 5;

QString UnitName(int goods) { return QStringLiteral("单位%1").arg(goods % Units); }
QString RoomName(int row) { return QStringLiteral("库房%1").arg(row % Rooms); }
QString GoodsName(int goods) { return QStringLiteral("商品%1").arg(goods); }
QString GoodsCode(int goods) { return QStringLiteral("G%1").arg(goods, 6, 10, QLatin1Char('0')); }
int GoodsOfRow(int row) { return (row * 7919) % Goods; }  // spread over the catalogue
double Amount(int row) { return 1 + row % 50; }
double Price(int row) { return 1 + (row % 997) / 4.0; }

QVector<qint64> goodsIds;
QVector<qint64> roomIds;

// The catalogue, made once: 100,000 goods with their units, and the rooms.
void MakeCatalogue() {
  if (!goodsIds.isEmpty()) return;
  TransactionGuard guard;
  QVector<qint64> units;
  for (int i = 0; i < Units; ++i)
    units.append(ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"), {UnitName(i)}).lastInsertId().toLongLong());
  for (int i = 0; i < Rooms; ++i)
    roomIds.append(ExecSql(QStringLiteral("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)"),
                           {RoomName(i), QStringLiteral("K%1").arg(i)})
                       .lastInsertId()
                       .toLongLong());
  QSqlQuery insert = PrepareQuery(QStringLiteral(
      "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsUnitID, GoodsTypeID, IsValid) VALUES (?, ?, ?, 1, 1)"));
  for (int i = 0; i < Goods; ++i) {
    insert.bindValue(0, GoodsName(i));
    insert.bindValue(1, GoodsCode(i));
    insert.bindValue(2, units[i % Units]);
    ExecQuery(insert);
    goodsIds.append(insert.lastInsertId().toLongLong());
  }
  guard.CommitOrThrow();
}

QString StockFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  path = BenchAccountSet::Shared().Folder() + QStringLiteral("/stock.xlsx");
  XlsxWriter writer;
  if (!writer.Open(path)) qFatal("cannot write the workbook");
  const QStringList headers{"商品名称", "商品编码", "单位", "数量", "单价", "库房名称"};
  for (int c = 0; c < headers.size(); ++c) writer.WriteText(0, c, headers[c]);
  for (int i = 0; i < Rows; ++i) {
    const int goods = GoodsOfRow(i);
    writer.WriteText(i + 1, 0, GoodsName(goods));
    writer.WriteText(i + 1, 1, GoodsCode(goods));
    writer.WriteText(i + 1, 2, UnitName(goods));
    writer.WriteNumber(i + 1, 3, Amount(i));
    writer.WriteNumber(i + 1, 4, Price(i));
    writer.WriteText(i + 1, 5, RoomName(i));
  }
  if (!writer.Close()) qFatal("cannot write the workbook");
  return path;
}

void BM_ImportStockWorkbook(benchmark::State& state) {
  MakeCatalogue();
  const QString file = StockFile();
  const qint64 goodsBefore = ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsInfo")).toLongLong();
  for (auto _ : state) {
    TStockInitImporter importer([] { return true; });
    TImportScheme scheme(importer);
    if (!scheme.ReadHeader(file)) state.SkipWithError("workbook not read");
    const TImportResult result = scheme.Import();
    if (result.failed || result.imported != Rows) state.SkipWithError("not all imported");
    state.PauseTiming();
    if (ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsInfo")).toLongLong() != goodsBefore)
      state.SkipWithError("a goods was made");
    ExecSql(QStringLiteral("DELETE FROM StockInit"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportStockWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportStockWorkbook_BareSql(benchmark::State& state) {
  MakeCatalogue();
  QSqlDatabase db = MainDatabase();
  RecordTransaction record(db);
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO StockInit (UserID, GoodsID, Amount, Price, Remark, StorageID, IsImport, InitDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
  const QString today = Clock::Today().toString(QStringLiteral("yyyy-MM-dd"));
  for (auto _ : state) {
    for (int i = 0; i < Rows; ++i) {
      record.Begin();
      insert.bindValue(0, UserID);
      insert.bindValue(1, goodsIds[GoodsOfRow(i)]);
      insert.bindValue(2, Amount(i));
      insert.bindValue(3, Price(i));
      insert.bindValue(4, QVariant(QMetaType(QMetaType::QString)));
      insert.bindValue(5, roomIds[i % Rooms]);
      insert.bindValue(6, today);
      if (!insert.exec()) state.SkipWithError("insert failed");
      record.Commit();
    }
    record.Finish();
    state.PauseTiming();
    ExecSql(QStringLiteral("DELETE FROM StockInit"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportStockWorkbook_BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  SetDurableWrites(false);
  BenchAccountSet::Shared();
  UserID = 1;
  return RunBenchmarks(argc, argv);
}
