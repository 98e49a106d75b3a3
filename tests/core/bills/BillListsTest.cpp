// The bill lists without their windows: the period commands, every filter of the search (bound,
// quotes found as typed, a department bill found by its department only), the deletion of an
// unposted bill and the export rows of all listed bills.

#include <gtest/gtest.h>

#include <set>

#include "core/base/CommandGuard.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillLists.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Every expected bound in the period table below is worked out from this date. Changing it means
// working out each row again.
const QDate Today(2024, 5, 10);  // a Friday

// The rolling commands (OneWeek, OneMonth, OneYear) and ThisWeek end on the day after Today,
// 2024-05-11, while ThisMonth and ThisYear end on the last day of the month or year. All gives
// null dates at both ends.
TEST(BillListPeriods, BoundsOfEveryCommand) {
  struct Case {
    TBillListPeriod period;
    QDate from;
    QDate to;
  };
  // Worked rows: OneWeek starts six days before Today (05-04), OneMonth starts on the same day of
  // the previous month (04-10), OneYear on the same date a year back, and ThisWeek on Monday
  // 05-06.
  const Case cases[] = {
      {TBillListPeriod::All, QDate(), QDate()},
      {TBillListPeriod::OneWeek, QDate(2024, 5, 4), QDate(2024, 5, 11)},
      {TBillListPeriod::OneMonth, QDate(2024, 4, 10), QDate(2024, 5, 11)},
      {TBillListPeriod::OneYear, QDate(2023, 5, 10), QDate(2024, 5, 11)},
      {TBillListPeriod::ThisWeek, QDate(2024, 5, 6), QDate(2024, 5, 11)},
      {TBillListPeriod::ThisMonth, QDate(2024, 5, 1), QDate(2024, 5, 31)},
      {TBillListPeriod::ThisYear, QDate(2024, 1, 1), QDate(2024, 12, 31)},
  };
  for (const Case& c : cases) {
    const TBillListRange range = BillListPeriodRange(c.period, Today);
    // The period is streamed as its int so a failing row names which command it was.
    EXPECT_EQ(range.from, c.from) << static_cast<int>(c.period);
    EXPECT_EQ(range.to, c.to) << static_cast<int>(c.period);
  }
  // A month back from the 31st lands on the last day of the shorter month.
  EXPECT_EQ(BillListPeriodRange(TBillListPeriod::OneMonth, QDate(2024, 3, 31)).from, QDate(2024, 2, 29));
  // Sunday belongs to the week that began on the Monday before.
  EXPECT_EQ(BillListPeriodRange(TBillListPeriod::ThisWeek, QDate(2024, 5, 12)).from, QDate(2024, 5, 6));
}

// The stored text is a 1-based index in the order of the table above: All is 1, OneWeek 2, up to
// ThisYear 7. So "6" reads as ThisMonth and "2" as OneWeek.
TEST(BillListPeriods, StoredIndex) {
  TBillListPeriod period = TBillListPeriod::All;
  EXPECT_TRUE(BillListPeriodOf("6", &period));
  EXPECT_EQ(period, TBillListPeriod::ThisMonth);
  // Surrounding spaces are accepted before the index is read.
  EXPECT_TRUE(BillListPeriodOf(" 2 ", &period));
  EXPECT_EQ(period, TBillListPeriod::OneWeek);
  // Rejected input is empty text, text outside 1..7 and text with letters, including a number
  // followed by trailing letters.
  for (const char* bad : {"", "0", "8", "abc", "6x"}) EXPECT_FALSE(BillListPeriodOf(bad, &period)) << bad;
}

// Fixture with two rooms, two goods, two partners, one department, three stock-out bills and two
// stock-in bills. It is shared by the search, delete and export tests.
class BillListSearch : public ::testing::Test {
 protected:
  BillListSearch() {
    TestDatabase::SignIn(1, 0);
    room = fx.AddRoom("一号库");
    screw = fx.AddGoods("螺丝'A");
    nut = fx.AddGoods("螺母");
    // The doubled quote in the SQL literal stores the code as G'1. The goods-code filter case
    // types exactly that.
    db.Exec("UPDATE GoodsInfo SET GoodCode = 'G''1' WHERE GoodsID = ?", {screw});
    db.Exec("UPDATE GoodsInfo SET GoodCode = 'N-2' WHERE GoodsID = ?", {nut});
    // A partner and a department share the key 50: a department bill must not be found by the
    // partner's name or phone, nor a partner bill by the department's name.
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, MobilePhone, ContactPhone, IsValid) "
            "VALUES (50, '张三''s 商店', 2, '13900001111', '0571-8888', 1)");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (51, '供货商甲', 1, 1)");
    db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (50, '装配车间')");

    // The sale is dated 2024-05-08, posted (IsSent = 1), has the receiver 李四 and is the only bill
    // of the partner with key 50.
    sale = fx.AddShipmentBill(shkSale, "2024-05-08", {{screw, room, 2, 10}});
    db.Exec("UPDATE ShipmentBill SET CustomerID = 50, CustomerName = '张三''s 商店', PaperCode = 'P''1', "
            "Receiver = '李四', IsSent = 1 WHERE ShipmentBillID = ?", {sale});
    // The requisition carries key 50 like the sale's partner, but its name is the department's.
    // Its IsSent is left as the fixture stored it, so the posted filter skips it.
    requisition = fx.AddShipmentBill(shkRequisition, "2024-05-09", {{nut, room, 1, 5}});
    db.Exec("UPDATE ShipmentBill SET CustomerID = 50, CustomerName = '装配车间', PaperCode = 'X-9' "
            "WHERE ShipmentBillID = ?", {requisition});
    // A bill of 1990 with no lines and IsSent NULL. It checks that NULL counts as not posted and
    // that a search without bounds reaches old dates.
    old = fx.AddShipmentBill(shkSale, "1990-01-01", {});
    db.Exec("UPDATE ShipmentBill SET CustomerName = '王五', IsSent = NULL WHERE ShipmentBillID = ?", {old});

    purchase = fx.AddStockBill(sbkPurchase, "2024-05-08", {{screw, room, 3, 4}});
    // Provider 51 is the supplier inserted above (kind 1), so the purchase lists 供货商甲.
    db.Exec("UPDATE StockBill SET ProviderID = 51 WHERE StockBillID = ?", {purchase});
    production = fx.AddStockBill(sbkProduction, "2024-05-09", {{nut, room, 4, 2}});
    // The production bill points at key 50, which is both the department and the partner 张三's 商店.
    // The stock-in test checks that only the department is used.
    db.Exec("UPDATE StockBill SET ProviderID = 50 WHERE StockBillID = ?", {production});
  }

  // Runs the list statement for a side, optionally bounded by a range. It returns the bill ids in
  // the order of the first selected column, descending. The expected vectors list the highest id,
  // the bill inserted last, first.
  std::vector<qint64> Ids(TBillSide side, const TBillListFilter& filter, const TBillListRange* range = nullptr) {
    const SqlStatement st = BillListStatement(side, filter, range);
    QSqlQuery q = db.Exec(st.sql + " ORDER BY 1 DESC", st.values);
    std::vector<qint64> ids;
    while (q.next()) ids.push_back(q.value(side == TBillSide::StockOut ? "ShipmentBillID" : "StockBillID").toLongLong());
    return ids;
  }

  TestDatabase db;
  StockFixture fx{db};
  qint64 room = 0, screw = 0, nut = 0;
  qint64 sale = 0, requisition = 0, old = 0, purchase = 0, production = 0;
};

// Each row sets one filter field on a fresh filter and expects exactly the listed stock-out bills,
// highest id first.
TEST_F(BillListSearch, StockOutFiltersAsTable) {
  struct Case {
    const char* what;
    std::function<void(TBillListFilter&)> set;
    std::vector<qint64> expected;  // newest bill first
  };
  // Partner text matches the name, the mobile number and a part of the contact phone ("8888"
  // inside "0571-8888"). "%" and "_" find nothing, so they are not treated as LIKE wildcards. Kind
  // 3 is the requisition's kind.
  const std::vector<Case> cases = {
      {"nothing", [](TBillListFilter&) {}, {old, requisition, sale}},
      {"kind 3", [](TBillListFilter& f) { f.kind = 3; }, {requisition}},
      {"paper with a quote", [](TBillListFilter& f) { f.paperCode = "P'1"; }, {sale}},
      {"partner name with a quote", [](TBillListFilter& f) { f.partner = "张三's"; }, {sale}},
      {"partner mobile", [](TBillListFilter& f) { f.partner = "13900001111"; }, {sale}},
      {"partner phone", [](TBillListFilter& f) { f.partner = "8888"; }, {sale}},
      {"department by its name", [](TBillListFilter& f) { f.partner = "装配"; }, {requisition}},
      {"goods name with a quote", [](TBillListFilter& f) { f.goodsName = "丝'A"; }, {sale}},
      {"goods code with a quote", [](TBillListFilter& f) { f.goodCode = "G'1"; }, {sale}},
      {"goods code", [](TBillListFilter& f) { f.goodCode = "N-"; }, {requisition}},
      {"posted", [](TBillListFilter& f) { f.state = TBillStateFilter::Posted; }, {sale}},
      {"not posted, NULL counts", [](TBillListFilter& f) { f.state = TBillStateFilter::NotPosted; }, {old, requisition}},
      {"wildcards are plain", [](TBillListFilter& f) { f.partner = "%"; }, {}},
      {"underscore is plain", [](TBillListFilter& f) { f.paperCode = "_"; }, {}},
  };
  for (const Case& c : cases) {
    // A new filter per row keeps one row's setting from leaking into the next.
    TBillListFilter filter;
    c.set(filter);
    EXPECT_EQ(Ids(TBillSide::StockOut, filter), c.expected) << c.what;
  }
}

TEST_F(BillListSearch, ReceiverAndPeriodOnlyInTheSearchWithDates) {
  TBillListFilter filter;
  // The padded receiver still finds 李四, so the typed receiver is trimmed before it is compared.
  filter.receiver = "  李四 ";
  const TBillListRange may{QDate(2024, 5, 1), QDate(2024, 5, 31)};
  EXPECT_EQ(Ids(TBillSide::StockOut, filter, &may), std::vector<qint64>{sale});
  filter.receiver = "赵";
  EXPECT_TRUE(Ids(TBillSide::StockOut, filter, &may).empty());
  // The search without dates lists every date and drops the receiver.
  EXPECT_EQ(Ids(TBillSide::StockOut, filter), (std::vector<qint64>{old, requisition, sale}));
  // Without bounds ("显示所有记录") a bill of 1990 is listed.
  filter.receiver.clear();
  // A default range has null from and to, like the All command, and puts no date bound on the
  // list.
  const TBillListRange all;
  EXPECT_EQ(Ids(TBillSide::StockOut, filter, &all), (std::vector<qint64>{old, requisition, sale}));
  // The last day of a period is included whole, also for a date-time.
  db.Exec("UPDATE ShipmentBill SET ShipmentDate = '2024-05-31 18:30:00' WHERE ShipmentBillID = ?", {sale});
  EXPECT_EQ(Ids(TBillSide::StockOut, filter, &may), (std::vector<qint64>{requisition, sale}));
}

TEST_F(BillListSearch, StockInShowsAndSearchesTheDepartmentOfKinds3And4) {
  // No ORDER BY here, so the results are collected into maps keyed by bill id instead of being
  // compared in order.
  const SqlStatement st = BillListStatement(TBillSide::StockIn, {}, nullptr);
  QSqlQuery q = db.Exec(st.sql, st.values);
  std::map<qint64, QString> names;
  std::map<qint64, QString> kinds;
  while (q.next()) {
    names[q.value("StockBillID").toLongLong()] = q.value("CName").toString();
    kinds[q.value("StockBillID").toLongLong()] = q.value("StockTypeName").toString();
  }
  // CName for the production bill comes from DeptInfo even though CustomerInfo also has key 50.
  // For the purchase it comes from CustomerInfo.
  EXPECT_EQ(names[production], "装配车间");
  EXPECT_EQ(names[purchase], "供货商甲");
  EXPECT_EQ(kinds[production], "生产产品入库");

  TBillListFilter filter;
  filter.partner = "装配";
  EXPECT_EQ(Ids(TBillSide::StockIn, filter), std::vector<qint64>{production});
  // 张三 owns key 50 in CustomerInfo, yet the production bill is not found, because its counterpart
  // is read from the department table only.
  filter.partner = "张三";  // the partner that shares the department's key
  EXPECT_TRUE(Ids(TBillSide::StockIn, filter).empty());
  filter.partner = "供货商";
  EXPECT_EQ(Ids(TBillSide::StockIn, filter), std::vector<qint64>{purchase});
}

TEST_F(BillListSearch, RenamedKindShowsItsNameAndAnEmptyOneTheBuiltInName) {
  // Kind 3 gets a custom name, and kind 2 (sale) gets an empty one.
  db.Exec("UPDATE ShipmentType SET ShipmentTypeName = '车间领料' WHERE ShipmentTypeID = 3");
  db.Exec("UPDATE ShipmentType SET ShipmentTypeName = '' WHERE ShipmentTypeID = 2");
  const SqlStatement st = BillListStatement(TBillSide::StockOut, {}, nullptr);
  QSqlQuery q = db.Exec(st.sql, st.values);
  std::map<qint64, QString> kinds;
  while (q.next()) kinds[q.value("ShipmentBillID").toLongLong()] = q.value("ShipmentTypeName").toString();
  EXPECT_EQ(kinds[requisition], "车间领料");
  // The empty table name falls back to the built-in name of the sale kind.
  EXPECT_EQ(kinds[sale], "销售提货出库");
}

TEST_F(BillListSearch, LinesWithTotalsAndProfit) {
  // Setting StockPrice2 to 6 gives the sale line a cost. With 2 at 10, TotalPrice is 20 and Gain
  // is 20 - 2 * 6 = 8.
  db.Exec("UPDATE ShipmentDetail SET StockPrice2 = 6 WHERE ShipmentBillID = ?", {sale});
  // This bill has one line with amount 0 and one with price 0. Neither line gets a TotalPrice;
  // both come back as NULL.
  const qint64 zero = fx.AddShipmentBill(shkSale, "2024-05-09", {{screw, room, 0, 10}, {nut, room, 3, 0}});
  // Bill ids are narrowed to int because the statement builders take an int id.
  SqlStatement st = BillLinesStatement(TBillSide::StockOut, static_cast<int>(sale));
  QSqlQuery q = db.Exec(st.sql, st.values);
  ASSERT_TRUE(q.next());
  EXPECT_DOUBLE_EQ(q.value("TotalPrice").toDouble(), 20);
  EXPECT_DOUBLE_EQ(q.value("Gain").toDouble(), 8);
  st = BillLinesStatement(TBillSide::StockOut, static_cast<int>(zero));
  q = db.Exec(st.sql, st.values);
  int rows = 0;
  while (q.next()) {
    EXPECT_TRUE(q.value("TotalPrice").isNull());
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

// Deleting an unposted bill removes its header and detail rows and emits BillsChanged once. A
// posted bill throws VarloError and keeps its rows.
TEST_F(BillListSearch, DeleteTakesAnUnpostedBillWithItsLinesAndRefusesAPostedOne) {
  SignalCounter changes(db.Module()->Changes(), &TChangeNotifier::BillsChanged);
  DeleteListedBill(TBillSide::StockOut, static_cast<int>(requisition));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ShipmentBill WHERE ShipmentBillID = ?", {requisition}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ShipmentDetail WHERE ShipmentBillID = ?", {requisition}).toInt(), 0);
  EXPECT_EQ(changes.count(), 1);

  // The sale was stored with IsSent = 1, so it counts as posted.
  EXPECT_THROW(DeleteListedBill(TBillSide::StockOut, static_cast<int>(sale)), VarloError);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ShipmentDetail WHERE ShipmentBillID = ?", {sale}).toInt(), 1);

  // Marking the purchase posted makes the stock-in side refuse it as well. The unposted production
  // bill then goes with its StockDetail rows.
  fx.MarkStockBillPosted(purchase);
  EXPECT_THROW(DeleteListedBill(TBillSide::StockIn, static_cast<int>(purchase)), VarloError);
  DeleteListedBill(TBillSide::StockIn, static_cast<int>(production));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StockDetail WHERE StockBillID = ?", {production}).toInt(), 0);
}

TEST_F(BillListSearch, ExportRowsOfEveryListedBillInOneRead) {
  // Three bills with 2, 0 and 5 lines.
  std::vector<TestLine> five;
  for (int i = 1; i <= 5; ++i) five.push_back({nut, room, double(i), 2});
  const qint64 a = fx.AddShipmentBill(shkSale, "2024-06-01", {{screw, room, 1, 3}, {nut, room, 2, 0}});
  const qint64 b = fx.AddShipmentBill(shkSale, "2024-06-02", {});
  const qint64 c = fx.AddShipmentBill(shkSale, "2024-06-03", five);
  (void)b;
  const TBillListRange june{QDate(2024, 6, 1), QDate(2024, 6, 30)};
  // Only the three June bills fall in the range, so the export sees 2 + 0 + 5 = 7 lines.
  const SqlStatement list = BillListStatement(TBillSide::StockOut, {}, &june);
  // The export rows are built from the list statement itself, so any filter on the list carries
  // over to the export.
  const QList<QVariantList> rows = BillExportRows(TBillSide::StockOut, list);
  ASSERT_EQ(rows.size(), 7);
  // Rows carry no value for the first export field. Dropping it with mid(1) lines the indices up
  // with the row values.
  const QStringList fields = BillExportFields(TBillSide::StockOut).mid(1);
  ASSERT_EQ(rows.first().size(), fields.size());
  // The caption list is checked on its own with a count of 17.
  EXPECT_EQ(BillExportCaptions(TBillSide::StockOut).size(), 17);
  const int code = fields.indexOf("ShipmentBillCode");
  const int amount = fields.indexOf("Amount");
  const int total = fields.indexOf("TotalPrice");
  // Newest bill first, its lines in entry order.
  EXPECT_EQ(rows[0][code], db.Scalar("SELECT ShipmentBillCode FROM ShipmentBill WHERE ShipmentBillID = ?", {c}));
  // Rows 0 to 4 are bill c's lines in entry order (amounts 1..5). Rows 5 and 6 are bill a's lines.
  EXPECT_DOUBLE_EQ(rows[0][amount].toDouble(), 1);
  EXPECT_DOUBLE_EQ(rows[4][amount].toDouble(), 5);
  EXPECT_EQ(rows[5][code], db.Scalar("SELECT ShipmentBillCode FROM ShipmentBill WHERE ShipmentBillID = ?", {a}));
  // Bill a's first line is 1 at 3, so its TotalPrice is 3.
  EXPECT_DOUBLE_EQ(rows[5][total].toDouble(), 3);
  EXPECT_EQ(rows[0][fields.indexOf("StorageName")].toString(), "一号库");
  // The date is exported as date text, without a time part.
  EXPECT_EQ(rows[0][fields.indexOf("ShipmentDate")].toString(), "2024-06-03");

  // Stock-in: a production bill shows its department.
  const QList<QVariantList> in = BillExportRows(TBillSide::StockIn, BillListStatement(TBillSide::StockIn, {}, nullptr));
  const QStringList inFields = BillExportFields(TBillSide::StockIn).mid(1);
  std::set<QString> partners;
  for (const QVariantList& row : in) partners.insert(row[inFields.indexOf("CustomerName")].toString());
  EXPECT_EQ(partners, (std::set<QString>{"装配车间", "供货商甲"}));
}

}  // namespace
