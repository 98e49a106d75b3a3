// Production formulas: the search, the lines and the export statements, deleting a formula with
// its lines, and the material budget.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/stock/ProduceFormula.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Runs the statement's SQL with its bound values and collects one column of every row as text, in
// the order the query returns them; a NULL cell reads as an empty string.
QStringList Column(const SqlStatement& statement, int column) {
  QStringList values;
  QSqlQuery query = ExecSql(statement.sql, statement.values);
  while (query.next()) values << query.value(column).toString();
  return values;
}

// The new formula's key is read back as MAX(FormulaID), so each insert must get a larger key than
// any before it; a null product stores a formula without one.
qint64 AddFormula(const TestDatabase& db, const QString& name, const QVariant& product) {
  db.Exec("INSERT INTO ProduceFormula (FormulaName, GoodsID, AddDate) VALUES (?, ?, '2024-03-01')", {name, product});
  return db.Scalar("SELECT MAX(FormulaID) FROM ProduceFormula").toLongLong();
}

// The bound values follow the column list, so percent comes before isPrint even though the
// parameters are in the other order; by default a line prints and has no percentage.
void AddLine(const TestDatabase& db, qint64 formula, qint64 goods, double amount, const QVariant& isPrint = 1,
             const QVariant& percent = QVariant()) {
  db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Percentage, IsPrint) VALUES (?, ?, ?, ?, ?)",
          {formula, goods, amount, percent, isPrint});
}

}  // namespace

TEST(ProduceFormula, SearchFindsByFormulaNameOrProductNameWithTheWordTakenLiterally) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 bench = fx.AddGoods("工作台");
  AddFormula(db, "O'Neil 配方", QVariant());
  AddFormula(db, "标准配方", bench);
  AddFormula(db, "100%配方", QVariant());
  struct Case {
    const char* word;
    QStringList names;
  };
  // "O'N" checks that a quote in the word is matched as text. "%" finds only "100%配方", so it is
  // not treated as a wildcard. An empty or all-blank word lists every formula in insertion order.
  for (const Case& c : {Case{"O'N", {"O'Neil 配方"}}, Case{"工作", {"标准配方"}}, Case{"", {"O'Neil 配方", "标准配方", "100%配方"}},
                        Case{"  ", {"O'Neil 配方", "标准配方", "100%配方"}}, Case{"%", {"100%配方"}},
                        Case{"无此配方", {}}}) {
    EXPECT_EQ(Column(FormulaListStatement(QString::fromUtf8(c.word)), 1), c.names) << c.word;
  }
  // The product's names come from the join; none for a formula without a product.
  EXPECT_EQ(Column(FormulaListStatement(""), 6), (QStringList{"", "工作台", ""}));
}

// A NULL IsPrint lists as "1" and a 0 lists as "0". Goods added after the formula still get their
// names, and formula 0 has no lines.
TEST(ProduceFormula, LinesShowNamesOfGoodsAddedLaterAndAnEmptyPrintSwitchAsPrinting) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 formula = AddFormula(db, "配方", QVariant());
  const qint64 screw = fx.AddGoods("螺丝");
  AddLine(db, formula, screw, 2, QVariant());
  const qint64 nut = fx.AddGoods("螺母");  // added after the first line was listed
  AddLine(db, formula, nut, 1, 0);
  const SqlStatement lines = FormulaLinesStatement(int(formula));
  EXPECT_EQ(Column(lines, 7), (QStringList{"螺丝", "螺母"}));
  EXPECT_EQ(Column(lines, 6), (QStringList{"1", "0"}));
  EXPECT_TRUE(Column(FormulaLinesStatement(0), 0).isEmpty());
}

// Export 0 covers every formula: one row for each of 甲's three lines, plus a single row for 乙 with
// an empty material. A formula's own key limits the export to its rows.
TEST(ProduceFormula, ExportOfAllGivesOneRowPerLineAndOneForAFormulaWithoutLines) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 product = fx.AddGoods("成品");
  const qint64 full = AddFormula(db, "甲配方", product);
  const qint64 empty = AddFormula(db, "乙配方", QVariant());
  for (const char* name : {"料一", "料二", "料三"}) AddLine(db, full, fx.AddGoods(name), 1);
  EXPECT_EQ(Column(FormulaExportStatement(0), 1), (QStringList{"甲配方", "甲配方", "甲配方", "乙配方"}));
  EXPECT_EQ(Column(FormulaExportStatement(0), 4), (QStringList{"料一", "料二", "料三", ""}));
  EXPECT_EQ(Column(FormulaExportStatement(int(full)), 2), (QStringList{"成品", "成品", "成品"}));
  EXPECT_EQ(Column(FormulaExportStatement(int(empty)), 1), (QStringList{"乙配方"}));
}

TEST(ProduceFormula, DeletingAFormulaDeletesItsLinesAndANewFormulaStartsEmpty) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 formula = AddFormula(db, "配方", QVariant());
  AddLine(db, formula, fx.AddGoods("料"), 1);
  const qint64 other = AddFormula(db, "别的配方", QVariant());
  AddLine(db, other, fx.AddGoods("料二"), 1);
  // Only the deleted formula's lines go; the other formula's line is left, which is why one line
  // is still counted.
  DeleteProduceFormula(int(formula));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ProduceFormula WHERE FormulaID = ?", {formula}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ProduceFormulaDetail WHERE FormulaID = ?", {formula}).toInt(), 0);
  EXPECT_EQ(db.Count("ProduceFormulaDetail"), 1);
  const qint64 next = AddFormula(db, "新配方", QVariant());
  EXPECT_NE(next, formula);
  EXPECT_TRUE(Column(FormulaLinesStatement(int(next)), 0).isEmpty());
}

// Each line needs 2.5 per unit, so 4 units need 10. Stock is summed over rooms: 十 has 6 + 4 = 10,
// leaving 0. 负批 has 12 + (-1) = 11; its lot received as 0 (retain -7) is left out, leaving 1. The
// deleted goods shows an empty name and no stock, and its lot of 50 is not counted. The verdict is
// "是" only when the rest is above 0: 十, with a rest of exactly 0, gets "否".
TEST(MaterialBudget, NeedStockRestAndVerdictPerMaterial) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 roomA = fx.AddRoom("一号库");
  const qint64 roomB = fx.AddRoom("二号库");
  const qint64 twelve = fx.AddGoods("十二");
  fx.AddLot(twelve, roomA, 12, 12, 1, "2024-03-01");
  const qint64 ten = fx.AddGoods("十");  // over two rooms
  fx.AddLot(ten, roomA, 6, 6, 1, "2024-03-01");
  fx.AddLot(ten, roomB, 4, 4, 1, "2024-03-01");
  const qint64 none = fx.AddGoods("无货");
  const qint64 lowered = fx.AddGoods("负批");  // 12 less a sold-over lot, and a lot received as 0
  fx.AddLot(lowered, roomA, 12, 12, 1, "2024-03-01");
  fx.AddLot(lowered, roomA, 5, -1, 1, "2024-03-02");
  fx.AddLot(lowered, roomB, 0, -7, 1, "2024-03-03");
  const qint64 gone = fx.AddGoods("已删");
  fx.AddLot(gone, roomA, 50, 50, 1, "2024-03-01");
  const qint64 formula = AddFormula(db, "配方", QVariant());
  for (qint64 goods : {twelve, ten, none, lowered, gone}) AddLine(db, formula, goods, 2.5, 1, 10);
  db.Exec("DELETE FROM GoodsInfo WHERE GoodsID = ?", {gone});

  struct Expect {
    const char* name;
    double stock;
    double rest;
    const char* verdict;
  };
  // Rows come back in line order. Each row carries the product's name, code and quantity, and the
  // line's percentage is passed through unchanged.
  const QVector<TBudgetRow> rows = CalcBudget(int(formula), 4, "成品", "CP-1");
  const std::vector<Expect> expected{{"十二", 12, 2, "是"}, {"十", 10, 0, "否"}, {"无货", 0, -10, "否"},
                                     {"负批", 11, 1, "是"}, {"", 0, -10, "否"}};
  ASSERT_EQ(rows.size(), qsizetype(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const TBudgetRow& row = rows[qsizetype(i)];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(row.sourceGoodsName, QString::fromUtf8(expected[i].name));
    EXPECT_DOUBLE_EQ(row.sourceAmount, 10);
    EXPECT_DOUBLE_EQ(row.stockAmount, expected[i].stock);
    EXPECT_DOUBLE_EQ(row.sourceRetainAmount, expected[i].rest);
    EXPECT_EQ(row.isProduce, QString::fromUtf8(expected[i].verdict));
    EXPECT_EQ(row.goodsName, "成品");
    EXPECT_EQ(row.goodsCode, "CP-1");
    EXPECT_DOUBLE_EQ(row.produceAmount, 4);
    EXPECT_DOUBLE_EQ(row.sourcePercent.toDouble(), 10);
  }

  // Quantity 0: nothing needed; only what is in stock can be produced.
  QStringList verdicts;
  // With quantity 0 the need is 0 and the rest equals the stock. So goods holding any stock get
  // "是", while 无货 and the deleted goods get "否". A formula without lines gives no rows.
  for (const TBudgetRow& row : CalcBudget(int(formula), 0, "成品", "CP-1")) verdicts << row.isProduce;
  EXPECT_EQ(verdicts, (QStringList{"是", "是", "否", "是", "否"}));
  EXPECT_TRUE(CalcBudget(int(AddFormula(db, "空配方", QVariant())), 4, "", "").isEmpty());
}
