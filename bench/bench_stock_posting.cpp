// Posting bills into stock at the scale the program is built for: 100,000 goods and 1,000,000 lots,
// most of them used up. One goods carries 100,000 lots of which only the last ten hold anything, so
// a line of it shows whether the walk skips what is used up.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>

#include "core/bills/BillService.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "core/stock/StockEngine.h"

namespace {

constexpr int GoodsCount = 100000;
constexpr int LotGoods = 90000;       // goods 2 .. 90001 have ten lots each, two rooms
constexpr int HotLots = 100000;       // goods 1: this many lots in room 1, only the last ten open
constexpr qint64 HotGoods = 1;

class BenchDatabase {
 public:
  BenchDatabase() {
    Fill();
  }
  TDM_Main* Module() const { return set_.Module(); }

  // A saved stock-out bill of sales lines, each of a quantity of one goods in its first room.
  qint64 AddShipmentBill(const std::vector<qint64>& goods, double quantity) {
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, ShouldReceive, "
                           "RealReceive, ShipmentTypeID, CustomerName, IsSent, IsCancelUpdate) "
                           "VALUES (?, '2024-03-05', 1, 1, 100, 0, 2, '客户', 0, 0)"),
            {QStringLiteral("CK-02-20240305-%1").arg(++serial_, 6, 10, QLatin1Char('0'))});
    const qint64 bill = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QSqlQuery line = PrepareQuery(QStringLiteral(
        "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) VALUES (?, ?, 5, ?, ?)"));
    for (qint64 g : goods) {
      line.addBindValue(bill);
      line.addBindValue(g);
      line.addBindValue(g == HotGoods ? 1 : 1 + g % 2);
      line.addBindValue(quantity);
      ExecQuery(line);
    }
    if (!guard.Commit()) throw std::runtime_error("cannot add a bill");
    return bill;
  }

  qint64 AddStockBill(const std::vector<qint64>& goods) {
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, RealPay, StorageID, "
                           "ShouldPay, StockTypeID, IsSent, IsCancelImport) "
                           "VALUES (?, 1, '2024-03-05', 1, 0, 1, 100, 1, 0, 0)"),
            {QStringLiteral("RK-01-20240305-%1").arg(++serial_, 6, 10, QLatin1Char('0'))});
    const qint64 bill = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QSqlQuery line = PrepareQuery(QStringLiteral(
        "INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) VALUES (?, ?, 4, 3.5, ?)"));
    for (qint64 g : goods) {
      line.addBindValue(bill);
      line.addBindValue(g);
      line.addBindValue(1 + g % 2);
      ExecQuery(line);
    }
    if (!guard.Commit()) throw std::runtime_error("cannot add a bill");
    return bill;
  }

  // Goods of regular lines, spread over the table and never twice in one bill.
  std::vector<qint64> NextGoods(int count) {
    std::vector<qint64> goods;
    for (int i = 0; i < count; ++i) goods.push_back(2 + (next_++ * 7919) % LotGoods);
    return goods;
  }

 private:
  static void Fill() {
    TransactionGuard guard;
    AddTwoRooms();
    // The posted bill every lot comes from.
    ExecSql(QStringLiteral("INSERT INTO StockBill (StockBillCode, StockDate, StockTypeID, IsSent, IsCancelImport) "
                           "VALUES ('RK-01-20200101-000001', '2020-01-01', 1, 1, 0)"));
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) SELECT 'goods ' || i, 'C' || i, 1 FROM n"),
            {GoodsCount});
    // Ten lots per goods over ten days, alternating rooms; the first eight are used up, so a line
    // in the goods' first room passes four used-up lots before the open one.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
        "SELECT 2 + i / 10, 1 + (2 + i / 10 + i % 10) % 2, 10, iif(i % 10 < 8, 0, 10), 1 + i % 10, "
        "date('2020-01-01', '+' || (i % 10) || ' days'), 1 FROM n"),
            {LotGoods * 10 - 1});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
        "SELECT ?, 1, 10, iif(i < ? - 10, 0, 1000), 2, date('2000-01-01', '+' || (i / 10) || ' days'), 1 FROM n"),
            {HotLots - 1, HotGoods, HotLots});
    ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) "
                           "SELECT GoodsID, StorageID, SUM(RetainAmount), 5, '2020-01-01' FROM GoodsStockDetail "
                           "GROUP BY GoodsID, StorageID"));
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
  }

  BenchAccountSet set_;
  int serial_ = 0;
  qint64 next_ = 0;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

void PostShipment(benchmark::State& state, const std::function<std::vector<qint64>()>& goods, double quantity) {
  BenchDatabase& db = Db();
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 bill = db.AddShipmentBill(goods(), quantity);
    state.ResumeTiming();
    if (!RunGuarded([&] { db.Module()->Bills()->PostStockOut(bill); })) state.SkipWithError("posting failed");
  }
}

// A stock-out bill of N lines of different goods, each taking from the two open lots of its room.
void BM_PostShipmentBill(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PostShipment(state, [lines] { return Db().NextGoods(lines); }, 3);
}
BENCHMARK(BM_PostShipmentBill)->Arg(50)->Unit(benchmark::kMillisecond);

// The plainest SQL that posts a stock-out bill of sales lines the bench makes (every line covered
// by the open lots of its room, a customer who is no member): the bill and its lines, per line its
// open lots first in, first out with the lots it takes from, its cost and its room's stock row moved,
// then the receivable, the member check and the posted flag, in one transaction. Written for the
// benchmark and run through SQLite's C API, each statement prepared once.
class BarePosting {
 public:
  void Post(qint64 bill) {
    BareExec("BEGIN IMMEDIATE");
    header_.Bind(1, bill);
    if (!header_.Step()) qFatal("no bill");
    const QByteArray code = header_.Text(0);
    const QByteArray date = header_.Text(1);
    const qint64 customer = header_.Int(2);
    const double should = header_.Double(3);
    header_.Reset();
    struct Line {
      qint64 id, goods, room;
      double amount;
    };
    std::vector<Line> lines;
    lines_.Bind(1, bill);
    while (lines_.Step()) lines.push_back({lines_.Int(0), lines_.Int(1), lines_.Int(2), lines_.Double(3)});
    for (const Line& line : lines) {
      double remaining = line.amount;
      double value = 0;
      std::vector<std::pair<qint64, double>> taken;
      lots_.Bind(1, line.goods).Bind(2, line.room);
      while (remaining > 0 && lots_.Step()) {
        const double retain = lots_.Double(1);
        const double take = std::min(retain, remaining);
        value += take * lots_.Double(2);
        remaining -= take;
        taken.emplace_back(lots_.Int(0), retain - take);
      }
      lots_.Reset();
      for (const auto& [lot, retain] : taken) setRetain_.Bind(1, retain).Bind(2, lot).Run();
      setCost_.Bind(1, value / line.amount).Bind(2, line.id).Run();
      moveRow_.Bind(1, line.amount).Bind(2, line.goods).Bind(3, line.room).Run();
    }
    receivable_.Bind(1, date).Bind(2, QByteArray("2024-03-05")).Bind(3, customer).Bind(4, should).Bind(5, code)
        .Bind(6, should).Bind(7, bill).Run();
    member_.Bind(1, customer);
    while (member_.Step()) {
    }
    posted_.Bind(1, bill).Run();
    BareExec("COMMIT");
  }

 private:
  BareStatement header_{"SELECT ShipmentBillCode, ShipmentDate, CustomerID, ShouldReceive FROM ShipmentBill "
                        "WHERE ShipmentBillID = ?"};
  BareStatement lines_{"SELECT DetailID, GoodsID, StorageID, Amount FROM ShipmentDetail WHERE ShipmentBillID = ? "
                       "ORDER BY DetailID"};
  BareStatement lots_{"SELECT DetailID, RetainAmount, Price FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ? "
                      "AND RetainAmount <> 0 ORDER BY AddDate, DetailID"};
  BareStatement setRetain_{"UPDATE GoodsStockDetail SET RetainAmount = ? WHERE DetailID = ?"};
  BareStatement setCost_{"UPDATE ShipmentDetail SET StockPrice2 = ? WHERE DetailID = ?"};
  BareStatement moveRow_{"UPDATE GoodsStock SET Amount = Amount - ? WHERE GoodsID = ? AND StorageID = ?"};
  BareStatement receivable_{"INSERT INTO AccountReceivable (HappenDate, ReceiveDate, CustomerID, ShouldReceive, "
                            "RealReceive, BillNo, Balance, UserNum, ExamState, ShipmentBillID) "
                            "VALUES (?, ?, ?, ?, 0, ?, ?, 1, 0, ?)"};
  BareStatement member_{"SELECT 1 FROM MemberInfo WHERE CustomerID = ?"};
  BareStatement posted_{"UPDATE ShipmentBill SET IsSent = 1 WHERE ShipmentBillID = ?"};
};

// A stock-out posting of state.range(0) lines through the bill service beside the bare SQL,
// alternately, each side on goods of its own.
void PostShipmentPair(benchmark::State& state) {
  BenchDatabase& db = Db();
  const int lineCount = static_cast<int>(state.range(0));
  BarePosting bare;
  qint64 programBill = 0;
  qint64 bareBill = 0;
  BenchPairSides sides;
  sides.programSetUp = [&] { programBill = db.AddShipmentBill(db.NextGoods(lineCount), 3); };
  sides.program = [&] {
    if (!RunGuarded([&] { db.Module()->Bills()->PostStockOut(programBill); })) qFatal("posting failed");
  };
  sides.bareSetUp = [&] { bareBill = db.AddShipmentBill(db.NextGoods(lineCount), 3); };
  sides.bare = [&] { bare.Post(bareBill); };
  RunBenchPair(state, sides);
}

// A 20-line stock-out posting through the bill service beside the bare SQL, alternately, each
// side on goods of its own. Commits do not wait for the disk: the figures are the work.
void BM_PostShipmentBillPair(benchmark::State& state) {
  PostShipmentPair(state);
}
BENCHMARK(BM_PostShipmentBillPair)->Arg(20)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same as the user has it: every commit waits until the disk holds it (synchronous = FULL,
// SQLite's default, which the program keeps), on both sides.
void BM_PostShipmentBillPairDurable(benchmark::State& state) {
  BareExec("PRAGMA synchronous = FULL");
  PostShipmentPair(state);
  BareExec("PRAGMA synchronous = OFF");
}
BENCHMARK(BM_PostShipmentBillPairDurable)->Arg(20)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Twenty lines of the goods with 100,000 lots, 99,990 of them used up.
void BM_PostShipmentBillManyUsedUpLots(benchmark::State& state) {
  PostShipment(state, [] { return std::vector<qint64>(20, HotGoods); }, 0.5);
}
BENCHMARK(BM_PostShipmentBillManyUsedUpLots)->Unit(benchmark::kMillisecond);

void BM_PostStockInBill(benchmark::State& state) {
  BenchDatabase& db = Db();
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 bill = db.AddStockBill(db.NextGoods(static_cast<int>(state.range(0))));
    state.ResumeTiming();
    if (!RunGuarded([&] { db.Module()->Bills()->PostStockIn(bill); })) state.SkipWithError("posting failed");
  }
}
BENCHMARK(BM_PostStockInBill)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageHandler(PrintAndRefuse);
  SetDurableWrites(false);
  UserID = 1;
  return RunBenchmarks(argc, argv);
}
