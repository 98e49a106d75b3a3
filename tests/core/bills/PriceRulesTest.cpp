// Default prices of bill lines by the sale and stock price rules.

#include <gtest/gtest.h>

#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/PriceRules.h"
#include "core/shell/DataModule.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

constexpr int Customer = 7;
constexpr int OtherCustomer = 8;
constexpr int Provider = 5;
constexpr int OtherProvider = 6;

// Each goods key the rule table reads, picked per case through a pointer to a member, so every
// case runs against a freshly built world of the same shape.
struct PriceWorld {
  qint64 priced = 0;  // every price column set, sold, bought and received
  qint64 empty = 0;   // every price column empty, never sold or received
  qint64 tied = 0;    // sold twice on one day, and twice on one bill
};

// Adds a shipment bill through the fixture, then sets its customer by hand. A posted bill is only
// marked posted through the fixture, not posted through the bill service.
qint64 SaleTo(const TestDatabase& db, StockFixture& fx, int kind, const char* date, int customer, bool posted,
              const std::vector<TestLine>& lines) {
  const qint64 bill = fx.AddShipmentBill(kind, date, lines);
  db.Exec("UPDATE ShipmentBill SET CustomerID = ? WHERE ShipmentBillID = ?", {customer, bill});
  if (posted) fx.MarkShipmentBillPosted(bill);
  return bill;
}

// Same as SaleTo, but for a stock bill and its provider, so purchases and returns can sit under
// either partner.
qint64 PurchaseFrom(const TestDatabase& db, StockFixture& fx, int kind, const char* date, int provider, bool posted,
                    const std::vector<TestLine>& lines) {
  const qint64 bill = fx.AddStockBill(kind, date, lines);
  db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {provider, bill});
  if (posted) fx.MarkStockBillPosted(bill);
  return bill;
}

PriceWorld BuildPriceWorld(const TestDatabase& db, StockFixture& fx) {
  PriceWorld w;
  w.priced = fx.AddGoods("标价商品");
  w.empty = fx.AddGoods("空价商品");
  w.tied = fx.AddGoods("同日商品");
  // Only the priced goods get price columns. The empty goods keep theirs empty, and every column
  // rule answers that with 0.
  db.Exec("UPDATE GoodsInfo SET SalePrice = 10, SalePrice1 = 11, SalePrice2 = 12, SalePrice3 = 13, SalePrice4 = 14, "
          "SalePrice5 = 15, UnitPrice = 9, StockPrice = 7 WHERE GoodsID = ?",
          {w.priced});
  const qint64 roomA = fx.AddRoom("一号库");
  const qint64 roomB = fx.AddRoom("二号库");
  const qint64 g = w.priced;

  // Sales: posted kind-2 lines 2 @ 10 and 3 @ 20 average 16 (a line of 0 to another customer adds
  // nothing); an unposted sale and a posted return to a provider (kind 1) do not count. The latest
  // posted sale to the customer is at 20.
  SaleTo(db, fx, shkSale, "2024-01-01", Customer, true, {{g, roomA, 2, 10}});
  SaleTo(db, fx, shkSale, "2024-02-01", Customer, true, {{g, roomA, 3, 20}});
  SaleTo(db, fx, shkSale, "2024-03-01", Customer, false, {{g, roomA, 5, 99}});
  // The zero-amount line adds nothing to the average. As the only sale to the other customer, it
  // still gives rule 8 its price of 50.
  SaleTo(db, fx, shkSale, "2024-04-01", OtherCustomer, true, {{g, roomA, 0, 50}});
  SaleTo(db, fx, shkPurchaseReturn, "2024-05-01", Customer, true, {{g, roomA, 4, 77}});

  // Two sales to the customer on one day, the second with the goods on two lines.
  SaleTo(db, fx, shkSale, "2024-06-01", Customer, true, {{w.tied, roomA, 1, 20}});
  // Of the equal-dated bills the later one wins, then its later line: rule 8 gives 22 for the tied
  // goods, not 20 or 21.
  SaleTo(db, fx, shkSale, "2024-06-01", Customer, true, {{w.tied, roomA, 1, 21}, {w.tied, roomB, 1, 22}});

  // Purchases from the provider: the latest posted one is at 6.5.
  PurchaseFrom(db, fx, sbkPurchase, "2024-01-01", Provider, true, {{g, roomA, 1, 6}});
  PurchaseFrom(db, fx, sbkPurchase, "2024-02-01", Provider, true, {{g, roomA, 1, 6.5}});
  PurchaseFrom(db, fx, sbkPurchase, "2024-03-01", Provider, false, {{g, roomA, 1, 99}});
  PurchaseFrom(db, fx, sbkPurchase, "2024-04-01", OtherProvider, true, {{g, roomA, 1, 50}});
  // Stock rule 4 reads neither this posted sale return nor the unposted purchase at 99, so it
  // still finds the February purchase at 6.5.
  PurchaseFrom(db, fx, sbkSaleReturn, "2024-05-01", Provider, true, {{g, roomA, 1, 77}});
  PurchaseFrom(db, fx, sbkPurchase, "2024-06-01", Provider, true, {{w.tied, roomA, 1, 30}});
  // As on the sale side, the later bill and then its later line give 32 for the tied goods.
  PurchaseFrom(db, fx, sbkPurchase, "2024-06-01", Provider, true, {{w.tied, roomA, 1, 31}, {w.tied, roomB, 1, 32}});

  // Receipts: room B (the larger key) is entered first; room A averages (10 × 5 + 30 × 9) / 40 = 8
  // by received amount, a used-up receipt included, a negative lot adding nothing.
  fx.AddLot(g, roomB, 10, 10, 100, "2024-01-01");
  fx.AddLot(g, roomA, 10, 0, 5, "2024-01-02");
  fx.AddLot(g, roomA, 30, 30, 9, "2024-01-03");
  fx.AddLot(g, roomA, 0, -3, 0, "2024-01-04", 0);
  return w;
}

// One row of the rule table. Partner is the customer for a sale rule and the provider for a stock
// rule.
struct RuleCase {
  const char* name;
  bool sale;  // sale rule, else stock rule
  int rule;
  qint64 PriceWorld::*goods;
  int partner;
  double expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Sale rules 0, below 0 and 1 all read SalePrice (10), so SalePrice1 (11) is never the answer;
// rules 2 to 5 read the column of their number. Out-of-range rules, empty columns and goods never
// sold, bought or received give 0. Stock rules 2 and 3 match sale rules 7 and 6.
const RuleCase RuleCases[] = {
    {"sale0_reads_SalePrice", true, 0, &PriceWorld::priced, Customer, 10},
    {"sale_negative_reads_SalePrice", true, -3, &PriceWorld::priced, Customer, 10},
    {"sale1_SalePrice", true, 1, &PriceWorld::priced, Customer, 10},
    {"sale2_SalePrice2", true, 2, &PriceWorld::priced, Customer, 12},
    {"sale5_SalePrice5", true, 5, &PriceWorld::priced, Customer, 15},
    {"sale6_posted_sales_average", true, 6, &PriceWorld::priced, Customer, 16},
    {"sale7_receipts_of_smallest_room", true, 7, &PriceWorld::priced, Customer, 8},
    {"sale8_latest_posted_sale_to_customer", true, 8, &PriceWorld::priced, Customer, 20},
    {"sale8_other_customer", true, 8, &PriceWorld::priced, OtherCustomer, 50},
    {"sale8_no_customer", true, 8, &PriceWorld::priced, 0, 0},
    {"sale8_equal_dates_latest_bill_then_line", true, 8, &PriceWorld::tied, Customer, 22},
    {"sale9_UnitPrice", true, 9, &PriceWorld::priced, Customer, 9},
    {"sale10_unknown", true, 10, &PriceWorld::priced, Customer, 0},
    {"sale1_empty_column", true, 1, &PriceWorld::empty, Customer, 0},
    {"sale3_empty_column", true, 3, &PriceWorld::empty, Customer, 0},
    {"sale6_never_sold", true, 6, &PriceWorld::empty, Customer, 0},
    {"sale7_never_received", true, 7, &PriceWorld::empty, Customer, 0},
    {"sale8_never_sold", true, 8, &PriceWorld::empty, Customer, 0},
    {"sale9_empty_column", true, 9, &PriceWorld::empty, Customer, 0},
    {"stock0_unknown", false, 0, &PriceWorld::priced, Provider, 0},
    {"stock1_StockPrice", false, 1, &PriceWorld::priced, Provider, 7},
    {"stock2_receipts_of_smallest_room", false, 2, &PriceWorld::priced, Provider, 8},
    {"stock3_posted_sales_average", false, 3, &PriceWorld::priced, Provider, 16},
    {"stock4_latest_posted_purchase", false, 4, &PriceWorld::priced, Provider, 6.5},
    {"stock4_other_provider", false, 4, &PriceWorld::priced, OtherProvider, 50},
    {"stock4_equal_dates_latest_bill_then_line", false, 4, &PriceWorld::tied, Provider, 32},
    {"stock4_never_bought", false, 4, &PriceWorld::empty, Provider, 0},
    {"stock5_UnitPrice", false, 5, &PriceWorld::priced, Provider, 9},
    {"stock1_empty_column", false, 1, &PriceWorld::empty, Provider, 0},
    {"stock6_unknown", false, 6, &PriceWorld::priced, Provider, 0},
};

}  // namespace

class PriceRuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PriceRuleTable, GivesThePriceOfTheRule) {
  TestDatabase db;
  StockFixture fx(db);
  const PriceWorld world = BuildPriceWorld(db, fx);
  const RuleCase& c = GetParam();
  // Both rule functions take the goods key as an int.
  const int goods = static_cast<int>(world.*c.goods);
  const double price = c.sale ? GetDefaultSalePrice(c.rule, goods, c.partner)
                              : GetDefaultStockPrice(c.rule, goods, c.partner);
  EXPECT_DOUBLE_EQ(price, c.expected);
  // The data module answers the same under the design's names.
  const double viaModule = c.sale ? DM_Main->GetDefaultSalePrice(c.rule, goods, c.partner)
                                  : DM_Main->GetDefaultStockPrice(c.rule, goods, c.partner);
  EXPECT_DOUBLE_EQ(viaModule, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, PriceRuleTable, ::testing::ValuesIn(RuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dropping SalePrice5 makes rule 5 read a column that is not there. The lookup must throw DbError
// rather than fall back to 0.
TEST(PriceRules, MissingColumnRaisesAndWritesNothing) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods("旧库商品");
  db.Exec("ALTER TABLE GoodsInfo DROP COLUMN SalePrice5");
  // SQLite's total_changes counts rows changed on the connection so far. An equal count after the
  // throw shows the failed lookup wrote no row.
  const qint64 changes = db.Scalar("SELECT total_changes()").toLongLong();
  EXPECT_THROW(GetDefaultSalePrice(sprSalePrice5, static_cast<int>(goods), Customer), DbError);
  EXPECT_EQ(db.Scalar("SELECT total_changes()").toLongLong(), changes);
}

TEST(PriceRules, CaptionsInValueOrder) {
  QStringList sale;
  // Each item is written as its rule number followed by its caption, so one joined string checks
  // values, order and captions at once. Both lists start at rule 1.
  for (const PriceRuleItem& item : SalePriceRuleItems()) sale << QString::number(item.rule) + item.caption;
  EXPECT_EQ(sale.join(','), "1预设售价,2预设售价2,3预设售价3,4预设售价4,5预设售价5,6平均售价,7平均进价,"
                            "8上次对该客户的售价,9单价");
  QStringList stock;
  for (const PriceRuleItem& item : StockPriceRuleItems()) stock << QString::number(item.rule) + item.caption;
  EXPECT_EQ(stock.join(','), "1参考进价,2平均进价,3平均售价,4上次对该供应商的进价,5单价");
  // The menu holds one item fewer than the nine sale rules and ends with sprLastToCustomer.
  EXPECT_EQ(SalePriceMenuItems().size(), 8);
  EXPECT_EQ(SalePriceMenuItems().last().rule, sprLastToCustomer);
}
