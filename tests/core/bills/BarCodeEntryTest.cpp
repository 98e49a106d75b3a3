// Bar-code entry without its dialogs: the two lookups, the proposed line (rooms, price, room of a
// stock-in bill), the focus rule, and the merge into the open bill in both modes.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/MessageService.h"
#include "core/bills/BarCodeEntry.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/PriceRules.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// "扳手" (bar code 6901, code G1) with stock 5 in room A, lots summing to 0 in room B and a
// negative stock in room C; "钳子" (code G2) shares the bar code 6901 and lies in room D only;
// "O'Neil" carries a quote in its bar code; "新品" (code 6901X) never had a lot; "旧货" (bar code
// OLD) is no longer valid but has stock.
class BarCodeEntryTest : public ::testing::Test {
 public:
  BarCodeEntryTest() : fx_(db_) {
    TestDatabase::SignIn(1, 0);
    db_.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '把')");
    roomA_ = fx_.AddRoom("一号库");
    roomB_ = fx_.AddRoom("二号库");
    roomC_ = fx_.AddRoom("三号库");
    roomD_ = fx_.AddRoom("四号库");
    wrench_ = fx_.AddGoods("扳手");
    pliers_ = fx_.AddGoods("钳子");
    quoted_ = fx_.AddGoods("O'Neil");
    fresh_ = fx_.AddGoods("新品");
    old_ = fx_.AddGoods("旧货");
    db_.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1");
    db_.Exec("UPDATE GoodsInfo SET BarCode = '6901', GoodCode = 'G1', Spec = '8寸', SalePrice = 25, SalePrice2 = 0, "
             "StockPrice = 0 WHERE GoodsID = ?",
             {wrench_});
    db_.Exec("UPDATE GoodsInfo SET BarCode = '6901', GoodCode = 'G2', SalePrice = 30 WHERE GoodsID = ?", {pliers_});
    db_.Exec("UPDATE GoodsInfo SET BarCode = 'a''b', GoodCode = 'G3' WHERE GoodsID = ?", {quoted_});
    db_.Exec("UPDATE GoodsInfo SET GoodCode = '6901X' WHERE GoodsID = ?", {fresh_});
    db_.Exec("UPDATE GoodsInfo SET BarCode = 'OLD', IsValid = 0 WHERE GoodsID = ?", {old_});
    fx_.AddLot(wrench_, roomA_, 5, 5, 10, "2024-01-01");
    fx_.AddLot(wrench_, roomB_, 4, 0, 10, "2024-01-01");
    fx_.AddLot(wrench_, roomC_, 0, -2, 0, "2024-01-02", 0);
    fx_.AddLot(pliers_, roomD_, 7, 7, 12, "2024-01-01");
    fx_.AddLot(quoted_, roomA_, 1, 1, 3, "2024-01-01");
    fx_.AddLot(old_, roomA_, 2, 2, 3, "2024-01-01");
  }

  TestDatabase db_;
  MessageRecorder messages_;
  StockFixture fx_;
  qint64 roomA_ = 0, roomB_ = 0, roomC_ = 0, roomD_ = 0;
  qint64 wrench_ = 0, pliers_ = 0, quoted_ = 0, fresh_ = 0, old_ = 0;
};

// "goods@room=stock" per stock-out row, or the goods' names per stock-in row.
QStringList Found(TBillSide side, const QString& code) {
  QStringList found;
  for (const TBarCodeRow& row : BarCodeLookup(side, code))
    found << (side == TBillSide::StockOut
                  ? QStringLiteral("%1@%2=%3").arg(row.goodsName, row.storageName).arg(row.amount)
                  : row.goodsName);
  return found;
}

TEST_F(BarCodeEntryTest, LookupsCompareTheCodeExactlyAsABoundValue) {
  struct Case {
    const char* code;
    QStringList stockOut;
    QStringList stockIn;
  };
  const Case cases[] = {
      // Every room with lots: 0 and negative stock offered too; the goods sharing the code after.
      {"6901",
       {"扳手@一号库=5", "扳手@二号库=0", "扳手@三号库=-2", "钳子@四号库=7"},
       {"扳手", "钳子"}},
      {"G2", {"钳子@四号库=7"}, {"钳子"}},
      // Never received: nothing on a stock-out bill, found on a stock-in bill.
      {"6901X", {}, {"新品"}},
      // A quote is a character of the code; a pasted code would have broken the statement.
      {"a'b", {"O'Neil@一号库=1"}, {"O'Neil"}},
      {"a' OR '1'='1", {}, {}},
      // Deleted: what is left of it is still sold off; it is not received any more.
      {"OLD", {"旧货@一号库=2"}, {}},
      // Exact, not a part of the code; an empty box finds nothing.
      {"690", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Found(TBillSide::StockOut, QString::fromUtf8(c.code)), c.stockOut);
    EXPECT_EQ(Found(TBillSide::StockIn, QString::fromUtf8(c.code)), c.stockIn);
  }
}

TEST_F(BarCodeEntryTest, StockOutProposalOffersOnlyTheFirstGoodsRooms) {
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.StartNew(shkSale);
  const TBarCodeProposal p = ProposeBarCodeLine(bill, BarCodeLookup(TBillSide::StockOut, "6901"), sprSalePrice);
  EXPECT_EQ(p.line.goodsId, wrench_);
  EXPECT_EQ(p.line.goodsName, "扳手");
  EXPECT_EQ(p.line.spec, "8寸");
  EXPECT_EQ(p.line.goodsUnitName, "把");
  EXPECT_EQ(p.barCode, "6901");
  EXPECT_EQ(p.line.amount, 1);
  EXPECT_EQ(p.line.storageId, roomA_);
  EXPECT_EQ(p.retainAmount, 5);
  // The pliers' room D (and its 7) cannot be chosen for the wrench.
  ASSERT_EQ(p.rooms.size(), 3);
  EXPECT_EQ(p.RoomIndex(int(roomD_)), -1);
  EXPECT_EQ(p.RoomAmount(int(roomB_)), 0);
  EXPECT_EQ(p.RoomAmount(int(roomC_)), -2);
  EXPECT_EQ(p.rooms[2].storageName, "三号库");
}

TEST_F(BarCodeEntryTest, DefaultPriceByRuleAndSide) {
  db_.Exec("UPDATE GoodsInfo SET SalePrice2 = 21, StockPrice = 9 WHERE GoodsID = ?", {pliers_});
  struct Case {
    const char* name;
    TBillSide side;
    const char* code;
    int rule;
    double price;
  };
  const Case cases[] = {
      {"stock-out rule price", TBillSide::StockOut, "G2", sprSalePrice2, 21},
      {"stock-out rule gives 0: the sale price", TBillSide::StockOut, "G1", sprSalePrice2, 25},
      {"stock-in rule price", TBillSide::StockIn, "G2", stprStockPrice, 9},
      {"stock-in rule gives 0: stays 0", TBillSide::StockIn, "G1", stprStockPrice, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool in = c.side == TBillSide::StockIn;
    TBillEditor bill(in ? StockSide() : ShipmentSide(), db_.Module()->Bills());
    bill.StartNew(2);
    if (in) bill.Header().SetValue("StorageID", roomA_);
    EXPECT_EQ(ProposeBarCodeLine(bill, BarCodeLookup(c.side, c.code), c.rule).line.unitPrice, c.price);
  }
}

TEST_F(BarCodeEntryTest, StockInProposesARealHeaderRoomOnly) {
  struct Case {
    const char* name;
    int headerRoom;
    bool proposed;
  };
  const Case cases[] = {{"a room", int(roomB_), true}, {"多个仓库", -99, false}, {"none", 0, false},
                        {"a room gone", 999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBillEditor bill(StockSide(), db_.Module()->Bills());
    bill.StartNew(sbkPurchase);
    bill.Header().SetValue("StorageID", c.headerRoom);
    const TBarCodeProposal p = ProposeBarCodeLine(bill, BarCodeLookup(TBillSide::StockIn, "G1"), stprStockPrice);
    EXPECT_EQ(p.rooms.size(), 4);  // every room, without stock
    EXPECT_EQ(p.line.storageId, c.proposed ? c.headerRoom : 0);
    EXPECT_EQ(p.line.storageName, c.proposed ? "二号库" : "");
  }
}

TEST_F(BarCodeEntryTest, StockInLineWithoutARoomIsRefused) {
  for (TBillEditMode mode : {TBillEditMode::Add, TBillEditMode::Edit}) {
    const qint64 id = fx_.AddStockBill(sbkPurchase, "2024-02-01", {});
    TBillEditor bill(StockSide(), db_.Module()->Bills());
    if (mode == TBillEditMode::Add)
      bill.StartNew(sbkPurchase);
    else
      bill.Open(sbkPurchase, id);
    bill.Header().SetValue("StorageID", -99);
    messages_.Clear();
    TBarCodeProposal p = ProposeBarCodeLine(bill, BarCodeLookup(TBillSide::StockIn, "G1"), stprStockPrice);
    EXPECT_FALSE(ConfirmBarCodeLine(bill, p.line));
    EXPECT_EQ(messages_.Texts(), QStringList{"请选择收入仓库"});
    EXPECT_EQ(bill.LineCount(), 0);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM StockDetail WHERE StockBillID = ?", {id}).toInt(), 0);
    p.line.storageId = int(roomC_);
    EXPECT_TRUE(ConfirmBarCodeLine(bill, p.line));
  }
}

TEST(BarCodeFocusTest, FollowsTheSidesSetting) {
  struct Case {
    TBillSide side;
    int index;
    TBarCodeFocus focus;
  };
  const Case cases[] = {
      {TBillSide::StockOut, 1, TBarCodeFocus::Price}, {TBillSide::StockOut, 2, TBarCodeFocus::Amount},
      {TBillSide::StockOut, 0, TBarCodeFocus::None},  {TBillSide::StockIn, 1, TBarCodeFocus::Price},
      {TBillSide::StockIn, 2, TBarCodeFocus::Amount}, {TBillSide::StockIn, 3, TBarCodeFocus::Amount},
  };
  for (const Case& c : cases) EXPECT_EQ(BarCodeFocus(c.side, c.index), c.focus) << c.index;
}

// ---- The merge, on the bill editing service ----

class BarCodeMergeTest : public BarCodeEntryTest {
 public:
  // Scans the code into the bill: the proposal with the price and room given, confirmed.
  void Scan(TOpenBill& bill, const QString& code, double price, qint64 room = 0) {
    TBarCodeProposal p = ProposeBarCodeLine(bill, BarCodeLookup(bill.Side(), code), 1);
    p.line.unitPrice = price;
    if (room != 0) {
      p.line.storageId = int(room);
      p.line.storageName.clear();  // the bill looks it up
    }
    ASSERT_TRUE(ConfirmBarCodeLine(bill, p.line));
  }

  // "goods/room amount@price deliver" per line of the editor.
  static QStringList Lines(const TBillEditor& bill) {
    QStringList lines;
    for (const TBillEditLine& line : bill.Lines())
      lines << QStringLiteral("%1/%2 %3@%4 %5")
                   .arg(line.goodsName, line.storageName)
                   .arg(line.amount)
                   .arg(line.unitPrice)
                   .arg(line.deliverPrice.isNull() ? QStringLiteral("-") : line.deliverPrice.toString());
    return lines;
  }

  TBillService* Bills() const { return db_.Module()->Bills(); }
};

TEST_F(BarCodeMergeTest, SameGoodsAndRoomScannedTwiceMakeOneLineAtTheFirstPrice) {
  for (TBillEditMode mode : {TBillEditMode::Add, TBillEditMode::Edit}) {
    SCOPED_TRACE(BillEditModeText(mode).toStdString());
    TBillEditor bill(ShipmentSide(), Bills());
    if (mode == TBillEditMode::Add) {
      bill.StartNew(shkSale);
    } else {
      bill.Open(shkSale, fx_.AddShipmentBill(shkSale, "2024-02-01", {}));
    }
    Scan(bill, "G1", 25);
    Scan(bill, "6901", 27);          // same goods, same room: added, price kept
    Scan(bill, "G1", 25, roomB_);    // another room: a line of its own
    // Only a new bill's appended line proposes its delivery price.
    const QString deliver = mode == TBillEditMode::Add ? "25" : "-";
    EXPECT_EQ(Lines(bill), (QStringList{"扳手/一号库 2@25 " + deliver, "扳手/二号库 1@25 " + deliver}));
    EXPECT_EQ(bill.CurrentLine(), 1);
    if (mode == TBillEditMode::Edit) {
      // Written at once.
      QSqlQuery rows = db_.Exec("SELECT StorageID, Amount, UnitPrice, DeliverPrice FROM ShipmentDetail "
                                "WHERE ShipmentBillID = ? ORDER BY DetailID",
                                {bill.BillID()});
      ASSERT_TRUE(rows.next());
      EXPECT_EQ(rows.value(0).toLongLong(), roomA_);
      EXPECT_EQ(rows.value(1).toDouble(), 2);
      EXPECT_EQ(rows.value(2).toDouble(), 25);
      EXPECT_TRUE(rows.value(3).isNull());
      ASSERT_TRUE(rows.next());
      EXPECT_EQ(rows.value(0).toLongLong(), roomB_);
      EXPECT_FALSE(rows.next());
    }
  }
}

TEST_F(BarCodeMergeTest, StockInPickerLineWithoutARoomIsNotMerged) {
  TBillEditor bill(StockSide(), Bills());
  bill.StartNew(sbkPurchase);
  bill.Header().SetValue("StorageID", roomA_);
  TBillLine picked;  // the picker gives no room
  picked.goodsId = int(wrench_);
  picked.amount = 3;
  bill.AppendLines({picked});
  Scan(bill, "G1", 10);
  Scan(bill, "G1", 11);
  EXPECT_EQ(Lines(bill), (QStringList{"扳手/ 3@0 -", "扳手/一号库 2@10 -"}));
}

}  // namespace
