/*
 * Reads and writes bank accounts (Account), their money movements (Balance) and transfers between
 * accounts. Saving an account or a transfer writes the Account or AccountTransfer row together
 * with its Balance rows in one transaction, notes each affected account with the dates the change
 * touches in a RecalcStarts, and runs it on the ledger before committing. Amounts pass through
 * RoundCurrency before they are stored, and empty texts are stored as NULL. Deleting,
 * deregistering and transferring announce a money change; saving an account does not announce one
 * here.
 */
#include "core/money/AccountManage.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/money/Ledger.h"
#include "core/money/RecalcStarts.h"

namespace {

// An empty text becomes a null QVariant, bound as NULL.
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant Money(const QVariant& amount) {
  // A null amount stays null, so an account without an opening amount stores NULL instead of 0.
  return amount.isNull() ? QVariant() : QVariant(RoundCurrency(amount.toDouble()));
}

}  // namespace

SqlStatement AccountListStatement(bool showAll) {
  SqlStatement s;
  s.sql = QStringLiteral("SELECT * FROM Account");
  // IFNULL makes a NULL IsDel count as 0, so rows never flagged stay in the list.
  if (!showAll) s.sql += QStringLiteral(" WHERE IFNULL(IsDel, 0) = 0");
  s.sql += QStringLiteral(" ORDER BY AccountID");
  return s;
}

SqlStatement AccountDetailStatement(int accountId) {
  // Income and Payout split Money by Type: Type 1 fills Income, and any other Type, NULL included,
  // fills Payout. The LEFT JOIN keeps movements whose category row is missing, with a NULL
  // category name.
  return {QStringLiteral("SELECT A.BalanceID, A.BalanceDate, A.Type, A.Money, A.AccountBalance, A.Title, "
                         "B.BalanceTypeName, iif(A.Type = 1, A.Money, NULL) AS Income, "
                         "iif(A.Type = 1, NULL, A.Money) AS Payout FROM Balance A "
                         "LEFT JOIN BalanceType B ON A.BalanceTypeID = B.BalanceTypeID "
                         "WHERE A.AccountID = ? ORDER BY A.BalanceDate, A.BalanceID"),
          {accountId}};
}

AccountEntry LoadAccount(int accountId) {
  QSqlQuery q = ReadRowOrFail(QStringLiteral("SELECT AccountName, BankName, Account, CardID, AccountOwner, MoneyType, "
                                             "DepositType, Remark, StartDate, Money, IsDel FROM Account WHERE AccountID = ?"),
                              {accountId}, QStringLiteral("该帐户已被删除!"));
  AccountEntry e;
  e.id = accountId;
  e.name = q.value(0).toString();
  e.bankName = q.value(1).toString();
  e.account = q.value(2).toString();
  e.cardId = q.value(3).toString();
  e.owner = q.value(4).toString();
  e.moneyType = q.value(5).toString();
  e.depositType = q.value(6).toString();
  e.remark = q.value(7).toString();
  e.startDate = DbToDate(q.value(8));
  // A NULL Money is kept as a null QVariant instead of becoming 0.0.
  e.money = q.value(9).isNull() ? QVariant() : QVariant(q.value(9).toDouble());
  e.isDel = q.value(10);
  return e;
}

void SaveAccount(TLedger& ledger, AccountEntry& e) {
  // Both checks run before any transaction, so a refused entry writes nothing.
  if (e.name.trimmed().isEmpty()) throw Refusal(QString::fromUtf8(AccountNoNameMessage));
  if (!e.startDate.isValid()) throw Refusal(QString::fromUtf8(AccountNoStartDateMessage));
  const QVariant money = Money(e.money);
  const QVariantList columns{e.name,          TextOrNull(e.bankName), TextOrNull(e.account),   TextOrNull(e.cardId),
                             TextOrNull(e.owner), TextOrNull(e.moneyType), TextOrNull(e.depositType),
                             TextOrNull(e.remark), DateToDb(e.startDate), money};
  const qint64 openingType = ledger.GetBalanceTypeID(QString::fromUtf8(OpeningBalanceTypeName));
  TransactionGuard guard;
  RecalcStarts starts;
  if (e.id <= 0) {
    QVariantList values = columns;
    // The rounded opening amount is bound twice: as Money and again as the starting Balance,
    // making eleven values for eleven placeholders.
    values << money;
    ExecSql(QStringLiteral("INSERT INTO Account (AccountName, BankName, Account, CardID, AccountOwner, MoneyType, "
                           "DepositType, Remark, StartDate, Money, Balance, IsDel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            values);
    // last_insert_rowid is read on the same connection right after the insert, inside the
    // transaction, so it is this account's key.
    e.id = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    e.isDel = 0;
    // The opening row is Type 1, so the detail list shows it as income; a null opening amount is
    // written here as 0.0 although the account's Money stays NULL.
    ExecSql(QStringLiteral("INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Title, Money, Owner, AccountID) "
                           "VALUES (1, ?, ?, ?, ?, ?, ?)"),
            {DateToDb(e.startDate), openingType, QString::fromUtf8(OpeningBalanceTypeName),
             money.isNull() ? QVariant(0.0) : money, TextOrNull(e.owner), e.id});
    starts.Note(e.startDate, e.id);
  } else {
    // The stored start date is read before the UPDATE so that the recalculation also covers the
    // old date when the start moves.
    QSqlQuery old = ReadRowOrFail(QStringLiteral("SELECT StartDate FROM Account WHERE AccountID = ?"), {e.id},
                                  QStringLiteral("该帐户已被删除!"));
    starts.Note(DbToDateTime(old.value(0)), e.id);
    // Releases the read query before the same table is written.
    old.finish();
    QVariantList values = columns;
    values << e.id;
    ExecSql(QStringLiteral("UPDATE Account SET AccountName = ?, BankName = ?, Account = ?, CardID = ?, AccountOwner = ?, "
                           "MoneyType = ?, DepositType = ?, Remark = ?, StartDate = ?, Money = ? WHERE AccountID = ?"),
            values);
    // Without an opening amount the opening Balance row keeps both its money and its date.
    if (!money.isNull()) {
      // Only the account's opening row; a manual entry of the same category stays as it is.
      QSqlQuery opening = ExecSql(QStringLiteral("SELECT BalanceID, BalanceDate FROM Balance WHERE AccountID = ? "
                                                 "AND BalanceTypeID = ? AND Title = ? ORDER BY BalanceID LIMIT 1"),
                                  {e.id, openingType, QString::fromUtf8(OpeningBalanceTypeName)});
      if (opening.next()) {
        const qint64 openingId = opening.value(0).toLongLong();
        // The opening row's old date is noted too, because it is moved to the new start date
        // below.
        starts.Note(DbToDateTime(opening.value(1)), e.id);
        opening.finish();
        ExecSql(QStringLiteral("UPDATE Balance SET Money = ?, BalanceDate = ? WHERE BalanceID = ?"),
                {money, DateToDb(e.startDate), openingId});
      }
    }
    // The new start date is noted whether or not an opening row was found.
    starts.Note(e.startDate, e.id);
  }
  starts.Run(ledger);
  guard.CommitOrThrow();
}

void DeleteAccount(int accountId) {
  // Any Balance row blocks the delete, the opening row included; since SaveAccount gives every new
  // account its opening row, such an account is refused here for as long as that row remains.
  if (ScalarSql(QStringLiteral("SELECT 1 FROM Balance WHERE AccountID = ? LIMIT 1"), {accountId}).isValid())
    throw VarloError(QString::fromUtf8(AccountInUseMessage), MsgKind::Warning);
  // A row that names the account between the check and the delete keeps it.
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM Account WHERE AccountID = ? AND NOT EXISTS "
                         "(SELECT 1 FROM Balance WHERE AccountID = ?)"), {accountId, accountId});
  // Announced even when the guarded DELETE removed nothing.
  AnnounceChange(ChangeKind::Money);
  guard.CommitOrThrow();
}

void SetAccountDeregistered(int accountId, bool deregistered) {
  TransactionGuard guard;
  // No existence check: an unknown id changes no row but still announces and commits.
  ExecSql(QStringLiteral("UPDATE Account SET IsDel = ? WHERE AccountID = ?"), {deregistered ? 1 : 0, accountId});
  AnnounceChange(ChangeKind::Money);
  guard.CommitOrThrow();
}

void SaveTransfer(TLedger& ledger, const TransferEntry& t) {
  if (t.sourceAccount <= 0) throw Refusal(QString::fromUtf8(TransferNoSourceMessage));
  if (t.destAccount <= 0) throw Refusal(QString::fromUtf8(TransferNoDestMessage));
  // Both ids are checked for presence and difference only; whether the accounts exist is not
  // checked.
  if (t.sourceAccount == t.destAccount) throw Refusal(QString::fromUtf8(TransferSameAccountMessage));
  if (t.money.isNull()) throw Refusal(QString::fromUtf8(TransferNoMoneyMessage));
  if (!t.date.isValid()) throw Refusal(QString::fromUtf8(TransferNoDateMessage));
  const QVariant money = Money(t.money);
  const QString name = QStringLiteral("SELECT AccountName FROM Account WHERE AccountID = ?");
  // Names are read before the transaction; with accounts named A and B the title is "资金转帐:A-->B",
  // and a missing account leaves its part empty.
  const QString title = QStringLiteral("资金转帐:") + ScalarSql(name, {t.sourceAccount}).toString() +
                        QStringLiteral("-->") + ScalarSql(name, {t.destAccount}).toString();
  TransactionGuard guard;
  ExecSql(QStringLiteral("INSERT INTO AccountTransfer (SourceAccount, DestAccount, TransferDate, Money, Remark, "
                         "TransferMan) VALUES (?, ?, ?, ?, ?, ?)"),
          {t.sourceAccount, t.destAccount, DateToDb(t.date), money, TextOrNull(t.remark), TextOrNull(t.man)});
  const QString leg = QStringLiteral("INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Title, Money, Owner, "
                                     "AccountID) VALUES (?, ?, ?, ?, ?, ?, ?)");
  // The Type 2 leg debits the source (shown as Payout), the Type 1 leg credits the destination
  // (shown as Income); both share the title, date and rounded amount.
  ExecSql(leg, {2, DateToDb(t.date), ledger.GetBalanceTypeID(QString::fromUtf8(TransferOutTypeName)), title, money,
                TextOrNull(t.man), t.sourceAccount});
  ExecSql(leg, {1, DateToDb(t.date), ledger.GetBalanceTypeID(QString::fromUtf8(TransferInTypeName)), title, money,
                TextOrNull(t.man), t.destAccount});
  RecalcStarts starts;
  // Both accounts are recalculated from the transfer date.
  starts.Note(t.date, t.sourceAccount);
  starts.Note(t.date, t.destAccount);
  starts.Run(ledger);
  guard.CommitOrThrow();
}

QList<QPair<int, QString>> AllAccounts() {
  QList<QPair<int, QString>> accounts;
  // SortNum IS NULL is 0 for filled rows and 1 for empty ones, so unsorted accounts come last,
  // then by SortNum and key; deregistered accounts are included.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT AccountID, AccountName FROM Account ORDER BY SortNum IS NULL, SortNum, AccountID"));
  while (q.next()) accounts.push_back({q.value(0).toInt(), q.value(1).toString()});
  return accounts;
}
