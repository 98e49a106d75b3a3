/*
 * Exercises the partner functions (customers, providers, related companies) against a fresh
 * TestDatabase in each test: captions per kind, list preparation, the statements and conditions
 * for group, kind and search listings, deletion with its in-use checks, voiding, and saving. The
 * helpers insert CustomerInfo rows directly and run a built SqlStatement to read back CustomerID
 * in result order, so searches are compared as exact ordered key lists. Change announcements are
 * counted with SignalCounter on DM_Main->Changes(), which shows both when a call announces and
 * when it stays silent.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/masterdata/Partners.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// Writes straight into CustomerInfo, bypassing SavePartner, so tests can set up states a save
// would not produce; isValid defaults to 1 and a null QVariant stores NULL.
void AddPartner(const TestDatabase& db, int id, int kind, int group, const QString& name,
                const QVariant& isValid = 1) {
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerKind, GroupID, CustomerName, IsValid) VALUES (?, ?, ?, ?, ?)",
          {id, kind, group, name, isValid});
}

// The keys a statement lists, in its order.
QVector<int> Listed(const SqlStatement& statement) {
  // Runs the statement's SQL with its bound values; the key is read by column name, so the
  // statement must select CustomerID.
  QSqlQuery query = ExecSql(statement.sql, statement.values);
  QVector<int> ids;
  while (query.next()) ids.append(query.value("CustomerID").toInt());
  return ids;
}

QVector<int> KindSearch(int kind, const SqlCondition& condition) {
  // Wraps a condition in the kind's list statement, so a result is limited to that kind as well as
  // to the condition.
  return Listed(PartnersOfKindStatement(kind, condition));
}

}  // namespace

TEST(PartnerCaptions, FollowTheKind) {
  EXPECT_EQ(PartnerListCaption(ckProvider), "供应商资料");
  EXPECT_EQ(PartnerListCaption(ckCustomer), "客户资料");
  EXPECT_EQ(PartnerListCaption(ckRelatedCompany), "往来单位信息");
  EXPECT_EQ(PartnerNameCaption(ckRelatedCompany), "往来单位名称");
  EXPECT_EQ(PartnerEditorNameLabel(ckRelatedCompany), "单位名称");
  EXPECT_EQ(PartnerEditorNameLabel(ckProvider), "供应商名称");
  EXPECT_EQ(PartnerSearchCaption(ckCustomer), "客户查询");
  // A kind outside the known ones gets an empty caption rather than an error.
  EXPECT_EQ(PartnerListCaption(9), "");
}

TEST(PartnerList, OpeningRecomputesMembersAndRepairsIsValid) {
  TestDatabase db;
  AddPartner(db, 1, ckCustomer, 1, "member", QVariant());
  AddPartner(db, 2, ckCustomer, 1, "stale flag", 0);
  AddPartner(db, 3, ckCustomer, 1, "plain", 1);
  db.Exec("UPDATE CustomerInfo SET IsMember = '1' WHERE CustomerID = 2");
  db.Exec("UPDATE CustomerInfo SET IsMember = '' WHERE CustomerID = 3");
  db.Exec("INSERT INTO MemberInfo (CustomerID) VALUES (1)");

  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  // One pass should give: row 1 has a MemberInfo row, so IsMember becomes '1' and its NULL IsValid
  // becomes 1; row 2 has none, so its stale '1' becomes NULL while its 0 stays; row 3's empty
  // IsMember also becomes NULL. All of it is a single announcement.
  PreparePartnerList();
  EXPECT_EQ(changed.count(), 1);
  // IFNULL turns NULL into the text 'null' so a NULL IsMember can be told apart from an empty
  // string.
  QSqlQuery rows = db.Exec("SELECT IFNULL(IsMember, 'null'), IsValid FROM CustomerInfo ORDER BY CustomerID");
  QStringList seen;
  while (rows.next()) seen << rows.value(0).toString() + "/" + rows.value(1).toString();
  EXPECT_EQ(seen, (QStringList{"1/1", "null/0", "null/1"}));

  // Nothing left to repair: nothing written, nothing announced.
  PreparePartnerList();
  EXPECT_EQ(changed.count(), 1);
}

TEST(PartnerList, GroupKindQuickSearchAndSearchDialog) {
  TestDatabase db;
  AddPartner(db, 1, ckCustomer, 10, "O'Neil 商行");
  AddPartner(db, 2, ckCustomer, 11, "张记100%纯");
  AddPartner(db, 3, ckCustomer, 10, "注销的", 0);
  AddPartner(db, 4, ckProvider, 20, "O'Neil 供货");
  AddPartner(db, 5, ckCustomer, 11, "李四");
  db.Exec("UPDATE CustomerInfo SET ContactMan = '王五', ContactPhone = '010-1234', MobilePhone = '13900001111', "
          "FaxNum = '010-9999', Address = '北京路1号', ZipCode = '100001' WHERE CustomerID = 5");
  db.Exec("UPDATE CustomerInfo SET ContactMan = '王小二', MobilePhone = '13800002222' WHERE CustomerID = 3");

  EXPECT_EQ(Listed(PartnersOfGroupStatement(10)), (QVector<int>{1, 3}));  // voided ones are listed
  EXPECT_EQ(Listed(PartnersOfKindStatement(ckCustomer)), (QVector<int>{1, 2, 3, 5}));

  struct Quick {
    QString key;
    QVector<int> found;
  } quick[] = {
      {"", {1, 2, 3, 5}},          // the whole kind
      {"   ", {1, 2, 3, 5}},
      {"o'neil", {1}},             // a quote, any case; the provider is of another kind
      {"100%", {2}},               // "%" is a plain character
      {"_", {}},
      {"王", {3, 5}},              // contact
      {"1234", {5}},               // telephone
      {"1111", {5}},               // mobile
      {"9999", {5}},               // fax
      {"北京路", {5}},             // address
      {"100001", {5}},             // zip code
      {" 李四 ", {5}},             // trimmed
  };
  // The quick key is trimmed and matched as a substring against name, contact, telephone, mobile,
  // fax, address and zip code, ignoring the case of Latin letters; % and _ match only themselves,
  // so "_" finds nothing. Voided partner 3 is found as well.
  for (const Quick& q : quick)
    EXPECT_EQ(KindSearch(ckCustomer, PartnerQuickSearchCondition(q.key)), q.found) << q.key.toStdString();

  struct Dialog {
    PartnerSearchFields fields;
    QVector<int> found;
  } dialog[] = {
      {{}, {1, 2, 3, 5}},
      {{"O'Neil", "", "", "", ""}, {1}},
      {{"", "王", "", "", ""}, {3, 5}},
      {{"", "王", "", "138", ""}, {3}},  // every filled box must match
      {{"", "王", "010", "", "999"}, {5}},
      {{"李四", "王小二", "", "", ""}, {}},
      {{" 李四", "", "", "", ""}, {}},  // as typed, blanks included
  };
  // Dialog fields are used as typed, without trimming, and every non-empty field must match, so
  // name 李四 with contact 王小二 finds nothing. The first field is customerName, which is streamed to
  // name a failing row.
  for (const Dialog& d : dialog)
    EXPECT_EQ(KindSearch(ckCustomer, PartnerSearchCondition(d.fields)), d.found) << d.fields.customerName.toStdString();
}

TEST(PartnerDelete, EachKindOfReferenceKeepsThePartner) {
  struct Case {
    const char* what;
    const char* insert;  // "?" is the partner's key
    bool blocks;
  } cases[] = {
      {"purchase bill", "INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (1, ?)", true},
      {"sales return", "INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (2, ?)", true},
      {"stock-in bill without kind", "INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (NULL, ?)", true},
      {"production (a department)", "INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (3, ?)", false},
      {"requisition return (a department)", "INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (4, ?)", false},
      {"sale", "INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID) VALUES (2, ?)", true},
      {"lend out", "INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID) VALUES (4, ?)", true},
      {"requisition (a department)", "INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID) VALUES (3, ?)", false},
      {"receivable", "INSERT INTO AccountReceivable (CustomerID) VALUES (?)", true},
      {"payable", "INSERT INTO AccountPayable (ProviderID) VALUES (?)", true},
      {"member", "INSERT INTO MemberInfo (CustomerID) VALUES (?)", true},
      {"nothing", "SELECT ?", false},
  };
  for (const Case& c : cases) {
    TestDatabase db;
    MessageRecorder messages;
    AddPartner(db, 8, ckCustomer, 1, "x");
    AddPartner(db, 9, ckCustomer, 1, "other");
    // Partner 9's bill shows the check looks only at the key being deleted, not at any bill in the
    // table.
    db.Exec("INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (1, 9)");  // another partner's
    db.Exec(c.insert, {8});
    // Asked here about a customer, IsProviderInUse answers for any partner key across stock-in,
    // stock-out, receivable, payable and member rows. Stock-in kinds 3 and 4 and stock-out kind 3
    // name a department, so the same number there does not count.
    EXPECT_EQ(IsProviderInUse(8), c.blocks) << c.what;
    const PartnerDeleteOutcome outcome = DeletePartners({8});
    // A blocked run reports the key in inUseId and deletes nothing; an unblocked one reports 0.
    EXPECT_EQ(outcome.inUseId, c.blocks ? 8 : 0) << c.what;
    EXPECT_EQ(outcome.deleted, c.blocks ? QVector<int>{} : QVector<int>{8}) << c.what;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM CustomerInfo WHERE CustomerID = 8").toInt(), c.blocks ? 1 : 0) << c.what;
  }
}

TEST(PartnerDelete, ARunStopsAtTheFirstPartnerInUseAndKeepsWhatWentBefore) {
  TestDatabase db;
  for (int id = 1; id <= 4; ++id) AddPartner(db, id, ckProvider, 1, QString("p%1").arg(id));
  db.Exec("INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (1, 3)");
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  // Deletion follows the given order, not key order: 2 and 1 go, then 3 is in use and stops the
  // run, so 4 is never tried. What went before the stop is kept, one PartnersChanged covers the
  // run, and no transaction is left open.
  const PartnerDeleteOutcome outcome = DeletePartners({2, 1, 3, 4});
  EXPECT_EQ(outcome.deleted, (QVector<int>{2, 1}));
  EXPECT_EQ(outcome.inUseId, 3);
  // The inner ORDER BY fixes the order group_concat sees, so the result is the stable text "3,4".
  EXPECT_EQ(db.Scalar("SELECT group_concat(CustomerID, ',') FROM (SELECT CustomerID FROM CustomerInfo ORDER BY 1)").toString(),
            "3,4");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(TransactionGuard::Active());
}

TEST(PartnerVoid, VoidAndUnvoidSetIsValid) {
  TestDatabase db;
  AddPartner(db, 1, ckCustomer, 1, "a");
  EXPECT_TRUE(SetPartnerValid(1, false));
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM CustomerInfo WHERE CustomerID = 1").toInt(), 0);
  EXPECT_TRUE(SetPartnerValid(1, true));
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM CustomerInfo WHERE CustomerID = 1").toInt(), 1);
  // A key with no row returns false.
  EXPECT_FALSE(SetPartnerValid(2, true));
}

namespace {

// The names of the stock-out bills in order of entry, with their kind and partner key.
QString Bills(const TestDatabase& db) {
  // Rows come in ShipmentBillID order, which is insert order here; a NULL name reads as empty.
  QSqlQuery q = db.Exec("SELECT ShipmentTypeID, CustomerID, IFNULL(CustomerName, '') FROM ShipmentBill ORDER BY ShipmentBillID");
  QStringList all;
  while (q.next()) all << QString("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
  return all.join(";");
}

}  // namespace

TEST(PartnerSave, AStoredPartnerGivesItsNameToItsBillsButRequisitions) {
  TestDatabase db;
  AddPartner(db, 5, ckCustomer, 1, "旧名");
  // The bills of kinds 2, 4 and 1 for partner 5 should take its new name. The kind 3 bill names a
  // department and keeps its text, and partner 6's bill is untouched.
  db.Exec("INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID, CustomerName) VALUES (2, 5, '旧名'), (3, 5, '部门'), "
          "(4, 5, '旧名'), (1, 5, ''), (2, 6, '别人')");
  SignalCounter bills(DM_Main->Changes(), &TChangeNotifier::BillsChanged);
  SignalCounter partners(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  for (const QString& name : {QString("O'Neil 商行"), QString("O'Neil 商行")}) {  // unchanged: rewritten again
    // Kind 4 is spoiled before each save, so the second pass proves the bills are rewritten even
    // though the name did not change.
    db.Exec("UPDATE ShipmentBill SET CustomerName = 'x' WHERE ShipmentTypeID = 4");
    EditRecord record = LoadPartnerRecord(5);
    record.SetValue("CustomerName", name);
    EXPECT_EQ(SavePartner(record), 5);
    EXPECT_EQ(Bills(db), "2/5/O'Neil 商行;3/5/部门;4/5/O'Neil 商行;1/5/O'Neil 商行;2/6/别人");
  }
  // Two saves give two announcements of each kind, including the save with the unchanged name.
  EXPECT_EQ(bills.count(), 2);
  EXPECT_EQ(partners.count(), 2);
}

TEST(PartnerSave, ANewPartnerDetachesBillsThatCarryItsKey) {
  TestDatabase db;
  // The first partner gets key 1.
  db.Exec("INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID, CustomerName) VALUES (2, 1, '残留'), (3, 1, '部门')");
  EditRecord record = NewPartnerRecord(ckProvider, 7);
  record.SetValue("CustomerName", "新供应商");
  record.SetValue("ZipCode", "100001");
  // Key 1 is expected because CustomerInfo starts empty. The kind 2 bill that already carried key
  // 1 is set to CustomerID 0, while the kind 3 bill keeps 1 because there the number names a
  // department.
  EXPECT_EQ(SavePartner(record), 1);
  EXPECT_FALSE(record.IsNew());
  EXPECT_EQ(Bills(db), "2/0/残留;3/1/部门");
  // The kind and group come from NewPartnerRecord, and IsValid is stored as 1 without being set on
  // the record.
  QSqlQuery row = db.Exec("SELECT CustomerKind, GroupID, IsValid, ZipCode, CustomerName FROM CustomerInfo WHERE CustomerID = 1");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), ckProvider);
  EXPECT_EQ(row.value(1).toInt(), 7);
  EXPECT_EQ(row.value(2).toInt(), 1);
  EXPECT_EQ(row.value(3).toString(), "100001");
  EXPECT_EQ(row.value(4).toString(), "新供应商");
}

TEST(PartnerSave, AMemberGetsOneMemberRowWithTheMobileElseTheTelephone) {
  // The fixed clock makes the member row's AddDate predictable.
  FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
  struct Case {
    int kind;
    const char* mobile;
    const char* phone;
    int memberRows;
    const char* contractPhone;
  } cases[] = {
      {ckCustomer, "13900001111", "010-1234", 1, "13900001111"},
      {ckCustomer, "", "010-1234", 1, "010-1234"},
      {ckProvider, "13900001111", "010-1234", 0, ""},  // only customers are members
  };
  for (const Case& c : cases) {
    TestDatabase db;
    EditRecord record = NewPartnerRecord(c.kind, 1);
    record.SetValue("CustomerName", "张三");
    record.SetValue("MobilePhone", c.mobile);
    record.SetValue("ContactPhone", c.phone);
    record.SetValue("Address", "北京路1号");
    record.SetValue("IsMember", 1);
    const int id = SavePartner(record);
    SavePartner(record);  // saved again: still one row
    EXPECT_EQ(db.Count("MemberInfo"), c.memberRows) << c.kind << c.mobile;
    if (c.memberRows == 0) continue;
    QSqlQuery member = db.Exec("SELECT CustomerID, AddDate, ContractPhone, Address FROM MemberInfo");
    ASSERT_TRUE(member.next());
    EXPECT_EQ(member.value(0).toInt(), id);
    EXPECT_EQ(member.value(1).toString(), "2024-05-06");
    // ContractPhone takes the mobile when one is given, else the telephone.
    EXPECT_EQ(member.value(2).toString(), c.contractPhone);
    EXPECT_EQ(member.value(3).toString(), "北京路1号");
    // The partner row itself is flagged as a member with the text '1'.
    EXPECT_EQ(db.Scalar("SELECT IsMember FROM CustomerInfo WHERE CustomerID = ?", {id}).toString(), "1");
  }
}

TEST(PartnerSave, ABlankNameWritesNothing) {
  TestDatabase db;
  AddPartner(db, 5, ckCustomer, 1, "旧名");
  db.Exec("INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID, CustomerName) VALUES (2, 5, '旧名')");
  // Both a new record and a loaded one are tried, and each is a copy, so edits do not carry over
  // from one to the next.
  for (EditRecord record : {NewPartnerRecord(ckCustomer, 1), LoadPartnerRecord(5)}) {
    record.SetValue("CustomerName", "  ");
    record.SetValue("ContactMan", "王五");
    try {
      SavePartner(record);
      ADD_FAILURE() << "saved";
    } catch (const VarloError& error) {
      // The refusal is a VarloError with the kind's name in its message.
      EXPECT_EQ(error.Message(), "客户名称不能为空,请输入!");
    }
  }
  // Nothing from either attempt is written: no new row, the contact set alongside the blank name
  // is absent, and the old name stays on both the partner and its bill.
  EXPECT_EQ(db.Count("CustomerInfo"), 1);
  EXPECT_EQ(db.Scalar("SELECT IFNULL(ContactMan, '') || CustomerName FROM CustomerInfo").toString(), "旧名");
  EXPECT_EQ(Bills(db), "2/5/旧名");
}
