// The bill editing service at the scale the program is built for (100,000 goods, 1,000,000 lots):
// saving and posting a new 50-line stock-out bill in one action, beside the bare inserts of its
// header and lines plus the posting alone; and the stock check of such a bill beside the bare sums
// of its goods and rooms.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <stdexcept>
#include <vector>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"

namespace {

constexpr int GoodsCount = 100000;
constexpr int LotsPerGoods = 10;
constexpr int LineCount = 50;

class BenchDatabase {
 public:
  BenchDatabase() {
    UserID = 1;
    // Every question is answered Yes, nothing is shown.
    SetMessageHandler([](const MessageRequest&) { return MsgAnswer::Yes; });
    TransactionGuard guard;
    AddTwoRooms();
    ExecSql(QStringLiteral("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES ('客户', 2, 1)"));
    ExecSql(QStringLiteral("INSERT INTO StockBill (StockBillCode, StockDate, StockTypeID, IsSent, IsCancelImport) "
                           "VALUES ('RK-01-20200101-000001', '2020-01-01', 1, 1, 0)"));
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) SELECT 'goods ' || i, 'C' || i, 1 FROM n"),
            {GoodsCount});
    // Ten lots per goods over ten days in alternating rooms; the last two (one per room) hold 1000.
    ExecSql(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
                "SELECT 1 + i / 10, 1 + (i / 10 + i % 10) % 2, 1000, iif(i % 10 < 8, 0, 1000), 1 + i % 10, "
                "date('2020-01-01', '+' || (i % 10) || ' days'), 1 FROM n"),
            {GoodsCount * LotsPerGoods - 1});
    ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) "
                           "SELECT GoodsID, StorageID, SUM(RetainAmount), 5, '2020-01-01' FROM GoodsStockDetail "
                           "GROUP BY GoodsID, StorageID"));
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
  }

  TDM_Main* Module() const { return set_.Module(); }

  // The lines of the next bill: goods spread over the table, one line each, in a room with stock.
  std::vector<TBillEditLine> NextLines() {
    std::vector<TBillEditLine> lines;
    for (int i = 0; i < LineCount; ++i) {
      TBillEditLine line;
      line.goodsId = 1 + int((next_++ * 7919) % GoodsCount);
      line.storageId = 1 + line.goodsId % 2;
      line.goodsName = QStringLiteral("goods %1").arg(line.goodsId);
      line.storageName = QStringLiteral("一号库");
      line.amount = 1;
      line.unitPrice = 5;
      lines.push_back(line);
    }
    return lines;
  }

 private:
  BenchAccountSet set_;
  qint64 next_ = 0;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

// "出库": a new bill with 50 lines saved and posted in one action of the service.
void BM_SaveAndPostNewBill(benchmark::State& state) {
  BenchDatabase& db = Db();
  for (auto _ : state) {
    state.PauseTiming();
    TBillEditor bill(ShipmentSide(), db.Module()->Bills());
    bill.StartNew(shkSale);
    bill.SetTypedCounterpartName(QStringLiteral("客户"));
    const std::vector<TBillEditLine> lines = db.NextLines();
    bill.AppendEditLines(QVector<TBillEditLine>(lines.begin(), lines.end()));
    state.ResumeTiming();
    if (!bill.Post(false)) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_SaveAndPostNewBill)->Unit(benchmark::kMillisecond);

// The same by hand: the header and the lines inserted with bound statements, then the posting of
// the bill service alone, in one transaction.
void BM_BareInsertsAndPosting(benchmark::State& state) {
  BenchDatabase& db = Db();
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<TBillEditLine> lines = db.NextLines();
    state.ResumeTiming();
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, ShipmentDate, UserID, CustomerID, "
                           "CustomerName, ShouldReceive, OriginalPrice, IsSent) VALUES (?, 2, '2024-03-05', 1, 1, '客户', "
                           "250, 250, 0)"),
            {QStringLiteral("BARE-%1").arg(++serial)});
    const qint64 bill = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QSqlQuery insert = PrepareQuery(QStringLiteral(
        "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice, StorageID) VALUES (?, ?, ?, ?, ?)"));
    for (const TBillEditLine& line : lines) {
      insert.bindValue(0, bill);
      insert.bindValue(1, line.goodsId);
      insert.bindValue(2, line.amount);
      insert.bindValue(3, line.unitPrice);
      insert.bindValue(4, line.storageId);
      ExecQuery(insert);
    }
    if (!RunGuarded([&] { db.Module()->Bills()->PostStockOut(bill); }) || !guard.Commit()) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_BareInsertsAndPosting)->Unit(benchmark::kMillisecond);

// The ShipmentAmount check of a 50-line bill.
void BM_StockCheckOfBill(benchmark::State& state) {
  BenchDatabase& db = Db();
  TBillEditor bill(ShipmentSide(), db.Module()->Bills());
  bill.StartNew(shkSale);
  const std::vector<TBillEditLine> lines = db.NextLines();
  bill.AppendEditLines(QVector<TBillEditLine>(lines.begin(), lines.end()));
  for (auto _ : state) benchmark::DoNotOptimize(bill.FirstLineOverStock());
}
BENCHMARK(BM_StockCheckOfBill)->Unit(benchmark::kMicrosecond);

// The bare sums of the same bill's goods and rooms, one prepared statement run per pair.
void BM_BareStockSums(benchmark::State& state) {
  BenchDatabase& db = Db();
  const std::vector<TBillEditLine> lines = db.NextLines();
  QSqlQuery sum = PrepareQuery(
      QStringLiteral("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ?"));
  for (auto _ : state) {
    double total = 0;
    for (const TBillEditLine& line : lines) {
      sum.bindValue(0, line.goodsId);
      sum.bindValue(1, line.storageId);
      ExecQuery(sum);
      if (sum.next()) total += sum.value(0).toDouble();
      sum.finish();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_BareStockSums)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
