// The stock windows a user opens on a large account set: 100,000 goods with 1,000,000 lots (ten
// each over two rooms, from 10,000 posted stock-in bills). Each benchmark times the real window
// (or the list model it shows) beside the plainest SQL for the same rows, read through the SQLite
// C API; both sides run alternately in one process (counters program_ms, bare_ms, ratio).
//  - the lots window "库存明细" shown until its grid painted;
//  - the lots window until its footer shows the sums of every lot, beside a Qt floor (a plain
//    QTableView over a plain model filled through the C API, and the sums read through the C API),
//    with the longest time either ignored input;
//  - the stock summary "库存汇总" shown until its grid painted;
//  - the chunks of the lots window's list read 900,000 records down, before and after ANALYZE;
//  - the lots window's export of every lot to a workbook (peak memory in peak_mb).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/ExcelExport.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/StockViews.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/stock/GoodsStock.h"

namespace {

constexpr int Goods = 100000;
constexpr int Lots = 1000000;

class LotDatabase {
 public:
  LotDatabase() {
    InitAppPaths(set_.Folder());
    SignInBenchUser();
    TransactionGuard guard;
    AddTwoRooms();
    Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个'), ('箱')");
    Exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, SubUnitID, Spec, Model, SalePrice, "
         "SubUnitRate, IsValid) SELECT '货品' || i, printf('H%06d', i), 1, 1, 2, 'S' || (i % 13), 'X' || (i % 17), "
         "5 + i % 40, i % 4, 1 FROM g",
         {Goods});
    Exec("WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < 10000) "
         "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, ProviderID, StorageID, IsSent) "
         "SELECT i, 'IN-' || i, date('2021-03-01', '+' || (i % 700) || ' days'), 1 + i % 4, 1, 1 + i % 2, 1 FROM b");
    Exec("WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < ?) "
         "INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
         "SELECT i, 1 + (i - 1) % ?, 1 + i % 2, 12, 12 - i % 13, 2 + i % 9, date('2021-03-01', '+' || (i % 700) || ' days'), "
         "1 + (i - 1) / 100 FROM l",
         {Lots, Goods});
    if (!guard.Commit()) qFatal("cannot fill the lots");
    IniWrite(IniKeys::ShowStyle, QStringLiteral("1"));
  }

 private:
  BenchAccountSet set_;
};

LotDatabase& Lots1M() {
  static LotDatabase db;
  return db;
}

// The rows the lots window's first screen shows, with the columns it shows.
const char* const BareLotsScreen =
    "SELECT l.DetailID, g.GoodsName, g.GoodCode, g.Spec, u.GoodsUnitName, t.StockTypeName, r.StorageName, l.Amount, "
    "l.RetainAmount, l.Price, l.Amount * l.Price, l.RetainAmount * l.Price, l.AddDate, g.SubUnitRate * l.Amount "
    "FROM GoodsStockDetail l JOIN GoodsInfo g ON g.GoodsID = l.GoodsID AND g.IsValid = 1 "
    "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID LEFT JOIN StockBill b ON b.StockBillID = l.StockBillID "
    "LEFT JOIN StockType t ON t.StockTypeID = b.StockTypeID LEFT JOIN StorageInfo r ON r.StorageID = l.StorageID "
    "LIMIT 40";

void BM_LotsWindowFirstPaint(benchmark::State& state) {
  Lots1M();
  RunFirstPaintPair<TFm_GoodsStockDetail>(state, [] { benchmark::DoNotOptimize(BareRows(BareLotsScreen)); });
}
BENCHMARK(BM_LotsWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// The first chunk of lots with every column the window's statement gives, in key order (the lots
// walked first, as the window asks: after ANALYZE a plain join would start from the goods and
// sort every lot).
const char* const BareLotsChunk =
    "SELECT l.*, g.GoodsName, g.GoodCode, g.SubUnitRate, g.Spec, g.Model, g.SalePrice, g.CustomField1, g.CustomField2, "
    "g.CustomField3, g.CustomField4, g.CustomField5, g.CustomField6, g.CustomField7, g.CustomField8, g.CustomField9, "
    "g.CustomField10, u.GoodsUnitName, t.StockTypeName, r.StorageName, su.GoodsUnitName, "
    "CASE WHEN t.StockTypeName IS NOT NULL THEN t.StockTypeName WHEN l.MoveID > 0 THEN '调拨入库' ELSE '初始化入库' END, "
    "l.Amount * l.Price, l.RetainAmount * l.Price, g.SubUnitRate * l.Amount "
    "FROM GoodsStockDetail l CROSS JOIN GoodsInfo g ON g.GoodsID = l.GoodsID AND g.IsValid = 1 "
    "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID LEFT JOIN StockBill b ON b.StockBillID = l.StockBillID "
    "LEFT JOIN StockType t ON t.StockTypeID = b.StockTypeID LEFT JOIN StorageInfo r ON r.StorageID = l.StorageID "
    "LEFT JOIN GoodsUnit su ON su.GoodsUnitID = g.SubUnitID ORDER BY l.DetailID LIMIT 257";

// The footer's figures over every lot, the plainest way.
const char* const BareLotsFooter =
    "SELECT COUNT(*), TOTAL(l.Amount), TOTAL(l.RetainAmount), TOTAL(l.Amount * l.Price), TOTAL(l.RetainAmount * l.Price), "
    "TOTAL(g.SubUnitRate * l.Amount) FROM GoodsStockDetail l JOIN GoodsInfo g ON g.GoodsID = l.GoodsID AND g.IsValid = 1";

// Opening the lots window until its footer shows the sums of every lot: the program's window
// (figures read in the background) beside the Qt floor (the first chunk's rows in a plain table
// view, then the sums read through the C API on the GUI thread, shown in a label). Counters:
// program_ms / bare_ms (the floor) and ratio until the footer shows; paint_ms and floor_paint_ms
// until the first paint; input_wait_ms and floor_input_wait_ms, the longest time input waited.
void BM_LotsWindowUntilFooter(benchmark::State& state) {
  Lots1M();
  InputProbe probe;
  std::vector<double> paints, floorPaints, waits, floorWaits;
  std::unique_ptr<TFm_GoodsStockDetail> window;
  std::unique_ptr<FloorWindow> floor;
  RunBenchPair(state, {[&] { probe.Reset(); },
                       [&] {
                         QElapsedTimer timer;
                         timer.start();
                         window = std::make_unique<TFm_GoodsStockDetail>();
                         window->resize(1280, 760);
                         bool ready = false;
                         QObject::connect(window->List()->Records(), &GridDataModel::FiguresReady, [&] { ready = true; });
                         PaintWatch footer(window->Grid()->FooterWidget());
                         ShowUntilPainted(*window, window->Grid()->View()->viewport());
                         paints.push_back(timer.nsecsElapsed() / 1e6);
                         while (!ready) QCoreApplication::processEvents(QEventLoop::AllEvents);
                         const int before = footer.Paints();
                         while (footer.Paints() == before) QCoreApplication::processEvents(QEventLoop::AllEvents);
                       },
                       [&] {
                         QCoreApplication::processEvents();
                         waits.push_back(probe.LongestWaitMs());
                         window.reset();
                       },
                       [&] { probe.Reset(); },
                       [&] {
                         QElapsedTimer timer;
                         timer.start();
                         floor = std::make_unique<FloorWindow>();
                         floor->model.Fill(BareLotsChunk);
                         floor->view->setModel(&floor->model);
                         ShowUntilPainted(*floor, floor->view->viewport());
                         floorPaints.push_back(timer.nsecsElapsed() / 1e6);
                         QString figures;
                         BareRows(BareLotsFooter, {}, [&](sqlite3_stmt* stmt) {
                           for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                             figures += QString::number(sqlite3_column_double(stmt, c), 'f', 2) + QLatin1Char(' ');
                         });
                         PaintWatch footer(floor->footer);
                         floor->footer->setText(figures);
                         while (footer.Paints() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
                       },
                       [&] {
                         QCoreApplication::processEvents();
                         floorWaits.push_back(probe.LongestWaitMs());
                         floor.reset();
                       }});
  state.counters["paint_ms"] = MedianOf(paints);
  state.counters["floor_paint_ms"] = MedianOf(floorPaints);
  state.counters["input_wait_ms"] = MedianOf(waits);
  state.counters["input_wait_max_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  state.counters["floor_input_wait_ms"] = MedianOf(floorWaits);
}
BENCHMARK(BM_LotsWindowUntilFooter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// Every goods' stock over all rooms with the columns the summary shows: one aggregate.
const char* const BareStockSummary =
    "SELECT g.GoodsID, g.GoodsName, g.GoodCode, g.Spec, g.Model, u.GoodsUnitName, s.Amount, s.Cost / s.Received, "
    "s.Amount * s.Cost / s.Received, s.Amount * g.SalePrice "
    "FROM (SELECT GoodsID, SUM(RetainAmount) AS Amount, SUM(Amount * Price) AS Cost, SUM(Amount) AS Received "
    "FROM GoodsStockDetail GROUP BY GoodsID) s JOIN GoodsInfo g ON g.GoodsID = s.GoodsID AND g.IsValid = 1 "
    "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID WHERE round(s.Received, 4) <> 0";

void BM_StockSummaryFirstPaint(benchmark::State& state) {
  Lots1M();
  RunFirstPaintPair<TFm_GoodsStock>(state, [] { benchmark::DoNotOptimize(BareRows(BareStockSummary)); });
}
BENCHMARK(BM_StockSummaryFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The lots window's list model, loaded 900,000 records down at once (a jump); each iteration reads
// the next chunk. Counters: the chunks' median and maximum, the first chunk after the jump, the
// first chunk of the list, and the bare side reading the first chunk's rows. Run before and after
// ANALYZE (statistics that make the database start from the goods for a plain join).
void ChunksAt900000(benchmark::State& state) {
  Lots1M();
  TStockViewFilter all;
  all.showZero = true;
  const TStockViewStatement lots = StockLotsStatement(all);
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  model.SetKeyField(QStringLiteral("DetailID"));  // as the window's ListWindow gives it
  QElapsedTimer timer;
  timer.start();
  if (!model.SetQuery(lots.sql, lots.values)) qFatal("lots query failed");
  const double firstOfList = timer.nsecsElapsed() / 1e6;
  model.EnsureFetched(900000 - 1);
  if (model.rowCount() < 900000) qFatal("list too short");
  std::vector<double> chunks;
  RunPair(state, {{},
                  [&] {
                    QElapsedTimer chunk;
                    chunk.start();
                    model.fetchMore(QModelIndex());
                    chunks.push_back(chunk.nsecsElapsed() / 1e6);
                  },
                  {},
                  [] { benchmark::DoNotOptimize(BareRows(BareLotsChunk)); }});
  state.counters["first_of_list_ms"] = firstOfList;
  state.counters["first_after_jump_ms"] = chunks.empty() ? 0 : chunks.front();
  state.counters["max_ms"] = chunks.empty() ? 0 : *std::max_element(chunks.begin(), chunks.end());
  state.counters["max_to_first"] = firstOfList > 0 && !chunks.empty() ? *std::max_element(chunks.begin(), chunks.end()) / firstOfList : 0;
  state.counters["rows_loaded"] = model.rowCount();
}

void BM_ChunkAt900000(benchmark::State& state) { ChunksAt900000(state); }
BENCHMARK(BM_ChunkAt900000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The lots window's export columns.
const QList<ExcelExportField> LotExportFields{
    {"RecID", "序号"},        {"GoodsName", "商品名称"},       {"GoodCode", "商品编码"}, {"Spec", "商品规格"},
    {"GoodsUnitName", "单位"}, {"NewStockTypeName", "入库方式"}, {"Amount", "数量"},       {"RetainAmount", "剩余数量"},
    {"AddDate", "入库时间"},   {"Price", "平均进价"},           {"SubUnitName", "子单位"}, {"SubUnitAmount", "子单位数量"}};

double AllocatedMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The bare side: the same rows read through the C API, written by libxlsxwriter row by row.
void BareExportLots(const QString& file) {
  QStringList captions;
  for (const ExcelExportField& field : LotExportFields) captions << field.caption;
  BareWorkbook(file, captions,
               "SELECT g.GoodsName, g.GoodCode, g.Spec, u.GoodsUnitName, "
               "CASE WHEN t.StockTypeName IS NOT NULL THEN t.StockTypeName WHEN l.MoveID > 0 THEN '调拨入库' ELSE '初始化入库' END, "
               "l.Amount, l.RetainAmount, l.AddDate, l.Price, su.GoodsUnitName, g.SubUnitRate * l.Amount "
               "FROM GoodsStockDetail l JOIN GoodsInfo g ON g.GoodsID = l.GoodsID AND g.IsValid = 1 "
               "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID LEFT JOIN GoodsUnit su ON su.GoodsUnitID = g.SubUnitID "
               "LEFT JOIN StockBill b ON b.StockBillID = l.StockBillID LEFT JOIN StockType t ON t.StockTypeID = b.StockTypeID");
}

void BM_ExportAllLots(benchmark::State& state) {
  Lots1M();
  const QString program = QDir(AppPath).filePath(QStringLiteral("Temp/lots.xlsx"));
  const QString bare = QDir(AppPath).filePath(QStringLiteral("Temp/lots-bare.xlsx"));
  QDir().mkpath(QDir(AppPath).filePath(QStringLiteral("Temp")));
  std::unique_ptr<TFm_GoodsStockDetail> window;
  double peak = 0;
  RunPair(state, {[&] { window = OpenPainted<TFm_GoodsStockDetail>(); },
                  [&] {
                    const double base = AllocatedMb();
                    ExcelExportProgress progress;
                    progress.recordDone = [&](int done) {
                      if (done % 20000 == 0) peak = std::max(peak, AllocatedMb() - base);
                    };
                    QString error;
                    if (WriteExcelExport(program, LotExportFields, *window->List()->Records(), progress, &error) !=
                        ExcelExportResult::Written)
                      qFatal("export failed: %s", qPrintable(error));
                  },
                  [&] { window.reset(); },
                  [&] { BareExportLots(bare); }});
  state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_ExportAllLots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The chunks again once the database has statistics (ANALYZE): registered last, since the
// statistics stay.
void BM_ChunkAt900000_AfterAnalyze(benchmark::State& state) {
  Lots1M();
  static const bool analysed = [] {
    Exec("ANALYZE");
    return true;
  }();
  benchmark::DoNotOptimize(analysed);
  ChunksAt900000(state);
}
BENCHMARK(BM_ChunkAt900000_AfterAnalyze)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
