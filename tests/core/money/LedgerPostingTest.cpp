// The money side of posted bills: receivables, payables, their journal rows and the cancellation.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "support/core/FakeLedger.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// The two twins of a posting, so that one test covers both.
struct Side {
  const char* name;
  // Picks the bill table that AddBill inserts into and the ledger call that Post and Cancel make,
  // so each test body runs unchanged for both sides.
  bool stockIn;
  const char* moneyTable;
  const char* billKey;
  const char* partnerColumn;
  const char* shouldColumn;
  const char* realColumn;
  const char* dayColumn;
  // Type expected on the journal row: the running sums add type 1 and subtract every other type,
  // so a stock-in payment (2) lowers the account and a stock-out receipt (1) raises it.
  int journalType;
  // Together with PriKey, the posting's journal row carries this OperType as its origin;
  // PostingRows counts rows by that pair.
  int operType;
  // Name of the BalanceType whose id the journal row must carry, looked up through
  // GetBalanceTypeID.
  const char* category;
  // The bill code is appended to this prefix to form the journal row's Title.
  const char* titlePrefix;
  // Registration table and its column pointing at the money row; one row there makes cancellation
  // throw instead of deleting.
  const char* regTable;
  const char* regKey;
  // Exact message of the VarloError thrown when cancellation is refused.
  const char* refusal;
};

// Payables: outflow journal type 2, OperType 1, paid amount in RealPay, posting day in PayDate.
const Side StockIn{"stock-in", true, "AccountPayable", "StockBillID", "ProviderID", "ShouldPay", "RealPay",
                   "PayDate", 2, 1, "采购付款", "采购进货产生支出,入库单号:", "PayReg", "PayableID",
                   "该单据已有付款登记,请先删除登记再取消过账。"};
// Receivables: inflow journal type 1, OperType 2, paid amount in RealReceive, posting day in
// ReceiveDate.
const Side StockOut{"stock-out", false, "AccountReceivable", "ShipmentBillID", "CustomerID", "ShouldReceive",
                    "RealReceive", "ReceiveDate", 1, 2, "销售回款", "销售提货产生收入,出库单号:", "ReceiveReg",
                    "ReceivableID", "该单据已有收款登记,请先删除登记再取消过账。"};

// Every test starts signed in as user 7, with the clock fixed at 2024-02-01 10:30 and one account
// holding 1000 since 2024-01-01, so the expected sums below start from 1000.
class LedgerPosting : public ::testing::Test {
 protected:
  // The fixed clock supplies the posting day 2024-02-01 that the money row's day column and the
  // journal row's BalanceDate are expected to hold.
  LedgerPosting() : clock(QDateTime(QDate(2024, 2, 1), QTime(10, 30))) {
    // User 7 is the UserNum expected on money rows, not the bill's own UserID 3.
    TestDatabase::SignIn(7, 0);
    // The constructor body runs after all members are built, so db already exists when AddAccount
    // reaches the ledger.
    account = AddAccount("现金", "2024-01-01", 1000);
  }

  TLedger& Ledger() { return *db.Module()->Ledger(); }

  // An account with its opening row, as the account editor makes it.
  qint64 AddAccount(const QString& name, const QString& startDate, double money) {
    // Balance starts equal to the opening amount; the recalculations below then set it from the
    // journal.
    db.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES (?, ?, ?, ?, 0)",
            {name, startDate, money, money});
    const qint64 id = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    // The opening row is type 1, so it adds its amount; without it the running sums would start at
    // 0 instead of 1000.
    db.Exec("INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Title, Money, AccountID) VALUES (1, ?, ?, '初始余额', ?, ?)",
            {startDate, Ledger().GetBalanceTypeID("初始余额"), money, id});
    // Without these two recalculations the opening row would keep NULL running values and later
    // postings would carry from nothing.
    Ledger().RecalcTotalBalance(QDate::fromString(startDate, "yyyy-MM-dd"));
    Ledger().RecalcAccountBalance(id, QDate::fromString(startDate, "yyyy-MM-dd"));
    return id;
  }

  // Every bill is dated 2024-01-10, with partner 5, user 3, a remark, a manager and IsSent 1; kind
  // goes to the type column. The two statements bind paid and should in different orders, each
  // matching its own column list.
  qint64 AddBill(const Side& side, int kind, double should, const QVariant& paid, const QString& code,
                 const QVariant& accountId) {
    if (side.stockIn)
      db.Exec("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, RealPay, ShouldPay, Remark, "
              "Manager, StockTypeID, IsSent, AccountID) VALUES (?, 5, '2024-01-10', 3, ?, ?, '备注', '王经理', ?, 1, ?)",
              {code, paid, should, kind, accountId});
    else
      db.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, ShouldReceive, "
              "RealReceive, Remark, Manager, ShipmentTypeID, IsSent, AccountID) "
              "VALUES (?, '2024-01-10', 3, 5, ?, ?, '备注', '王经理', ?, 1, ?)",
              {code, should, paid, kind, accountId});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  }
  // Uses the fixture's account and a default code.
  qint64 AddBill(const Side& side, int kind, double should, const QVariant& paid, const QString& code = "X-1") {
    return AddBill(side, kind, should, paid, code, account);
  }

  void Post(const Side& side, qint64 bill) {
    if (side.stockIn)
      Ledger().CreatePayableFromStockBill(bill);
    else
      Ledger().CreateReceivableFromShipmentBill(bill);
  }
  // The code argument is accepted and ignored; cancellation goes by the bill key alone.
  void Cancel(const Side& side, qint64 bill, const QString& /*code*/ = QString()) {
    if (side.stockIn)
      Ledger().CancelStockBillMoney(bill);
    else
      Ledger().CancelShipmentBillMoney(bill);
  }

  // Counts the receivable or payable rows tied to the bill; the tests expect 0 or 1.
  qint64 MoneyRows(const Side& side, qint64 bill) {
    return db.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(side.moneyTable, side.billKey), {bill})
        .toLongLong();
  }
  qint64 PostingRows(const Side& side, qint64 bill) {
    return db.Scalar("SELECT count(*) FROM Balance WHERE OperType = ? AND PriKey = ?", {side.operType, bill}).toLongLong();
  }
  double AccountBalance(qint64 id) {
    return db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {id}).toDouble();
  }
  // TotalBalance of the last row in the same (BalanceDate, BalanceID) order the running sums
  // follow.
  double LastTotal() {
    return db.Scalar("SELECT TotalBalance FROM Balance ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1").toDouble();
  }

  // Declared first so the database exists before clock and account are initialised.
  TestDatabase db;
  FixedClock clock;
  qint64 account = 0;
};

TEST_F(LedgerPosting, OnlyPurchasesAndSalesRecordMoney) {
  for (const Side* side : {&StockIn, &StockOut}) {
    // Stock-in kinds run 1 to 6 and stock-out kinds 1 to 5; only kinds 1 and 2 are expected to
    // write a money row and a journal row.
    const int kinds = side->stockIn ? 6 : 5;
    for (int kind = 1; kind <= kinds; ++kind) {
      const qint64 journalBefore = db.Count("Balance");
      const qint64 bill = AddBill(*side, kind, 100, 30);
      Post(*side, bill);
      const bool records = kind <= 2;
      EXPECT_EQ(MoneyRows(*side, bill), records ? 1 : 0) << side->name << " kind " << kind;
      EXPECT_EQ(db.Count("Balance") - journalBefore, records ? 1 : 0) << side->name << " kind " << kind;
    }
  }
}

// Outstanding is should minus the stored paid amount: should 100 and paid -5 give 105. A journal
// row appears only for a positive paid amount above the tolerance.
TEST_F(LedgerPosting, AmountPaidAtOnce) {
  struct Case {
    QVariant paid;
    double storedPaid;
    double outstanding;
    bool journalRow;
  } cases[] = {
      {30.0, 30, 70, true},
      {0.0, 0, 100, false},
      {QVariant(), 0, 100, false},  // empty is stored as 0
      {-5.0, -5, 105, false},
      {0.00001, 0, 100, false},     // below the amount tolerance
      {100.0, 100, 0, true},        // paid in full: outstanding 0
  };
  for (const Side* side : {&StockIn, &StockOut}) {
    for (const Case& c : cases) {
      const qint64 journalBefore = db.Count("Balance");
      const double before = AccountBalance(account);
      const qint64 bill = AddBill(*side, 1, 100, c.paid);
      Post(*side, bill);
      QSqlQuery row = db.Exec(QStringLiteral("SELECT %1, Balance FROM %2 WHERE %3 = ?")
                                  .arg(side->realColumn, side->moneyTable, side->billKey), {bill});
      ASSERT_TRUE(row.next());
      EXPECT_FALSE(row.value(0).isNull());
      EXPECT_DOUBLE_EQ(row.value(0).toDouble(), c.storedPaid) << side->name;
      EXPECT_DOUBLE_EQ(row.value(1).toDouble(), c.outstanding) << side->name << " paid " << c.storedPaid;
      EXPECT_EQ(db.Count("Balance") - journalBefore, c.journalRow ? 1 : 0) << side->name << " paid " << c.storedPaid;
      // Stock-in paying 30 moves the account from 1000 to 970, stock-out to 1030; no journal row
      // means no move.
      const double moved = c.journalRow ? (side->stockIn ? -c.storedPaid : c.storedPaid) : 0;
      EXPECT_DOUBLE_EQ(AccountBalance(account), before + moved) << side->name << " paid " << c.storedPaid;
    }
  }
}

TEST_F(LedgerPosting, RowsWrittenByAPosting) {
  for (const Side* side : {&StockIn, &StockOut}) {
    // The code becomes the money row's BillNo and the suffix of the journal title.
    const qint64 bill = AddBill(*side, 1, 100, 30, "RK-0120240110000001");
    Post(*side, bill);
    QSqlQuery row = db.Exec(QStringLiteral("SELECT HappenDate, %1, %2, %3, %4, BillNo, Balance, UserNum, ExamState, "
                                           "AccountID, Remark, ExamDate, ExamUserNum FROM %5 WHERE %6 = ?")
                                .arg(side->dayColumn, side->partnerColumn, side->shouldColumn, side->realColumn,
                                     side->moneyTable, side->billKey),
                            {bill});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "2024-01-10");
    // HappenDate keeps the bill's date, while the day column holds the posting day from the fixed
    // clock.
    EXPECT_EQ(row.value(1).toString(), "2024-02-01");  // the posting day, no time
    EXPECT_EQ(row.value(2).toInt(), 5);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 100);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 30);
    EXPECT_EQ(row.value(5).toString(), "RK-0120240110000001");
    // Outstanding 100 - 30 = 70.
    EXPECT_DOUBLE_EQ(row.value(6).toDouble(), 70);
    EXPECT_EQ(row.value(7).toInt(), 7);
    EXPECT_EQ(row.value(8).toInt(), 0);
    EXPECT_EQ(row.value(9).toLongLong(), account);
    EXPECT_EQ(row.value(10).toString(), "备注");
    EXPECT_TRUE(row.value(11).isNull());
    EXPECT_TRUE(row.value(12).isNull());

    QSqlQuery journal = db.Exec("SELECT Type, BalanceDate, BalanceTypeID, Title, Money, Owner, OperType, PriKey, "
                                "AccountID, AccountBalance, TotalBalance FROM Balance WHERE OperType = ? AND PriKey = ?",
                                {side->operType, bill});
    ASSERT_TRUE(journal.next()) << side->name;
    EXPECT_EQ(journal.value(0).toInt(), side->journalType);
    EXPECT_EQ(journal.value(1).toString(), "2024-02-01");
    EXPECT_EQ(journal.value(2).toLongLong(), Ledger().GetBalanceTypeID(side->category));
    EXPECT_GT(journal.value(2).toLongLong(), 0);
    EXPECT_EQ(journal.value(3).toString(), QString::fromUtf8(side->titlePrefix) + "RK-0120240110000001");
    EXPECT_DOUBLE_EQ(journal.value(4).toDouble(), 30);
    EXPECT_EQ(journal.value(5).toString(), "王经理");
    EXPECT_EQ(journal.value(8).toLongLong(), account);
    // With a single account, its running value and the total both become 1000 ∓ 30.
    const double expected = side->stockIn ? 970 : 1030;
    EXPECT_DOUBLE_EQ(journal.value(9).toDouble(), expected);
    EXPECT_DOUBLE_EQ(journal.value(10).toDouble(), expected);
    EXPECT_DOUBLE_EQ(AccountBalance(account), expected);
    EXPECT_FALSE(journal.next());

    // Leave the account as it was for the other side.
    Cancel(*side, bill, "RK-0120240110000001");
    EXPECT_DOUBLE_EQ(AccountBalance(account), 1000);
  }
}

// A back-dated row after the posting day: the posting recomputes from the posting day on.
TEST_F(LedgerPosting, LaterJournalRowsAreCarriedForward) {
  // A type 2 row of 200 dated after the posting day: 1000 - 200 = 800.
  db.Exec("INSERT INTO Balance (Type, BalanceDate, Title, Money, AccountID) VALUES (2, '2024-03-01', '房租', 200, ?)", {account});
  Ledger().RecalcTotalBalance(QDate(2024, 3, 1));
  Ledger().RecalcAccountBalance(account, QDate(2024, 3, 1));
  EXPECT_DOUBLE_EQ(AccountBalance(account), 800);
  // The receipt of 40 is dated 2024-02-01, before the March row, so the recalculation from the
  // posting day carries it forward: 1000 + 40 - 200 = 840 on the last row and on the account.
  Post(StockOut, AddBill(StockOut, 2, 100, 40));
  EXPECT_DOUBLE_EQ(AccountBalance(account), 840);
  EXPECT_DOUBLE_EQ(LastTotal(), 840);
}

// A cancelled bill must post again as if new: one money row, one journal row and the same balance
// change as the first time.
TEST_F(LedgerPosting, PostCancelPostAgain) {
  for (const Side* side : {&StockIn, &StockOut}) {
    const QString code = QStringLiteral("CK-0220240110000007");
    const qint64 bill = AddBill(*side, 2, 100, 30, code, account);
    const double start = AccountBalance(account);
    Post(*side, bill);
    Cancel(*side, bill, code);
    EXPECT_EQ(MoneyRows(*side, bill), 0) << side->name;
    EXPECT_EQ(PostingRows(*side, bill), 0) << side->name;
    EXPECT_DOUBLE_EQ(AccountBalance(account), start) << side->name;
    Post(*side, bill);
    EXPECT_EQ(MoneyRows(*side, bill), 1) << side->name;
    EXPECT_EQ(PostingRows(*side, bill), 1) << side->name;
    EXPECT_DOUBLE_EQ(AccountBalance(account), start + (side->stockIn ? -30 : 30)) << side->name;
    Cancel(*side, bill, code);
  }
}

TEST_F(LedgerPosting, CancelWithRegistrationsIsRefusedAndChangesNothing) {
  for (const Side* side : {&StockIn, &StockOut}) {
    const QString code = QStringLiteral("CK-0220240110000009");
    const qint64 bill = AddBill(*side, 1, 100, 30, code, account);
    Post(*side, bill);
    // The money row's rowid is what the registration row points at.
    const qint64 moneyId = db.Scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(side->moneyTable, side->billKey),
                                     {bill}).toLongLong();
    db.Exec(QStringLiteral("INSERT INTO %1 (%2, RegDate, AccountID) VALUES (?, '2024-02-01', ?)").arg(side->regTable, side->regKey),
            {moneyId, account});
    const qint64 journal = db.Count("Balance");
    const double balance = AccountBalance(account);

    // A try/catch rather than EXPECT_THROW, so the refusal's exact text can be checked.
    try {
      Cancel(*side, bill, code);
      ADD_FAILURE() << side->name << ": the cancellation was not refused";
    } catch (const VarloError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(side->refusal));
    }
    EXPECT_EQ(MoneyRows(*side, bill), 1) << side->name;
    EXPECT_EQ(PostingRows(*side, bill), 1) << side->name;
    EXPECT_EQ(db.Count("Balance"), journal);
    EXPECT_DOUBLE_EQ(AccountBalance(account), balance);
    // The refusal must leave no transaction open behind it.
    EXPECT_FALSE(TransactionGuard::Active());
  }
}

// The posting's own row is found by its origin; a manual entry that mentions the code, and the
// row of a longer code, survive. A row without origin is never taken for the posting's, even with
// its exact title: taking back an unpaid bill leaves such a row alone.
TEST_F(LedgerPosting, CancelFindsThePostingsOwnRow) {
  const QString code = QStringLiteral("CK-0220240110000001");
  const qint64 bill = AddBill(StockOut, 2, 100, 30, code, account);
  // Worked sum: 1000 + 12 (manual row) + 8 (longer code) + 30 (posting) = 1050; after cancellation
  // only the 30 goes, giving 1020.
  db.Exec("INSERT INTO Balance (Type, BalanceDate, Title, Money, AccountID) VALUES (1, '2024-01-20', ?, 12, ?)",
          {QStringLiteral("补收运费,见") + code, account});
  const qint64 manual = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  db.Exec("INSERT INTO Balance (Type, BalanceDate, Title, Money, AccountID) VALUES (1, '2024-01-21', ?, 8, ?)",
          {QStringLiteral("销售提货产生收入,出库单号:") + code + "0", account});
  const qint64 longer = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  Ledger().RecalcTotalBalance(QDate(2024, 1, 20));
  Ledger().RecalcAccountBalance(account, QDate(2024, 1, 20));
  Post(StockOut, bill);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1050);

  Cancel(StockOut, bill, code);
  EXPECT_EQ(PostingRows(StockOut, bill), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM Balance WHERE BalanceID IN (?, ?)", {manual, longer}).toInt(), 2);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1020);

  // An unpaid bill wrote no journal row; a manual row carries exactly its posting title.
  const QString unpaidCode = QStringLiteral("CK-0220240110000002");
  // Paid 0 writes a receivable but no journal row, so the row inserted below under the exact
  // posting title has no origin.
  const qint64 unpaid = AddBill(StockOut, 2, 100, 0, unpaidCode, account);
  Post(StockOut, unpaid);
  const QString title = QStringLiteral("销售提货产生收入,出库单号:") + unpaidCode;
  db.Exec("INSERT INTO Balance (Type, BalanceDate, Title, Money, AccountID) VALUES (1, '2024-01-15', ?, 30, ?)", {title, account});
  const qint64 sameTitle = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  Ledger().RecalcTotalBalance(QDate(2024, 1, 15));
  Ledger().RecalcAccountBalance(account, QDate(2024, 1, 15));
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1050);
  Cancel(StockOut, unpaid, unpaidCode);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM Balance WHERE BalanceID = ?", {sameTitle}).toInt(), 1);
  EXPECT_EQ(MoneyRows(StockOut, unpaid), 0);
  // The same-title row of 30 stays: 1020 + 30 = 1050 both before and after cancelling the unpaid
  // bill.
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1050);
  EXPECT_DOUBLE_EQ(LastTotal(), 1050);
}

TEST_F(LedgerPosting, MissingCategoryAndMissingAccount) {
  // Without the category the journal row gets BalanceTypeID 0; the bill also has no account.
  db.Exec("DELETE FROM BalanceType WHERE BalanceTypeName = '采购付款'");
  const qint64 bill = AddBill(StockIn, 1, 100, 30, "RK-1", QVariant());
  Post(StockIn, bill);
  QSqlQuery row = db.Exec("SELECT BalanceTypeID, AccountID, TotalBalance FROM Balance WHERE OperType = 1 AND PriKey = ?", {bill});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toLongLong(), 0);
  EXPECT_TRUE(row.value(1).isNull());
  // The total still drops 1000 - 30 = 970 while the account keeps 1000, since the row belongs to
  // no account.
  EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 970);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1000);
  Cancel(StockIn, bill, "RK-1");
  EXPECT_DOUBLE_EQ(LastTotal(), 1000);
}

TEST_F(LedgerPosting, MissingBillIsAnError) {
  // An unknown bill key throws and writes neither a receivable nor a payable.
  EXPECT_THROW(Ledger().CreateReceivableFromShipmentBill(424242), VarloError);
  EXPECT_THROW(Ledger().CreatePayableFromStockBill(424242), VarloError);
  EXPECT_EQ(db.Count("AccountReceivable") + db.Count("AccountPayable"), 0);
}

// The posting joins the caller's transaction: whatever fails later in the caller's action takes
// the money rows back with it, and windows hear of the change only after the commit.
TEST_F(LedgerPosting, RunsInsideTheCallersTransaction) {
  // Counts MoneyChanged emissions, which must wait for the commit.
  SignalCounter money(db.Module()->Changes(), &TChangeNotifier::MoneyChanged);
  const qint64 bill = AddBill(StockOut, 2, 100, 30);
  const qint64 journal = db.Count("Balance");
  {
    TransactionGuard action;
    Post(StockOut, bill);
    EXPECT_EQ(MoneyRows(StockOut, bill), 1);
    EXPECT_EQ(money.count(), 0);
    // Rolling back the caller's transaction takes the money row and the journal row back, and no
    // signal fires.
    action.Rollback();
  }
  EXPECT_EQ(MoneyRows(StockOut, bill), 0);
  EXPECT_EQ(db.Count("Balance"), journal);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1000);
  EXPECT_EQ(money.count(), 0);
  {
    TransactionGuard action;
    Post(StockOut, bill);
    ASSERT_TRUE(action.Commit());
  }
  // Exactly one notification follows the commit.
  EXPECT_EQ(money.count(), 1);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 1030);
}

// A failure in the journal part never leaves a receivable without its journal row.
TEST_F(LedgerPosting, FailureHalfWayLeavesNothing) {
  // The temporary trigger aborts every insert into Balance, so the journal part of the posting
  // fails.
  db.Exec("CREATE TEMP TRIGGER FailJournal BEFORE INSERT ON Balance BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const qint64 bill = AddBill(StockOut, 2, 100, 30);
  EXPECT_THROW(Post(StockOut, bill), DbError);
  EXPECT_EQ(MoneyRows(StockOut, bill), 0);
  EXPECT_FALSE(TransactionGuard::Active());
  {
    TransactionGuard action;
    // Inside the caller's transaction the failure leaves it unable to commit, so Commit reports
    // false.
    EXPECT_THROW(Post(StockOut, bill), DbError);
    EXPECT_FALSE(action.Commit());
  }
  EXPECT_EQ(MoneyRows(StockOut, bill), 0);
}

// Callers' tests can put a recording ledger in place of the real one.
TEST_F(LedgerPosting, FakeLedgerStandsInWhileItLives) {
  TLedger* real = db.Module()->Ledger();
  {
    FakeLedger fake;
    ASSERT_EQ(db.Module()->Ledger(), &fake);
    db.Module()->Ledger()->CreateReceivableFromShipmentBill(12);
    db.Module()->Ledger()->CancelStockBillMoney(3);
    fake.failOn = "PostShipmentScore";
    EXPECT_THROW(db.Module()->Ledger()->PostShipmentScore(12), DbError);
    // The failing PostShipmentScore call is absent from the recorded calls.
    EXPECT_EQ(fake.calls, (QStringList{"CreateReceivableFromShipmentBill 12", "CancelStockBillMoney 3"}));
    EXPECT_EQ(db.Count("AccountReceivable"), 0);
  }
  // Leaving the scope restores the real ledger.
  EXPECT_EQ(db.Module()->Ledger(), real);
}

}  // namespace
