// The stock-out picker without its window: the goods list of a type and of a search, the figures
// of the line dialog, the line rules, and lines handed to a stored bill.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"
#include "core/bills/PriceRules.h"
#include "core/bills/SaleLineDraft.h"
#include "core/masterdata/GoodsCatalog.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"

namespace {

// Matches GoodsTypeID 1 inserted by BuildListingWorld, whose child type 3 is used to show that a
// type listing does not reach into children.
constexpr int TypeT = 1;
constexpr int OtherType = 2;

// Keys of the goods and rooms made by BuildListingWorld. words carries both search words in its
// name, split carries "ab" in its name and "c'd" in its Spec, and onlyAb carries just one of them.
struct ListingWorld {
  qint64 g1 = 0, voided = 0, noStock = 0, other = 0, words = 0, split = 0, onlyAb = 0;
  qint64 r1 = 0, r2 = 0;
};

ListingWorld BuildListingWorld(const TestDatabase& db, StockFixture& fx) {
  ListingWorld w;
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '五金', 0, 1), (2, '电料', 0, 2), (3, '螺丝', 1, 3)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个')");
  w.r1 = fx.AddRoom("一号库");
  w.r2 = fx.AddRoom("二号库");
  w.g1 = fx.AddGoods("扳手");
  w.voided = fx.AddGoods("旧扳手");
  w.noStock = fx.AddGoods("钳子");
  w.other = fx.AddGoods("电线");
  w.words = fx.AddGoods("c'd ab");
  w.split = fx.AddGoods("ab");
  w.onlyAb = fx.AddGoods("ab only");
  // Every goods first gets type 1 and unit 1; the next line moves four of them to type 2, so type
  // 1 ends up holding g1, voided and noStock.
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 2 WHERE GoodsID IN (?, ?, ?, ?)", {w.other, w.words, w.split, w.onlyAb});
  // The doubled quote is SQL's escape, so the stored Spec is c'd.
  db.Exec("UPDATE GoodsInfo SET Spec = 'c''d' WHERE GoodsID = ?", {w.split});
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {w.voided});
  // Room 1: a receipt of 10 at 5 and the negative lot of a sale that found none (-3).
  fx.AddLot(w.g1, w.r1, 10, 10, 5, "2024-01-01");
  // A lot with a remaining amount of -3 at price 0. RoomStock for g1 in room 1 is therefore 10 +
  // (-3) = 7, and the search's average is (10 × 5 + (-3) × 0) / 7 = 50 / 7 ≈ 7.14.
  fx.AddLot(w.g1, w.r1, 0, -3, 0, "2024-01-02", 0);
  // Room 2: used up.
  fx.AddLot(w.g1, w.r2, 5, 0, 4, "2024-01-01");
  fx.AddLot(w.voided, w.r1, 4, 4, 2, "2024-01-01");
  for (qint64 g : {w.other, w.words, w.split, w.onlyAb}) fx.AddLot(g, w.r1, 1, 1, 1, "2024-01-01");
  return w;
}

// "goods name/room name=amount@average" per listed row, in the listing's order.
QStringList Listed(const SqlStatement& statement) {
  // Reads the statement's GoodsName, StorageName, Amount and AvePrice columns. The amount goes
  // through PlainNumberText and the average is fixed to two decimals, so the expected strings do
  // not depend on floating-point noise.
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  QStringList rows;
  while (q.next())
    rows << QStringLiteral("%1/%2=%3@%4")
                .arg(q.value("GoodsName").toString(), q.value("StorageName").toString(),
                     PlainNumberText(q.value("Amount").toDouble()),
                     QString::number(q.value("AvePrice").toDouble(), 'f', 2));
  return rows;
}

}  // namespace

TEST(SalePickerListing, TypeListingSearchAndStockBoxCountLotsAsDesigned) {
  TestDatabase db;
  StockFixture fx(db);
  const ListingWorld w = BuildListingWorld(db, fx);
  struct Case {
    const char* name;
    SqlStatement statement;
    QStringList rows;
  };
  // Each case pairs a statement with its full expected row list, so both the order and any extra
  // rows are checked.
  const Case cases[] = {
      // The type lists deleted goods with stock (to sell them off) and leaves the negative lot out
      // of both sums; a used-up room and a goods without lots are not listed; only the type
      // itself, not its children.
      {"type", SalePickerTypeStatement(TypeT), {"扳手/一号库=10@5.00", "旧扳手/一号库=4@2.00"}},
      {"child type", SalePickerTypeStatement(3), {}},
      // The search lists valid goods only and sums every lot.
      {"empty search",
       SalePickerSearchStatement({}),
       {"扳手/一号库=7@7.14", "电线/一号库=1@1.00", "c'd ab/一号库=1@1.00", "ab/一号库=1@1.00", "ab only/一号库=1@1.00"}},
      {"search by name", SalePickerSearchStatement(QuickSearchWords("扳手")), {"扳手/一号库=7@7.14"}},
      // Every word must hit one of the four columns: the name, or the name and the 规格 column.
      {"two words", SalePickerSearchStatement(QuickSearchWords(QString::fromUtf8("ab\u3000c'd"))),
       {"c'd ab/一号库=1@1.00", "ab/一号库=1@1.00"}},
      {"literal percent", SalePickerSearchStatement(QuickSearchWords("%")), {}},
  };
  // The case name is streamed into the failure message to show which statement disagreed.
  for (const Case& c : cases) EXPECT_EQ(Listed(c.statement), c.rows) << c.name;
  // Room 2's lot has a remaining amount of 0, and noStock has no lots, so both read 0.
  EXPECT_DOUBLE_EQ(RoomStock(static_cast<int>(w.g1), static_cast<int>(w.r1)), 7);
  EXPECT_DOUBLE_EQ(RoomStock(static_cast<int>(w.g1), static_cast<int>(w.r2)), 0);
  EXPECT_DOUBLE_EQ(RoomStock(static_cast<int>(w.noStock), static_cast<int>(w.r1)), 0);
}

// Two words bind eight values, four per word, one for each searched column. The first value
// belongs to the first word and the last value to the second. The quote in "a'b" never appears in
// the SQL text, and an empty word list yields an empty condition.
TEST(SalePickerListing, SearchConditionBindsEveryWord) {
  const SqlCondition c = PickerSearchCondition({"a'b", "50%"});
  EXPECT_FALSE(c.sql.contains("a'b"));
  EXPECT_EQ(c.values.size(), 8);
  EXPECT_EQ(c.values.first().toString(), LikeContainsPattern("a'b"));
  EXPECT_EQ(c.values.last().toString(), LikeContainsPattern("50%"));
  EXPECT_TRUE(PickerSearchCondition({}).IsEmpty());
}

// ---- Line rules ----

TEST(LineRules, PriceStepsAndTheirHint) {
  struct Case {
    double base;
    double price;
    int steps;
    double expected;
    const char* hint;
  };
  // A step is 1 % of the base, added to the typed price. For example, base 100, price 150 and one
  // step give 151, and the hint shows (151 − 100) / 100 = 51 %. A result equal to the base, such
  // as 101 − 1 = 100, gives no hint. A base of 0 or 0.001 both leave the price untouched.
  const Case cases[] = {
      {100, 100, 1, 101, "商品原价:100.00,价格已上调:1%"},
      {100, 100, -2, 98, "商品原价:100.00,价格已下调:2%"},
      {100, 101, -1, 100, ""},
      {100, 150, 1, 151, "商品原价:100.00,价格已上调:51%"},  // steps are 1 % of the base, not of the typed price
      {1.1, 1.1, 1, 1.111, "商品原价:1.10,价格已上调:0%"},     // cut toward zero
      {0, 7, 1, 7, ""},                                        // no base price: the steps do nothing
      {0.001, 7, -1, 7, ""},
  };
  // The hint is computed from the stepped price, not from the typed one, so each case checks the
  // two functions together.
  for (const Case& c : cases) {
    const double p = SteppedPrice(c.price, c.base, c.steps);
    EXPECT_NEAR(p, c.expected, 1e-9) << c.base << " " << c.price;
    EXPECT_EQ(PriceChangeHint(p, c.base), QString::fromUtf8(c.hint)) << c.base << " " << c.price;
  }
}

// A sub unit is usable only when its flag is set (not 0 or null) and its rate is positive.
// SubToBaseUnit divides the amount by the rate and multiplies the price: 24 pieces at 1 become 2
// boxes at 12.
TEST(LineRules, SubUnitNeedsAPositiveRate) {
  EXPECT_TRUE(HasUsableSubUnit(1, 12));
  EXPECT_FALSE(HasUsableSubUnit(1, 0));
  EXPECT_FALSE(HasUsableSubUnit(1, -2));
  EXPECT_FALSE(HasUsableSubUnit(0, 12));
  EXPECT_FALSE(HasUsableSubUnit(QVariant(), 12));
  const TLineQuantity base = SubToBaseUnit({24, 1}, 12);
  EXPECT_DOUBLE_EQ(base.amount, 2);
  EXPECT_DOUBLE_EQ(base.unitPrice, 12);
}

// ---- The line dialog ----

namespace {

// A goods sold by the box of 12 pieces.
TBillLine BoxLine() {
  // One box of 12 at 12, so a piece costs 1 once the sub unit is chosen.
  TBillLine line;
  line.goodsId = 1;
  line.storageId = 1;
  line.goodsUnitName = "箱";
  line.subUnitName = "个";
  line.subUnitRate = 12;
  line.amount = 1;
  line.unitPrice = 12;
  return line;
}

// Leaves the trailing members empty, so a draft built from these facts offers no last price
// (checked by the none draft below).
TSaleLineDraft::Facts StockOf(double stock, double basePrice = 12) { return {stock, basePrice, std::nullopt, {}}; }

}  // namespace

TEST(SaleLineDraft, PiecesBecomeBoxesWithoutAQuestionWhenTheBoxesAreInStock) {
  // The arguments are a fresh pick (true), a sub-unit flag of 1 and 2 boxes in stock. Shown()
  // holds the figures in the chosen unit, while Line() holds the base-unit line.
  TSaleLineDraft draft(BoxLine(), true, 1, StockOf(2));
  ASSERT_TRUE(draft.UnitChoice());
  EXPECT_EQ(draft.Units(), QStringList({"箱", "个"}));
  draft.ChooseUnit(1);
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 1);
  // 24 pieces are 2 boxes, exactly the stock, so there is no warning and the question callback is
  // never called.
  draft.SetAmount(24);
  EXPECT_EQ(draft.AmountWarning(), "");
  int asked = 0;
  EXPECT_EQ(draft.Confirm(false, true, [&] { return ++asked, -1; }), TSaleLineDraft::Outcome::Accepted);
  EXPECT_EQ(asked, 0);
  // Confirm converts back to the base unit: 24 pieces at 1 become 2 boxes at 12.
  EXPECT_DOUBLE_EQ(draft.Line().amount, 2);
  EXPECT_DOUBLE_EQ(draft.Line().unitPrice, 12);
}

TEST(SaleLineDraft, ARefusalThenASecondConfirmConvertsOnce) {
  MessageRecorder messages;
  // Only 1 box is in stock, so 24 pieces (2 boxes) go over it.
  TSaleLineDraft draft(BoxLine(), true, 1, StockOf(1));
  draft.ChooseUnit(1);
  draft.SetAmount(24);
  EXPECT_EQ(draft.AmountWarning(), "出库数量大于了库存数量");
  // The arguments are askedNever = true and refuse = true. The refusal shows its message and
  // leaves the draft in pieces, so a later Confirm must not apply the conversion a second time.
  EXPECT_EQ(draft.Confirm(true, true, [] { return 1; }), TSaleLineDraft::Outcome::Refused);
  EXPECT_EQ(messages.Texts(), QStringList({"出库数量大于了库存数量!"}));
  // Still in pieces: the refusal changed nothing.
  EXPECT_DOUBLE_EQ(draft.Shown().amount, 24);
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 1);
  EXPECT_EQ(draft.Confirm(true, true, [] { return 1; }), TSaleLineDraft::Outcome::Refused);
  draft.SetAmount(12);
  // 12 pieces are 1 box, which is within stock. The line ends as 1 box at 12, not 1/12, which
  // proves the earlier refusals did not convert anything.
  EXPECT_EQ(draft.Confirm(true, true, [] { return 1; }), TSaleLineDraft::Outcome::Accepted);
  EXPECT_DOUBLE_EQ(draft.Line().amount, 1);
  EXPECT_DOUBLE_EQ(draft.Line().unitPrice, 12);
}

TEST(SaleLineDraft, StockTestsOverBothSwitches) {
  struct Case {
    bool askedNever;  // ini OverStockAmountAlert
    bool refuse;      // ini ShipmentAmount
    double amount;
    int answer;
    bool asks;
    TSaleLineDraft::Outcome outcome;
  };
  using O = TSaleLineDraft::Outcome;
  // The stock is 2 boxes. The callback answer 1 means go on, while -1 or 0 stops. The refusal
  // allows a small tolerance (2.000005 passes) that the question does not. When both switches are
  // on, the question is asked first and a "yes" is still refused.
  const Case cases[] = {
      {false, false, 2, 1, false, O::Accepted},
      {false, false, 2.000005, 1, true, O::Accepted},   // the question has no tolerance
      {false, false, 2.001, -1, true, O::Stopped},
      {false, false, 2.001, 0, true, O::Stopped},       // the question closed
      {true, true, 2, 1, false, O::Accepted},
      {true, true, 2.000005, 1, false, O::Accepted},    // within the refusal's tolerance
      {true, true, 2.001, 1, false, O::Refused},
      {false, true, 2.001, 1, true, O::Refused},        // both on: "是" still ends in the refusal
      {false, true, 2.001, -1, true, O::Stopped},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    TBillLine line = BoxLine();
    line.amount = c.amount;
    TSaleLineDraft draft(line, true, 0, StockOf(2));
    int asked = 0;
    // askedNever turns the question off, and refuse turns on the hard refusal that shows one
    // message.
    EXPECT_EQ(draft.Confirm(c.askedNever, c.refuse, [&] { return ++asked, c.answer; }), c.outcome)
        << c.askedNever << c.refuse << " " << c.amount;
    EXPECT_EQ(asked > 0, c.asks) << c.askedNever << c.refuse << " " << c.amount;
    // Exactly one message appears, and only for a refusal; a stop or an acceptance shows none.
    EXPECT_EQ(messages.Texts().size(), c.outcome == O::Refused ? 1 : 0);
  }
}

TEST(SaleLineDraft, ReadsBothSwitchesFromTheIniFile) {
  TestDatabase db;
  TestIniFile ini;
  MessageRecorder messages;
  IniWrite(IniKeys::OverStockAmountAlert, "1");
  IniWrite(IniKeys::ShipmentAmount, "1");
  TBillLine line = BoxLine();
  line.amount = 3;
  TSaleLineDraft draft(line, true, 0, StockOf(2));
  int asked = 0;
  // The overload without switches reads them from the ini keys. With both set to "1", the question
  // is skipped and 3 boxes over a stock of 2 are refused.
  EXPECT_EQ(draft.Confirm([&] { return ++asked, 1; }), TSaleLineDraft::Outcome::Refused);
  EXPECT_EQ(asked, 0);
  IniWrite(IniKeys::OverStockAmountAlert, "0");
  IniWrite(IniKeys::ShipmentAmount, "0");
  // With both set to "0", the question is asked once, answered 1, and the same line is accepted.
  EXPECT_EQ(draft.Confirm([&] { return ++asked, 1; }), TSaleLineDraft::Outcome::Accepted);
  EXPECT_EQ(asked, 1);
}

TEST(SaleLineDraft, UnitChoiceOnlyForAFreshPickWithAUsableSubUnit) {
  struct Case {
    bool inserting;
    QVariant hasSubUnit;
    double rate;
    bool choice;
  };
  // A choice needs all three conditions: a fresh pick, a set sub-unit flag and a positive rate.
  // Dropping any one of them removes it.
  const Case cases[] = {{true, 1, 12, true}, {false, 1, 12, false}, {true, 0, 12, false}, {true, 1, 0, false}};
  for (const Case& c : cases) {
    TBillLine line = BoxLine();
    line.subUnitRate = c.rate;
    TSaleLineDraft draft(line, c.inserting, c.hasSubUnit, StockOf(10));
    EXPECT_EQ(draft.UnitChoice(), c.choice);
    // Without a choice, ChooseUnit(1) is ignored: SubUnitChosen stays false and only the base unit
    // is listed.
    draft.ChooseUnit(1);  // refused without a choice
    EXPECT_EQ(draft.SubUnitChosen(), c.choice);
    EXPECT_EQ(draft.Units().size(), c.choice ? 2 : 1);
  }
}

TEST(SaleLineDraft, PricesPerBaseUnitFollowTheChosenUnit) {
  TSaleLineDraft::Facts facts = StockOf(10, 12);
  facts.lastPrice = 9.6;
  TSaleLineDraft draft(BoxLine(), true, 1, facts);
  draft.ChooseUnit(1);
  // 24 per box divided by 12 pieces shows 2 per piece.
  draft.SetBaseUnitPrice(24);
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 2);
  ASSERT_TRUE(draft.UseLastPrice());
  // The last price of 9.6 is per box, so in pieces it shows 9.6 / 12 = 0.8. Switching back to
  // boxes shows 9.6 again, and the tip always quotes the base-unit figure.
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 0.8);
  draft.ChooseUnit(0);
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 9.6);
  EXPECT_EQ(draft.LastPriceTipText(), "上次卖给此客户的价格是：9.6,双击使用此价格");
  TSaleLineDraft none(BoxLine(), true, 1, StockOf(10));
  EXPECT_FALSE(none.UseLastPrice());
  EXPECT_EQ(none.LastPriceTipText(), "");
}

TEST(SaleLineDraft, LoadReadsStockBasePriceAndTheLastPriceByCustomerName) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods("胶水");
  const qint64 room = fx.AddRoom("一号库");
  // SalePrice is 0 and UnitPrice is 8, and the expected base price that Load reads is 8.
  db.Exec("UPDATE GoodsInfo SET SalePrice = 0, UnitPrice = 8 WHERE GoodsID = ?", {goods});
  fx.AddLot(goods, room, 10, 10, 5, "2024-01-01");
  fx.AddLot(goods, room, 0, -3, 0, "2024-01-02", 0);
  // Posted bills of any kind count by the customer's name; an unposted one does not.
  const qint64 sold = fx.AddShipmentBill(shkLendOut, "2024-02-01", {{goods, room, 1, 9.5}});
  fx.MarkShipmentBillPosted(sold);
  fx.AddShipmentBill(shkSale, "2024-03-01", {{goods, room, 1, 99}});
  // Every stored bill gets the name A'B. Only the posted lend-out at 9.5 counts, so the unposted
  // sale at 99 is ignored.
  db.Exec("UPDATE ShipmentBill SET CustomerName = 'A''B'");

  TBillLine line;
  line.goodsId = static_cast<int>(goods);
  line.storageId = static_cast<int>(room);
  TSaleLineDraft draft = TSaleLineDraft::Load(line, true, 0, "A'B");
  // The stock is the sum of the lots' remaining amounts: 10 + (-3) = 7.
  EXPECT_DOUBLE_EQ(draft.GoodsFacts().stock, 7);
  EXPECT_DOUBLE_EQ(draft.GoodsFacts().basePrice, 8);
  EXPECT_EQ(draft.LastPriceTipText(), "上次卖给此客户的价格是：9.5,双击使用此价格");
  ASSERT_TRUE(draft.UseLastPrice());
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 9.5);
  // Matching is on the whole name: "A" finds no earlier price, so there is no tip.
  EXPECT_EQ(TSaleLineDraft::Load(line, true, 0, "A").LastPriceTipText(), "");
}

TEST(SaleLineDraft, ALineWithoutRoomOffersEveryRoomWithTheGoodsStockThere) {
  TestDatabase db;
  MessageRecorder messages;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods("螺栓");
  const qint64 first = fx.AddRoom("一号库");
  const qint64 second = fx.AddRoom("二号库");
  // The first room has no lot at all, so it lists 0. The second lists the negative lot's -2.
  fx.AddLot(goods, second, 0, -2, 0, "2024-01-02", 0);  // a negative lot: no received stock
  TBillLine line;
  line.goodsId = static_cast<int>(goods);
  line.amount = 3;
  // The line is not a fresh pick and has no room, so Load offers every room with this goods'
  // stock, in the order of their keys.
  TSaleLineDraft draft = TSaleLineDraft::Load(line, false, 0, QString());
  ASSERT_TRUE(draft.RoomChoice());
  ASSERT_EQ(draft.Rooms().size(), 2);
  EXPECT_EQ(draft.Rooms()[0].storageId, first);
  EXPECT_EQ(draft.Rooms()[1].storageName, "二号库");
  EXPECT_DOUBLE_EQ(draft.Rooms()[0].stock, 0);
  EXPECT_DOUBLE_EQ(draft.Rooms()[1].stock, -2);
  // Choosing a room sets the line's room and replaces the facts' stock with that room's figure, -2
  // here.
  draft.ChooseRoom(1);
  EXPECT_EQ(draft.Shown().storageId, second);
  EXPECT_DOUBLE_EQ(draft.GoodsFacts().stock, -2);
  // Above the chosen room's stock: asked and, with the refusal switched on, refused.
  EXPECT_EQ(draft.Confirm(false, true, [] { return 1; }), TSaleLineDraft::Outcome::Refused);
  EXPECT_EQ(draft.Confirm(true, false, [] { return 1; }), TSaleLineDraft::Outcome::Accepted);
  EXPECT_EQ(draft.Line().storageId, second);

  // A line with its room keeps it: no choice, no list.
  line.storageId = static_cast<int>(first);
  // A line that already has a room gets neither a choice nor a list.
  const TSaleLineDraft kept = TSaleLineDraft::Load(line, false, 0, QString());
  EXPECT_FALSE(kept.RoomChoice());
  EXPECT_TRUE(kept.Rooms().isEmpty());
}

// ---- Picking and handing over ----

TEST(SalePicker, APickProposesTheRulePriceAndTheListedCost) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods("灯泡");
  const qint64 room = fx.AddRoom("一号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '只'), (2, '盒')");
  // The goods has SalePrice2 = 3.5, and its sub unit 2 with a rate of 10 names the 盒 unit inserted
  // above.
  db.Exec("UPDATE GoodsInfo SET SalePrice2 = 3.5, GoodsUnitID = 1, HasSubUnit = 1, SubUnitID = 2, SubUnitRate = 10 "
          "WHERE GoodsID = ?", {goods});
  TSalePickerRow row;
  row.goodsId = static_cast<int>(goods);
  row.goodsName = "灯泡";
  row.goodsUnitName = "只";
  row.storageId = static_cast<int>(room);
  row.amount = 7;
  row.avePrice = 2.25;
  row.hasSubUnit = 1;
  row.subUnitId = 2;
  row.subUnitRate = 10;
  // A pick always proposes an amount of 1. The price comes from the sprSalePrice2 rule (3.5), the
  // cost from the listed row's average (2.25) and the sub-unit name from SubUnitID. retainAmount
  // keeps the row's stock of 7.
  const TPickedLine picked = NewPickedLine(row, sprSalePrice2, 0);
  EXPECT_DOUBLE_EQ(picked.line.amount, 1);
  EXPECT_DOUBLE_EQ(picked.line.unitPrice, 3.5);
  EXPECT_DOUBLE_EQ(picked.line.stockPrice.toDouble(), 2.25);
  EXPECT_EQ(picked.line.subUnitName, "盒");
  EXPECT_DOUBLE_EQ(picked.retainAmount, 7);
  EXPECT_EQ(picked.line.storageId, room);
}

TEST(SalePicker, LinesHandedToAStoredBillAreWrittenTogetherOrNotAtAll) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods("插头");
  const qint64 bad = fx.AddGoods("坏商品");
  const qint64 room = fx.AddRoom("一号库");
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-01-01", {});
  // Opens the stored, empty sale so that AppendLines writes directly into its detail rows.
  TBillEditor open(ShipmentSide(), db.Module()->Bills());
  open.Open(shkSale, bill);
  TBillLine line;
  line.goodsId = static_cast<int>(goods);
  line.storageId = static_cast<int>(room);
  line.amount = 2;
  line.unitPrice = 3.456789;
  line.stockPrice = 1.5;
  line.remark = "备注";
  TBillLine second = line;
  second.remark.clear();

  // A failure at the second line leaves none.
  db.Exec("CREATE TEMP TRIGGER FailBad BEFORE INSERT ON ShipmentDetail WHEN NEW.GoodsID = " + QString::number(bad) +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  TBillLine failing = line;
  failing.goodsId = static_cast<int>(bad);
  // AppendLines throws DbError, and the count of 0 shows the first line's insert was undone as
  // well.
  EXPECT_THROW(open.AppendLines({line, failing}), DbError);
  EXPECT_EQ(db.Count("ShipmentDetail"), 0);

  // The same goods and room twice gives two rows; the cost stays empty until the posting.
  open.AppendLines({line, second});
  QSqlQuery q = db.Exec("SELECT ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, Remark, StockPrice "
                        "FROM ShipmentDetail ORDER BY DetailID");
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    // Null cells are written as "NULL" so that a null column is told apart from an empty string.
    for (int i = 0; i < 7; ++i) cells << (q.isNull(i) ? "NULL" : q.value(i).toString());
    rows << cells.join('|');
  }
  const QString prefix = QString::number(bill) + "|" + QString::number(goods) + "|" + QString::number(room);
  // The unit price is stored rounded to 4 decimals (3.456789 becomes 3.4568). The cleared remark
  // is stored as NULL, and StockPrice stays NULL even though 1.5 was set.
  EXPECT_EQ(rows, QStringList({prefix + "|2|3.4568|备注|NULL", prefix + "|2|3.4568|NULL|NULL"}));
}
