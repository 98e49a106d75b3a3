// The goods import from a workbook as the user runs it, with commits that wait for the disk as a
// user's do (synchronous=FULL on both sides): rows naming 20 units and 50 types, the units and
// types made on their first row. The timing is the workbook read (the helper process the mapping
// dialog starts before it shows; started_ahead: the reader was started while the file was chosen,
// as the import commands do) and the import the user starts with "导入".
//
// Bare side: the same units, types and goods inserted with plain statements through SQLite's C API,
// the keys of units and types kept in memory, in transactions of 500 rows. What a run made is
// removed between runs, outside the timing. Both sides run alternately in one process. read_ms and
// import_ms are the medians of the program side's two steps; helper_cpu_ms is the median CPU time
// (user and system, all threads) of the helper processes a run reaped, the one started ahead with
// its own first reading included, beside read_ms, the wall time of the read.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QThread>

#include "core/base/MessageService.h"
#include "core/masterdata/ExcelImports.h"
#include "platform/WorkbookHelper.h"
#include "platform/XlsxWriter.h"

namespace {

constexpr int Units = 20;
constexpr int Types = 50;
constexpr int BareRowsPerTransaction = 500;

QString UnitName(int i) { return QStringLiteral("单位%1").arg(i % Units); }
QString TypeName(int i) { return QStringLiteral("分类%1").arg(i % Types); }
QString GoodsName(int i) { return QStringLiteral("商品%1").arg(i); }
QString GoodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }
double Price(int i) { return 1 + (i % 997) / 4.0; }

QString GoodsFile(int rows) {
  const QString path = BenchAccountSet::Shared().Folder() + QStringLiteral("/goods%1.xlsx").arg(rows);
  if (QFile::exists(path)) return path;
  XlsxWriter writer;
  if (!writer.Open(path)) qFatal("cannot write the workbook");
  const QStringList headers{"商品名称", "商品编码", "单位", "商品分类", "单价", "参考进价", "最低库存"};
  for (int c = 0; c < headers.size(); ++c) writer.WriteText(0, c, headers[c]);
  for (int i = 0; i < rows; ++i) {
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
  BareExec("DELETE FROM GoodsInfo; DELETE FROM GoodsUnit WHERE GoodsUnitName LIKE '单位%'; "
           "DELETE FROM GoodsType WHERE GoodsTypeName LIKE '分类%'");
}

// The plainest SQL that stores what the import stores.
void BareImport(int rows) {
  BareStatement addUnit("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)");
  BareStatement addType("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES (?, 0)");
  BareStatement sortType("UPDATE GoodsType SET SortNum = ?1 WHERE GoodsTypeID = ?1");
  BareStatement addGoods(
      "INSERT INTO GoodsInfo (GoodsTypeID, IsValid, GoodsName, GoodCode, GoodsUnitID, UnitPrice, StockPrice, "
      "LowerStorage) VALUES (?, 1, ?, ?, ?, ?, ?, ?)");
  QHash<int, qint64> units;
  QHash<int, qint64> types;
  for (int i = 0; i < rows; ++i) {
    if (i % BareRowsPerTransaction == 0) BareExec("BEGIN IMMEDIATE");
    if (!types.contains(i % Types)) {
      addType.Bind(1, TypeName(i).toUtf8()).Run();
      const qint64 id = addType.LastInsertId();
      sortType.Bind(1, id).Run();
      types.insert(i % Types, id);
    }
    if (!units.contains(i % Units)) {
      addUnit.Bind(1, UnitName(i).toUtf8()).Run();
      units.insert(i % Units, addUnit.LastInsertId());
    }
    addGoods.Bind(1, types.value(i % Types))
        .Bind(2, GoodsName(i).toUtf8())
        .Bind(3, GoodsCode(i).toUtf8())
        .Bind(4, units.value(i % Units))
        .Bind(5, Price(i))
        .Bind(6, Price(i) / 2)
        .Bind(7, double(i % 10))
        .Run();
    if ((i + 1) % BareRowsPerTransaction == 0 || i + 1 == rows) BareExec("COMMIT");
  }
}

// Once the helpers started so far have been reaped (by the program's own reaping thread, which a
// helper leaves soon after its answer): the children's CPU time then holds theirs.
void AwaitHelpersReaped() {
  QElapsedTimer waited;
  waited.start();
  siginfo_t info{};
  // WNOWAIT: only looks, the program reaps its own.
  while (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    if (waited.elapsed() > 10000) qFatal("a reader did not end");
    QThread::msleep(1);
  }
}

// CPU time (user and system) of the reaped children so far, in ms.
double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_ImportGoodsWorkbook(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool startedAhead = state.range(1) != 0;
  BenchAccountSet::Shared();
  const QString file = GoodsFile(rows);
  ClearImported();
  QSqlQuery synchronous = ExecSql(QStringLiteral("PRAGMA synchronous"));
  if (!synchronous.next() || synchronous.value(0).toInt() != 2) qFatal("the commits do not wait for the disk");
  int done = 0;
  BenchPairSides sides;
  // As the import commands do: the reader is started while the user chooses the file, and has
  // loaded by the time a file is chosen. Without it, the timing includes starting the reader.
  // The program side's two steps, timed apart as well (informational), and its helpers' CPU.
  std::vector<double> readMs;
  std::vector<double> importMs;
  std::vector<double> helperCpuMs;
  double cpuBefore = 0;
  sides.programSetUp = [&] {
    AwaitHelpersReaped();
    cpuBefore = ChildrenCpuMs();
    if (startedAhead) {
      PrepareWorkbookReader();
      if (!WaitForPreparedWorkbookReader(10000)) qFatal("the reader did not start");
    }
  };
  sides.program = [&] {
    QElapsedTimer steps;
    steps.start();
    TGoodsImporter importer(0);
    TImportScheme scheme(importer);
    // The dialog's reading, asked while the helper reads whether the user cancelled.
    if (!scheme.ReadHeader(file, {}, [] { return true; })) qFatal("workbook not read");
    const qint64 read = steps.nsecsElapsed();
    // The progress window's callback, as the dialog hands it.
    const TImportResult result = scheme.Import([&done](int row, int) { done = row; });
    importMs.push_back((steps.nsecsElapsed() - read) / 1e6);
    readMs.push_back(read / 1e6);
    if (result.failed || result.imported != rows) qFatal("not all imported: %s", qPrintable(result.message));
  };
  sides.programTearDown = [&] {
    ClearImported();
    AwaitHelpersReaped();
    helperCpuMs.push_back(ChildrenCpuMs() - cpuBefore);
  };
  sides.bare = [rows] { BareImport(rows); };
  sides.bareTearDown = ClearImported;
  RunBenchPair(state, sides);
  state.counters["read_ms"] = MedianOf(readMs);
  state.counters["import_ms"] = MedianOf(importMs);
  state.counters["helper_cpu_ms"] = MedianOf(helperCpuMs);
}
// A run of 1,000 rows takes milliseconds: enough of them for steady medians.
BENCHMARK(BM_ImportGoodsWorkbook)
    ->ArgNames({"rows", "started_ahead"})
    ->ArgsProduct({{1000}, {1, 0}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGoodsWorkbook)
    ->ArgNames({"rows", "started_ahead"})
    ->ArgsProduct({{10000}, {1, 0}})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  SetMessageHandler(WarnAndAccept);
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
