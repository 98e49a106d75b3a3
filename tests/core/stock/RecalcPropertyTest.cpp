// Random sequences of receipts, sales, cancellations, re-postings, counts and transfers over a
// few goods and rooms. After every step the stock on hand of every goods and room, as the
// postings left it, equals what a full rebuild gives (in the lots and in the stock rows) and what
// the posted documents add up to, and a second rebuild writes nothing.
// On sequences of receipts and sales posted in date order that never run short, the rebuild also
// gives every line the cost its posting gave (counts, transfers and shortages are consumed in
// another order by the rebuild, by design).

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <cmath>
#include <map>
#include <ostream>
#include <random>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

struct PropertyCase {
  const char* name;
  unsigned seed;
  int steps;
  bool dateOrdered;  // every bill dated the day it is posted
};
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

using Sums = std::map<TGoodsRoom, double>;

Sums ReadSums(const TestDatabase& db, const char* sql) {
  Sums sums;
  QSqlQuery q = db.Exec(sql);
  while (q.next()) sums[{q.value(0).toLongLong(), q.value(1).toLongLong()}] += q.value(2).toDouble();
  return sums;
}

Sums OnHand(const TestDatabase& db) {
  return ReadSums(db, "SELECT GoodsID, StorageID, SUM(RetainAmount) FROM GoodsStockDetail GROUP BY GoodsID, StorageID");
}

// The stock rows' quantities.
Sums StockRows(const TestDatabase& db) {
  return ReadSums(db, "SELECT GoodsID, StorageID, Amount FROM GoodsStock");
}

// What the posted documents add up to, per goods and room.
Sums FromDocuments(const TestDatabase& db) {
  return ReadSums(db,
                  "SELECT B.GoodsID, B.StorageID, B.Amount FROM StockDetail B JOIN StockBill A ON A.StockBillID = B.StockBillID "
                  "WHERE A.IsSent = 1 "
                  "UNION ALL SELECT B.GoodsID, B.StorageID, -B.Amount FROM ShipmentDetail B JOIN ShipmentBill A "
                  "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1 "
                  "UNION ALL SELECT B.GoodsID, A.SourceStorageID, -B.MoveAmount FROM GoodsMoveDetail B JOIN GoodsMove A "
                  "ON A.MoveID = B.MoveID WHERE A.IsExec = 1 "
                  "UNION ALL SELECT B.GoodsID, A.DestStorageID, B.MoveAmount FROM GoodsMoveDetail B JOIN GoodsMove A "
                  "ON A.MoveID = B.MoveID WHERE A.IsExec = 1 "
                  "UNION ALL SELECT B.GoodsID, B.StorageID, B.CheckAmount - B.Amount FROM StockCheckDetail B "
                  "JOIN StockCheck A ON A.CheckID = B.CheckID WHERE A.IsUpdate = 1");
}

std::map<qint64, double> LineCosts(const TestDatabase& db) {
  std::map<qint64, double> costs;
  QSqlQuery q = db.Exec("SELECT B.DetailID, B.StockPrice2 FROM ShipmentDetail B JOIN ShipmentBill A "
                        "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1");
  while (q.next()) costs[q.value(0).toLongLong()] = q.value(1).toDouble();
  return costs;
}

// The pairs on which two sets of sums differ by more than rounding, as text.
QString Differences(const Sums& a, const Sums& b) {
  QString out;
  Sums all = a;
  for (const auto& [pair, value] : b) all[pair];
  for (const auto& [pair, unused] : all) {
    const double x = a.count(pair) ? a.at(pair) : 0;
    const double y = b.count(pair) ? b.at(pair) : 0;
    if (std::fabs(x - y) > 1e-6) out += QStringLiteral(" %1/%2: %3 vs %4").arg(pair.first).arg(pair.second).arg(x).arg(y);
  }
  return out;
}

class RecalcProperty : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(RecalcProperty, IncrementalPostingEqualsAFullRebuild) {
  const PropertyCase& c = GetParam();
  RandomStockScene scene(c.seed);
  TestDatabase& db = scene.db;
  QDateTime& now = scene.now;
  FixedClock& clock = scene.clock;
  MessageRecorder& messages = scene.messages;
  StockFixture& fx = scene.fx;
  TBillService& bills = *db.Module()->Bills();
  TStockEngine& engine = *db.Module()->StockEngine();
  auto pick = [&scene](int low, int high) { return scene.Pick(low, high); };

  std::vector<qint64> goods;
  std::vector<qint64> rooms;
  for (int i = 0; i < 3; ++i) {
    goods.push_back(fx.AddGoods(QStringLiteral("商品%1").arg(i)));
    rooms.push_back(fx.AddRoom(QStringLiteral("仓库%1").arg(i)));
  }
  std::vector<qint64> stockBills;
  std::vector<qint64> shipmentBills;
  auto randomLines = [&](double minAmount, double maxAmount) {
    std::vector<TestLine> lines;
    for (int n = pick(1, 2); n > 0; --n) {
      double amount = 0;
      while (amount == 0) amount = pick(int(minAmount * 2), int(maxAmount * 2)) / 2.0;
      lines.push_back({goods[size_t(pick(0, 2))], rooms[size_t(pick(0, 2))], amount, double(pick(1, 40)) / 2});
    }
    return lines;
  };
  // A lot of the database, chosen at random among those the condition keeps; 0 when none.
  auto randomLot = [&](const char* condition) -> qint64 {
    std::vector<qint64> lots;
    QSqlQuery q = db.Exec(QStringLiteral("SELECT DetailID FROM GoodsStockDetail WHERE %1 ORDER BY DetailID")
                              .arg(QLatin1String(condition)));
    while (q.next()) lots.push_back(q.value(0).toLongLong());
    return lots.empty() ? 0 : lots[size_t(pick(0, int(lots.size()) - 1))];
  };

  for (int step = 0; step < c.steps; ++step) {
    now = now.addDays(pick(0, 1));
    clock.Set(now);
    const QString billDate = now.date().addDays(c.dateOrdered ? 0 : -pick(0, 20)).toString(Qt::ISODate);
    const int op = pick(0, 99);
    QString what;
    if (op < 25) {
      const qint64 bill = fx.AddStockBill(pick(1, 6), billDate, randomLines(1, 10));
      what = QStringLiteral("receipt %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockIn(bill));
      stockBills.push_back(bill);
    } else if (op < 55) {
      // Where costs are compared no line takes more than its room holds: a shortage is costed
      // by the lots received after it once the rebuild runs. Returns only where costs are not
      // compared.
      std::vector<TestLine> lines = randomLines(c.dateOrdered ? 0.5 : -2, 8);
      if (c.dateOrdered) {
        Sums left = OnHand(db);
        std::vector<TestLine> kept;
        for (TestLine line : lines) {
          double& onHand = left[{line.goods, line.room}];
          line.amount = std::min(line.amount, std::floor(onHand * 2) / 2);
          if (line.amount < 0.5) continue;
          onHand -= line.amount;
          kept.push_back(line);
        }
        if (kept.empty()) continue;
        lines = kept;
      }
      const qint64 bill = fx.AddShipmentBill(pick(1, 5), billDate, lines);
      what = QStringLiteral("sale %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockOut(bill));
      shipmentBills.push_back(bill);
    } else if (op < 75) {
      // Take back a posted bill, or post a cancelled one again. Where costs are compared, only
      // sales, and a sale is posted again only when its rooms still hold what it takes.
      const bool stockIn = !c.dateOrdered && pick(0, 1) == 0;
      const std::vector<qint64>& list = stockIn ? stockBills : shipmentBills;
      if (list.empty()) continue;
      const qint64 bill = list[size_t(pick(0, int(list.size()) - 1))];
      const TBillState state = stockIn ? bills.StockBillState(bill) : bills.ShipmentBillState(bill);
      if (state == TBillState::Cancelled && c.dateOrdered) {
        Sums left = OnHand(db);
        QSqlQuery q = db.Exec("SELECT GoodsID, StorageID, Amount FROM ShipmentDetail WHERE ShipmentBillID = ?", {bill});
        bool covered = true;
        while (q.next()) covered = (left[{q.value(0).toLongLong(), q.value(1).toLongLong()}] -= q.value(2).toDouble()) >= 0 && covered;
        if (!covered) continue;
      }
      if (state == TBillState::Posted) {
        what = QStringLiteral("cancel %1 %2").arg(stockIn ? "in" : "out").arg(bill);
        ASSERT_NO_THROW(stockIn ? bills.CancelStockIn(bill) : bills.CancelStockOut(bill));
      } else {
        what = QStringLiteral("repost %1 %2").arg(stockIn ? "in" : "out").arg(bill);
        ASSERT_NO_THROW(stockIn ? bills.PostStockIn(bill) : bills.PostStockOut(bill));
      }
    } else if (op < 87) {
      // A count of one lot against its current book quantity. Not where costs are compared: the
      // rebuild applies counts before every sale, whatever their dates.
      if (c.dateOrdered) continue;
      const qint64 lot = randomLot("1 = 1");
      if (lot == 0) continue;
      QSqlQuery q = db.Exec("SELECT GoodsID, StorageID, RetainAmount, Price FROM GoodsStockDetail WHERE DetailID = ?", {lot});
      q.next();
      const double book = q.value(2).toDouble();
      const qint64 check = fx.AddCount(billDate, q.value(1).toLongLong(), 0);
      fx.AddCountLine(check, lot, q.value(0).toLongLong(), q.value(1).toLongLong(), book, book + pick(-3, 3),
                      q.value(3).toDouble());
      what = QStringLiteral("count %1 of lot %2").arg(check).arg(lot);
      ASSERT_NO_THROW(engine.PostStockCheck(check));
      db.Exec("UPDATE StockCheck SET IsUpdate = 1 WHERE CheckID = ?", {check});
    } else {
      // A transfer of part of a lot that holds something. Not where costs are compared: the
      // destination lot keeps its source's receipt date, so the rebuild may consume it before
      // lots that earlier sales of that room took.
      if (c.dateOrdered) continue;
      const qint64 lot = randomLot("RetainAmount > 0");
      if (lot == 0) continue;
      QSqlQuery q = db.Exec("SELECT StorageID, RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {lot});
      q.next();
      const qint64 source = q.value(0).toLongLong();
      qint64 dest = source;
      while (dest == source) dest = rooms[size_t(pick(0, 2))];
      const double amount = std::min(q.value(1).toDouble(), pick(1, 10) / 2.0);
      const qint64 move = fx.AddMove(billDate, source, dest, 0);
      fx.AddMoveLine(move, lot, amount);
      what = QStringLiteral("transfer %1 of lot %2").arg(move).arg(lot);
      ASSERT_NO_THROW(engine.PostGoodsMove(move));
      db.Exec("UPDATE GoodsMove SET IsExec = 1 WHERE MoveID = ?", {move});
    }
    SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());

    const Sums incremental = OnHand(db);
    const std::map<qint64, double> postedCosts = LineCosts(db);
    Sums rebuilt;
    Sums rebuiltRows;
    std::map<qint64, double> rebuiltCosts;
    {
      TransactionGuard probe;
      engine.RecalcAllStock();
      rebuilt = OnHand(db);
      rebuiltRows = StockRows(db);
      rebuiltCosts = LineCosts(db);
      if (step % 50 == 49) {
        const QString once = fx.Dump({QStringLiteral("GoodsStockDetail"), QStringLiteral("GoodsStock"),
                                      QStringLiteral("ShipmentDetail")});
        const qint64 written = db.Scalar("SELECT total_changes()").toLongLong();
        engine.RecalcAllStock();
        // A consistent database is only read: not one row is written again.
        ASSERT_EQ(db.Scalar("SELECT total_changes()").toLongLong(), written);
        ASSERT_EQ(fx.Dump({QStringLiteral("GoodsStockDetail"), QStringLiteral("GoodsStock"),
                           QStringLiteral("ShipmentDetail")}),
                  once);
      }
      probe.Rollback();
    }
    ASSERT_EQ(Differences(incremental, rebuilt), QString());
    // Postings into a room make its stock row only where the program does, so compare where one exists.
    Sums onHandOfRows;
    for (const auto& [pair, unused] : rebuiltRows) onHandOfRows[pair] = rebuilt.count(pair) ? rebuilt.at(pair) : 0;
    ASSERT_EQ(Differences(rebuiltRows, onHandOfRows), QString());
    ASSERT_EQ(Differences(rebuilt, FromDocuments(db)), QString());
    if (c.dateOrdered) {
      for (const auto& [line, cost] : postedCosts)
        ASSERT_NEAR(rebuiltCosts[line], cost, 1e-4) << "line " << line;
    }
  }
  EXPECT_TRUE(messages.Texts(MsgKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecalcProperty,
                         ::testing::Values(PropertyCase{"DateOrdered1", 11, 700, true},
                                           PropertyCase{"DateOrdered2", 23, 700, true},
                                           PropertyCase{"AnyDate1", 37, 700, false},
                                           PropertyCase{"AnyDate2", 41, 700, false}),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

}  // namespace
