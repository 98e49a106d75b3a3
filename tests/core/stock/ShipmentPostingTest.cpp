// Posting stock-out bills: first-in, first-out consumption of lots, line costs, stock rows.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Checks that posting a stock-out bill takes each line's quantity from the lots of that line's
// goods and room, oldest first, and writes each line's cost as the average price of what it took.
// It also checks that the posting resets the stock rows the bill touches to their lots' sum and
// marks the bill sent. A table of FifoCase rows drives one parameterized test, and a fixture with
// one goods and two rooms drives the room, receivable and refusal tests. Both fixtures fix the
// clock at PostingNow, so lots a posting creates are dated 2024-03-05 whatever the bill's date.
const QDateTime PostingNow(QDate(2024, 3, 5), QTime(9, 15));

// One lot as the fixture inserts it: amount is the quantity received and retain is what is left,
// which may be below zero for a shortage lot. stockBillId defaults to 1. The cases set 0 on their
// negative lots, as a posting leaves on the lots it makes itself (see
// LotsOfAnEmptyRoomAreDatedThePostingDay).
struct LotSetup {
  double amount;
  double retain;
  double price;
  const char* addDate;
  qint64 stockBillId = 1;
};

// One table row: the lots in insertion order and the quantities of a single bill's lines, then the
// retains the lots must end with and the cost each line must get, compared to four decimals.
struct FifoCase {
  const char* name;
  std::vector<LotSetup> lots;                 // in insertion order
  std::vector<double> lines;                 // quantities of one goods in one room, one bill
  std::vector<double> retains;               // expected, in first-in, first-out order
  std::vector<double> costs;                 // expected StockPrice2 per line
};

// gtest calls this to print a parameter, so a failing case is shown by its name instead of a raw
// dump of the struct.
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

// "a line of 0" -> "a_line_of_0": a test name.
std::string CaseName(const char* name) {
  // Every byte that is not a letter or digit becomes '_', because gtest accepts only those and '_'
  // in parameter names. The cast keeps isalnum defined for bytes above 127. Two names that differ
  // only in punctuation would collide here, and gtest refuses duplicate names.
  std::string out(name);
  for (char& ch : out)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return out;
}

std::vector<LotSetup> UnitLots(int count) {
  std::vector<LotSetup> lots;
  // One-unit lots priced 1, 2, ..., count, all on the same date, so only the lot number orders
  // them. With 40 lots, a sale of 35 takes prices 1 to 35 (sum 630), costing 630 / 35 = 18. A sale
  // of 45 takes all 40 (sum 820, 820 / 40 = 20.5), and the missing 5 leave the last lot at -5.
  for (int i = 1; i <= count; ++i) lots.push_back({1, 1, double(i), "2024-02-01"});
  return lots;
}

std::vector<double> Repeat(double value, int count) { return std::vector<double>(size_t(count), value); }

// Builds the expected retains of the long cases, e.g. Concat(Repeat(0, 35), Repeat(1, 5)) for 35
// used-up lots followed by 5 untouched ones.
std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Worked costs for the two-lot cases (5 at 10, then 3 at 12): a sale of 6 takes 5 x 10 + 1 x 12 =
// 62, and 62 / 6 = 10.3333. A further line of 4 finds only 2 at 12 and drives that lot to -2,
// costing 12. One sale of 10 takes 86 for the 8 it found, 10.75. Lines of 3 and 4 cost 10 and (2 x
// 10 + 2 x 12) / 4 = 11.
const std::vector<FifoCase>& FifoCases() {
  // A negative lot is first filled from the next lot (-2 takes 2 of 5, leaving 3) and adds nothing
  // to the cost. Even a line of 0 does this, and then it takes the next lot's price, 10, as its
  // cost. A return goes into the first lot below its amount, at that lot's price. Lots dated 03-04
  // at 30, 03-01 at 10 and 03-01 at 20 are taken at 10, then 20, then 30, so a sale of 6 costs (5
  // x 10 + 20) / 6 = 11.6667.
  static const std::vector<FifoCase> cases = {
      {"two prices, one sale across both lots",
       {{5, 5, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {6}, {0, 2}, {10.3333}},
      {"the second sale runs short and the last lot goes negative",
       {{5, 5, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {6, 4}, {0, -2}, {10.3333, 12}},
      {"a sale above the stock costs what it found",
       {{5, 5, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {10}, {0, -2}, {10.75}},
      {"two lines of one goods in one bill",
       {{5, 5, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {3, 4}, {0, 1}, {10, 11}},
      {"a negative lot is cleared and adds nothing to the cost",
       {{0, -2, 0, "2024-03-01", 0}, {5, 5, 10, "2024-03-02"}}, {3}, {0, 0}, {10}},
      {"a later receipt after a negative lot",
       {{0, -4, 0, "2024-03-01", 0}, {10, 10, 5, "2024-03-03"}}, {3}, {0, 3}, {5}},
      {"a return goes back into the first open lot at its price",
       {{5, 2, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {-2}, {4, 3}, {10}},
      {"a return into a room whose lots are used up goes into the first lot",
       {{5, 0, 10, "2024-03-01"}, {3, 0, 12, "2024-03-02"}}, {-2}, {2, 0}, {10}},
      {"a line of 0 changes nothing", {{5, 5, 10, "2024-03-01"}, {3, 3, 12, "2024-03-02"}}, {0}, {5, 3}, {0}},
      {"a line of 0 that meets a negative lot clears it from the next lot",
       {{0, -2, 0, "2024-03-01", 0}, {5, 5, 10, "2024-03-02"}}, {0}, {0, 3}, {10}},
      {"the date orders lots, the lot number breaks ties",
       {{5, 5, 30, "2024-03-04"}, {5, 5, 10, "2024-03-01"}, {5, 5, 20, "2024-03-01"}}, {6}, {0, 4, 5}, {11.6667}},
      {"a walk longer than one read of lots", UnitLots(40), {35}, Concat(Repeat(0, 35), Repeat(1, 5)), {18}},
      {"a shortage after many lots lands on the last one", UnitLots(40), {45}, Concat(Repeat(0, 39), {-5}),
       {20.5}},
  };
  return cases;
}

// Fixture for the single-bill tests. db is declared before fx, so it is built first and fx can
// take it in the constructor.
class ShipmentPosting : public ::testing::Test {
 protected:
  // Signs in before any goods or bill is made; every test starts with the goods and rooms A and B
  // but no lots.
  ShipmentPosting() : clock(PostingNow), fx(db) {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("螺丝");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  // A posting as a command runs it: false, with the failure shown, when it fails.
  bool Post(qint64 bill) { return RunGuarded([&] { db.Module()->Bills()->PostStockOut(bill); }); }

  TestDatabase db;
  FixedClock clock;
  // Collects the messages the service shows; the refusal test reads its errors from here.
  MessageRecorder messages;
  StockFixture fx;
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// Fixture for the table: it adds no goods, so each case makes its own goods and room and starts
// from empty stock.
class ShipmentFifo : public ::testing::TestWithParam<FifoCase> {
 protected:
  TestDatabase db;
  FixedClock clock{PostingNow};
  MessageRecorder messages;
  StockFixture fx{db};
};

TEST_P(ShipmentFifo, ConsumesLotsInOrderAndCostsWhatItTook) {
  const FifoCase& c = GetParam();
  const qint64 g = fx.AddGoods("商品");
  const qint64 room = fx.AddRoom("库");
  // Sums the retains, not the amounts: this is what is on hand before the bill, e.g. 5 + 3 = 8 in
  // the two-lot cases.
  double startStock = 0;
  {
    // The lots are written in one transaction; a failed commit stops the case before anything is
    // posted.
    TransactionGuard setup;
    for (const LotSetup& lot : c.lots) {
      fx.AddLot(g, room, lot.amount, lot.retain, lot.price, lot.addDate, lot.stockBillId);
      startStock += lot.retain;
    }
    ASSERT_TRUE(setup.Commit());
  }
  fx.AddStockRow(g, room, 999, 7.5);  // stale figures the posting must replace
  std::vector<TestLine> lines;
  double issued = 0;
  // Every line is sold at 20. That sale price never appears in the expected costs, which come only
  // from the lots' prices.
  for (double q : c.lines) {
    lines.push_back({g, room, q, 20});
    issued += q;
  }
  // Dated 2024-03-04, one day before the fixed clock, and after every lot date in the table.
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-04", lines);

  // On a throw, the recorded message texts are printed with the failure.
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockOut(bill)) << messages.Texts().join(" ").toStdString();

  // Retains come back in first-in, first-out order, so they line up with c.retains.
  EXPECT_EQ(fx.Retains(g, room), c.retains);
  const std::vector<QVariant> costs = fx.LineCosts(bill);
  ASSERT_EQ(costs.size(), c.costs.size());
  // A tolerance of 0.00005 fits the four-decimal expectations: 62 / 6 = 10.33333 differs from
  // 10.3333 by about 0.0000033.
  for (size_t i = 0; i < costs.size(); ++i) EXPECT_NEAR(costs[i].toDouble(), c.costs[i], 0.00005) << "line " << i;
  // Invariant 1: what is on hand is what was there less what was issued.
  EXPECT_DOUBLE_EQ(fx.OnHand(g, room), startStock - issued);
  // Invariant 7: the stock row holds the sum of the lots, its price stays.
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(g, room).toDouble(), fx.OnHand(g, room));
  // The stale 999 must be replaced by the lot sum while the row's price of 7.5 stays: only the
  // amount is rewritten.
  EXPECT_DOUBLE_EQ(fx.StockRowPrice(g, room).toDouble(), 7.5);
  // IsSent = 1 is how the posted bill is marked.
  EXPECT_EQ(db.Scalar("SELECT IsSent FROM ShipmentBill WHERE ShipmentBillID = ?", {bill}).toInt(), 1);
  // A successful posting shows no message at all.
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// Each case runs as Table/ShipmentFifo.ConsumesLotsInOrderAndCostsWhatItTook/<name>, with the name
// made by CaseName.
INSTANTIATE_TEST_SUITE_P(Table, ShipmentFifo, ::testing::ValuesIn(FifoCases()),
                         [](const ::testing::TestParamInfo<FifoCase>& info) { return CaseName(info.param.name); });

// Lots made by a posting that found nothing to consume or to return into.
TEST_F(ShipmentPosting, LotsOfAnEmptyRoomAreDatedThePostingDay) {
  struct Case {
    const char* name;
    double quantity;
    double retain;
  };
  // Each case makes its own goods, so the second posting does not find the lot the first one made.
  for (const Case& c : {Case{"a sale makes a negative lot", 4, -4}, Case{"a return makes a lot of its own", -3, 3}}) {
    SCOPED_TRACE(c.name);
    const qint64 g = fx.AddGoods(c.name);
    // A sale bill carries the return too: a negative quantity makes the line a return.
    const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-01", {{g, roomA, c.quantity, 20}});
    ASSERT_TRUE(Post(bill));
    const std::vector<TestLot> lots = fx.Lots(g, roomA);
    ASSERT_EQ(lots.size(), 1u);
    // A lot made by a posting has amount 0, price 0 and stock bill 0. Its retain holds the whole
    // shortage (-4) or the returned 3.
    EXPECT_EQ(lots[0].amount, 0);
    EXPECT_EQ(lots[0].retain, c.retain);
    EXPECT_EQ(lots[0].price, 0);
    EXPECT_EQ(lots[0].stockBillId, 0);
    // Dated by the clock, 2024-03-05, not by the bill's 2024-03-01.
    EXPECT_EQ(lots[0].addDate, "2024-03-05");
    EXPECT_EQ(fx.LineCosts(bill)[0].toDouble(), 0);
    // On hand moves against the line: -4 for the sale of 4, +3 for the return of 3.
    EXPECT_EQ(fx.OnHand(g, roomA), -c.quantity);
  }
}

TEST_F(ShipmentPosting, EachLineUsesItsOwnRoomAndItsRoomsStockRowFollows) {
  const qint64 roomC = fx.AddRoom("三号库");
  const qint64 roomD = fx.AddRoom("四号库");
  fx.AddLot(goods, roomA, 5, 5, 10, "2024-03-01");
  fx.AddLot(goods, roomB, 5, 5, 30, "2024-02-01");  // older, but in another room
  fx.AddLot(goods, roomD, 2, 2, 10, "2024-02-01");  // a room with lots and no stock row
  fx.AddStockRow(goods, roomA, 0, 1);
  fx.AddStockRow(goods, roomB, 0, 1);
  fx.AddStockRow(goods, roomC, 8, 1);  // a row whose room has no lot at all, which the bill does not touch
  const qint64 other = fx.AddGoods("别的商品");
  fx.AddLot(other, roomA, 9, 9, 1, "2024-01-01");
  fx.AddStockRow(other, roomA, 123, 1);

  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, 2, 50}, {goods, roomB, 3, 50}});
  ASSERT_TRUE(Post(bill));

  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{3});
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{2});
  EXPECT_EQ(fx.LineCosts(bill)[0].toDouble(), 10);
  EXPECT_EQ(fx.LineCosts(bill)[1].toDouble(), 30);
  // The A and B rows, set to 0 above, are rewritten to their lot sums 3 and 2.
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 3);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 2);
  EXPECT_EQ(fx.StockRowAmount(goods, roomC).toDouble(), 8);  // left to the rebuild
  // Room D gets no stock row, since no line touches it. The count of 3 rows (A, B, C) confirms
  // that nothing was added.
  EXPECT_FALSE(fx.StockRowAmount(goods, roomD).isValid());
  EXPECT_EQ(fx.StockRowCount(goods), 3);
  EXPECT_EQ(fx.StockRowAmount(other, roomA).toDouble(), 123);  // other goods untouched
}

TEST_F(ShipmentPosting, PostsTheReceivableAndMarksTheBillInOneGo) {
  fx.AddLot(goods, roomA, 5, 5, 10, "2024-03-01");
  // 2 sold at 50 makes 100, of which 30 is received at once.
  const qint64 sale = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, 2, 50}}, 30);
  // The 30 received at once went into the cash account.
  db.Exec("UPDATE ShipmentBill SET AccountID = ? WHERE ShipmentBillID = ?", {fx.AddAccount("现金"), sale});
  // The requisition carries price 0; it still issues 1 from the lot, but the checks below show it
  // makes no receivable.
  const qint64 requisition = fx.AddShipmentBill(shkRequisition, "2024-03-04", {{goods, roomA, 1, 0}});

  ASSERT_TRUE(Post(sale));
  ASSERT_TRUE(Post(requisition));

  EXPECT_EQ(db.Scalar("SELECT count(*) FROM AccountReceivable WHERE ShipmentBillID = ?", {sale}).toInt(), 1);
  // The receivable holds what is still owed: 100 - 30 = 70.
  EXPECT_EQ(db.Scalar("SELECT Balance FROM AccountReceivable WHERE ShipmentBillID = ?", {sale}).toDouble(), 70);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM Balance WHERE OperType = 2 AND PriKey = ?", {sale}).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM AccountReceivable WHERE ShipmentBillID = ?", {requisition}).toInt(), 0);
  // 5 - 2 - 1 = 2 is left after both bills.
  EXPECT_EQ(fx.OnHand(goods, roomA), 2);
  EXPECT_EQ(db.Module()->Bills()->ShipmentBillState(sale), TBillState::Posted);
}

TEST_F(ShipmentPosting, RefusesWhatCannotBePostedAndChangesNothing) {
  fx.AddLot(goods, roomA, 5, 5, 10, "2024-03-01");
  const qint64 posted = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, 1, 50}});
  ASSERT_TRUE(Post(posted));
  const qint64 noGoods = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, 1, 50}});
  // The line loses its goods after the bill is built, so posting meets a line it must refuse.
  db.Exec("UPDATE ShipmentDetail SET GoodsID = NULL WHERE ShipmentBillID = ?", {noGoods});
  // Cleared here, so the recorder holds only the three refusals below.
  messages.Clear();
  // A text dump of the posting tables; each refusal must leave it equal.
  const QString before = fx.Dump(StockFixture::PostingTables());

  struct Case {
    const char* name;
    qint64 bill;
    const char* reason;
  };
  TBillService* bills = db.Module()->Bills();
  const std::vector<Case> cases = {
      {"a posted bill again", posted, "该出库单已经出库,不能重复出库!"},
      {"a line without goods", noGoods, "单据第1行没有商品或仓库,无法过账!"},
      {"a bill that does not exist", 99999, "出库单不存在!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RunGuarded([&] { bills->PostStockOut(c.bill); }));
    // Each error is the failure heading, a newline, then the reason. last() is the newest message,
    // the one this refusal just showed.
    EXPECT_EQ(messages.Texts(MsgKind::Error).last(), QStringLiteral("出库失败!\n") + QString::fromUtf8(c.reason));
    EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
  }
  // The service shows its failures.
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            QStringList({QStringLiteral("出库失败!\n该出库单已经出库,不能重复出库!"),
                         QStringLiteral("出库失败!\n单据第1行没有商品或仓库,无法过账!"),
                         QStringLiteral("出库失败!\n出库单不存在!")}));
}

}  // namespace
