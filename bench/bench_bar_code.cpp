// Bar-code entry at the scale the program is built for: 100,000 goods, each with a bar code and a
// goods code, and 1,000,000 lots (ten per goods over two rooms, some used up, some negative). The
// stock-out lookup of one code stands beside its bare grouped SELECT over the same lots; the
// stock-in lookup and the proposed line (lookup, rooms and the price rule) are measured too.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/BarCodeEntry.h"
#include "core/base/BillKinds.h"
#include "core/bills/PriceRules.h"

namespace {

constexpr int Goods = 100000;
constexpr int LotsPerGoods = 10;

class BarCodeDatabase {
 public:
  BarCodeDatabase() {
    InitAppPaths(set_.Folder());
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, BarCode, GoodsTypeID, GoodsUnitID, Spec, SalePrice, StockPrice, "
        "IsValid) SELECT '商品' || i, printf('G%07d', i), printf('69%011d', i), 1, 1, 'S' || (i % 97), "
        "(i % 1000) / 10.0, 1, iif(i % 50 = 0, 0, 1) FROM n"),
            {Goods});
    FillMixedLots(Goods, LotsPerGoods);
    if (!guard.Commit()) qFatal("cannot fill the database");
    // One untimed read of the tables and indexes the lookups use, so neither side of a pair pays
    // for the other's reads.
    for (const char* warm :
         {"SELECT COUNT(*) FROM GoodsInfo INDEXED BY IX_GoodsInfo_BarCode WHERE BarCode IS NOT NULL",
          "SELECT COUNT(*) FROM GoodsInfo INDEXED BY IX_GoodsInfo_GoodCode WHERE GoodCode IS NOT NULL",
          "SELECT SUM(SalePrice) FROM GoodsInfo",
          "SELECT SUM(RetainAmount) FROM GoodsStockDetail INDEXED BY IX_GoodsStockDetail_GoodsID_StorageID_AddDate "
          "WHERE GoodsID > 0"})
      ScalarSql(QString::fromLatin1(warm));
  }

 private:
  BenchAccountSet set_;
};

void Db() { static BarCodeDatabase db; }

int NextGoods() {
  static int goods = 0;
  return 1 + (goods++ * 7919) % Goods;
}

QString NextBarCode() { return QStringLiteral("69%1").arg(NextGoods(), 11, 10, QLatin1Char('0')); }

// The open bill the proposal reads: a new sale to customer 17.
class BenchBill : public TOpenBill {
 public:
  TBillSide Side() const override { return TBillSide::StockOut; }
  int Kind() const override { return shkSale; }
  TBillEditMode Mode() const override { return TBillEditMode::Add; }
  qint64 BillID() const override { return 0; }
  int CounterpartID() const override { return 17; }
  QString CounterpartName() const override { return {}; }
  void AppendLines(const QVector<TBillLine>&) override {}
  void TakeBackAppendedLines() override {}
  int HeaderRoom() const override { return 0; }
  void MergeLine(const TBillLine&, const QVariant&) override {}
  bool LendCurrentLine(TBillLine*) override { return false; }
  void ReturnLine(const TBillLine&) override {}
};

// The stock-out lookup of one scanned code: its rooms with their stock.
void BM_StockOutLookup(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const QVector<TBarCodeRow> rows = BarCodeLookup(TBillSide::StockOut, NextBarCode());
    if (rows.size() != 2) state.SkipWithError("a goods has two rooms");
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_StockOutLookup)->Unit(benchmark::kMicrosecond);

// The bare grouped SELECT it runs: the lots of the goods with the code, summed per room.
void BM_BareGroupedLots(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const QString code = NextBarCode();
    QSqlQuery query = ExecSql(QStringLiteral("SELECT L.GoodsID, L.StorageID, SUM(L.RetainAmount) FROM GoodsInfo G "
                                             "JOIN GoodsStockDetail L ON L.GoodsID = G.GoodsID "
                                             "WHERE G.BarCode = ? OR G.GoodCode = ? GROUP BY L.GoodsID, L.StorageID"),
                              {code, code});
    int rows = 0;
    while (query.next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareGroupedLots)->Unit(benchmark::kMicrosecond);

// The lookup's own statement stepped bare: what reading the rows into the lookup's records adds.
void BM_BareLookupStatement(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    const SqlStatement statement = BarCodeStockStatement(NextBarCode());
    QSqlQuery query = ExecSql(statement.sql, statement.values);
    int rows = 0;
    while (query.next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareLookupStatement)->Unit(benchmark::kMicrosecond);

// The lookup by the goods code instead of the bar code.
void BM_StockOutLookupByGoodsCode(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        BarCodeLookup(TBillSide::StockOut, QStringLiteral("G%1").arg(NextGoods(), 7, 10, QLatin1Char('0'))).size());
}
BENCHMARK(BM_StockOutLookupByGoodsCode)->Unit(benchmark::kMicrosecond);

// The stock-in lookup (valid goods, no stock).
void BM_StockInLookup(benchmark::State& state) {
  Db();
  for (auto _ : state) benchmark::DoNotOptimize(BarCodeLookup(TBillSide::StockIn, NextBarCode()).size());
}
BENCHMARK(BM_StockInLookup)->Unit(benchmark::kMicrosecond);

// What the dialog opens with: the lookup and the proposal with the average-cost rule.
void BM_StockOutProposal(benchmark::State& state) {
  Db();
  BenchBill bill;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ProposeBarCodeLine(bill, BarCodeLookup(TBillSide::StockOut, NextBarCode()), sprAverageCost).line.unitPrice);
}
BENCHMARK(BM_StockOutProposal)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  return RunBenchmarks(argc, argv);
}
