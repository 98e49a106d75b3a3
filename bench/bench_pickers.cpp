// The stock-out goods picker and the default price rules at the scale the program is built for:
// 100,000 goods in 500 types of 200, 1,000,000 lots (ten per goods over two rooms, some used up,
// some negative), 100,000 posted sales of ten lines. Each figure stands beside the bare SQL it
// runs: the grouped query over the same lots, the aggregate of the rule.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/PriceRules.h"
#include "core/controls/SqlGridModel.h"

namespace {

constexpr int Goods = 100000;
constexpr int Types = 500;
constexpr int LotsPerGoods = 10;
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int Customers = 1000;

class PickerDatabase {
 public:
  PickerDatabase() {
    InitAppPaths(set_.Folder());
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个'), ('箱')"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) SELECT i, '分类' || i, 0, i FROM n"),
            {Types});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, SalePrice, UnitPrice, "
        "IsValid) SELECT '商品' || i, printf('G%07d', i), 1 + i % ?, 1, 'S' || (i % 97), 'M' || (i % 31), "
        "(i % 1000) / 10.0, 1, iif(i % 50 = 0, 0, 1) FROM n"),
            {Goods, Types});
    FillMixedLots(Goods, LotsPerGoods);
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, CustomerName, ShipmentTypeID, "
        "IsSent, IsCancelUpdate) SELECT printf('CK-02-%08d', i), date('2020-01-01', '+' || (i % 1500) || ' days'), 1, "
        "1 + i % ?, '客户' || (1 + i % ?), 1 + i % 5, iif(i % 7 = 0, 0, 1), 0 FROM n"),
            {Bills, Customers, Customers});
    FillShipmentLines(Bills, LinesPerBill, Goods);
    if (!guard.Commit()) qFatal("cannot fill the database");
  }

 private:
  BenchAccountSet set_;
};

PickerDatabase& Db() {
  static PickerDatabase db;
  return db;
}

int NextType() {
  static int type = 0;
  return 1 + (type++ * 37) % Types;
}

// ---- The goods list ----

// Choosing a type of 200 goods: the picker's list model shows its first screen.
void BM_PickerTypeListing(benchmark::State& state) {
  Db();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  for (auto _ : state) {
    const SqlStatement statement = SalePickerTypeStatement(NextType());
    if (!model.SetQuery(statement.sql, statement.values)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_PickerTypeListing)->Unit(benchmark::kMillisecond);

// The bare grouped query over the same lots (the lots of the type's goods).
void BM_BareTypeGroupedLots(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT GoodsID, StorageID, SUM(RetainAmount), SUM(RetainAmount * Price) / SUM(RetainAmount) "
        "FROM GoodsStockDetail WHERE Amount <> 0 AND GoodsID IN (SELECT GoodsID FROM GoodsInfo WHERE GoodsTypeID = ?) "
        "GROUP BY GoodsID, StorageID HAVING SUM(RetainAmount) <> 0"), {NextType()}));
}
BENCHMARK(BM_BareTypeGroupedLots)->Unit(benchmark::kMillisecond);

// "检索" with an empty box: every valid goods with stock, first screen.
void BM_PickerEmptySearch(benchmark::State& state) {
  Db();
  SqlGridModel model;
  model.SetRowNumberField(QStringLiteral("RecID"));
  for (auto _ : state) {
    const SqlStatement statement = SalePickerSearchStatement({});
    if (!model.SetQuery(statement.sql, statement.values)) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_PickerEmptySearch)->Unit(benchmark::kMillisecond);

// The bare grouped query over every lot.
void BM_BareAllGroupedLots(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT GoodsID, StorageID, SUM(RetainAmount), SUM(RetainAmount * Price) / SUM(RetainAmount) "
        "FROM GoodsStockDetail GROUP BY GoodsID, StorageID HAVING SUM(RetainAmount) <> 0"), {}));
}
BENCHMARK(BM_BareAllGroupedLots)->Unit(benchmark::kMillisecond);

// The same bare query, first screen only: the grid reads a chunk of 256 records (and one more).
void BM_BareAllGroupedLotsFirstScreen(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT GoodsID, StorageID, SUM(RetainAmount), SUM(RetainAmount * Price) / SUM(RetainAmount) "
        "FROM GoodsStockDetail GROUP BY GoodsID, StorageID HAVING SUM(RetainAmount) <> 0 LIMIT 257"), {}));
}
BENCHMARK(BM_BareAllGroupedLotsFirstScreen)->Unit(benchmark::kMillisecond);

// The picker's own statement stepped bare, first screen: what the list model adds beside it.
void BM_BareEmptySearchStatementFirstScreen(benchmark::State& state) {
  Db();
  const SqlStatement statement = SalePickerSearchStatement({});
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral("SELECT * FROM (") + statement.sql + QStringLiteral(") LIMIT 257"),
                                     statement.values));
}
BENCHMARK(BM_BareEmptySearchStatementFirstScreen)->Unit(benchmark::kMillisecond);

// A search by two words.
void BM_PickerWordSearch(benchmark::State& state) {
  Db();
  SqlGridModel model;
  for (auto _ : state) {
    const SqlStatement statement = SalePickerSearchStatement({QStringLiteral("商品12"), QStringLiteral("S3")});
    if (!model.SetQuery(statement.sql, statement.values)) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_PickerWordSearch)->Unit(benchmark::kMillisecond);

// ---- Price rules ----

int NextGoods() {
  static int goods = 0;
  return 1 + (goods++ * 7919) % Goods;
}

void BM_SaleRule6AverageSale(benchmark::State& state) {
  Db();
  for (auto _ : state) benchmark::DoNotOptimize(GetDefaultSalePrice(sprAverageSale, NextGoods(), 0));
}
BENCHMARK(BM_SaleRule6AverageSale)->Unit(benchmark::kMicrosecond);

void BM_BareRule6Aggregate(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(ScalarSql(QStringLiteral(
        "SELECT SUM(D.Amount * D.UnitPrice) / SUM(D.Amount) FROM ShipmentDetail D, ShipmentBill B "
        "WHERE D.GoodsID = ? AND B.ShipmentBillID = D.ShipmentBillID AND B.IsSent = 1 AND B.ShipmentTypeID = 2"),
                                       {NextGoods()}));
}
BENCHMARK(BM_BareRule6Aggregate)->Unit(benchmark::kMicrosecond);

void BM_SaleRule7AverageCost(benchmark::State& state) {
  Db();
  for (auto _ : state) benchmark::DoNotOptimize(GetDefaultSalePrice(sprAverageCost, NextGoods(), 0));
}
BENCHMARK(BM_SaleRule7AverageCost)->Unit(benchmark::kMicrosecond);

void BM_BareRule7Aggregate(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(ScalarSql(QStringLiteral(
        "SELECT SUM(Amount * Price) / SUM(Amount) FROM GoodsStockDetail WHERE GoodsID = ? "
        "GROUP BY StorageID ORDER BY StorageID LIMIT 1"),
                                       {NextGoods()}));
}
BENCHMARK(BM_BareRule7Aggregate)->Unit(benchmark::kMicrosecond);

void BM_SaleRule8LastToCustomer(benchmark::State& state) {
  Db();
  for (auto _ : state) benchmark::DoNotOptimize(GetDefaultSalePrice(sprLastToCustomer, NextGoods(), 17));
}
BENCHMARK(BM_SaleRule8LastToCustomer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
