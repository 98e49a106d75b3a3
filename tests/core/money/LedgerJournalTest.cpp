// The journal engine: stored running balances against a reference computed here, the start value
// and the bound of a recalculation, and the category lookups.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"

namespace {

qint64 Units(double amount) { return std::llround(amount * 10000); }

struct JournalRow {
  qint64 id;
  QString date;  // stored text, empty when NULL
  QVariant type;
  QVariant money;
  QVariant account;
  QVariant accountBalance;
  QVariant totalBalance;
};

std::vector<JournalRow> ReadJournal(const TestDatabase& db) {
  std::vector<JournalRow> rows;
  QSqlQuery q = db.Exec(QStringLiteral(
      "SELECT BalanceID, BalanceDate, Type, Money, AccountID, AccountBalance, TotalBalance FROM Balance"));
  while (q.next())
    rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2), q.value(3), q.value(4),
                    q.value(5), q.value(6)});
  return rows;
}

// From scratch: running sums in (BalanceDate, BalanceID) order; undated rows take no part.
// Compares every stored value and every account's Balance; returns the number of mismatches.
int CheckAgainstReference(const TestDatabase& db, const std::vector<qint64>& accounts) {
  std::vector<JournalRow> rows = ReadJournal(db);
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const JournalRow& r) { return r.date.isEmpty(); }),
             rows.end());
  std::sort(rows.begin(), rows.end(), [](const JournalRow& a, const JournalRow& b) {
    return a.date != b.date ? a.date < b.date : a.id < b.id;
  });
  int mismatches = 0;
  qint64 total = 0;
  std::map<qint64, qint64> perAccount;
  for (const JournalRow& r : rows) {
    const qint64 delta = (r.type.isNull() || r.type.toInt() != 1 ? -1 : 1) * Units(r.money.toDouble());
    total += delta;
    if (r.totalBalance.isNull() || Units(r.totalBalance.toDouble()) != total) {
      ++mismatches;
      ADD_FAILURE() << "TotalBalance of row " << r.id << ": " << r.totalBalance.toDouble() << " != " << total / 1e4;
    }
    if (r.account.isNull()) continue;
    qint64& running = perAccount[r.account.toLongLong()];
    running += delta;
    if (r.accountBalance.isNull() || Units(r.accountBalance.toDouble()) != running) {
      ++mismatches;
      ADD_FAILURE() << "AccountBalance of row " << r.id << ": " << r.accountBalance.toDouble()
                    << " != " << running / 1e4;
    }
  }
  for (qint64 account : accounts) {
    const double stored = db.Scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = ?"), {account}).toDouble();
    if (Units(stored) != perAccount[account]) {
      ++mismatches;
      ADD_FAILURE() << "Account.Balance of " << account << ": " << stored << " != " << perAccount[account] / 1e4;
    }
  }
  return mismatches;
}

class LedgerJournal : public ::testing::Test {
 protected:
  TLedger& Ledger() { return *db.Module()->Ledger(); }

  qint64 AddAccount(const QString& name, double balance = 0) {
    db.Exec(QStringLiteral("INSERT INTO Account (AccountName, Balance, IsDel) VALUES (?, ?, 0)"), {name, balance});
    return db.Scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }
  qint64 AddRow(const QVariant& date, const QVariant& type, const QVariant& money, const QVariant& account) {
    db.Exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID) VALUES (?, ?, ?, ?)"),
            {date, type, money, account});
    return db.Scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }
  QVariant Value(const QString& column, qint64 id) {
    return db.Scalar(QStringLiteral("SELECT %1 FROM Balance WHERE BalanceID = ?").arg(column), {id});
  }

  TestDatabase db;
};

// The caller's rule: after a change of a row dated D in account A, recompute A from D and the
// total from D; a row that moves is recomputed at its old and its new place.
TEST_F(LedgerJournal, RandomEditsKeepEveryStoredBalanceRight) {
  const std::vector<qint64> accounts{AddAccount("现金"), AddAccount("工行"), AddAccount("建行")};
  QRandomGenerator rng(20240201);
  auto randomDate = [&]() -> QVariant {
    const int pick = rng.bounded(100);
    if (pick < 2) return QVariant();  // an undated row takes part in nothing
    const QDate day = QDate(2024, 1, 1).addDays(rng.bounded(60));
    if (pick < 20) return day.toString("yyyy-MM-dd") + QStringLiteral(" %1:30:00").arg(8 + rng.bounded(10), 2, 10, QChar('0'));
    return day.toString("yyyy-MM-dd");
  };
  auto randomType = [&]() -> QVariant {
    const int pick = rng.bounded(10);
    return pick < 5 ? QVariant(1) : pick < 9 ? QVariant(2) : QVariant();
  };
  auto randomMoney = [&]() -> QVariant {
    if (rng.bounded(40) == 0) return QVariant();
    return rng.bounded(10000000) / 100.0 + (rng.bounded(4) == 0 ? 0.0025 : 0.0);
  };
  auto recalc = [&](const QVariant& account, const QVariant& date) {
    if (date.isNull()) return;
    const QDateTime from = DbToDateTime(date);
    Ledger().RecalcTotalBalance(from);
    if (!account.isNull()) Ledger().RecalcAccountBalance(account.toLongLong(), from);
  };

  // One transaction keeps the run fast; the engine joins it.
  TransactionGuard guard;
  std::vector<qint64> ids;
  for (int step = 0; step < 2000; ++step) {
    const int op = ids.size() < 20 ? 0 : rng.bounded(10);
    if (op < 5) {  // insert, often back-dated
      const QVariant date = randomDate();
      const QVariant account = accounts[rng.bounded(int(accounts.size()))];
      ids.push_back(AddRow(date, randomType(), randomMoney(), account));
      recalc(account, date);
    } else if (op < 8) {  // edit: amount and kind, sometimes date and account
      const qint64 id = ids[rng.bounded(int(ids.size()))];
      const QVariant oldDate = Value("BalanceDate", id);
      const QVariant oldAccount = Value("AccountID", id);
      QVariant newDate = oldDate;
      QVariant newAccount = oldAccount;
      if (rng.bounded(2) == 0) newDate = randomDate();
      if (rng.bounded(3) == 0) newAccount = accounts[rng.bounded(int(accounts.size()))];
      db.Exec(QStringLiteral("UPDATE Balance SET BalanceDate = ?, Type = ?, Money = ?, AccountID = ? WHERE BalanceID = ?"),
              {newDate, randomType(), randomMoney(), newAccount, id});
      recalc(oldAccount, oldDate);
      recalc(newAccount, newDate);
    } else {  // delete
      const int index = rng.bounded(int(ids.size()));
      const qint64 id = ids[index];
      const QVariant date = Value("BalanceDate", id);
      const QVariant account = Value("AccountID", id);
      db.Exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {id});
      ids.erase(ids.begin() + index);
      recalc(account, date);
    }
    if (step % 100 == 99) {
      ASSERT_EQ(CheckAgainstReference(db, accounts), 0) << "after step " << step;
    }
  }
  ASSERT_TRUE(guard.Commit());
  EXPECT_EQ(CheckAgainstReference(db, accounts), 0);
}

TEST_F(LedgerJournal, RecalculationFromTheFirstDayRepairsEveryRow) {
  const qint64 a = AddAccount("现金", 123);
  const qint64 b = AddAccount("银行", 456);
  // Same-day rows, kinds 1, 2 and empty, an empty amount, a date-time, an undated row; no
  // stored balances at all.
  AddRow("2024-01-05", 1, 100.5, a);
  AddRow("2024-01-03", 1, 1000, b);
  AddRow("2024-01-05", 2, 20.25, b);
  AddRow("2024-01-05 09:00:00", QVariant(), 5, a);
  AddRow("2024-01-04", 1, QVariant(), a);
  AddRow(QVariant(), 1, 999, a);
  AddRow("2024-01-05", 1, 0.0001, a);
  Ledger().RecalcTotalBalance(QDate(2000, 1, 1));
  Ledger().RecalcAccountBalance(a, QDate(2000, 1, 1));
  Ledger().RecalcAccountBalance(b, QDate(2000, 1, 1));
  EXPECT_EQ(CheckAgainstReference(db, {a, b}), 0);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a}).toDouble(), 95.5001);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {b}).toDouble(), 979.75);
}

// The start is the stored value of the last row before the bound (the greatest key on the latest
// earlier date or moment); only rows from the bound on are rewritten.
TEST_F(LedgerJournal, StartValueAndBound) {
  const qint64 a = AddAccount("现金");
  const qint64 r1 = AddRow("2024-01-09", 1, 10, a);
  const qint64 r2 = AddRow("2024-01-10", 1, 20, a);
  const qint64 r3 = AddRow("2024-01-10 08:00:00", 1, 30, a);
  const qint64 r4 = AddRow("2024-01-10", 1, 40, a);  // same day as r2, larger key: after it
  const qint64 r5 = AddRow("2024-01-10 12:00:00", 2, 5, a);
  db.Exec("UPDATE Balance SET TotalBalance = 1000, AccountBalance = 2000");

  struct Case {
    const char* name;
    QDateTime from;
    std::map<qint64, double> total;  // expected TotalBalance per row
  } cases[] = {
      {"date: the whole day is after the bound", QDateTime(QDate(2024, 1, 10), QTime(0, 0)),
       {{r1, 1000}, {r2, 1020}, {r4, 1060}, {r3, 1090}, {r5, 1085}}},
      {"time of day: earlier rows of the day count as before", QDateTime(QDate(2024, 1, 10), QTime(10, 0)),
       {{r1, 1000}, {r2, 1000}, {r4, 1000}, {r3, 1000}, {r5, 995}}},
      {"before every row: from zero", QDateTime(QDate(2023, 12, 31), QTime(0, 0)),
       {{r1, 10}, {r2, 30}, {r4, 70}, {r3, 100}, {r5, 95}}},
  };
  for (const Case& c : cases) {
    db.Exec("UPDATE Balance SET TotalBalance = 1000");
    Ledger().RecalcTotalBalance(c.from);
    for (const auto& [id, expected] : c.total)
      EXPECT_DOUBLE_EQ(Value("TotalBalance", id).toDouble(), expected) << c.name << ", row " << id;
  }
  Ledger().RecalcAccountBalance(a, QDateTime(QDate(2024, 1, 10), QTime(10, 0)));
  EXPECT_DOUBLE_EQ(Value("AccountBalance", r3).toDouble(), 2000);
  EXPECT_DOUBLE_EQ(Value("AccountBalance", r5).toDouble(), 1995);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a}).toDouble(), 1995);
}

TEST_F(LedgerJournal, AccountBalanceWithoutLaterRows) {
  const qint64 a = AddAccount("现金", 500);
  // No rows at all: the account's balance becomes 0.
  Ledger().RecalcAccountBalance(a, QDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a}).toDouble(), 0);

  // Deleting the last row: the balance falls back to the previous row's running value.
  AddRow("2024-01-01", 1, 100, a);
  const qint64 last = AddRow("2024-01-02", 2, 30, a);
  Ledger().RecalcAccountBalance(a, QDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a}).toDouble(), 70);
  db.Exec("DELETE FROM Balance WHERE BalanceID = ?", {last});
  Ledger().RecalcAccountBalance(a, QDate(2024, 1, 2));
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a}).toDouble(), 100);
}

TEST_F(LedgerJournal, ChildTypeNames) {
  auto add = [&](const QString& name, const QVariant& parent) {
    db.Exec("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, IsSystem) "
            "VALUES (?, ?, 2, 1, 0)", {name, parent});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  };
  const qint64 office = add("办公", 0);
  const qint64 paper = add("纸张", office);
  const qint64 ink = add("墨盒", paper);
  const qint64 phone = add("电话", office);
  const qint64 leaf = add("水电", 0);
  // A cycle that hand-edited data could hold: x -> y -> x.
  const qint64 x = add("X", 0);
  const qint64 y = add("Y", x);
  db.Exec("UPDATE BalanceType SET ParentBalanceTypeID = ? WHERE BalanceTypeID = ?", {y, x});
  const qint64 self = add("自身", 0);
  db.Exec("UPDATE BalanceType SET ParentBalanceTypeID = ? WHERE BalanceTypeID = ?", {self, self});

  struct Case {
    qint64 parent;
    const char* expected;
  } cases[] = {
      {leaf, ""},
      {ink, ""},
      {paper, ",墨盒,"},
      {office, ",纸张,墨盒,电话,"},
      {x, ",Y,"},
      {y, ",X,"},
      {self, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ledger().GetChildTypeNames(c.parent), QString::fromUtf8(c.expected)) << c.parent;
  Q_UNUSED(phone);
  // The top level holds the five system categories before the user's.
  EXPECT_EQ(Ledger().GetChildTypeNames(0), QStringLiteral(",销售回款,采购付款,初始余额,资金转出,资金转入,办公,纸张,墨盒,电话,水电,"));
}

TEST_F(LedgerJournal, BalanceTypeIdByName) {
  const qint64 saleReceipt = db.Scalar("SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = '销售回款'").toLongLong();
  ASSERT_GT(saleReceipt, 0);
  // A user category of the same name, entered before or after, never captures the lookup.
  db.Exec("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsSystem) VALUES ('销售回款', 0, 1, 0)");
  db.Exec("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsSystem) VALUES ('O''Brien 费用', 0, 2, 0)");
  const qint64 quoted = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  EXPECT_EQ(Ledger().GetBalanceTypeID("销售回款"), saleReceipt);
  EXPECT_EQ(Ledger().GetBalanceTypeID("O'Brien 费用"), quoted);
  EXPECT_EQ(Ledger().GetBalanceTypeID("不存在的分类"), 0);
  EXPECT_EQ(Ledger().GetBalanceTypeID("' OR 1=1 --"), 0);
}

}  // namespace
