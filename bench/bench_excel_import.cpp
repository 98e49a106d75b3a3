// The goods import from a workbook at the scale the program is built for: 10,000 goods rows naming
// 20 units and 50 types, read from the .xlsx and imported one transaction per row (the units and
// types made on their first row), beside the bare SQL it comes down to: the same goods inserted
// through one prepared statement with their unit and type keys already known, one transaction
// (BEGIN IMMEDIATE, COMMIT) per goods. What a run made is removed between runs, outside the timing.
// Commits do not wait for the disk (both sides alike), so the figures show the program's work.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/masterdata/ExcelImports.h"
#include "platform/XlsxWriter.h"

namespace {

constexpr int Rows = 10000;
constexpr int Units = 20;
constexpr int Types = 50;

QString UnitName(int i) { return QStringLiteral("单位%1").arg(i % Units); }
QString TypeName(int i) { return QStringLiteral("分类%1").arg(i % Types); }
QString GoodsName(int i) { return QStringLiteral("商品%1").arg(i); }
QString GoodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }
double Price(int i) { return 1 + (i % 997) / 4.0; }

QString GoodsFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  path = BenchAccountSet::Shared().Folder() + QStringLiteral("/goods.xlsx");
  XlsxWriter writer;
  if (!writer.Open(path)) qFatal("cannot write the workbook");
  const QStringList headers{"商品名称", "商品编码", "单位", "商品分类", "单价", "参考进价", "最低库存"};
  for (int c = 0; c < headers.size(); ++c) writer.WriteText(0, c, headers[c]);
  for (int i = 0; i < Rows; ++i) {
    writer.WriteText(i + 1, 0, GoodsName(i));
    writer.WriteText(i + 1, 1, GoodsCode(i));
    writer.WriteText(i + 1, 2, UnitName(i));
    writer.WriteText(i + 1, 3, TypeName(i));
    writer.WriteNumber(i + 1, 4, Price(i));
    writer.WriteNumber(i + 1, 5, Price(i) / 2);
    writer.WriteNumber(i + 1, 6, i % 10);
  }
  if (!writer.Close()) qFatal("cannot write the workbook");
  return path;
}

void ClearImported() {
  ExecSql(QStringLiteral("DELETE FROM GoodsInfo"));
  ExecSql(QStringLiteral("DELETE FROM GoodsUnit WHERE GoodsUnitName LIKE '单位%'"));
  ExecSql(QStringLiteral("DELETE FROM GoodsType WHERE GoodsTypeName LIKE '分类%'"));
}

void BM_ImportGoodsWorkbook(benchmark::State& state) {
  const QString file = GoodsFile();
  ClearImported();
  for (auto _ : state) {
    TGoodsImporter importer(0);
    TImportScheme scheme(importer);
    if (!scheme.ReadHeader(file)) state.SkipWithError("workbook not read");
    const TImportResult result = scheme.Import();
    if (result.failed || result.imported != Rows) state.SkipWithError("not all imported");
    state.PauseTiming();
    ClearImported();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportGoodsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportGoodsWorkbook_BareSql(benchmark::State& state) {
  ClearImported();
  QVector<int> units;
  QVector<int> types;
  for (int i = 0; i < Units; ++i)
    units.append(ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"), {UnitName(i)}).lastInsertId().toInt());
  for (int i = 0; i < Types; ++i)
    types.append(ExecSql(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (?, 0, 0)"), {TypeName(i)})
                     .lastInsertId()
                     .toInt());
  QSqlDatabase db = MainDatabase();
  RecordTransaction record(db);
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO GoodsInfo (GoodsTypeID, IsValid, GoodsName, GoodCode, GoodsUnitID, UnitPrice, StockPrice, LowerStorage) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  for (auto _ : state) {
    for (int i = 0; i < Rows; ++i) {
      record.Begin();
      insert.bindValue(0, types[i % Types]);
      insert.bindValue(1, 1);
      insert.bindValue(2, GoodsName(i));
      insert.bindValue(3, GoodsCode(i));
      insert.bindValue(4, units[i % Units]);
      insert.bindValue(5, Price(i));
      insert.bindValue(6, Price(i) / 2);
      insert.bindValue(7, double(i % 10));
      if (!insert.exec()) state.SkipWithError("insert failed");
      record.Commit();
    }
    state.PauseTiming();
    ExecSql(QStringLiteral("DELETE FROM GoodsInfo"));
    state.ResumeTiming();
  }
  ClearImported();
}
BENCHMARK(BM_ImportGoodsWorkbook_BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  SetDurableWrites(false);
  return RunBenchmarks(argc, argv);
}
