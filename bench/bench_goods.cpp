// The goods list window at the scale of a large catalogue: 100,000 goods in 500 types (50 top-level
// types with 9 sub-types each). Opening the window, choosing a type (with and without its
// sub-types), a quick search, building the "move to type" menu, and the goods editor.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "core/controls/SqlGridModel.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "core/masterdata/GoodsEditorData.h"
#include "gui/masterdata/GoodsInfo.h"
#include "gui/masterdata/GoodsManage.h"

namespace {

constexpr int Goods = 100000;
constexpr int TopTypes = 50;
constexpr int SubTypesEach = 9;

class LargeCatalogue {
 public:
  LargeCatalogue() {
    InitAppPaths(set_.Folder());
    LoggedIn = true;
    UserID = 1;
    UserType = 0;
    TransactionGuard guard;
    // Types 1..50 at the top, then 9 children of each.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) SELECT i, '分类' || i, 0, i FROM n"),
            {TopTypes});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) "
        "SELECT ? + i, '子类' || i, 1 + (i - 1) / ?, ? + i FROM n"),
            {TopTypes * SubTypesEach, TopTypes, SubTypesEach, TopTypes});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO GoodsUnit (GoodsUnitName) SELECT '单位' || i FROM n"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, Color, Brand, "
        "Manufacturer, ProducingArea, StockPrice, SalePrice, UnitPrice, LowerStorage, TopStorage, BarCode, "
        "Remark, IsValid, IsWarn, IsScoreGood, AddDate) "
        "SELECT substr('红绿蓝黄白黑', 1 + i % 6, 1) || '色' || substr('苹果香蕉橙子葡萄西瓜', 1 + 2 * (i % 5), 2) || i, "
        "printf('G%07d', i), 1 + i % 500, 1 + i % 20, 'S' || (i % 97), 'M' || (i % 31), "
        "substr('白黑银红蓝', 1 + i % 5, 1) || '色', '品牌' || (i % 50), '厂商' || (i % 300), '产地' || (i % 40), "
        "(i % 10000) / 100.0, (i % 15000) / 100.0, (i % 15000) / 100.0, i % 10, 100 + i % 10, printf('69%011d', i), "
        "'', 1, 1, 1, '2024-01-01 00:00:00' FROM n"),
            {Goods});
    if (!guard.Commit()) qFatal("cannot fill the goods");
    IniWrite(IniKeys::DisplaySubType, QStringLiteral("0"));
  }

 private:
  BenchAccountSet set_;
};

LargeCatalogue& Catalogue() {
  static LargeCatalogue catalogue;
  return catalogue;
}

std::unique_ptr<TFm_GoodsManage> OpenWindow() {
  auto window = std::make_unique<TFm_GoodsManage>();
  window->resize(1280, 760);
  window->show();
  return window;
}

void SelectType(TFm_GoodsManage& window, int typeId) {
  auto* model = qobject_cast<QStandardItemModel*>(window.TypeTree()->model());
  const QModelIndexList found =
      model->match(model->index(0, 0), Qt::UserRole + 1, typeId, 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) qFatal("type missing");
  window.TypeTree()->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
}

// Creating the window (flag repairs over every goods, the tree of 500 types, the first type's
// goods) and its first paint.
void BM_OpenGoodsWindow(benchmark::State& state) {
  Catalogue();
  for (auto _ : state) {
    auto window = OpenWindow();
    benchmark::DoNotOptimize(window->grab());
  }
}
BENCHMARK(BM_OpenGoodsWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// A click on another type in the tree: its 200 goods listed and painted.
void BM_ChooseType(benchmark::State& state) {
  Catalogue();
  IniWrite(IniKeys::DisplaySubType, state.range(0) ? QStringLiteral("1") : QStringLiteral("0"));
  auto window = OpenWindow();
  int type = 1;
  for (auto _ : state) {
    type = type % TopTypes + 1;  // a top-level type: with its sub-types 2,000 goods
    SelectType(*window, type);
    benchmark::DoNotOptimize(window->grab());
  }
  state.counters["records"] = window->Model()->RecordCount();
  IniWrite(IniKeys::DisplaySubType, QStringLiteral("0"));
}
BENCHMARK(BM_ChooseType)->Arg(0)->Arg(1)->ArgName("DisplaySubType")->Unit(benchmark::kMillisecond)->Iterations(20);

// A quick search over all goods: two words that many goods hold, and a word that one goods holds
// (every record is read to find it).
void BM_QuickSearch(benchmark::State& state, const char* text) {
  Catalogue();
  auto window = OpenWindow();
  window->KeyEdit()->SetText(QString::fromUtf8(text));
  for (auto _ : state) {
    window->QuickSearch();
    benchmark::DoNotOptimize(window->grab());
  }
  state.counters["records"] = window->Model()->RecordCount();
}
BENCHMARK_CAPTURE(BM_QuickSearch, TwoCommonWords, "红色 苹果")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_QuickSearch, OneRareWord, "G0099999")->Unit(benchmark::kMillisecond)->Iterations(10);

// The grid's menu opening: "将商品移动到" rebuilt with a submenu per parent type.
void BM_MoveToMenu(benchmark::State& state) {
  Catalogue();
  auto window = OpenWindow();
  for (auto _ : state) {
    emit window->GoodsMenu()->aboutToShow();
    benchmark::DoNotOptimize(window->MoveToMenu()->actions().size());
  }
}
BENCHMARK(BM_MoveToMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

// The goods editor opened on one goods: brands, the manufacturers of all goods, units, the row.
void BM_OpenGoodsEditor(benchmark::State& state) {
  Catalogue();
  for (auto _ : state) {
    GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(54321), nullptr};
    TFm_GoodsInfo editor(request);
    benchmark::DoNotOptimize(editor.Modified());
  }
}
BENCHMARK(BM_OpenGoodsEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The duplicate test of "确定(&O)": a goods that exists and one that does not.
void BM_GoodsExists(benchmark::State& state) {
  Catalogue();
  const bool twin = state.range(0) != 0;
  for (auto _ : state)
    if (GoodsExists(QStringLiteral("白色香蕉12346"), twin ? QStringLiteral("G0012346") : QStringLiteral("X"), 0,
                    QStringLiteral("M8"), QStringLiteral("S27")) != twin)
      state.SkipWithError("wrong answer");
}
BENCHMARK(BM_GoodsExists)->Arg(1)->Arg(0)->ArgName("twin")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  SetMessageHandler(WarnAndAccept);
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
