// The journal's filters and periods, the entry editor's saves and deletes, accounts with their
// opening rows, transfers and the category editor's rules. After each write the stored running
// balances must equal a recomputation from scratch.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <map>

#include "core/base/Storage.h"
#include "core/money/AccountManage.h"
#include "core/money/Accounts.h"
#include "core/money/BalanceTypes.h"
#include "core/money/Journal.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

// Fixture whose helpers go through the ledger's save functions and expect no refusal, so setup
// fails at once if a rule blocks it.
class Journal : public ::testing::Test {
 protected:
  TLedger& Ledger() { return *db.Module()->Ledger(); }

  // Saves an account with an opening amount and start date and returns the id that SaveAccount
  // left in the entry.
  int AddAccount(const QString& name, double money, const QDate& start = QDate(2024, 1, 1)) {
    AccountEntry a;
    a.name = name;
    a.owner = QStringLiteral("张三");
    a.startDate = start;
    a.money = money;
    EXPECT_EQ(RefusalText([&] { SaveAccount(Ledger(), a); }), QString());
    return a.id;
  }
  // Starts from NewJournalEntry for the kind and date, then saves it. A typeId of 0 leaves the
  // entry without a category.
  qint64 AddEntry(int type, const QDate& date, double money, int account, qint64 typeId = 0,
                  const QString& title = QString()) {
    JournalEntry e = NewJournalEntry(type, date);
    e.money = money;
    e.accountId = account;
    e.balanceTypeId = typeId;
    e.title = title;
    EXPECT_EQ(RefusalText([&] { SaveJournalEntry(Ledger(), e); }), QString());
    return e.id;
  }
  // AddBalanceType creates the category, and its name is then set by a direct update.
  qint64 AddType(const QString& name, int type, qint64 parent) {
    const qint64 id = AddBalanceType(type, parent);
    db.Exec("UPDATE BalanceType SET BalanceTypeName = ? WHERE BalanceTypeID = ?", {name, id});
    return id;
  }
  // Runs the list statement with its bound values and reads Title by column name, so the titles
  // come back in the statement's own order.
  QStringList Titles(const JournalFilter& filter) {
    const SqlStatement s = JournalListStatement(Ledger(), filter);
    QSqlQuery q = ExecSql(s.sql, s.values);
    QStringList titles;
    while (q.next()) titles << q.value(q.record().indexOf("Title")).toString();
    return titles;
  }
  double AccountBalance(int id) { return db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {id}).toDouble(); }

  // The stored running values equal a recomputation from scratch.
  void ExpectBalancesRecomputed() {
    // Amounts are scaled to integer units of 1/10000 and rounded, so double drift cannot fail the
    // comparison. Type 1 adds and any other Type subtracts. Rows without a date are skipped, and
    // the rest are walked by date, then id, with one grand total and one total per account. Each
    // account's Balance must equal the sum of its rows, and an account without rows must hold
    // zero.
    QSqlQuery q = ExecSql(QStringLiteral(
        "SELECT BalanceID, AccountID, Type, IFNULL(Money, 0), TotalBalance, AccountBalance FROM Balance "
        "WHERE IFNULL(BalanceDate, '') <> '' ORDER BY BalanceDate, BalanceID"));
    qint64 total = 0;
    std::map<int, qint64> accounts;
    while (q.next()) {
      const qint64 units = qRound64(q.value(3).toDouble() * 10000) * (q.value(2).toInt() == 1 ? 1 : -1);
      total += units;
      qint64& account = accounts[q.value(1).toInt()];
      account += units;
      EXPECT_EQ(qRound64(q.value(4).toDouble() * 10000), total) << "TotalBalance of row " << q.value(0).toLongLong();
      EXPECT_EQ(qRound64(q.value(5).toDouble() * 10000), account) << "AccountBalance of row " << q.value(0).toLongLong();
    }
    QSqlQuery a = ExecSql(QStringLiteral("SELECT AccountID, IFNULL(Balance, 0) FROM Account"));
    while (a.next())
      EXPECT_EQ(qRound64(a.value(1).toDouble() * 10000), accounts[a.value(0).toInt()])
          << "Balance of account " << a.value(0).toInt();
  }

  TestDatabase db;
};

TEST_F(Journal, FiltersOfTheList) {
  const int cash = AddAccount("现金", 1000);
  const int bank = AddAccount("银行", 500);
  // Two same-named categories, one of each kind; a chain of four levels under 办公.
  const qint64 office = AddType("办公", 2, 0);
  // Together with the opening row of each account, the transfer shows as two rows with the same
  // title, one per account.
  const qint64 l2 = AddType("文具", 2, office);
  const qint64 l3 = AddType("纸张", 2, l2);
  const qint64 l4 = AddType("打印纸", 2, l3);
  const qint64 l5 = AddType("A4纸", 2, l4);
  const qint64 otherOffice = AddType("办公", 1, 0);
  AddEntry(2, QDate(2024, 2, 1), 10, cash, office, "办公费");
  AddEntry(2, QDate(2024, 2, 2), 20, cash, l5, "买A4纸");
  AddEntry(1, QDate(2024, 2, 3), 30, cash, otherOffice, "办公退款");
  AddEntry(2, QDate(2024, 2, 4), 40, bank, 0, "无分类 O'Neil");
  TransferEntry t{cash, bank, QDate(2024, 2, 5), 50, {}, "李四"};
  EXPECT_EQ(RefusalText([&] { SaveTransfer(Ledger(), t); }), QString());

  JournalFilter all;
  JournalFilter noTransfers;
  noTransfers.showTransfers = false;
  JournalFilter oneHidden = noTransfers;
  oneHidden.accountId = bank;
  JournalFilter expense;
  expense.category = JournalCategory::Expense;
  JournalFilter officeTree;
  officeTree.category = JournalCategory::One;
  officeTree.balanceTypeId = office;
  JournalFilter otherTree = officeTree;
  otherTree.balanceTypeId = otherOffice;
  JournalFilter quote;
  quote.title = "O'Neil";
  JournalFilter period;
  period.from = QDate(2024, 2, 2);
  period.to = QDate(2024, 2, 3);
  const QString transfer = "资金转帐:现金-->银行";
  // Hiding transfers drops both transfer rows unless an account is chosen. The expense filter
  // keeps a row without a category and one of the two transfer rows. A category filter takes its
  // descendants but not a same-named category of the other kind. The quote matches as typed, and
  // the period includes both end days.
  const struct {
    const char* name;
    JournalFilter filter;
    QStringList titles;
  } cases[] = {
      {"all, transfers shown", all, {"初始余额", "初始余额", "办公费", "买A4纸", "办公退款", "无分类 O'Neil", transfer, transfer}},
      {"all, transfers hidden", noTransfers, {"初始余额", "初始余额", "办公费", "买A4纸", "办公退款", "无分类 O'Neil"}},
      {"one account shows them", oneHidden, {"初始余额", "无分类 O'Neil", transfer}},
      {"支出 with a row without category", expense, {"办公费", "买A4纸", "无分类 O'Neil", transfer}},
      {"a category with descendants four levels down", officeTree, {"办公费", "买A4纸"}},
      {"the same-named category of the other kind", otherTree, {"办公退款"}},
      {"a title with a quote", quote, {"无分类 O'Neil"}},
      {"a period", period, {"买A4纸", "办公退款"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Titles(c.filter), c.titles);
  }
  // One account lists its own running balance.
  const SqlStatement s = JournalListStatement(Ledger(), oneHidden);
  // With one account chosen the statement reads AccountBalance and leaves out TotalBalance.
  EXPECT_TRUE(s.sql.contains("AccountBalance"));
  EXPECT_FALSE(s.sql.contains("TotalBalance"));
  // The office category plus its four levels of descendants makes five ids.
  EXPECT_EQ(BalanceTypeWithDescendants(office).size(), 5);
  ExpectBalancesRecomputed();
}

// a is made b's child while b is already a's child. The walk must still stop and list each once,
// starting with the id asked for.
TEST_F(Journal, DescendantsEndAtACycle) {
  const qint64 a = AddType("甲", 2, 0);
  const qint64 b = AddType("乙", 2, a);
  db.Exec("UPDATE BalanceType SET ParentBalanceTypeID = ? WHERE BalanceTypeID = ?", {b, a});
  EXPECT_EQ(BalanceTypeWithDescendants(a), (QList<qint64>{a, b}));
}

// ThisWeek starts on Monday: Sunday June 9 falls in the week from June 3. LastMonth from March 31
// starts February 29, LastYear from February 29, 2024 starts February 28, 2023, and LastWeek from
// March 1 starts February 24. All gives a null date.
TEST_F(Journal, Periods) {
  const struct {
    JournalPeriod period;
    QDate today, start;
  } cases[] = {
      {JournalPeriod::ThisWeek, QDate(2024, 6, 9), QDate(2024, 6, 3)},    // a Sunday
      {JournalPeriod::ThisWeek, QDate(2024, 6, 10), QDate(2024, 6, 10)},  // a Monday
      {JournalPeriod::LastMonth, QDate(2024, 3, 31), QDate(2024, 2, 29)},
      {JournalPeriod::LastYear, QDate(2024, 2, 29), QDate(2023, 2, 28)},
      {JournalPeriod::LastWeek, QDate(2024, 3, 1), QDate(2024, 2, 24)},
      {JournalPeriod::ThisMonth, QDate(2024, 3, 17), QDate(2024, 3, 1)},
      {JournalPeriod::ThisYear, QDate(2024, 3, 17), QDate(2024, 1, 1)},
      {JournalPeriod::All, QDate(2024, 3, 17), QDate()},
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodStart(c.period, c.today), c.start) << c.today.toString("yyyy-MM-dd").toStdString();
}

// Cash is 1000 - 100 + 40 = 940. Deleting the 100 expense must also rewrite the running values of
// the later rows, leaving 1040.
TEST_F(Journal, EntriesKeepTheRunningBalances) {
  const int cash = AddAccount("现金", 1000);
  const int bank = AddAccount("银行", 500);
  const qint64 early = AddEntry(2, QDate(2024, 2, 1), 100, cash);
  AddEntry(1, QDate(2024, 3, 1), 40, cash);
  AddEntry(2, QDate(2024, 3, 2), 5, bank);
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 940);
  // Deleting a past row rewrites the later values.
  DeleteJournalEntry(Ledger(), early);
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 1040);
  ExpectBalancesRecomputed();

  // An entry moved to another account and a later date.
  const qint64 moved = AddEntry(2, QDate(2024, 2, 10), 60, cash);
  // The 60 expense is moved from cash to bank on April 1: cash goes back to 1040 and bank becomes
  // 500 - 5 - 60 = 435.
  JournalEntry e = LoadJournalEntry(moved);
  e.accountId = bank;
  e.date = QDate(2024, 4, 1);
  EXPECT_EQ(RefusalText([&] { SaveJournalEntry(Ledger(), e); }), QString());
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 1040);
  EXPECT_DOUBLE_EQ(AccountBalance(bank), 435);
  ExpectBalancesRecomputed();

  // Rows without date or account are refused and nothing is written.
  const int rows = db.Scalar("SELECT COUNT(*) FROM Balance").toInt();
  // The undated entry has an account, so the date is checked first. Both refusals leave the row
  // count unchanged.
  JournalEntry undated = NewJournalEntry(2, QDate());
  undated.accountId = cash;
  undated.money = 1;
  EXPECT_EQ(RefusalText([&] { SaveJournalEntry(Ledger(), undated); }), "请选择发生日期!");
  JournalEntry noAccount = NewJournalEntry(2, QDate(2024, 3, 3));
  EXPECT_EQ(RefusalText([&] { SaveJournalEntry(Ledger(), noAccount); }), "请选择所属帐户!");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Balance").toInt(), rows);
}

// The opening row is an income of category 3, dated at the start date and carrying the owner.
TEST_F(Journal, AccountsAndTheirOpeningRows) {
  const int cash = AddAccount("现金", 1000, QDate(2024, 1, 1));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Balance WHERE AccountID = ? AND Title = '初始余额' AND Type = 1 "
                      "AND BalanceTypeID = 3 AND BalanceDate = '2024-01-01' AND Owner = '张三'",
                      {cash})
                .toInt(),
            1);
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 1000);
  AddEntry(2, QDate(2024, 1, 5), 100, cash);
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 900);
  // A manual "初始余额" entry.
  const qint64 manual = AddEntry(1, QDate(2024, 1, 3), 7, cash, 3, "初始余额");
  // The amount changed and StartDate moved past the expense: only the opening row follows.
  AccountEntry a = LoadAccount(cash);
  a.money = 2000;
  a.startDate = QDate(2024, 1, 10);
  // The opening row moves to 2000 on January 10, while the manual row of 7 keeps its amount and
  // date despite sharing the title and category. The balance becomes 2000 + 7 - 100 = 1907.
  EXPECT_EQ(RefusalText([&] { SaveAccount(Ledger(), a); }), QString());
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT Money FROM Balance WHERE BalanceID = ?", {manual}).toDouble(), 7);
  EXPECT_EQ(db.Scalar("SELECT BalanceDate FROM Balance WHERE BalanceID = ?", {manual}).toString(), "2024-01-03");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Balance WHERE AccountID = ? AND Money = 2000 AND BalanceDate = '2024-01-10'",
                      {cash})
                .toInt(),
            1);
  EXPECT_DOUBLE_EQ(AccountBalance(cash), 1907);
  ExpectBalancesRecomputed();
  // Checks, then the delete refused while rows name it; allowed without.
  AccountEntry bad;
  // A default entry is refused first for its empty name and then, once named, for its missing
  // start date.
  EXPECT_EQ(RefusalText([&] { SaveAccount(Ledger(), bad); }), "帐户别名不能为空，请输入！");
  bad.name = "x";
  EXPECT_EQ(RefusalText([&] { SaveAccount(Ledger(), bad); }), "开户日期不能为空，请输入！");
  // Cash has rows, so its delete is refused. An account inserted directly has none and is deleted.
  EXPECT_EQ(RefusalText([&] { DeleteAccount(cash); }), "该帐户正在使用中,不能被删除!");
  db.Exec("INSERT INTO Account (AccountName) VALUES ('空帐户')");
  const int empty = db.Scalar("SELECT last_insert_rowid()").toInt();
  EXPECT_EQ(RefusalText([&] { DeleteAccount(empty); }), QString());
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM Account WHERE AccountID = ?", {empty}).isValid());
}

TEST_F(Journal, TransfersMoveBothBalancesAndNoTotal) {
  const int a = AddAccount("甲", 1000);
  const int b = AddAccount("乙", 200);
  AddEntry(2, QDate(2024, 3, 5), 10, a);
  // Snapshot of TotalBalance before the transfer; its last value belongs to the March 5 row, the
  // latest one.
  const QVariantList totals = [&] {
    QVariantList v;
    QSqlQuery q = ExecSql("SELECT TotalBalance FROM Balance ORDER BY BalanceDate, BalanceID");
    while (q.next()) v << q.value(0);
    return v;
  }();
  TransferEntry t{a, b, QDate(2024, 3, 1), 50, "调拨", "李四"};
  EXPECT_EQ(RefusalText([&] { SaveTransfer(Ledger(), t); }), QString());
  // The March 1 transfer of 50 leaves a at 1000 - 10 - 50 = 940 and b at 200 + 50 = 250. Its two
  // rows cancel in the grand total, so the March 5 total keeps its old value.
  EXPECT_DOUBLE_EQ(AccountBalance(a), 940);
  EXPECT_DOUBLE_EQ(AccountBalance(b), 250);
  // The totals of the other rows are unchanged from the day on.
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT TotalBalance FROM Balance WHERE BalanceDate = '2024-03-05'").toDouble(),
                   totals.last().toDouble());
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM AccountTransfer").toInt(), 1);
  ExpectBalancesRecomputed();
  // The refusals, in order.
  const struct {
    TransferEntry entry;
    const char* refusal;
  } refused[] = {
      {{0, 0, QDate(), QVariant(), {}, {}}, "请选择源帐户!"},
      {{a, 0, QDate(), QVariant(), {}, {}}, "请选择目标帐户!"},
      {{a, a, QDate(), QVariant(), {}, {}}, "源帐户与目标帐户不能相同!"},
      {{a, b, QDate(), QVariant(), {}, {}}, "请输入转帐金额"},
      {{a, b, QDate(), 0, {}, {}}, "请输入转帐日期"},
  };
  // Each case fills only the fields before the next check, so the checks are met in the order
  // source, target, distinct, amount, date. A null amount is refused while 0 passes to the date
  // check. No refused case adds a transfer.
  for (const auto& r : refused) EXPECT_EQ(RefusalText([&] { SaveTransfer(Ledger(), r.entry); }), QString::fromUtf8(r.refusal));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM AccountTransfer").toInt(), 1);
}

TEST_F(Journal, AnEmptyIsDelIsActive) {
  // A NULL IsDel counts as active like 0, and only 1 hides an account. The list statement with
  // false returns two accounts, while AllAccounts returns all three.
  db.Exec("INSERT INTO Account (AccountName, IsDel) VALUES ('空标记', NULL), ('注销', 1), ('正常', 0)");
  QStringList names;
  for (const AccountChoice& c : ActiveAccounts()) names << c.name;
  EXPECT_EQ(names, QStringList({"空标记", "正常"}));
  QSqlQuery q = ExecSql(AccountListStatement(false).sql);
  int listed = 0;
  while (q.next()) ++listed;
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(AllAccounts().size(), 3);
}

TEST_F(Journal, CategoryEditorRules) {
  db.Exec("UPDATE BalanceType SET SortNum = NULL WHERE BalanceTypeID IN (2, 4)");
  // With SortNum cleared on two rows, numbering sets SortNum equal to the id, and five rows then
  // match.
  NumberBalanceTypes();
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM BalanceType WHERE SortNum = BalanceTypeID").toInt(), 5);
  const qint64 added = AddBalanceType(2, 0);
  // A new top-level expense category gets SortNum equal to its id. The expected text joins its
  // default name, Type 2, parent 0, IsStat 1 and IsSystem 0.
  EXPECT_EQ(db.Scalar("SELECT BalanceTypeName || Type || ParentBalanceTypeID || IsStat || IsSystem FROM BalanceType "
                      "WHERE BalanceTypeID = ? AND SortNum = BalanceTypeID",
                      {added})
                .toString(),
            "新增分类2010");
  // Swapping with the neighbour; the tops of 支出 in order.
  const qint64 second = AddBalanceType(2, 0);
  SwapBalanceTypeOrder(added, second);
  QList<qint64> tops;
  for (const BalanceTypeNode& n : TopBalanceTypes(2)) tops << n.id;
  // After the swap the later-added category lists before the earlier one, behind categories 2 and
  // 4.
  EXPECT_EQ(tops, (QList<qint64>{2, 4, second, added}));
  // Deletes: used, parent, system, unused.
  const qint64 child = AddBalanceType(2, second);
  const int account = AddAccount("现金", 0);
  AddEntry(2, QDate(2024, 1, 2), 1, account, child);
  // Deletes are checked in turn: a category used by an entry, one with children, and system
  // category 4 are refused. The unused one is deleted, which leaves three of the four ids.
  EXPECT_EQ(RefusalText([&] { DeleteBalanceType(child); }), "该收支分类在收支管理中已被使用,不能被删除!");
  EXPECT_EQ(RefusalText([&] { DeleteBalanceType(second); }), "该收支分类下还有子分类,不能被删除!");
  EXPECT_EQ(RefusalText([&] { DeleteBalanceType(4); }), "系统分类不能被删除!");
  EXPECT_EQ(RefusalText([&] { DeleteBalanceType(added); }), QString());
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM BalanceType WHERE BalanceTypeID IN (?, ?, ?, 4)", {child, second, added}).toInt(), 3);
}

}  // namespace
