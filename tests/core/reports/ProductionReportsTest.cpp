// The production and handler report statements: production counts the receipts' own lots (not the
// copies a transfer made, not a receipt taken back), the stock-in lines with their rooms, sales
// per handler with the bills without one in one row, and the lines behind a handler's row.

#include <gtest/gtest.h>

#include <QDate>

#include "core/reports/GoodsTypeReports.h"
#include "core/reports/ProductionReports.h"
#include "core/reports/ReportQuery.h"
#include "support/core/ReportsFixture.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

class ProductionReports : public ::testing::Test {
 protected:
  ProductionReports() {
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

TEST_F(ProductionReports, ProductionCountsTheReceiptsOwnLotsOnly) {
  // The lots behind it: the posted receipt's own (10), its transfer copy (4), the taken-back
  // receipt's transfer copy (2), which all carry a production StockBillID.
  EXPECT_EQ(db.Scalar("SELECT SUM(L.Amount) FROM GoodsStockDetail L JOIN StockBill B ON L.StockBillID = B.StockBillID "
                      "WHERE B.StockTypeID = 3").toDouble(),
            16);
  struct Case {
    QDate from, to;
    QStringList amounts;
  };
  const Case cases[] = {
      {QDate(), QDate(), {"10"}},
      {QDate(2024, 3, 4), QDate(2024, 3, 4), {"10"}},
      {QDate(2024, 3, 5), QDate(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
    const ReportTable col = ProduceColRows(c.from, c.to);
    EXPECT_EQ(Texts(col, "Amount"), c.amounts);
    if (!c.amounts.isEmpty()) {
      EXPECT_EQ(Texts(col, "GoodsName"), QStringList{"成品"});
      EXPECT_EQ(Texts(col, "Price"), QStringList{"5"});
      EXPECT_EQ(Texts(col, "TotalPrice"), QStringList{"50"});
    }
  }
  // The lines: the posted stock-in lines of every kind with their rooms; the taken-back receipt
  // is no longer posted.
  const ReportTable lines = ProduceColLines(static_cast<int>(f.product), QDate(2024, 3, 1), QDate(2024, 3, 31));
  EXPECT_EQ(Texts(lines, "Amount"), (QStringList{"10", "1"}));
  EXPECT_EQ(Texts(lines, "TotalPrice"), (QStringList{"50", "4"}));
  EXPECT_EQ(Texts(lines, "StorageName"), (QStringList{"一号库", "一号库"}));
  EXPECT_EQ(Texts(lines, "StockDate"), (QStringList{"2024-03-04", "2024-03-06"}));

  const ReportTable detail = ProduceDetailRows(QDate(), QDate(), QString());
  EXPECT_EQ(Texts(detail, "Amount"), QStringList{"10"});
  EXPECT_EQ(Texts(detail, "TotalPrice"), QStringList{"50"});
  EXPECT_EQ(Texts(detail, "StorageName"), QStringList{"一号库"});
  for (const char* filter : {"钢", "%", "成'品"}) EXPECT_EQ(ProduceDetailRows(QDate(), QDate(), filter).RowCount(), 0) << filter;
  EXPECT_EQ(ProduceDetailRows(QDate(), QDate(), "成").RowCount(), 1);
}

TEST_F(ProductionReports, HandlersGroupPostedSalesAndTheEmptyNameIsOneRow) {
  const ReportTable col = ManagerColRows(QDate(), QDate());
  EXPECT_EQ(Texts(col, "Manager"), (QStringList{"D'Arcy", "", "张三"}));
  EXPECT_EQ(Texts(col, "ShouldReceive"), (QStringList{"90", "30", "20"}));
  EXPECT_EQ(Texts(col, "RealReceive"), (QStringList{"90", "10", "15"}));
  double percent = 0;
  for (int row = 0; row < col.RowCount(); ++row) percent += col.Value(row, "Percent").toDouble();
  EXPECT_NEAR(percent, 100, 1e-9);
  EXPECT_NEAR(col.Value(0, "Percent").toDouble(), 90.0 * 100 / 140, 1e-9);

  // The lines behind each row, in the period handed over.
  struct Case {
    const char* manager;
    QDate from, to;
    QStringList amounts;
    QStringList totals;
  };
  const Case cases[] = {
      {"张三", QDate(), QDate(), {"2.5", "10"}, {"10", "10"}},
      {"D'Arcy", QDate(), QDate(), {"3"}, {"90"}},
      {"", QDate(), QDate(), {"20", "10"}, {"20", "10"}},
      {"张三", QDate(2024, 3, 8), QDate(), {}, {}},
      {"张三", QDate(2024, 3, 7), QDate(2024, 3, 7), {"2.5", "10"}, {"10", "10"}},
      {"张", QDate(), QDate(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manager);
    const ReportTable lines = ManagerDetailRows(c.manager, c.from, c.to);
    EXPECT_EQ(Texts(lines, "Amount"), c.amounts);
    EXPECT_EQ(Texts(lines, "TotalPrice"), c.totals);
  }
  EXPECT_EQ(ManagerColRows(QDate(2024, 3, 8), QDate(2024, 3, 9)).RowCount(), 1);
}

}  // namespace

// The handler's goods types (the one-person dialog's statement with the handler condition):
// posted sales only, the name bound, and each percentage rounded half to even to two decimals.
TEST(HandlerGoodsTypes, PercentagesRoundHalfToEvenForANameWithAQuote) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 room = fx.AddRoom("一号库");
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES (1, '原料'), (2, '成品'), (3, '包装')");
  const qint64 a = fx.AddGoods("甲");
  const qint64 b = fx.AddGoods("乙");
  const qint64 c = fx.AddGoods("丙");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = GoodsID");
  struct Sale {
    qint64 goods;
    double amount, price;
    const char* manager;
    bool posted;
  };
  for (const Sale& s : {Sale{a, 1, 1, "D'Arcy", true}, Sale{b, 19999, 1, "D'Arcy", true}, Sale{c, 5, 1, "D'Arcy", false},
                        Sale{c, 7, 1, "d'arcy x", true}}) {
    const qint64 bill = fx.AddShipmentBill(2, "2024-03-05", {{s.goods, room, s.amount, s.price}});
    db.Exec("UPDATE ShipmentBill SET Manager = ? WHERE ShipmentBillID = ?", {s.manager, bill});
    if (s.posted) fx.MarkShipmentBillPosted(bill);
  }
  SaleTypeFilter filter;
  filter.by = SaleTypeBy::Manager;
  filter.name = "D'Arcy";
  const ReportTable types = SaleTypeRows(filter, PercentForm::Hundredths);
  EXPECT_EQ(Texts(types, "GoodsTypeName"), (QStringList{"原料", "成品"}));
  // 1 / 20000 is 0.005 %: a tie that goes to the even 0.00, and 99.995 % goes to 100.00.
  EXPECT_EQ(Texts(types, "Percent"), (QStringList{"0", "100"}));
  filter.name = "d'arcy x";
  EXPECT_EQ(Texts(SaleTypeRows(filter, PercentForm::Hundredths), "TotalPrice"), QStringList{"7"});
}
