// The stock windows a user opens on a large account set: 100,000 goods with 1,000,000 lots (ten
// each over two rooms, from 10,000 posted stock-in bills). Each benchmark times the real window
// (or the list model it shows) beside the plainest SQL for the same rows, read through the SQLite
// C API; both sides run alternately in one process (counters program_ms, bare_ms, ratio).
//  - the lots window "库存明细" shown until its grid painted;
//  - the stock summary "库存汇总" shown until its grid painted;
//  - one chunk of a 1,000,000-record list read 900,000 records down;
//  - the lots window's export of every lot to a workbook (peak memory in peak_mb).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchWindows.h"

#include <QApplication>
#include <QDir>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/ExcelExport.h"
#include "core/controls/SqlGridModel.h"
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

// A list of every lot with its goods' name, loaded 900,000 records down once; each iteration reads
// the next chunk. The bare side reads the first chunk's rows.
void BM_ChunkAt900000(benchmark::State& state) {
  Lots1M();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  model.SetKeyField(QStringLiteral("DetailID"));  // as a list window gives it
  model.SetQuery(QStringLiteral("SELECT A.DetailID, B.GoodsName, A.RetainAmount FROM GoodsStockDetail A "
                                "INNER JOIN GoodsInfo B ON A.GoodsID = B.GoodsID AND B.IsValid = 1"));
  model.EnsureFetched(900000 - 1);
  if (model.rowCount() < 900000) qFatal("list too short");
  RunPair(state, {{},
                  [&] { model.fetchMore(QModelIndex()); },
                  {},
                  [] {
                    benchmark::DoNotOptimize(
                        BareRows("SELECT l.DetailID, g.GoodsName, l.RetainAmount FROM GoodsStockDetail l "
                                 "JOIN GoodsInfo g ON g.GoodsID = l.GoodsID AND g.IsValid = 1 LIMIT 257"));
                  }});
  state.counters["rows_loaded"] = model.rowCount();
}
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

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
