/*
 * Lists, searches, deletes, voids and saves the partners in table CustomerInfo, where CustomerKind
 * tells providers, customers and related companies apart. Deletion asks InUseTest whether any
 * bill, account or member row names the partner. Saving also rewrites the partner's name on its
 * stock-out bills and may create a customer's member row. PreparePartnerList repairs the IsMember
 * and IsValid flags before the list opens. Writes run in a TransactionGuard and announce a
 * Partners change, plus a Bills change when bills were touched.
 */
#include "core/masterdata/Partners.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"

namespace {

// Picks the caption for the kind. Any kind other than 1 to 3 gives an empty string.
QString ByKind(int kind, const char* provider, const char* customer, const char* related) {
  switch (kind) {
    case ckProvider: return QString::fromUtf8(provider);
    case ckCustomer: return QString::fromUtf8(customer);
    case ckRelatedCompany: return QString::fromUtf8(related);
    default: return QString();
  }
}

// The in-use test as one statement, prepared once per run: every reference is looked up through
// its column's index.
class InUseTest {
 public:
  // %1 and %2 become the department kind lists of the stock-in and stock-out sides, so those bills
  // are left out of the two bill tests.
  InUseTest() {
    // A bill without a kind counts: it may name a partner. The bills of department kinds hold a
    // DeptID in the partner's column.
    query_ = PrepareQuery(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM StockBill WHERE ProviderID = ? AND IFNULL(StockTypeID, 0) NOT IN (%1)) "
                       "OR EXISTS (SELECT 1 FROM ShipmentBill WHERE CustomerID = ? AND IFNULL(ShipmentTypeID, 0) NOT IN (%2)) "
                       "OR EXISTS (SELECT 1 FROM AccountReceivable WHERE CustomerID = ?) "
                       "OR EXISTS (SELECT 1 FROM AccountPayable WHERE ProviderID = ?) "
                       "OR EXISTS (SELECT 1 FROM MemberInfo WHERE CustomerID = ?)")
            .arg(DepartmentKindList(TBillSide::StockIn), DepartmentKindList(TBillSide::StockOut)));
  }

  bool operator()(int customerId) {
    // The same key fills all five placeholders, one for each EXISTS test.
    for (int at = 0; at < 5; ++at) query_.bindValue(at, customerId);
    ExecQuery(query_);
    const bool used = query_.next() && query_.value(0).toInt() != 0;
    // finish releases the result, so the one prepared query can run again for the next key.
    query_.finish();
    return used;
  }

 private:
  QSqlQuery query_;
};

}  // namespace

// ---- Captions ----

QString PartnerListCaption(int kind) { return ByKind(kind, "供应商资料", "客户资料", "往来单位信息"); }
QString PartnerNameCaption(int kind) { return ByKind(kind, "供应商名称", "客户名称", "往来单位名称"); }
QString PartnerEditorNameLabel(int kind) { return ByKind(kind, "供应商名称", "客户名称", "单位名称"); }
QString PartnerSearchCaption(int kind) { return ByKind(kind, "供应商查询", "客户查询", "往来单位查询"); }

// ---- Opening the list ----

void PreparePartnerList() {
  // Each repair's rows; probed first, so that opening the list only reads when nothing is amiss.
  static const QString staleMember = QStringLiteral(
      "IsMember IS NOT NULL AND NOT EXISTS (SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)");
  static const QString unflaggedMember = QStringLiteral(
      "IFNULL(IsMember, '') <> '1' AND EXISTS (SELECT 1 FROM MemberInfo M WHERE M.CustomerID = CustomerInfo.CustomerID)");
  static const QString noValidity = QStringLiteral("IsValid IS NULL");
  // Builds SELECT 1 WHERE EXISTS(...) OR EXISTS(...) OR EXISTS(...), one test per repair. It
  // returns a row only when at least one repair has work to do.
  QString probe = QStringLiteral("SELECT 1");
  for (const QString* condition : {&staleMember, &unflaggedMember, &noValidity})
    probe += (condition == &staleMember ? QStringLiteral(" WHERE ") : QStringLiteral(" OR ")) +
             QStringLiteral("EXISTS (SELECT 1 FROM CustomerInfo WHERE ") + *condition + QLatin1Char(')');
  if (!ScalarSql(probe).isValid()) return;
  TransactionGuard guard;
  int changed = 0;
  // The two member repairs have disjoint conditions. The first clears IsMember on a customer with
  // no MemberInfo row, and the second sets '1' on one that has a row. changed adds up every
  // affected row, so the announcement follows only a real change.
  changed += ExecSql(QStringLiteral("UPDATE CustomerInfo SET IsMember = NULL WHERE ") + staleMember).numRowsAffected();
  changed += ExecSql(QStringLiteral("UPDATE CustomerInfo SET IsMember = '1' WHERE ") + unflaggedMember).numRowsAffected();
  changed += ExecSql(QStringLiteral("UPDATE CustomerInfo SET IsValid = 1 WHERE ") + noValidity).numRowsAffected();
  guard.CommitOrThrow();
  if (changed > 0) AnnounceChange(ChangeKind::Partners);
}

// ---- Listing ----

SqlStatement PartnersOfGroupStatement(int groupId) {
  // A missing group gives the table's columns and no rows.
  if (groupId <= 0) return {QStringLiteral("SELECT * FROM CustomerInfo WHERE 0 = 1"), {}};
  return {QStringLiteral("SELECT * FROM CustomerInfo WHERE GroupID = ? ORDER BY CustomerID"), {groupId}};
}

SqlStatement PartnersOfKindStatement(int kind, const SqlCondition& condition) {
  // The kind fills the first placeholder, so it comes before the condition's own values.
  QVariantList values{kind};
  values += condition.values;
  return {QStringLiteral("SELECT * FROM CustomerInfo WHERE CustomerKind = ?") + condition.AndSql() +
              QStringLiteral(" ORDER BY CustomerID"),
          values};
}

SqlCondition PartnerQuickSearchCondition(const QString& key) {
  static const QStringList columns{"CustomerName", "ContactMan", "ContactPhone", "MobilePhone",
                                   "FaxNum",       "Address",    "ZipCode"};
  const QString word = SearchText(key).trimmed();
  return word.isEmpty() ? SqlCondition() : ContainsInAnyColumn(columns, word);
}

SqlCondition PartnerSearchCondition(const PartnerSearchFields& fields) {
  return ContainsInEachColumn({{"CustomerName", fields.customerName},
                               {"ContactMan", fields.contactMan},
                               {"ContactPhone", fields.contactPhone},
                               {"MobilePhone", fields.mobilePhone},
                               {"FaxNum", fields.faxNum}});
}

// ---- Deleting and voiding ----

bool IsProviderInUse(int customerId) { return InUseTest()(customerId); }

PartnerDeleteOutcome DeletePartners(const QVector<int>& customerIds) {
  PartnerDeleteOutcome outcome;
  if (customerIds.isEmpty()) return outcome;
  // Prepared once for the whole loop; each key then gets its own transaction.
  InUseTest inUse;
  QSqlQuery remove = PrepareQuery(QStringLiteral("DELETE FROM CustomerInfo WHERE CustomerID = ?"));
  for (int id : customerIds) {
    TransactionGuard guard;
    // The first partner in use stops the loop: the keys before it stay deleted and the ones after
    // it are not tried. Example: {4, 9, 12} with 9 in use gives deleted {4} and inUseId 9, and 12
    // is left untouched.
    if (inUse(id)) {
      // Commits the transaction that only read, before leaving the loop.
      guard.CommitOrThrow();
      outcome.inUseId = id;
      break;
    }
    remove.bindValue(0, id);
    ExecQuery(remove);
    guard.CommitOrThrow();
    outcome.deleted.append(id);
  }
  if (!outcome.deleted.isEmpty()) AnnounceChange(ChangeKind::Partners);
  return outcome;
}

bool SetPartnerValid(int customerId, bool valid) {
  TransactionGuard guard;
  QSqlQuery update =
      ExecSql(QStringLiteral("UPDATE CustomerInfo SET IsValid = ? WHERE CustomerID = ?"), {valid ? 1 : 0, customerId});
  // False when no row has the key; then nothing is announced.
  const bool changed = update.numRowsAffected() > 0;
  if (changed) AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return changed;
}

// ---- Saving ----

const EditTable& PartnerTable() {
  static const EditTable table{QStringLiteral("CustomerInfo"),
                               QStringLiteral("CustomerID"),
                               {"CustomerName", "ContactMan", "ContactPhone", "MobilePhone", "FaxNum", "Address", "ZipCode",
                                "Url", "Email", "OICQ", "MSN", "Remark", "GroupID", "CustomerKind", "IsValid", "IsMember"},
                               {}};
  return table;
}

// A new partner starts valid, with the given kind and filed under the given group.
EditRecord NewPartnerRecord(int kind, int groupId) {
  EditRecord record(PartnerTable());
  record.SetValue(QStringLiteral("CustomerKind"), kind);
  record.SetValue(QStringLiteral("GroupID"), groupId);
  record.SetValue(QStringLiteral("IsValid"), 1);
  return record;
}

EditRecord LoadPartnerRecord(int customerId) {
  EditRecord record(PartnerTable());
  record.Load(customerId);
  return record;
}

int SavePartner(EditRecord& record) {
  // A name made only of blanks counts as missing. The check runs before any transaction opens.
  if (record.Value(QStringLiteral("CustomerName")).toString().trimmed().isEmpty())
    throw VarloError(QString::fromUtf8(PartnerNameRequiredMessage));
  // Only the partner's own stock-out bills are touched: bills of department kinds hold a DeptID in
  // CustomerID and are left alone.
  const QString partnerBills = QStringLiteral(" WHERE CustomerID = ? AND IFNULL(ShipmentTypeID, 0) NOT IN (%1)")
                                  .arg(DepartmentKindList(TBillSide::StockOut));

  // The copy is saved so that the caller's record changes only after the commit; a failure leaves
  // it as it was.
  EditRecord saving = record;
  const bool added = saving.IsNew();
  TransactionGuard guard;
  saving.Save();
  const int id = saving.Key();
  int bills = 0;
  if (added) {
    // A key is never reused, so no bill should carry it; one that does was not this partner's.
    bills = ExecSql(QStringLiteral("UPDATE ShipmentBill SET CustomerID = 0") + partnerBills, QVariantList{id})
                .numRowsAffected();
  } else {
    // On each edit the stored name is copied onto the partner's bills, even when the name did not
    // change. bills counts them for the Bills announcement.
    bills = ExecSql(QStringLiteral("UPDATE ShipmentBill SET CustomerName = ?") + partnerBills,
                    QVariantList{saving.Value(QStringLiteral("CustomerName")), id})
                .numRowsAffected();
  }
  // A customer flagged as a member without a MemberInfo row gets one, dated today, with the
  // partner's address. Its phone is the mobile, or the contact phone when the mobile is empty.
  if (saving.Value(QStringLiteral("CustomerKind")).toInt() == ckCustomer &&
      saving.Value(QStringLiteral("IsMember")).toString() == QLatin1String("1") &&
      !ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM MemberInfo WHERE CustomerID = ?)"), {id}).toInt()) {
    const QString mobile = saving.Value(QStringLiteral("MobilePhone")).toString();
    const QVariant phone = mobile.isEmpty() ? saving.DbValue(QStringLiteral("ContactPhone")) : saving.DbValue(QStringLiteral("MobilePhone"));
    ExecSql(QStringLiteral("INSERT INTO MemberInfo (CustomerID, AddDate, ContractPhone, Address) VALUES (?, ?, ?, ?)"),
            {id, DateToDb(Clock::Today()), phone, saving.DbValue(QStringLiteral("Address"))});
  }
  AnnounceChange(ChangeKind::Partners);
  if (bills > 0) AnnounceChange(ChangeKind::Bills);
  guard.CommitOrThrow();
  record = saving;
  return id;
}
