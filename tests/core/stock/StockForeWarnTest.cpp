// Stock against the goods' limits: which goods the forewarning lists, the alert's text, the
// purchase plan's rules and the start-up check.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>

#include "core/base/Storage.h"
#include "core/stock/StockForeWarn.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// An invalid QVariant stands for a limit that is not set, as in the cases with no lower or no
// upper limit.
QVariant Null() { return QVariant(); }

// Linear search by name: it returns a pointer into the given vector, valid only while that vector
// lives, and nullptr when no goods has the name.
const TForeWarnGoods* Find(const std::vector<TForeWarnGoods>& goods, const QString& name) {
  for (const TForeWarnGoods& one : goods)
    if (one.goodsName == name) return &one;
  return nullptr;
}

// One room or two; the goods' lots, limits and flags.
struct ListingCase {
  const char* name;
  std::vector<double> lots;  // RetainAmount of each lot, in rooms A, B, A, ...
  QVariant lower;
  QVariant top;
  int isWarn;
  int isValid;
  // The expected outcome: whether the goods is listed and, if it is, its summed amount and the
  // state ForeWarnStateOf derives from it.
  bool listed;
  double amount;
  TForeWarnState state;
};

}  // namespace

TEST(StockForeWarn, ListsTheFlaggedValidGoodsOutsideTheirLimits) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 roomA = fx.AddRoom("一号库");
  const qint64 roomB = fx.AddRoom("二号库");
  // Worked cases: lots 2 and 4 in two rooms sum to 6, not below 5, so that goods stays off the
  // list. Lots 3 and 2 against lower 8 and top 3 sum to 5, cross both limits and give AboveTop, so
  // the top is checked first. A top of 0 still limits 12. No lots with lower 5 is listed at amount
  // 0, but lower 0 is not. Lots 0.1 and 0.2 must stay within 0.3, although their double sum is
  // slightly above it.
  const std::vector<ListingCase> cases = {
      {"不预警", {100}, 5, 10, 0, 1, false, 0, TForeWarnState::Within},
      {"已作废", {}, 5, Null(), 1, 0, false, 0, TForeWarnState::Within},
      {"无批次零下限", {}, 0, Null(), 1, 1, false, 0, TForeWarnState::Within},
      {"无批次", {}, 5, Null(), 1, 1, true, 0, TForeWarnState::BelowLower},
      {"两库合计", {2, 4}, 5, Null(), 1, 1, false, 0, TForeWarnState::Within},
      {"上限为零", {12}, 2, 0, 1, 1, true, 12, TForeWarnState::AboveTop},
      {"无上限", {1}, 3, Null(), 1, 1, true, 1, TForeWarnState::BelowLower},
      {"文字上限", {7}, Null(), QString(""), 1, 1, false, 0, TForeWarnState::Within},
      {"已用完", {0, 0}, 1, 9, 1, 1, true, 0, TForeWarnState::BelowLower},
      {"两头越界", {3, 2}, 8, 3, 1, 1, true, 5, TForeWarnState::AboveTop},
      {"小数", {0.1, 0.2}, 0.3, 0.3, 1, 1, false, 0, TForeWarnState::Within},
  };
  for (const ListingCase& c : cases) {
    const qint64 goods = fx.AddGoods(QString::fromUtf8(c.name));
    fx.SetLimits(goods, c.lower, c.top, c.isWarn);
    db.Exec("UPDATE GoodsInfo SET IsValid = ? WHERE GoodsID = ?", {c.isValid, goods});
    // Lots alternate between rooms A and B, and the third argument 10 is the same for each lot, so
    // the listed amount follows RetainAmount: two used-up lots give 0, below the lower limit 1.
    for (size_t i = 0; i < c.lots.size(); ++i)
      fx.AddLot(goods, i % 2 == 0 ? roomA : roomB, 10, c.lots[i], 1, "2024-03-01");
  }

  const std::vector<TForeWarnGoods> listed = ReadForeWarnGoods(MainConnectionName);
  QStringList names;
  for (const TForeWarnGoods& one : listed) names << one.goodsName;
  for (const ListingCase& c : cases) {
    const TForeWarnGoods* found = Find(listed, QString::fromUtf8(c.name));
    // Each case is looked up by name, so both an unexpected listing and a missing one fail with
    // the case's name.
    EXPECT_EQ(found != nullptr, c.listed) << c.name;
    if (!found) continue;
    EXPECT_DOUBLE_EQ(found->amount, c.amount) << c.name;
    // The state is recomputed from the amount and limits the listing returned, not stored with it.
    EXPECT_EQ(ForeWarnStateOf(found->amount, found->lower, found->top), c.state) << c.name;
  }
  // In the goods' order.
  EXPECT_EQ(names, QStringList({"无批次", "上限为零", "无上限", "已用完", "两头越界"}));
  // An empty upper limit is no limit: one paragraph, the lower one.
  EXPECT_EQ(ForeWarnAlertText({*Find(listed, "无上限")}),
            "商品无上限(商品编码:G7)库存(1)低于最低库存(3)，请注意！\r\n\r\n");
}

TEST(StockForeWarn, TheAlertWritesTheUpperLimitFirstInTheGeneralNumberFormat) {
  // Amount 5 lies above the top 3 and below the lower 8, so both paragraphs appear, the upper one
  // first, each ending in two CRLF pairs.
  const TForeWarnGoods crossed{"水泥", "SN01", "", "", "袋", 5, 8.0, 3.0};
  EXPECT_EQ(ForeWarnAlertParagraphs(crossed),
            "商品水泥(商品编码:SN01)库存(5)高于最高库存(3)，请注意！\r\n\r\n"
            "商品水泥(商品编码:SN01)库存(5)低于最低库存(8)，请注意！\r\n\r\n");
  // Amount 4 lies inside 2 to 6, so no paragraph is written.
  EXPECT_EQ(ForeWarnAlertParagraphs({"沙子", "SZ", "", "", "", 4, 2.0, 6.0}), "");
  // The alert text joins each goods' paragraphs in list order; with no lower limit only the upper
  // paragraph is written, and 1.5 keeps its decimal.
  EXPECT_EQ(ForeWarnAlertText({crossed, {"钉子", "DZ", "", "", "", 12, std::nullopt, 1.5}}),
            ForeWarnAlertParagraphs(crossed) + "商品钉子(商品编码:DZ)库存(12)高于最高库存(1.5)，请注意！\r\n\r\n");

  // -0.0 prints as 0 and the rounding error of 0.1 + 0.2 is dropped, while all ten significant
  // digits of 1234567.125 are kept.
  const std::vector<std::pair<double, QString>> numbers = {
      {12, "12"}, {1.5, "1.5"}, {0, "0"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"}, {-2.25, "-2.25"}, {1234567.125, "1234567.125"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(GeneralFloatText(value), text) << value;
}

TEST(StockForeWarn, ThePlanTakesTheGoodsBelowTheirLowerLimitAndKeepsAllDecimals) {
  const std::vector<TForeWarnGoods> goods = {
      {"甲", "A", "", "", "", 1, 5.0, 20.0},
      {"乙", "B", "", "", "", 12, 2.0, 0.0},           // above the upper limit only: not taken
      {"丙", "C", "", "", "", 0, 3.0, std::nullopt},   // no upper limit
      {"丁", "D", "", "", "", 5, 8.0, 3.0},            // both crossed: below the lower limit, taken
  };
  std::vector<TStockPlanLine> plan = BuildStockPlan(goods);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].goods.goodsName, "甲");
  EXPECT_EQ(plan[1].goods.goodsName, "丙");
  EXPECT_EQ(plan[2].goods.goodsName, "丁");
  EXPECT_DOUBLE_EQ(*plan[0].quantity, 4);

  struct RuleCase {
    TStockPlanRule rule;
    std::optional<double> first, second, third;
  };
  for (const RuleCase& c : {RuleCase{TStockPlanRule::ByTop, 19, std::nullopt, -2},
                            RuleCase{TStockPlanRule::ByAverage, 11.5, std::nullopt, 0.5},
                            RuleCase{TStockPlanRule::ByLower, 4, 3, 3}}) {
    ApplyPlanRule(plan, c.rule);
    EXPECT_EQ(plan[0].quantity, c.first) << int(c.rule);
    EXPECT_EQ(plan[1].quantity, c.second) << int(c.rule);
    EXPECT_EQ(plan[2].quantity, c.third) << int(c.rule);
  }
}

TEST(StockForeWarn, TheStartUpCheckShowsTextOnlyForABreachAndNeverFails) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 room = fx.AddRoom("一号库");
  const qint64 goods = fx.AddGoods("水泥");
  fx.SetLimits(goods, 2, 10);
  // Limits 2 to 10 with 5 on hand: within, so the first check shows nothing.
  fx.AddLot(goods, room, 5, 5, 1, "2024-03-01");

  QStringList shown;
  // Runs the check synchronously on the given file and collects each text it would show instead of
  // opening a window.
  const auto check = [&shown](const QString& file) {
    TForeWarnAlertThread(file, [&shown](const QString& text) { shown << text; }).CheckStock();
  };
  check(db.Path());
  EXPECT_TRUE(shown.isEmpty()) << "no breach, no window";

  // Setting every lot's RetainAmount to 1 puts the stock below the lower limit 2.
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 1");
  check(db.Path());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], "商品水泥(商品编码:G1)库存(1)低于最低库存(2)，请注意！\r\n\r\n");
  EXPECT_FALSE(QSqlDatabase::contains("ForeWarnAlert")) << "its own connection is removed";

  // A missing file, a file that is no database, a set whose query fails: nothing shown, nothing thrown.
  const QString garbage = db.Folder().Path() + "/garbage.mdb";
  // A 4096-byte file of 'x' characters, which no driver can read as a database.
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  // A copy of the template with GoodsStockDetail dropped, so it opens but the stock query fails.
  const QString noTables = TestDatabase::CopyTemplate(db.Folder(), "old.mdb");
  {
    // The braces end this QSqlDatabase handle before removeDatabase, because Qt warns when a
    // connection still in use is removed.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "drop");
    other.setDatabaseName(noTables);
    ASSERT_TRUE(other.open());
    other.exec("DROP TABLE GoodsStockDetail");
    other.close();
  }
  QSqlDatabase::removeDatabase("drop");
  shown.clear();
  // Each of the three bad files must be handled inside the check: no exception, no text, and the
  // check's connection removed again.
  for (const QString& path : {db.Folder().Path() + "/missing.mdb", garbage, noTables}) {
    EXPECT_NO_THROW(check(path)) << path.toStdString();
    EXPECT_FALSE(QSqlDatabase::contains("ForeWarnAlert"));
  }
  EXPECT_TRUE(shown.isEmpty());
  // The missing path must still not exist after the check has tried to open it.
  EXPECT_TRUE(QFile::exists(db.Folder().Path() + "/missing.mdb") == false) << "opening never creates a file";
}
