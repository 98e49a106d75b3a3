/*
 * Handles members and their scores: the MemberInfo row through EditRecord, the score ledger
 * ScoreHistory, consumption of scores into ScoreConsume, and counting of purchase lines from
 * shipment bills. Each score write opens a TransactionGuard, appends or changes ledger rows, calls
 * RecalcMemberScore for the customer, announces a partners change and only then commits. Purchase
 * lines are loaded split into counted and not counted, depending on whether a purchase ledger row
 * points at their DetailID. AddPurchaseScores and RemovePurchaseScores take those lists back and
 * write or delete the matching ledger rows.
 */
#include "core/masterdata/Members.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/controls/GoodsColumns.h"
#include "core/money/Ledger.h"
#include "core/money/MemberScore.h"

namespace {

// An empty text is stored as a string-typed NULL instead of ''.
QVariant TextOrNull(const QString& text) {
  return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// RecalcMemberScore takes the customer key as text.
void Recalc(int customerId) { RecalcMemberScore(QString::number(customerId)); }

// Appends one ledger row; the key of the row.
qint64 AppendScoreRow(const QVariant& day, const QVariant& changeDay, qint64 score, const QVariant& goodsId,
                      const QString& source, int customerId, int changeType, const QVariant& billId,
                      const QVariant& detailId, const QVariant& remark) {
  // UserID is written with every ledger row; the new row's key comes from lastInsertId.
  QSqlQuery insert = ExecSql(
      QStringLiteral("INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, "
                     "ShipmentBillID, DetailID, UserID, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {day, changeDay, score, goodsId, TextOrNull(source), customerId, changeType, billId, detailId, UserID, remark});
  return insert.lastInsertId().toLongLong();
}

// " AND IFNULL(A.ShipmentTypeID, 0) NOT IN (...)" with the kinds whose counterpart is a department.
QString PartnerBillsOnly() {
  // IFNULL counts a bill without ShipmentTypeID as kind 0, so such a bill is kept unless 0 is in
  // the list.
  return QStringLiteral(" AND IFNULL(A.ShipmentTypeID, 0) NOT IN (%1)").arg(DepartmentKindList(TBillSide::StockOut));
}

}  // namespace

// ---- The member row ----

const EditTable& MemberTable() {
  // MemberID is the key and the seven listed columns are the editable ones; the fourth list is
  // empty.
  static const EditTable table{QStringLiteral("MemberInfo"),
                               QStringLiteral("MemberID"),
                               {QStringLiteral("CustomerID"), QStringLiteral("IDCard"), QStringLiteral("ContractPhone"),
                                QStringLiteral("Address"), QStringLiteral("Remark"), QStringLiteral("AddDate"),
                                QStringLiteral("InitScore")},
                               {},
                               QString::fromUtf8(MemberGoneMessage)};
  return table;
}

EditRecord NewMemberRecord() {
  EditRecord record(MemberTable());
  // Only AddDate is preset; InitScore stays empty, and SaveMember treats that as 0.
  record.SetValue(QStringLiteral("AddDate"), Clock::Today());
  return record;
}

EditRecord LoadMemberRecord(int memberId) {
  EditRecord record(MemberTable());
  record.Load(memberId);
  return record;
}

QList<MemberCustomerChoice> MemberCustomerChoices() {
  QList<MemberCustomerChoice> choices;
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT CustomerID, CustomerName FROM CustomerInfo WHERE CustomerKind = 2 ORDER BY CustomerName, CustomerID"));
  while (query.next()) choices.append({query.value(0).toInt(), query.value(1).toString()});
  return choices;
}

MemberContact MemberContactOf(int customerId) {
  QSqlQuery query = ExecSql(
      QStringLiteral("SELECT MobilePhone, ContactPhone, Address FROM CustomerInfo WHERE CustomerID = ?"), {customerId});
  MemberContact contact;
  if (!query.next()) return contact;
  const QString mobile = query.value(0).toString();
  // The mobile number is preferred, with ContactPhone as the fallback. An unknown customer gives
  // an empty contact.
  contact.phone = mobile.isEmpty() ? query.value(1).toString() : mobile;
  contact.address = query.value(2).toString();
  return contact;
}

void SaveMember(EditRecord& record) {
  const QVariant customer = record.Value(QStringLiteral("CustomerID"));
  // A NULL or non-positive customer is refused before any transaction opens.
  if (customer.isNull() || customer.toInt() <= 0) throw Refusal(QString::fromUtf8(MemberCustomerRequiredMessage));
  const int customerId = customer.toInt();

  // The work is done on a copy, and the caller's record is replaced only after the commit. A
  // refusal or a database error therefore leaves the caller's record, including its key, as it
  // was.
  EditRecord saving = record;
  TransactionGuard guard;
  // One member row per customer, for a member moved onto another customer too.
  if (ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM MemberInfo WHERE CustomerID = ? AND MemberID <> ?)"),
                {customerId, saving.Key()})
          .toInt()) {
    throw Refusal(QString::fromUtf8(MemberExistsMessage));
  }
  saving.Save();

  // A NULL InitScore counts as 0.
  const QVariant init = saving.DbValue(QStringLiteral("InitScore"));
  const qint64 initScore = init.isNull() ? 0 : init.toLongLong();
  // Only the first initial ledger row, the one with the lowest ID, is used and it is updated in
  // place. Changing InitScore from 50 to 80 leaves a single row with Score 80.
  const QVariant initRow = ScalarSql(
      QStringLiteral("SELECT ID FROM ScoreHistory WHERE CustomerID = ? AND ChangeType = ? ORDER BY ID LIMIT 1"),
      {customerId, int(sctInitial)});
  if (initRow.isNull()) {
    const QVariant today = DateToDb(Clock::Today());
    // The initial row is dated today and has no goods, bill or detail (all 0) and a NULL remark.
    AppendScoreRow(today, today, initScore, 0, QStringLiteral("初始积分"), customerId, sctInitial, 0, 0,
                   QVariant(QMetaType::fromType<QString>()));
  } else {
    ExecSql(QStringLiteral("UPDATE ScoreHistory SET Score = ? WHERE ID = ?"), {initScore, initRow});
  }
  // The total is recalculated after the ledger is final and before the commit, so both land
  // together.
  Recalc(customerId);
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  record = saving;
}

void DeleteMember(int memberId) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM MemberInfo WHERE MemberID = ?"), {memberId});
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
}

// ---- Lists ----

SqlStatement MemberListStatement(const MemberSearch& search) {
  const SqlCondition condition = ContainsInEachColumn({{QStringLiteral("B.CustomerName"), search.customerName},
                                                       {QStringLiteral("A.IDCard"), search.idCard},
                                                       {QStringLiteral("A.Address"), search.address},
                                                       {QStringLiteral("A.ContractPhone"), search.contractPhone}});
  return {QStringLiteral("SELECT A.*, B.CustomerName FROM MemberInfo A INNER JOIN CustomerInfo B "
                         "ON A.CustomerID = B.CustomerID WHERE 1 = 1") +
              condition.AndSql(),
          condition.values};
}

SqlStatement ScoreConsumeListStatement() {
  return {QStringLiteral("SELECT B.CustomerName, C.* FROM MemberInfo A INNER JOIN CustomerInfo B ON A.CustomerID = B.CustomerID "
                         "INNER JOIN ScoreConsume C ON A.MemberID = C.MemberID"),
          {}};
}

SqlStatement ScoreHistoryStatement(int customerId) {
  return {QStringLiteral("SELECT A.*, B.GoodsName FROM ScoreHistory A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                         "WHERE A.CustomerID = ? ORDER BY A.ChangeDate, A.ID"),
          {customerId}};
}

// ---- Consumption and manual addition ----

void SaveScoreConsume(const ScoreConsumeEntry& entry, int* consumeId) {
  // Trimming lets " 30 " pass. "12a" fails toInt, and values outside 0..MaxConsumeScore are
  // refused, both before any transaction opens.
  const QString typed = entry.consumeScore.trimmed();
  if (typed.isEmpty()) throw Refusal(QString::fromUtf8(ConsumeScoreRequiredMessage));
  bool ok = false;
  const int score = typed.toInt(&ok);
  if (!ok || score < 0 || score > MaxConsumeScore) throw Refusal(QString::fromUtf8(ConsumeScoreRangeMessage));

  TransactionGuard guard;
  QSqlQuery member =
      ExecSql(QStringLiteral("SELECT CustomerID, ScoreSum FROM MemberInfo WHERE MemberID = ?"), {entry.memberId});
  // A member that is gone raises VarloError, not a Refusal.
  if (!member.next()) throw VarloError(QString::fromUtf8(MemberGoneMessage));
  const int customerId = member.value(0).toInt();
  // A NULL ScoreSum counts as 0. Example: with ScoreSum 100, consuming 120 is refused and
  // consuming exactly 100 is allowed.
  const qint64 available = member.value(1).isNull() ? 0 : member.value(1).toLongLong();
  // The read is released before the inserts.
  member.finish();
  if (score > available) {
    throw Refusal(QString::fromUtf8(ConsumeScoreTooHighMessage));
  }

  const QVariant today = DateToDb(Clock::Today());
  QSqlQuery insert = ExecSql(
      QStringLiteral("INSERT INTO ScoreConsume (MemberID, ConsumeDate, ConsumeScore, Source, Aword, Remark) "
                     "VALUES (?, ?, ?, ?, ?, ?)"),
      {entry.memberId, today, score, TextOrNull(entry.source), TextOrNull(entry.aword), TextOrNull(entry.remark)});
  const qint64 id = insert.lastInsertId().toLongLong();
  // The ledger row carries the negated score (30 becomes -30), and its DetailID is the new
  // ScoreConsume key, which links the two rows.
  AppendScoreRow(today, today, -score, 0, QStringLiteral("兑换礼品：") + entry.aword, customerId, sctConsumption, 0, id,
                 QVariant(QMetaType::fromType<QString>()));
  Recalc(customerId);
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  // consumeId is optional and is written only after a successful commit.
  if (consumeId) *consumeId = static_cast<int>(id);
}

void AddManualScore(const ManualScoreEntry& entry) {
  const QString typed = entry.score.trimmed();
  if (typed.isEmpty()) throw Refusal(QString::fromUtf8(AddScoreRequiredMessage));
  bool ok = false;
  const int score = typed.toInt(&ok);
  // Any whole number is accepted, and a negative one takes score away; there is no range check
  // here.
  if (!ok) throw Refusal(QString::fromUtf8(AddScoreNotWholeMessage));

  TransactionGuard guard;
  // ChangeDate is the chosen date, or today when none is valid; AddDate is always today.
  const QDate day = entry.changeDate.isValid() ? entry.changeDate : Clock::Today();
  AppendScoreRow(DateToDb(Clock::Today()), DateToDb(day), score, 0, entry.source, entry.customerId, sctManual, 0, 0,
                 TextOrNull(entry.remark));
  Recalc(entry.customerId);
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
}

// ---- Purchase lines ----

qint64 PurchaseLineScore(double amount, double unitPrice, const QVariant& rebate) {
  // A NULL rebate, or one IsZeroAmount treats as zero, means the full 100 percent.
  double rate = rebate.isNull() ? 0 : rebate.toDouble();
  if (IsZeroAmount(rate)) rate = 100;
  // In ten-thousandths, so the floor sees the product as taken to 4 decimals (a binary residue of
  // 56.99999... counts as 57).
  const double tenThousandths = std::nearbyint(amount * unitPrice * rate / 100.0 * 10000.0);
  return static_cast<qint64>(std::floor(tenThousandths / 10000.0));
}

PurchaseLines LoadPurchaseLines(int customerId) {
  // customerId is bound twice: first in the ledger subquery, then in the bills' WHERE, in
  // placeholder order.
  const QVariantList values{customerId, customerId};
  const QString partnerBills = PartnerBillsOnly();
  QSqlQuery query = ExecSql(
      QStringLiteral("SELECT A.ShipmentDate, B.GoodsID, C.GoodsName, C.GoodCode, C.Spec, B.Amount, B.UnitPrice, "
                     "A.ShipmentBillID, B.DetailID, A.Rebate, S.ScoreID "
                     "FROM ShipmentBill A INNER JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
                     "INNER JOIN GoodsInfo C ON B.GoodsID = C.GoodsID "
                     "LEFT JOIN (SELECT DetailID, MIN(ID) AS ScoreID FROM ScoreHistory "
                     "WHERE CustomerID = ? AND ChangeType = 2 AND DetailID > 0 GROUP BY DetailID) S "
                     "ON S.DetailID = B.DetailID "
                     "WHERE A.CustomerID = ?") +
          partnerBills + QStringLiteral(" ORDER BY A.ShipmentBillID, B.DetailID"),
      values);
  PurchaseLines lines;
  while (query.next()) {
    PurchaseLine line;
    line.shipmentDate = DbToDate(query.value(0));
    line.goodsId = query.value(1).toInt();
    line.goodsName = query.value(2).toString();
    line.goodCode = query.value(3).toString();
    line.spec = query.value(4).toString();
    line.amount = query.value(5).toDouble();
    line.unitPrice = query.value(6).toDouble();
    line.shipmentBillId = query.value(7).toLongLong();
    line.detailId = query.value(8).toLongLong();
    line.score = PurchaseLineScore(line.amount, line.unitPrice, query.value(9));
    line.scoreId = query.value(10).toLongLong();
    (line.scoreId > 0 ? lines.counted : lines.notCounted).append(line);
  }
  return lines;
}

int AddPurchaseScores(int customerId, const QList<PurchaseLine>& lines) {
  if (lines.isEmpty()) return 0;
  TransactionGuard guard;
  // A line counted meanwhile (by a posting) is not counted twice.
  QSet<qint64> counted;
  {
    QSqlQuery query = ExecSql(
        QStringLiteral("SELECT DetailID FROM ScoreHistory WHERE CustomerID = ? AND ChangeType = ? AND DetailID > 0"),
        {customerId, int(sctPurchase)});
    while (query.next()) counted.insert(query.value(0).toLongLong());
  }
  QSqlQuery insert = PrepareQuery(
      QStringLiteral("INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, "
                     "ShipmentBillID, DetailID, UserID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  int written = 0;
  for (const PurchaseLine& line : lines) {
    // A line without a detail key cannot be matched later, so it is skipped.
    if (line.detailId <= 0 || counted.contains(line.detailId)) continue;
    const QVariant day = DateToDb(line.shipmentDate);
    // AddDate and ChangeDate both take the shipment date, not today.
    const QVariantList values{day, day, line.score, line.goodsId, QStringLiteral("购买商品:") + line.goodsName,
                              customerId, int(sctPurchase), line.shipmentBillId, line.detailId, UserID};
    for (int i = 0; i < values.size(); ++i) insert.bindValue(i, values.at(i));
    ExecQuery(insert);
    counted.insert(line.detailId);
    ++written;
  }
  // Recalculation and the notice also run when nothing was written.
  Recalc(customerId);
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return written;
}

int RemovePurchaseScores(int customerId, const QList<PurchaseLine>& lines) {
  if (lines.isEmpty()) return 0;
  TransactionGuard guard;
  QSqlQuery remove = PrepareQuery(
      QStringLiteral("DELETE FROM ScoreHistory WHERE ID = ? AND CustomerID = ? AND ChangeType = ?"));
  int removed = 0;
  for (const PurchaseLine& line : lines) {
    // A line without a ledger row is skipped. The DELETE also checks the customer and the purchase
    // type, so a foreign or non-purchase ID removes nothing, and removed counts only rows actually
    // deleted.
    if (line.scoreId <= 0) continue;
    remove.bindValue(0, line.scoreId);
    remove.bindValue(1, customerId);
    remove.bindValue(2, int(sctPurchase));
    ExecQuery(remove);
    removed += remove.numRowsAffected();
  }
  Recalc(customerId);
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return removed;
}

const ReportColumns& PurchaseLineColumns() {
  // Built once. IsSel and Score have no Export mark; the other columns do.
  static const ReportColumns columns{Col("RecId", "序号", 40).Number().Export(),
                                     Col("IsSel", "选中", 40).Check(),
                                     GoodsColumns({140, 90, 80, 0, 0}).CountLines().Export(),
                                     Col("ShipmentDate", "交易日期", 90).Export(),
                                     Col("Amount", "数量", 60).Number().Sum().Export(),
                                     Col("UnitPrice", "单价", 70).Number().Export(),
                                     Col("TotalPrice", "总价", 80).Number().Sum().Export(),
                                     Col("Score", "可积分值", 70).Number().Sum()};
  return columns;
}
