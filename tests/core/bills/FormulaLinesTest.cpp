// A formula's materials as stock-out lines (amounts, prices, print switch, room, voided goods) in a
// new and in a stored bill, and the discount of a stock-out bill with the totals rule.

#include <gtest/gtest.h>

#include <functional>

#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/Discount.h"
#include "core/bills/FormulaLines.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"

namespace {

// A formula of four materials: 钢板 (2.5 a set, lots in rooms 3 and 2, remark, not printed), 螺栓
// (lots only received as 0), 油漆 voided, 焊条 without lots; the product 机架 is not a line.
class FormulaLinesTest : public ::testing::Test {
 public:
  // Members are built in declaration order, so db_ exists before fx_ uses it and before the clock
  // is set.
  FormulaLinesTest() : clock_(QDateTime(QDate(2024, 3, 5), QTime(9, 0))), fx_(db_) {
    TestDatabase::SignIn(1, 0);
    roomLow_ = fx_.AddRoom("一号库");
    roomHigh_ = fx_.AddRoom("二号库");
    const qint64 product = fx_.AddGoods("机架");
    steel_ = fx_.AddGoods("钢板");
    bolt_ = fx_.AddGoods("螺栓");
    paint_ = fx_.AddGoods("油漆");
    rod_ = fx_.AddGoods("焊条");
    // The sale price of 12.5 becomes the steel line's unit price.
    db_.Exec("UPDATE GoodsInfo SET SalePrice = 12.5 WHERE GoodsID = ?", {steel_});
    db_.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {paint_});
    // Steel has a lot in the high room and one in the low room, bolt only a lot received as 0, and
    // rod none. These lots decide each line's room.
    fx_.AddLot(steel_, roomHigh_, 10, 10, 8, "2024-03-01");
    fx_.AddLot(steel_, roomLow_, 4, 0, 8, "2024-03-02");
    fx_.AddLot(bolt_, roomHigh_, 0, -3, 1, "2024-03-02");
    fx_.AddLot(product, roomLow_, 1, 1, 100, "2024-03-02");
    db_.Exec("INSERT INTO ProduceFormula (FormulaName, GoodsID) VALUES ('机架配方', ?)", {product});
    // The new formula's key is read back as the largest FormulaID.
    formula_ = db_.Scalar("SELECT MAX(FormulaID) FROM ProduceFormula").toInt();
    // Inserts one formula line. The remark and print switch may be null QVariants, and the rod
    // line keeps a null print switch.
    const auto line = [&](qint64 goods, double amount, const QVariant& remark, const QVariant& isPrint) {
      db_.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Remark, IsPrint) VALUES (?, ?, ?, ?, ?)",
               {formula_, goods, amount, remark, isPrint});
    };
    line(steel_, 2.5, "切割", 0);
    line(bolt_, 4, QVariant(), 1);
    line(paint_, 1, QVariant(), 1);
    line(rod_, 0.5, QVariant(), QVariant());
  }

  TestDatabase db_;
  FixedClock clock_;
  TestIniFile ini_;
  MessageRecorder messages_;
  StockFixture fx_;
  qint64 roomLow_ = 0, roomHigh_ = 0, steel_ = 0, bolt_ = 0, paint_ = 0, rod_ = 0;
  int formula_ = 0;
};

}  // namespace

TEST_F(FormulaLinesTest, MaterialsOfValidGoodsTimesTheSetsFromTheirSmallestRoomWithLots) {
  // With 3 sets, each amount is the formula amount times 3: steel 2.5 * 3 = 7.5, rod 0.5 * 3 =
  // 1.5.
  const QVector<TBillLine> lines = FormulaBillLines(formula_, 3);
  ASSERT_EQ(lines.size(), 3);  // 油漆 is voided, the product is no line
  EXPECT_EQ(lines[0].goodsId, steel_);
  EXPECT_DOUBLE_EQ(lines[0].amount, 7.5);
  EXPECT_DOUBLE_EQ(lines[0].unitPrice, 12.5);
  EXPECT_EQ(lines[0].remark, "切割");
  EXPECT_EQ(lines[0].isPrint.toInt(), 0);
  // The low room was added first, so it has the smaller id.
  EXPECT_EQ(lines[0].storageId, roomLow_);  // both rooms had receipts: the smaller id
  // The stock price is left null on a new line.
  EXPECT_TRUE(lines[0].stockPrice.isNull());
  EXPECT_EQ(lines[1].goodsId, bolt_);
  EXPECT_EQ(lines[1].storageId, 0);  // only a lot received as 0
  EXPECT_EQ(lines[2].goodsId, rod_);
  EXPECT_DOUBLE_EQ(lines[2].amount, 1.5);
  EXPECT_EQ(lines[2].storageId, 0);
  EXPECT_TRUE(lines[2].isPrint.isNull());
  // An unknown formula gives no lines.
  EXPECT_TRUE(FormulaBillLines(formula_ + 1, 3).isEmpty());
}

TEST_F(FormulaLinesTest, LinesGoIntoANewAndAStoredBillAndALineWithoutRoomIsRefusedOnSave) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "Edit" : "Add");
    messages_.Clear();
    // Runs once for a new bill and once for a bill already saved with one steel line.
    TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
    bill.StartNew(shkSale);
    bill.SetTypedCounterpartName("客户");
    if (stored) {
      TBillEditLine first;
      first.goodsId = int(steel_);
      first.storageId = int(roomLow_);
      first.amount = 1;
      bill.AppendEditLines({first});
      ASSERT_TRUE(bill.Save(false));
    }
    // The formula lines are appended after any existing line, so they are indexed from the old
    // count.
    const int before = bill.LineCount();
    const qint64 rowsBefore = db_.Count("ShipmentDetail");
    ASSERT_TRUE(AppendFormulaLines(bill, formula_, 3));
    ASSERT_EQ(bill.LineCount(), before + 3);
    const TBillEditLine& steel = bill.Lines()[before];
    EXPECT_DOUBLE_EQ(steel.amount, 7.5);
    EXPECT_EQ(steel.isPrint.toInt(), 0);
    EXPECT_EQ(steel.storageName, "一号库");
    // In a new bill the lines stay in the editor. In a stored bill the three lines are written at
    // once.
    EXPECT_EQ(db_.Count("ShipmentDetail"), rowsBefore + (stored ? 3 : 0));
    if (stored) {
      EXPECT_EQ(db_.Scalar("SELECT Amount FROM ShipmentDetail WHERE DetailID = ?", {steel.lineKey}).toDouble(), 7.5);
      EXPECT_EQ(db_.Scalar("SELECT IsPrint FROM ShipmentDetail WHERE DetailID = ?", {steel.lineKey}).toInt(), 0);
      // The two lines without a room are stored with a NULL StorageID, and no line is stored with
      // 0.
      EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM ShipmentDetail WHERE ShipmentBillID = ? AND StorageID IS NULL",
                           {bill.BillID()}).toInt(), 2);
      EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM ShipmentDetail WHERE StorageID = 0").toInt(), 0);
    }
    // 螺栓 and 焊条 have no room to go out of: the bill must wait until they are received.
    EXPECT_FALSE(bill.Save(false));
    // The refusal shows this one message.
    EXPECT_EQ(messages_.Texts(), QStringList{"有商品没有选择出货仓库,请选择!"});
  }
}

TEST_F(FormulaLinesTest, AnEmptyFormulaAddsNothing) {
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.StartNew(shkSale);
  // An unknown formula adds no line and reports false.
  EXPECT_FALSE(AppendFormulaLines(bill, formula_ + 1, 1));
  EXPECT_EQ(bill.LineCount(), 0);
}

// ---- The discount ----

namespace {

// The discount tests reuse the formula fixture for its rooms and goods.
class DiscountTest : public FormulaLinesTest {
 public:
  // A new sale whose lines total the amount.
  void NewBill(TBillEditor& bill, double total) {
    bill.StartNew(shkSale);
    TBillEditLine line;
    line.goodsId = int(steel_);
    line.storageId = int(roomLow_);
    line.amount = 1;
    line.unitPrice = total;
    // A total of 0 adds no line, giving a bill whose original price is 0.
    if (total != 0) bill.AppendEditLines({line});
  }
  // Reads a header column of the bill as a number.
  static double Value(const TBillEditor& bill, const char* column) {
    return bill.Header().Value(QString::fromLatin1(column)).toDouble();
  }
};

}  // namespace

TEST_F(DiscountTest, RebateAndAmountDueFollowEachOther) {
  struct Case {
    const char* name;
    double original;
    std::function<QString(TBillEditor&)> action;  // what the 折扣 box shows after it
    QString box;
    double shouldReceive;
    double rebate;
  };
  // The rebate is a percentage of the original price. For example, 90 on 200 gives 180, and a due
  // amount of 150 on 200 gives 150 / 200 * 100 = 75, shown as "75.00". On a bill of 0 ApplyReceive
  // returns no text, so the rebate of 80 stays while the due amount becomes 50.
  const std::vector<Case> cases{
      {"opening a new bill", 200, [](TBillEditor& b) { return OpenRebate(b); }, "100.00", 200, 100},
      {"折扣 90", 200, [](TBillEditor& b) { OpenRebate(b); ApplyRebate(b, 90); return RebateText(90); }, "90.00", 180, 90},
      {"折后金额 150", 200, [](TBillEditor& b) { OpenRebate(b); return *ApplyReceive(b, 150); }, "75.00", 150, 75},
      {"+1 from 90", 200,
       [](TBillEditor& b) {
         OpenRebate(b);
         ApplyRebate(b, 90);
         ApplyRebate(b, 90 + 1);
         return QString::number(91.0, 'g', 15);
       },
       "91", 182, 91},
      {"折后金额 on a bill of 0", 0,
       [](TBillEditor& b) {
         b.SetHeaderValue("Rebate", 80);
         return ApplyReceive(b, 50).value_or("kept");
       },
       "kept", 50, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
    NewBill(bill, c.original);
    EXPECT_EQ(c.action(bill), c.box);
    EXPECT_DOUBLE_EQ(Value(bill, "OriginalPrice"), c.original);
    EXPECT_DOUBLE_EQ(Value(bill, "ShouldReceive"), c.shouldReceive);
    EXPECT_DOUBLE_EQ(Value(bill, "Rebate"), c.rebate);
  }
}

TEST_F(DiscountTest, ADiscountKeepsApplyingToLinesAddedLater) {
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  NewBill(bill, 200);
  OpenRebate(bill);
  ApplyRebate(bill, 90);
  TBillEditLine line;
  line.goodsId = int(steel_);
  line.storageId = int(roomLow_);
  line.amount = 1;
  line.unitPrice = 100;
  bill.AppendEditLines({line});
  // The 90 percent set earlier also applies to the added line of 100: 300 * 0.9 = 270.
  EXPECT_DOUBLE_EQ(Value(bill, "OriginalPrice"), 300);
  EXPECT_DOUBLE_EQ(Value(bill, "ShouldReceive"), 270);
}

TEST(DiscountText, NumbersAreReadStrictly) {
  // Surrounding spaces are trimmed before the number is read.
  EXPECT_EQ(ReadDiscountNumber(" 90 ").value_or(-1), 90);
  EXPECT_EQ(ReadDiscountNumber("1,500.5", true).value_or(-1), 1500.5);
  // Thousands separators are accepted only when the second argument is true.
  EXPECT_FALSE(ReadDiscountNumber("1,500.5").has_value());
  EXPECT_FALSE(ReadDiscountNumber("abc").has_value());
  EXPECT_FALSE(ReadDiscountNumber("").has_value());
  // Rebate text is rounded to two decimals: 87.456 becomes "87.46".
  EXPECT_EQ(RebateText(87.456), "87.46");
}
