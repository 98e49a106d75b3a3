// The initial-stock and formula imports: the records and lines they write, the goods, units, types
// and rooms they find or make, and how a failing row leaves nothing of itself.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "core/bills/StockImports.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"

namespace {

using Rows = QList<QStringList>;

// Fixture for the stock and formula import tests. It signs in user 3 and pins the clock to
// 2024-03-05 10:00. Its helpers write a sheet, run it through a TImportScheme and read results
// back as text rows. Tests compare against these values: UserID 3 and InitDate 2024-03-05.
class StockImports : public ::testing::Test {
 protected:
  // The user id 3 here is the UserID that every StockInit row written by these tests is expected
  // to carry.
  StockImports() { TestDatabase::SignIn(3, 0); }

  // Passed to the importers as their right check; it always grants, so only the tests that build
  // their own importer with a refusing lambda see a refusal.
  static bool Allowed() { return true; }

  // The sheet must be written and its header read before Import runs. The EXPECTs only record a
  // failure and do not stop the call, so a broken sheet still reaches Import and shows up in the
  // result too.
  TImportResult Import(TExcelImporter& importer, const QList<QVariantList>& sheet) {
    // The counter gives each call its own file (sheet1.xlsx, sheet2.xlsx, ...). This lets one test
    // import several sheets without overwriting one that is still being read.
    const QString file = db.Folder().File(QStringLiteral("sheet%1.xlsx").arg(++files_));
    EXPECT_TRUE(WriteSheetFile(file, sheet));
    TImportScheme scheme(importer);
    EXPECT_TRUE(scheme.ReadHeader(file)) << scheme.ReadError().toStdString();
    return scheme.Import();
  }
  TImportResult ImportStock(const QList<QVariantList>& sheet) {
    TStockInitImporter importer(Allowed);
    return Import(importer, sheet);
  }
  TImportResult ImportFormulaLines(qint64 formulaId, const QList<QVariantList>& sheet) {
    TFormulaImporter importer(formulaId, Allowed);
    return Import(importer, sheet);
  }
  // The rows as texts, "NULL" for a null value.
  Rows Select(const QString& sql, const QVariantList& values = {}) const {
    Rows rows;
    QSqlQuery q = db.Exec(sql, values);
    while (q.next()) {
      QStringList row;
      // Each cell is read by index up to the record's column count. Numbers come out through
      // QVariant::toString, so a stored 10.0 compares as "10" and a NULL as the literal "NULL".
      for (int i = 0; i < q.record().count(); ++i) row.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
      rows.append(row);
    }
    return rows;
  }
  qint64 CountWhere(const QString& table, const QString& condition, const QVariantList& values = {}) const {
    // The table and condition are pasted into the SQL text, so they must be trusted test strings.
    // Only the values are bound to the condition's ? placeholders.
    return db.Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + condition, values).toLongLong();
  }
  qint64 AddRoom(const QString& name, const QString& code) {
    // Returns the new StorageID from lastInsertId, which tests compare with the StorageID of
    // imported records.
    return db.Exec("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)", {name, code}).lastInsertId().toLongLong();
  }
  qint64 AddGoods(const QString& name, const QVariant& code, const QString& remark = QString()) {
    // A null remark is bound as a null QVariant, so the column stays NULL. The formula test relies
    // on this to tell an untouched remark from an empty one. IsValid is set to 1.
    return db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Remark, IsValid) VALUES (?, ?, ?, 1)",
                   {name, code, remark.isNull() ? QVariant() : QVariant(remark)})
        .lastInsertId()
        .toLongLong();
  }
  qint64 AddFormula(const QString& name) {
    return db.Exec("INSERT INTO ProduceFormula (FormulaName) VALUES (?)", {name}).lastInsertId().toLongLong();
  }
  // A trigger that fails the statement it watches (a disk that fills up half-way).
  void FailOn(const QString& body) { db.Exec("CREATE TRIGGER FailHere " + body + " BEGIN SELECT RAISE(ABORT, 'disk full'); END"); }
  // The master-data tables with their key counters, for "nothing made".
  QString MasterData() const {
    // The line beginning "StockInit=" is removed, so StockInit records written between two dumps
    // do not make "nothing made" comparisons differ.
    QStringList lines = fx.Dump({"GoodsInfo", "GoodsUnit", "GoodsType", "StorageInfo"}).split('\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("StockInit=")); });
    return lines.join('\n');
  }

  // db is declared first because members are built in declaration order, and fx is constructed
  // from db.
  TestDatabase db;
  // This fixed time is where the expected InitDate 2024-03-05 of imported records comes from.
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  StockFixture fx{db};
  int files_ = 0;
};

// Turns an id into the text form Select produces, so expected rows can name ids found at run time.
QString N(qint64 value) { return QString::number(value); }

}  // namespace

// ---- Initial stock ----

TEST_F(StockImports, EveryRowBecomesAnUnpostedRecordOfTodayByTheUserThatUpdatingPosts) {
  // This goods exists with code P01 and no unit. The sheet's first row must reuse it rather than
  // make a second 油漆.
  const qint64 known = AddGoods("油漆", "P01");
  const qint64 room = AddRoom("一号库", "01");
  // Row 2 matches the existing goods and room. Row 3 is a new goods with padded amount text " 2.5
  // ", a price given as text and an unknown room 新库. Row 4 has no code and no price and names an
  // existing room.
  const TImportResult result = ImportStock({{"商品名称", "商品编码", "单位", "数量", "单价", "库房名称"},
                                            {"油漆", "P01", "桶", 10.0, 12.5, "一号库"},
                                            {"稀料", "T01", "桶", " 2.5 ", "3.125", "新库"},
                                            {"刷子", QVariant(), "把", 4.0, QVariant(), "一号库"}});
  // The message is printed on failure because a failed result explains why the later row checks
  // would all miss.
  ASSERT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(result.imported, 3);

  const qint64 thinner = db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = '稀料'").toLongLong();
  const qint64 brush = db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = '刷子'").toLongLong();
  // A room made from a name alone gets that name as its code too, hence the lookup by both
  // columns.
  const qint64 newRoom = db.Scalar("SELECT StorageID FROM StorageInfo WHERE StorageName = '新库' AND StorageCode = '新库'").toLongLong();
  ASSERT_GT(newRoom, 0);
  // Each record is unposted (IsImport 0) and carries the signed-in user and the fixed clock's
  // date. An empty price cell stays NULL rather than 0. Unit, cost, provider and check-bill
  // columns are left NULL.
  EXPECT_EQ(Select("SELECT UserID, GoodsID, Amount, Price, Remark, StorageID, IsImport, InitDate, UnitID, Cost, ProviderCode, "
                   "CheckBillNo FROM StockInit ORDER BY InitID"),
            (Rows{{"3", N(known), "10", "12.5", "NULL", N(room), "0", "2024-03-05", "NULL", "NULL", "NULL", "NULL"},
                  {"3", N(thinner), "2.5", "3.125", "NULL", N(newRoom), "0", "2024-03-05", "NULL", "NULL", "NULL", "NULL"},
                  {"3", N(brush), "4", "NULL", "NULL", N(room), "0", "2024-03-05", "NULL", "NULL", "NULL", "NULL"}}));
  // The unit 桶 is made once; the goods that existed keeps its unit.
  EXPECT_EQ(CountWhere("GoodsUnit", "GoodsUnitName = '桶'"), 1);
  // The goods with a null code cell is stored with an empty code, not NULL. A goods that existed
  // without a unit is not given the sheet's unit 桶.
  EXPECT_EQ(Select("SELECT G.GoodCode, U.GoodsUnitName, G.IsValid FROM GoodsInfo G LEFT JOIN GoodsUnit U ON U.GoodsUnitID = "
                   "G.GoodsUnitID ORDER BY G.GoodsID"),
            (Rows{{"P01", "NULL", "1"}, {"T01", "桶", "1"}, {"", "把", "1"}}));

  // "更新(&I)" posts them; stock then equals a rebuild from the documents.
  TStockDocuments docs(*db.Module()->StockEngine());
  // Records are posted one by one in InitID order, as updating does.
  QSqlQuery ids = db.Exec("SELECT InitID FROM StockInit ORDER BY InitID");
  while (ids.next()) EXPECT_NO_THROW(docs.PostStockInit(ids.value(0).toLongLong()));
  EXPECT_DOUBLE_EQ(fx.OnHand(thinner, newRoom), 2.5);
  EXPECT_DOUBLE_EQ(fx.OnHand(known, room), 10);
  const QString posted = fx.Dump({"GoodsStockDetail", "GoodsStock"});
  // The dump taken after posting must equal the dump after a full recalculation, so posting leaves
  // detail and stock rows exactly as a rebuild would.
  db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock"}), posted);
}

// Seven rows of the same goods differ only in their room cells. Rows 2 and 6 reach the first room
// by code ("A", then "a" ignoring case). Three rooms are made: Z9, an empty one and R'1.
TEST_F(StockImports, RoomsAreFoundByCodeFirstAndByNameOnlyWithoutACode) {
  const qint64 first = AddRoom("一号库", "A");
  const qint64 second = AddRoom("二号库", "B2");
  const qint64 roomsBefore = db.Count("StorageInfo");
  struct Case {
    QVariant code;
    QVariant name;
  };
  const QList<Case> cases{
      {"A", "二号库"},         // a known code wins over the name cell
      {"Z9", "二号库"},        // an unknown code makes a room named after it
      {QVariant(), "二号库"},  // no code: the room of that name
      {QVariant(), QVariant()},  // neither: one empty room ...
      {QVariant(), QVariant()},  // ... reused by the next row
      {"a", QVariant()},       // codes compare ignoring case
      {"R'1", "x"},            // a quote is only a character
  };
  QList<QVariantList> sheet{{"商品名称", "库房编码", "库房名称"}};
  // The goods cell is the same in every row, so only the room cells decide each record's
  // StorageID.
  for (const Case& c : cases) sheet.append({"油漆", c.code, c.name});
  const TImportResult result = ImportStock(sheet);
  ASSERT_FALSE(result.failed) << result.message.toStdString();

  const qint64 z9 = db.Scalar("SELECT StorageID FROM StorageInfo WHERE StorageName = 'Z9' AND StorageCode = 'Z9'").toLongLong();
  const qint64 empty = db.Scalar("SELECT StorageID FROM StorageInfo WHERE StorageName = '' AND StorageCode = ''").toLongLong();
  const qint64 quoted = db.Scalar("SELECT StorageID FROM StorageInfo WHERE StorageName = ? AND StorageCode = ?", {"R'1", "R'1"}).toLongLong();
  EXPECT_EQ(db.Count("StorageInfo"), roomsBefore + 3);
  EXPECT_EQ(Select("SELECT StorageID FROM StockInit ORDER BY InitID"),
            (Rows{{N(first)}, {N(z9)}, {N(second)}, {N(empty)}, {N(empty)}, {N(first)}, {N(quoted)}}));
  // An id not found reads as 0, so a positive product shows that all three rooms were made.
  EXPECT_GT(z9 * empty * quoted, 0);
}

// Two goods in one sheet share one new top-level type. Then two separate imports without a type
// column share one empty-named type. That makes two types in all.
TEST_F(StockImports, ANewGoodsGoesUnderItsNamedTopLevelTypeOrTheEmptyNamedOneMadeOnce) {
  const qint64 typesBefore = db.Count("GoodsType");
  ASSERT_FALSE(ImportStock({{"商品名称", "商品分类"}, {"螺丝", "五金新类"}, {"螺母", "五金新类"}}).failed);
  EXPECT_EQ(Select("SELECT ParentGoodsTypeID, COUNT(*) FROM GoodsType WHERE GoodsTypeName = '五金新类'"), (Rows{{"0", "1"}}));
  const QString hardware = db.Scalar("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = '五金新类'").toString();
  EXPECT_EQ(Select("SELECT GoodsTypeID FROM GoodsInfo ORDER BY GoodsID"), (Rows{{hardware}, {hardware}}));

  // Each pass is its own import, so the empty-named type is reused across imports and not only
  // within one sheet.
  for (int pass = 0; pass < 2; ++pass) ASSERT_FALSE(ImportStock({{"商品名称"}, {QStringLiteral("钉%1").arg(pass)}}).failed);
  EXPECT_EQ(Select("SELECT ParentGoodsTypeID, COUNT(*) FROM GoodsType WHERE GoodsTypeName = ''"), (Rows{{"0", "1"}}));
  const QString unnamed = db.Scalar("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ''").toString();
  EXPECT_EQ(Select("SELECT GoodsTypeID FROM GoodsInfo WHERE GoodsName LIKE '钉%'"), (Rows{{unnamed}, {unnamed}}));
  EXPECT_EQ(db.Count("GoodsType"), typesBefore + 2);
}

// The whitespace-only name skips its whole row, so neither its unit 箱 nor its room 一号库 is made.
// The quotes in the other row are stored verbatim.
TEST_F(StockImports, ABlankNameSkipsItsRowAndQuotesImportLikeAnyOtherCharacter) {
  const TImportResult result = ImportStock({{"商品名称", "商品编码", "单位", "数量", "库房名称"},
                                            {" \t ", "X1", "箱", 5.0, "一号库"},
                                            {"O'Brien", "a'b", "3' box", 1.0, "O'库"}});
  ASSERT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(Select("SELECT G.GoodsName, G.GoodCode, U.GoodsUnitName, S.StorageName FROM StockInit I JOIN GoodsInfo G ON G.GoodsID = "
                   "I.GoodsID JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID JOIN StorageInfo S ON S.StorageID = I.StorageID"),
            (Rows{{"O'Brien", "a'b", "3' box", "O'库"}}));
  EXPECT_EQ(CountWhere("GoodsUnit", "GoodsUnitName = '箱'"), 0);
  EXPECT_EQ(CountWhere("StorageInfo", "StorageName = '一号库'"), 0);
}

// Each case runs in two steps. First, row 2 is imported alone to record the master data it makes.
// Then rows 2 to 4 are imported, with row 3 failing either by parsing or by a trigger. Only row
// 2's record may remain, and the master data must match the first snapshot.
TEST_F(StockImports, AFailingRowKeepsTheRowsBeforeItAndLeavesNothingOfItself) {
  const QList<QVariantList> header{{"商品名称", "单位", "数量", "单价", "库房名称", "商品分类", "备注"}};
  const QVariantList second{"油漆", "桶", 1.0, 2.0, "一号库", "涂料", "ok"};
  struct Case {
    const char* what;
    QVariantList third;
    QString trigger;
    QString message;
  };
  const QList<Case> cases{
      {"letters in 数量", {"稀料", "罐", "abc", 1.0, "二号库", "溶剂", QVariant()}, QString(),
       "导入出错\n第3行C列(数量)：“abc”不是有效的数值"},
      {"the record's insert refused", {"稀料", "罐", 1.0, 1.0, "二号库", "溶剂", "boom"},
       "BEFORE INSERT ON StockInit WHEN NEW.Remark = 'boom'", "导入出错\ndisk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db.Exec("DELETE FROM StockInit");
    db.Exec("DELETE FROM GoodsInfo");
    // The trigger fires only on Remark 'boom', so row 2 with 'ok' is written and only row 3's
    // insert is aborted.
    if (!c.trigger.isEmpty()) FailOn(c.trigger);
    // Row 2 on its own shows what it makes.
    ASSERT_FALSE(ImportStock(QList<QVariantList>(header) << second).failed);
    // The snapshot is taken per case because GoodsInfo is cleared at the start of each case while
    // units, types and rooms from earlier cases stay.
    const QString afterSecond = MasterData();
    db.Exec("DELETE FROM StockInit");
    const TImportResult result = ImportStock(QList<QVariantList>(header) << second << c.third << QVariantList{"刷子", "把", 1.0});
    EXPECT_TRUE(result.failed);
    // Row numbers count the header as row 1, and column C is the third caption, 数量.
    EXPECT_TRUE(result.message.startsWith(c.message)) << result.message.toStdString();
    EXPECT_EQ(Select("SELECT Remark FROM StockInit"), (Rows{{"ok"}}));
    // No goods, unit, type or room of row 3 (nor of row 4) is left; row 2's goods is reused.
    EXPECT_EQ(MasterData(), afterSecond);
    // The trigger is dropped so the next case, which has no trigger, starts without it.
    if (!c.trigger.isEmpty()) db.Exec("DROP TRIGGER FailHere");
  }
}

// Each case imports one data row and checks one of two things. If it succeeds, the stored
// Amount|Price must match. If it fails, the exact message must match and no record may be written.
TEST_F(StockImports, NumbersAreTakenOnlyWhenTheyReadAsNumbers) {
  struct Case {
    QVariant amount;
    QVariant price;
    QString stored;  // "Amount|Price", or the failure's reason
  };
  // Padding around " 3 " is trimmed and 1.23456 is kept as 1.2346. A null cell and an empty text
  // both give NULL, while a zero is stored as 0. A comma decimal and a number with a unit suffix
  // are refused.
  const QList<Case> cases{
      {" 3 ", "1.23456", "3|1.2346"},
      {QVariant(), "", "NULL|NULL"},
      {0.0, 0.0, "0|0"},
      {"1,5", QVariant(), "第2行B列(数量)：“1,5”不是有效的数值"},
      {1.0, "12元", "第2行C列(单价)：“12元”不是有效的数值"},
  };
  for (const Case& c : cases) {
    db.Exec("DELETE FROM StockInit");
    const TImportResult result = ImportStock({{"商品名称", "数量", "单价"}, {"油漆", c.amount, c.price}});
    if (result.failed) {
      EXPECT_EQ(result.message, "导入出错\n" + c.stored);
      EXPECT_EQ(db.Count("StockInit"), 0);
    } else {
      const Rows rows = Select("SELECT Amount, Price FROM StockInit");
      ASSERT_EQ(rows.size(), 1);
      EXPECT_EQ(rows[0].join('|'), c.stored);
    }
  }
}

// When the right check refuses, the import fails before any row, so not even the goods 油漆 is made.
TEST_F(StockImports, WithoutTheRightOfTheListNothingIsImported) {
  TStockInitImporter importer([] { return false; });
  const TImportResult result = Import(importer, {{"商品名称", "单位"}, {"油漆", "桶"}});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.message, "导入出错\n您没有库存初始化的权限!");
  EXPECT_EQ(db.Count("StockInit"), 0);
  EXPECT_EQ(db.Count("GoodsInfo"), 0);
}

// ---- Formula lines ----

TEST_F(StockImports, FormulaLinesGoToTheFormulaWithMaterialsFoundOrMade) {
  // 面粉 exists with its own remark. 糖 is new and its amount is given as text "0.5". The
  // whitespace-named row is skipped. 鸡蛋 has no amount, so its line keeps a NULL Amount.
  const qint64 formula = AddFormula("蛋糕");
  const qint64 flour = AddGoods("面粉", "M01", "原有备注");
  const TImportResult result = ImportFormulaLines(formula, {{"商品名称", "商品编码", "单位", "数量", "单价", "备注"},
                                                            {"面粉", "M01", "袋", 2.0, 99.0, "中筋"},
                                                            {"O'Brien糖", "M02", "kg", "0.5", 8.8, "细砂"},
                                                            {"  ", "M03", "个", 3.0, 1.0, "空"},
                                                            {"鸡蛋", QVariant(), "个", QVariant(), QVariant(), QVariant()}});
  ASSERT_FALSE(result.failed) << result.message.toStdString();
  const qint64 sugar = db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ?", {"O'Brien糖"}).toLongLong();
  const qint64 egg = db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = '鸡蛋'").toLongLong();
  // Only the formula, goods, amount and remark come from the sheet. Percentage and IsPrint stay
  // NULL, and the 单价 column is not stored on the line.
  EXPECT_EQ(Select("SELECT FormulaID, GoodsID, Amount, Remark, Percentage, IsPrint FROM ProduceFormulaDetail ORDER BY DetailID"),
            (Rows{{N(formula), N(flour), "2", "中筋", "NULL", "NULL"},
                  {N(formula), N(sugar), "0.5", "细砂", "NULL", "NULL"},
                  {N(formula), N(egg), "NULL", "NULL", "NULL", "NULL"}}));
  // The existing material keeps its remark; a created one takes the row's, under the empty-named
  // type; 单价 is stored nowhere.
  const QString unnamed = db.Scalar("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ''").toString();
  EXPECT_EQ(Select("SELECT G.GoodsName, G.Remark, G.GoodsTypeID, U.GoodsUnitName, G.UnitPrice, G.StockPrice, G.SalePrice FROM "
                   "GoodsInfo G LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID ORDER BY G.GoodsID"),
            (Rows{{"面粉", "原有备注", "NULL", "NULL", "NULL", "NULL", "NULL"},
                  {"O'Brien糖", "细砂", unnamed, "kg", "NULL", "NULL", "NULL"},
                  {"鸡蛋", "NULL", unnamed, "个", "NULL", "NULL", "NULL"}}));
  // The unit of every named row is made, also where the goods existed.
  EXPECT_EQ(CountWhere("GoodsUnit", "GoodsUnitName = '袋'"), 1);

  // A second import reuses the empty-named type.
  ASSERT_FALSE(ImportFormulaLines(formula, {{"商品名称", "商品编码"}, {"黄油", "M09"}}).failed);
  // The second import adds 黄油 under the existing empty-named type. It brings the formula's lines
  // to the three from before plus one.
  EXPECT_EQ(CountWhere("GoodsType", "GoodsTypeName = ''"), 1);
  EXPECT_EQ(CountWhere("ProduceFormulaDetail", "FormulaID = ?", {formula}), 4);
}

// Row 3's letters fail the import. Row 2's line and goods stay, while 酵母 and the later 盐 are
// neither written nor made.
TEST_F(StockImports, FormulaLinesStopAtTheFailingRowAndNeedAStoredFormula) {
  const qint64 formula = AddFormula("面包");
  const TImportResult failed = ImportFormulaLines(formula, {{"商品名称", "数量"}, {"面粉", 1.0}, {"酵母", "abc"}, {"盐", 1.0}});
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(failed.message, "导入出错\n第3行B列(数量)：“abc”不是有效的数值");
  EXPECT_EQ(Select("SELECT G.GoodsName FROM ProduceFormulaDetail D JOIN GoodsInfo G ON G.GoodsID = D.GoodsID"), (Rows{{"面粉"}}));
  EXPECT_EQ(CountWhere("GoodsInfo", "GoodsName IN ('酵母', '盐')"), 0);

  // No formula current (0) or one deleted meanwhile: nothing at all is written.
  const QString before = MasterData();
  // Id 0 and an id no formula has are both refused. The refusal happens before any row, so neither
  // 糖 nor the unit kg is made.
  for (const qint64 id : {qint64(0), formula + 100}) {
    const TImportResult refused = ImportFormulaLines(id, {{"商品名称", "单位"}, {"糖", "kg"}});
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.message, "导入出错\n请先选择配方!");
  }
  // No line may exist under any id other than the stored formula's.
  EXPECT_EQ(CountWhere("ProduceFormulaDetail", "FormulaID <> ?", {formula}), 0);
  EXPECT_EQ(MasterData(), before);

  // The formula importer has its own right check and message, separate from the stock one.
  TFormulaImporter withoutRight(formula, [] { return false; });
  const TImportResult noRight = Import(withoutRight, {{"商品名称"}, {"糖"}});
  EXPECT_EQ(noRight.message, "导入出错\n您没有生产配方管理的权限!");
}

// Four cases test whether an existing name counts as the same goods. The first criterion compares
// codes ignoring case, and the second compares 规格, where an empty cell equals the stored empty
// value. With both criteria off, codes need not agree.
TEST_F(StockImports, TheDuplicateCriteriaDecideWhetherAKnownNameIsTheSameGoods) {
  const qint64 known = AddGoods("油漆", "P01");
  struct Case {
    bool code;
    bool spec;
    QVariant sheetCode;
    bool reused;
  };
  const QList<Case> cases{
      {true, false, "P02", false},  // the default: another code is another goods
      {false, false, "P02", true},  // codes need not agree
      {true, false, "p01", true},   // codes compare ignoring case
      {true, true, "P01", true},    // an empty 规格 cell equals the stored empty column
  };
  for (const Case& c : cases) {
    // Goods made by earlier cases are removed so that only the known goods can match by name.
    db.Exec("DELETE FROM GoodsInfo WHERE GoodsID <> ?", {known});
    TStockInitImporter importer(Allowed);
    // The third criterion is false in every case, so only the first two vary.
    importer.SetGoodsCriteria({c.code, c.spec, false});
    ASSERT_FALSE(Import(importer, {{"商品名称", "商品编码", "商品规格"}, {"油漆", c.sheetCode, QVariant()}}).failed);
    // The newest record's goods shows whether this case reused the known goods or made another.
    const qint64 used = db.Scalar("SELECT GoodsID FROM StockInit ORDER BY InitID DESC LIMIT 1").toLongLong();
    EXPECT_EQ(used == known, c.reused) << c.sheetCode.toString().toStdString();
  }
}
