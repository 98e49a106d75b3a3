// Money paid or received at once goes through an account: a bill whose 实付/实收 is not 0 without
// 付款帐户/收款帐户 is refused by the editor's save and post, and a stored one by the posting from
// the list, with nothing written; every accepted bill keeps the journal's running total equal to
// the accounts.

#include <gtest/gtest.h>

#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/money/AccountManage.h"
#include "core/shell/DataModule.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(9, 30));

enum class AccountChoice { None, Zero, Cash };

struct MoneyCase {
  TBillSide side;
  double paid;
  AccountChoice account;
};

QString Describe(const MoneyCase& c) {
  static const char* const accounts[] = {"no account", "account 0", "cash account"};
  return QStringLiteral("%1, paid %2, %3")
      .arg(c.side == TBillSide::StockOut ? "stock-out" : "stock-in")
      .arg(c.paid)
      .arg(accounts[int(c.account)]);
}

// 电缆 with 100 in stock, a customer, a provider and a cash account opened with 5000.
class MoneyWithoutAccount : public ::testing::Test {
 protected:
  MoneyWithoutAccount() : clock_(Now), fx_(db_) {
    TestDatabase::SignIn(1, 0);
    room_ = fx_.AddRoom("一号库");
    goods_ = fx_.AddGoods("电缆");
    fx_.AddReceivedLot(goods_, room_, 100, 6, "2024-03-01");
    fx_.AddStockRow(goods_, room_, 100, 6);
    db_.Exec("DELETE FROM CustomerInfo");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '华联超市', 2, 1), "
             "(20, '供应商', 1, 1)");
    AccountEntry cash;
    cash.name = QStringLiteral("现金");
    cash.startDate = QDate(2024, 1, 1);
    cash.money = 5000;
    EXPECT_NO_THROW(RefusalText([&] { SaveAccount(*db_.Module()->Ledger(), cash); }));
    cash_ = cash.id;
    EXPECT_GT(cash_, 0);
  }

  static QVariant AccountValue(const MoneyCase& c, qint64 cash) {
    switch (c.account) {
      case AccountChoice::None: return {};
      case AccountChoice::Zero: return 0;
      case AccountChoice::Cash: return cash;
    }
    return {};
  }
  static bool Refused(const MoneyCase& c) { return c.paid != 0 && c.account != AccountChoice::Cash; }
  static QString NoAccountText(const MoneyCase& c) {
    return QString::fromUtf8(c.side == TBillSide::StockOut ? StockOutNoAccountMessage : StockInNoAccountMessage);
  }

  // A new bill in its editor: one line of 1200, the money and the account of the case.
  void FillNew(TBillEditor& bill, const MoneyCase& c) const {
    const bool out = c.side == TBillSide::StockOut;
    bill.StartNew(out ? int(shkSale) : int(sbkPurchase));
    if (out) {
      bill.SetTypedCounterpartName("华联超市");
    } else {
      bill.SetCounterpart(20, "供应商");
      bill.SetHeaderValue("StorageID", int(room_));
    }
    TBillEditLine line;
    line.goodsId = int(goods_);
    line.storageId = int(room_);
    line.amount = 10;
    line.unitPrice = 120;
    bill.AppendEditLines({line});
    bill.SetHeaderValue(out ? "RealReceive" : "RealPay", c.paid);
    if (c.account != AccountChoice::None) bill.SetHeaderValue("AccountID", AccountValue(c, cash_));
  }

  // The journal's last running total is the sum of the accounts, every account's balance its own
  // last running value, and no journal row is without an account.
  void ExpectBalancesAgree() const {
    const double journal =
        db_.Scalar("SELECT TotalBalance FROM Balance ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1").toDouble();
    EXPECT_NEAR(journal, db_.Scalar("SELECT SUM(Balance) FROM Account").toDouble(), 1e-9);
    EXPECT_NEAR(db_.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {cash_}).toDouble(),
                db_.Scalar("SELECT AccountBalance FROM Balance WHERE AccountID = ? ORDER BY BalanceDate DESC, "
                           "BalanceID DESC LIMIT 1",
                           {cash_})
                    .toDouble(),
                1e-9);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM Balance WHERE IFNULL(AccountID, 0) <= 0").toInt(), 0);
  }

  QByteArray Bytes() const { return ReadFileBytes(db_.Path()); }

  std::vector<MoneyCase> Cases() const {
    std::vector<MoneyCase> cases;
    for (const TBillSide side : {TBillSide::StockOut, TBillSide::StockIn})
      for (const double paid : {0.0, 1000.0, -20.0})
        for (const AccountChoice account : {AccountChoice::None, AccountChoice::Zero, AccountChoice::Cash})
          cases.push_back({side, paid, account});
    return cases;
  }

  TestDatabase db_;
  FixedClock clock_;
  MessageRecorder messages_;
  StockFixture fx_;
  qint64 room_ = 0, goods_ = 0;
  int cash_ = 0;
};

}  // namespace

TEST_F(MoneyWithoutAccount, TheEditorRefusesToSaveOrPostAndWritesNothing) {
  for (const MoneyCase& c : Cases()) {
    SCOPED_TRACE(Describe(c).toStdString());
    const bool out = c.side == TBillSide::StockOut;
    TBillEditor bill(out ? ShipmentSide() : StockSide(), db_.Module()->Bills());
    FillNew(bill, c);
    const QByteArray before = Bytes();
    messages_.Clear();
    if (Refused(c)) {
      EXPECT_FALSE(bill.Save(true));
      EXPECT_EQ(messages_.Texts(), QStringList(NoAccountText(c)));
      messages_.Clear();
      EXPECT_FALSE(bill.Post(true));
      QStringList expected;
      if (out) expected << QStringLiteral("您确信出库吗?");  // the stock-out side asks before its checks
      expected << NoAccountText(c);
      EXPECT_EQ(messages_.Texts(), expected);
      EXPECT_EQ(Bytes(), before);
      EXPECT_EQ(bill.Mode(), TBillEditMode::Add);
    } else {
      EXPECT_TRUE(bill.Post(true)) << messages_.Texts().join('\n').toStdString();
      EXPECT_TRUE(bill.IsPosted());
      ExpectBalancesAgree();
    }
  }
}

TEST_F(MoneyWithoutAccount, APostingFromTheListRefusesAStoredBillWithoutAccountAndWritesNothing) {
  for (const MoneyCase& c : Cases()) {
    SCOPED_TRACE(Describe(c).toStdString());
    const bool out = c.side == TBillSide::StockOut;
    // Stored as an older program stored it.
    const qint64 id = out ? fx_.AddShipmentBill(shkSale, "2024-03-05", {{goods_, room_, 10, 120}}, c.paid)
                          : fx_.AddStockBill(sbkPurchase, "2024-03-05", {{goods_, room_, 10, 120}}, c.paid);
    db_.Exec(out ? "UPDATE ShipmentBill SET AccountID = ? WHERE ShipmentBillID = ?"
                 : "UPDATE StockBill SET ProviderID = 20, AccountID = ? WHERE StockBillID = ?",
             {AccountValue(c, cash_), id});
    const QByteArray before = Bytes();
    messages_.Clear();
    const bool posted =
        RunGuarded([&] { out ? db_.Module()->Bills()->PostStockOut(id) : db_.Module()->Bills()->PostStockIn(id); });
    if (Refused(c)) {
      EXPECT_FALSE(posted);
      EXPECT_EQ(messages_.Texts(MsgKind::Error),
                QStringList((out ? QStringLiteral("出库失败!\n") : QStringLiteral("入库失败!\n")) + NoAccountText(c)));
      EXPECT_EQ(Bytes(), before);
    } else {
      EXPECT_TRUE(posted) << messages_.Texts().join('\n').toStdString();
      ExpectBalancesAgree();
    }
  }
}

TEST(PaidWithoutAccountRule, MoneyNeedsAnAccountAboveZero) {
  EXPECT_FALSE(PaidWithoutAccount(QVariant(), QVariant()));
  EXPECT_FALSE(PaidWithoutAccount(0.00004, QVariant()));  // below the amount tolerance: nothing paid
  EXPECT_TRUE(PaidWithoutAccount(0.0001, QVariant()));
  EXPECT_TRUE(PaidWithoutAccount(-5, 0));
  EXPECT_TRUE(PaidWithoutAccount(5, -1));
  EXPECT_FALSE(PaidWithoutAccount(5, 3));
}
