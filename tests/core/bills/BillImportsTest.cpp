// The Excel imports of bills: the lines of an open bill and many bills at once.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "core/bills/BillImports.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

// Checks how sheet rows become bill lines and whole bills. The fixture seeds a signed-in test
// database with two partners, one department and one goods with its own unit. Each test writes its
// rows to a fresh workbook, reads the header through a TImportScheme and runs either a
// TBillLineImporter bound to a new, stored or posted TBillEditor, or a TBillsImporter for one
// side. Results are read back as text through Rows and Count, or from the editor's lines. The
// fixed clock at Now makes the dates and bill numbers taken from today predictable.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 30));

// Members are built in declaration order, so db_ exists before fx_ receives it, and clock_ fixes
// the time before any test body runs.
class BillImportsTest : public ::testing::Test {
 protected:
  BillImportsTest() : clock_(Now), fx_(db_) {
    // User 1 is the UserID the many-bill tests later expect on every imported bill.
    TestDatabase::SignIn(1, 0);
    // Both tables are emptied so the IDs 7, 9 and 3 below are the only partners and department a
    // sheet name can resolve to.
    db_.Exec("DELETE FROM CustomerInfo");
    db_.Exec("DELETE FROM DeptInfo");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (7, '华联超市', 2, 1)");
    // Partner 9 shares its name with department 3, so the tests can tell how a bill kind resolves
    // that name: purchase bills get 9, while requisition and production bills get 3.
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (9, '装配车间', 1, 1)");
    db_.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (3, '装配车间')");
    // A goods with its own unit "个", code C-1.
    unitPiece_ = db_.Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')").lastInsertId().toInt();
    // The only seeded goods. Rows naming code C-1, even as c-1, resolve to it, and its own texts
    // and unit 个 must win over the sheet's.
    cable_ = db_.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, Model, GoodsUnitID, IsValid) VALUES ('电缆', 'C-1', '3m', 'X', ?, 1)",
                      {unitPiece_})
                 .lastInsertId()
                 .toInt();
  }

  // Each call writes to a new numbered file, so imports in one test never read an earlier sheet. A
  // failed header read is reported with its error, but Import still runs.
  TImportResult Import(TExcelImporter& importer, const QList<QVariantList>& rows) {
    const QString file = db_.Folder().File(QStringLiteral("sheet%1.xlsx").arg(++files_));
    EXPECT_TRUE(WriteSheetFile(file, rows));
    TImportScheme scheme(importer);
    EXPECT_TRUE(scheme.ReadHeader(file)) << scheme.ReadError().toStdString();
    return scheme.Import();
  }
  // With default criteria, a row whose code differs from a same-named goods gets a new goods. The
  // all-false criteria in the duplicate test match that row to the existing goods instead.
  TImportResult ImportBills(TBillSide side, const QList<QVariantList>& rows, const TGoodsMatchCriteria& criteria = {}) {
    TBillsImporter importer(side);
    importer.SetCriteria(criteria);
    return Import(importer, rows);
  }
  // Every cell comes back as text and SQL NULL as the word NULL, so whole result sets compare as
  // string lists. For example, a stored 0.3333 reads as "0.3333".
  QList<QStringList> Rows(const QString& sql, const QVariantList& values = {}) const {
    QList<QStringList> rows;
    QSqlQuery q = db_.Exec(sql, values);
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < q.record().count(); ++i) row.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
      rows.append(row);
    }
    return rows;
  }
  // Returns the first column of the first row as a 64-bit count.
  qint64 Count(const QString& sql, const QVariantList& values = {}) const { return db_.Scalar(sql, values).toLongLong(); }

  TestDatabase db_;
  FixedClock clock_;
  MessageRecorder messages_;
  StockFixture fx_;
  // IDs of the seeded unit and goods, filled in by the constructor.
  int unitPiece_ = 0;
  int cable_ = 0;
  // Counter behind the sheet file names, bumped before each use, so the first file is sheet1.xlsx.
  int files_ = 0;
};

// Kind names as a sheet writes them in the 出库方式 column. The many-bill tests use them to pick each
// bill's kind.
const QString Sale = ShipmentBillKindName(shkSale);
const QString Requisition = ShipmentBillKindName(shkRequisition);

}  // namespace

// ---- Dates and blanks ----

TEST(StrToDateOrToday, ReadsDayTextsWithEitherSeparatorAndElseGivesToday) {
  // Any text that is not read as a date falls back to today, which is Now.date(), 2024-03-05.
  FixedClock clock(Now);
  const struct {
    const char* text;
    QDate expected;
  } cases[] = {
      {"2024-01-31", QDate(2024, 1, 31)},  {"2024/1/5", QDate(2024, 1, 5)}, {"2024-1-5 13:45:00", QDate(2024, 1, 5)},
      {" 2023-12-01 ", QDate(2023, 12, 1)}, {"", Now.date()},                {"2024-02-30", Now.date()},
      {"2024-01/05", Now.date()},           {"5.1.2024", Now.date()},        {"45000", Now.date()},
  };
  // Dashes or slashes both work, a time part is dropped and spaces are trimmed. An impossible day
  // (Feb 30), mixed separators, a day-first dotted form and a bare number all give today.
  for (const auto& c : cases) EXPECT_EQ(StrToDateOrToday(QString::fromUtf8(c.text)), c.expected) << c.text;
  // A control character counts as blank like spaces and tabs do, but any visible letter does not.
  EXPECT_TRUE(IsBlankImportText(QStringLiteral(" \t\u0001 ")));
  EXPECT_FALSE(IsBlankImportText(QStringLiteral(" a ")));
}

// ---- The lines of one bill ----

TEST_F(BillImportsTest, ANewBillGetsTheRowsBeforeAFailingOneWithTheResolvedGoodsTexts) {
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.StartNew(shkSale);
  TBillLineImporter importer(bill);
  const qint64 goodsBefore = db_.Count("GoodsInfo");
  // The first data row is valid, the second fails on its amount, and the third is never reached.
  const TImportResult result = Import(importer, {{"商品名称", "商品编码", "单位", "出库数量", "单价", "出货仓库", "备注"},
                                                 {"电缆", "c-1", "箱", "2", "1.23456", "一号库", "r"},
                                                 {"新品", "N", "箱", "abc", "1", "一号库", QVariant()},
                                                 {"O'Brien", "Q", "箱", "1", "1", "一号库", QVariant()}});
  EXPECT_TRUE(result.failed);
  // Rows are counted with the header as row 1, so the second data row is 第3行. D is the fourth
  // column, 出库数量.
  EXPECT_EQ(result.message, QStringLiteral("导入出错\n第3行D列(出库数量)：“abc”不是有效的数值"));
  EXPECT_EQ(importer.LinesAdded(), 1);
  ASSERT_EQ(bill.Lines().size(), 1);
  const TBillEditLine& line = bill.Lines().first();
  EXPECT_EQ(line.goodsId, cable_);
  // The goods' own texts and unit, not the sheet's.
  EXPECT_EQ(QStringList({line.goodsName, line.goodCode, line.spec, line.model, line.goodsUnitName}),
            QStringList({"电缆", "C-1", "3m", "X", "个"}));
  EXPECT_EQ(line.storageName, QStringLiteral("一号库"));
  EXPECT_DOUBLE_EQ(line.amount, 2);
  // The price 1.23456 is kept to four decimals, giving 1.2346.
  EXPECT_DOUBLE_EQ(line.unitPrice, 1.2346);
  EXPECT_EQ(line.remark, QStringLiteral("r"));
  // The failing row made nothing; the first row's unit and room stay.
  EXPECT_EQ(db_.Count("GoodsInfo"), goodsBefore);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = '箱'"), 1);
  // A new bill keeps its lines in memory only, so nothing reaches the detail table.
  EXPECT_EQ(db_.Count("ShipmentDetail"), 0);
}

TEST_F(BillImportsTest, AStoredBillGetsItsRowsAtOnceAndTheMasterDataTheyName) {
  const qint64 id = db_.Exec("INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID, StorageID, IsSent) "
                             "VALUES ('RK-01-20240305-000001', 1, 9, -99, 0)")
                        .lastInsertId()
                        .toLongLong();
  TBillEditor bill(StockSide(), db_.Module()->Bills());
  bill.Open(sbkPurchase, id);
  ASSERT_EQ(bill.Mode(), TBillEditMode::Edit);
  TBillLineImporter importer(bill);
  // The header names 商品名称 twice, and the later column supplies the goods name. The C-9 row has a
  // blank name there and is skipped, which is why four rows add three lines.
  const TImportResult result =
      Import(importer, {{"商品名称", "商品编码", "商品规格", "单位", "数量", "单价", "收入仓库", "商品名称"},
                        {"x", "C-1", "3m", "米", "5", "2", "二号库", "电缆"},
                        {"x", "C-2", QVariant(), "米", "1", QVariant(), "二号库", "电缆"},
                        {"x", "C-9", QVariant(), "米", "1", "1", "二号库", " \t"},
                        {"x", "O'1", QVariant(), "O'Unit", "3", "1", "O'Room", "O'Brien"}});
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(importer.LinesAdded(), 3);
  const int typeId = db_.Scalar("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = '导入产品分类'").toInt();
  EXPECT_GT(typeId, 0);
  // The type test yields 0 for the seeded goods and 1 for goods made by the import. C-1 keeps its
  // unit 个 although the sheet says 米, and C-2's blank price is stored as 0.
  EXPECT_EQ(Rows("SELECT G.GoodsName, G.GoodCode, COALESCE(G.Spec, ''), U.GoodsUnitName, COALESCE(G.GoodsTypeID = ?, 0), S.StorageName, D.Amount, "
                 "D.UnitPrice FROM StockDetail D JOIN GoodsInfo G ON G.GoodsID = D.GoodsID JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID "
                 "JOIN StorageInfo S ON S.StorageID = D.StorageID WHERE D.StockBillID = ? ORDER BY D.DetailID",
                 {typeId, bill.BillID()}),
            (QList<QStringList>{{"电缆", "C-1", "3m", "个", "0", "二号库", "5", "2"},
                                {"电缆", "C-2", "", "米", "1", "二号库", "1", "0"},
                                {"O'Brien", "O'1", "", "O'Unit", "1", "O'Room", "3", "1"}}));
  EXPECT_EQ(bill.Lines().size(), 3);
  // A room named by the sheet is created once, with its name also used as its code.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM StorageInfo WHERE StorageName = '二号库' AND StorageCode = '二号库'"), 1);
}

TEST_F(BillImportsTest, EachSideTakesLinesInANewBillInMemoryAndInAStoredOneAtOnce) {
  const qint64 storedOut = db_.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, CustomerID, CustomerName, IsSent) "
                                    "VALUES ('CK-02-20240305-000001', 2, 7, '华联超市', 0)")
                               .lastInsertId()
                               .toLongLong();
  const qint64 storedIn = db_.Exec("INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID, StorageID, IsSent) "
                                   "VALUES ('RK-01-20240305-000001', 1, 9, -99, 0)")
                              .lastInsertId()
                              .toLongLong();
  const struct {
    const char* name;
    TBillSide side;
    // The key value 0 matches no detail rows, so new bills are expected to store nothing.
    qint64 stored;  // 0: a new bill
    const char* amountCaption;
    const char* roomCaption;
    const char* table;
    const char* key;
  } cases[] = {
      {"new stock-out", TBillSide::StockOut, 0, "出库数量", "出货仓库", "ShipmentDetail", "ShipmentBillID"},
      {"stored stock-out", TBillSide::StockOut, storedOut, "出库数量", "出货仓库", "ShipmentDetail", "ShipmentBillID"},
      {"new stock-in", TBillSide::StockIn, 0, "数量", "收入仓库", "StockDetail", "StockBillID"},
      {"stored stock-in", TBillSide::StockIn, storedIn, "数量", "收入仓库", "StockDetail", "StockBillID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBillEditor bill(c.side == TBillSide::StockOut ? ShipmentSide() : StockSide(), db_.Module()->Bills());
    const int kind = c.side == TBillSide::StockOut ? int(shkSale) : int(sbkPurchase);
    if (c.stored)
      bill.Open(kind, c.stored);
    else
      bill.StartNew(kind);
    TBillLineImporter importer(bill);
    const TImportResult result = Import(importer, {{"商品名称", "商品编码", c.amountCaption, "单价", c.roomCaption, "备注"},
                                                   {"电缆", "C-1", 3, 2, "一号库", "甲"},
                                                   {"灯泡", "L-1", 1, 0.5, "二号库", QVariant()}});
    EXPECT_FALSE(result.failed) << result.message.toStdString();
    QStringList shown;
    for (const TBillEditLine& line : bill.Lines())
      shown << QStringList{line.goodsName, line.goodCode, line.storageName, QString::number(line.TotalPrice()), line.remark}.join('/');
    EXPECT_EQ(shown, (QStringList{"电缆/C-1/一号库/6/甲", "灯泡/L-1/二号库/0.5/"}));
    const qint64 rows = Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.key)),
                              {c.stored});
    // Stored bills write both lines at once; new bills keep them in the editor only.
    EXPECT_EQ(rows, c.stored ? 2 : 0);
  }
}

TEST_F(BillImportsTest, APostedBillTakesNoLineAndKeepsNothingItsRowsNamed) {
  const qint64 id = db_.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, CustomerID, CustomerName, IsSent) "
                             "VALUES ('CK-02-20240305-000001', 2, 7, '华联超市', 1)")
                        .lastInsertId()
                        .toLongLong();
  db_.Exec("INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice) VALUES (?, ?, 1, 1)", {id, cable_});
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.Open(shkSale, id);
  ASSERT_TRUE(bill.IsPosted());
  const qint64 goods = db_.Count("GoodsInfo");
  TBillLineImporter importer(bill);
  // These rows name a new goods and a new unit, so the checks below show the refusal comes before
  // any master data is made.
  const TImportResult result = Import(importer, {{"商品名称", "单位"}, {"全新", "新单位"}});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.message, QStringLiteral("导入出错\n该单据已记帐,不能修改!"));
  EXPECT_EQ(db_.Count("GoodsInfo"), goods);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = '新单位'"), 0);
  // The one line inserted above is still the only detail line.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ShipmentDetail"), 1);
}

// ---- Many bills ----

TEST_F(BillImportsTest, ConsecutiveEqualPaperNumbersMakeOneBill) {
  const struct {
    const char* name;
    QList<QVariantList> rows;
    // Each entry is the paper number, with '' when the column is absent, followed by the bill's
    // line count.
    QStringList bills;  // per bill: paper number and line count
  } cases[] = {
      {"A A B A",
       {{"出库方式", "原始单号", "商品名称"}, {Sale, "A", "电缆"}, {Sale, "A", "电缆"}, {Sale, "B", "电缆"}, {Sale, "A", "电缆"}},
       {"A:2", "B:1", "A:1"}},
      {"case counts", {{"出库方式", "原始单号", "商品名称"}, {Sale, "a", "电缆"}, {Sale, "A", "电缆"}}, {"a:1", "A:1"}},
      {"blank names",
       {{"出库方式", "原始单号", "商品名称"}, {Sale, "A", "电缆"}, {Sale, "A", " "}, {Sale, "A", "电缆"}, {Sale, "B", QVariant()},
        {Sale, "A", "电缆"}},
       {"A:3"}},
      {"no paper column", {{"出库方式", "商品名称"}, {Sale, "电缆"}, {Requisition, "电缆"}, {Sale, "电缆"}}, {":3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so each case's bill list starts empty.
    db_.Exec("DELETE FROM ShipmentDetail");
    db_.Exec("DELETE FROM ShipmentBill");
    const TImportResult result = ImportBills(TBillSide::StockOut, c.rows);
    EXPECT_FALSE(result.failed) << result.message.toStdString();
    QStringList bills;
    for (const QStringList& row :
         Rows("SELECT COALESCE(B.PaperCode, ''), COUNT(D.DetailID) FROM ShipmentBill B JOIN ShipmentDetail D ON D.ShipmentBillID = "
              "B.ShipmentBillID GROUP BY B.ShipmentBillID ORDER BY B.ShipmentBillID"))
      bills << row.join(':');
    EXPECT_EQ(bills, c.bills);
  }
}

TEST_F(BillImportsTest, BillsTakeTheirHeaderFromTheRunsFirstRowAndTheirNumbersFromToday) {
  // A kind-3 bill already numbered 000009 today, so the next kind-3 number is 000010, while kind 2
  // starts at 000001.
  db_.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, IsSent) VALUES ('CK-03-20240305-000009', 3, 0)");
  const TImportResult result = ImportBills(
      TBillSide::StockOut,
      {{"出库方式", "原始单号", "单位或部门名称", "出库日期", "商品名称", "数量", "单价", "出货仓库"},
       {Sale, "P1", "华联超市", "2024/2/1", "电缆", 2, 1.5, "一号库"},
       {Requisition, "P1", "别人", "2020-01-01", "电缆", 3, QVariant(), "二号库"},
       {Sale, "P2", "无此单位", "不是日期", "电缆", "1", "0.333333", "一号库"},
       {Requisition, "P3", "装配车间", QVariant(), "电缆", 1, 1, "一号库"}});
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  // P1 takes kind, partner and date from its first row only, and ShouldReceive sums its lines: 2 ×
  // 1.5 + 3 × 0 = 3. An unknown partner gives ID 0 but keeps the name, a bad or missing date gives
  // today, and 0.333333 becomes 0.3333.
  EXPECT_EQ(Rows("SELECT ShipmentBillCode, ShipmentTypeID, PaperCode, CustomerID, COALESCE(CustomerName, 'NULL'), ShipmentDate, "
                 "ShouldReceive, OriginalPrice, IsSent, UserID FROM ShipmentBill WHERE PaperCode IS NOT NULL ORDER BY ShipmentBillID"),
            (QList<QStringList>{{"CK-02-20240305-000001", "2", "P1", "7", "华联超市", "2024-02-01", "3", "3", "0", "1"},
                                {"CK-02-20240305-000002", "2", "P2", "0", "无此单位", "2024-03-05", "0.3333", "0.3333", "0", "1"},
                                // A department kind takes the department, not the partner of that name.
                                {"CK-03-20240305-000010", "3", "P3", "3", "装配车间", "2024-03-05", "1", "1", "0", "1"}}));
  // A blank price on the second P1 row is stored as NULL on the line, while the bill total above
  // counted it as 0.
  EXPECT_EQ(Rows("SELECT D.Amount, COALESCE(D.UnitPrice, 'NULL') FROM ShipmentDetail D JOIN ShipmentBill B ON B.ShipmentBillID = "
                 "D.ShipmentBillID WHERE B.PaperCode = 'P1' ORDER BY D.DetailID"),
            (QList<QStringList>{{"2", "1.5"}, {"3", "NULL"}}));
}

TEST_F(BillImportsTest, ANumberStoredByAnotherProgramDuringTheImportIsNotDrawnAgain) {
  // Stands in for another program that numbers a bill of the same kind right after bill A.
  db_.Exec("CREATE TRIGGER OtherWriter AFTER INSERT ON ShipmentBill WHEN NEW.PaperCode = 'A' BEGIN "
           "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, IsSent) VALUES ('CK-02-20240305-000002', 2, 0); END");
  // The trigger stores 000002 right after A's insert, so B must skip to 000003 and C follows with
  // 000004.
  EXPECT_FALSE(ImportBills(TBillSide::StockOut, {{"出库方式", "原始单号", "商品名称"}, {Sale, "A", "电缆"}, {Sale, "B", "电缆"}, {Sale, "C", "电缆"}})
                   .failed);
  EXPECT_EQ(Rows("SELECT PaperCode, ShipmentBillCode FROM ShipmentBill WHERE PaperCode IS NOT NULL ORDER BY ShipmentBillID"),
            (QList<QStringList>{{"A", "CK-02-20240305-000001"}, {"B", "CK-02-20240305-000003"}, {"C", "CK-02-20240305-000004"}}));
}

TEST_F(BillImportsTest, StockInBillsTakeTheRoomTheirLinesShareOrSeveralRooms) {
  // This bill is numbered for the day before, so today's purchase numbers still start at 000001.
  db_.Exec("INSERT INTO StockBill (StockBillCode, StockTypeID) VALUES ('RK-01-20240304-000007', 1)");
  const TImportResult result = ImportBills(TBillSide::StockIn, {{"入库方式", "原始单号", "供应商或部门名称", "商品名称", "数量", "单价", "收入仓库"},
                                                                {StockBillKindName(sbkPurchase), "R1", "装配车间", "电缆", 1, 2, "一号库"},
                                                                {StockBillKindName(sbkPurchase), "R1", QVariant(), "电缆", 1, 3, "二号库"},
                                                                {StockBillKindName(sbkProduction), "R2", "装配车间", "电缆", 4, 1, "一号库"}});
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  const QString roomA = db_.Scalar("SELECT StorageID FROM StorageInfo WHERE StorageName = '一号库'").toString();
  // R1's lines use two rooms and its bill gets -99, while R2's single room becomes its bill room.
  // ShouldPay is 1 × 2 + 1 × 3 = 5 for R1 and 4 × 1 for R2. Production resolves 装配车间 to department
  // 3, and each kind is numbered on its own.
  EXPECT_EQ(Rows("SELECT StockBillCode, ProviderID, StorageID, ShouldPay, IsSent FROM StockBill WHERE PaperCode IS NOT NULL "
                 "ORDER BY StockBillID"),
            (QList<QStringList>{{"RK-01-20240305-000001", "9", "-99", "5", "0"}, {"RK-03-20240305-000001", "3", roomA, "4", "0"}}));
}

TEST_F(BillImportsTest, AFailingBillLeavesNothingAndKeepsTheBillsBeforeIt) {
  const struct {
    const char* name;
    QList<QVariantList> rows;
    QString message;
    const char* linesOfB;
  } cases[] = {
      {"an unknown kind on the third bill",
       {{"出库方式", "原始单号", "商品名称", "数量"},
        {Sale, "A", "电缆", 1},
        {Sale, "B", "电缆", 1},
        {Sale, "B", "电缆", 1},
        {"批发", "C", "新货", 1},
        {Sale, "D", "电缆", 1}},
       "导入出错\n第5行A列(出库方式)：没有名为“批发”的出库方式", "2"},
      {"a bad amount on the third bill's second line",
       {{"出库方式", "原始单号", "商品名称", "单位", "数量"},
        {Sale, "A", "电缆", "个", 1},
        {Sale, "B", "电缆", "个", 1},
        {Sale, "C", "新货", "新单位", 1},
        {Sale, "C", "电缆", "个", "x1"}},
       "导入出错\n第5行E列(数量)：“x1”不是有效的数值", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db_.Exec("DELETE FROM ShipmentDetail");
    db_.Exec("DELETE FROM ShipmentBill");
    const TImportResult result = ImportBills(TBillSide::StockOut, c.rows);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.message, c.message);
    // Only A and B remain. Their ShouldReceive is 0 because no sheet has a price column.
    EXPECT_EQ(Rows("SELECT B.PaperCode, B.ShipmentBillCode, COUNT(D.DetailID), B.ShouldReceive FROM ShipmentBill B JOIN ShipmentDetail D "
                   "ON D.ShipmentBillID = B.ShipmentBillID GROUP BY B.ShipmentBillID ORDER BY B.ShipmentBillID"),
              (QList<QStringList>{{"A", "CK-02-20240305-000001", "1", "0"}, {"B", "CK-02-20240305-000002", c.linesOfB, "0"}}));
    EXPECT_EQ(db_.Count("ShipmentBill"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsInfo WHERE GoodsName = '新货'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = '新单位'"), 0);
  }
}

TEST_F(BillImportsTest, TheDuplicateCriteriaDecideWhichGoodsARowNames) {
  const QList<QVariantList> rows{{"出库方式", "商品名称", "商品编码"}, {Sale, "电缆", "OTHER"}, {Sale, "电缆", "OTHER"}};
  // The all-false criteria match both rows to the seeded goods by name, ignoring the differing
  // code.
  EXPECT_FALSE(ImportBills(TBillSide::StockOut, rows, {false, false, false}).failed);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT GoodsID) FROM ShipmentDetail WHERE GoodsID = ?", {cable_}), 1);
  EXPECT_FALSE(ImportBills(TBillSide::StockOut, rows).failed);
  // One new goods for both rows, in the import's type, made once.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsInfo WHERE GoodsName = '电缆'"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ShipmentDetail D JOIN GoodsInfo G ON G.GoodsID = D.GoodsID WHERE G.GoodCode = 'OTHER'"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GoodsType WHERE GoodsTypeName = '导入产品分类'"), 1);
}

TEST_F(BillImportsTest, ImportedBillsTouchNoStockOrMoneyUntilPosted) {
  const qint64 room = fx_.AddRoom("一号库");
  // Ten units of the cable are received and stocked in the room, so the sale of four can later be
  // posted.
  fx_.AddReceivedLot(cable_, room, 10, 1, "2024-03-01");
  fx_.AddStockRow(cable_, room, 10, 1);
  // Captures stock detail rows, total stock amount, receivables and balances, which are the
  // records posting is expected to change.
  const auto snapshot = [this] {
    return QList<qint64>{db_.Count("GoodsStockDetail"), Count("SELECT COALESCE(SUM(Amount), 0) FROM GoodsStock"),
                         db_.Count("AccountReceivable"), db_.Count("Balance")};
  };
  const QList<qint64> before = snapshot();
  EXPECT_FALSE(ImportBills(TBillSide::StockOut, {{"出库方式", "单位或部门名称", "商品名称", "商品编码", "数量", "单价", "出货仓库"},
                                                 {Sale, "华联超市", "电缆", "C-1", 4, 2, "一号库"}})
                   .failed);
  // The import writes only the bill, so every figure still matches the snapshot.
  EXPECT_EQ(snapshot(), before);
  const qint64 id = db_.Scalar("SELECT ShipmentBillID FROM ShipmentBill WHERE IsSent = 0").toLongLong();
  // If posting throws, the recorded messages are printed to explain the failure.
  ASSERT_NO_THROW(db_.Module()->Bills()->PostStockOut(id)) << messages_.Texts().join('|').toStdString();
  // Posting takes the four sold units out of stock and adds one receivable.
  EXPECT_EQ(Count("SELECT COALESCE(SUM(Amount), 0) FROM GoodsStock"), before[1] - 4);
  EXPECT_EQ(db_.Count("AccountReceivable"), before[2] + 1);
}
