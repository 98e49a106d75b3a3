// The requisition report statements on one set of bills: only posted requisitions count, each row
// equals the lines behind it, the department is the name on the bill (bound, literal filters),
// percentages of the department ranking, and the month's bounds.

#include <gtest/gtest.h>

#include <QDate>

#include "core/reports/ReportQuery.h"
#include "core/reports/RequisitionReports.h"
#include "support/core/ReportsFixture.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

const QDate March1(2024, 3, 1);
const QDate March31(2024, 3, 31);

class RequisitionReports : public ::testing::Test {
 protected:
  RequisitionReports() {
    TestDatabase::SignIn(1, 0);
    f = ReportsFixture::Fill(db);
  }
  TestDatabase db;
  FixedClock clock{QDateTime(QDate(2024, 3, 18), QTime(10, 0))};
  ReportsFixture f;
};

QStringList Texts(const ReportTable& table, const char* field) {
  QStringList values;
  for (int row = 0; row < table.RowCount(); ++row) values << table.Value(row, field).toString();
  return values;
}

double Num(const ReportTable& table, int row, const char* field) { return table.Value(row, field).toDouble(); }

TEST_F(RequisitionReports, SummaryCountsPostedRequisitionsAndEqualsItsLines) {
  StockFixture fx(db);
  const QString before = fx.Dump({"ShipmentBill", "ShipmentDetail", "StockBill", "StockDetail", "GoodsStockDetail"});
  const ReportTable col = ClaimingColRows(March1, March31);
  ASSERT_EQ(Texts(col, "GoodsName"), (QStringList{"钢板", "螺栓"}));
  struct Expected {
    double amount, price, total;
  };
  const Expected expected[] = {{15, 310.0 / 15, 310}, {140, 0.5, 70}};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_DOUBLE_EQ(Num(col, row, "Amount"), expected[row].amount);
    EXPECT_NEAR(Num(col, row, "Price"), expected[row].price, 1e-9);
    EXPECT_NEAR(Num(col, row, "TotalPrice"), expected[row].total, 1e-9);
    // The same as the requisition lines of the goods in the period.
    const ReportTable lines = ClaimingDetailRows(March1, March31, col.Value(row, "GoodsName").toString());
    double amount = 0, total = 0;
    for (int line = 0; line < lines.RowCount(); ++line) {
      amount += Num(lines, line, "Amount");
      total += Num(lines, line, "TotalPrice");
    }
    EXPECT_DOUBLE_EQ(amount, expected[row].amount);
    EXPECT_NEAR(total, expected[row].total, 1e-9);
  }
  // The goods ranking and the daily and monthly windows agree.
  const ReportTable top = ClaimingTopRows(March1, March31);
  EXPECT_EQ(Texts(top, "GoodsName"), (QStringList{"钢板", "螺栓"}));
  EXPECT_EQ(Texts(top, "TotalMoney"), (QStringList{"310", "70"}));
  const ReportTable month = ClaimingMonthRows(2024, 3);
  EXPECT_EQ(Texts(month, "Amount"), (QStringList{"15", "140"}));
  const ReportTable day = ClaimingDailyRows(QDate(2024, 3, 5));
  EXPECT_EQ(Texts(day, "Amount"), (QStringList{"10", "100"}));
  EXPECT_EQ(Texts(day, "TotalMoney"), (QStringList{"200", "50"}));

  // The line grid lists the posted stock-out lines of every kind: the sale line too.
  const ReportTable lines = ClaimingColLines(static_cast<int>(f.steel), March1, March31);
  EXPECT_EQ(Texts(lines, "Amount"), (QStringList{"10", "2.5", "5"}));
  EXPECT_EQ(Texts(lines, "TotalPrice"), (QStringList{"200", "10", "110"}));
  EXPECT_EQ(fx.Dump({"ShipmentBill", "ShipmentDetail", "StockBill", "StockDetail", "GoodsStockDetail"}), before)
      << "reports write nothing";
}

TEST_F(RequisitionReports, DepartmentsAreTheNamesOnTheBillsWithLiteralFilters) {
  struct Case {
    const char* filter;
    QStringList names;
    QStringList amounts;
  };
  const Case cases[] = {
      {"", {"", "生产一部", "生产二部"}, {"40", "110", "5"}},
      {"生产", {"生产一部", "生产二部"}, {"110", "5"}},
      {"二部", {"生产二部"}, {"5"}},
      {"%", {}, {}},
      {"_", {}, {}},
      {"D'Arcy", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const ReportTable dept = ClaimingDeptRows(QDate(), QDate(), c.filter);
    EXPECT_EQ(Texts(dept, "CustomerName"), c.names);
    EXPECT_EQ(Texts(dept, "Amount"), c.amounts);
  }
  EXPECT_EQ(Texts(ClaimingDeptRows(QDate(), QDate(), "生产"), "TotalPrice"), (QStringList{"250", "110"}));

  const ReportTable ranking = ClaimingTopByDeptRows(QDate(), QDate());
  EXPECT_EQ(Texts(ranking, "CustomerName"), (QStringList{"生产一部", "生产二部", ""}));
  EXPECT_EQ(Texts(ranking, "ShouldReceive"), (QStringList{"250", "110", "20"}));
  EXPECT_EQ(Texts(ranking, "CustomerID"), (QStringList{"1", "1", "1"}));
  double percent = 0;
  for (int row = 0; row < ranking.RowCount(); ++row) percent += Num(ranking, row, "Percent");
  EXPECT_NEAR(percent, 100, 1e-9);
  EXPECT_NEAR(Num(ranking, 0, "Percent"), 250.0 * 100 / 380, 1e-9);
  // Nothing in the period: no rows; a total of 0 leaves the percentages empty.
  EXPECT_EQ(ClaimingTopByDeptRows(QDate(2025, 1, 1), QDate()).RowCount(), 0);
  db.Exec("UPDATE ShipmentBill SET ShouldReceive = 0 WHERE ShipmentTypeID = 3");
  EXPECT_EQ(Texts(ClaimingTopByDeptRows(QDate(), QDate()), "Percent"), (QStringList{"", "", ""}));
}

TEST_F(RequisitionReports, DetailFiltersTheGoodsNameLiterally) {
  const ReportTable all = ClaimingDetailRows(QDate(), QDate(), QString());
  EXPECT_EQ(Texts(all, "CustomerName"), (QStringList{"生产一部", "生产一部", "", "生产二部"}));
  EXPECT_EQ(Texts(ClaimingDetailRows(QDate(), QDate(), "钢"), "Amount"), (QStringList{"10", "5"}));
  EXPECT_EQ(ClaimingDetailRows(QDate(), QDate(), "%").RowCount(), 0);
  EXPECT_EQ(ClaimingDetailRows(QDate(), QDate(), "钢'板").RowCount(), 0);
  // The end day counts with its time.
  EXPECT_EQ(Texts(ClaimingDetailRows(QDate(2024, 3, 12), QDate(2024, 3, 12), ""), "Amount"), QStringList{"5"});
}

}  // namespace

// The month of December ends before the first of January; quantities that add up to 0 give an
// empty price and total, never a division by 0.
TEST(RequisitionMonth, DecemberEndsBeforeJanuaryAndAZeroSumHasNoPrice) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 room = fx.AddRoom("一号库");
  const qint64 a = fx.AddGoods("甲");
  const qint64 b = fx.AddGoods("乙");
  for (const auto& [date, goods, amount] : std::vector<std::tuple<const char*, qint64, double>>{
           {"2024-11-30 23:59:59", a, 1}, {"2024-12-01", a, 2}, {"2024-12-31 23:59:59", a, 4}, {"2025-01-01", a, 8},
           {"2024-12-10", b, 5}, {"2024-12-11", b, -5}}) {
    fx.MarkShipmentBillPosted(fx.AddShipmentBill(3, date, {{goods, room, amount, 10}}));
  }
  const ReportTable month = ClaimingMonthRows(2024, 12);
  ASSERT_EQ(Texts(month, "GoodsName"), (QStringList{"甲", "乙"}));
  EXPECT_EQ(Texts(month, "Amount"), (QStringList{"6", "0"}));
  EXPECT_EQ(Texts(month, "AvePrice"), (QStringList{"10", ""}));
  EXPECT_EQ(Texts(month, "TotalMoney"), (QStringList{"60", ""}));
  const ReportTable col = ClaimingColRows(QDate(2024, 12, 1), QDate(2024, 12, 31));
  EXPECT_EQ(Texts(col, "Price"), (QStringList{"10", ""}));
  EXPECT_EQ(Texts(col, "TotalPrice"), (QStringList{"60", ""}));
}
