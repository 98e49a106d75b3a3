// Postings move the stock rows of the goods and rooms they touch by what they take or add. Random
// bills (receipts, sales with shortages and returns, several lines on one room, cancellations and
// postings again) are posted through the bill service; after every bill the moved rows equal the
// rows a full rebuild gives.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

struct RowsCase {
  const char* name;
  unsigned seed;
  int bills;
  int maxLines;
  int goodsCount;
  int roomCount;
  double maxReceipt;  // largest quantities of a line: small sales after small receipts leave many
  double maxSale;     // open lots in a room
  int openLotsReached;  // the most open lots of one room the sequence must reach (0: no check)
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

std::map<TGoodsRoom, double> StockRows(const TestDatabase& db) {
  std::map<TGoodsRoom, double> rows;
  QSqlQuery q = db.Exec("SELECT GoodsID, StorageID, Amount FROM GoodsStock");
  while (q.next()) rows[{q.value(0).toLongLong(), q.value(1).toLongLong()}] = q.value(2).toDouble();
  return rows;
}

class PostingStockRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(PostingStockRows, MovedRowsEqualARebuild) {
  const RowsCase& c = GetParam();
  RandomStockScene scene(c.seed);
  const TestDatabase& db = scene.db;
  StockFixture& fx = scene.fx;
  TBillService& bills = *db.Module()->Bills();
  TStockEngine& engine = *db.Module()->StockEngine();
  auto pick = [&scene](int low, int high) { return scene.Pick(low, high); };

  std::vector<qint64> goods;
  std::vector<qint64> rooms;
  for (int i = 0; i < c.goodsCount; ++i) goods.push_back(fx.AddGoods(QStringLiteral("商品%1").arg(i)));
  for (int i = 0; i < c.roomCount; ++i) rooms.push_back(fx.AddRoom(QStringLiteral("仓库%1").arg(i)));
  std::vector<qint64> sales;
  int mostOpenLots = 0;
  auto lines = [&](double low, double high) {
    std::vector<TestLine> result;
    for (int n = pick(1, c.maxLines); n > 0; --n) {
      double amount = 0;
      while (amount == 0) amount = pick(int(low * 4), int(high * 4)) / 4.0;
      result.push_back({goods[size_t(pick(0, c.goodsCount - 1))], rooms[size_t(pick(0, c.roomCount - 1))], amount,
                        pick(1, 80) / 4.0});
    }
    return result;
  };

  for (int step = 0; step < c.bills; ++step) {
    scene.now = scene.now.addSecs(3600 * pick(0, 30));
    scene.clock.Set(scene.now);
    const QString day = scene.now.date().addDays(-pick(0, 5)).toString(Qt::ISODate);
    const int op = pick(0, 9);
    QString what;
    if (op < 4) {
      // Receipts, a return to the supplier now and then.
      const qint64 bill = fx.AddStockBill(pick(1, 6), day, lines(op == 0 ? -3 : 0.25, c.maxReceipt));
      what = QStringLiteral("receipt %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockIn(bill));
    } else if (op < 9) {
      // Sales that may run short, with returns among them.
      const qint64 bill = fx.AddShipmentBill(pick(1, 5), day, lines(op == 4 ? -c.maxSale : 0.25, c.maxSale));
      what = QStringLiteral("sale %1").arg(bill);
      ASSERT_NO_THROW(bills.PostStockOut(bill));
      sales.push_back(bill);
    } else {
      if (sales.empty()) continue;
      const qint64 bill = sales[size_t(pick(0, int(sales.size()) - 1))];
      const bool posted = bills.ShipmentBillState(bill) == TBillState::Posted;
      what = QStringLiteral("%1 %2").arg(posted ? "cancel" : "repost").arg(bill);
      ASSERT_NO_THROW(posted ? bills.CancelStockOut(bill) : bills.PostStockOut(bill));
    }
    SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());

    const std::map<TGoodsRoom, double> moved = StockRows(db);
    std::map<TGoodsRoom, double> rebuilt;
    {
      TransactionGuard probe;
      engine.RecalcAllStock();
      rebuilt = StockRows(db);
      probe.Rollback();
    }
    mostOpenLots = std::max(mostOpenLots, db.Scalar("SELECT IFNULL(MAX(N), 0) FROM (SELECT COUNT(*) AS N FROM "
                                                     "GoodsStockDetail WHERE RetainAmount <> 0 GROUP BY GoodsID, StorageID)")
                                              .toInt());
    ASSERT_EQ(moved.size(), rebuilt.size());
    for (const auto& [pair, amount] : rebuilt) {
      ASSERT_TRUE(moved.count(pair)) << pair.first << "/" << pair.second;
      // Both are rounded to four decimals: equal, not merely close.
      ASSERT_EQ(moved.at(pair), amount) << pair.first << "/" << pair.second;
    }
  }
  EXPECT_GE(mostOpenLots, c.openLotsReached);
  EXPECT_TRUE(scene.messages.Texts(MsgKind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, PostingStockRows,
                         ::testing::Values(RowsCase{"FewLines", 5, 150, 2, 3, 2, 10, 12, 0},
                                           RowsCase{"ManyLines", 17, 150, 6, 3, 2, 10, 12, 0},
                                           // A room with more open lots than a walk reads at once.
                                           RowsCase{"ManySmallLots", 29, 200, 6, 1, 1, 1, 0.5, 40}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

}  // namespace
