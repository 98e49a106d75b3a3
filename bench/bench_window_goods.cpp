// The goods window "商品管理" opened on a type that holds 100,000 goods, shown offscreen until its
// grid painted, beside the plainest SQL for the rows of its first screen read through the SQLite C
// API; both sides alternately in one process (counters program_ms, bare_ms, ratio).

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchWindows.h"

#include <QApplication>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/GoodsManage.h"

namespace {

constexpr int Goods = 100000;

class OneBigType {
 public:
  // Thirty top-level types are made, but every one of the 100,000 goods goes into type 1, the type
  // the bare query below reads.
  OneBigType() {
    InitAppPaths(set_.Folder());
    SignInBenchUser();
    UserType = 0;
    TransactionGuard guard;
    Exec("WITH RECURSIVE t(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM t WHERE i < 30) "
         "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) SELECT i, '类' || i, 0, i FROM t");
    Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个'), ('箱'), ('米')");
    Exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, Color, Brand, Manufacturer, "
         "ProducingArea, StockPrice, SalePrice, UnitPrice, LowerStorage, TopStorage, BarCode, IsValid, IsWarn, "
         "IsScoreGood, AddDate) SELECT '商品' || i, printf('P%06d', i), 1, 1 + i % 3, 'S' || (i % 11), 'M' || (i % 23), "
         "'白', '牌' || (i % 40), '厂' || (i % 90), '产地' || (i % 12), (i % 500) / 10.0, (i % 800) / 10.0, "
         "(i % 800) / 10.0, 1, 100, printf('690%010d', i), 1, 1, 1, '2023-05-01 00:00:00' FROM g",
         {Goods});
    if (!guard.Commit()) qFatal("cannot fill the goods");
    // DisplaySubType is written only after the commit succeeds.
    IniWrite(IniKeys::DisplaySubType, QStringLiteral("0"));
  }

 private:
  BenchAccountSet set_;
};

// The static builds the catalogue once, on the first call, and later benchmarks in the process
// reuse it.
OneBigType& Catalogue() {
  static OneBigType catalogue;
  return catalogue;
}

// Valid goods of type 1 only, in ID order, 40 rows for the first screen, with the unit and type
// names joined in.
const char* const BareGoodsScreen =
    "SELECT g.GoodsID, g.GoodsName, g.GoodCode, g.Spec, g.Model, u.GoodsUnitName, g.Color, g.ProducingArea, "
    "g.LowerStorage, g.TopStorage, g.StockPrice, g.Brand, g.SalePrice, g.Manufacturer, g.BarCode, t.GoodsTypeName, "
    "g.IsWarn FROM GoodsInfo g LEFT JOIN GoodsType t ON t.GoodsTypeID = g.GoodsTypeID "
    "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID WHERE g.IsValid = 1 AND g.GoodsTypeID = ? "
    "ORDER BY g.GoodsID LIMIT 40";

void BM_GoodsWindowFirstPaint(benchmark::State& state) {
  Catalogue();
  // Only the bare side is given here; the window side is the one RunFirstPaintPair opens itself.
  RunFirstPaintPair<TFm_GoodsManage>(state, [] { benchmark::DoNotOptimize(BareRows(BareGoodsScreen, {1})); });
}
BENCHMARK(BM_GoodsWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
