// The stock-in picker and the stock-in bill at the scale the program is built for: 100,000 goods in
// 500 types of 200, 1,000,000 lots (100,000 of them of one goods, the others nine per goods over two
// rooms). Each figure stands beside the bare SQL it comes down to: the goods of a type, the first
// screen of every valid goods, the sum of one goods' lots, and a new 50-line bill written and posted.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillNumbers.h"
#include "core/bills/BillService.h"
#include "core/bills/GoodsPicker.h"
#include "core/controls/SqlGridModel.h"

namespace {

constexpr int Goods = 100000;
constexpr int Types = 500;
constexpr int LotsOfOneGoods = 100000;
constexpr int OtherLots = 900000;
constexpr int BillLines = 50;

class StockInDatabase {
 public:
  StockInDatabase() {
    InitAppPaths(set_.Folder());
    UserID = 1;
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个'), ('箱')"));
    ExecSql(QStringLiteral("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES ('供应商', 1, 1)"));
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) SELECT i, '分类' || i, 0, i FROM n"),
            {Types});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, StockPrice, SalePrice, "
        "KeepQualityTerm, IsValid) SELECT '商品' || i, printf('G%07d', i), 1 + i % ?, 1, 'S' || (i % 97), "
        "'M' || (i % 31), (i % 1000) / 10.0, 1, i % 3 * 30, iif(i % 50 = 0, 0, 1) FROM n"),
            {Goods, Types});
    // Goods 1 has 100,000 lots (some used up, some negative); the others nine each over two rooms.
    // They come from initial stock (StockBillID -1), so no bill of the benchmark replaces them.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
        "SELECT 1, 1 + i % 2, iif(i % 10 = 9, 0, 10), CASE WHEN i % 10 = 9 THEN -2 WHEN i % 4 = 0 THEN 0 ELSE 3 END, "
        "1 + i % 7, date('2020-01-01', '+' || (i % 1000) || ' days'), iif(i % 10 = 9, 0, -1) FROM n"),
            {LotsOfOneGoods - 1});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
        "SELECT 2 + i / 9, 1 + i % 2, 10, 10 - i % 3, 1 + i % 7, date('2020-01-01', '+' || (i % 10) || ' days'), -1 "
        "FROM n"),
            {OtherLots - 1});
    if (!guard.Commit()) qFatal("cannot fill the database");
  }

 private:
  BenchAccountSet set_;
};

StockInDatabase& Db() {
  static StockInDatabase db;
  return db;
}

int NextType() {
  static int type = 0;
  return 1 + (type++ * 37) % Types;
}

// ---- The goods list ----

// Choosing a type of 200 goods: the picker's list model shows its first screen.
void BM_StockPickerTypeListing(benchmark::State& state) {
  Db();
  SqlGridModel model;
  for (auto _ : state) {
    const SqlStatement statement = StockPickerTypeStatement(NextType());
    if (!model.SetQuery(statement.sql, statement.values)) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_StockPickerTypeListing)->Unit(benchmark::kMillisecond);

// The bare query of the type's valid goods with their unit.
void BM_BareTypeGoods(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT A.*, B.GoodsUnitName FROM GoodsInfo A LEFT JOIN GoodsUnit B ON B.GoodsUnitID = A.GoodsUnitID "
        "WHERE A.IsValid = 1 AND A.GoodsTypeID = ?"), {NextType()}));
}
BENCHMARK(BM_BareTypeGoods)->Unit(benchmark::kMillisecond);

// "检索" with an empty box: every valid goods, first screen (and its record count).
void BM_StockPickerEmptySearch(benchmark::State& state) {
  Db();
  SqlGridModel model;
  for (auto _ : state) {
    const SqlStatement statement = StockPickerSearchStatement({});
    if (!model.SetQuery(statement.sql, statement.values)) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_StockPickerEmptySearch)->Unit(benchmark::kMillisecond);

// The bare query of every valid goods, first screen: the grid reads a chunk of 256 records and one more.
void BM_BareValidGoodsFirstScreen(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(CountRows(QStringLiteral(
        "SELECT A.*, B.GoodsUnitName FROM GoodsInfo A LEFT JOIN GoodsUnit B ON B.GoodsUnitID = A.GoodsUnitID "
        "WHERE A.IsValid = 1 LIMIT 257"), {}));
}
BENCHMARK(BM_BareValidGoodsFirstScreen)->Unit(benchmark::kMillisecond);

// ---- "当前库存" of a goods with 100,000 lots ----

void BM_TotalStockOfAGoodsWith100000Lots(benchmark::State& state) {
  Db();
  for (auto _ : state) benchmark::DoNotOptimize(TotalStockOf(1));
}
BENCHMARK(BM_TotalStockOfAGoodsWith100000Lots)->Unit(benchmark::kMillisecond);

void BM_BareSumOf100000Lots(benchmark::State& state) {
  Db();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ScalarSql(QStringLiteral("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE GoodsID = ?"), {1}));
}
BENCHMARK(BM_BareSumOf100000Lots)->Unit(benchmark::kMillisecond);

// ---- A new 50-line bill saved and posted ----

int NextLineGoods() {
  static int goods = 0;
  return 2 + (goods++ * 7919) % (Goods - 1);
}

QVector<TBillLine> FiftyLines() {
  QVector<TBillLine> lines;
  for (int i = 0; i < BillLines; ++i) {
    TBillLine line;
    line.goodsId = NextLineGoods();
    line.amount = 1 + i % 7;
    line.unitPrice = 2.5 + i % 5;
    line.produceDate = QDate(2024, 1, 1 + i % 28);
    lines.append(line);
  }
  return lines;
}

// The editor's road: a new bill, its lines kept, then the post (check, header and lines written
// and posted in one transaction).
void BM_EditorPostsANew50LineBill(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    state.PauseTiming();
    const QVector<TBillLine> lines = FiftyLines();
    state.ResumeTiming();
    TBillEditor bill(StockSide(), DM_Main->Bills());
    bill.StartNew(sbkPurchase);
    bill.SetCounterpart(1, QString());
    bill.SetHeaderValue(QStringLiteral("StorageID"), 1);
    bill.AppendLines(lines);
    if (!bill.Post(false)) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_EditorPostsANew50LineBill)->Unit(benchmark::kMillisecond);

// Bare: the header and 50 lines inserted by prepared statements, then the service's posting, in one
// transaction.
void BM_BareInsertsAndPostingOfA50LineBill(benchmark::State& state) {
  Db();
  for (auto _ : state) {
    state.PauseTiming();
    const QVector<TBillLine> lines = FiftyLines();
    state.ResumeTiming();
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, StorageID, ShouldPay, "
                           "RealPay, StockTypeID, AddDate, IsSent, IsCancelImport) VALUES (?, 1, '2024-03-05', 1, 1, ?, 0, "
                           "1, '2024-03-05', 0, 0)"),
            {NewStockBillCode(sbkPurchase), 0});
    const qint64 id = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QSqlQuery insert = PrepareQuery(QStringLiteral(
        "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, ProduceDate, StorageID) VALUES (?, ?, ?, ?, ?, 1)"));
    for (const TBillLine& line : lines) {
      insert.bindValue(0, id);
      insert.bindValue(1, line.goodsId);
      insert.bindValue(2, line.amount);
      insert.bindValue(3, line.unitPrice);
      insert.bindValue(4, DateToDb(line.produceDate.toDate()));
      ExecQuery(insert);
    }
    if (!RunGuarded([&] { DM_Main->Bills()->PostStockIn(id); }) || !guard.Commit()) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_BareInsertsAndPostingOfA50LineBill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler([](const MessageRequest& request) {
    if (request.kind == MsgKind::Confirmation) return MsgAnswer::Yes;
    fprintf(stderr, "%s\n", request.text.toUtf8().constData());
    return MsgAnswer::Ok;
  });
  return RunBenchmarks(argc, argv);
}
