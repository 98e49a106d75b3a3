// The stock-out editor's formula picker and its discount drop-down, as the user drives them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "core/base/BillKinds.h"
#include "core/controls/MemoryGridModel.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/bills/FormulaList.h"
#include "gui/bills/RebatePanel.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/StyleEdit.h"
#include "gui/shell/Skin.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// 钢板 with 10 in room 1 at a sale price of 12.5, 螺栓 without lots; the formula 机架配方 needs 2.5
// 钢板 (not printed) and 1 螺栓 a set.
struct Scene {
  // Runs SignIn(1, 0) before the fixture adds any rows. The clock is a member, built before this
  // body runs, and stays at 2024-03-05 10:00 for every test that uses the scene.
  Scene() : clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0))) {
    TestDatabase::SignIn(1, 0);
    StockFixture fx(db);
    room = fx.AddRoom("一号库");
    steel = fx.AddGoods("钢板");
    bolt = fx.AddGoods("螺栓");
    db.Exec("UPDATE GoodsInfo SET SalePrice = 12.5 WHERE GoodsID = ?", {steel});
    fx.AddLot(steel, room, 10, 10, 8, "2024-03-01");
    db.Exec("INSERT INTO ProduceFormula (FormulaName, AddDate) VALUES ('机架配方', '2024-03-01')");
    // The new formula's id is read back as the largest FormulaID, because the insert above lets
    // the database choose it.
    formula = db.Scalar("SELECT MAX(FormulaID) FROM ProduceFormula").toInt();
    // The steel line needs 2.5 a set and has IsPrint 0, so the first test can check that the
    // unprinted flag reaches the bill line. The bolt line below has IsPrint 1 and no remark.
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Remark, IsPrint) VALUES (?, ?, 2.5, '下料', 0)",
            {formula, steel});
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, IsPrint) VALUES (?, ?, 1, 1)", {formula, bolt});
    // Only one customer is left, so the name "客户" typed in the editor matches exactly one row.
    db.Exec("DELETE FROM CustomerInfo");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '客户', 2, 1)");
  }
  TestDatabase db;
  FixedClock clock;
  TestIniFile ini;
  MessageRecorder messages;
  qint64 room = 0, steel = 0, bolt = 0;
  int formula = 0;
};

// "从配方中选择(&T)" with the number of sets; the picker's picture kept under the name.
void PickFormula(TFm_ShipmentBill& editor, int sets, const QString& picture = QString()) {
  // WithModal runs the first action and drives the modal picker with the second, and it reports
  // whether the picker appeared. The sets box must start at 1 within 1..100000. Triggering TBPrint
  // takes the formula with the chosen number of sets and must close the picker.
  bool opened = WithModal<TFm_FormulaList>([&] { editor.findChild<QPushButton*>("SpeedButton7")->click(); },
                                           [&](TFm_FormulaList& picker) {
                                             EXPECT_EQ(picker.SetsBox()->minimum(), 1);
                                             EXPECT_EQ(picker.SetsBox()->maximum(), 100000);
                                             EXPECT_EQ(picker.SetsBox()->value(), 1);
                                             picker.SetsBox()->setValue(sets);
                                             // A screenshot is kept only when a name is given.
                                             if (!picture.isEmpty()) KeepScreenshot(&picker, picture);
                                             picker.Formulas()->Command("TBPrint")->trigger();
                                             EXPECT_FALSE(picker.isVisible());
                                           });
  EXPECT_TRUE(opened);
}

QStringList Column(const MemoryGridModel* model, const char* field) {
  QStringList values;
  // Each row's field is read as text, so the tests compare display strings such as "7.5" and "0".
  for (int row = 0; row < model->rowCount(); ++row) values << model->Value(row, QString::fromLatin1(field)).toString();
  return values;
}

}  // namespace

// With 3 sets, steel gets 2.5 × 3 = 7.5 at its sale price 12.5, and the bolt gets 1 × 3 = 3 at
// price 0. Only steel has a lot, so only its line gets a room. The new bill keeps these lines in
// memory, and saving with the bolt's room empty is refused with no bill written.
TEST(FormulaPicker, MaterialsBecomeLinesOfANewBillAndTheBillWithoutARoomIsRefused) {
  SetupApplicationLook();
  Scene s;
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  EXPECT_TRUE(editor.findChild<QPushButton*>("SpeedButton7")->isEnabled());
  PickFormula(editor, 3, "formula_picker.png");
  EXPECT_EQ(Column(editor.LineModel(), "GoodsName"), (QStringList{"钢板", "螺栓"}));
  EXPECT_EQ(Column(editor.LineModel(), "Amount"), (QStringList{"7.5", "3"}));
  EXPECT_EQ(Column(editor.LineModel(), "UnitPrice"), (QStringList{"12.5", "0"}));
  EXPECT_EQ(Column(editor.LineModel(), "StorageName"), (QStringList{"一号库", ""}));
  // The steel line keeps the formula's IsPrint of 0.
  EXPECT_EQ(editor.Bill().Lines()[0].isPrint.toInt(), 0);
  EXPECT_EQ(s.db.Count("ShipmentDetail"), 0);
  editor.findChild<TKtEdit*>("DBEdt_CustomerName")->SetText("客户");
  editor.findChild<QPushButton*>("SB_Save")->click();
  EXPECT_EQ(s.messages.Texts(), QStringList{"有商品没有选择出货仓库,请选择!"});
  EXPECT_EQ(s.db.Count("ShipmentBill"), 0);
}

TEST(FormulaPicker, AMaterialWithoutStockTakesItsRoomInTheLineDialogAndPostsLikeASaleFromEmptyStock) {
  QString fromFormula;
  {
    Scene s;
    TFm_ShipmentBill editor(shkSale, 0);
    editor.show();
    PickFormula(editor, 3);
    editor.findChild<TKtEdit*>("DBEdt_CustomerName")->SetText("客户");
    editor.findChild<QPushButton*>("SB_Save")->click();
    EXPECT_EQ(s.messages.Texts(), QStringList{"有商品没有选择出货仓库,请选择!"});
    // The line without a room is the current one; its line dialog offers the rooms.
    const int current = editor.LineGrid()->CurrentRecord();
    ASSERT_GE(current, 0);
    EXPECT_EQ(editor.LineModel()->Value(current, "GoodsID").toLongLong(), s.bolt);
    const bool opened = WithModal<TFm_ConfirmSaleSelGoods>(
        [&] { editor.findChild<QPushButton*>("SpeedButton5")->click(); },
        [&](TFm_ConfirmSaleSelGoods& dialog) {
          auto* rooms = dialog.findChild<QComboBox*>("Cbx_Storage");
          ASSERT_NE(rooms, nullptr);
          EXPECT_TRUE(rooms->isVisible());
          // The dialog must offer exactly one room, and the bolt's stock there must show as 0.
          ASSERT_EQ(rooms->count(), 1);
          EXPECT_EQ(rooms->itemText(0), "一号库");
          rooms->setCurrentIndex(0);
          EXPECT_EQ(dialog.findChild<TStyleEdit*>("Edt_Stock")->text(), "0");
          KeepScreenshot(&dialog, "formula_line_room.png");
          int asked = 0;
          // The ask hook counts its calls and answers 1. Exactly one question is expected, because
          // 3 is more than the stock of 0.
          dialog.SetAsk([&] { return ++asked, 1; });  // 3 above a stock of 0: "是(&Y)"
          dialog.findChild<QPushButton*>("BitBtn1")->click();
          EXPECT_EQ(asked, 1);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(Column(editor.LineModel(), "StorageName"), (QStringList{"一号库", "一号库"}));
    s.messages.Clear();
    editor.findChild<QPushButton*>("SB_Save")->click();
    EXPECT_EQ(s.messages.Texts(), QStringList{"保存成功"});
    s.messages.Clear();
    editor.findChild<QPushButton*>("SB_Depos")->click();
    EXPECT_EQ(s.messages.Texts(), (QStringList{"您确信出库吗?", "出库成功"}));
    // Each GoodsStockDetail row of the bolt becomes "room:amount:retain:price", with "-" for a
    // null price, joined by spaces. The GoodsStock total follows after " / ".
    fromFormula = s.db.Scalar("SELECT GROUP_CONCAT(StorageID || ':' || Amount || ':' || RetainAmount || ':' || "
                              "IFNULL(Price, '-'), ' ') FROM GoodsStockDetail WHERE GoodsID = ?",
                              {s.bolt})
                      .toString() +
                  " / " + s.db.Scalar("SELECT Amount FROM GoodsStock WHERE GoodsID = ?", {s.bolt}).toString();
  }
  // The same 3 bolts sold from empty stock by a plain line.
  Scene s;
  StockFixture fx(s.db);
  // The same 3 bolts from the same room at price 0 go on a plain sale line, and the bill is posted
  // straight through the bill service rather than the editor.
  const qint64 sale = fx.AddShipmentBill(shkSale, "2024-03-05", {{s.bolt, s.room, 3, 0}});
  ASSERT_NO_THROW(s.db.Module()->Bills()->PostStockOut(sale));
  const QString fromSale = s.db.Scalar("SELECT GROUP_CONCAT(StorageID || ':' || Amount || ':' || RetainAmount || ':' || "
                                       "IFNULL(Price, '-'), ' ') FROM GoodsStockDetail WHERE GoodsID = ?",
                                       {s.bolt})
                               .toString() +
                           " / " + s.db.Scalar("SELECT Amount FROM GoodsStock WHERE GoodsID = ?", {s.bolt}).toString();
  EXPECT_EQ(fromFormula, fromSale);
  // The first stock row must show an amount of 0.0 and a retained amount of -3.0, which is the 3
  // bolts sold beyond empty stock.
  EXPECT_TRUE(fromFormula.startsWith(QStringLiteral("%1:0.0:-3.0:").arg(s.room))) << fromFormula.toStdString();
}

// The stored bill already holds 1 steel, and 2 sets add 5 steel and 2 bolts. Because the bill is
// stored, both new lines must already be in ShipmentDetail after the pick. The IsPrint IS NOT NULL
// filter leaves only those two rows: 5.0 in the room with IsPrint 0, and 2.0 with no room and
// IsPrint 1.
TEST(FormulaPicker, InAStoredBillTheLinesAreWrittenAtOnce) {
  Scene s;
  StockFixture fx(s.db);
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-05", {{s.steel, s.room, 1, 12.5}});
  TFm_ShipmentBill editor(shkSale, int(bill));
  editor.show();
  PickFormula(editor, 2);
  EXPECT_EQ(Column(editor.LineModel(), "Amount"), (QStringList{"1", "5", "2"}));
  EXPECT_EQ(s.db.Scalar("SELECT GROUP_CONCAT(Amount || ':' || IFNULL(StorageID, '-') || ':' || IsPrint, ' ') FROM "
                        "(SELECT * FROM ShipmentDetail WHERE ShipmentBillID = ? AND IsPrint IS NOT NULL ORDER BY DetailID)",
                        {bill})
                .toString(),
            QString("5.0:%1:0 2.0:-:1").arg(s.room));
}

// With no formulas at all, the picker still opens and closes on TBPrint, and the bill gets no
// line.
TEST(FormulaPicker, AnEmptyListClosesThePickerAddingNothing) {
  Scene s;
  s.db.Exec("DELETE FROM ProduceFormula");
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  PickFormula(editor, 1);
  EXPECT_EQ(editor.LineModel()->rowCount(), 0);
}

TEST(RebateDropDown, SetsTheDiscountAndTheAmountDueOfTheBill) {
  SetupApplicationLook();
  Scene s;
  TFm_ShipmentBill editor(shkSale, 0);
  // The editor is sized and must be exposed on screen before the drop-down is clicked and
  // screenshots are taken.
  editor.resize(1000, 680);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  TBillEditLine line;
  line.goodsId = int(s.steel);
  line.storageId = int(s.room);
  line.amount = 16;
  line.unitPrice = 12.5;
  // The line is appended to the bill model directly, and ShowBill refreshes the boxes. 16 × 12.5
  // gives 200 due.
  editor.Bill().AppendEditLines({line});
  editor.ShowBill();
  auto* due = editor.findChild<TStyleEdit*>("DBEdt_ShouldReceive");
  EXPECT_EQ(due->text().toDouble(), 200);

  editor.findChild<QToolButton*>("Btn_RebateDrop")->click();
  TRebatePanel* panel = editor.RebatePanel();
  ASSERT_TRUE(panel->isVisible());
  // The panel opens with a discount of 100.00 (no discount) and the amount before and after as
  // 200.00.
  EXPECT_EQ(panel->RebateEdit()->text(), "100.00");
  EXPECT_EQ(panel->OriginalEdit()->text(), "200.00");
  EXPECT_EQ(panel->ReceiveEdit()->text(), "200.00");

  panel->RebateEdit()->selectAll();
  QTest::keyClicks(panel->RebateEdit(), "90");
  // RebateLeft stands for leaving the discount box. A discount of 90 on 200 gives 180, and the
  // header's Rebate field holds 90.
  panel->RebateLeft();
  EXPECT_EQ(panel->ReceiveEdit()->text(), "180.00");
  EXPECT_EQ(due->text().toDouble(), 180);
  EXPECT_DOUBLE_EQ(editor.Bill().Header().Value("Rebate").toDouble(), 90);
  panel->findChild<QToolButton*>("SE_RebateUp")->click();
  // The up arrow steps the discount by 1 to 91, so the amount due becomes 200 × 0.91 = 182.
  EXPECT_EQ(panel->RebateEdit()->text(), "91");
  EXPECT_EQ(due->text().toDouble(), 182);
  KeepScreenshot(panel, "rebate_drop_down.png");
  KeepScreenshot(&editor, "rebate_editor.png");

  panel->ReceiveEdit()->selectAll();
  QTest::keyClicks(panel->ReceiveEdit(), "150");
  // Going the other way, 150 received out of 200 sets the discount to 75.00.
  panel->ReceiveLeft();
  EXPECT_EQ(panel->RebateEdit()->text(), "75.00");
  EXPECT_DOUBLE_EQ(editor.Bill().Header().Value("Rebate").toDouble(), 75);

  // Not a number: a message, the amounts as they were.
  panel->RebateEdit()->selectAll();
  // The text is inserted without typing, so the modified flag is set by hand, as typing would set
  // it.
  panel->RebateEdit()->insert("9x");
  panel->RebateEdit()->setModified(true);
  s.messages.Clear();
  panel->RebateLeft();
  EXPECT_EQ(s.messages.Texts().size(), 1);
  EXPECT_EQ(due->text().toDouble(), 150);
  panel->findChild<QPushButton*>("BtnCancel")->click();
  EXPECT_FALSE(panel->isVisible());

  // 应收 typed by hand: the discount follows when the box is left.
  due->setFocus();
  due->selectAll();
  QTest::keyClicks(due, "100");
  editor.findChild<TStyleEdit*>("DBEdt_RealReceive")->setFocus();
  // Typing 100 into the amount due and moving the focus away sets the discount to 100 / 200 = 50.
  EXPECT_DOUBLE_EQ(editor.Bill().Header().Value("Rebate").toDouble(), 50);
}
