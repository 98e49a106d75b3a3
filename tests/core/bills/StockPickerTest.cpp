// The stock-in picker without its window: the goods list of a type and of a search, the stock over
// all rooms, the proposed line, the line dialog's units and dates, and lines handed to a stored bill.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"
#include "core/bills/PriceRules.h"
#include "core/bills/StockLineDraft.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

struct StockWorld {
  qint64 bolt = 0, voided = 0, noLot = 0, quoted = 0, other = 0;
  qint64 r1 = 0, r2 = 0;
};

// Type 1: a bolt with lots in two rooms (one negative), a voided goods, a goods without any lot;
// type 2: a goods whose name holds a quote, and one more.
StockWorld BuildStockWorld(const TestDatabase& db, StockFixture& fx) {
  StockWorld w;
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '五金', 0, 1), (2, '杂货', 0, 2), (3, '螺丝', 1, 3)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '箱'), (2, '个')");
  w.r1 = fx.AddRoom("一号库");
  w.r2 = fx.AddRoom("二号库");
  w.bolt = fx.AddGoods("螺栓");
  w.voided = fx.AddGoods("旧螺栓");
  w.noLot = fx.AddGoods("垫片");
  w.quoted = fx.AddGoods("O'Neil 胶");
  w.other = fx.AddGoods("胶带");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, StockPrice = 3.5, UnitPrice = 2");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 2 WHERE GoodsID IN (?, ?)", {w.quoted, w.other});
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {w.voided});
  db.Exec("UPDATE GoodsInfo SET HasSubUnit = 1, SubUnitID = 2, SubUnitRate = 12, KeepQualityTerm = 30 WHERE GoodsID = ?",
          {w.bolt});
  fx.AddLot(w.bolt, w.r1, 10, 10, 5, "2024-01-01");
  fx.AddLot(w.bolt, w.r1, 0, -3, 0, "2024-01-02", 0);
  fx.AddLot(w.bolt, w.r2, 4, 2.5, 4, "2024-01-01");
  fx.AddLot(w.voided, w.r1, 4, 4, 2, "2024-01-01");
  return w;
}

QStringList ListedNames(const SqlStatement& statement) {
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  QStringList names;
  while (q.next()) names << q.value("GoodsName").toString() + "/" + q.value("GoodsUnitName").toString();
  return names;
}

TBillLine PickedBolt(double price) {
  TBillLine line;
  line.goodsId = 1;
  line.goodsUnitName = "箱";
  line.subUnitName = "个";
  line.subUnitRate = 12;
  line.amount = 1;
  line.unitPrice = price;
  return line;
}

}  // namespace

TEST(StockPickerListing, ValidGoodsOnlyWithOrWithoutLots) {
  TestDatabase db;
  StockFixture fx(db);
  const StockWorld w = BuildStockWorld(db, fx);
  struct Case {
    const char* name;
    SqlStatement statement;
    QStringList names;
  } cases[] = {
      // The type alone, not its descendants; the voided goods never; the goods without lots too.
      {"type", StockPickerTypeStatement(1), {"螺栓/箱", "垫片/箱"}},
      {"child type", StockPickerTypeStatement(3), {}},
      {"search by a quote", StockPickerSearchStatement({"o'neil"}), {"O'Neil 胶/箱"}},
      {"every word", StockPickerSearchStatement({"胶", "带"}), {"胶带/箱"}},
      {"voided not found", StockPickerSearchStatement({"旧"}), {}},
      {"empty search", StockPickerSearchStatement({}), {"螺栓/箱", "垫片/箱", "O'Neil 胶/箱", "胶带/箱"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListedNames(c.statement), c.names) << c.name;

  // The stock over all rooms counts every lot, the negative one too.
  EXPECT_DOUBLE_EQ(TotalStockOf(w.bolt), 9.5);
  EXPECT_DOUBLE_EQ(TotalStockOf(w.noLot), 0);
  EXPECT_EQ(KeepQualityTermOf(w.bolt), 30);
  EXPECT_EQ(KeepQualityTermOf(w.noLot), 0);
}

TEST(StockPickerListing, APickProposesTheStockRulesPriceAndTheStockOverAllRooms) {
  TestDatabase db;
  StockFixture fx(db);
  const StockWorld w = BuildStockWorld(db, fx);
  // A posted purchase from provider 1 at 7.25, and a saved one at 9 that does not count.
  fx.MarkStockBillPosted(fx.AddStockBill(sbkPurchase, "2024-02-01", {{w.bolt, w.r1, 2, 7.25}}));
  fx.AddStockBill(sbkPurchase, "2024-03-01", {{w.bolt, w.r1, 2, 9}});
  TPickerGoodsRow row;
  row.goodsId = static_cast<int>(w.bolt);
  row.goodsName = "螺栓";
  row.goodsUnitName = "箱";
  row.hasSubUnit = 1;
  row.subUnitId = 2;
  row.subUnitRate = 12;
  struct Case {
    int rule;
    int provider;
    double price;
  } cases[] = {{stprStockPrice, 1, 3.5}, {stprLastFromProvider, 1, 7.25}, {stprLastFromProvider, 2, 0},
               {stprUnitPrice, 0, 2}};
  for (const Case& c : cases) {
    const TPickedLine picked = NewStockPickedLine(row, c.rule, c.provider);
    EXPECT_DOUBLE_EQ(picked.line.unitPrice, c.price) << c.rule << "/" << c.provider;
    EXPECT_DOUBLE_EQ(picked.line.amount, 1);
    EXPECT_DOUBLE_EQ(picked.stockAmount, 9.5);
    EXPECT_EQ(picked.line.subUnitName, "个");
    EXPECT_EQ(picked.line.storageId, 0);
    EXPECT_FALSE(picked.line.produceDate.isValid());
  }
}

TEST(StockLineDraft, TheSubUnitReachesTheLineInTheBaseUnit) {
  const TStockLineDraft::Facts facts{9.5, 0};
  // 24 pieces at 1.00 with 12 per box: 2 boxes at 12.00.
  TStockLineDraft draft(PickedBolt(12), 1, facts);
  ASSERT_TRUE(draft.UnitChoice());
  EXPECT_EQ(draft.Units(), QStringList({"箱", "个"}));
  draft.ChooseUnit(1);
  EXPECT_DOUBLE_EQ(draft.Shown().unitPrice, 1);
  draft.SetAmount(24);
  TBillLine line = draft.Confirm();
  EXPECT_DOUBLE_EQ(line.amount, 2);
  EXPECT_DOUBLE_EQ(line.unitPrice, 12);

  // Base, sub, base restores the price; confirmed in the base unit nothing is converted.
  TStockLineDraft back(PickedBolt(7.3), 1, facts);
  back.ChooseUnit(1);
  back.ChooseUnit(0);
  EXPECT_DOUBLE_EQ(back.Shown().unitPrice, 7.3);
  back.SetAmount(5);
  EXPECT_DOUBLE_EQ(back.Confirm().amount, 5);
  EXPECT_DOUBLE_EQ(back.Confirm().unitPrice, 7.3);

  // A rate of 0 or less, or no sub unit, offers the base unit only and converts nothing.
  for (const auto& [hasSubUnit, rate] : {std::pair{1, 0.0}, std::pair{1, -2.0}, std::pair{0, 12.0}}) {
    TBillLine bad = PickedBolt(5);
    bad.subUnitRate = rate;
    TStockLineDraft none(bad, hasSubUnit, facts);
    EXPECT_FALSE(none.UnitChoice()) << hasSubUnit << "/" << rate;
    EXPECT_EQ(none.Units(), QStringList({"箱"}));
    none.ChooseUnit(1);
    none.SetAmount(3);
    EXPECT_DOUBLE_EQ(none.Confirm().amount, 3);
    EXPECT_DOUBLE_EQ(none.Confirm().unitPrice, 5);
  }
}

TEST(StockLineDraft, AProductionDateGivesTheEndOfValidityByTheTerm) {
  const QDate typed(2030, 5, 5);
  struct Case {
    const char* name;
    int term;
    QDate produce;
    QVariant validity;
  } cases[] = {
      {"term 30", 30, QDate(2024, 1, 31), QDate(2024, 3, 1)},
      {"term 30 in March", 30, QDate(2024, 3, 1), QDate(2024, 3, 31)},
      {"term 0 leaves it", 0, QDate(2024, 1, 31), typed},
      {"an emptied date leaves it", 30, QDate(), typed},
  };
  for (const Case& c : cases) {
    TStockLineDraft draft(PickedBolt(1), 1, {0, c.term});
    draft.SetPeriodOfValidity(typed);
    draft.SetProduceDate(c.produce);
    EXPECT_EQ(draft.Confirm().periodOfValidity, c.validity) << c.name;
    EXPECT_EQ(draft.Confirm().produceDate, c.produce.isValid() ? QVariant(c.produce) : QVariant()) << c.name;
  }
  // A later production date overwrites an end of validity typed after the first one.
  TStockLineDraft draft(PickedBolt(1), 1, {0, 30});
  draft.SetProduceDate(QDate(2024, 1, 1));
  draft.SetPeriodOfValidity(typed);
  draft.SetProduceDate(QDate(2024, 2, 1));
  EXPECT_EQ(draft.Confirm().periodOfValidity, QVariant(QDate(2024, 3, 2)));
}

TEST(StockDetailRows, LinesHandedToAStoredBillKeepTheirDatesAndNoRoom) {
  TestDatabase db;
  StockFixture fx(db);
  const StockWorld w = BuildStockWorld(db, fx);
  const qint64 bill = fx.AddStockBill(sbkPurchase, "2024-03-01", {});
  // 多个仓库 in the header: each line keeps its own room (none here).
  db.Exec("UPDATE StockBill SET StorageID = -99 WHERE StockBillID = ?", {bill});
  TBillEditor open(StockSide(), db.Module()->Bills());
  open.Open(sbkPurchase, bill);
  TBillLine dated = PickedBolt(12.34567);
  dated.goodsId = static_cast<int>(w.bolt);
  dated.amount = 2;
  dated.produceDate = QDate(2024, 1, 31);
  dated.periodOfValidity = QDate(2024, 3, 1);
  dated.remark = "整箱";
  TBillLine bare = dated;
  bare.goodsId = static_cast<int>(w.noLot);
  bare.produceDate = QVariant();
  bare.periodOfValidity = QVariant();
  bare.remark.clear();
  open.AppendLines({dated, bare, dated});
  const auto rows = [&] {
    QSqlQuery q = db.Exec("SELECT StockBillID, GoodsID, IFNULL(StorageID, 'null'), Amount, UnitPrice, "
                          "IFNULL(ProduceDate, 'null'), IFNULL(PeriodOfValidity, 'null'), IFNULL(Remark, 'null') "
                          "FROM StockDetail WHERE StockBillID = ? ORDER BY DetailID",
                          {bill});
    QStringList all;
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < 8; ++i) row << q.value(i).toString();
      all << row.join('|');
    }
    return all;
  };
  const QString b = QString::number(bill), bolt = QString::number(w.bolt), noLot = QString::number(w.noLot);
  EXPECT_EQ(rows(), QStringList({b + "|" + bolt + "|null|2|12.3457|2024-01-31|2024-03-01|整箱",
                                 b + "|" + noLot + "|null|2|12.3457|null|null|null",
                                 b + "|" + bolt + "|null|2|12.3457|2024-01-31|2024-03-01|整箱"}));

  // The line editor's change reaches its row; emptied dates become NULL.
  open.SetCurrentLine(0);
  TBillLine lent;
  ASSERT_TRUE(open.LendCurrentLine(&lent));
  EXPECT_EQ(lent.produceDate, QVariant(QDate(2024, 1, 31)));
  lent.amount = 3;
  lent.produceDate = QVariant();
  lent.periodOfValidity = QDate(2025, 1, 1);
  open.ReturnLine(lent);
  EXPECT_EQ(rows().first(), b + "|" + bolt + "|null|3|12.3457|null|2025-01-01|整箱");
  lent.lineKey = 9999;
  EXPECT_THROW(open.ReturnLine(lent), VarloError);
}
