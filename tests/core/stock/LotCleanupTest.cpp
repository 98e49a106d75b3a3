// The clean-ups of empty lots, on connect and when the lots window opens, delete only lots the
// rebuild deletes without walking them and rebuild nothing: alone they change no kept lot, stock
// row or line cost; followed by a rebuild they end, row by row, where the rebuild alone ends; and
// a clean-up of a rebuilt set changes nothing.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <map>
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
  // The lots by key, and the stock rows with the line costs: what a clean-up may not change
  // beyond deleting lots.
  struct Snapshot {
    std::map<qint64, QString> lots;
    QString rowsAndCosts;
  };
  Snapshot Snap() const {
    Snapshot snapshot;
    const QStringList lines = Stock().split(QLatin1Char('\n'));
    bool inLots = false;
    QStringList rest;
    for (const QString& line : lines) {
      if (line.startsWith(QLatin1String("SELECT"))) inLots = line.contains(QLatin1String("GoodsStockDetail"));
      if (inLots && !line.startsWith(QLatin1String("SELECT")))
        snapshot.lots[line.section(QLatin1Char('|'), 0, 0).toLongLong()] = line;
      else
        rest << line;
    }
    snapshot.rowsAndCosts = rest.join(QLatin1Char('\n'));
    return snapshot;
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

// A clean-up alone: some lots gone, every other lot, stock row and line cost as it was.
void ExpectOnlyLotsGone(const Books::Snapshot& before, const Books::Snapshot& after) {
  EXPECT_EQ(after.rowsAndCosts, before.rowsAndCosts);
  for (const auto& [id, line] : after.lots) {
    ASSERT_TRUE(before.lots.count(id)) << "lot " << id << " made by a clean-up";
    EXPECT_EQ(line, before.lots.at(id));
  }
}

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

// A sale from the empty room (cost 0, a lot of -1), a stock-in of 5 at 10, a sale of 1 that sets
// the shortage lot to 0 and costs 10: a restart deletes the empty lot and leaves the first sale's
// cost at 0 (only a recalculation gives it 10).
void SaleBeforeAnyStock(Books& b) {
  b.Sale(b.room1, 1, 20);
  b.StockIn(b.room1, 5, 10);
  b.Sale(b.room1, 1, 20);
}

void ExpectPostedCostsKept(Books& b) {
  EXPECT_EQ(b.db.Scalar("SELECT group_concat(StockPrice2) FROM (SELECT StockPrice2 FROM ShipmentDetail ORDER BY DetailID)")
                .toString(),
            QStringLiteral("0.0,10.0"));
  ExpectNoLotWithoutOrigin(b);
}

// The room's only lot used up on the 5th; on the 6th a sale of 1 leaves a lot of -1 and a return
// of 1 sets it to 0. The rebuild walks that lot (the sale's shortage, the return at its cost 0):
// without it the return would cost 10, so the clean-ups leave it to the rebuild.
void ShortageLotEmptiedByAReturn(Books& b) {
  b.StockIn(b.room1, 5, 10);
  b.Sale(b.room1, 5, 20);
  b.now = b.now.addDays(1);
  b.clock.Set(b.now);
  b.Sale(b.room1, 1, 20);
  b.Sale(b.room1, -1, 20);
}

void ExpectShortageLotKept(Books& b) {
  EXPECT_EQ(b.db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE StockBillID = 0 AND Amount = 0 "
                        "AND RetainAmount = 0").toInt(), 1);
  EXPECT_DOUBLE_EQ(b.db.Scalar("SELECT StockPrice2 FROM ShipmentDetail ORDER BY DetailID DESC LIMIT 1").toDouble(), 0);
}

class LotCleanupCases : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(LotCleanupCases, CleanupEndsWhereTheRebuildEnds) {
  const CleanupCase& c = GetParam();
  Books b;
  c.build(b);
  const QString rebuilt = b.Rebuilt();
  const Books::Snapshot before = b.Snap();
  b.Clean(c.cleanup);
  ExpectOnlyLotsGone(before, b.Snap());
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
                                  ExpectNoLotWithoutOrigin},
                      CleanupCase{"RestartKeepsPostedCosts", Cleanup::Connect, SaleBeforeAnyStock, ExpectPostedCostsKept},
                      CleanupCase{"ShortageLotOfAReturnOnConnect", Cleanup::Connect, ShortageLotEmptiedByAReturn,
                                  ExpectShortageLotKept}),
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
// mostly on one day. Every few steps: the lots window's clean-up and a connect each change nothing
// but deleting lots, and followed by a rebuild give what the rebuild alone gives; now and then the
// rebuild is kept, and a connect and the lots window after it change nothing.
TEST_P(LotCleanupProperty, CleanupThenRebuildEqualsRebuild) {
  const ScriptCase& c = GetParam();
  Books b;
  std::mt19937 rng(c.seed);
  auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  size_t lotsDeleted = 0;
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
      // Now and then a sale empties the room and sells on, which leaves a lot of its own; stock
      // arrives and a sale runs through that lot: the lot the start-up's clean-up deletes.
      std::vector<TestLine> lines{line(sold, 1, 8)};
      const double onHand = b.fx.OnHand(lines[0].goods, lines[0].room);
      const bool beforeStock = pick(0, 2) == 0 && onHand > 0;
      if (beforeStock) {
        lines[0].amount = onHand;
        lines.push_back(lines[0]);
        lines[1].amount = pick(1, 4) / 2.0;
      }
      const qint64 bill = b.fx.AddShipmentBill(shkSale, day, lines);
      what = QStringLiteral("sale %1").arg(bill);
      RunGuarded([&] { b.Bills().PostStockOut(bill); });
      if (beforeStock) {
        const TestLine l = lines[0];
        const qint64 receipt = b.fx.AddStockBill(sbkPurchase, day, {{l.goods, l.room, double(pick(4, 10)), l.price}});
        const qint64 sale = b.fx.AddShipmentBill(shkSale, day, {{l.goods, l.room, 1, l.price}});
        what += QStringLiteral(" before stock-in %1 and sale %2").arg(receipt).arg(sale);
        RunGuarded([&] { b.Bills().PostStockIn(receipt); });
        RunGuarded([&] { b.Bills().PostStockOut(sale); });
      }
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
    if (step % 10 != 9) continue;

    const QString rebuilt = b.Rebuilt();
    {
      TransactionGuard probe;
      const Books::Snapshot before = b.Snap();
      b.Clean(Cleanup::LotsWindow);
      {
        SCOPED_TRACE("lots window");
        const Books::Snapshot after = b.Snap();
        ExpectOnlyLotsGone(before, after);
        lotsDeleted += before.lots.size() - after.lots.size();
      }
      b.Engine().RecalcAllStock();
      ASSERT_EQ(b.Stock(), rebuilt) << "lots window, then rebuild";
      probe.Rollback();
    }
    const Books::Snapshot before = b.Snap();
    b.Clean(Cleanup::Connect);
    {
      SCOPED_TRACE("connect");
      const Books::Snapshot after = b.Snap();
      ExpectOnlyLotsGone(before, after);
      lotsDeleted += before.lots.size() - after.lots.size();
    }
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
  // The sequences give the clean-ups lots to delete.
  EXPECT_GT(lotsDeleted, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LotCleanupProperty,
                         ::testing::Values(ScriptCase{"Seed3", 3, 400}, ScriptCase{"Seed9", 9, 400},
                                           ScriptCase{"Seed11", 11, 400}, ScriptCase{"Seed17", 17, 400},
                                           ScriptCase{"Seed22", 22, 400}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

}  // namespace
