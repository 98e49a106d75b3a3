/*
 * Builds the journal window's list query and carries out its edits on the Balance table.
 * JournalListStatement assembles SQL text and positional values together in one SqlStatement. It
 * uses BalanceTypeWithDescendants for a category subtree and TransferTypeIDs, through the ledger,
 * to hide transfer legs. SaveJournalEntry and DeleteJournalEntry each run inside one
 * TransactionGuard: they write, pass the affected dates and accounts to a RecalcStarts, run it on
 * the ledger, and only then commit. The remaining functions read rows and lists for the entry
 * editor.
 */
#include "core/money/Journal.h"

#include <QSet>
#include <QSqlQuery>
#include <map>
#include <vector>

#include "core/base/CommandGuard.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/money/Ledger.h"
#include "core/money/RecalcStarts.h"

namespace {

// A key of 0 or below is bound as NULL, so an unset category leaves BalanceTypeID empty instead of
// storing 0.
QVariant KeyOrNull(qint64 key) { return key > 0 ? QVariant(key) : QVariant(); }
// Empty text is bound as NULL rather than as an empty string.
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

QList<qint64> BalanceTypeWithDescendants(qint64 balanceTypeId) {
  // The category table is small: read the parent links once and walk them in memory.
  std::map<qint64, std::vector<qint64>> children;
  QSqlQuery q = ExecSql(QStringLiteral(
      "SELECT BalanceTypeID, ParentBalanceTypeID FROM BalanceType WHERE ParentBalanceTypeID IS NOT NULL"));
  while (q.next()) children[q.value(1).toLongLong()].push_back(q.value(0).toLongLong());
  // Breadth-first walk where result doubles as the queue, and i also reaches entries appended
  // inside the loop. Example: 5 has children 7 and 8, and 7 has child 9; the walk gives [5, 7, 8,
  // 9].
  QList<qint64> result{balanceTypeId};
  QSet<qint64> seen{balanceTypeId};
  for (int i = 0; i < result.size(); ++i) {
    const auto it = children.find(result[i]);
    if (it == children.end()) continue;
    for (qint64 child : it->second)
      if (!seen.contains(child)) {  // a parent cycle: each category once
        seen.insert(child);
        result.push_back(child);
      }
  }
  return result;
}

// The incoming category comes first. A category whose lookup gives 0 is left out, so the list may
// be empty.
QList<qint64> TransferTypeIDs(TLedger& ledger) {
  QList<qint64> ids;
  for (const char* name : {TransferInTypeName, TransferOutTypeName}) {
    const qint64 id = ledger.GetBalanceTypeID(QString::fromUtf8(name));
    if (id != 0) ids.push_back(id);
  }
  return ids;
}

SqlStatement JournalListStatement(TLedger& ledger, const JournalFilter& filter) {
  SqlStatement s;
  // An accountId of 0 or below lists every account against TotalBalance; a single account is
  // listed against its AccountBalance.
  const bool allAccounts = filter.accountId < 1;
  s.sql = QStringLiteral(
              "SELECT A.BalanceID, A.BalanceDate, A.Type, A.Money, A.BalanceTypeID, A.AccountID, A.%1, A.Title, "
              "A.Owner, A.OperType, A.PriKey, A.Flag, B.AccountName, C.BalanceTypeName, "
              "iif(A.Type = 1, A.Money, NULL) AS Income, iif(A.Type = 1, NULL, A.Money) AS Payout "
              "FROM Balance A LEFT JOIN Account B ON A.AccountID = B.AccountID "
              "LEFT JOIN BalanceType C ON A.BalanceTypeID = C.BalanceTypeID WHERE 1 = 1")
              .arg(allAccounts ? QStringLiteral("TotalBalance") : QStringLiteral("AccountBalance"));
  if (allAccounts) {
    if (!filter.showTransfers) {
      const QList<qint64> ids = TransferTypeIDs(ledger);
      // When neither transfer category exists, no condition is added and transfers stay listed.
      if (!ids.isEmpty()) {
        // A row without category is no transfer leg.
        s.sql += QStringLiteral(" AND IFNULL(A.BalanceTypeID, 0) NOT IN (%1)").arg(Placeholders(ids.size()));
        for (qint64 id : ids) s.values << id;
      }
    }
  } else {
    s.sql += QStringLiteral(" AND A.AccountID = ?");
    s.values << filter.accountId;
  }
  // Each condition appends its placeholders and their values in the same order, so the positions
  // in s.values keep matching the ? marks in s.sql.
  PeriodFilter(QStringLiteral("A.BalanceDate"), filter.from, filter.to).AppendPositional(s.sql, s.values);
  switch (filter.category) {
    case JournalCategory::Income:
      s.sql += QStringLiteral(" AND A.Type = 1");
      break;
    case JournalCategory::Expense:
      s.sql += QStringLiteral(" AND A.Type = 2");
      break;
    case JournalCategory::One: {
      // The list always holds the chosen category itself, so the IN clause has at least one
      // placeholder.
      const QList<qint64> ids = BalanceTypeWithDescendants(filter.balanceTypeId);
      s.sql += QStringLiteral(" AND A.BalanceTypeID IN (%1)").arg(Placeholders(ids.size()));
      for (qint64 id : ids) s.values << id;
      break;
    }
    case JournalCategory::None:
      break;
  }
  const QString title = filter.title.trimmed();
  if (!title.isEmpty()) {
    // The trimmed title is bound as a value, never spliced into the SQL; the escape clause follows
    // the placeholder.
    s.sql += QStringLiteral(" AND A.Title LIKE ?") + QLatin1String(LikeEscape);
    s.values << LikeContainsPattern(title);
  }
  // BalanceID breaks ties within a date, the same order in which the ledger computes running
  // balances.
  s.sql += QStringLiteral(" ORDER BY A.BalanceDate, A.BalanceID");
  return s;
}

QDate PeriodStart(JournalPeriod period, const QDate& today) {
  switch (period) {
    case JournalPeriod::All: return {};
    // Today plus the six days before it. Example: the 10th gives the 4th.
    case JournalPeriod::LastWeek: return today.addDays(-6);
    case JournalPeriod::LastMonth: return today.addMonths(-1);  // clipped to the month's end
    case JournalPeriod::LastYear: return today.addYears(-1);
    // Example: a Wednesday (day 3) adds -2 days and lands on that week's Monday.
    case JournalPeriod::ThisWeek: return today.addDays(1 - today.dayOfWeek());  // Sunday is day 7
    case JournalPeriod::ThisMonth: return QDate(today.year(), today.month(), 1);
    case JournalPeriod::ThisYear: return QDate(today.year(), 1, 1);
  }
  // Reached only for a value outside the enum.
  return {};
}

JournalEntry NewJournalEntry(int type, const QDate& today) {
  JournalEntry e;
  e.type = type;
  e.date = today;
  return e;
}

JournalEntry LoadJournalEntry(qint64 balanceId) {
  QSqlQuery q = ReadRowOrFail(QStringLiteral("SELECT Type, BalanceDate, BalanceTypeID, Owner, Money, AccountID, Title "
                                             "FROM Balance WHERE BalanceID = ?"),
                              {balanceId}, QStringLiteral("该收支记录已被删除!"));
  JournalEntry e;
  e.id = balanceId;
  e.type = q.value(0).toInt();
  e.date = DbToDate(q.value(1));
  e.balanceTypeId = q.value(2).toLongLong();
  e.owner = q.value(3).toString();
  // An empty stored amount stays null, so the editor can tell it apart from 0.
  e.money = q.value(4).isNull() ? QVariant() : QVariant(q.value(4).toDouble());
  e.accountId = q.value(5).toInt();
  e.title = q.value(6).toString();
  return e;
}

void SaveJournalEntry(TLedger& ledger, JournalEntry& entry) {
  // Both refusals happen before the transaction opens, so nothing is written.
  if (!entry.date.isValid()) throw Refusal(QString::fromUtf8(JournalNoDateMessage));
  if (entry.accountId <= 0) throw Refusal(QString::fromUtf8(JournalNoAccountMessage));
  // The amount is rounded with RoundCurrency before storing; a null amount stays null.
  const QVariant money = entry.money.isNull() ? QVariant() : QVariant(RoundCurrency(entry.money.toDouble()));
  TransactionGuard guard;
  RecalcStarts starts;
  if (entry.id > 0) {
    // The old date and account are read before the update overwrites them. A row moved to a later
    // date or another account is then still recalculated from its old place.
    QSqlQuery old = ReadRowOrFail(QStringLiteral("SELECT BalanceDate, AccountID FROM Balance WHERE BalanceID = ?"),
                                  {entry.id}, QStringLiteral("该收支记录已被删除!"));
    starts.Note(DbToDateTime(old.value(0)), old.value(1));
    // Releases the read before the write on the same connection.
    old.finish();
    ExecSql(QStringLiteral("UPDATE Balance SET Type = ?, BalanceDate = ?, BalanceTypeID = ?, Owner = ?, Money = ?, "
                           "AccountID = ?, Title = ? WHERE BalanceID = ?"),
            {entry.type, DateToDb(entry.date), KeyOrNull(entry.balanceTypeId), TextOrNull(entry.owner), money,
             entry.accountId, TextOrNull(entry.title), entry.id});
  } else {
    ExecSql(QStringLiteral("INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Owner, Money, AccountID, Title) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {entry.type, DateToDb(entry.date), KeyOrNull(entry.balanceTypeId), TextOrNull(entry.owner), money,
             entry.accountId, TextOrNull(entry.title)});
    // On a new row, entry.id is set to the key of the row just inserted.
    entry.id = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }
  starts.Note(entry.date, entry.accountId);
  // The recalculation runs inside the transaction, so if it fails the write rolls back with it.
  starts.Run(ledger);
  guard.CommitOrThrow();
}

void DeleteJournalEntry(TLedger& ledger, qint64 balanceId) {
  TransactionGuard guard;
  RecalcStarts starts;
  // A missing row is not refused: no start is noted, and the delete removes nothing.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT BalanceDate, AccountID FROM Balance WHERE BalanceID = ?"), {balanceId});
  if (q.next()) starts.Note(DbToDateTime(q.value(0)), q.value(1));
  q.finish();
  ExecSql(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {balanceId});
  starts.Run(ledger);
  guard.CommitOrThrow();
}

QStringList JournalOwnerNames() {
  QStringList names;
  // Empty and NULL names are skipped, and the rest come in UserID order.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT UserName FROM UserInfo WHERE IFNULL(UserName, '') <> '' ORDER BY UserID"));
  while (q.next()) names << q.value(0).toString();
  return names;
}

QList<QPair<qint64, QString>> BalanceTypesOfKind(int type) {
  QList<QPair<qint64, QString>> types;
  // type is compared with BalanceType.Type; JournalEntry uses 1 for income and 2 for expense.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName FROM BalanceType WHERE Type = ? "
                                       "ORDER BY BalanceTypeID"), {type});
  while (q.next()) types.push_back({q.value(0).toLongLong(), q.value(1).toString()});
  return types;
}
