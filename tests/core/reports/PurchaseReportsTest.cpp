// The purchase reports and the two rankings on one fixture: posted bills of their kind only, rows
// as tables, summary rows against their lines, bound filters taken literally, percentages, and
// reading without writing.

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

#include "core/reports/GoodsTypeReports.h"
#include "core/reports/PurchaseReports.h"
#include "support/core/PurchaseSalesFixture.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// The rows of a table as text, one "field=value" list per row, for the fields asked.
QStringList Texts(const ReportTable& table, const QStringList& fields) {
  QStringList rows;
  for (int r = 0; r < table.RowCount(); ++r) {
    QStringList cells;
    for (const QString& field : fields) {
      const QVariant value = table.Value(r, field);
      // Doubles are formatted with 10 significant digits, so 215 / 110 prints as 1.954545455 and
      // whole numbers as "215". Other types go through toString.
      cells << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 10) : value.toString());
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

double Sum(const ReportTable& table, const char* field) {
  double sum = 0;
  for (int r = 0; r < table.RowCount(); ++r) sum += table.Value(r, field).toDouble();
  return sum;
}

// db_ is declared before d_, so the database exists before FillPurchasesAndSales writes the
// fixture into it.
class PurchaseReportsTest : public ::testing::Test {
 protected:
  TestDatabase db_;
  PurchaseSalesData d_ = FillPurchasesAndSales(db_);
};

}  // namespace

TEST_F(PurchaseReportsTest, EveryWindowsRowsOnTheFixture) {
  StockFixture fx(db_);
  // A dump of the bill, line and partner tables, taken before any report runs. Comparing it at the
  // end shows the reports only read.
  const QString before = fx.Dump({"StockBill", "StockDetail", "ShipmentBill", "ShipmentDetail", "CustomerInfo"});
  const QDate march(2024, 3, 1);
  const QDate marchEnd(2024, 3, 31);
  const struct {
    const char* window;
    ReportTable table;
    QStringList fields;
    QStringList rows;
  } cases[] = {
      {"purchase summary, all time", StockColRows({}, {}), {"GoodsName", "Amount", "Price", "TotalPrice", "GoodsUnitName"},
       {"螺丝|110|1.954545455|215|个", "螺母|50|1|50|个", "电线|10|30|300|个"}},
      {"purchase summary, March", StockColRows(march, marchEnd), {"GoodsName", "Amount", "TotalPrice"},
       {"螺丝|100|200", "螺母|50|50", "电线|10|300"}},
      {"purchase detail", StockDetailRows({}), {"StockDate", "CustomerName", "GoodsName", "Amount", "TotalPrice", "StorageName"},
       {"2024-02-10|华东五金|螺丝|10|15|一号库", "2024-03-05|华东五金|螺丝|100|200|一号库",
        "2024-03-05|华东五金|电线|10|300|一号库", "2024-03-20|O'Brien Supply|螺母|50|50|一号库"}},
      {"supplier ranking", ProviderTopRows({}, {}), {"CustomerName", "ShouldPay", "Percent"},
       {"华东五金|515|91.15044248", "O'Brien Supply|50|8.849557522"}},
      // By the name on the bill: two partners of one name merge, the renamed partner splits, the
      // bill without a name is a row of its own; contacts of the largest partner key.
      {"customer ranking", CustomerTopRows({}, {}), {"CustomerName", "ShouldReceive", "ContactPhone", "Percent"},
       {"老王商行|190|12|64.84641638", "O'Brien|54|14|18.43003413", "新月|20|13|6.825938567", "|19||6.484641638",
        "新月贸易|10|13|3.412969283"}},
      {"customer ranking, from March 9", CustomerTopRows(QDate(2024, 3, 9), {}), {"CustomerName", "ShouldReceive"},
       {"O'Brien|54", "|19", "新月贸易|10"}},
      {"sales by goods type", SaleTypeRows({}, PercentForm::Exact), {"GoodsTypeName", "Amount", "TotalPrice", "Percent"},
       {"五金|41|130|44.82758621", "电料|3|160|55.17241379"}},
      {"purchases by goods type", StockTypeRows({}, {}), {"GoodsTypeName", "Amount", "TotalPrice", "Percent"},
       {"五金|160|265|46.90265487", "电料|10|300|53.09734513"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(c.table, c.fields), c.rows) << c.window;
  EXPECT_EQ(CustomerTopRows({}, {}).Value(0, "CustomerID").toLongLong(), d_.customerWang2);
  // Row 3 is the row of the bill that names nobody. Its partner key is null, and its contact phone
  // shows empty in the ranking above.
  EXPECT_TRUE(CustomerTopRows({}, {}).Value(3, "CustomerID").isNull()) << "bills without a partner key";
  // The same dump as before the reports ran, so nothing was written.
  EXPECT_EQ(fx.Dump({"StockBill", "StockDetail", "ShipmentBill", "ShipmentDetail", "CustomerInfo"}), before);
}

TEST_F(PurchaseReportsTest, SummaryRowsAgainstTheirLines) {
  const QDate from(2024, 3, 1);
  const QDate to(2024, 3, 31);
  const ReportTable summary = StockColRows(from, to);
  for (int r = 0; r < summary.RowCount(); ++r) {
    const int goods = summary.Value(r, "GoodsID").toInt();
    const ReportTable lines = StockColLines(goods, from, to);
    // The screw lines include the production receipt's 7 for 21, which the purchase summary leaves
    // out. Its 100 for 200 therefore cannot equal the lines' 107 for 221, and these lines are
    // checked by value instead.
    if (goods == d_.screw) {
      // The lines are the posted stock-in lines of every kind: the production receipt shows too.
      EXPECT_EQ(Texts(lines, {"StockDate", "Amount", "TotalPrice", "StorageName"}),
                (QStringList{"2024-03-05|100|200|一号库", "2024-03-15|7|21|一号库"}));
      continue;
    }
    EXPECT_NEAR(Sum(lines, "TotalPrice"), summary.Value(r, "TotalPrice").toDouble(), 1e-9) << goods;
    EXPECT_NEAR(Sum(lines, "Amount"), summary.Value(r, "Amount").toDouble(), 1e-9) << goods;
  }

  // The dialog of each ranking row totals the lines of that row's bills (goods with a type).
  const ReportTable ranking = CustomerTopRows({}, {});
  // The fixture's sale bills keyed by the name on each bill. The two bills carrying one partner
  // name share a row, and the empty name is the bill without a customer.
  const std::map<QString, std::vector<qint64>> bills = {
      {"老王商行", {d_.saleBills[0], d_.saleBills[1]}}, {"新月", {d_.saleBills[2]}}, {"新月贸易", {d_.saleBills[3]}},
      {"O'Brien", {d_.saleBills[4]}}, {"", {d_.saleBills[5]}}};
  ASSERT_EQ(ranking.RowCount(), 5);
  for (int r = 0; r < ranking.RowCount(); ++r) {
    const QString name = ranking.Value(r, "CustomerName").toString();
    double lines = 0;
    for (qint64 bill : bills.at(name))
      lines += db_.Scalar("SELECT IFNULL(SUM(D.Amount * D.UnitPrice), 0) FROM ShipmentDetail D "
                          "JOIN GoodsInfo G ON D.GoodsID = G.GoodsID JOIN GoodsType T ON G.GoodsTypeID = T.GoodsTypeID "
                          "WHERE D.ShipmentBillID = ?", {bill}).toDouble();
    // The dialog filters by the customer name exactly as the ranking shows it, including the empty
    // name.
    const ReportTable dialog = SaleTypeRows({{}, {}, SaleTypeBy::Customer, name}, PercentForm::Hundredths);
    EXPECT_NEAR(Sum(dialog, "TotalPrice"), lines, 1e-9) << name.toStdString();
  }
}

TEST_F(PurchaseReportsTest, DetailFiltersAreBoundAndCombinedWithAnd) {
  const struct {
    const char* what;
    std::function<void(StockDetailFilter&)> set;
    QStringList goods;
  } cases[] = {
      {"none", [](StockDetailFilter&) {}, {"螺丝", "螺丝", "电线", "螺母"}},
      {"apostrophe", [](StockDetailFilter& f) { f.providerName = "O'Brien"; }, {"螺母"}},
      {"percent taken literally", [](StockDetailFilter& f) { f.brand = "50%"; }, {"电线"}},
      {"underscore taken literally", [](StockDetailFilter& f) { f.brand = "红_"; }, {}},
      {"goods name and supplier", [](StockDetailFilter& f) { f.goodsName = "螺"; f.providerName = "华东"; }, {"螺丝", "螺丝"}},
      {"all three", [](StockDetailFilter& f) { f.goodsName = "螺"; f.providerName = "O'"; f.brand = "红星"; }, {"螺母"}},
      {"one of three fails", [](StockDetailFilter& f) { f.goodsName = "电"; f.providerName = "O'"; f.brand = "50%"; }, {}},
      {"period", [](StockDetailFilter& f) { f.from = QDate(2024, 3, 1); f.to = QDate(2024, 3, 19); }, {"螺丝", "电线"}},
      {"blank text", [](StockDetailFilter& f) { f.goodsName = "  "; }, {"螺丝", "螺丝", "电线", "螺母"}},
  };
  for (const auto& c : cases) {
    StockDetailFilter filter;
    c.set(filter);
    QStringList goods;
    const ReportTable rows = StockDetailRows(filter);
    for (int r = 0; r < rows.RowCount(); ++r) goods << rows.Value(r, "GoodsName").toString();
    EXPECT_EQ(goods, c.goods) << c.what;
  }
  // Each pick list comes back with one entry per name, in ascending code-point order; ASCII
  // "O'Brien Supply" therefore sorts before the CJK name.
  EXPECT_EQ(StockedGoodsNames(), (QStringList{"电线", "螺丝", "螺母"}));
  EXPECT_EQ(StockInProviderNames(), (QStringList{"O'Brien Supply", "华东五金"}));
  EXPECT_EQ(GoodsBrands(), (QStringList{"50%电工", "红星", "红星50"}));
}

TEST(PurchaseReports, ZeroQuantityAndZeroTotals) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 room = fx.AddRoom("一号库");
  const qint64 goods = fx.AddGoods("退货件");
  // Adds a kind-1 stock bill, sets its amount due and supplier, and only then posts it, so the
  // reports see the bill's final values.
  const auto posted = [&](const char* date, std::vector<TestLine> lines, double due, qint64 provider) {
    const qint64 bill = fx.AddStockBill(1, date, lines);
    db.Exec("UPDATE StockBill SET ShouldPay = ?, ProviderID = ? WHERE StockBillID = ?", {due, provider, bill});
    fx.MarkStockBillPosted(bill);
  };
  // The two suppliers take keys 1 and 2 in the fresh table, which the calls below pass as the
  // supplier keys.
  db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES ('甲供应商', 1), ('乙供应商', 1)");
  // +5 and -5: quantity 0, price 0 rather than a division by zero.
  posted("2024-04-01", {{goods, room, 5, 10}}, 300, 1);
  posted("2024-04-02", {{goods, room, -5, 10}}, 100, 2);
  const ReportTable summary = StockColRows({}, {});
  ASSERT_EQ(summary.RowCount(), 1);
  EXPECT_DOUBLE_EQ(summary.Value(0, "Amount").toDouble(), 0);
  // The lines net to quantity 0. The average price is total over quantity, so the report gives 0
  // here rather than dividing by zero.
  EXPECT_DOUBLE_EQ(summary.Value(0, "Price").toDouble(), 0);
  EXPECT_DOUBLE_EQ(summary.Value(0, "TotalPrice").toDouble(), 0);

  // 300 and 100 give 75 and 25, largest first; nothing to share gives empty percentages.
  EXPECT_EQ(Texts(ProviderTopRows({}, {}), {"CustomerName", "ShouldPay", "Percent"}),
            (QStringList{"甲供应商|300|75", "乙供应商|100|25"}));
  db.Exec("UPDATE StockBill SET ShouldPay = 0");
  // With every amount due at 0 there is no total to share, so each percentage cell is empty text.
  EXPECT_EQ(Texts(ProviderTopRows({}, {}), {"Percent"}), (QStringList{"", ""}));
}
