// Sales and purchases per goods type: posted bills of their kind only, the customer and handler
// conditions (bound, an empty name for the bills that name nobody), periods, lines that add up to
// their row, and the two forms of the percentage.

#include <gtest/gtest.h>

#include <QDate>

#include "core/reports/GoodsTypeReports.h"
#include "support/core/PurchaseSalesFixture.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// One report row reduced to the three cells the cases compare: the goods type's name, the quantity
// and the money total.
struct TypeRow {
  QString type;
  double amount;
  double total;
};

// Reads every row in the table's own order, so comparing the result also checks the order in which
// the report returns its rows.
std::vector<TypeRow> Rows(const ReportTable& table) {
  std::vector<TypeRow> rows;
  for (int r = 0; r < table.RowCount(); ++r)
    rows.push_back({table.Value(r, "GoodsTypeName").toString(), table.Value(r, "Amount").toDouble(),
                    table.Value(r, "TotalPrice").toDouble()});
  return rows;
}

// Failure-message text only; std::to_string prints six decimals, so a row with 41 and 130 shows as
// "41.000000 130.000000".
std::string Show(const std::vector<TypeRow>& rows) {
  std::string text;
  for (const TypeRow& r : rows)
    text += r.type.toStdString() + " " + std::to_string(r.amount) + " " + std::to_string(r.total) + "; ";
  return text;
}

// Rows match only when both lists are the same length and each pair agrees in turn. Names must be
// exactly equal and numbers within 1e-9, so the same rows in another order count as different.
bool Same(const std::vector<TypeRow>& a, const std::vector<TypeRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || std::abs(a[i].amount - b[i].amount) > 1e-9 || std::abs(a[i].total - b[i].total) > 1e-9)
      return false;
  return true;
}

double SumOf(const ReportTable& table, const char* field) {
  double sum = 0;
  for (int r = 0; r < table.RowCount(); ++r) sum += table.Value(r, field).toDouble();
  return sum;
}

}  // namespace

// The Hundredths form rounds half to even; Exact leaves the quotient as it is. For example, 100 of
// 80000 is 0.125 %, which is 12.5 hundredths; the tie goes to the even 12, giving 0.12. The
// percentage is empty when the total is zero or negative, or when the value itself is missing.
TEST(GoodsTypeReports, PercentagesExactOrHalfToEvenHundredths) {
  const struct {
    std::optional<double> value;
    double total;
    PercentForm form;
    std::optional<double> percent;
  } cases[] = {
      {100, 80000, PercentForm::Hundredths, 0.12},   // 12.5 ties to 12; half-up would give 0.13
      {300, 80000, PercentForm::Hundredths, 0.38},   // 37.5 ties to 38
      {79600, 80000, PercentForm::Hundredths, 99.5},
      {1, 3, PercentForm::Hundredths, 33.33},
      {-50, 200, PercentForm::Hundredths, -25},
      {100, 80000, PercentForm::Exact, 0.125},
      {300, 400, PercentForm::Exact, 75},
      {1, 3, PercentForm::Exact, 100.0 / 3},
      {0, 0, PercentForm::Exact, std::nullopt},       // nothing to share: empty
      {10, -10, PercentForm::Hundredths, std::nullopt},
      {std::nullopt, 100, PercentForm::Exact, std::nullopt},
  };
  for (const auto& c : cases) {
    // 1 of 3 gives 33.333… %, which Hundredths rounds to 33.33 and Exact keeps as 100.0 / 3.
    const auto got = ReportPercentOf(c.value, c.total, c.form);
    // The presence of a result is asserted before the value is read, so *c.percent is never
    // dereferenced on an empty expectation. value_or(-1) only labels the failure message.
    ASSERT_EQ(got.has_value(), c.percent.has_value()) << c.value.value_or(-1) << "/" << c.total;
    if (got) {
      EXPECT_NEAR(*got, *c.percent, 1e-12) << c.value.value_or(-1) << "/" << c.total;
    }
  }
}

TEST(GoodsTypeReports, SalesPerTypeForEveryoneACustomerOrAHandler) {
  TestDatabase db;
  const PurchaseSalesData d = FillPurchasesAndSales(db);
  // An invalid QDate leaves that end of the period open, as the "customer and period" case relies
  // on with an empty end date.
  const auto rows = [](std::optional<SaleTypeBy> by, const QString& name, QDate from = {}, QDate to = {}) {
    SaleTypeFilter filter;
    filter.by = by;
    filter.name = name;
    filter.from = from;
    filter.to = to;
    return Rows(SaleTypeRows(filter, PercentForm::Hundredths));
  };
  const auto C = SaleTypeBy::Customer;
  const auto M = SaleTypeBy::Manager;
  // Posted sales of kind 2 only: the saved bill (1000 screws) and the requisition stay out; the
  // goods without a type stays out too.
  const struct {
    const char* what;
    std::vector<TypeRow> got;
    std::vector<TypeRow> want;
  } cases[] = {
      {"everyone", rows(std::nullopt, ""), {{"五金", 41, 130}, {"电料", 3, 160}}},
      {"two partners of one name", rows(C, "老王商行"), {{"五金", 30, 90}, {"电料", 2, 100}}},
      {"the name on the bill, not the partner's", rows(C, "新月"), {{"五金", 4, 20}}},
      {"renamed partner", rows(C, "新月贸易"), {{"五金", 2, 10}}},
      {"apostrophe", rows(C, "O'Brien"), {{"电料", 1, 60}}},
      {"the database ignores case", rows(C, "o'brien"), {{"电料", 1, 60}}},
      {"a quote alone", rows(C, "'"), {}},
      {"no customer", rows(C, ""), {{"五金", 5, 10}}},
      {"a pattern is a name", rows(C, "%"), {}},
      {"handler", rows(M, "张三"), {{"五金", 36, 120}, {"电料", 3, 160}}},
      {"no handler", rows(M, ""), {{"五金", 5, 10}}},
      {"period", rows(std::nullopt, "", QDate(2024, 3, 7), QDate(2024, 3, 9)), {{"五金", 26, 70}}},
      {"customer and period", rows(C, "老王商行", QDate(2024, 3, 7), QDate()), {{"五金", 20, 40}}},
  };
  // Every case's rows were already computed when the array was built; the loop only compares them
  // and prints what came back on a mismatch.
  for (const auto& c : cases) EXPECT_TRUE(Same(c.got, c.want)) << c.what << ": " << Show(c.got);

  // The one-person form rounds; all sales do not.
  SaleTypeFilter wang;
  wang.by = C;
  wang.name = "老王商行";
  const ReportTable rounded = SaleTypeRows(wang, PercentForm::Hundredths);
  // The two rows total 90 + 100 = 190. 90 / 190 is 47.368… %, which rounds to 47.37, and 100 / 190
  // is 52.631… %, which rounds to 52.63.
  EXPECT_DOUBLE_EQ(rounded.Value(0, "Percent").toDouble(), 47.37);
  EXPECT_DOUBLE_EQ(rounded.Value(1, "Percent").toDouble(), 52.63);
  const ReportTable exact = SaleTypeRows({}, PercentForm::Exact);
  // All sales total 130 + 160 = 290, and Exact keeps 130 / 290 × 100 = 44.827… unrounded.
  EXPECT_NEAR(exact.Value(0, "Percent").toDouble(), 13000.0 / 290, 1e-12);
  EXPECT_EQ(exact.Value(0, "GoodsTypeID").toLongLong(), d.hardware);
}

TEST(GoodsTypeReports, EachTypeRowIsTheSumOfItsLines) {
  TestDatabase db;
  const PurchaseSalesData d = FillPurchasesAndSales(db);
  const QDate from(2024, 3, 1);
  const QDate to(2024, 3, 31);

  // Aggregate initialisation in field order: from, to, no customer or handler condition, and an
  // empty name.
  const ReportTable sales = SaleTypeRows({from, to, std::nullopt, {}}, PercentForm::Exact);
  ASSERT_EQ(sales.RowCount(), 2);
  for (int r = 0; r < sales.RowCount(); ++r) {
    // The lines for a type are asked for over the same period as the summary, so their quantities
    // and totals must add up to that type's row.
    const ReportTable lines = SaleTypeLines(sales.Value(r, "GoodsTypeID").toInt(), from, to);
    EXPECT_NEAR(SumOf(lines, "TotalPrice"), sales.Value(r, "TotalPrice").toDouble(), 1e-9) << r;
    EXPECT_NEAR(SumOf(lines, "Amount"), sales.Value(r, "Amount").toDouble(), 1e-9) << r;
  }
  const ReportTable hardwareSales = SaleTypeLines(static_cast<int>(d.hardware), from, to);
  ASSERT_EQ(hardwareSales.RowCount(), 5);
  EXPECT_EQ(hardwareSales.Value(0, "GoodsUnitName").toString(), "个");
  EXPECT_EQ(hardwareSales.Value(0, "ShipmentDate").toString(), "2024-03-06");

  // Purchases: posted kind 1 only (the saved 999 screws and the production receipt stay out).
  EXPECT_TRUE(Same(Rows(StockTypeRows({}, {})), {{"五金", 160, 265}, {"电料", 10, 300}})) << Show(Rows(StockTypeRows({}, {})));
  const ReportTable purchases = StockTypeRows(from, to);
  EXPECT_TRUE(Same(Rows(purchases), {{"五金", 150, 250}, {"电料", 10, 300}})) << Show(Rows(purchases));
  // 250 of 250 + 300 is 45.45… %; the purchases report here gives the unrounded quotient.
  EXPECT_NEAR(purchases.Value(0, "Percent").toDouble(), 25000.0 / 550, 1e-12);
  for (int r = 0; r < purchases.RowCount(); ++r) {
    const ReportTable lines = StockTypeLines(purchases.Value(r, "GoodsTypeID").toInt(), from, to);
    EXPECT_NEAR(SumOf(lines, "TotalPrice"), purchases.Value(r, "TotalPrice").toDouble(), 1e-9) << r;
  }
  EXPECT_EQ(StockTypeLines(static_cast<int>(d.hardware), from, to).Value(0, "ShipmentDate").toString(), "2024-03-05");
}

// The three lines total 100 + 300 + 79600 = 80000, giving 0.125 %, 0.375 % and 99.5 %. Half to
// even turns the two ties into 0.12 and 0.38.
TEST(GoodsTypeReports, TheDialogsRoundingOnThreeTypes) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 room = fx.AddRoom("一号库");
  std::vector<TestLine> lines;
  for (const auto& [name, money] : {std::pair{"甲", 100.0}, {"乙", 300.0}, {"丙", 79600.0}}) {
    db.Exec("INSERT INTO GoodsType (GoodsTypeName) VALUES (?)", {QString::fromUtf8(name)});
    // Each goods gets its own type, whose key is read back with last_insert_rowid right after its
    // insert.
    const qint64 type = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    const qint64 goods = fx.AddGoods(QString::fromUtf8(name) + "货");
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = ? WHERE GoodsID = ?", {type, goods});
    lines.push_back({goods, room, 1, money});
  }
  // Kind 2 is the sales kind used throughout these tests. The bill only counts once it is marked
  // posted.
  const qint64 bill = fx.AddShipmentBill(2, "2024-05-01", lines);
  fx.MarkShipmentBillPosted(bill);
  SaleTypeFilter filter;
  filter.by = SaleTypeBy::Customer;
  filter.name = "客户";
  const ReportTable table = SaleTypeRows(filter, PercentForm::Hundredths);
  ASSERT_EQ(table.RowCount(), 3);
  EXPECT_DOUBLE_EQ(table.Value(0, "Percent").toDouble(), 0.12);
  EXPECT_DOUBLE_EQ(table.Value(1, "Percent").toDouble(), 0.38);
  EXPECT_DOUBLE_EQ(table.Value(2, "Percent").toDouble(), 99.5);
}
