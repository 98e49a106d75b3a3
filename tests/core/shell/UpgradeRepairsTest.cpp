// Data repairs of the schema upgrade on databases of an older shape: the template (the shape
// before every step) filled with rows in the test, then upgraded.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Common.h"
#include "support/core/UpgradeTestSupport.h"

namespace {

const QDateTime UpgradeDay(QDate(2024, 5, 6), QTime(9, 30));

// A null QVariant that still has the QString type, so binding it writes SQL NULL; the EmptyColumn
// case uses it for PriceLength.
QVariant Null() { return QVariant(QMetaType::fromType<QString>()); }

// Reads one value and turns SQL NULL into the marker "<null>", so an expected string tells a NULL
// result apart from an empty text.
QString Text(const TemplateCopy& db, const QString& sql, const QVariantList& values = {}) {
  const QVariant v = db.Scalar(sql, values);
  return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

}  // namespace

// ---- Settings and rights ----

struct DecimalCase {
  // Becomes the suffix of the generated test name through the lambda passed to
  // INSTANTIATE_TEST_SUITE_P, so it must be unique per case and usable in a test name.
  const char* name;
  // When false, the settings table does not exist before the upgrade, and the upgrade has to
  // create it itself.
  bool createTable;
  QVariantList row;  // empty: no row
  // Expected values of the global AmountLength, PriceLength and MoneyLength after the upgrade.
  int amount, price, money;
  // Rows expected in DecimaLengthSet afterwards; every case expects 1, so a missing or empty table
  // ends with exactly one settings row.
  int rowsAfter;
};

class UpgradeDecimals : public testing::TestWithParam<DecimalCase> {};

TEST_P(UpgradeDecimals, LoadsOrCreatesTheDecimalSettings) {
  const DecimalCase& c = GetParam();
  TemplateCopy db;
  // Only the Missing case skips this, yet it still expects one row and the lengths 2/2/2
  // afterwards.
  if (c.createTable) {
    db.Exec(QStringLiteral("CREATE TABLE DecimaLengthSet (SetID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "AmountLength INTEGER, PriceLength INTEGER, MoneyLength INTEGER)"));
    // An empty row list leaves the table present but empty, which is the EmptyTable case.
    if (!c.row.isEmpty())
      db.Exec(QStringLiteral("INSERT INTO DecimaLengthSet (AmountLength, PriceLength, MoneyLength) VALUES (?, ?, ?)"),
              c.row);
  }
  // Sets the globals to -1, a value no case expects, so each check proves this upgrade wrote the
  // value rather than an earlier case leaving it.
  AmountLength = PriceLength = MoneyLength = -1;
  db.Upgrade();
  // For EmptyColumn the stored row {4, NULL, 1} yields 4/0/1: a NULL column reads as 0, while only
  // a missing or empty table falls back to 2/2/2.
  EXPECT_EQ(AmountLength, c.amount);
  EXPECT_EQ(PriceLength, c.price);
  EXPECT_EQ(MoneyLength, c.money);
  EXPECT_EQ(db.Count(QStringLiteral("DecimaLengthSet")), c.rowsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeDecimals,
    testing::Values(DecimalCase{"Missing", false, {}, 2, 2, 2, 1},
                    DecimalCase{"Stored", true, {4, 3, 2}, 4, 3, 2, 1},
                    // An empty table is treated like a missing one, not as "no decimals".
                    DecimalCase{"EmptyTable", true, {}, 2, 2, 2, 1},
                    DecimalCase{"EmptyColumn", true, {4, Null(), 1}, 4, 0, 1, 1}),
    [](const testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

TEST(UpgradeRepairs, RightsLostOneByOneComeBack) {
  TemplateCopy db;
  // With OrderNo already present before the upgrade, the upgrade must keep existing orders: right
  // 1 keeps 99 and right 2 stays NULL.
  db.Exec(QStringLiteral("ALTER TABLE SysRight ADD COLUMN OrderNo INTEGER"));
  db.Exec(QStringLiteral("UPDATE SysRight SET OrderNo = 99 WHERE RightID = 1"));
  // Right 131 already exists before the upgrade, and the loop below checks that each listed right
  // is present exactly once.
  db.Exec(QStringLiteral("INSERT INTO SysRight (RightID, RightName, OrderNo) VALUES (131, '采购汇总报表', 13)"));
  db.Upgrade();
  // The order column was there: existing orders stay as they are.
  EXPECT_EQ(db.Scalar(QStringLiteral("SELECT OrderNo FROM SysRight WHERE RightID = 1")).toInt(), 99);
  EXPECT_TRUE(db.Scalar(QStringLiteral("SELECT OrderNo FROM SysRight WHERE RightID = 2")).isNull());
  for (int id : {32, 33, 34, 40, 132, 147})
    EXPECT_EQ(db.Count(QStringLiteral("SysRight"), QStringLiteral("RightID = %1").arg(id)), 1) << id;
  // The total of 45 rights is checked again after the second upgrade.
  EXPECT_EQ(db.Count(QStringLiteral("SysRight")), 30 + 4 + 11);

  // Removes rights after an upgrade has run; the next upgrade must bring back just these two rows.
  db.Exec(QStringLiteral("DELETE FROM SysRight WHERE RightID IN (33, 145)"));
  db.Upgrade();
  // The restored right comes back with its name and its order number 14.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT RightName || '/' || OrderNo FROM SysRight WHERE RightID = 145")),
            QStringLiteral("商品销售排行榜/14"));
  // Still 45 rights: the deleted rows return, and nothing else is added or doubled.
  EXPECT_EQ(db.Count(QStringLiteral("SysRight")), 45);
}

// ---- Goods, members and money ----

TEST(UpgradeRepairs, GoodsGetTheirSwitchesValidityAndSubUnitFlag) {
  TemplateCopy db;
  // The goods get only names, so every flag checked below has to come from the upgrade.
  db.Exec(QStringLiteral("INSERT INTO GoodsInfo (GoodsName) VALUES ('甲'), ('乙')"));
  db.Exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName) VALUES ('A'), ('B'), ('C')"));
  db.Upgrade();
  EXPECT_EQ(db.Count(QStringLiteral("GoodsInfo"), QStringLiteral("IsScoreGood = 1 AND IsWarn = 1 AND IsValid = 1 "
                                                                 "AND HasSubUnit = 0 AND CustomField10 IS NULL")),
            2);
  // Each goods type's sort number is filled from its own key.
  EXPECT_EQ(db.Count(QStringLiteral("GoodsType"), QStringLiteral("SortNum = GoodsTypeID")), 3);

  // Later connects: validity and sort numbers are repaired again, the sub-unit flag only once.
  db.Exec(QStringLiteral("INSERT INTO GoodsInfo (GoodsName, IsScoreGood) VALUES ('丙', 0)"));
  // A sort number of 0 or NULL counts as missing and goes back to the key, while the hand-set 7 on
  // type 1 is kept.
  db.Exec(QStringLiteral("UPDATE GoodsType SET SortNum = 0 WHERE GoodsTypeID = 2"));
  db.Exec(QStringLiteral("UPDATE GoodsType SET SortNum = NULL WHERE GoodsTypeID = 3"));
  db.Exec(QStringLiteral("UPDATE GoodsType SET SortNum = 7 WHERE GoodsTypeID = 1"));
  // Reopens the database before upgrading, so this upgrade runs like a later connect.
  db.Reopen();
  db.Upgrade();
  // Expected "1/0/null": IsValid is repaired to 1, the explicit IsScoreGood of 0 is kept, and
  // HasSubUnit is not set again.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT IsValid || '/' || IsScoreGood || '/' || COALESCE(HasSubUnit, 'null') "
                                    "FROM GoodsInfo WHERE GoodsName = '丙'")),
            QStringLiteral("1/0/null"));
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(SortNum) FROM (SELECT SortNum FROM GoodsType ORDER BY GoodsTypeID)")),
            QStringLiteral("7,2,3"));
}

TEST(UpgradeRepairs, ScoreHistoryIsRebuiltFromPostedSalesAndConsumptions) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
                         "(1, '会员甲', 2), (2, '散客', 2), (3, '会员乙', 2)"));
  // Member 1 belongs to customer 1 and joined on 2024-03-01; customer 2 has no member row, and
  // member 2 has no documents.
  db.Exec(QStringLiteral("INSERT INTO MemberInfo (MemberID, CustomerID, AddDate, TotalScore) VALUES "
                         "(1, 1, '2024-03-01 08:00:00', 50), (2, 3, '2024-01-01', 40)"));
  db.Exec(QStringLiteral("INSERT INTO GoodsInfo (GoodsID, GoodsName) VALUES (1, '苹果'), (2, '梨')"));
  db.Exec(QStringLiteral(
      "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentTypeID, CustomerID, ShipmentDate, IsSent, UserID) VALUES "
      "(1, 2, 1, '2024-03-05 10:00:00', 1, 7),"   // counts
      "(2, 2, 1, '2024-02-28', 1, 7),"            // before the membership
      "(3, 2, 1, '2024-03-10', 0, 7),"            // never posted
      "(4, 3, 1, '2024-03-11', 1, 7),"            // a requisition of department 1
      "(5, 2, 2, '2024-03-12', 1, 7)"));          // no member
  db.Exec(QStringLiteral("INSERT INTO ShipmentDetail (DetailID, ShipmentBillID, GoodsID, Amount, UnitPrice) VALUES "
                         "(11, 1, 1, 3, 2.5), (12, 1, 2, 1, 6.5), (13, 1, 1, 2, NULL), "
                         "(21, 2, 1, 1, 100), (31, 3, 1, 1, 50), (41, 4, 1, 1, 40), (51, 5, 1, 1, 30)"));
  // Expected as a history row with score -20, goods 0, change type 4 and bill 0. The consume key 9
  // goes into DetailID, UserNum 3 into UserID, and the remark is kept.
  db.Exec(QStringLiteral("INSERT INTO ScoreConsume (ConsumeID, MemberID, ConsumeDate, ConsumeScore, Source, UserNum, Remark) "
                         "VALUES (9, 1, '2024-03-20', 20, '兑换礼品', 3, '备注')"));
  db.Upgrade();

  QStringList rows;
  QSqlQuery q = db.Exec(QStringLiteral(
      "SELECT AddDate, ChangeDate, COALESCE(Score, 'null'), GoodsID, Source, CustomerID, ChangeType, ShipmentBillID, "
      "DetailID, UserID, COALESCE(Remark, '') FROM ScoreHistory ORDER BY ID"));
  while (q.next()) {
    QStringList cells;
    // Joins the 11 columns with '|' so each history row compares as one string. The time part of
    // the bill date is dropped in the expected dates.
    for (int i = 0; i < 11; ++i) cells << q.value(i).toString();
    rows << cells.join(QLatin1Char('|'));
  }
  EXPECT_EQ(rows, (QStringList{
                      "2024-03-05|2024-03-05|8|1|购买商品:苹果|1|2|1|11|7|",
                      "2024-03-05|2024-03-05|6|2|购买商品:梨|1|2|1|12|7|",
                      "2024-03-05|2024-03-05|null|1|购买商品:苹果|1|2|1|13|7|",
                      "2024-03-20|2024-03-20|-20|0|兑换礼品|1|4|0|9|3|备注",
                  }));
  // 14/20/-6 is income 8 + 6 (the NULL line adds nothing), payout 20, and a sum of 14 − 20. The
  // stored TotalScore of 50 plays no part.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT IncomeScore || '/' || PayoutScore || '/' || ScoreSum FROM MemberInfo WHERE MemberID = 1")),
            QStringLiteral("14/20/-6"));
  // A member without history gets totals of zero.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT IncomeScore || '/' || PayoutScore || '/' || ScoreSum FROM MemberInfo WHERE MemberID = 2")),
            QStringLiteral("0/0/0"));
}

TEST(UpgradeRepairs, ReceivablesAndPayablesTakeTheHandlerOfTheirBill) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO ShipmentBill (ShipmentBillID, Manager) VALUES (1, '张三')"));
  db.Exec(QStringLiteral("INSERT INTO StockBill (StockBillID, Manager) VALUES (4, '李四')"));
  // Receivable 2 points to a bill that does not exist, so its handler stays NULL.
  db.Exec(QStringLiteral("INSERT INTO AccountReceivable (ReceivableID, ShipmentBillID) VALUES (1, 1), (2, 99)"));
  // Payable 2 has no bill at all and also keeps a NULL handler.
  db.Exec(QStringLiteral("INSERT INTO AccountPayable (PayableID, StockBillID) VALUES (1, 4), (2, NULL)"));
  // The odd amount of one table only: the other still gets it, the connect does not fail.
  db.Exec(QStringLiteral("ALTER TABLE AccountPayable ADD COLUMN Oddment REAL"));
  db.Upgrade();
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(COALESCE(Manager, 'null')) FROM "
                                    "(SELECT Manager FROM AccountReceivable ORDER BY ReceivableID)")),
            QStringLiteral("张三,null"));
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(COALESCE(Manager, 'null')) FROM "
                                    "(SELECT Manager FROM AccountPayable ORDER BY PayableID)")),
            QStringLiteral("李四,null"));
  // AccountReceivable gets the Oddment column even though AccountPayable already had it.
  EXPECT_TRUE(db.HasColumn(QStringLiteral("AccountReceivable"), QStringLiteral("Oddment")));
}

// ---- Bills ----

TEST(UpgradeRepairs, PartnerAndDepartmentNamesOfStockOutBills) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO CustomerInfo (CustomerID, CustomerName, IsValid) VALUES (4, '甲公司', 0)"));
  db.Exec(QStringLiteral("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (4, '仓储部'), (5, '后勤部')"));
  db.Exec(QStringLiteral("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentTypeID, CustomerID, CustomerName) VALUES "
                         "(1, 3, 4, '仓储部'),"   // a requisition keeps its department
                         "(2, 2, 4, '旧名'),"     // a sale takes its partner's name, valid or not
                         "(3, 2, 9, '某人'),"     // no such partner: the name stays
                         "(4, 3, 4, '甲公司'),"   // a requisition that got the partner's name earlier
                         "(5, 3, 5, NULL),"       // no partner 5: the empty name is repaired
                         "(6, 3, 4, '甲公司X')"));
  db.Upgrade();
  // Bill 4 had taken its partner's name and is set back to the name of department 4. Bill 5's NULL
  // name becomes department 5's name. Bill 6's name differs from the partner's name and is kept.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(CustomerName, ',') FROM "
                                    "(SELECT CustomerName FROM ShipmentBill ORDER BY ShipmentBillID)")),
            QStringLiteral("仓储部,甲公司,某人,仓储部,后勤部,甲公司X"));

  // Both repairs are one-time: a name changed afterwards stays.
  db.Exec(QStringLiteral("UPDATE ShipmentBill SET CustomerName = '手改' WHERE ShipmentBillID IN (2, 4)"));
  // A second upgrade must leave both hand-changed names alone.
  db.Upgrade();
  EXPECT_EQ(db.Count(QStringLiteral("ShipmentBill"), QStringLiteral("CustomerName = '手改'")), 2);
}

TEST(UpgradeRepairs, BillFlagsAndFormulaPrintSwitchesOnExistingRows) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO StockBill (StockBillID) VALUES (1), (2)"));
  db.Exec(QStringLiteral("INSERT INTO ShipmentBill (ShipmentBillID) VALUES (1)"));
  // Stock and shipment bills exist from the start, but formula lines are inserted only after step
  // 30. The print switch is therefore expected to be set by a step from 31 to 42 on rows that
  // already exist.
  db.UpgradeSteps(1, 30);
  db.Exec(QStringLiteral("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID) VALUES (1, 1), (1, 2)"));
  db.UpgradeSteps(31, 42);
  EXPECT_EQ(db.Count(QStringLiteral("StockBill"), QStringLiteral("IsCancelImport = 0")), 2);
  EXPECT_EQ(db.Count(QStringLiteral("ShipmentBill"), QStringLiteral("IsCancelUpdate = 0")), 1);
  EXPECT_EQ(db.Count(QStringLiteral("ProduceFormulaDetail"), QStringLiteral("IsPrint = 1")), 2);
}

TEST(UpgradeRepairs, BatchNumbersAreProbedOnStockInLinesOnly) {
  TemplateCopy db;
  db.Exec(QStringLiteral("ALTER TABLE StockDetail ADD COLUMN BatchNo TEXT"));
  db.Upgrade();
  // With BatchNo already on StockDetail, the upgrade must not add OutType to ShipmentDetail or
  // BatchNo to GoodsStockDetail.
  EXPECT_FALSE(db.HasColumn(QStringLiteral("ShipmentDetail"), QStringLiteral("OutType")));
  EXPECT_FALSE(db.HasColumn(QStringLiteral("GoodsStockDetail"), QStringLiteral("BatchNo")));
}

// ---- Stock ----

TEST(UpgradeRepairs, StockOutLinesWithoutRoomTakeTheRoomOfAReceipt) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO StorageInfo (StorageID, StorageName) VALUES (3, 'A'), (5, 'B')"));
  db.Exec(QStringLiteral("INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, StockBillID) "
                         "VALUES (1, 1, NULL, 1, 1, 1), (2, 1, 5, 1, 1, 1), (3, 1, 3, 1, 1, 1)"));
  db.Exec(QStringLiteral("INSERT INTO ShipmentDetail (DetailID, GoodsID, StorageID) VALUES "
                         "(1, 1, NULL), (2, 2, 0), (3, 1, 3)"));
  db.Upgrade();
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(StorageID) FROM (SELECT StorageID FROM ShipmentDetail ORDER BY DetailID)")),
            QStringLiteral("5,3,3"));
}

TEST(UpgradeRepairs, WithoutStorageRoomsEmptyRoomsBecomeZero) {
  TemplateCopy db;
  // No StorageInfo rows exist here, so there is no room to take.
  db.Exec(QStringLiteral("INSERT INTO ShipmentDetail (DetailID, GoodsID, StorageID) VALUES (1, 1, NULL), (2, 1, 0)"));
  db.Upgrade();
  EXPECT_EQ(db.Count(QStringLiteral("ShipmentDetail"), QStringLiteral("StorageID = 0")), 2);
  const QString before = db.Dump();
  // A second upgrade must change no row; the dumps compare equal.
  db.Upgrade();
  EXPECT_EQ(db.Dump(), before);
}

// An account set made before the open-lot and maker indexes gets them; the next connect finds
// nothing to do.
TEST(UpgradeRepairs, LookupIndexesAreAddedOnceOnConnect) {
  TemplateCopy db;
  db.Exec(QStringLiteral("DROP INDEX IF EXISTS IX_GoodsStockDetail_Open"));
  db.Exec(QStringLiteral("DROP INDEX IF EXISTS IX_GoodsInfo_Manufacturer"));
  db.Upgrade();
  EXPECT_TRUE(db.HasIndex(QStringLiteral("IX_GoodsStockDetail_Open")));
  EXPECT_TRUE(db.HasIndex(QStringLiteral("IX_GoodsInfo_Manufacturer")));
  // Compares the stored SQL exactly, so the partial-index condition RetainAmount <> 0 is part of
  // the contract.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'IX_GoodsStockDetail_Open'")),
            QStringLiteral("CREATE INDEX IX_GoodsStockDetail_Open ON GoodsStockDetail (GoodsID, StorageID, AddDate) "
                           "WHERE RetainAmount <> 0"));
  // SQLite raises schema_version on every schema change, so an equal value after the next connect
  // shows that no DDL ran.
  const QVariant schemaVersion = db.Scalar(QStringLiteral("PRAGMA schema_version"));
  const QString before = db.Dump();
  db.Reopen();
  db.Upgrade();
  EXPECT_EQ(db.Scalar(QStringLiteral("PRAGMA schema_version")), schemaVersion);
  EXPECT_EQ(db.Dump(), before);
}

TEST(UpgradeRepairs, ReceiptKindStockRowsAndRecalculation) {
  TemplateCopy db;
  db.Exec(QStringLiteral("INSERT INTO StorageInfo (StorageID, StorageName) VALUES (3, 'A'), (5, 'B')"));
  // A negative bill key (receipt 2) is expected to get kind 2, and the other receipts kind 1.
  // Receipt 5 has no goods and is deleted, which also keeps any NULL-goods pair out of the
  // recalculation.
  db.Exec(QStringLiteral(
      "INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, StockBillID) VALUES "
      "(1, 1, 3, 2, 2, 7), (2, 1, 5, 1, 1, -2), (3, 2, 3, 4, 4, 8),"
      "(4, 2, 3, 0, 0, 0),"      // an empty receipt left by a sale: the rebuild's to delete, not this engine's
      "(5, NULL, 3, 1, 1, 9),"   // a receipt of no goods: deleted
      "(6, 2, 3, 0, 0, 9)"));    // an empty receipt of a bill stays
  // Pair 1/3 has two stock rows and pair 2/3 three; pair 1/5 has none.
  db.Exec(QStringLiteral("INSERT INTO GoodsStock (GoodsStockID, GoodsID, StorageID) VALUES "
                         "(1, 1, 3), (2, 1, 3), (3, 2, 3), (4, 2, 3), (5, 2, 3)"));
  // Stock-in line on a bill that does not exist, with no room; it is expected in room 3
  // afterwards.
  db.Exec(QStringLiteral("INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, StorageID) VALUES (1, 99, 2, NULL)"));
  // The fake records each call by name in calls, so the order of the engine calls can be checked.
  FakeStockEngine engine;
  db.Upgrade(engine.Services());

  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(DetailID || ':' || StockType) FROM "
                                    "(SELECT DetailID, StockType FROM GoodsStockDetail ORDER BY DetailID)")),
            QStringLiteral("1:1,2:2,3:1,4:1,6:1"));
  // The pair without a stock row got one; of duplicate rows only the lowest key stays, even of three.
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(GoodsStockID || '=' || GoodsID || '/' || StorageID) FROM "
                                    "(SELECT * FROM GoodsStock ORDER BY GoodsStockID)")),
            QStringLiteral("1=1/3,3=2/3,6=1/5"));
  EXPECT_EQ(db.Scalar(QStringLiteral("SELECT StorageID FROM StockDetail WHERE DetailID = 1")).toInt(), 3);
  // Every pair is recalculated after the receipt kind, and again after the cost columns.
  EXPECT_EQ(engine.calls, (QStringList{"recalc 1/3", "retain 1/3", "recalc 1/5", "retain 1/5", "recalc 2/3",
                                       "retain 2/3", "recalc 1/3", "retain 1/3", "recalc 1/5", "retain 1/5",
                                       "recalc 2/3", "retain 2/3", "moveInLots", "missingMoveInLots"}));

  // Up to date: only the always-repairs look at data, and the engine is not called.
  engine.calls.clear();
  // This new empty receipt has no bill and is kept, as the count of 6 shows (5 left rows plus this
  // one).
  db.Exec(QStringLiteral("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (2, 3, 0, 0)"));
  db.Upgrade(engine.Services());
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_EQ(db.Count(QStringLiteral("GoodsStockDetail")), 6);
}

TEST(UpgradeRepairs, StockOutLinesWithoutCostGetTheAverageReceiptPrice) {
  TemplateCopy db;
  // The first upgrade runs on an empty set, so the rows below go into the current shape and only
  // the cost repair has work.
  db.Upgrade();
  // Pair 1/3 averages over Amount, not RetainAmount: (2×10 + 1×13 + 0×99) / 3 = 11. Using
  // RetainAmount would give 13.
  db.Exec(QStringLiteral(
      "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, StockBillID) VALUES "
      "(1, 3, 2, 0, 10, 1), (1, 3, 1, 1, 13, 2), (1, 3, 0, 0, 99, 3),"
      "(1, 5, 3, 3, 1.23456, 4),"
      "(2, 3, 5, 5, 4, 5), (2, 3, -5, -5, 6, 0)"));
  db.Exec(QStringLiteral("INSERT INTO ShipmentDetail (DetailID, GoodsID, StorageID, StockPrice) VALUES "
                         "(1, 1, 3, NULL), (2, 1, 5, NULL), (3, 1, 9, NULL), (4, 1, 3, 7), (5, 2, 3, NULL)"));
  db.Upgrade();
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(COALESCE(StockPrice, 'null')) FROM "
                                    "(SELECT StockPrice FROM ShipmentDetail ORDER BY DetailID)")),
            QStringLiteral("11.0,1.2346,null,7.0,0.0"));
}

TEST(UpgradeRepairs, ReceiptsAndStockInLinesTakeTheRoomOfTheirBill) {
  TemplateCopy db;
  db.Upgrade();
  db.Exec(QStringLiteral("INSERT INTO StockBill (StockBillID, StorageID) VALUES (1, 5), (2, NULL)"));
  db.Exec(QStringLiteral("INSERT INTO GoodsStockDetail (DetailID, GoodsID, StorageID, Amount, RetainAmount, StockBillID) "
                         "VALUES (1, 1, 0, 1, 1, 1), (2, 1, 0, 1, 1, 2), (3, 1, 0, 1, 1, 77)"));
  db.Exec(QStringLiteral("INSERT INTO StockDetail (DetailID, StockBillID, GoodsID, StorageID) VALUES "
                         "(1, 1, 1, NULL), (2, 1, 1, 0), (3, 2, 1, NULL)"));
  db.Upgrade();
  // A bill without a room lends none (and does not make the connect fail).
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(StorageID) FROM (SELECT StorageID FROM GoodsStockDetail ORDER BY DetailID)")),
            QStringLiteral("5,0,0"));
  EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(COALESCE(StorageID, 'null')) FROM "
                                    "(SELECT StorageID FROM StockDetail ORDER BY DetailID)")),
            QStringLiteral("5,5,null"));
}
