// Receivables and payables: the list statement, the outstanding amount, the journal rows that
// belong to them, examination, deletes, the editors' saves and the registrations.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>
#include <vector>

#include "core/base/Common.h"
#include "core/money/Accounts.h"
#include "core/money/Ledger.h"
#include "core/money/ReceivablePayable.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

class Dues : public ::testing::Test {
 protected:
  // Each test gets a fresh database and a clock fixed at 2024-03-01 09:00. User 1 is signed in
  // under an administrator name, and cash and bank accounts open with 1000 and 5000. There is a
  // customer whose name holds a quote, and a supplier.
  Dues() : clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0))) {
    TestDatabase::SignIn(1, 0);
    // UserName ends up in the journal's Owner column. It is not a fixture member, so the
    // destructor clears it again.
    UserName = QStringLiteral("管理员");
    cash = AddAccount("现金", 1000);
    bank = AddAccount("银行", 5000);
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES ('O''Neil', 2)");
    customer = db.Scalar("SELECT last_insert_rowid()").toInt();
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES ('大华五金', 1)");
    provider = db.Scalar("SELECT last_insert_rowid()").toInt();
  }
  ~Dues() override { UserName.clear(); }

  TLedger& Ledger() { return *db.Module()->Ledger(); }

  // Adds an account with an opening journal row (no OperType). It then recomputes the running
  // total and the account balance from that day, so the stored balances start out consistent.
  int AddAccount(const QString& name, double money) {
    db.Exec("INSERT INTO Account (AccountName, StartDate, Money, IsDel) VALUES (?, '2024-01-01', ?, 0)", {name, money});
    const int id = db.Scalar("SELECT last_insert_rowid()").toInt();
    db.Exec("INSERT INTO Balance (Type, BalanceDate, Title, Money, AccountID) VALUES (1, '2024-01-01', '初始余额', ?, ?)",
            {money, id});
    Ledger().RecalcTotalBalance(QDate(2024, 1, 1));
    Ledger().RecalcAccountBalance(id, QDate(2024, 1, 1));
    return id;
  }

  // Builds a valid entry on either side, using the customer or the supplier and the cash account.
  // Tests clear one field to reach a single refusal.
  DueEntry Entry(DueSide side, const QVariant& should, const QVariant& real, const QVariant& oddment = QVariant()) {
    DueEntry e;
    e.happenDate = QDate(2024, 2, 1);
    e.moneyDate = QDate(2024, 2, 5);
    e.partnerId = side == DueSide::Receivable ? customer : provider;
    e.billNo = QStringLiteral("手工-1");
    e.should = should;
    e.real = real;
    e.oddment = oddment;
    e.accountId = cash;
    return e;
  }
  // Saves a new row, expecting no refusal, and returns the key that SaveDue writes back into the
  // entry.
  int AddDue(DueSide side, double should, double real, const QVariant& oddment = QVariant()) {
    DueEntry e = Entry(side, should, real, oddment);
    EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), side, e); }), QString());
    return e.id;
  }
  // Saves a registration built on NewDueReg's defaults, dated 2024-02-10 unless another date is
  // given. The default account is kept unless a positive one is passed. Returns the refusal text
  // (empty when saved) and reports the new key through regId.
  QString AddReg(DueSide side, int dueId, const QVariant& money, int* regId = nullptr, const QDate& date = QDate(2024, 2, 10),
                 int account = 0) {
    DueRegEntry r = NewDueReg(side, dueId);
    r.regDate = date;
    if (account > 0) r.accountId = account;
    r.money = money;
    const QString refusal = RefusalText([&] { SaveDueReg(Ledger(), side, r); });
    if (regId) *regId = r.regId;
    return refusal;
  }
  // DueSpec supplies the table and key column, so one helper reads either side's outstanding
  // amount.
  QVariant BalanceOf(DueSide side, int id) {
    const DueSideSpec& s = DueSpec(side);
    return db.Scalar(QStringLiteral("SELECT Balance FROM %1 WHERE %2 = ?").arg(s.table, s.keyColumn), {id});
  }
  // Counts journal rows of one operation type tied to a row through PriKey. The tests use 21 for a
  // receivable's first receipt, 2 for a posted shipment bill, and 11 and 12 for receipt and
  // payment registrations.
  qint64 JournalRows(int operType, qint64 priKey) {
    return db.Scalar("SELECT count(*) FROM Balance WHERE OperType = ? AND PriKey = ?", {operType, priKey}).toLongLong();
  }
  qint64 Count(const QString& sql, const QVariantList& values = {}) { return db.Scalar(sql, values).toLongLong(); }

  // The stored running balances equal a recomputation from the first day.
  void ExpectBalancesRecomputed() {
    // Formats every journal row's running balances and every account balance to four decimals, so
    // float noise beyond that does not count.
    auto snapshot = [this] {
      std::vector<QString> rows;
      QSqlQuery q = db.Exec("SELECT BalanceID, AccountBalance, TotalBalance FROM Balance ORDER BY BalanceID");
      while (q.next())
        rows.push_back(QStringLiteral("%1:%2:%3").arg(q.value(0).toString()).arg(q.value(1).toDouble(), 0, 'f', 4)
                           .arg(q.value(2).toDouble(), 0, 'f', 4));
      QSqlQuery a = db.Exec("SELECT AccountID, Balance FROM Account ORDER BY AccountID");
      while (a.next()) rows.push_back(QStringLiteral("A%1:%2").arg(a.value(0).toString()).arg(a.value(1).toDouble(), 0, 'f', 4));
      return rows;
    };
    const auto stored = snapshot();
    // Recomputing from 2000-01-01 starts before every row, so any save that left a stale balance
    // makes the second snapshot differ.
    Ledger().RecalcTotalBalance(QDate(2000, 1, 1));
    for (int account : {cash, bank}) Ledger().RecalcAccountBalance(account, QDate(2000, 1, 1));
    EXPECT_EQ(stored, snapshot());
  }

  TestDatabase db;
  FixedClock clock;
  int cash = 0;
  int bank = 0;
  int customer = 0;
  int provider = 0;
};

// ---- The list ----

TEST_F(Dues, ListHidesSettledRowsAndFiltersSafely) {
  // Rows: outstanding, settled, empty Balance, a binary residue, another customer's.
  const int open = AddDue(DueSide::Receivable, 100, 30);
  const int settled = AddDue(DueSide::Receivable, 50, 50);
  const int empty = AddDue(DueSide::Receivable, 80, 0);
  // A NULL Balance must be hidden by default, like a settled row.
  db.Exec("UPDATE AccountReceivable SET Balance = NULL WHERE ReceivableID = ?", {empty});
  const int residue = AddDue(DueSide::Receivable, 10, 0);
  // A residue of 0.00001 counts as settled and is hidden by default.
  db.Exec("UPDATE AccountReceivable SET Balance = 0.00001 WHERE ReceivableID = ?", {residue});
  db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES ('别家', 2)");
  DueEntry other = Entry(DueSide::Receivable, 70, 0);
  other.partnerId = db.Scalar("SELECT last_insert_rowid()").toInt();
  other.happenDate = QDate(2024, 2, 20);
  ASSERT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, other); }), QString());
  // A row dated with a time on the last day of the period.
  db.Exec("UPDATE AccountReceivable SET HappenDate = '2024-02-20 17:45:00' WHERE ReceivableID = ?", {other.id});

  // Runs the built statement with its bound values and collects the first column, the row key.
  auto listed = [this](const DueListFilter& filter) {
    const SqlStatement st = DueListStatement(DueSide::Receivable, filter);
    QSqlQuery q = db.Exec(st.sql, st.values);
    std::vector<int> ids;
    while (q.next()) ids.push_back(q.value(0).toInt());
    return ids;
  };
  struct Case {
    const char* name;
    DueListFilter filter;
    std::vector<int> expected;
  };
  // The default order is newest happen date first; rows sharing a date come in descending key
  // order, as the full list shows. The fifth filter field also shows settled rows. A quote and a %
  // in the name are matched literally, so the first finds the O'Neil row and the second finds
  // nothing. The end date 2024-02-20 still includes the row stamped 17:45 on that day.
  const std::vector<Case> cases = {
      {"default: outstanding only, newest first", {}, {other.id, open}},
      {"显示全部", {QDate(), QDate(), "", "", true}, {other.id, residue, empty, settled, open}},
      {"a quote in the name", {QDate(), QDate(), "O'Nei", "", false}, {open}},
      {"end date holds the day's times", {QDate(2024, 2, 15), QDate(2024, 2, 20), "", "", false}, {other.id}},
      {"period before", {QDate(), QDate(2024, 2, 19), "", "", false}, {open}},
      {"a pattern character is literal", {QDate(), QDate(), "%", "", false}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.filter), c.expected) << c.name;
}

TEST_F(Dues, GoodsFilterFindsRowsThroughTheBillLines) {
  db.Exec("INSERT INTO GoodsInfo (GoodsName) VALUES ('螺丝刀')");
  const int goods = db.Scalar("SELECT last_insert_rowid()").toInt();
  // On each side, a bill with one line of the goods is linked to one of two new rows. A fragment
  // from the middle of the goods name finds only that row, through the bill's lines.
  for (auto side : {DueSide::Receivable, DueSide::Payable}) {
    const DueSideSpec& s = DueSpec(side);
    db.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('B-1')").arg(s.billTable, s.billCodeColumn));
    const int bill = db.Scalar("SELECT last_insert_rowid()").toInt();
    db.Exec(QStringLiteral("INSERT INTO %1 (%2, GoodsID) VALUES (?, ?)").arg(s.detailTable, s.billColumn), {bill, goods});
    const int withGoods = AddDue(side, 10, 0);
    AddDue(side, 20, 0);
    db.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(s.table, s.billColumn, s.keyColumn), {bill, withGoods});
    const SqlStatement st = DueListStatement(side, {QDate(), QDate(), "", "丝刀", false});
    QSqlQuery q = db.Exec(st.sql, st.values);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), withGoods);
    EXPECT_FALSE(q.next());
  }
}

// ---- The editor ----

TEST_F(Dues, NewReceivableSavesTheRuleBalanceAndOneFirstReceipt) {
  // The preview is amount due minus received minus oddment: 100 - 30 - 5 = 65. With the received
  // amount empty there is no preview.
  EXPECT_EQ(PreviewDueBalance(100.0, 30.0, 5.0).toDouble(), 65.0);
  EXPECT_FALSE(PreviewDueBalance(100.0, QVariant(), 5.0).isValid());
  const int id = AddDue(DueSide::Receivable, 100, 30, 5.0);
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Receivable, id).toDouble(), 65);
  // The first receipt becomes one journal row of type 1 on the receipt date. It is owned by the
  // signed-in name and booked on the chosen account, which grows from 1000 to 1030.
  QSqlQuery q = db.Exec("SELECT Type, BalanceDate, Money, Title, BalanceTypeID, Owner, AccountID FROM Balance "
                        "WHERE OperType = 21 AND PriKey = ?", {id});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_EQ(q.value(1).toString(), "2024-02-05");
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 30);
  EXPECT_EQ(q.value(3).toString(), "实收帐款");
  EXPECT_EQ(q.value(4).toLongLong(), Ledger().GetBalanceTypeID("销售回款"));
  EXPECT_EQ(q.value(5).toString(), "管理员");
  EXPECT_EQ(q.value(6).toInt(), cash);
  EXPECT_FALSE(q.next());
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {cash}).toDouble(), 1030);
  ExpectBalancesRecomputed();

  // Nothing received still writes the row, with 0; a typed balance is kept; an empty one gets the rule.
  const int none = AddDue(DueSide::Receivable, 40, 0);
  // Nothing received still gives a row, with Money 0.
  EXPECT_EQ(db.Scalar("SELECT Money FROM Balance WHERE OperType = 21 AND PriKey = ?", {none}).toDouble(), 0.0);
  DueEntry typed = Entry(DueSide::Receivable, 100, 30);
  // A balance typed on a new row is stored as given, instead of the rule's 100 - 30 = 70.
  typed.balance = 12.5;
  ASSERT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, typed); }), QString());
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Receivable, typed.id).toDouble(), 12.5);
}

TEST_F(Dues, EditRecomputesFromTheRegistrationsAndMovesTheJournalRow) {
  // After 30 received at the start and registrations of 20 and 10, the balance is 100 - 30 - 5 -
  // 20 - 10 = 35.
  const int id = AddDue(DueSide::Receivable, 100, 30, 5.0);
  ASSERT_EQ(AddReg(DueSide::Receivable, id, 20.0), QString());
  ASSERT_EQ(AddReg(DueSide::Receivable, id, 10.0), QString());
  DueEntry e = LoadDue(DueSide::Receivable, id);
  e.balance = 999.0;  // whatever the box showed
  e.moneyDate = QDate(2024, 1, 15);  // earlier, to the other account
  e.accountId = bank;
  ASSERT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, e); }), QString());
  // The typed 999 is ignored on an edit; the balance comes from the registrations.
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Receivable, id).toDouble(), 35);
  // Moving the date and account rewrites the single first-receipt row instead of adding a second
  // one.
  EXPECT_EQ(JournalRows(21, id), 1);
  EXPECT_EQ(db.Scalar("SELECT AccountID FROM Balance WHERE OperType = 21 AND PriKey = ?", {id}).toInt(), bank);
  // The new date is before the old one, so the running balances from that earlier day on must have
  // been recomputed.
  ExpectBalancesRecomputed();
}

TEST_F(Dues, ChecksOfTheEditors) {
  struct Case {
    const char* missing;
    std::function<void(DueEntry&)> clear;
    const char* refusal;
  };
  const std::vector<Case> payable = {
      {"发生日期", [](DueEntry& e) { e.happenDate = QDate(); }, "请选择发生日期!"},
      {"付款日期", [](DueEntry& e) { e.moneyDate = QDate(); }, "请选择付款日期!"},
      {"供应商", [](DueEntry& e) { e.partnerId = 0; }, "请选择供应商名称!"},
      {"应付", [](DueEntry& e) { e.should = QVariant(); }, "请输入应付金额!"},
      {"实付", [](DueEntry& e) { e.real = QVariant(); }, "请输入实付金额!"},
      {"帐户", [](DueEntry& e) { e.accountId = 0; }, "请选择付款帐户!"},
  };
  // Each payable case clears one field of a valid entry and expects the refusal for that field's
  // box.
  for (const Case& c : payable) {
    DueEntry e = Entry(DueSide::Payable, 10.0, 0.0);
    c.clear(e);
    EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Payable, e); }), QString::fromUtf8(c.refusal)) << c.missing;
  }
  DueEntry all;  // everything empty: the first check speaks
  EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Payable, all); }), "请选择发生日期!");
  // The receivable editor checks only its receipt date, before anything is written.
  DueEntry r;
  r.moneyDate = QDate();
  EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, r); }), "请选择收款日期!");
  r.moneyDate = QDate(2024, 2, 2);
  EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, r); }), QString());
  // The refused payable saves wrote no row, while the receivable with only its receipt date set
  // was saved.
  EXPECT_EQ(Count("SELECT count(*) FROM AccountPayable"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM AccountReceivable"), 1);
}

// The first money of a row goes through an account: without one its journal row (21/22, or a
// posting's 1/2) would belong to no account and the journal's running total would part from the
// accounts. A refusal names the box and writes nothing; an accepted row keeps them equal.
TEST_F(Dues, FirstMoneyWithoutAnAccountIsRefusedWithNothingWritten) {
  // The journal agrees with the accounts when no row with money at four decimals lacks an account,
  // the latest running total equals the sum of the account balances, and a recomputation changes
  // nothing.
  const auto expectJournalAgrees = [this] {
    EXPECT_EQ(Count("SELECT count(*) FROM Balance WHERE IFNULL(AccountID, 0) <= 0 AND ROUND(Money, 4) <> 0"), 0);
    EXPECT_NEAR(db.Scalar("SELECT TotalBalance FROM Balance ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1").toDouble(),
                db.Scalar("SELECT SUM(Balance) FROM Account").toDouble(), 1e-9);
    ExpectBalancesRecomputed();
  };
  struct Case {
    DueSide side;
    QVariant real;
    bool withAccount;
    const char* refusal;  // empty: saved
  };
  // A receivable needs an account only when something was received, negative amounts included. A
  // payable needs one whatever the amount.
  const std::vector<Case> cases = {
      {DueSide::Receivable, 30.0, false, "请选择收款帐户!"},
      {DueSide::Receivable, -20.0, false, "请选择收款帐户!"},
      {DueSide::Receivable, 0.0, false, ""},         // nothing received: no account needed
      {DueSide::Receivable, QVariant(), false, ""},
      {DueSide::Receivable, 30.0, true, ""},
      {DueSide::Payable, 30.0, false, "请选择付款帐户!"},
      {DueSide::Payable, 0.0, false, "请选择付款帐户!"},  // the payable editor always asks for one
      {DueSide::Payable, 30.0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, real %2, %3")
                     .arg(c.side == DueSide::Receivable ? "receivable" : "payable", c.real.toString(),
                          c.withAccount ? "cash" : "no account")
                     .toStdString());
    DueEntry e = Entry(c.side, 100.0, c.real);
    if (!c.withAccount) e.accountId = 0;
    // Comparing the database file's bytes before and after shows that a refused save wrote nothing
    // at all.
    const QByteArray before = ReadFileBytes(db.Path());
    EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), c.side, e); }), QString::fromUtf8(c.refusal));
    // A non-empty refusal text marks a case that must be refused, and the entry's key must then
    // stay 0.
    if (*c.refusal) {
      EXPECT_EQ(e.id, 0);
      EXPECT_EQ(ReadFileBytes(db.Path()), before);
    }
    expectJournalAgrees();
  }

  // A stored row edited to lose its account, by hand and from a posting, is refused the same way.
  const int byHand = AddDue(DueSide::Receivable, 100, 30);
  // A sent shipment bill with 30 received into cash; posting it creates a receivable linked by
  // ShipmentBillID.
  db.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, CustomerID, ShouldReceive, RealReceive, "
          "ShipmentTypeID, IsSent, AccountID) VALUES ('CK-02', '2024-02-01', ?, 100, 30, 1, 1, ?)",
          {customer, cash});
  const int bill = db.Scalar("SELECT last_insert_rowid()").toInt();
  Ledger().CreateReceivableFromShipmentBill(bill);
  const int posted = db.Scalar("SELECT ReceivableID FROM AccountReceivable WHERE ShipmentBillID = ?", {bill}).toInt();
  // Both the hand-made row and the posted one, edited to 45 received with no account, must be
  // refused, leaving the file unchanged.
  for (const int id : {byHand, posted}) {
    DueEntry e = LoadDue(DueSide::Receivable, id);
    e.accountId = 0;
    e.real = 45.0;
    const QByteArray before = ReadFileBytes(db.Path());
    EXPECT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, e); }), "请选择收款帐户!") << id;
    EXPECT_EQ(ReadFileBytes(db.Path()), before) << id;
  }
  expectJournalAgrees();
}

TEST_F(Dues, PostingMadeRowsKeepOneJournalRowThatTheTakeBackRemoves) {
  // Runs once with 30 received at posting and once with nothing received; both must end with
  // exactly one journal row for the bill.
  for (double paidAtPosting : {30.0, 0.0}) {
    db.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, CustomerID, ShouldReceive, RealReceive, "
            "ShipmentTypeID, IsSent, AccountID) VALUES ('CK-01', '2024-02-01', ?, 100, ?, 1, 1, ?)",
            {customer, paidAtPosting, cash});
    const int bill = db.Scalar("SELECT last_insert_rowid()").toInt();
    Ledger().CreateReceivableFromShipmentBill(bill);
    const int id = db.Scalar("SELECT ReceivableID FROM AccountReceivable WHERE ShipmentBillID = ?", {bill}).toInt();
    DueEntry e = LoadDue(DueSide::Receivable, id);
    e.real = 40.0;
    e.moneyDate = QDate(2024, 2, 3);
    // Editing a posted row to 40 received puts the money on the bill's type 2 journal row, titled
    // from a fixed label and the bill code, and writes no first-receipt row. The outstanding
    // amount becomes 100 - 40 = 60.
    ASSERT_EQ(RefusalText([&] { SaveDue(Ledger(), DueSide::Receivable, e); }), QString());
    EXPECT_EQ(JournalRows(2, bill), 1) << paidAtPosting;
    EXPECT_EQ(JournalRows(21, id), 0) << paidAtPosting;
    EXPECT_DOUBLE_EQ(db.Scalar("SELECT Money FROM Balance WHERE OperType = 2 AND PriKey = ?", {bill}).toDouble(), 40);
    EXPECT_EQ(db.Scalar("SELECT Title FROM Balance WHERE OperType = 2 AND PriKey = ?", {bill}).toString(),
              "销售提货产生收入,出库单号:CK-01");
    EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Receivable, id).toDouble(), 60);
    ExpectBalancesRecomputed();
    // Taking back the bill's money removes both its journal row and the receivable made from it.
    Ledger().CancelShipmentBillMoney(bill);
    EXPECT_EQ(JournalRows(2, bill), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM AccountReceivable WHERE ShipmentBillID = ?", {bill}), 0);
    ExpectBalancesRecomputed();
  }
}

// ---- Registrations ----

TEST_F(Dues, RegistrationAgainstTheOutstandingAmount) {
  const int id = AddDue(DueSide::Receivable, 80, 30);  // outstanding 50
  // Going over the outstanding 50 by 0.002 is refused, but going over by 0.0005 is accepted and
  // stores -0.0005. The registration gets its own type 11 journal row.
  EXPECT_EQ(AddReg(DueSide::Receivable, id, 50.002), "收款金额不能大于应收帐款中的余额!");
  int reg = 0;
  EXPECT_EQ(AddReg(DueSide::Receivable, id, 50.0005, &reg), QString());
  EXPECT_NEAR(BalanceOf(DueSide::Receivable, id).toDouble(), -0.0005, 1e-9);
  EXPECT_EQ(JournalRows(11, reg), 1);

  // An empty stored Balance counts as 0.
  const int empty = AddDue(DueSide::Payable, 10, 0);
  db.Exec("UPDATE AccountPayable SET Balance = NULL WHERE PayableID = ?", {empty});
  EXPECT_EQ(AddReg(DueSide::Payable, empty, 1.0), "付款金额不能大于应付帐款中的余额!");

  // The checks in order.
  DueRegEntry r = NewDueReg(DueSide::Payable, empty);
  r.regDate = QDate();
  EXPECT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Payable, r); }), "请选择登记时间!");
  r.regDate = QDate(2024, 2, 1);
  r.accountId = 0;
  EXPECT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Payable, r); }), "请选择付款帐户");
  r.accountId = cash;
  EXPECT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Payable, r); }), "请输入付款金额");
  // None of the refused saves left a PayReg row.
  EXPECT_EQ(Count("SELECT count(*) FROM PayReg"), 0);
}

TEST_F(Dues, EditedRegistrationRewritesItsRowAndBothAccounts) {
  // With 100 due and nothing received, registrations of 40 and 10 leave 50. Raising the first to
  // 60 leaves 100 - 60 - 10 = 30 and rewrites its journal row.
  const int id = AddDue(DueSide::Receivable, 100, 0);
  int reg = 0;
  ASSERT_EQ(AddReg(DueSide::Receivable, id, 40.0, &reg), QString());
  ASSERT_EQ(AddReg(DueSide::Receivable, id, 10.0, nullptr, QDate(2024, 2, 20)), QString());
  DueRegEntry r = LoadDueReg(DueSide::Receivable, reg);
  r.money = 60.0;
  ASSERT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Receivable, r); }), QString());
  EXPECT_EQ(JournalRows(11, reg), 1);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Money FROM Balance WHERE OperType = 11 AND PriKey = ?", {reg}).toDouble(), 60);
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Receivable, id).toDouble(), 30);

  // Beyond the outstanding amount plus its own old amount: 30 + 60 = 90 at most.
  r = LoadDueReg(DueSide::Receivable, reg);
  r.money = 90.002;
  EXPECT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Receivable, r); }), "收款金额不能大于应收帐款中的余额!");

  // Moved to the other account and a later date, then an earlier one.
  for (const QDate& date : {QDate(2024, 2, 25), QDate(2024, 1, 5)}) {
    r = LoadDueReg(DueSide::Receivable, reg);
    // Each pass swaps the account, so both accounts' running balances must follow; the January
    // date forces a recomputation from that earlier day.
    r.accountId = r.accountId == cash ? bank : cash;
    r.regDate = date;
    ASSERT_EQ(RefusalText([&] { SaveDueReg(Ledger(), DueSide::Receivable, r); }), QString());
    ExpectBalancesRecomputed();
  }
}

TEST_F(Dues, DeletingTheLastRegistrationRestoresTheBalance) {
  // 100 - 30 - 5 = 65, a payment of 20 leaves 45, and deleting that payment restores 65 and
  // removes its type 12 journal row.
  const int id = AddDue(DueSide::Payable, 100, 30, 5.0);
  int reg = 0;
  ASSERT_EQ(AddReg(DueSide::Payable, id, 20.0, &reg), QString());
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Payable, id).toDouble(), 45);
  DeleteDueRegistration(Ledger(), DueSide::Payable, reg);
  EXPECT_DOUBLE_EQ(BalanceOf(DueSide::Payable, id).toDouble(), 65);
  EXPECT_EQ(JournalRows(12, reg), 0);
  ExpectBalancesRecomputed();
}

// ---- Examination and deletes ----

TEST_F(Dues, ExaminationSetsAndClearsTheThreeColumns) {
  // On each side, examining stores state 1, the clock's date and the signed-in user 1. The user
  // column's stored type is text for payables and integer for receivables.
  for (auto side : {DueSide::Receivable, DueSide::Payable}) {
    const DueSideSpec& s = DueSpec(side);
    const int id = AddDue(side, 10, 0);
    ExamineDue(side, id, true);
    EXPECT_TRUE(IsDueExamined(side, id));
    QSqlQuery q = db.Exec(QStringLiteral("SELECT ExamState, ExamDate, ExamUserNum, typeof(ExamUserNum) FROM %1 WHERE %2 = ?")
                              .arg(s.table, s.keyColumn), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), "2024-03-01");
    EXPECT_EQ(q.value(2).toString(), "1");
    EXPECT_EQ(q.value(3).toString(), side == DueSide::Payable ? "text" : "integer");
    // A registration is still accepted and lowers the outstanding amount.
    EXPECT_EQ(AddReg(side, id, 4.0), QString());
    EXPECT_DOUBLE_EQ(BalanceOf(side, id).toDouble(), 6);
    // Clearing the examination sets the state to 0 and empties the date and the user.
    ExamineDue(side, id, false);
    q = db.Exec(QStringLiteral("SELECT ExamState, ExamDate, ExamUserNum FROM %1 WHERE %2 = ?").arg(s.table, s.keyColumn), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
  }
}

TEST_F(Dues, DeletesTakeTheRegistrationsAndTheirJournalRows) {
  struct Case {
    const char* name;
    std::function<void(int examined, int plain, int reg)> run;
    qint64 receivables, regs, regRows, firstRows;
  };
  // Deleting the plain row takes its registration, that registration's journal row and its own
  // first-receipt row. A single delete of the examined row is refused, so every count stays at 2.
  // The batch delete removes the examined row too. Deleting a registration removes only it and its
  // journal row.
  const std::vector<Case> cases = {
      {"single", [this](int, int plain, int) { EXPECT_EQ(RefusalText([&] { DeleteDue(Ledger(), DueSide::Receivable, plain); }), QString()); },
       1, 1, 1, 1},
      {"single examined refused",
       [this](int examined, int, int) {
         EXPECT_EQ(RefusalText([&] { DeleteDue(Ledger(), DueSide::Receivable, examined); }), "已审核记录,不能被删除!");
       },
       2, 2, 2, 2},
      {"batch with the examined", [this](int examined, int plain, int) { DeleteDues(Ledger(), DueSide::Receivable, {examined, plain}); },
       0, 0, 0, 0},
      {"registration", [this](int, int, int reg) { DeleteDueRegistration(Ledger(), DueSide::Receivable, reg); }, 2, 1, 1, 2},
  };
  for (const Case& c : cases) {
    db.Exec("DELETE FROM AccountReceivable");
    db.Exec("DELETE FROM ReceiveReg");
    // Only journal rows with an OperType are deleted, which keeps the two opening rows.
    db.Exec("DELETE FROM Balance WHERE OperType IS NOT NULL");
    // Two receivables, with 10 and 20 received, each get a January registration on the bank
    // account; then only the first is examined.
    const int examined = AddDue(DueSide::Receivable, 100, 10);
    const int plain = AddDue(DueSide::Receivable, 100, 20);
    int reg = 0;
    ASSERT_EQ(AddReg(DueSide::Receivable, examined, 5.0, nullptr, QDate(2024, 1, 20), bank), QString());
    ASSERT_EQ(AddReg(DueSide::Receivable, plain, 7.0, &reg, QDate(2024, 1, 10), bank), QString());
    ExamineDue(DueSide::Receivable, examined, true);
    c.run(examined, plain, reg);
    EXPECT_EQ(Count("SELECT count(*) FROM AccountReceivable"), c.receivables) << c.name;
    EXPECT_EQ(Count("SELECT count(*) FROM ReceiveReg"), c.regs) << c.name;
    EXPECT_EQ(Count("SELECT count(*) FROM Balance WHERE OperType = 11"), c.regRows) << c.name;
    EXPECT_EQ(Count("SELECT count(*) FROM Balance WHERE OperType = 21"), c.firstRows) << c.name;
    EXPECT_EQ(Count("SELECT count(*) FROM Balance WHERE OperType IS NULL"), 2) << c.name;  // the opening rows
    ExpectBalancesRecomputed();
  }
}

TEST_F(Dues, SourceBillAndAccounts) {
  const int byHand = AddDue(DueSide::Payable, 10, 0);
  // A hand-made payable has no source bill. A key pointing to a missing StockBill is reported with
  // exists false, and once that bill exists its StockTypeID becomes the kind.
  EXPECT_EQ(SourceBillOf(DueSide::Payable, byHand).billId, 0);
  db.Exec("UPDATE AccountPayable SET StockBillID = 999 WHERE PayableID = ?", {byHand});
  const DueSourceBill gone = SourceBillOf(DueSide::Payable, byHand);
  EXPECT_EQ(gone.billId, 999);
  EXPECT_FALSE(gone.exists);
  db.Exec("INSERT INTO StockBill (StockBillID, StockTypeID) VALUES (999, 2)");
  EXPECT_EQ(SourceBillOf(DueSide::Payable, byHand).kind, 2);

  db.Exec("INSERT INTO Account (AccountName, IsDel) VALUES ('注销', 1)");
  db.Exec("INSERT INTO Account (AccountName, IsDel) VALUES ('未标', NULL)");
  QStringList names;
  // Accounts with IsDel 1 are left out while NULL counts as active, and the list keeps the order
  // in which the accounts were added.
  for (const AccountChoice& a : ActiveAccounts()) names << a.name;
  EXPECT_EQ(names, QStringList({"现金", "银行", "未标"}));
}

}  // namespace
