// Money paid or received at once goes through an account: a bill of a kind that records money
// (purchases, sales and their returns) whose 实付/实收 is not 0 without 付款帐户/收款帐户 is refused
// by the editor's save and post, and a stored one by the posting from the list, with nothing
// written; a bill of any other kind records no money, so a stray paid figure passes; every accepted
// bill keeps the journal's running total equal to the accounts.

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
  int kind;
  double paid;
  AccountChoice account;
};

QString Describe(const MoneyCase& c) {
  static const char* const accounts[] = {"no account", "account 0", "cash account"};
  return QStringLiteral("%1 kind %2, paid %3, %4")
      .arg(c.side == TBillSide::StockOut ? "stock-out" : "stock-in")
      .arg(c.kind)
      .arg(c.paid)
      .arg(accounts[int(c.account)]);
}

// 电缆 with 1000 in stock, a customer, a provider, a related company, a department and a cash
// account opened with 5000.
class MoneyWithoutAccount : public ::testing::Test {
 protected:
  MoneyWithoutAccount() : clock_(Now), fx_(db_) {
    TestDatabase::SignIn(1, 0);
    room_ = fx_.AddRoom("一号库");
    goods_ = fx_.AddGoods("电缆");
    fx_.AddReceivedLot(goods_, room_, 1000, 6, "2024-03-01");
    fx_.AddStockRow(goods_, room_, 1000, 6);
    db_.Exec("DELETE FROM CustomerInfo");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '华联超市', 2, 1), "
             "(20, '供应商', 1, 1), (30, '协作厂', 3, 1)");
    db_.Exec("DELETE FROM DeptInfo");
    db_.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (40, '装配车间')");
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
  // Kinds 1 and 2 of either side record money.
  static bool Refused(const MoneyCase& c) {
    return c.kind <= 2 && c.paid != 0 && c.account != AccountChoice::Cash;
  }
  // The counterpart of the kind: its key and name.
  static std::pair<int, QString> Counterpart(const MoneyCase& c) {
    switch (BillKindInfo(c.side, c.kind).counterpart) {
      case TCounterpartSource::Providers: return {20, QStringLiteral("供应商")};
      case TCounterpartSource::Customers: return {1, QStringLiteral("华联超市")};
      case TCounterpartSource::RelatedCompanies: return {30, QStringLiteral("协作厂")};
      case TCounterpartSource::Departments: return {40, QStringLiteral("装配车间")};
    }
    return {};
  }
  static QString NoAccountText(const MoneyCase& c) {
    return QString::fromUtf8(c.side == TBillSide::StockOut ? StockOutNoAccountMessage : StockInNoAccountMessage);
  }

  // A new bill in its editor: one line of 1200, the money and the account of the case.
  void FillNew(TBillEditor& bill, const MoneyCase& c) const {
    const bool out = c.side == TBillSide::StockOut;
    bill.StartNew(c.kind);
    const auto [counterpartId, counterpartName] = Counterpart(c);
    if (out) {
      bill.SetTypedCounterpartName(counterpartName);
    } else {
      bill.SetCounterpart(counterpartId, counterpartName);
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

  // A posted bill has a receivable or payable only when its kind records money, and a journal row
  // only when it recorded money paid at once; the balances agree either way.
  void ExpectMoneyOfKind(const MoneyCase& c, qint64 billId) const {
    const bool out = c.side == TBillSide::StockOut;
    const bool money = c.kind <= 2;
    EXPECT_EQ(db_.Scalar(out ? "SELECT COUNT(*) FROM AccountReceivable WHERE ShipmentBillID = ?"
                             : "SELECT COUNT(*) FROM AccountPayable WHERE StockBillID = ?",
                         {billId})
                  .toInt(),
              money ? 1 : 0);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM Balance WHERE OperType = ? AND PriKey = ?", {out ? 2 : 1, billId}).toInt(),
              money && c.paid > 0 ? 1 : 0);
    ExpectBalancesAgree();
  }

  QByteArray Bytes() const { return ReadFileBytes(db_.Path()); }

  std::vector<MoneyCase> Cases() const {
    std::vector<MoneyCase> cases;
    for (const TBillSide side : {TBillSide::StockOut, TBillSide::StockIn})
      for (int kind = 1; kind <= LastBillKind(side); ++kind)
        for (const double paid : {0.0, 1000.0, -20.0})
          for (const AccountChoice account : {AccountChoice::None, AccountChoice::Zero, AccountChoice::Cash})
            cases.push_back({side, kind, paid, account});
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
      ExpectMoneyOfKind(c, bill.BillID());
    }
  }
}

TEST_F(MoneyWithoutAccount, APostingFromTheListRefusesAStoredBillWithoutAccountAndWritesNothing) {
  for (const MoneyCase& c : Cases()) {
    SCOPED_TRACE(Describe(c).toStdString());
    const bool out = c.side == TBillSide::StockOut;
    // Stored as an older program stored it.
    const qint64 id = out ? fx_.AddShipmentBill(c.kind, "2024-03-05", {{goods_, room_, 10, 120}}, c.paid)
                          : fx_.AddStockBill(c.kind, "2024-03-05", {{goods_, room_, 10, 120}}, c.paid);
    db_.Exec(out ? "UPDATE ShipmentBill SET CustomerID = ?, AccountID = ? WHERE ShipmentBillID = ?"
                 : "UPDATE StockBill SET ProviderID = ?, AccountID = ? WHERE StockBillID = ?",
             {Counterpart(c).first, AccountValue(c, cash_), id});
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
      ExpectMoneyOfKind(c, id);
    }
  }
}

TEST(PaidWithoutAccountRule, MoneyNeedsAnAccountAboveZero) {
  for (const TBillSide side : {TBillSide::StockOut, TBillSide::StockIn}) {
    EXPECT_FALSE(PaidWithoutAccount(side, 2, QVariant(), QVariant()));
    EXPECT_FALSE(PaidWithoutAccount(side, 2, 0.00004, QVariant()));  // below the amount tolerance: nothing paid
    EXPECT_TRUE(PaidWithoutAccount(side, 2, 0.0001, QVariant()));
    EXPECT_TRUE(PaidWithoutAccount(side, 1, -5, 0));
    EXPECT_TRUE(PaidWithoutAccount(side, 1, 5, -1));
    EXPECT_FALSE(PaidWithoutAccount(side, 1, 5, 3));
    // Kinds that record no money, and a kind no bill may carry (an older stored row), are not concerned.
    for (const int kind : {3, 5, 0, 7}) EXPECT_FALSE(PaidWithoutAccount(side, kind, 5, QVariant())) << kind;
  }
}
