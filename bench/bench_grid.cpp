// The data grid at the scale of a large account set: a goods list of 100,000 goods opened, painted,
// sorted by a text column, grouped and summed.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include "core/controls/SqlGridModel.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/SetupGrid.h"

namespace {

constexpr int Goods = 100000;

// The goods list's query: every goods column with its type and unit names.
const char* const GoodsListSql =
    "SELECT G.*, T.GoodsTypeName, U.GoodsUnitName FROM GoodsInfo G "
    "LEFT JOIN GoodsType T ON T.GoodsTypeID = G.GoodsTypeID "
    "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID WHERE G.IsValid = 1";

class LargeGoods {
 public:
  LargeGoods() {
    TransactionGuard guard;
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) SELECT '分类' || i, 0 FROM n"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO GoodsUnit (GoodsUnitName) SELECT '单位' || i FROM n"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, Color, Brand, "
        "Manufacturer, ProducingArea, StockPrice, SalePrice, UnitPrice, LowerStorage, TopStorage, BarCode, "
        "Remark, IsValid, AddDate) "
        "SELECT '商品' || substr('甲乙丙丁戊己庚辛壬癸', 1 + abs(random()) % 10, 1) || (abs(random()) % 1000000), "
        "printf('G%07d', i), 1 + i % 200, 1 + i % 20, 'S' || (i % 97), 'M' || (i % 31), "
        "substr('白黑银红蓝', 1 + i % 5, 1) || '色', '品牌' || (i % 50), '厂商' || (i % 300), '产地' || (i % 40), "
        "(abs(random()) % 100000) / 100.0, (abs(random()) % 150000) / 100.0, (abs(random()) % 150000) / 100.0, "
        "i % 10, 100 + i % 10, printf('69%011d', i), '', 1, '2024-01-01' FROM n"),
        {Goods});
    if (!guard.Commit()) qFatal("cannot fill the goods");
  }

 private:
  BenchAccountSet set_;
};

LargeGoods& Database() {
  static LargeGoods goods;
  return goods;
}

// The goods window's grid: nineteen columns shown, a few hidden.
void DesignGoodsGrid(DataGrid& grid) {
  grid.resize(1200, 700);
  grid.AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid.AddColumn("GoodsName", "商品名称", 120);
  grid.AddColumn("GoodCode", "商品编码", 90);
  grid.AddColumn("Spec", "商品规格", 70);
  grid.AddColumn("Model", "商品型号", 70);
  grid.AddColumn("GoodsUnitName", "单位", 50);
  grid.AddColumn("Color", "颜色", 50);
  grid.AddColumn("ProducingArea", "产地", 60);
  grid.AddColumn("ProduceDate", "生产日期", 80);
  grid.AddColumn("KeepQualityTerm", "保质期", 50, GridColumnKind::Number);
  grid.AddColumn("LowerStorage", "最低库存", 60, GridColumnKind::Number);
  grid.AddColumn("TopStorage", "最高库存", 60, GridColumnKind::Number);
  grid.AddColumn("StockPrice", "参考进价", 70, GridColumnKind::Number);
  grid.AddColumn("Brand", "商品品牌", 70);
  grid.AddColumn("UnitPrice", "单价", 70, GridColumnKind::Number);
  grid.AddColumn("SalePrice", "预设售价", 70, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  grid.AddColumn("Manufacturer", "厂商", 80);
  grid.AddColumn("Remark", "备注", 80);
  grid.AddColumn("GoodsID", "GoodsID", 50).SetVisible(false);
  grid.AddColumn("BarCode", "条形码", 100);
  grid.AddColumn("GoodsTypeName", "商品分类", 80);
  SetupGrid(&grid);
}

struct OpenList {
  SqlGridModel model;
  DataGrid grid;
  OpenList() {
    Database();
    model.SetRowNumberField(QStringLiteral("RecID"));
    grid.SetModel(&model);
    DesignGoodsGrid(grid);
    if (!model.SetQuery(QString::fromUtf8(GoodsListSql))) qFatal("goods query failed");
    grid.show();
    grid.grab();
  }
};

// Opening the list: the query, the model, the grid and its first paint.
void BM_OpenGoodsList_FirstPaint(benchmark::State& state) {
  Database();
  for (auto _ : state) {
    SqlGridModel model;
    model.SetRowNumberField(QStringLiteral("RecID"));
    DataGrid grid;
    grid.SetModel(&model);
    DesignGoodsGrid(grid);
    if (!model.SetQuery(QString::fromUtf8(GoodsListSql))) qFatal("goods query failed");
    grid.show();
    benchmark::DoNotOptimize(grid.grab());
  }
}
BENCHMARK(BM_OpenGoodsList_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// A click on a text column's header: the records come back in that order (sorted by the
// database), repainted. GoodsName has an index; Manufacturer has none, so every record is sorted.
void BM_SortByTextColumn(benchmark::State& state, const char* field) {
  OpenList list;
  bool descending = false;
  for (auto _ : state) {
    list.grid.SortBy(QString::fromLatin1(field), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    benchmark::DoNotOptimize(list.grid.grab());
    descending = !descending;
  }
}
BENCHMARK_CAPTURE(BM_SortByTextColumn, GoodsName, "GoodsName")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_SortByTextColumn, Manufacturer, "Manufacturer")->Unit(benchmark::kMillisecond)->Iterations(10);

// Dragging the scroll bar to the end: one more chunk of records loaded and painted.
void BM_ScrollStep(benchmark::State& state) {
  OpenList list;
  QScrollBar* bar = list.grid.View()->verticalScrollBar();
  for (auto _ : state) {
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    benchmark::DoNotOptimize(list.grid.grab());
  }
  state.counters["records"] = list.model.rowCount();
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Iterations(20);

// The footer with the record count: one aggregate over the query, nothing more loaded.
void BM_CountAndSumFooter(benchmark::State& state) {
  OpenList list;
  for (auto _ : state) {
    list.model.Requery();
    list.grid.SetDisCount(!list.grid.DisCount());
    list.grid.SetFooterVisible(true);
    benchmark::DoNotOptimize(list.grid.FooterText(QStringLiteral("SalePrice")));
    benchmark::DoNotOptimize(list.grid.FooterText(QStringLiteral("RecID")));
  }
}
BENCHMARK(BM_CountAndSumFooter)->Unit(benchmark::kMillisecond)->Iterations(10);

// Grouping by brand: the records reordered and the groups counted by the database, painted.
void BM_GroupByBrand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<OpenList>();
    state.ResumeTiming();
    list->grid.GroupBy(QStringLiteral("Brand"));
    benchmark::DoNotOptimize(list->grid.grab());
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GroupByBrand)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading every record (what export does first).
void BM_FetchAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<OpenList>();
    state.ResumeTiming();
    list->model.FetchAll();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FetchAll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  SetMessageHandler([](const MessageRequest& request) {
    qWarning().noquote() << request.text;
    return MsgAnswer::No;
  });
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
