// The sales report statements: valuing lines at the effective discount without writing to bills,
// the period bounds, the computed columns, bound filters and the slow-selling threshold.

#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <functional>
#include <optional>

#include "core/base/Storage.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/SalesReports.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

class SalesReportsTest : public ::testing::Test {
 protected:
  // A posted sale of one or more lines; rebate and due as given (an invalid variant stores NULL).
  qint64 Sale(const QString& date, const std::vector<TestLine>& lines, const QVariant& rebate,
              const QVariant& due = QVariant(), int kind = 2, bool posted = true) {
    const qint64 bill = fixture_.AddShipmentBill(kind, date, lines);
    db_.Exec("UPDATE ShipmentBill SET Rebate = ?, ShouldReceive = ? WHERE ShipmentBillID = ?",
             {rebate, due.isValid() ? due : QVariant(QMetaType(QMetaType::Double)), bill});
    if (posted) fixture_.MarkShipmentBillPosted(bill);
    return bill;
  }
  void SetCosts(qint64 bill, double cost) {
    db_.Exec("UPDATE ShipmentDetail SET StockPrice2 = ? WHERE ShipmentBillID = ?", {cost, bill});
  }

  TestDatabase db_;
  StockFixture fixture_{db_};
};

double Num(const ReportTable& table, int row, const char* field) {
  return table.Value(row, QString::fromLatin1(field)).toDouble();
}

TEST_F(SalesReportsTest, DailyValuesAtTheEffectiveDiscountAndWritesNothing) {
  const qint64 room = fixture_.AddRoom("一号库");
  const qint64 a = fixture_.AddGoods("商品A");
  Sale("2024-03-05", {{a, room, 10, 100}}, 90, 900);
  Sale("2024-03-05", {{a, room, 10, 50}}, QVariant(), 500);   // empty discount, something due: full price
  Sale("2024-03-05", {{a, room, 5, 100}}, 0, 0);              // given away whole: nothing
  Sale("2024-03-05", {{a, room, 7, 100}}, 100, 700, 2, false);  // not posted
  Sale("2024-03-05", {{a, room, 3, 100}}, 100, 300, 3);       // a requisition
  Sale("2024-03-06 10:00:00", {{a, room, 4, 100}}, 100, 400);  // the next day
  const QString before = fixture_.Dump({"ShipmentBill", "ShipmentDetail"});

  const ReportTable daily = SaleDailyRows(QDate(2024, 3, 5));
  ASSERT_EQ(daily.RowCount(), 1);
  EXPECT_EQ(daily.Value(0, "GoodsName").toString(), "商品A");
  EXPECT_DOUBLE_EQ(Num(daily, 0, "Amount"), 25);
  EXPECT_NEAR(Num(daily, 0, "AvePrice"), 56, 1e-9);
  EXPECT_NEAR(Num(daily, 0, "TotalMoney"), 1400, 1e-9);

  // Every report of the family reads only.
  SaleMonthRows(2024, 3);
  SaleColRows(QDate(), QDate(), std::nullopt);
  SaleDetailRows({});
  SaleTopRows(QDate(), QDate());
  UnSalableRows(QDate(), QDate(), 5);
  EXPECT_EQ(fixture_.Dump({"ShipmentBill", "ShipmentDetail"}), before);
}

TEST_F(SalesReportsTest, PeriodBoundsHoldTheLastDayWithItsTime) {
  const qint64 room = fixture_.AddRoom("一号库");
  const qint64 a = fixture_.AddGoods("商品A");
  const qint64 b = fixture_.AddGoods("商品B");
  Sale("2024-11-30", {{a, room, 1, 10}}, 100, 10);
  Sale("2024-12-01", {{a, room, 2, 10}}, 100, 20);
  Sale("2024-12-31 23:59:59", {{a, room, 4, 10}}, 100, 40);
  Sale("2025-01-01", {{a, room, 8, 10}}, 100, 80);
  Sale("2024-12-10", {{b, room, 5, 10}}, 100, 50);
  Sale("2024-12-10 16:00:00", {{b, room, -5, 10}}, 100, -50);

  const ReportTable month = SaleMonthRows(2024, 12);
  ASSERT_EQ(month.RowCount(), 2);
  EXPECT_DOUBLE_EQ(Num(month, 0, "Amount"), 6);
  // Sold and taken back: quantity 0, no price (no division by 0), no money.
  EXPECT_DOUBLE_EQ(Num(month, 1, "Amount"), 0);
  EXPECT_TRUE(month.Value(1, "AvePrice").isNull());
  EXPECT_TRUE(month.Value(1, "TotalMoney").isNull());

  // The daily window leaves that goods out; the day's bound holds a time on the day.
  EXPECT_EQ(SaleDailyRows(QDate(2024, 12, 10)).RowCount(), 0);
  EXPECT_DOUBLE_EQ(Num(SaleDailyRows(QDate(2024, 12, 31)), 0, "Amount"), 4);

  // Summary bounds: none, one and both.
  const struct {
    QDate from, to;
    double amount;
  } cases[] = {{QDate(), QDate(), 15},
               {QDate(2024, 12, 1), QDate(), 14},
               {QDate(), QDate(2024, 12, 31), 7},
               {QDate(2024, 12, 1), QDate(2024, 12, 31), 6}};
  for (const auto& c : cases) {
    const ReportTable col = SaleColRows(c.from, c.to, std::nullopt);
    ASSERT_EQ(col.RowCount(), 1) << c.from.toString().toStdString();  // B sums to 0: left out
    EXPECT_DOUBLE_EQ(Num(col, 0, "Amount"), c.amount) << c.from.toString().toStdString();
  }
}

TEST_F(SalesReportsTest, SummaryCostsGainSubUnitsRoomsAndLines) {
  const qint64 one = fixture_.AddRoom("一号库");
  const qint64 two = fixture_.AddRoom("二号库");
  const qint64 a = fixture_.AddGoods("商品A");
  db_.Exec("UPDATE GoodsInfo SET SubUnitRate = 12 WHERE GoodsID = ?", {a});
  SetCosts(Sale("2024-03-05", {{a, one, 10, 100}}, 80, 800), 60);
  SetCosts(Sale("2024-03-20", {{a, two, 5, 100}}, 100, 500), 70);

  const ReportTable col = SaleColRows(QDate(2024, 3, 1), QDate(2024, 3, 31), std::nullopt);
  ASSERT_EQ(col.RowCount(), 1);
  EXPECT_DOUBLE_EQ(Num(col, 0, "Amount"), 15);
  EXPECT_NEAR(Num(col, 0, "StockPrice"), 63.333, 1e-3);
  EXPECT_NEAR(Num(col, 0, "Price"), 86.667, 1e-3);
  EXPECT_NEAR(Num(col, 0, "TotalPrice"), 1300, 1e-9);
  EXPECT_NEAR(Num(col, 0, "Gain"), 350, 1e-9);
  EXPECT_NEAR(Num(col, 0, "SubUnitAmount"), 180, 1e-9);
  EXPECT_NEAR(Num(col, 0, "SubUnitPrice"), 7.222, 1e-3);

  const ReportTable fromTwo = SaleColRows(QDate(2024, 3, 1), QDate(2024, 3, 31), static_cast<int>(two));
  ASSERT_EQ(fromTwo.RowCount(), 1);
  EXPECT_DOUBLE_EQ(Num(fromTwo, 0, "Amount"), 5);

  const ReportTable lines = SaleColLines(static_cast<int>(a), QDate(2024, 3, 10), QDate(2200, 1, 1));
  ASSERT_EQ(lines.RowCount(), 1);
  EXPECT_NEAR(Num(lines, 0, "Price"), 100, 1e-9);
  EXPECT_NEAR(Num(lines, 0, "TotalPrice"), 500, 1e-9);
}

// A period that holds most bills is read line by line in storage order, a short one through the
// bills' date index: the rows are the same either way.
TEST_F(SalesReportsTest, SummaryRowsDoNotDependOnHowManyBillsThePeriodHolds) {
  const qint64 one = fixture_.AddRoom("一号库");
  const qint64 two = fixture_.AddRoom("二号库");
  std::vector<qint64> goods;
  for (int i = 0; i < 4; ++i) goods.push_back(fixture_.AddGoods(QStringLiteral("商品%1").arg(i)));
  // Lines stored in another order than their bills' dates, at a discount that is no exact binary.
  for (int i = 0; i < 12; ++i) {
    const qint64 bill = Sale(QStringLiteral("2024-03-%1").arg(28 - 2 * i, 2, 10, QLatin1Char('0')),
                             {{goods[size_t(i % 4)], i % 3 ? one : two, 1.5 + i, 9.99 + i},
                              {goods[size_t((i + 1) % 4)], one, 0.25 * i - 1, 19.9}},
                             QVariant(), 100.0 + 7 * i);
    SetCosts(bill, 3.3 + i);
  }
  const auto rows = [] {
    QList<QVariantList> all;
    for (const std::optional<int>& room : {std::optional<int>(), std::optional<int>(1)})
      all += SaleColRows(QDate(2024, 3, 1), QDate(2024, 3, 31), room).records;
    return all;
  };
  const QList<QVariantList> many = rows();
  ASSERT_EQ(many.size(), 8);
  // Many more bills outside March: March now holds few of them.
  for (int i = 0; i < 120; ++i) Sale("2023-06-01", {{goods[0], one, 1, 1}}, 100, 1);
  const QList<QVariantList> few = rows();
  ASSERT_EQ(few.size(), many.size());
  for (int r = 0; r < few.size(); ++r) {
    ASSERT_EQ(few[r].size(), many[r].size());
    for (int c = 0; c < few[r].size(); ++c) {
      SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
      if (many[r][c].typeId() == QMetaType::Double) {
        // The lines are added in another order: at most the last binary digit differs.
        EXPECT_NEAR(few[r][c].toDouble(), many[r][c].toDouble(), std::fabs(many[r][c].toDouble()) * 1e-14);
      } else {
        EXPECT_EQ(few[r][c], many[r][c]);
      }
    }
  }
}

TEST_F(SalesReportsTest, DetailRoundsTheDiscountedPriceAndBindsEveryFilter) {
  const qint64 room = fixture_.AddRoom("一号库");
  const qint64 a = fixture_.AddGoods("螺丝");
  const qint64 b = fixture_.AddGoods("螺母");
  db_.Exec("UPDATE GoodsInfo SET Brand = '牌A' WHERE GoodsID = ?", {a});
  const qint64 first = Sale("2024-03-05", {{a, room, 3, 9.99}}, 33.3, 9.98);
  SetCosts(first, 2);
  db_.Exec("UPDATE ShipmentBill SET CustomerName = 'O''Neil Ltd', Manager = '张三', PaperCode = 'P-1' "
           "WHERE ShipmentBillID = ?", {first});
  const qint64 free = Sale("2024-03-06", {{b, room, 2, 50}}, 0, 0);
  db_.Exec("UPDATE ShipmentBill SET CustomerName = '100% 商行' WHERE ShipmentBillID = ?", {free});

  ReportTable all = SaleDetailRows({});
  ASSERT_EQ(all.RowCount(), 2);
  EXPECT_DOUBLE_EQ(Num(all, 0, "RebatePrice"), 3.327);
  EXPECT_NEAR(Num(all, 0, "RebateTotalPrice"), 9.981, 1e-9);
  EXPECT_NEAR(Num(all, 0, "RebateGain"), (3.327 - 2) * 3, 1e-9);
  EXPECT_NEAR(Num(all, 0, "Gain"), (9.99 - 2) * 3, 1e-9);
  // Given away whole: every price and total 0.
  for (const char* field : {"Price", "RebatePrice", "RebateTotalPrice", "TotalPrice"})
    EXPECT_DOUBLE_EQ(Num(all, 1, field), 0) << field;

  const struct {
    const char* what;
    std::function<void(SaleDetailFilter&)> set;
    int rows;
  } cases[] = {
      {"quote", [](SaleDetailFilter& f) { f.customerName = "O'Neil"; }, 1},
      {"percent as typed", [](SaleDetailFilter& f) { f.customerName = "100%"; }, 1},
      {"lone percent", [](SaleDetailFilter& f) { f.customerName = "%"; }, 1},
      {"AND, both hold", [](SaleDetailFilter& f) { f.goodsName = "螺"; f.brand = "牌A"; }, 1},
      {"AND, one fails", [](SaleDetailFilter& f) { f.goodsName = "螺母"; f.brand = "牌A"; }, 0},
      {"paper and handler", [](SaleDetailFilter& f) { f.paperCode = "P-"; f.manager = "张"; }, 1},
      {"one day", [](SaleDetailFilter& f) { f.from = f.to = QDate(2024, 3, 6); }, 1},
      {"blank text", [](SaleDetailFilter& f) { f.goodsName = "   "; }, 2},
  };
  for (const auto& c : cases) {
    SaleDetailFilter filter;
    c.set(filter);
    EXPECT_EQ(SaleDetailRows(filter).RowCount(), c.rows) << c.what;
  }
}

TEST_F(SalesReportsTest, RankingAndSlowSellers) {
  const qint64 room = fixture_.AddRoom("一号库");
  const qint64 three = fixture_.AddGoods("卖了三件");
  const qint64 seven = fixture_.AddGoods("卖了七件");
  const qint64 earlier = fixture_.AddGoods("以前卖过");
  fixture_.AddGoods("从未出库");
  // A deleted goods is no slow seller: it is no longer stocked.
  const qint64 deleted = fixture_.AddGoods("已删除");
  db_.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {deleted});
  Sale("2024-03-05", {{three, room, 3, 100}}, QVariant(), 300);  // empty discount, due: full price
  Sale("2024-03-05", {{seven, room, 7, 10}}, 50, 35);
  Sale("2023-01-05", {{earlier, room, 9, 10}}, 100, 90);

  const ReportTable top = SaleTopRows(QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_EQ(top.RowCount(), 2);
  EXPECT_EQ(top.Value(0, "GoodsName").toString(), "卖了三件");
  EXPECT_NEAR(Num(top, 0, "TotalMoney"), 300, 1e-9);
  EXPECT_NEAR(Num(top, 1, "TotalMoney"), 35, 1e-9);

  const ReportTable slow = UnSalableRows(QDate(2024, 3, 1), QDate(2024, 3, 31), 5);
  QStringList names;
  for (int row = 0; row < slow.RowCount(); ++row) names << slow.Value(row, "GoodsName").toString();
  EXPECT_EQ(names, (QStringList{"卖了三件", "以前卖过", "从未出库"}));
  EXPECT_DOUBLE_EQ(Num(slow, 0, "Amount"), 3);
  EXPECT_NEAR(Num(slow, 0, "TotalMoney"), 300, 1e-9);  // undiscounted prices
  EXPECT_DOUBLE_EQ(Num(slow, 1, "Amount"), 0);
  EXPECT_TRUE(slow.Value(1, "SalePrice").isNull());
}

}  // namespace
