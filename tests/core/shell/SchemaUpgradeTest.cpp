// The upgrade framework: a fresh template upgraded twice, what each step leaves behind, failure
// half-way through a step, probes that ignore letter case, and the stock-engine seams.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <vector>

#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"
#include "support/core/UpgradeTestSupport.h"

namespace {

// Fixed so that dates logged by the upgrade compare as '2024-05-06' in the step 23 row check.
const QDateTime UpgradeDay(QDate(2024, 5, 6), QTime(9, 30));

// Counts the rows of table matching where and compares the result with count.
struct RowCheck {
  QString table;
  QString where;  // empty: the whole table
  int count;
};

// Tables, columns and indexes must be absent before the step runs and present after it; rows are
// only checked after.
struct StepExpectation {
  int step;
  QStringList tables;
  QStringList columns;  // "Table.Column"
  QStringList indexes;
  std::vector<RowCheck> rows;
};

// What each step leaves behind on a template copy (steps that only repair data are absent).
const std::vector<StepExpectation>& Expectations() {
  // Built once on first call. Several row checks read tables made by earlier steps (step 24 reads
  // DBUpdateLog from step 23, steps 30 and 34 read SysRight), so they only hold when the steps run
  // in order.
  static const std::vector<StepExpectation> list{
      {1, {"StockInit"}, {}, {"IX_StockInit_GoodsID_StorageID"}, {{"StockInit", "", 0}}},
      {2, {"DecimaLengthSet"}, {}, {}, {{"DecimaLengthSet", "", 1},
                                        {"DecimaLengthSet", "AmountLength = 2 AND PriceLength = 2 AND MoneyLength = 2", 1}}},
      {3, {}, {"GoodsStockDetail.SubDetailID", "GoodsStockDetail.MoveDetailID", "GoodsStockDetail.MoveID",
               "GoodsMoveDetail.StockBillID", "GoodsMoveDetail.StockDate", "GoodsMoveDetail.StockPrice"},
       {"IX_GoodsStockDetail_SubDetailID", "IX_GoodsStockDetail_MoveDetailID", "IX_GoodsStockDetail_MoveID",
        "IX_GoodsMoveDetail_StockBillID"}, {}},
      {4, {}, {"GoodsInfo.CustomField1", "GoodsInfo.CustomField5", "GoodsInfo.CustomField10"}, {}, {}},
      {5, {"CustomField"}, {}, {}, {{"CustomField", "", 1},
                                    {"CustomField", "FieldName1 = '自定义字段一' AND FieldName2 = '自定义字段二' "
                                                    "AND FieldName9 = '自定义字段九' AND FieldName10 = '自定义字段十'", 1}}},
      {6, {"GoodFieldCustom"}, {}, {}, {{"GoodFieldCustom", "", 1},
                                        {"GoodFieldCustom", "GoodsName = '商品名称' AND GoodCode = '商品编码' AND Color = '颜色' "
                                                            "AND KeepQualityTerm = '保质期' AND SalePrice = '预设售价'", 1}}},
      {8, {}, {"StockDetail.BatchNo", "ShipmentDetail.OutType", "ShipmentDetail.BatchNo", "StockInit.BatchNo",
               "GoodsStockDetail.BatchNo"}, {}, {}},
      {11, {}, {"GoodsStockDetail.StockType"}, {}, {}},
      {12, {"ReportType", "ReportList"}, {"ReportList.PrintRowCount"}, {"IX_ReportList_ReportTypeID_TwoTypeID"},
       {{"ReportType", "", 1},
        {"ReportType", "ReportTypeID = 2 AND ParentReportTypeID = 2 AND TwoTypeID = 2 AND OrderNo = 8 "
                       "AND ReportTypeName = '销售提货出库报表'", 1},
        {"ReportList", "", 0}}},
      {14, {}, {"ShipmentBill.DeliverAddress", "ShipmentBill.OriginalPrice"}, {}, {}},
      {15, {}, {"StockBill.Director", "StockBill.FinanceStaff", "StockBill.BookKeeper", "StockBill.StoreKeeper",
                "ShipmentBill.Director", "ShipmentBill.FinanceStaff", "ShipmentBill.BookKeeper",
                "ShipmentBill.StoreKeeper", "ShipmentBill.Receiver"}, {}, {}},
      {16, {}, {"ShipmentDetail.DeliverPrice", "ShipmentDetail.DeliverDate", "ShipmentDetail.OtherCharge",
                "ShipmentDetail.Title"}, {}, {}},
      {17, {}, {"MemberInfo.InitScore", "MemberInfo.ScoreSum", "MemberInfo.IncomeScore", "MemberInfo.PayoutScore",
                "MemberInfo.CardNo"}, {"IX_MemberInfo_CardNo"}, {}},
      {18, {"ScoreHistory"}, {}, {"IX_ScoreHistory_CustomerID", "IX_ScoreHistory_ShipmentBillID"},
       {{"ScoreHistory", "", 0}}},
      {19, {}, {"GoodsInfo.IsScoreGood", "GoodsInfo.IsWarn"}, {}, {}},
      {21, {}, {"ShipmentDetail.StockPrice2", "ShipmentDetail.StockPrice3", "ShipmentDetail.StockPrice4",
                "ShipmentDetail.StockPrice5"}, {}, {}},
      {22, {}, {"StockBill.IsCancelImport", "ShipmentBill.IsCancelUpdate"}, {}, {}},
      {23, {"DBUpdateLog"}, {}, {"IX_DBUpdateLog_LogCode"},
       {{"DBUpdateLog", "", 3},
        {"DBUpdateLog", "LogCode IN ('2009091601', '2009091105', '20140515') AND LogTitle = '整型字段改为长整型' "
                        "AND LogDate = '2024-05-06'", 3}}},
      {24, {}, {}, {}, {{"DBUpdateLog", "LogCode = '2009091902' AND LogTitle = '更新客户名称'", 1}}},
      {26, {}, {"AccountReceivable.Manager", "AccountReceivable.Oddment", "AccountPayable.Manager",
                "AccountPayable.Oddment"}, {}, {}},
      {27, {}, {}, {"IX_GoodsInfo_IsValid_Null"}, {}},
      {28, {}, {"SysRight.OrderNo"}, {},
       {{"SysRight", "RightID <= 30 AND OrderNo = RightID", 30},
        {"SysRight", "RightID = 32 AND RightName = '领用报表' AND OrderNo = 15", 1},
        {"SysRight", "RightID = 33 AND RightName = '综合报表' AND OrderNo = 15", 1}}},
      {29, {"Brand"}, {}, {"IX_Brand_BrandName"}, {{"Brand", "", 0}}},
      {30, {"ProduceFormula", "ProduceFormulaDetail"}, {},
       {"IX_ProduceFormula_GoodsID", "IX_ProduceFormulaDetail_FormulaID", "IX_ProduceFormulaDetail_GoodsID"},
       {{"SysRight", "RightID = 34 AND RightName = '生产配方管理' AND OrderNo = 7", 1}}},
      {31, {}, {"ProduceFormulaDetail.IsPrint", "StockDetail.IsPrint", "ShipmentDetail.IsPrint"}, {}, {}},
      {32, {}, {}, {}, {{"DBUpdateLog", "LogCode = '2010060601' AND LogTitle = '更新部门名称'", 1}}},
      {33, {"SysParam"}, {}, {"IX_SysParam_ParamName"}, {{"SysParam", "", 0}}},
      {34, {}, {}, {}, {{"SysRight", "RightID = 40 AND RightName = '商品查看' AND OrderNo = 28", 1}}},
      {35, {}, {}, {}, {{"DBUpdateLog", "LogCode = '2012050601' AND LogTitle = '更改子单位换算比例数据类型'", 1}}},
      {36, {"PrintHistory"}, {"ShipmentBill.PrintNum", "StockBill.PrintNum"}, {}, {{"PrintHistory", "", 0}}},
      {37, {}, {"GoodsType.SortNum"}, {}, {}},
      {38, {"StockHistory"}, {}, {}, {{"StockHistory", "", 0}}},
      {39, {}, {}, {}, {{"DBUpdateLog", "LogCode = '20140305' AND LogTitle = '整型字段改为长整型'", 1}}},
      {40, {"DBUpSet"}, {}, {}, {{"DBUpSet", "", 0}}},
      {41, {}, {}, {},
       {{"SysRight", "RightID BETWEEN 131 AND 134 AND OrderNo = 13", 4},
        {"SysRight", "RightID BETWEEN 141 AND 147 AND OrderNo = 14", 7},
        {"SysRight", "RightID = 131 AND RightName = '采购汇总报表'", 1},
        {"SysRight", "RightID = 147 AND RightName = '客户排行'", 1}}},
      {42, {"ToolBarConfig"}, {}, {},
       {{"ToolBarConfig", "", 12},
        {"ToolBarConfig", "Visible = 1 AND OrderNo = CfgID * 10", 12},
        {"ToolBarConfig", "CfgID = 1 AND ButtonName = 'TB_Stock' AND ButtonTitle = '入库登记'", 1},
        {"ToolBarConfig", "CfgID = 8 AND ButtonName = 'TB_ProduceFormula' AND ButtonTitle = '生产配方'", 1},
        {"ToolBarConfig", "CfgID = 12 AND ButtonName = 'TB_Update' AND ButtonTitle = '在线升级'", 1}}},
      {43, {}, {}, {"IX_GoodsInfo_Manufacturer"}, {}},
      {44, {}, {}, {}, {{"DBUpdateLog", "LogCode = 'StockQuantities4'", 1}}},
  };
  return list;
}

// Linear search; nullptr for a step with no entry, and the pointer stays valid because the list is
// static.
const StepExpectation* ExpectationOf(int step) {
  for (const StepExpectation& e : Expectations())
    if (e.step == step) return &e;
  return nullptr;
}

void ExpectLeftBehind(const TemplateCopy& db, const StepExpectation& e, bool present) {
  for (const QString& table : e.tables) EXPECT_EQ(db.HasTable(table), present) << "step " << e.step << " " << table.toStdString();
  for (const QString& column : e.columns) {
    // Each column entry must hold exactly one dot, since the parts are taken as table and column.
    const QStringList parts = column.split(QLatin1Char('.'));
    EXPECT_EQ(db.HasColumn(parts[0], parts[1]), present) << "step " << e.step << " " << column.toStdString();
  }
  for (const QString& index : e.indexes) EXPECT_EQ(db.HasIndex(index), present) << "step " << e.step << " " << index.toStdString();
  // Before the step its tables may not exist yet, so row counts are only checked once present.
  if (!present) return;
  for (const RowCheck& check : e.rows)
    EXPECT_EQ(db.Count(check.table, check.where), check.count)
        << "step " << e.step << " " << check.table.toStdString() << " where " << check.where.toStdString();
}

// Ordered by LogID, so the list shows the order in which the codes were logged.
QStringList LoggedCodes(const TemplateCopy& db) {
  QStringList codes;
  QSqlQuery q = db.Exec(QStringLiteral("SELECT LogCode FROM DBUpdateLog ORDER BY LogID"));
  while (q.next()) codes << q.value(0).toString();
  return codes;
}

}  // namespace

// Runs each step alone through UpgradeSteps(n, n) and checks around it. The final count ties the
// list to 44 steps, so adding or removing a step fails here until that number changes.
TEST(SchemaUpgrade, EachStepLeavesItsTablesColumnsIndexesAndRows) {
  FixedClock clock(UpgradeDay);
  TemplateCopy db;
  for (const UpgradeStep& step : UpgradeStepList()) {
    const StepExpectation* e = ExpectationOf(step.number);
    if (e) ExpectLeftBehind(db, *e, false);
    db.UpgradeSteps(step.number, step.number);
    if (e) ExpectLeftBehind(db, *e, true);
  }
  EXPECT_EQ(UpgradeStepList().size(), 44u);
}

TEST(SchemaUpgrade, SecondRunOnAFreshTemplateChangesNothing) {
  FixedClock clock(UpgradeDay);
  TemplateCopy db;
  QStringList tips;
  UpgradeServices services;
  // Collects every progress tip so the first and last, trailing spaces included, can be compared
  // exactly.
  services.progress = [&tips](const QString& tip) { tips << tip; };
  db.Upgrade(services);
  EXPECT_EQ(tips.first(), QStringLiteral("正在升级数据库,请稍候...          "));
  EXPECT_EQ(tips.last(), QStringLiteral("数据库升级完成...            "));

  // Without the stock engine the transfer-receipt rebuild has not run and is not logged.
  EXPECT_EQ(LoggedCodes(db), (QStringList{"2009091601", "2009091105", "20140515", "2009091902", "2010060601",
                                          "2012050601", "20140305", "StockQuantities4"}));
  // A deleted tool button and report kind are not restored.
  db.Exec(QStringLiteral("DELETE FROM ToolBarConfig WHERE CfgID = 5"));
  db.Exec(QStringLiteral("DELETE FROM ReportType"));
  const QString before = db.Dump();
  // Reopening makes the second run start from a new connection, as at the next connect.
  db.Reopen();
  db.Upgrade();
  EXPECT_EQ(db.Dump(), before);
}

// The engine seams run in order, once per database, and log one extra code.
TEST(SchemaUpgrade, StockEngineSeamsRunOnceAndLogTheEighthCode) {
  FixedClock clock(UpgradeDay);
  TemplateCopy db;
  FakeStockEngine engine;
  db.Upgrade(engine.Services());
  EXPECT_EQ(engine.calls, (QStringList{"moveInLots", "missingMoveInLots"}));
  EXPECT_EQ(LoggedCodes(db).size(), 9);  // the seven above, this one and the rounding of quantities
  EXPECT_EQ(db.Count(QStringLiteral("DBUpdateLog"), QStringLiteral("LogCode = '2012121601' AND LogTitle = '整型字段改为长整型'")), 1);

  // A database upgraded before the engine existed gets the rebuild at its next connect.
  TemplateCopy older;
  older.Upgrade();
  FakeStockEngine later;
  older.Upgrade(later.Services());
  EXPECT_EQ(later.calls, (QStringList{"moveInLots", "missingMoveInLots"}));
  // Count with no condition counts the whole log: the same nine codes as the database upgraded
  // with the engine at once.
  EXPECT_EQ(older.Count(QStringLiteral("DBUpdateLog")), 9);

  // Cleared so a third run can prove the seams are not called again.
  engine.calls.clear();
  const QString done = db.Dump();
  db.Upgrade(engine.Services());
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_EQ(db.Dump(), done);
}

// Describes one injected failure and what the rollback must and must not leave.
struct FailureCase {
  int step;
  const char* statement;  // the statement that fails starts with this
  int occurrence;         // and is the n-th such statement of the step
  QStringList goneTables;
  QStringList goneColumns;
  QStringList earlierTables;  // made by earlier steps: they stay
};

// Run once for each FailureCase given below.
class UpgradeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UpgradeFailure, RollsBackTheStepStopsAndCompletesAtTheNextConnect) {
  const FailureCase& c = GetParam();
  FixedClock clock(UpgradeDay);
  // A fully upgraded reference whose dump the failed database must reach after its retry.
  TemplateCopy clean;
  clean.Upgrade();

  TemplateCopy db;
  int seen = 0;
  int laterSteps = 0;
  // The hook sees every statement with its step number; the previous hook is restored once the
  // upgrade has failed.
  UpgradeStatementHook previous = SetUpgradeStatementHook([&](int step, const QString& sql) {
    // Any statement of a later step means the upgrade went on after the failure; the count must
    // stay 0.
    if (step > c.step) ++laterSteps;
    // By short-circuit, seen grows only for the failing step's statements that start with the
    // prefix, and the throw comes at the occurrence-th one.
    if (step == c.step && sql.startsWith(QLatin1String(c.statement)) && ++seen == c.occurrence)
      throw DbError(QStringLiteral("injected failure"));
  });
  try {
    db.Upgrade();
    ADD_FAILURE() << "the upgrade did not fail";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("step %1").arg(c.step))) << error.Message().toStdString();
  }
  SetUpgradeStatementHook(previous);
  EXPECT_EQ(seen, c.occurrence);
  EXPECT_EQ(laterSteps, 0);
  // The failed step's own work must be rolled back, including what it did before the failing
  // statement.
  for (const QString& table : c.goneTables) EXPECT_FALSE(db.HasTable(table)) << table.toStdString();
  for (const QString& column : c.goneColumns) {
    const QStringList parts = column.split(QLatin1Char('.'));
    EXPECT_FALSE(db.HasColumn(parts[0], parts[1])) << column.toStdString();
  }
  // Steps before the failing one committed on their own, so their tables stay.
  for (const QString& table : c.earlierTables) EXPECT_TRUE(db.HasTable(table)) << table.toStdString();

  // The retry resumes at the failed step and must end identical to the clean copy.
  db.Reopen();
  db.Upgrade();
  EXPECT_EQ(db.Dump(), clean.Dump());
}

// goneColumns can name columns of later steps never reached, such as ShipmentBill.DeliverAddress
// from step 14 in the step 12 case. In the step 3 case the second ALTER fails, so SubDetailID from
// the first ALTER is gone too, and CustomField from step 5 was never made.
INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeFailure,
    testing::Values(
        // Half of the tool buttons written: the table goes with them.
        FailureCase{42, "INSERT INTO ToolBarConfig", 7, {"ToolBarConfig"}, {}, {"DBUpSet", "StockHistory"}},
        // The report kinds made, their row refused.
        FailureCase{12, "INSERT INTO ReportType", 1, {"ReportType", "ReportList"}, {"ShipmentBill.DeliverAddress"},
                    {"StockInit", "CustomField"}},
        // The second of three one-time codes logged: none of them stays, nor the log table.
        FailureCase{23, "INSERT INTO DBUpdateLog", 2, {"DBUpdateLog"}, {"AccountReceivable.Manager"}, {"ScoreHistory"}},
        // One transfer link added, the second refused.
        FailureCase{3, "ALTER TABLE GoodsStockDetail", 2, {"CustomField"},
                    {"GoodsStockDetail.SubDetailID", "GoodsStockDetail.MoveDetailID"}, {"DecimaLengthSet"}}));

// The table and column are made beforehand in lower case. Because the probes ignore case, step 42
// finds toolbarconfig and neither fills it nor adds OrderNo, and step 3 adds only the two missing
// columns.
TEST(SchemaUpgrade, ProbesIgnoreLetterCase) {
  FixedClock clock(UpgradeDay);
  TemplateCopy db;
  db.Exec(QStringLiteral("CREATE TABLE toolbarconfig (cfgid INTEGER PRIMARY KEY, buttonname TEXT)"));
  db.Exec(QStringLiteral("ALTER TABLE GoodsStockDetail ADD COLUMN movedetailid INTEGER"));
  db.Upgrade();
  EXPECT_EQ(db.Count(QStringLiteral("ToolBarConfig")), 0);
  EXPECT_FALSE(db.HasColumn(QStringLiteral("ToolBarConfig"), QStringLiteral("OrderNo")));
  EXPECT_TRUE(db.HasColumn(QStringLiteral("GoodsStockDetail"), QStringLiteral("SubDetailID")));
  EXPECT_TRUE(db.HasColumn(QStringLiteral("GoodsStockDetail"), QStringLiteral("MoveID")));
}

// Goes through TDM_Main::Connect on a copy of the template named by the global DBPath, which is
// restored at the end.
TEST(SchemaUpgrade, ConnectReportsAFailedStepOnceAndTheNextConnectCompletes) {
  FixedClock clock(UpgradeDay);
  TempFolder folder;
  const QString savedPath = DBPath;
  DBPath = TestDatabase::CopyTemplate(folder, QStringLiteral("新账套.MDB"));
  TDM_Main module;
  QStringList tips;
  module.SetUpgradeProgress([&tips](const QString& tip) { tips << tip; });
  MessageRecorder messages;

  // Fails step 36 at its first statement, so steps 1 to 35 commit and step 36 rolls back.
  UpgradeStatementHook previous = SetUpgradeStatementHook([](int step, const QString& sql) {
    if (step == 36 && sql.startsWith(QLatin1String("CREATE TABLE PrintHistory"))) throw DbError(QStringLiteral("disk full"));
  });
  EXPECT_FALSE(module.Connect());
  SetUpgradeStatementHook(previous);
  // The message names the step.
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("数据库无法连接!\n数据库升级失败(第36步:print counters and print log):disk full")});
  // The connection itself stays open; Connect returned false only because the upgrade failed.
  EXPECT_TRUE(module.IsConnected());  // the failure came from the upgrade
  EXPECT_EQ(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('ShipmentBill') WHERE name = 'PrintNum'")).toInt(), 0);
  // Right 40 comes from step 34, which committed before the failure.
  EXPECT_EQ(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM SysRight WHERE RightID = 40")).toInt(), 1);
  EXPECT_EQ(tips.first(), QString::fromUtf8(UpgradeStartTip));
  // The done tip is only sent when every step completes.
  EXPECT_NE(tips.last(), QString::fromUtf8(UpgradeDoneTip));

  messages.Clear();
  tips.clear();
  // The hook is back in place, so this connect runs step 36 onward and reports nothing.
  EXPECT_TRUE(module.Connect());
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(tips.last(), QString::fromUtf8(UpgradeDoneTip));
  EXPECT_EQ(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM ToolBarConfig")).toInt(), 12);
  // The captions of the goods fields made by the upgrade are read at once.
  ASSERT_TRUE(module.GoodFieldCustom()->HasRow());
  EXPECT_EQ(module.GoodFieldCustom()->Caption(QStringLiteral("GoodsName")), QStringLiteral("商品名称"));
  DBPath = savedPath;
}

TEST(SchemaUpgrade, RefusesToRunInsideAnOpenTransaction) {
  TemplateCopy db;
  // Holds a transaction open on the same connection before the upgrade starts.
  TransactionGuard outer(db.Connection());
  // Joined to the caller's transaction a step could not be rolled back by itself.
  EXPECT_THROW(db.Upgrade(), DbError);
  outer.Rollback();
  // StockInit comes from step 1, so its absence shows that no step ran.
  EXPECT_FALSE(db.HasTable(QStringLiteral("StockInit")));
}
