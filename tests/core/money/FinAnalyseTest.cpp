// The financial analysis over small bill tables: eleven rows in kind order, posted bills only, the
// period bounds with a time on the end day and empty boxes, sums rounded without "-0".

#include <gtest/gtest.h>

#include "core/money/FinAnalyse.h"
#include "support/core/TestDatabase.h"

namespace {

// Fixture that writes stock-in or shipment bills and their lines directly into the bill and detail
// tables.
class FinAnalyseTest : public ::testing::Test {
 protected:
  // One bill with one line per (amount, price); stock-in when in is true.
  void Bill(bool in, int kind, const QString& date, int posted, const QVector<QPair<double, double>>& lines) {
    // The five names switch together on in, so each bill's lines land in the matching detail table
    // under the matching key column.
    const QString bill = in ? QStringLiteral("StockBill") : QStringLiteral("ShipmentBill");
    const QString detail = in ? QStringLiteral("StockDetail") : QStringLiteral("ShipmentDetail");
    const QString key = in ? QStringLiteral("StockBillID") : QStringLiteral("ShipmentBillID");
    const QString kindColumn = in ? QStringLiteral("StockTypeID") : QStringLiteral("ShipmentTypeID");
    const QString dateColumn = in ? QStringLiteral("StockDate") : QStringLiteral("ShipmentDate");
    db_.Exec(QStringLiteral("INSERT INTO %1 (%2, %3, IsSent) VALUES (?, ?, ?)").arg(bill, kindColumn, dateColumn),
             {kind, date, posted});
    // The new bill's id comes from last_insert_rowid and is stored as the key of every line of
    // this bill.
    const QVariant id = db_.Scalar(QStringLiteral("SELECT last_insert_rowid()"));
    for (const auto& [amount, price] : lines)
      db_.Exec(QStringLiteral("INSERT INTO %1 (%2, Amount, UnitPrice) VALUES (?, ?, ?)").arg(detail, key),
               {id, amount, price});
  }

  TestDatabase db_;
};

QStringList Names(const QVector<TFinAnalyseRow>& rows) {
  QStringList names;
  for (const TFinAnalyseRow& row : rows) names << row.TypeName;
  return names;
}

const QDate March1(2024, 3, 1);
const QDate March31(2024, 3, 31);

}  // namespace

// With no bills all eleven rows still appear: six stock-in kinds, then five shipment kinds. All
// three values in each row are null rather than zero.
TEST_F(FinAnalyseTest, NoBillsGiveElevenEmptyRowsInKindOrder) {
  const QVector<TFinAnalyseRow> rows = BuildFinAnalyse(March1, March31);
  EXPECT_EQ(Names(rows), (QStringList{"采购收货入库", "销售退货入库", "生产产品入库", "领用退货入库", "借货入库", "借出还入",
                                      "采购退货出库", "销售提货出库", "领用出库", "借货出库", "借入还出"}));
  for (const TFinAnalyseRow& row : rows) {
    EXPECT_TRUE(row.Income.isNull() && row.Payout.isNull() && row.Balance.isNull()) << row.TypeName.toStdString();
  }
}

TEST_F(FinAnalyseTest, APostedReceiptIsPaidOutAndAnUnpostedBillIgnored) {
  // A posted stock-in of kind 1 with a line of 3 at 10.0 pays out 30. The bills with IsSent 0 and
  // 2 add nothing.
  Bill(true, 1, "2024-03-05", 1, {{3, 10.0}});
  Bill(true, 1, "2024-03-06", 0, {{100, 1.0}});   // not posted
  Bill(true, 1, "2024-03-07", 2, {{100, 1.0}});   // only exactly 1 is posted
  Bill(false, 2, "2024-03-07", 0, {{5, 5.0}});    // not posted
  const QVector<TFinAnalyseRow> rows = BuildFinAnalyse(March1, March31);
  EXPECT_DOUBLE_EQ(rows[0].Payout.toDouble(), 30.0);
  EXPECT_DOUBLE_EQ(rows[0].Balance.toDouble(), -30.0);
  EXPECT_TRUE(rows[0].Income.isNull());
  for (int i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i].Balance.isNull()) << i;
}

// Stock-in kinds 1 to 6 map to rows 0 to 5 and shipment kinds 1 to 5 to rows 6 to 10. Each line's
// price of row + 1 gives every row a distinct sum, so a bill counted in the wrong row would show.
// Stock-in fills Payout with a negative Balance, and shipment fills Income.
TEST_F(FinAnalyseTest, EveryKindLandsInItsRow) {
  struct Case { bool in; int kind; int row; };
  const Case cases[] = {{true, 1, 0}, {true, 2, 1}, {true, 3, 2}, {true, 4, 3}, {true, 5, 4}, {true, 6, 5},
                        {false, 1, 6}, {false, 2, 7}, {false, 3, 8}, {false, 4, 9}, {false, 5, 10}};
  for (const Case& c : cases) Bill(c.in, c.kind, "2024-03-10", 1, {{1, double(c.row + 1)}});
  Bill(true, 7, "2024-03-10", 1, {{1, 1000}});   // an unknown kind is in no row
  const QVector<TFinAnalyseRow> rows = BuildFinAnalyse(March1, March31);
  ASSERT_EQ(rows.size(), 11);
  for (const Case& c : cases) {
    const TFinAnalyseRow& row = rows[c.row];
    const double value = c.row + 1;
    EXPECT_DOUBLE_EQ((c.in ? row.Payout : row.Income).toDouble(), value) << c.row;
    EXPECT_TRUE((c.in ? row.Income : row.Payout).isNull()) << c.row;
    EXPECT_DOUBLE_EQ(row.Balance.toDouble(), c.in ? -value : value) << c.row;
  }
}

// Shipment kind 2 is row 7. Prices of 1, 10, 100 and 1000 show which bills counted. 110 is March 1
// plus March 31 at 15:00. An empty start adds February 29 for 111, an empty end adds April 1 for
// 1110, and both empty give 1111.
TEST_F(FinAnalyseTest, PeriodBoundsAndEmptyBoxes) {
  Bill(false, 2, "2024-02-29 23:59:59", 1, {{1, 1}});
  Bill(false, 2, "2024-03-01", 1, {{1, 10}});
  Bill(false, 2, "2024-03-31 15:00:00", 1, {{1, 100}});   // a time on the end day counts
  Bill(false, 2, "2024-04-01", 1, {{1, 1000}});
  struct Case { QDate from, to; double sum; };
  const Case cases[] = {{March1, March31, 110}, {QDate(), March31, 111}, {March1, QDate(), 1110},
                        {QDate(), QDate(), 1111}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(BuildFinAnalyse(c.from, c.to)[7].Income.toDouble(), c.sum) << c.from.toString().toStdString();
}

// In floating point 3 × 0.1 lands just off 0.3, and 0.1 + 0.2 - 0.3 leaves a tiny nonzero value.
// After rounding the sums compare exactly equal to 0.3 and 0.0, and the zero balance must not
// carry a minus sign.
TEST_F(FinAnalyseTest, SumsAreRoundedAndZeroHasNoSign) {
  Bill(false, 2, "2024-03-10", 1, {{3, 0.1}});
  Bill(true, 1, "2024-03-10", 1, {{1, 0.1}, {1, 0.2}, {-1, 0.3}});
  const QVector<TFinAnalyseRow> rows = BuildFinAnalyse(March1, March31);
  EXPECT_EQ(rows[7].Income.toDouble(), 0.3);
  EXPECT_EQ(rows[0].Payout.toDouble(), 0.0);
  EXPECT_FALSE(std::signbit(rows[0].Balance.toDouble())) << "no -0.00";
}
