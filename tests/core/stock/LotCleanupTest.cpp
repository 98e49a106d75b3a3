// The clean-ups of empty lots, on connect and when the lots window opens, delete only what the
// rebuild deletes: a clean-up followed by a rebuild ends, row by row (lots, stock rows, line
// costs), where the rebuild alone ends, and a clean-up of a rebuilt set changes nothing.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <ostream>
#include <random>

#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "core/stock/StockViews.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

enum class Cleanup { Connect, LotsWindow };

// The account set driven through the program's own services, all on one day unless moved on.
class Books {
 public:
  Books() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods(QStringLiteral("钢管"));
    room1 = fx.AddRoom(QStringLiteral("一号库"));
    room2 = fx.AddRoom(QStringLiteral("二号库"));
  }

  TStockEngine& Engine() { return *db.Module()->StockEngine(); }
  TBillService& Bills() { return *db.Module()->Bills(); }
  TStockDocuments Docs() { return TStockDocuments(Engine()); }
  QString Day() const { return now.date().toString(Qt::ISODate); }

  qint64 StockIn(qint64 room, double amount, double price) {
    const qint64 bill = fx.AddStockBill(sbkPurchase, Day(), {{goods, room, amount, price}});
    EXPECT_NO_THROW(Bills().PostStockIn(bill));
    return bill;
  }
  qint64 Sale(qint64 room, double amount, double price) {
    const qint64 bill = fx.AddShipmentBill(shkSale, Day(), {{goods, room, amount, price}});
    EXPECT_NO_THROW(Bills().PostStockOut(bill));
    return bill;
  }
  qint64 InitialStock(qint64 room, double amount, double price) {
    const qint64 init = fx.AddInitialStock(goods, room, amount, price, Day(), 0);
    EXPECT_NO_THROW(Docs().PostStockInit(init));
    return init;
  }
  void Count(qint64 lot, double counted) {
    const qint64 check = fx.AddCount(Day(), LotRoom(lot), 0);
    fx.AddCountLine(check, lot, goods, LotRoom(lot), Retain(lot), counted, LotPrice(lot));
    EXPECT_NO_THROW(Docs().ApplyStockCheck(check));
  }
  qint64 Transfer(qint64 lot, qint64 to, double amount) {
    const qint64 move = fx.AddMove(Day(), LotRoom(lot), to, 0);
    fx.AddMoveLine(move, lot, amount);
    EXPECT_NO_THROW(Docs().ExecuteGoodsMove(move));
    return move;
  }
  qint64 LastLot() const { return db.Scalar("SELECT MAX(DetailID) FROM GoodsStockDetail").toLongLong(); }
  qint64 LotRoom(qint64 lot) const {
    return db.Scalar("SELECT StorageID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong();
  }
  double Retain(qint64 lot) const {
    return db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toDouble();
  }
  double LotPrice(qint64 lot) const {
    return db.Scalar("SELECT Price FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toDouble();
  }

  // What the rebuild compares: every lot, the stock rows and the stock-out lines' costs.
  QString Stock() const {
    QStringList out;
    for (const char* sql : {"SELECT * FROM GoodsStockDetail ORDER BY DetailID",
                            "SELECT GoodsID, StorageID, Amount, AvePrice FROM GoodsStock ORDER BY GoodsID, StorageID",
                            "SELECT DetailID, StockPrice2 FROM ShipmentDetail ORDER BY DetailID"}) {
      out << QString::fromLatin1(sql);
      QSqlQuery q = db.Exec(QString::fromLatin1(sql));
      while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
      }
    }
    return out.join(QLatin1Char('\n'));
  }
  // The stock after a full rebuild, with nothing kept.
  QString Rebuilt() {
    TransactionGuard probe;
    Engine().RecalcAllStock();
    const QString rebuilt = Stock();
    probe.Rollback();
    return rebuilt;
  }
  void Clean(Cleanup cleanup) {
    if (cleanup == Cleanup::Connect) {
      ASSERT_TRUE(db.Module()->Connect());
    } else {
      DeleteEmptyLots();
      DeleteUnusedNegativeLots(Engine());
    }
  }

  TestDatabase db;
  QDateTime now{QDate(2024, 3, 5), QTime(9, 0)};
  FixedClock clock{now};
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 room1 = 0;
  qint64 room2 = 0;
};

// ---- The cases found: what the rebuild keeps survives both clean-ups ----

struct CleanupCase {
  const char* name;
  Cleanup cleanup;
  std::function<void(Books&)> build;   // the books before the clean-up
  std::function<void(Books&)> expect;  // after the clean-up
};
void PrintTo(const CleanupCase& c, std::ostream* os) { *os << c.name; }

// A count whose lot went with its initial stock falls back to the stock-in's lot; when that goes
// too it gets a lot of its own (lot 3). Posted again, the stock-in makes lot 4; the sale takes the
// count's 2 from lot 3 at 0 and 2 from lot 4 at 12, cost 6. Lot 3 ends empty, kept by the rebuild.
void CountOnAnEmptyLot(Books& b) {
  b.InitialStock(b.room1, 9, 10);
  b.Count(b.LastLot(), 11);
  const qint64 stockIn = b.StockIn(b.room1, 8, 12);
  ASSERT_NO_THROW(b.Docs().CancelStockInit(b.db.Scalar("SELECT MAX(InitID) FROM StockInit").toLongLong()));
  b.Sale(b.room1, 4, 20);
  ASSERT_NO_THROW(b.Bills().CancelStockIn(stockIn));
  ASSERT_NO_THROW(b.Bills().PostStockIn(stockIn));
  b.Engine().RecalcAllStock();
}

void ExpectCountLotKept(Books& b) {
  EXPECT_EQ(b.db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE StockBillID = 0 AND Amount = 0 "
                        "AND RetainAmount = 0").toInt(), 1);
  EXPECT_DOUBLE_EQ(b.db.Scalar("SELECT StockPrice2 FROM ShipmentDetail").toDouble(), 6);
}

// A transfer out of a stock-in's lot, the stock-in taken back: room 1 holds a lot of -4 without
// an origin, as its documents say.
void TransferOutOfAGoneLot(Books& b) {
  const qint64 stockIn = b.StockIn(b.room1, 10, 5);
  b.Transfer(b.LastLot(), b.room2, 4);
  ASSERT_NO_THROW(b.Bills().CancelStockIn(stockIn));
}

void ExpectRoomOneShort(Books& b) {
  EXPECT_DOUBLE_EQ(b.fx.OnHand(b.goods, b.room1), -4);
  EXPECT_DOUBLE_EQ(b.fx.StockRowAmount(b.goods, b.room1).toDouble(), -4);
}

// A shortage lot whose sale was deleted behind the program's back, and an empty lot nothing
// uses: the rebuild drops both, and so do the clean-ups.
void ShortageOfADeletedSale(Books& b) {
  b.Sale(b.room1, 4, 20);
  b.db.Exec("DELETE FROM ShipmentDetail");
  b.db.Exec("DELETE FROM ShipmentBill");
}

void EmptyLotNothingUses(Books& b) {
  b.StockIn(b.room1, 5, 3);
  b.fx.AddLot(b.goods, b.room1, 0, 0, 0, b.Day(), 0);
}

void ExpectNoLotWithoutOrigin(Books& b) {
  EXPECT_EQ(b.db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE StockBillID = 0").toInt(), 0);
}

class LotCleanupCases : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(LotCleanupCases, CleanupEndsWhereTheRebuildEnds) {
  const CleanupCase& c = GetParam();
  Books b;
  c.build(b);
  const QString rebuilt = b.Rebuilt();
  b.Clean(c.cleanup);
  EXPECT_EQ(b.Stock(), rebuilt);
  c.expect(b);
  b.Engine().RecalcAllStock();
  EXPECT_EQ(b.Stock(), rebuilt);
  EXPECT_TRUE(b.messages.Texts(MsgKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LotCleanupCases,
    ::testing::Values(CleanupCase{"CountLotOnConnect", Cleanup::Connect, CountOnAnEmptyLot, ExpectCountLotKept},
                      CleanupCase{"CountLotInLotsWindow", Cleanup::LotsWindow, CountOnAnEmptyLot, ExpectCountLotKept},
                      CleanupCase{"TransferLotInLotsWindow", Cleanup::LotsWindow, TransferOutOfAGoneLot,
                                  ExpectRoomOneShort},
                      CleanupCase{"TransferLotOnConnect", Cleanup::Connect, TransferOutOfAGoneLot, ExpectRoomOneShort},
                      CleanupCase{"DeletedSaleInLotsWindow", Cleanup::LotsWindow, ShortageOfADeletedSale,
                                  ExpectNoLotWithoutOrigin},
                      CleanupCase{"UnusedEmptyLotOnConnect", Cleanup::Connect, EmptyLotNothingUses,
                                  ExpectNoLotWithoutOrigin}),
    [](const ::testing::TestParamInfo<CleanupCase>& info) { return std::string(info.param.name); });

// ---- Random books ----

struct ScriptCase {
  const char* name;
  unsigned seed;
  int steps;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class LotCleanupProperty : public ::testing::TestWithParam<ScriptCase> {};

// Random postings, counts, transfers, initial stock and take-backs over three goods and rooms,
// mostly on one day. Every few steps: the lots window's clean-up then a rebuild, and a connect
// then a rebuild, give what the rebuild alone gives; now and then the rebuild is kept, and a
// connect and the lots window after it change nothing.
TEST_P(LotCleanupProperty, CleanupThenRebuildEqualsRebuild) {
  const ScriptCase& c = GetParam();
  Books b;
  std::mt19937 rng(c.seed);
  auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  // The third goods is never sold: the lots window looks only at goods without stock-out lines.
  const std::vector<qint64> goods{b.goods, b.fx.AddGoods(QStringLiteral("角钢")), b.fx.AddGoods(QStringLiteral("螺栓"))};
  const std::vector<qint64> sold{goods[0], goods[1]};
  const std::vector<qint64> rooms{b.room1, b.room2, b.fx.AddRoom(QStringLiteral("三号库"))};
  auto anyOf = [&](const std::vector<qint64>& list) { return list[size_t(pick(0, int(list.size()) - 1))]; };
  auto keys = [&](const QString& sql) {
    std::vector<qint64> out;
    QSqlQuery q = b.db.Exec(sql);
    while (q.next()) out.push_back(q.value(0).toLongLong());
    return out;
  };
  auto line = [&](const std::vector<qint64>& of, double low, double high) {
    return TestLine{anyOf(of), anyOf(rooms), double(pick(int(low * 2), int(high * 2))) / 2, double(pick(2, 30))};
  };

  for (int step = 0; step < c.steps; ++step) {
    if (pick(0, 9) == 0) b.now = b.now.addDays(1);
    b.clock.Set(b.now);
    const QString day = b.Day();
    const int op = pick(0, 99);
    QString what;
    
    if (op < 18) {
      const qint64 bill = b.fx.AddStockBill(sbkPurchase, day, {line(goods, 1, 10)});
      what = QStringLiteral("stock-in %1").arg(bill);
      RunGuarded([&] { b.Bills().PostStockIn(bill); });
    } else if (op < 36) {
      const qint64 bill = b.fx.AddShipmentBill(shkSale, day, {line(sold, 1, 8)});
      what = QStringLiteral("sale %1").arg(bill);
      RunGuarded([&] { b.Bills().PostStockOut(bill); });
    } else if (op < 44) {
      const TestLine l = line(goods, 1, 10);
      const qint64 init = b.fx.AddInitialStock(l.goods, l.room, l.amount, l.price, day, 0);
      what = QStringLiteral("initial stock %1").arg(init);
      RunGuarded([&] { b.Docs().PostStockInit(init); });
    } else if (op < 60) {
      // Take back, or post again, a stock-in or a sale.
      const bool in = pick(0, 1) == 0;
      const std::vector<qint64> bills = keys(in ? "SELECT StockBillID FROM StockBill" : "SELECT ShipmentBillID FROM ShipmentBill");
      if (bills.empty()) continue;
      const qint64 bill = anyOf(bills);
      const TBillState state = in ? b.Bills().StockBillState(bill) : b.Bills().ShipmentBillState(bill);
      what = QStringLiteral("%1 %2 %3").arg(state == TBillState::Posted ? "take back" : "post again", in ? "in" : "out").arg(bill);
      if (state == TBillState::Posted)
        RunGuarded([&] { in ? b.Bills().CancelStockIn(bill) : b.Bills().CancelStockOut(bill); });
      else
        RunGuarded([&] { in ? b.Bills().PostStockIn(bill) : b.Bills().PostStockOut(bill); });
    } else if (op < 66) {
      const std::vector<qint64> inits = keys("SELECT InitID FROM StockInit WHERE IsImport = 1");
      if (inits.empty()) continue;
      const qint64 init = anyOf(inits);
      what = QStringLiteral("take back initial stock %1").arg(init);
      RunGuarded([&] { b.Docs().CancelStockInit(init); });
    } else if (op < 80) {
      const std::vector<qint64> lots = keys("SELECT DetailID FROM GoodsStockDetail");
      if (lots.empty()) continue;
      const qint64 lot = anyOf(lots);
      const qint64 goodsOfLot = b.db.Scalar("SELECT GoodsID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong();
      const qint64 check = b.fx.AddCount(day, b.LotRoom(lot), 0);
      b.fx.AddCountLine(check, lot, goodsOfLot, b.LotRoom(lot), b.Retain(lot), b.Retain(lot) + pick(-3, 3), b.LotPrice(lot));
      what = QStringLiteral("count %1 of lot %2").arg(check).arg(lot);
      RunGuarded([&] { b.Docs().ApplyStockCheck(check); });
    } else if (op < 92) {
      const std::vector<qint64> lots = keys("SELECT DetailID FROM GoodsStockDetail WHERE RetainAmount > 0");
      if (lots.empty()) continue;
      const qint64 lot = anyOf(lots);
      qint64 to = b.LotRoom(lot);
      while (to == b.LotRoom(lot)) to = anyOf(rooms);
      const qint64 move = b.fx.AddMove(day, b.LotRoom(lot), to, 0);
      b.fx.AddMoveLine(move, lot, std::min(b.Retain(lot), pick(1, 8) / 2.0));
      what = QStringLiteral("transfer %1 of lot %2").arg(move).arg(lot);
      RunGuarded([&] { b.Docs().ExecuteGoodsMove(move); });
    } else {
      const std::vector<qint64> moves = keys("SELECT MoveID FROM GoodsMove WHERE IsExec = 1");
      if (moves.empty()) continue;
      const qint64 move = anyOf(moves);
      what = QStringLiteral("take back transfer %1").arg(move);
      RunGuarded([&] { b.Docs().CancelGoodsMove(move); });
    }
    SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());
    if (step % 25 != 24) continue;

    const QString rebuilt = b.Rebuilt();
    {
      TransactionGuard probe;
      b.Clean(Cleanup::LotsWindow);
      b.Engine().RecalcAllStock();
      ASSERT_EQ(b.Stock(), rebuilt) << "lots window, then rebuild";
      probe.Rollback();
    }
    b.Clean(Cleanup::Connect);
    ASSERT_EQ(b.Rebuilt(), rebuilt) << "connect, then rebuild";
    if (step % 50 == 49) {
      // The rebuild kept: neither clean-up changes it, and a rebuild after a restart changes nothing.
      b.Engine().RecalcAllStock();
      b.Clean(Cleanup::Connect);
      ASSERT_EQ(b.Stock(), rebuilt) << "rebuild, then connect";
      b.Clean(Cleanup::LotsWindow);
      ASSERT_EQ(b.Stock(), rebuilt) << "rebuild, then lots window";
      b.Engine().RecalcAllStock();
      ASSERT_EQ(b.Stock(), rebuilt) << "rebuild after both";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LotCleanupProperty,
                         ::testing::Values(ScriptCase{"Seed3", 3, 400}, ScriptCase{"Seed9", 9, 400},
                                           ScriptCase{"Seed11", 11, 400}, ScriptCase{"Seed17", 17, 400},
                                           ScriptCase{"Seed22", 22, 400}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

}  // namespace
