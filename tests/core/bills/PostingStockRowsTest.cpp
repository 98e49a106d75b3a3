// Every posting and take-back leaves the stock rows it touches at the room's stock on hand, so a
// posting that moves only its own rooms leaves every row right. Random bills (receipts, sales with
// shortages and returns, several lines on one room, cancellations and postings again) and, in some
// sequences, initial stock, counts and transfers with their take-backs are posted through the
// services; after every one each stock row equals the sum of its lots and a full rebuild changes
// no row. Sales from rooms that never receive leave shortage lots without a row, beside which
// transfers and take-backs of other rooms of the goods must not leave a row empty.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

struct RowsCase {
  const char* name;
  unsigned seed;
  int bills;
  int maxLines;
  int goodsCount;
  int roomCount;
  double maxReceipt;  // largest quantities of a line: small sales after small receipts leave many
  double maxSale;     // open lots in a room
  int openLotsReached;  // the most open lots of one room the sequence must reach (0: no check)
  bool documents = false;  // initial stock, counts, transfers and take-backs of stock-in bills too
  int receiptRooms = 0;    // receipts and initial stock go only to the first rooms (0: any room)
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

std::map<TGoodsRoom, double> StockRows(const TestDatabase& db) {
  std::map<TGoodsRoom, double> rows;
  QSqlQuery q = db.Exec("SELECT GoodsID, StorageID, Amount FROM GoodsStock");
  while (q.next()) rows[{q.value(0).toLongLong(), q.value(1).toLongLong()}] = q.value(2).toDouble();
  return rows;
}

// Every stock row holds the sum of its lots, and a full rebuild (rolled back) changes no row.
::testing::AssertionResult RowsAtStockOnHand(const TestDatabase& db, TStockEngine& engine) {
  {
    QSqlQuery q = db.Exec("SELECT S.GoodsID, S.StorageID, S.Amount, ROUND(IFNULL((SELECT SUM(L.RetainAmount) FROM "
                          "GoodsStockDetail L WHERE L.GoodsID = S.GoodsID AND L.StorageID = S.StorageID), 0), 4) "
                          "FROM GoodsStock S");
    while (q.next())
      if (q.value(2).isNull() || std::fabs(q.value(2).toDouble() - q.value(3).toDouble()) > 1e-9)
        return ::testing::AssertionFailure() << "row " << q.value(0).toLongLong() << "/" << q.value(1).toLongLong() << " holds "
                                             << q.value(2).toString().toStdString() << ", its lots "
                                             << q.value(3).toDouble();
  }
  const std::map<TGoodsRoom, double> moved = StockRows(db);
  std::map<TGoodsRoom, double> rebuilt;
  {
    TransactionGuard probe;
    engine.RecalcAllStock();
    rebuilt = StockRows(db);
    probe.Rollback();
  }
  // Both are rounded to four decimals: equal, not merely close.
  if (moved != rebuilt) {
    for (const auto& [pair, amount] : rebuilt)
      if (!moved.count(pair) || moved.at(pair) != amount)
        return ::testing::AssertionFailure() << "the rebuild sets row " << pair.first << "/" << pair.second << " to "
                                             << amount;
    return ::testing::AssertionFailure() << "the rebuild drops a row";
  }
  return ::testing::AssertionSuccess();
}

std::vector<qint64> Keys(const TestDatabase& db, const char* sql) {
  std::vector<qint64> keys;
  QSqlQuery q = db.Exec(sql);
  while (q.next()) keys.push_back(q.value(0).toLongLong());
  return keys;
}

class PostingStockRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(PostingStockRows, RowsStayAtStockOnHand) {
  const RowsCase& c = GetParam();
  RandomStockScene scene(c.seed);
  const TestDatabase& db = scene.db;
  StockFixture& fx = scene.fx;
  TBillService& bills = *db.Module()->Bills();
  TStockEngine& engine = *db.Module()->StockEngine();
  TStockDocuments& documents = *db.Module()->StockDocuments();
  auto pick = [&scene](int low, int high) { return scene.Pick(low, high); };
  auto anyOf = [&pick](const std::vector<qint64>& keys) { return keys[size_t(pick(0, int(keys.size()) - 1))]; };

  std::vector<qint64> goods;
  std::vector<qint64> rooms;
  for (int i = 0; i < c.goodsCount; ++i) goods.push_back(fx.AddGoods(QStringLiteral("商品%1").arg(i)));
  for (int i = 0; i < c.roomCount; ++i) rooms.push_back(fx.AddRoom(QStringLiteral("仓库%1").arg(i)));
  std::vector<qint64> sales;
  int mostOpenLots = 0;
  const int receiptRooms = c.receiptRooms > 0 ? c.receiptRooms : c.roomCount;
  auto lines = [&](double low, double high, int roomCount) {
    std::vector<TestLine> result;
    for (int n = pick(1, c.maxLines); n > 0; --n) {
      double amount = 0;
      while (amount == 0) amount = pick(int(low * 4), int(high * 4)) / 4.0;
      result.push_back({goods[size_t(pick(0, c.goodsCount - 1))], rooms[size_t(pick(0, roomCount - 1))], amount,
                        pick(1, 80) / 4.0});
    }
    return result;
  };

  for (int step = 0; step < c.bills; ++step) {
    scene.now = scene.now.addSecs(3600 * pick(0, 30));
    scene.clock.Set(scene.now);
    const QString day = scene.now.date().addDays(-pick(0, 5)).toString(Qt::ISODate);
    const int op = pick(0, c.documents ? 17 : 9);
    QString what;
    if (op < 4) {
      // Receipts, a return to the supplier now and then.
      const qint64 bill = fx.AddStockBill(pick(1, 6), day, lines(op == 0 ? -3 : 0.25, c.maxReceipt, receiptRooms));
      what = QStringLiteral("receipt %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockIn(bill));
    } else if (op < 9) {
      // Sales that may run short, with returns among them.
      const qint64 bill = fx.AddShipmentBill(pick(1, 5), day, lines(op == 4 ? -c.maxSale : 0.25, c.maxSale, c.roomCount));
      what = QStringLiteral("sale %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockOut(bill));
      sales.push_back(bill);
    } else if (op == 9) {
      if (sales.empty()) continue;
      const qint64 bill = sales[size_t(pick(0, int(sales.size()) - 1))];
      const bool posted = bills.ShipmentBillState(bill) == TBillState::Posted;
      what = QStringLiteral("%1 %2").arg(posted ? "cancel" : "repost").arg(bill);
      ASSERT_NO_THROW(posted ? bills.CancelStockOut(bill) : bills.PostStockOut(bill));
    } else if (op == 10) {
      const std::vector<qint64> receipts = Keys(db, "SELECT StockBillID FROM StockBill");
      if (receipts.empty()) continue;
      const qint64 bill = anyOf(receipts);
      const bool posted = bills.StockBillState(bill) == TBillState::Posted;
      what = QStringLiteral("%1 receipt %2").arg(posted ? "cancel" : "repost").arg(bill);
      ASSERT_NO_THROW(posted ? bills.CancelStockIn(bill) : bills.PostStockIn(bill));
    } else if (op == 11) {
      const TestLine l = lines(0.25, c.maxReceipt, receiptRooms).front();
      const qint64 init = fx.AddInitialStock(l.goods, l.room, l.amount, l.price, day, 0);
      what = QStringLiteral("initial stock %1").arg(init);
      ASSERT_NO_THROW(documents.PostStockInit(init));
    } else if (op == 12) {
      // A record whose lot a transfer moved is refused; the others are taken back.
      const std::vector<qint64> inits = Keys(db, "SELECT InitID FROM StockInit WHERE IsImport = 1 AND NOT EXISTS "
                                                 "(SELECT 1 FROM GoodsStockDetail WHERE StockBillID = -InitID AND MoveID IS NOT NULL)");
      if (inits.empty()) continue;
      const qint64 init = anyOf(inits);
      what = QStringLiteral("take back initial stock %1").arg(init);
      ASSERT_NO_THROW(documents.CancelStockInit(init));
    } else if (op < 15) {
      const std::vector<qint64> lots = Keys(db, "SELECT DetailID FROM GoodsStockDetail");
      if (lots.empty()) continue;
      const qint64 lot = anyOf(lots);
      QSqlQuery row = db.Exec("SELECT GoodsID, StorageID, RetainAmount, Price FROM GoodsStockDetail WHERE DetailID = ?", {lot});
      row.next();
      const qint64 check = fx.AddCount(day, row.value(1).toLongLong(), 0);
      fx.AddCountLine(check, lot, row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toDouble(),
                      row.value(2).toDouble() + pick(-8, 8) / 4.0, row.value(3).toDouble());
      what = QStringLiteral("count %1 of lot %2").arg(check).arg(lot);
      ASSERT_NO_THROW(documents.ApplyStockCheck(check));
    } else if (op < 17) {
      const std::vector<qint64> lots = Keys(db, "SELECT DetailID FROM GoodsStockDetail WHERE RetainAmount > 0");
      if (lots.empty() || rooms.size() < 2) continue;
      const qint64 lot = anyOf(lots);
      const qint64 from = db.Scalar("SELECT StorageID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong();
      qint64 to = from;
      while (to == from) to = anyOf(rooms);
      const double retain = db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toDouble();
      const qint64 move = fx.AddMove(day, from, to, 0);
      fx.AddMoveLine(move, lot, std::min(retain, pick(1, 16) / 4.0));
      what = QStringLiteral("transfer %1 of lot %2").arg(move).arg(lot);
      ASSERT_NO_THROW(documents.ExecuteGoodsMove(move));
    } else {
      const std::vector<qint64> moves = Keys(db, "SELECT MoveID FROM GoodsMove WHERE IsExec = 1");
      if (moves.empty()) continue;
      const qint64 move = anyOf(moves);
      what = QStringLiteral("take back transfer %1").arg(move);
      ASSERT_NO_THROW(documents.CancelGoodsMove(move));
    }
    SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());

    ASSERT_TRUE(RowsAtStockOnHand(db, engine));
    mostOpenLots = std::max(mostOpenLots, db.Scalar("SELECT IFNULL(MAX(N), 0) FROM (SELECT COUNT(*) AS N FROM "
                                                     "GoodsStockDetail WHERE RetainAmount <> 0 GROUP BY GoodsID, StorageID)")
                                              .toInt());
  }
  EXPECT_GE(mostOpenLots, c.openLotsReached);
  EXPECT_TRUE(scene.messages.Texts(MsgKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, PostingStockRows,
                         ::testing::Values(RowsCase{"FewLines", 5, 150, 2, 3, 2, 10, 12, 0},
                                           RowsCase{"ManyLines", 17, 150, 6, 3, 2, 10, 12, 0},
                                           // A room with more open lots than a walk reads at once.
                                           RowsCase{"ManySmallLots", 29, 200, 6, 1, 1, 1, 0.5, 40},
                                           RowsCase{"Documents", 7, 300, 3, 3, 3, 10, 12, 0, true},
                                           RowsCase{"DocumentsFewGoods", 41, 300, 2, 1, 2, 6, 8, 0, true},
                                           RowsCase{"DocumentsManyRooms", 53, 300, 4, 2, 4, 10, 10, 0, true},
                                           // Rooms 3 and 4 only ever sell, or receive by transfer.
                                           RowsCase{"DocumentsSalesFromEmptyRooms", 61, 300, 2, 2, 4, 10, 6, 0, true, 2},
                                           RowsCase{"DocumentsSalesFromEmptyRoomsOneGoods", 67, 300, 2, 1, 5, 8, 4, 0, true, 2}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// Initial stock posted into a room with a shortage lot leaves its row at what the room holds, so a
// sale from another room, which moves only its own row, leaves the first one right.
TEST(PostingStockRowsCase, InitialStockOverAShortageThenASaleElsewhere) {
  RandomStockScene scene(1);
  StockFixture& fx = scene.fx;
  TBillService& bills = *scene.db.Module()->Bills();
  const qint64 goods = fx.AddGoods(QStringLiteral("钢管"));
  const qint64 room1 = fx.AddRoom(QStringLiteral("一号库"));
  const qint64 room2 = fx.AddRoom(QStringLiteral("二号库"));

  ASSERT_NO_THROW(bills.PostStockOut(fx.AddShipmentBill(1, "2024-01-01", {{goods, room1, 1, 9}})));
  const qint64 init = fx.AddInitialStock(goods, room1, 5, 5, "2024-01-01", 0);
  ASSERT_NO_THROW(scene.db.Module()->StockDocuments()->PostStockInit(init));
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room1).toDouble(), 4);
  EXPECT_DOUBLE_EQ(fx.StockRowPrice(goods, room1).toDouble(), 5);
  ASSERT_NO_THROW(bills.PostStockOut(fx.AddShipmentBill(1, "2024-01-01", {{goods, room2, 1, 9}})));

  EXPECT_DOUBLE_EQ(fx.OnHand(goods, room1), 4);
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room1).toDouble(), 4);
  scene.db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room1).toDouble(), 4);
}

// A room whose only lot is a shortage and which has no row, beside a transfer or a take-back of
// initial stock in the goods' other rooms, then a sale from one of those: no row is left empty.
struct ThirdRoomCase {
  const char* name;
  bool transfer;  // else initial stock posted into room 2 and taken back
};
void PrintTo(const ThirdRoomCase& c, std::ostream* os) { *os << c.name; }

class ThirdRoomRow : public ::testing::TestWithParam<ThirdRoomCase> {};

TEST_P(ThirdRoomRow, NoRowLeftEmpty) {
  RandomStockScene scene(1);
  const TestDatabase& db = scene.db;
  StockFixture& fx = scene.fx;
  TBillService& bills = *db.Module()->Bills();
  TStockEngine& engine = *db.Module()->StockEngine();
  TStockDocuments& documents = *db.Module()->StockDocuments();
  const qint64 goods = fx.AddGoods(QStringLiteral("钢管"));
  const qint64 room1 = fx.AddRoom(QStringLiteral("一号库"));
  const qint64 room2 = fx.AddRoom(QStringLiteral("二号库"));
  const qint64 room3 = fx.AddRoom(QStringLiteral("三号库"));
  const QString day = QStringLiteral("2024-01-01");
  // Kind 3 on both sides records no money.
  ASSERT_NO_THROW(bills.PostStockOut(fx.AddShipmentBill(3, day, {{goods, room1, 5, 9}})));
  ASSERT_TRUE(fx.StockRowAmount(goods, room1).isNull());
  ASSERT_NO_THROW(bills.PostStockIn(fx.AddStockBill(3, day, {{goods, room3, 3, 10}})));
  ASSERT_TRUE(RowsAtStockOnHand(db, engine));

  if (GetParam().transfer) {
    const qint64 lot = fx.Lots(goods, room3).front().id;
    const qint64 move = fx.AddMove(day, room3, room2, 0);
    fx.AddMoveLine(move, lot, 1.5);
    ASSERT_NO_THROW(documents.ExecuteGoodsMove(move));
    EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room2).toDouble(), 1.5);
  } else {
    const qint64 init = fx.AddInitialStock(goods, room2, 2, 8, day, 0);
    ASSERT_NO_THROW(documents.PostStockInit(init));
    ASSERT_TRUE(RowsAtStockOnHand(db, engine));
    ASSERT_NO_THROW(documents.CancelStockInit(init));
    EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room2).toDouble(), 0);
  }
  ASSERT_TRUE(RowsAtStockOnHand(db, engine));

  ASSERT_NO_THROW(bills.PostStockOut(fx.AddShipmentBill(3, day, {{goods, room2, 1, 9}})));
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room2).toDouble(), GetParam().transfer ? 0.5 : -1);
  EXPECT_DOUBLE_EQ(fx.OnHand(goods, room1), -5);
  EXPECT_TRUE(RowsAtStockOnHand(db, engine));
  EXPECT_TRUE(scene.messages.Texts(MsgKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Documents, ThirdRoomRow,
                         ::testing::Values(ThirdRoomCase{"Transfer", true}, ThirdRoomCase{"InitialStockTakenBack", false}),
                         [](const ::testing::TestParamInfo<ThirdRoomCase>& info) { return std::string(info.param.name); });

}  // namespace
