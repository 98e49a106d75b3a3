/*
 * Builds each SQL statement for receivables and payables from one text, filling in a side's table
 * and column names from a DueSideSpec, so one set of functions serves both sides. Each write opens
 * a TransactionGuard, and the order within it matters: first the due row or its registrations,
 * then the stored Balance, then the journal rows in table Balance. Each journal change notes its
 * old and new date and account in a RecalcStarts, which is run against the ledger just before the
 * commit. Most writes announce a money change after committing.
 */
#include "core/money/ReceivablePayable.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/money/Ledger.h"
#include "core/money/RecalcStarts.h"

namespace {

// Positional aggregate initialisation: the values must follow the member order of DueSideSpec
// exactly, and two swapped const char* entries would still compile but put the wrong name into
// every statement.
const DueSideSpec ReceivableSpec = {
    DueSide::Receivable, "AccountReceivable", "ReceivableID", "ReceiveDate", "CustomerID", "ShouldReceive",
    "RealReceive", "ShipmentBillID", "ShipmentBill", "ShipmentTypeID", "ShipmentBillCode", "ShipmentDetail",
    "ReceiveReg", "ReceiveMoney", "PayMan", 2, bkIncome, botShipmentBill, botFirstReceive, botReceiveReg,
    SaleReceiptTypeName, ShipmentBillReceiptTitlePrefix, "实收帐款", "收款登记", "请选择收款帐户", "请输入收款金额",
    "收款金额不能大于应收帐款中的余额!", false,
};

// examUserAsText is true here, so ExamineDue writes the user id into this table as a string.
const DueSideSpec PayableSpec = {
    DueSide::Payable, "AccountPayable", "PayableID", "PayDate", "ProviderID", "ShouldPay", "RealPay",
    "StockBillID", "StockBill", "StockTypeID", "StockBillCode", "StockDetail", "PayReg", "PayMoney",
    "ReceiveMan", 1, bkExpense, botStockBill, botFirstPay, botPayReg, PurchasePaymentTypeName,
    StockBillPaymentTitlePrefix, "实付帐款", "付款登记", "请选择付款帐户", "请输入付款金额",
    "付款金额不能大于应付帐款中的余额!", true,
};

// Fills %T table, %K key, %D money date, %P partner, %S should, %R real, %B bill column, %G
// registrations, %M registration money, %N registration's man; names only from the descriptor.
QString Sql(const DueSideSpec& s, QString text) {
  // The replacements run in sequence over the growing text, so a substituted name containing one
  // of the later placeholders would be replaced again; the names in both specs contain none.
  // Example: "DELETE FROM %G WHERE %K = ?" on the receivable side becomes "DELETE FROM ReceiveReg
  // WHERE ReceivableID = ?".
  text.replace(QLatin1String("%T"), QString::fromUtf8(s.table));
  text.replace(QLatin1String("%K"), QString::fromUtf8(s.keyColumn));
  text.replace(QLatin1String("%D"), QString::fromUtf8(s.moneyDateColumn));
  text.replace(QLatin1String("%P"), QString::fromUtf8(s.partnerColumn));
  text.replace(QLatin1String("%S"), QString::fromUtf8(s.shouldColumn));
  text.replace(QLatin1String("%R"), QString::fromUtf8(s.realColumn));
  text.replace(QLatin1String("%B"), QString::fromUtf8(s.billColumn));
  text.replace(QLatin1String("%G"), QString::fromUtf8(s.regTable));
  text.replace(QLatin1String("%M"), QString::fromUtf8(s.regMoneyColumn));
  text.replace(QLatin1String("%N"), QString::fromUtf8(s.regManColumn));
  return text;
}

// An empty box stays NULL in the table; any other amount is stored rounded by RoundCurrency.
QVariant Money(const QVariant& amount) {
  return amount.isNull() ? QVariant() : QVariant(RoundCurrency(amount.toDouble()));
}
// Keys of 0 or below are stored as NULL, so a missing account or partner leaves the column empty.
QVariant KeyOrNull(int key) { return key > 0 ? QVariant(key) : QVariant(); }
// Empty text is stored as NULL.
QVariant TextOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Deletes the journal rows of one origin, noting where the balances change.
void DeleteJournalRows(const QString& where, const QVariantList& values, RecalcStarts& starts) {
  // The rows are read before they are deleted, because their dates and accounts are what the
  // running balances must be recomputed from, and they cannot be read afterwards.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT BalanceDate, AccountID FROM Balance WHERE ") + where, values);
  while (q.next()) starts.Note(DbToDateTime(q.value(0)), q.value(1));
  // Releases the result set before the DELETE runs on the same table.
  q.finish();
  ExecSql(QStringLiteral("DELETE FROM Balance WHERE ") + where, values);
}

// What one journal row of a receivable or payable holds.
struct JournalOrigin {
  // operType together with priKey identifies the origin of the row; type goes to Balance.Type.
  int operType = 0;
  qint64 priKey = 0;
  int type = 0;
  // Resolved to BalanceTypeID and, like title, written only when a row is appended; an update
  // leaves both as they were.
  QString category;
  QString title;
};

// Rewrites the first journal row of the origin, or appends it; the old and new places are noted.
void UpsertJournalRow(TLedger& ledger, const JournalOrigin& origin, const QDate& date, const QVariant& money,
                      int accountId, RecalcStarts& starts) {
  // An empty amount is written as 0, so the journal row is kept rather than removed.
  const double amount = RoundCurrency(money.isNull() ? 0.0 : money.toDouble());
  // Only the oldest row of this origin, by BalanceID, is rewritten; any further rows of the same
  // origin are left alone.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT BalanceID, BalanceDate, AccountID FROM Balance "
                                       "WHERE OperType = ? AND PriKey = ? ORDER BY BalanceID LIMIT 1"),
                        {origin.operType, origin.priKey});
  if (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    // The old date and account are noted before being overwritten, so the recalculation starts
    // from the earlier of the old and new places and covers an account the row moves away from.
    starts.Note(DbToDateTime(q.value(1)), q.value(2));
    q.finish();
    ExecSql(QStringLiteral("UPDATE Balance SET Type = ?, BalanceDate = ?, Money = ?, AccountID = ? WHERE BalanceID = ?"),
            {origin.type, DateToDb(date), amount, KeyOrNull(accountId), id});
  } else {
    q.finish();
    // Owner is the signed-in user's name, or NULL when that name is empty.
    ExecSql(QStringLiteral("INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Title, Money, Owner, OperType, "
                           "PriKey, AccountID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {origin.type, DateToDb(date), ledger.GetBalanceTypeID(origin.category), origin.title, amount,
             TextOrNull(UserName), origin.operType, origin.priKey, KeyOrNull(accountId)});
  }
  // With no account only the total is noted, because KeyOrNull yields NULL and RecalcStarts::Note
  // skips null accounts.
  starts.Note(date.startOfDay(), KeyOrNull(accountId));
}

// True when the query returns a row, judged by whether ScalarSql's result is valid.
bool HasJournalRow(int operType, qint64 priKey) {
  return ScalarSql(QStringLiteral("SELECT 1 FROM Balance WHERE OperType = ? AND PriKey = ? LIMIT 1"),
                   {operType, priKey})
      .isValid();
}

// Removes the rows with their registrations and the journal rows of both; one guard around it.
void DeleteDueRows(TLedger& ledger, const DueSideSpec& s, const QVector<int>& dueIds) {
  TransactionGuard guard;
  RecalcStarts starts;
  // A subquery over the registrations, so these journal rows must be deleted before the
  // registrations themselves are deleted; otherwise the subquery would find nothing.
  const QString regRows = Sql(s, QStringLiteral("OperType = ? AND PriKey IN (SELECT RegID FROM %G WHERE %K = ?)"));
  for (int id : dueIds) {
    DeleteJournalRows(regRows, {s.regOperType, id}, starts);
    // Only the first-money row (21/22) is removed; a posting's row (1/2), keyed by the bill,
    // stays.
    DeleteJournalRows(QStringLiteral("OperType = ? AND PriKey = ?"), {s.firstOperType, id}, starts);
    ExecSql(Sql(s, QStringLiteral("DELETE FROM %G WHERE %K = ?")), {id});
    ExecSql(Sql(s, QStringLiteral("DELETE FROM %T WHERE %K = ?")), {id});
  }
  // Runs once after every row is gone, from the earliest date noted across all ids; with an empty
  // list nothing was noted and nothing is recomputed.
  starts.Run(ledger);
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

// The stored outstanding amount of a row (empty as 0); invalid when the row is gone.
QVariant StoredBalance(const DueSideSpec& s, int dueId) {
  // An empty Balance reads as 0; a missing row gives an invalid QVariant, which SaveDueReg treats
  // as gone.
  QSqlQuery q = ExecSql(Sql(s, QStringLiteral("SELECT IFNULL(Balance, 0) FROM %T WHERE %K = ?")), {dueId});
  return q.next() ? q.value(0) : QVariant();
}

}  // namespace

// Any value other than Receivable selects the payable spec.
const DueSideSpec& DueSpec(DueSide side) { return side == DueSide::Receivable ? ReceivableSpec : PayableSpec; }

// ---- Lists ----

SqlStatement DueListStatement(DueSide side, const DueListFilter& filter) {
  const DueSideSpec& s = DueSpec(side);
  // The table's own name columns are never written: the partner's name comes from CustomerInfo.
  SqlStatement st;
  // "WHERE 1 = 1" lets each filter below append its own " AND ..." clause without a special case
  // for the first one.
  st.sql = Sql(s, QStringLiteral(
      "SELECT A.%K, A.HappenDate, A.%D, A.%P, A.BillNo, A.%S, A.%R, A.Oddment, A.Balance, A.AccountID, "
      "A.%B, A.UserNum, A.Manager, A.ExamState, A.ExamDate, A.ExamUserNum, A.Remark, A.ChargeType, "
      "B.CustomerName, C.UserName FROM %T A LEFT JOIN CustomerInfo B ON A.%P = B.CustomerID "
      "LEFT JOIN UserInfo C ON A.UserNum = C.UserID WHERE 1 = 1"));
  // Placeholders and values are appended in the same order, and the order of st.values must follow
  // the order of the "?" in st.sql.
  PeriodFilter(QStringLiteral("A.HappenDate"), filter.from, filter.to).AppendPositional(st.sql, st.values);
  if (!filter.partnerName.isEmpty()) {
    st.sql += QStringLiteral(" AND B.CustomerName LIKE ?") + QString::fromUtf8(LikeEscape);
    st.values << LikeContainsPattern(filter.partnerName);
  }
  // ROUND: a residue of the floating arithmetic is settled; an empty Balance is not listed.
  if (!filter.showAll) st.sql += QStringLiteral(" AND ROUND(A.Balance, 4) <> 0");
  if (!filter.goodsName.isEmpty()) {
    // The goods first (one pass over their names), then their lines through the goods index.
    st.sql += Sql(s, QStringLiteral(" AND A.%B IN (SELECT T1.%B FROM ")) + QString::fromUtf8(s.detailTable) +
              QStringLiteral(" T1 WHERE T1.GoodsID IN (SELECT T2.GoodsID FROM GoodsInfo T2 WHERE T2.GoodsName LIKE ?") +
              QString::fromUtf8(LikeEscape) + QStringLiteral("))");
    st.values << LikeContainsPattern(filter.goodsName);
  }
  // Keys increase as rows are inserted, so descending key order puts the newest first.
  st.sql += Sql(s, QStringLiteral(" ORDER BY A.%K DESC"));
  return st;
}

SqlStatement DueRegListStatement(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  // Registrations are listed in RegID order, which is the order in which they were entered.
  return {Sql(s, QStringLiteral("SELECT A.*, B.AccountName, C.UserName FROM %G A LEFT JOIN Account B ON "
                                "A.AccountID = B.AccountID LEFT JOIN UserInfo C ON A.UserNum = C.UserID "
                                "WHERE A.%K = ? ORDER BY A.RegID")),
          {dueId}};
}

// ---- The outstanding amount ----

void RecalcDueBalance(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  // Correlated subquery sums this row's registrations; NULL parts count as 0. Example: Should 100,
  // Real 30, registrations 20 and 25, Oddment 5 gives 100 - 30 - 45 - 5 = 20. An unknown id
  // updates nothing.
  ExecSql(Sql(s, QStringLiteral(
              "UPDATE %T SET Balance = ROUND(IFNULL(%S, 0) - IFNULL(%R, 0) - IFNULL((SELECT SUM(%M) FROM %G "
              "WHERE %G.%K = %T.%K), 0) - IFNULL(Oddment, 0), 4) WHERE %K = ?")),
          {dueId});
}

// Registrations are left out because a new row has none. Example: should 100, real 30, empty
// oddment gives 70; an empty should or real gives an empty preview.
QVariant PreviewDueBalance(const QVariant& should, const QVariant& real, const QVariant& oddment) {
  if (should.isNull() || real.isNull()) return QVariant();
  return RoundCurrency(should.toDouble() - real.toDouble() - (oddment.isNull() ? 0.0 : oddment.toDouble()));
}

// ---- Examination and deletes ----

bool IsDueExamined(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  // A NULL ExamState or a missing row reads as 0, so both count as not examined.
  return ScalarSql(Sql(s, QStringLiteral("SELECT ExamState FROM %T WHERE %K = ?")), {dueId}).toInt() == 1;
}

void ExamineDue(DueSide side, int dueId, bool examine) {
  const DueSideSpec& s = DueSpec(side);
  TransactionGuard guard;
  if (examine) {
    const QVariant user = s.examUserAsText ? QVariant(QString::number(UserID)) : QVariant(UserID);
    ExecSql(Sql(s, QStringLiteral("UPDATE %T SET ExamState = 1, ExamDate = ?, ExamUserNum = ? WHERE %K = ?")),
            {DateToDb(Clock::Today()), user, dueId});
  } else {
    ExecSql(Sql(s, QStringLiteral("UPDATE %T SET ExamState = 0, ExamDate = NULL, ExamUserNum = NULL WHERE %K = ?")),
            {dueId});
  }
  AnnounceChange(ChangeKind::Money);
  guard.CommitOrThrow();
}

void DeleteDue(TLedger& ledger, DueSide side, int dueId) {
  // Checked before any transaction opens, so a refusal writes nothing; DeleteDues skips this
  // check.
  if (IsDueExamined(side, dueId)) throw Refusal(QString::fromUtf8(DueExaminedDeleteMessage));
  DeleteDueRows(ledger, DueSpec(side), {dueId});
}

void DeleteDues(TLedger& ledger, DueSide side, const QVector<int>& dueIds) {
  DeleteDueRows(ledger, DueSpec(side), dueIds);
}

void DeleteDueRegistration(TLedger& ledger, DueSide side, int regId) {
  const DueSideSpec& s = DueSpec(side);
  TransactionGuard guard;
  // The owning row is read first, because once the registration is deleted its key can no longer
  // be found; a missing registration leaves dueId invalid and skips the Balance recalculation.
  const QVariant dueId = ScalarSql(Sql(s, QStringLiteral("SELECT %K FROM %G WHERE RegID = ?")), {regId});
  RecalcStarts starts;
  DeleteJournalRows(QStringLiteral("OperType = ? AND PriKey = ?"), {s.regOperType, regId}, starts);
  ExecSql(Sql(s, QStringLiteral("DELETE FROM %G WHERE RegID = ?")), {regId});
  if (dueId.isValid() && !dueId.isNull()) RecalcDueBalance(side, dueId.toInt());
  starts.Run(ledger);
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

// ---- The source bill ----

DueSourceBill SourceBillOf(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  DueSourceBill bill;
  // An empty bill column and a missing row both give 0, and negative keys are turned into 0 below,
  // so billId 0 always means entered by hand.
  bill.billId = ScalarSql(Sql(s, QStringLiteral("SELECT IFNULL(%B, 0) FROM %T WHERE %K = ?")), {dueId}).toInt();
  if (bill.billId <= 0) {
    bill.billId = 0;
    return bill;
  }
  // Built with arg rather than Sql because the bill kind column has no placeholder. A bill that
  // has since been deleted leaves exists false while billId stays set, which lets a caller tell a
  // gone bill from a hand entry.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(QString::fromUtf8(s.billKindColumn), QString::fromUtf8(s.billTable), QString::fromUtf8(s.billColumn)),
                        {bill.billId});
  if (q.next()) {
    bill.exists = true;
    bill.kind = q.value(0).toInt();
  }
  return bill;
}

// ---- The editor ----

QVector<DuePartnerChoice> DuePartnerChoices(DueSide side) {
  QVector<DuePartnerChoice> choices;
  // Sorted by name and then by id, so partners with the same name keep a stable order.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT CustomerID, CustomerName FROM CustomerInfo WHERE CustomerKind = ? "
                                       "ORDER BY CustomerName, CustomerID"),
                        {DueSpec(side).partnerKind});
  while (q.next()) choices.push_back({q.value(0).toInt(), q.value(1).toString()});
  return choices;
}

DueEntry LoadDue(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  // The column order here fixes the indexes read below; the amounts stay QVariants so that a NULL
  // comes back as an empty box.
  QSqlQuery q = ReadRowOrFail(
      Sql(s, QStringLiteral("SELECT HappenDate, %D, %P, BillNo, %S, %R, Oddment, Balance, AccountID, Manager, "
                            "Remark, %B FROM %T WHERE %K = ?")),
      {dueId}, QString::fromUtf8(DueGoneMessage));
  DueEntry e;
  e.id = dueId;
  e.happenDate = DbToDate(q.value(0));
  e.moneyDate = DbToDate(q.value(1));
  e.partnerId = q.value(2).toInt();
  e.billNo = q.value(3).toString();
  e.should = q.value(4);
  e.real = q.value(5);
  e.oddment = q.value(6);
  e.balance = q.value(7);
  e.accountId = q.value(8).toInt();
  e.manager = q.value(9).toString();
  e.remark = q.value(10).toString();
  e.billId = q.value(11).toInt();
  return e;
}

void CheckDue(DueSide side, const DueEntry& entry) {
  if (side == DueSide::Receivable) {
    if (!entry.moneyDate.isValid()) throw Refusal(QStringLiteral("请选择收款日期!"));
    // Money received without an account would give a journal row of no account, and the running
    // total would part from the accounts. Nothing received needs none.
    if (!IsZeroAmount(entry.real.toDouble()) && entry.accountId <= 0) throw Refusal(QStringLiteral("请选择收款帐户!"));
    return;
  }
  // The payable checks run in this order, and only the first one that fails is raised.
  if (!entry.happenDate.isValid()) throw Refusal(QStringLiteral("请选择发生日期!"));
  if (!entry.moneyDate.isValid()) throw Refusal(QStringLiteral("请选择付款日期!"));
  if (entry.partnerId <= 0) throw Refusal(QStringLiteral("请选择供应商名称!"));
  if (entry.should.isNull()) throw Refusal(QStringLiteral("请输入应付金额!"));
  if (entry.real.isNull()) throw Refusal(QStringLiteral("请输入实付金额!"));
  if (entry.accountId <= 0) throw Refusal(QStringLiteral("请选择付款帐户!"));
}

void SaveDue(TLedger& ledger, DueSide side, DueEntry& entry) {
  // The checks run before the transaction opens, so a refusal leaves the database untouched.
  CheckDue(side, entry);
  const DueSideSpec& s = DueSpec(side);
  TransactionGuard guard;
  int id = entry.id;
  int billId = 0;
  // An empty oddment is stored as 0, while empty should and real amounts stay NULL.
  const QVariant oddment = entry.oddment.isNull() ? QVariant(0.0) : Money(entry.oddment);
  // Shared by the UPDATE and the INSERT, so its order must match both column lists up to Remark.
  const QVariantList common = {DateToDb(entry.happenDate), DateToDb(entry.moneyDate), KeyOrNull(entry.partnerId),
                               TextOrNull(entry.billNo), Money(entry.should), Money(entry.real), oddment,
                               KeyOrNull(entry.accountId), TextOrNull(entry.remark)};
  if (id > 0) {
    // The source bill is read from the stored row, not taken from entry.billId; a row deleted
    // meanwhile raises DueGoneMessage.
    QSqlQuery q = ReadRowOrFail(Sql(s, QStringLiteral("SELECT IFNULL(%B, 0) FROM %T WHERE %K = ?")), {id},
                                QString::fromUtf8(DueGoneMessage));
    billId = q.value(0).toInt();
    q.finish();
    QVariantList values = common;
    values << id;
    ExecSql(Sql(s, QStringLiteral("UPDATE %T SET HappenDate = ?, %D = ?, %P = ?, BillNo = ?, %S = ?, %R = ?, "
                                  "Oddment = ?, AccountID = ?, Remark = ? WHERE %K = ?")),
            values);
    // A stored row always gets the rule's Balance; any Balance typed in the editor is ignored
    // here.
    RecalcDueBalance(side, id);
  } else {
    QVariantList values = common;
    // Appends the creating user, ExamState 0 (not examined), and the typed Balance, which may be
    // NULL.
    values << UserID << 0 << Money(entry.balance);
    ExecSql(Sql(s, QStringLiteral("INSERT INTO %T (HappenDate, %D, %P, BillNo, %S, %R, Oddment, AccountID, Remark, "
                                  "UserNum, ExamState, Balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
            values);
    // Read on the same connection right after the INSERT, so it returns the new row's key.
    id = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    // An empty box gets the rule's value: stored empty, the row would be hidden and refuse receipts.
    if (entry.balance.isNull()) RecalcDueBalance(side, id);
  }
  if (side == DueSide::Receivable)
    ExecSql(Sql(s, QStringLiteral("UPDATE %T SET Manager = ? WHERE %K = ?")), {TextOrNull(entry.manager), id});

  // One journal row for the first money: a posting's row stays the one row of a posted bill.
  RecalcStarts starts;
  JournalOrigin origin;
  origin.type = s.balanceKind;
  origin.category = QString::fromUtf8(s.categoryName);
  // A row from a posting shares the posting's journal row, keyed by the bill; a row entered by
  // hand has its own row, keyed by itself.
  if (billId > 0) {
    origin.operType = s.postingOperType;
    origin.priKey = billId;
    const QVariant code = ScalarSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                        .arg(QString::fromUtf8(s.billCodeColumn), QString::fromUtf8(s.billTable), QString::fromUtf8(s.billColumn)),
                                    {billId});
    // If the bill has no row any more, the typed bill number stands in as the title's suffix.
    origin.title = QString::fromUtf8(s.postingTitlePrefix) + (code.isValid() ? code.toString() : entry.billNo);
    // Example: a posting that wrote no row and a real amount of 0 gets no row appended; once the
    // real amount is 50, a row is appended, and if that amount is later set back to 0, the
    // existing row is updated to 0 rather than removed.
    const bool recorded = !entry.real.isNull() && !IsZeroAmount(entry.real.toDouble());
    if (recorded || HasJournalRow(origin.operType, origin.priKey))
      UpsertJournalRow(ledger, origin, entry.moneyDate, entry.real, entry.accountId, starts);
  } else {
    origin.operType = s.firstOperType;
    origin.priKey = id;
    origin.title = QString::fromUtf8(s.firstTitle);
    // Written even when the amount is 0 or empty, so a hand-entered row always has exactly this
    // one first-money row.
    UpsertJournalRow(ledger, origin, entry.moneyDate, entry.real, entry.accountId, starts);
  }
  // Run inside the transaction, so the running balances are committed or rolled back together with
  // the rows.
  starts.Run(ledger);
  guard.CommitOrThrow();
  // The entry is updated only after a successful commit; on a failure its id stays as it was.
  entry.id = id;
  entry.billId = billId;
  AnnounceChange(ChangeKind::Money);
}

// ---- Registrations ----

DueRegEntry NewDueReg(DueSide side, int dueId) {
  const DueSideSpec& s = DueSpec(side);
  DueRegEntry e;
  e.dueId = dueId;
  e.regDate = Clock::Today();
  // A missing row, or one with no account, gives account 0.
  e.accountId = ScalarSql(Sql(s, QStringLiteral("SELECT AccountID FROM %T WHERE %K = ?")), {dueId}).toInt();
  return e;
}

DueRegEntry LoadDueReg(DueSide side, int regId) {
  const DueSideSpec& s = DueSpec(side);
  QSqlQuery q = ReadRowOrFail(
      Sql(s, QStringLiteral("SELECT %K, RegDate, AccountID, %M, %N, Remark FROM %G WHERE RegID = ?")), {regId},
      QString::fromUtf8(DueGoneMessage));
  DueRegEntry e;
  e.regId = regId;
  e.dueId = q.value(0).toInt();
  e.regDate = DbToDate(q.value(1));
  e.accountId = q.value(2).toInt();
  e.money = q.value(3);
  e.man = q.value(4).toString();
  e.remark = q.value(5).toString();
  return e;
}

void SaveDueReg(TLedger& ledger, DueSide side, DueRegEntry& entry) {
  const DueSideSpec& s = DueSpec(side);
  if (!entry.regDate.isValid()) throw Refusal(QString::fromUtf8(RegDateMissingMessage));
  if (entry.accountId <= 0) throw Refusal(QString::fromUtf8(s.regAccountMissing));
  if (entry.money.isNull()) throw Refusal(QString::fromUtf8(s.regMoneyMissing));
  // The amount is rounded before the check, so the comparison and the stored value both use the
  // same rounded figure.
  const double amount = RoundCurrency(entry.money.toDouble());

  TransactionGuard guard;
  // Read inside the transaction, so the check below sees the stored Balance that this write then
  // changes.
  const QVariant outstanding = StoredBalance(s, entry.dueId);
  if (!outstanding.isValid()) throw guard.Refuse(Refusal(QString::fromUtf8(DueGoneMessage)));
  double old = 0;
  if (entry.regId > 0) {
    QSqlQuery q = ReadRowOrFail(Sql(s, QStringLiteral("SELECT IFNULL(%M, 0) FROM %G WHERE RegID = ?")),
                                {entry.regId}, QString::fromUtf8(DueGoneMessage));
    old = q.value(0).toDouble();
  }
  // An edited amount counts against the outstanding amount with its own old amount given back.
  if (amount - old - outstanding.toDouble() > RegOverBalanceTolerance) throw guard.Refuse(Refusal(QString::fromUtf8(s.regOverBalance)));

  int regId = entry.regId;
  // Shared by both statements; the INSERT appends the owning row's key and the creating user after
  // these.
  const QVariantList values = {DateToDb(entry.regDate), KeyOrNull(entry.accountId), amount,
                               TextOrNull(entry.man), TextOrNull(entry.remark)};
  if (regId > 0) {
    QVariantList update = values;
    update << regId;
    ExecSql(Sql(s, QStringLiteral("UPDATE %G SET RegDate = ?, AccountID = ?, %M = ?, %N = ?, Remark = ? "
                                  "WHERE RegID = ?")),
            update);
  } else {
    QVariantList insert = values;
    insert << entry.dueId << UserID;
    ExecSql(Sql(s, QStringLiteral("INSERT INTO %G (RegDate, AccountID, %M, %N, Remark, %K, UserNum) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)")),
            insert);
    // Needed before the journal row is written, since the journal row is keyed by this RegID.
    regId = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toInt();
  }
  // Runs after the registration is written, so its new amount is already part of the sum that is
  // subtracted.
  RecalcDueBalance(side, entry.dueId);

  RecalcStarts starts;
  const JournalOrigin origin{s.regOperType, regId, s.balanceKind, QString::fromUtf8(s.categoryName), QString::fromUtf8(s.regTitle)};
  // For an edited registration the old journal date and account are noted as well, so moving it to
  // another account or date recomputes both places.
  UpsertJournalRow(ledger, origin, entry.regDate, amount, entry.accountId, starts);
  starts.Run(ledger);
  guard.CommitOrThrow();
  // Set only after the commit, so a failed save leaves a new entry marked as new.
  entry.regId = regId;
  AnnounceChange(ChangeKind::Money);
}
