// The stock-out line dialog and the over-stock question as the user drives them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "core/base/IniKeys.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/bills/PriceRules.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// A goods sold by the box (基本单位 "箱") or by the piece (12 a box), with 2 boxes in its room and
// a posted sale to "老客户" at 11.5 a box.
struct BoxGoods {
  // The fixture's helpers build the goods, the room and the lot. The unit rows 1 and 2 are
  // inserted by hand so the goods can point at them as base unit and sub unit.
  explicit BoxGoods(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '箱'), (2, '个')");
    goods = fx.AddGoods("矿泉水");
    room = fx.AddRoom("一号库");
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, HasSubUnit = 1, SubUnitID = 2, SubUnitRate = 12, SalePrice = 12, "
            "SalePrice2 = 13, Spec = '550ml' WHERE GoodsID = ?",
            {goods});
    fx.AddLot(goods, room, 2, 2, 8, "2024-01-01");
    // This posted sale at 11.5 a box is the price the last-price tip offers later. Its customer
    // name is set afterwards on every ShipmentBill row, and there is only this one.
    const qint64 sold = fx.AddShipmentBill(shkSale, "2024-02-01", {{goods, room, 1, 11.5}});
    fx.MarkShipmentBillPosted(sold);
    db.Exec("UPDATE ShipmentBill SET CustomerName = '老客户'");
  }

  // A one-box draft at 12 in the goods' room, carrying both unit names and the rate 12 so the
  // dialog can switch between boxes and pieces.
  TBillLine Line() const {
    TBillLine line;
    line.goodsId = static_cast<int>(goods);
    line.goodsName = "矿泉水";
    line.spec = "550ml";
    line.goodsUnitName = "箱";
    line.subUnitName = "个";
    line.subUnitRate = 12;
    line.storageId = static_cast<int>(room);
    line.amount = 1;
    line.unitPrice = 12;
    return line;
  }

  qint64 goods = 0;
  qint64 room = 0;
};

// A missing child only records a non-fatal failure tagged with its name and returns null, so the
// test goes on.
template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Selecting everything first makes the typed keys replace the box's text instead of appending to
// it.
void Type(QWidget* parent, const char* name, const QString& text) {
  auto* box = Child<TStyleEdit>(parent, name);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

void Click(QWidget* parent, const char* name) { Child<QPushButton>(parent, name)->click(); }

}  // namespace

// The goods are sold by the box at 12 with 2 boxes in stock. Typing 24 pieces at 12 pieces a box
// makes exactly 2 boxes, which is not more than the stock, so no over-stock question may come up.
// The line is committed back in boxes: amount 2 at 12.
TEST(ConfirmSaleSelGoods, PiecesBecomeBoxesWithoutAQuestionWhenTheBoxesAreInStock) {
  TestDatabase db;
  MessageRecorder messages;
  TestIniFile ini;
  BoxGoods box(db);
  IniWrite(IniKeys::OverStockAmountAlert, "0");
  IniWrite(IniKeys::ShipmentAmount, "1");
  std::optional<TBillLine> committed;
  TFm_ConfirmSaleSelGoods dialog(TSaleLineDraft::Load(box.Line(), true, 1, "老客户"), 1,
                                 [&](const TBillLine& line) { committed = line; });
  int asked = 0;
  dialog.SetAsk([&] { return ++asked, -1; });
  dialog.show();
  EXPECT_EQ(Child<TStyleEdit>(&dialog, "Edt_Stock")->text(), "2");
  auto* unit = Child<QComboBox>(&dialog, "Cbx_Unit");
  ASSERT_TRUE(unit->isEnabled());
  // Index 1 is the piece. The per-box price 12 is shown per piece as 12 / 12 = 1.
  unit->setCurrentIndex(1);
  EXPECT_EQ(Child<TStyleEdit>(&dialog, "DBEdt_UnitPrice")->text(), "1");
  Type(&dialog, "DBEdt_Amount", "24");
  // BitBtn1 is the OK button that commits the line and accepts the dialog.
  Click(&dialog, "BitBtn1");
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(committed);
  EXPECT_DOUBLE_EQ(committed->amount, 2);
  EXPECT_DOUBLE_EQ(committed->unitPrice, 12);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// One ini file serves all four steps, so the tick written in the third step is still there in the
// fourth. Each step opens a fresh dialog and asks for 3 boxes against a stock of 2.
TEST(ConfirmSaleSelGoods, TheQuestionAsksOnceThenRemembersItsTick) {
  TestDatabase db;
  MessageRecorder messages;
  TestIniFile ini;
  BoxGoods box(db);
  IniWrite(IniKeys::OverStockAmountAlert, "0");
  IniWrite(IniKeys::ShipmentAmount, "0");
  struct Step {
    bool tick;
    const char* button;  // what the question is answered with; null: it must not be asked
    bool accepted;
  };
  const Step steps[] = {{false, "BitBtn2", false},  // "否": the dialog stays, nothing committed
                        {false, "BitBtn1", true},   // "是" without the tick: asks next time again
                        {true, "BitBtn1", true},    // "是" with the tick writes "1"
                        {false, nullptr, true}};    // not asked any more
  for (const Step& step : steps) {
    int commits = 0;
    TFm_ConfirmSaleSelGoods dialog(TSaleLineDraft::Load(box.Line(), true, 1, "老客户"), 1,
                                   [&](const TBillLine&) { ++commits; });
    dialog.show();
    Type(&dialog, "DBEdt_Amount", "3");
    // Called directly so the warning label is refreshed before the OK click.
    dialog.CheckAmount();
    EXPECT_EQ(Child<QLabel>(&dialog, "Lbl_Warning")->text(), "出库数量大于了库存数量");
    bool asked = false;
    if (step.button) {
      // The handler runs when the question's modal window appears. It checks the window's name and
      // text, sets the tick and answers with the step's button.
      WhenModalShown([&](QWidget* modal) {
        asked = modal->objectName() == "Fm_OverStockAmountAlert";
        EXPECT_EQ(Child<QLabel>(modal, "Label1")->text(), "出库数量大于了库存数量,是否继续出库?");
        Child<QCheckBox>(modal, "CheckBox1")->setChecked(step.tick);
        Click(modal, step.button);
      });
    } else {
      // In the last step no modal is expected, so the question is replaced by a recorder that
      // would only flag a call.
      dialog.SetAsk([&] { return asked = true, -1; });
    }
    Click(&dialog, "BitBtn1");
    EXPECT_EQ(asked, step.button != nullptr);
    EXPECT_EQ(commits, step.accepted ? 1 : 0);
    // Answering "否" leaves the dialog rejected with no commit.
    EXPECT_EQ(dialog.result(), step.accepted ? QDialog::Accepted : QDialog::Rejected);
    if (step.tick) {
      EXPECT_EQ(IniRead(IniKeys::OverStockAmountAlert), "1");
    }
  }
}

// At 100 a box, one step up gives 100 × 1.01 = 101 and shows the original price in both tooltips.
// One step down returns to 100 and restores the buttons' own hint.
TEST(ConfirmSaleSelGoods, PriceStepsMenuAndLastPrice) {
  TestDatabase db;
  MessageRecorder messages;
  BoxGoods box(db);
  db.Exec("UPDATE GoodsInfo SET SalePrice = 100 WHERE GoodsID = ?", {box.goods});
  TBillLine line = box.Line();
  line.unitPrice = 100;
  TFm_ConfirmSaleSelGoods dialog(TSaleLineDraft::Load(line, true, 1, "老客户"), 1, {});
  dialog.show();
  auto* price = Child<TStyleEdit>(&dialog, "DBEdt_UnitPrice");
  auto* up = Child<QToolButton>(&dialog, "UpDown1Up");
  EXPECT_EQ(up->toolTip(), "调整价格,在本身售价基础上上调1%或下调1%");
  up->click();
  EXPECT_EQ(price->text(), "101");
  EXPECT_EQ(price->toolTip(), "商品原价:100.00,价格已上调:1%");
  EXPECT_EQ(up->toolTip(), "商品原价:100.00,价格已上调:1%");
  Child<QToolButton>(&dialog, "UpDown1Down")->click();
  EXPECT_EQ(price->text(), "100");
  EXPECT_EQ(price->toolTip(), "");
  EXPECT_EQ(up->toolTip(), "调整价格,在本身售价基础上上调1%或下调1%");

  // The menu's rules are prices per base unit, shown in the unit chosen.
  EXPECT_EQ(dialog.PriceMenu()->actions().size(), 8);
  // In pieces, the menu's second rule shows 1.0833, which matches the second sale price 13 over 12
  // pieces (1.08333…) to four places.
  Child<QComboBox>(&dialog, "Cbx_Unit")->setCurrentIndex(1);
  dialog.PriceMenu()->findChild<QAction*>("N_PriceRule2")->trigger();
  EXPECT_EQ(price->text(), "1.0833");
  auto* tip = Child<QLabel>(&dialog, "Lbl_LastPrice");
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), "上次卖给此客户的价格是：11.5,双击使用此价格");
  // Back in boxes before the double-click, so the last price 11.5 per box lands unchanged in the
  // price box.
  Child<QComboBox>(&dialog, "Cbx_Unit")->setCurrentIndex(0);
  QTest::mouseDClick(tip, Qt::LeftButton);
  EXPECT_EQ(price->text(), "11.5");
  KeepScreenshot(&dialog, "ConfirmSaleSelGoods.png");

  // Another customer has no last price: no tip.
  TFm_ConfirmSaleSelGoods other(TSaleLineDraft::Load(line, true, 1, "新客户"), 2, {});
  other.show();
  EXPECT_FALSE(Child<QLabel>(&other, "Lbl_LastPrice")->isVisible());
  EXPECT_LT(other.height(), dialog.height());
}

// The same bill line is edited twice, first cancelled and then confirmed. The stored amount and
// remark change only after the confirmed pass: 1 and "" after "BitBtn2", 1.5 and "改过" after
// "BitBtn1".
TEST(ConfirmSaleSelGoods, TheEditorsCurrentLineIsBorrowedAndWrittenBackOnlyOnOk) {
  TestDatabase db;
  MessageRecorder messages;
  BoxGoods box(db);
  StockFixture fx(db);
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-01", {{box.goods, box.room, 1, 12}});
  const int detail = db.Scalar("SELECT DetailID FROM ShipmentDetail WHERE ShipmentBillID = ?", {bill}).toInt();
  TBillEditor open(ShipmentSide(), db.Module()->Bills());
  open.Open(shkSale, bill);
  open.SetCurrentLine(0);
  for (const bool ok : {false, true}) {
    WhenModalShown([&](QWidget* modal) {
      // A line of the bill offers no unit choice.
      EXPECT_FALSE(Child<QComboBox>(modal, "Cbx_Unit")->isEnabled());
      Type(modal, "DBEdt_Amount", "1.5");
      Child<TMemoEdit>(modal, "DBMemo_Remark")->SetText("改过");
      Click(modal, ok ? "BitBtn1" : "BitBtn2");
    });
    ShowConfirmSaleSelGoods(open);
    EXPECT_DOUBLE_EQ(db.Scalar("SELECT Amount FROM ShipmentDetail WHERE DetailID = ?", {detail}).toDouble(), ok ? 1.5 : 1);
    EXPECT_EQ(db.Scalar("SELECT Remark FROM ShipmentDetail WHERE DetailID = ?", {detail}).toString(), ok ? "改过" : "");
  }
  // No line: nothing opens.
  open.DeleteLine(0);
  ShowConfirmSaleSelGoods(open);
}
