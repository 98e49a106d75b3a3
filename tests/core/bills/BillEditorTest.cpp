// The bill editing service: checks, the first save, posting with its save, the lines of a stored
// bill written at once, and the totals rule.

#include <gtest/gtest.h>

#include <functional>

#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"

namespace {

// The clock time that appears in new bill codes (20240305) and as the stored ShipmentDate.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 30));

// Goods with 5 in room A (two lots) and none in room B; a customer, a provider and a department
// whose key equals the customer's.
class BillEditorTest : public ::testing::Test {
 public:
  // In room A: goods_ has lots of 3 at 10 and 2 at 12, and other_ has 9 at 4. The stock rows agree
  // with them: 5 at 10.8, which is (3 x 10 + 2 x 12) / 5, and 9 at 4. Existing partners and
  // departments are deleted, so the keys 7, 8, 9 and 3 are the only ones a typed name can find.
  BillEditorTest() : clock_(Now), fx_(db_) {
    TestDatabase::SignIn(1, 0);
    goods_ = fx_.AddGoods("电缆");
    other_ = fx_.AddGoods("插座");
    roomA_ = fx_.AddRoom("一号库");
    roomB_ = fx_.AddRoom("二号库");
    fx_.AddReceivedLot(goods_, roomA_, 3, 10, "2024-03-01");
    fx_.AddReceivedLot(goods_, roomA_, 2, 12, "2024-03-02");
    fx_.AddReceivedLot(other_, roomA_, 9, 4, "2024-03-02");
    fx_.AddStockRow(goods_, roomA_, 5, 10.8);
    fx_.AddStockRow(other_, roomA_, 9, 4);
    db_.Exec("DELETE FROM CustomerInfo");
    db_.Exec("DELETE FROM DeptInfo");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (7, '华联超市', 2, 1)");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (8, 'O''Brien', 2, 1)");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (9, '装配车间', 2, 1)");
    db_.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (3, '装配车间')");
    account_ = fx_.AddAccount("现金");
  }
  // Clears the posting hook, so the failing hook set in ExpectFailedPostChangesNothing cannot
  // reach another test.
  ~BillEditorTest() override { SetPostingHook({}); }

  // Only keys, amount and price are set. Names are left empty for the editor to fill in.
  TBillEditLine Line(qint64 goods, qint64 room, double amount, double price) const {
    TBillEditLine line;
    line.goodsId = int(goods);
    line.storageId = int(room);
    line.amount = amount;
    line.unitPrice = price;
    return line;
  }

  // A new sale to the customer with the given lines.
  void NewSale(TBillEditor& bill, const QVector<TBillEditLine>& lines, const QString& name = "华联超市") {
    bill.StartNew(shkSale);
    bill.SetTypedCounterpartName(name);
    bill.AppendEditLines(lines);
  }

  TBillService* Bills() const { return db_.Module()->Bills(); }

  TestDatabase db_;
  FixedClock clock_;
  TestIniFile ini_;
  MessageRecorder messages_;
  StockFixture fx_;
  qint64 goods_ = 0, other_ = 0, roomA_ = 0, roomB_ = 0, account_ = 0;
};

// One check of Save. lines is a function of the fixture because the goods and room keys exist only
// after the fixture is constructed.
struct CheckCase {
  const char* name;
  int kind;
  QString counterpart;
  std::function<QVector<TBillEditLine>(const BillEditorTest&)> lines;
  bool stockOption;     // ini ShipmentAmount
  // Compared with the lines' total, which is the amount due when there is no rebate.
  double realReceive;   // against the lines' total as amount due
  MsgAnswer answer;     // to the overpaid question
  bool passes;
  QString message;      // the one message shown
};

using BillEditorChecks = BillEditorTest;

TEST_F(BillEditorChecks, RefuseWithTheirMessageAndSaveNothing) {
  using L = QVector<TBillEditLine>;
  // 2 at 30 makes the amount due 60, so the cases with 61 received are overpaid by 1.
  const auto oneLine = [](const BillEditorTest& t) {
    return L{t.Line(t.goods_, t.roomA_, 2, 30)};
  };
  const QString overpaid = QString::fromUtf8("实收款大于了应收款，请确认是否继续保存？");
  const QString overStock = QString::fromUtf8("出库数量大于了库存数量!");
  const std::vector<CheckCase> cases = {
      {"empty name, sale", shkSale, "", oneLine, false, 0, MsgAnswer::Yes, false, "请输入客户名称"},
      {"empty name, purchase return", shkPurchaseReturn, "", oneLine, false, 0, MsgAnswer::Yes, false,
       "请输入供货商"},
      {"empty name, requisition", shkRequisition, " ", oneLine, false, 0, MsgAnswer::Yes, false, "请输入生产部门"},
      {"empty name, lend out", shkLendOut, "", oneLine, false, 0, MsgAnswer::Yes, false, "请输入对方单位"},
      {"no lines", shkSale, "华联超市", [](const BillEditorTest&) { return L{}; }, false, 0, MsgAnswer::Yes, false,
       "请输入出库商品"},
      {"line without room", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         // Room 0 means the second line has no room.
         return L{t.Line(t.goods_, t.roomA_, 1, 30), t.Line(t.other_, 0, 1, 5)};
       },
       false, 0, MsgAnswer::Yes, false, "有商品没有选择出货仓库,请选择!"},
      {"over stock, option on", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         // 6 is more than the 5 on hand. It is refused only while the ShipmentAmount option is on.
         return L{t.Line(t.goods_, t.roomA_, 6, 30)};
       },
       true, 0, MsgAnswer::Yes, false, overStock},
      {"over stock, option off", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         return L{t.Line(t.goods_, t.roomA_, 6, 30)};
       },
       false, 0, MsgAnswer::Yes, true, ""},
      {"two lines of one pair each within stock", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         // Two lines of 3 for the same goods and room, 6 in all, pass with the option on. Each
         // line is compared with the stock on its own, not with their sum.
         return L{t.Line(t.goods_, t.roomA_, 3, 30), t.Line(t.goods_, t.roomA_, 3, 30)};
       },
       true, 0, MsgAnswer::Yes, true, ""},
      {"exactly the stock", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         // Exactly the stock on hand passes; only a line above it is refused.
         return L{t.Line(t.goods_, t.roomA_, 5, 30)};
       },
       true, 0, MsgAnswer::Yes, true, ""},
      {"room without lots, option on", shkSale, "华联超市",
       [](const BillEditorTest& t) {
         // other_ is within stock in room A, but room B has no lots of goods_, which counts as
         // over stock.
         return L{t.Line(t.other_, t.roomA_, 1, 5), t.Line(t.goods_, t.roomB_, 1, 30)};
       },
       true, 0, MsgAnswer::Yes, false, overStock},
      {"received more than due, No", shkSale, "华联超市", oneLine, false, 61, MsgAnswer::No, false, overpaid},
      {"received more than due, Yes", shkSale, "华联超市", oneLine, false, 61, MsgAnswer::Yes, true, overpaid},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    IniWrite(IniKeys::ShipmentAmount.section, IniKeys::ShipmentAmount.key, c.stockOption ? "1" : "0");
    messages_.Clear();
    // An answer is queued only when something is received, because only the overpaid question asks
    // for one.
    if (c.realReceive > 0) messages_.QueueAnswer(c.answer);  // only the question takes an answer
    TBillEditor bill(ShipmentSide(), Bills());
    bill.StartNew(c.kind);
    bill.SetTypedCounterpartName(c.counterpart);
    bill.AppendEditLines(c.lines(*this));
    bill.SetHeaderValue("RealReceive", c.realReceive);
    bill.SetHeaderValue("AccountID", account_);
    // Taken before the save, so a passing check must add exactly one bill row and a refused one
    // none.
    const qint64 before = db_.Count("ShipmentBill");

    // Save(false) shows no success message, so the expected list holds only the check's own
    // message. The first-save test, using Save(true), gets the success message.
    EXPECT_EQ(bill.Save(false), c.passes);
    QStringList expected;
    if (!c.message.isEmpty()) expected << c.message;
    EXPECT_EQ(messages_.Texts(), expected);
    EXPECT_EQ(db_.Count("ShipmentBill"), before + (c.passes ? 1 : 0));
    // Only a successful save switches the editor to Edit; a refused one stays in Add.
    EXPECT_EQ(bill.Mode(), c.passes ? TBillEditMode::Edit : TBillEditMode::Add);
  }
}

TEST_F(BillEditorTest, FirstSaveWritesHeaderAndLinesAndSwitchesToEdit) {
  TBillEditor bill(ShipmentSide(), Bills());
  NewSale(bill, {Line(goods_, roomA_, 2, 30), Line(other_, roomA_, 4, 5)});
  const QString code = bill.Header().Value("ShipmentBillCode").toString();
  // The new code is built from the kind (02, matching ShipmentTypeID 2 of shkSale), the clock's
  // date and the sequence number 000001.
  EXPECT_EQ(code, "CK-02-20240305-000001");
  ASSERT_TRUE(bill.Save(true));
  EXPECT_EQ(messages_.Texts(), QStringList("保存成功"));
  EXPECT_EQ(bill.Mode(), TBillEditMode::Edit);
  ASSERT_GT(bill.BillID(), 0);
  const qint64 id = bill.BillID();
  // OriginalPrice and ShouldReceive are both 80 = 2 x 30 + 4 x 5. CustomerID 7 comes from the
  // typed name, and IsSent is 0 because the bill is only saved.
  EXPECT_EQ(db_.Scalar("SELECT ShipmentBillCode || '|' || ShipmentTypeID || '|' || ShipmentDate || '|' || "
                       "CustomerID || '|' || IsSent || '|' || OriginalPrice || '|' || ShouldReceive "
                       "FROM ShipmentBill WHERE ShipmentBillID = ?",
                       {id})
                .toString(),
            code + "|2|2024-03-05|7|0|80.0|80.0");
  EXPECT_EQ(db_.Scalar("SELECT group_concat(GoodsID || ':' || StorageID || ':' || Amount || ':' || UnitPrice, ' ') "
                       "FROM (SELECT * FROM ShipmentDetail WHERE ShipmentBillID = ? ORDER BY DetailID)",
                       {id})
                .toString(),
            QString("%1:%2:2.0:30.0 %3:%2:4.0:5.0").arg(goods_).arg(roomA_).arg(other_));
  // The lines now carry their rows' keys: a change is written at once.
  TBillEditLine changed = bill.Lines()[1];
  changed.amount = 6;
  bill.UpdateLine(1, changed);
  // The row is found through the line's lineKey and updated in place: it shows 6 and the row count
  // stays 2.
  EXPECT_EQ(db_.Scalar("SELECT Amount FROM ShipmentDetail WHERE DetailID = ?", {bill.Lines()[1].lineKey}).toDouble(), 6);
  EXPECT_EQ(db_.Count("ShipmentDetail"), 2);
}

TEST_F(BillEditorTest, TypedNamesFindTheirCounterpart) {
  struct NameCase {
    int kind;
    QString name;
    QVariant customerId;
  };
  // A part of a name, or a name built to alter the statement, finds no partner and stores a NULL
  // key. A quote inside the name is matched as an ordinary character. On a requisition the name is
  // looked up among departments.
  const std::vector<NameCase> cases = {
      {shkSale, "华联超市", 7},
      {shkSale, "华联", QVariant()},
      {shkSale, "O'Brien", 8},
      {shkSale, "x' OR '1'='1", QVariant()},
      {shkRequisition, "装配车间", 3},  // the department, not the partner of that name
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    TBillEditor bill(ShipmentSide(), Bills());
    bill.StartNew(c.kind);
    bill.SetTypedCounterpartName(c.name);
    bill.AppendEditLines({Line(goods_, roomA_, 1, 30)});
    ASSERT_TRUE(bill.Save(false));
    const QVariant stored = db_.Scalar("SELECT CustomerID FROM ShipmentBill WHERE ShipmentBillID = ?", {bill.BillID()});
    EXPECT_EQ(stored.isNull(), c.customerId.isNull());
    if (!c.customerId.isNull()) {
      EXPECT_EQ(stored.toInt(), c.customerId.toInt());
    }
    // The typed text is stored as the name unchanged, whether or not a key was found.
    EXPECT_EQ(db_.Scalar("SELECT CustomerName FROM ShipmentBill WHERE ShipmentBillID = ?", {bill.BillID()}).toString(),
              c.name);
  }
}

TEST_F(BillEditorTest, PostWithoutSavingSavesAndPosts) {
  TBillEditor bill(ShipmentSide(), Bills());
  NewSale(bill, {Line(goods_, roomA_, 4, 30)});
  // Post(true) asks for confirmation, saves the new bill and posts it, each step showing its
  // message.
  ASSERT_TRUE(bill.Post(true));
  EXPECT_EQ(messages_.Texts(), QStringList({"您确信出库吗?", "出库成功"}));
  EXPECT_EQ(bill.Mode(), TBillEditMode::Edit);
  EXPECT_TRUE(bill.IsPosted());
  EXPECT_EQ(Bills()->ShipmentBillState(bill.BillID()), TBillState::Posted);
  // First in, first out: 3 at 10 and 1 at 12.
  EXPECT_EQ(fx_.Retains(goods_, roomA_), (std::vector<double>{0, 1}));
  // The line's cost is (3 x 10 + 1 x 12) / 4 = 42 / 4 = 10.5.
  EXPECT_EQ(fx_.LineCosts(bill.BillID()), (std::vector<QVariant>{10.5}));
  // A posted bill keeps its quantities, but its delivery columns are still written.
  TBillEditLine line = bill.Lines()[0];
  line.amount = 1;
  // Changing a posted line's quantity throws, and nothing is written.
  EXPECT_THROW(bill.UpdateLine(0, line), VarloError);
  line = bill.Lines()[0];
  // Delivery price and title can still be changed on a posted line; the stored amount stays 4.
  line.deliverPrice = 3.5;
  line.title = "工程A";
  bill.UpdateLine(0, line);
  EXPECT_EQ(db_.Scalar("SELECT DeliverPrice || '|' || Title || '|' || Amount FROM ShipmentDetail").toString(),
            "3.5|工程A|4.0");
  // A posted bill allows no deleted and no appended lines.
  EXPECT_THROW(bill.DeleteLine(0), VarloError);
  EXPECT_THROW(bill.AppendEditLines({Line(goods_, roomA_, 1, 1)}), VarloError);
}

TEST_F(BillEditorTest, PostNotConfirmedDoesNothing) {
  TBillEditor bill(ShipmentSide(), Bills());
  NewSale(bill, {Line(goods_, roomA_, 4, 30)});
  // Answering No to the confirmation leaves the bill unsaved and the editor in Add mode.
  messages_.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(bill.Post(true));
  EXPECT_EQ(db_.Count("ShipmentBill"), 0);
  EXPECT_EQ(bill.Mode(), TBillEditMode::Add);
}

// A post that fails inside the posting: nothing of the save or the posting is stored, the one
// message is the service's, and the editor keeps its mode, lines and unsaved header edit.
void ExpectFailedPostChangesNothing(BillEditorTest& t, bool savedFirst) {
  TBillEditor bill(ShipmentSide(), t.Bills());
  t.NewSale(bill, {t.Line(t.goods_, t.roomA_, 2, 30), t.Line(t.other_, t.roomA_, 1, 5)});
  if (savedFirst) {
    ASSERT_TRUE(bill.Save(false));
  }
  // The snapshot is taken before the Remark edit, which is never saved because the post fails.
  const QString before = t.fx_.Dump(StockFixture::PostingTables() + QStringList{"ShipmentBill", "ShipmentDetail"});
  bill.SetHeaderValue("Remark", "改过");
  t.messages_.Clear();
  // The hook throws only once the money has been posted, so the stock consumption, the money and
  // the save all have to be rolled back together.
  SetPostingHook([](TPostingStage stage, qint64) {
    if (stage == TPostingStage::MoneyPosted) throw VarloError(QStringLiteral("磁盘已满"));
  });
  EXPECT_FALSE(RunGuarded([&] { bill.Post(true); }));
  // The hook is cleared right after the failure, so the repost below goes through.
  SetPostingHook({});

  // The failure message is the side's failure line, a newline, and the text that was thrown.
  EXPECT_EQ(t.messages_.Texts(), QStringList({"您确信出库吗?", "出库失败!\n磁盘已满"}));
  EXPECT_EQ(t.fx_.Dump(StockFixture::PostingTables() + QStringList{"ShipmentBill", "ShipmentDetail"}), before);
  // A bill saved before the post keeps its header and two lines; a new one leaves no rows at all.
  EXPECT_EQ(t.db_.Count("ShipmentBill"), savedFirst ? 1 : 0);
  EXPECT_EQ(t.db_.Count("ShipmentDetail"), savedFirst ? 2 : 0);
  EXPECT_FALSE(bill.IsPosted());
  EXPECT_EQ(bill.LineCount(), 2);
  EXPECT_EQ(bill.Mode(), savedFirst ? TBillEditMode::Edit : TBillEditMode::Add);
  EXPECT_EQ(bill.Header().Value("Remark").toString(), "改过");

  // Posted again, it goes through.
  t.messages_.Clear();
  ASSERT_TRUE(bill.Post(true));
  EXPECT_EQ(t.messages_.Texts(), QStringList({"您确信出库吗?", "出库成功"}));
  EXPECT_TRUE(bill.IsPosted());
  // Reposted, only the 2 of this bill leave room A: 5 - 2 = 3.
  EXPECT_EQ(t.fx_.OnHand(t.goods_, t.roomA_), 3);
}

TEST_F(BillEditorTest, AFailedPostOfANewBillStoresNothing) { ExpectFailedPostChangesNothing(*this, false); }
TEST_F(BillEditorTest, AFailedPostOfASavedBillLeavesItUnposted) { ExpectFailedPostChangesNothing(*this, true); }

TEST_F(BillEditorTest, ABillWhosePostingWasTakenBackPostsThroughTheRecalculation) {
  TBillEditor first(ShipmentSide(), Bills());
  NewSale(first, {Line(goods_, roomA_, 4, 30)});
  ASSERT_TRUE(first.Post(false));
  // Taking the posting back returns the 4 to room A.
  ASSERT_NO_THROW(Bills()->CancelStockOut(first.BillID()));
  EXPECT_EQ(fx_.OnHand(goods_, roomA_), 5);

  TBillEditor bill(ShipmentSide(), Bills());
  bill.Open(shkSale, first.BillID());
  // The reopened bill is in the cancelled state, and the editor treats it as not posted.
  EXPECT_EQ(Bills()->ShipmentBillState(bill.BillID()), TBillState::Cancelled);
  EXPECT_FALSE(bill.IsPosted());
  messages_.Clear();
  ASSERT_TRUE(bill.Post(true));
  EXPECT_EQ(messages_.Texts(), QStringList({"您确信出库吗?", "出库成功"}));
  EXPECT_TRUE(bill.IsPosted());
  EXPECT_EQ(db_.Scalar("SELECT IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?", {bill.BillID()}).toInt(), 0);
  // 5 - 4 = 1: the posting was rebuilt once, not added to the earlier consumption.
  EXPECT_EQ(fx_.OnHand(goods_, roomA_), 1);  // consumed once, not twice
}

TEST_F(BillEditorTest, SaveAndNewStartsAnEmptyBillOfTheSameKind) {
  db_.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES ('现金', '2024-01-01', 0, 0, 0)");
  TBillEditor bill(ShipmentSide(), Bills());
  NewSale(bill, {Line(goods_, roomA_, 1, 30)});
  bill.SetHeaderValue("AccountID", 1);
  ASSERT_TRUE(bill.Save(false));
  const QString first = bill.Header().Value("ShipmentBillCode").toString();
  // StartNext keeps the kind but clears the key, the lines, the account and the partner name, and
  // draws a new code with the same prefix.
  bill.StartNext();
  EXPECT_EQ(bill.Mode(), TBillEditMode::Add);
  EXPECT_EQ(bill.BillID(), 0);
  EXPECT_EQ(bill.LineCount(), 0);
  EXPECT_EQ(bill.Kind(), shkSale);
  EXPECT_EQ(bill.Header().Value("AccountID").toInt(), 0);
  EXPECT_TRUE(bill.Header().Value("CustomerName").toString().isEmpty());
  const QString next = bill.Header().Value("ShipmentBillCode").toString();
  EXPECT_NE(next, first);
  EXPECT_TRUE(next.startsWith("CK-02-20240305-"));
}

TEST_F(BillEditorTest, LinesOfAStoredBillAreWrittenAtOnce) {
  TBillEditor bill(ShipmentSide(), Bills());
  NewSale(bill, {Line(goods_, roomA_, 1, 30), Line(other_, roomA_, 2, 5)});
  ASSERT_TRUE(bill.Save(false));
  const qint64 id = bill.BillID();

  // On a stored bill, deleting a line removes its row at once, without a save.
  bill.DeleteLine(0);
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM ShipmentDetail WHERE ShipmentBillID = ?", {id}).toInt(), 1);
  EXPECT_EQ(bill.LineCount(), 1);

  // A picker's lines and a line dialog's change, through the open-bill interface.
  TOpenBill& open = bill;
  // The picked line carries no names; the bill fills in goods and room names from the keys, as the
  // two checks below show.
  TBillLine picked;
  picked.goodsId = int(goods_);
  picked.storageId = int(roomA_);
  picked.amount = 2;
  picked.unitPrice = 28;
  open.AppendLines({picked});
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM ShipmentDetail WHERE ShipmentBillID = ?", {id}).toInt(), 2);
  EXPECT_EQ(bill.Lines().last().goodsName, "电缆");
  EXPECT_EQ(bill.Lines().last().storageName, "一号库");
  TBillLine lent;
  // LendCurrentLine hands out a copy of the current line, here the one just appended. ReturnLine
  // writes the changed copy back to the row with that lineKey.
  ASSERT_TRUE(open.LendCurrentLine(&lent));
  EXPECT_EQ(lent.goodsId, goods_);
  lent.unitPrice = 25;
  open.ReturnLine(lent);
  EXPECT_EQ(db_.Scalar("SELECT UnitPrice FROM ShipmentDetail WHERE DetailID = ?", {lent.lineKey}).toDouble(), 25);
  // The totals follow: 2 x 5 + 2 x 25, stored with the line.
  EXPECT_DOUBLE_EQ(bill.Header().Value("OriginalPrice").toDouble(), 60);
  // The new total is written to the stored header with the line, before any save.
  EXPECT_EQ(db_.Scalar("SELECT OriginalPrice FROM ShipmentBill WHERE ShipmentBillID = ?", {id}).toDouble(), 60);
  ASSERT_TRUE(bill.Save(false));
  // ShouldReceive follows the lines total of 60, since the bill has no rebate.
  EXPECT_EQ(db_.Scalar("SELECT ShouldReceive FROM ShipmentBill WHERE ShipmentBillID = ?", {id}).toDouble(), 60);

  // Reopened, the bill shows the same lines.
  TBillEditor again(ShipmentSide(), Bills());
  again.Open(shkSale, id);
  ASSERT_EQ(again.LineCount(), 2);
  EXPECT_EQ(again.Lines()[1].unitPrice, 25);
  EXPECT_EQ(again.Lines()[0].storageName, "一号库");
}

TEST(BillTotalsRule, FollowsTheLinesAndTheDiscount) {
  struct TotalsCase {
    const char* name;
    double linesTotal;
    TBillTotals current;
    QVariant rebate;
    TBillTotals expected;
  };
  // If the amount due equalled the old total and there is no rebate (null, 0 or 100), the due
  // follows the new total; a due that differs from it stays as set by hand. With a rebate r the
  // due is total x r / 100, for example 200 x 90 / 100 = 180. Results are rounded to four
  // decimals: 10.00004 becomes 10, and 10 x 33.3 / 100 becomes 3.33.
  const std::vector<TotalsCase> cases = {
      {"first line, no discount", 100, {0, 0}, QVariant(), {100, 100}},
      {"line added, no discount", 250, {100, 100}, QVariant(), {250, 250}},
      {"hand-set amount due stays", 250, {100, 80}, QVariant(), {250, 80}},
      {"discount 90, line added", 200, {100, 90}, 90, {200, 180}},
      {"discount 90, line removed", 50, {200, 180}, 90, {50, 45}},
      {"discount 90 after every line was removed", 100, {0, 0}, 90, {100, 90}},
      {"rebate 100 is no discount", 120, {100, 100}, 100, {120, 120}},
      {"rebate 0 is no discount", 120, {100, 100}, 0, {120, 120}},
      {"rounded to four decimals", 10.00004, {0, 0}, 33.3, {10, 3.33}},
  };
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TBillTotals got = BillTotalsRule(TBillSide::StockOut, c.linesTotal, c.current, c.rebate);
    EXPECT_DOUBLE_EQ(got.originalPrice, c.expected.originalPrice);
    EXPECT_DOUBLE_EQ(got.due, c.expected.due);
  }
  // On the stock-in side the rebate and the current due are ignored: the due is the lines total,
  // 75.
  EXPECT_DOUBLE_EQ(BillTotalsRule(TBillSide::StockIn, 75, {0, 10}, 90).due, 75);
}

TEST_F(BillEditorTest, TheEditorsTotalsFollowAddedAndRemovedLines) {
  TBillEditor bill(ShipmentSide(), Bills());
  // 100 due without a rebate. A rebate of 90 makes it 90; adding 2 x 50 gives a total of 200 and a
  // due of 180; deleting the first line gives 100 and 90.
  NewSale(bill, {Line(goods_, roomA_, 1, 100)});
  EXPECT_DOUBLE_EQ(bill.Header().Value("ShouldReceive").toDouble(), 100);
  bill.SetHeaderValue("Rebate", 90);
  EXPECT_DOUBLE_EQ(bill.Header().Value("ShouldReceive").toDouble(), 90);
  bill.AppendEditLines({Line(other_, roomA_, 2, 50)});
  EXPECT_DOUBLE_EQ(bill.Header().Value("OriginalPrice").toDouble(), 200);
  EXPECT_DOUBLE_EQ(bill.Header().Value("ShouldReceive").toDouble(), 180);
  bill.DeleteLine(0);
  EXPECT_DOUBLE_EQ(bill.Header().Value("OriginalPrice").toDouble(), 100);
  EXPECT_DOUBLE_EQ(bill.Header().Value("ShouldReceive").toDouble(), 90);
}

TEST_F(BillEditorTest, StockInSideSavesAndPostsItsBill) {
  // CustomerKind 1 is the one the stock-in side accepts as a supplier here.
  db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (20, '供应商', 1, 1)");
  TBillEditor bill(StockSide(), Bills());
  bill.StartNew(sbkPurchase);
  EXPECT_TRUE(bill.Header().Value("StockBillCode").toString().startsWith("RK-01-20240305-"));
  bill.AppendEditLines({Line(goods_, roomB_, 4, 9)});
  // The checks run in order: first the missing supplier, then the missing receiving room, one
  // message each.
  EXPECT_FALSE(bill.Save(false));
  EXPECT_EQ(messages_.Texts(), QStringList("请选择供货商"));
  bill.SetCounterpart(20, "供应商");
  messages_.Clear();
  EXPECT_FALSE(bill.Save(false));
  EXPECT_EQ(messages_.Texts(), QStringList("请选择收货仓库"));
  // One header room: every line is stored there.
  bill.SetHeaderValue("StorageID", int(roomA_));
  messages_.Clear();
  ASSERT_TRUE(bill.Post(true));
  EXPECT_EQ(messages_.Texts(), QStringList({"您确信入库吗?数据入库后将不能再修改", "入库成功"}));
  // The line was entered for room B, yet it is stored in the header's room A.
  EXPECT_EQ(db_.Scalar("SELECT StorageID FROM StockDetail WHERE StockBillID = ?", {bill.BillID()}).toInt(), roomA_);
  // ShouldPay is 4 x 9 = 36.
  EXPECT_EQ(db_.Scalar("SELECT ShouldPay FROM StockBill WHERE StockBillID = ?", {bill.BillID()}).toDouble(), 36);
  // Room A held 5 of goods_, and the 4 received make 9.
  EXPECT_EQ(fx_.OnHand(goods_, roomA_), 9);
  EXPECT_TRUE(bill.IsPosted());
}

}  // namespace
