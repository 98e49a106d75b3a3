// The stock-in goods picker as the user drives it: listing, picking through the line dialog with
// its unit and dates, goods made on the spot, handing the lines to the open bill; and the line
// editor of a line already on the bill.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "core/base/Common.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/PriceRules.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/bills/ConfirmSelGoods.h"
#include "gui/bills/SelectGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Type 1 ("五金"): bolts by the box of 12 with a term of 30 days and lots in two rooms (one
// negative), washers without any lot, a voided goods.
struct StockWorld {
  // Each goods is made through the fixture, then edited in place by SQL. The bolt's lots hold 10
  // and -3 in room 1 and 2.5 in room 2 as their second quantity, so its stock over both rooms is
  // 10 - 3 + 2.5 = 9.5. The washer gets no lot, so its stock is 0.
  explicit StockWorld(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '五金', 0, 1)");
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '箱'), (2, '个')");
    room1 = fx.AddRoom("一号库");
    room2 = fx.AddRoom("二号库");
    bolt = fx.AddGoods("螺栓");
    washer = fx.AddGoods("垫片");
    voided = fx.AddGoods("旧螺栓");
    // No WHERE clause, so every goods made here, the voided one included, gets type 1, the unit 箱
    // and a stock price of 3.5.
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, StockPrice = 3.5, Spec = 'M8', Model = 'A'");
    db.Exec("UPDATE GoodsInfo SET HasSubUnit = 1, SubUnitID = 2, SubUnitRate = 12, KeepQualityTerm = 30 "
            "WHERE GoodsID = ?",
            {bolt});
    db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {voided});
    fx.AddLot(bolt, room1, 10, 10, 5, "2024-01-01");
    // The -3 lot is what makes the bolt's total 9.5 rather than 12.5, so the dialogs' stock shows
    // that a negative lot is counted.
    fx.AddLot(bolt, room1, 0, -3, 0, "2024-01-02", 0);
    fx.AddLot(bolt, room2, 4, 2.5, 4, "2024-01-01");
  }
  qint64 room1 = 0, room2 = 0, bolt = 0, washer = 0, voided = 0;
};

// A missing child is a non-fatal failure that names the object, and nullptr comes back to the
// caller.
template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Selecting all first makes the typed text replace what the box holds instead of being appended to
// it. Focus is left where it is.
void TypeInto(QLineEdit* box, const QString& text) {
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Gives -1 after recording a failure when the goods is not in the picker's list.
int RowOf(TFm_SelectGoods& picker, qint64 goods) {
  const GridDataModel* model = picker.GoodsGrid()->Model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->Value(r, "GoodsID").toLongLong() == goods) return r;
  ADD_FAILURE() << "not listed: " << goods;
  return -1;
}

QStringList ListedNames(TFm_SelectGoods& picker) {
  QStringList names;
  const GridDataModel* model = picker.GoodsGrid()->Model();
  for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, "GoodsName").toString();
  return names;
}

// Picks the goods of the listed row; the line dialog is answered by the action.
void Pick(TFm_SelectGoods& picker, qint64 goods, std::function<void(QWidget*)> answer) {
  // The handler is registered before PickCurrent so that it is already in place when the line
  // dialog appears. `opened` also checks the object name, so some other modal dialog is not taken
  // for the line dialog.
  picker.GoodsGrid()->SetCurrentRecord(RowOf(picker, goods));
  bool opened = false;
  WhenModalShown([&](QWidget* dialog) {
    opened = dialog->objectName() == "Fm_ConfirmSelGoods";
    answer(dialog);
  });
  picker.PickCurrent();
  EXPECT_TRUE(opened);
}

// A fresh set with the world and a stock-in bill open in its editor: new, or the stored bill with
// 多个仓库 in its header, so each line keeps its own room.
struct PickerScene {
  // Members are built in declaration order: db, then world(db), then bill and open, which both use
  // db. db must therefore stay declared first. The stored bill starts with no lines.
  explicit PickerScene(TBillEditMode mode, int kind = sbkPurchase)
      : world(db), bill(StockFixture(db).AddStockBill(kind, "2024-03-01", {})), open(StockSide(), db.Module()->Bills()) {
    db.Exec("UPDATE StockBill SET StorageID = -99 WHERE StockBillID = ?", {bill});
    // Add leaves the stored bill unused and starts a new one in memory. Edit opens the stored
    // bill, and the tests then find picked lines as StockDetail rows.
    if (mode == TBillEditMode::Add)
      open.StartNew(kind);
    else
      open.Open(kind, bill);
  }
  TestDatabase db;
  MessageRecorder messages;
  StockWorld world;
  qint64 bill;
  TBillEditor open;
};

QStringList StockDetailRows(const TestDatabase& db) {
  // IFNULL turns absent values into the text 'null', so a row compares as one '|'-joined string of
  // its seven columns. Rows come in the order they were inserted.
  QSqlQuery q = db.Exec("SELECT GoodsID, IFNULL(StorageID, 'null'), Amount, UnitPrice, IFNULL(ProduceDate, 'null'), "
                        "IFNULL(PeriodOfValidity, 'null'), IFNULL(Remark, 'null') FROM StockDetail ORDER BY DetailID");
  QStringList rows;
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < 7; ++i) row << q.value(i).toString();
    rows << row.join('|');
  }
  return rows;
}

}  // namespace

TEST(SelectGoods, PickedLinesReachTheBillInTheBaseUnitWithTheirDates) {
  // Both modes run the same picks. Add is checked on the editor's lines in memory, Edit on the
  // rows written to StockDetail.
  for (const TBillEditMode mode : {TBillEditMode::Add, TBillEditMode::Edit}) {
    PickerScene scene(mode);
    auto& [db, messages, w, bill, open] = scene;
    TFm_SelectGoods picker(open);
    picker.show();
    // Nothing is listed until a goods type is chosen in the tree.
    EXPECT_TRUE(ListedNames(picker).isEmpty());
    ASSERT_TRUE(picker.TypeTree()->Select(1));
    // Valid goods only, the one without any lot too.
    EXPECT_EQ(ListedNames(picker), QStringList({"螺栓", "垫片"}));

    // 24 pieces at 1.00 in boxes of 12; the production date gives the end of validity.
    Pick(picker, w.bolt, [&](QWidget* dialog) {
      EXPECT_EQ(Child<TStyleEdit>(dialog, "Edt_Stock")->text(), "9.5");
      EXPECT_EQ(Child<TStyleEdit>(dialog, "DBEdt_Price")->text(), "3.5");
      auto* unit = Child<QComboBox>(dialog, "Cbx_Unit");
      EXPECT_TRUE(unit->isEnabled());
      // Index 1 switches to the second unit, so the price 1 and the amount 24 typed next are per
      // piece. They reach the bill in boxes: 24 / 12 = 2 boxes at 1 × 12 = 12.
      unit->setCurrentIndex(1);
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Price"), "1");
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Amount"), "24");
      auto* produce = Child<TMyDBDateTimeEdit>(dialog, "DBDate_ProduceDate");
      produce->setFocus();
      produce->setCursorPosition(0);
      // Seven digits leave the production date incomplete. The eighth digit completes 2024-01-31,
      // and that date plus the bolt's 30-day term gives 2024-03-01, since February 2024 has 29
      // days.
      QTest::keyClicks(produce, "2024013");  // half typed: nothing yet
      EXPECT_TRUE(Child<TMyDBDateTimeEdit>(dialog, "DBDate_PeriodOfValidity")->IsEmpty());
      QTest::keyClicks(produce, "1");
      EXPECT_EQ(Child<TMyDBDateTimeEdit>(dialog, "DBDate_PeriodOfValidity")->Date(), QDate(2024, 3, 1));
      Child<TMemoEdit>(dialog, "DBMemo_Remark")->SetText("整箱");
      KeepScreenshot(dialog, "ConfirmSelGoods.png");
      Child<QPushButton>(dialog, "BitBtn1")->click();
    });
    // The same goods twice is two lines; a goods without a unit choice; a cancelled pick leaves none.
    Pick(picker, w.washer, [](QWidget* dialog) {
      // The washer has no sub unit, so its unit combo is disabled. It has no lots, so its stock is
      // 0.
      EXPECT_FALSE(Child<QComboBox>(dialog, "Cbx_Unit")->isEnabled());
      EXPECT_EQ(Child<TStyleEdit>(dialog, "Edt_Stock")->text(), "0");
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Amount"), "3");
      Child<QPushButton>(dialog, "BitBtn1")->click();
    });
    // The cancelled pick adds nothing. The accepted one that follows keeps the defaults, which
    // gives 1 box at the stock price 3.5.
    Pick(picker, w.bolt, [](QWidget* dialog) { Child<QPushButton>(dialog, "BitBtn2")->click(); });
    Pick(picker, w.bolt, [](QWidget* dialog) { Child<QPushButton>(dialog, "BitBtn1")->click(); });
    ASSERT_EQ(picker.Picked().size(), 3);
    // The picked list already holds the converted per-box price 12, not the typed per-piece 1.
    EXPECT_EQ(picker.PickedModel()->Value(0, "Price").toDouble(), 12);
    KeepScreenshot(&picker, "SelectGoods.png");

    // BitBtn1 hands the three picked lines to the open bill and accepts the picker.
    picker.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("\n").toStdString();
    const QString bolt = QString::number(w.bolt), washer = QString::number(w.washer);
    if (mode == TBillEditMode::Add) {
      ASSERT_EQ(open.LineCount(), 3);
      const TBillLine& first = open.Lines()[0];
      EXPECT_EQ(first.goodsName, "螺栓");
      EXPECT_EQ(first.spec, "M8");
      EXPECT_EQ(first.goodsUnitName, "箱");
      EXPECT_DOUBLE_EQ(first.amount, 2);
      EXPECT_DOUBLE_EQ(first.unitPrice, 12);
      EXPECT_EQ(first.produceDate, QVariant(QDate(2024, 1, 31)));
      EXPECT_EQ(first.periodOfValidity, QVariant(QDate(2024, 3, 1)));
      EXPECT_EQ(first.remark, "整箱");
      // The picked line carries no room of its own. In Edit mode the rows below have a null
      // StorageID.
      EXPECT_EQ(first.storageId, 0);
      EXPECT_FALSE(open.Lines()[1].produceDate.isValid());
      EXPECT_DOUBLE_EQ(open.Lines()[2].unitPrice, 3.5);
    } else {
      EXPECT_EQ(StockDetailRows(db), QStringList({bolt + "|null|2|12|2024-01-31|2024-03-01|整箱",
                                                  washer + "|null|3|3.5|null|null|null",
                                                  bolt + "|null|1|3.5|null|null|null"}));
    }
  }
}

TEST(SelectGoods, APickedLineOpenedAgainOffersTheUnitAndCancelKeepsIt) {
  PickerScene scene(TBillEditMode::Edit);
  auto& [db, messages, w, bill, open] = scene;
  TFm_SelectGoods picker(open);
  picker.show();
  // Clicked while nothing is picked, and no modal handler is armed for it.
  picker.findChild<QPushButton*>("Btn_Edit")->click();  // nothing on an empty list
  picker.TypeTree()->Select(1);
  Pick(picker, w.bolt, [](QWidget* dialog) { Child<QPushButton>(dialog, "BitBtn1")->click(); });
  picker.PickedGrid()->SetCurrentRecord(0);
  WhenModalShown([](QWidget* dialog) {
    auto* unit = Child<QComboBox>(dialog, "Cbx_Unit");
    EXPECT_TRUE(unit->isEnabled());
    unit->setCurrentIndex(1);
    // Switching the picked bolt to pieces divides its box price: 3.5 / 12 rounded to four places
    // gives 0.2917.
    EXPECT_EQ(Child<TStyleEdit>(dialog, "DBEdt_Price")->text(), PlainNumberText(RoundTo(3.5 / 12, 4)));
    TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Amount"), "6");
    Child<QPushButton>(dialog, "BitBtn1")->click();
  });
  picker.EditPicked();
  // Six pieces are stored as 6 / 12 = 0.5 box, and the price goes back to 3.5 per box.
  EXPECT_DOUBLE_EQ(picker.Picked()[0].line.amount, 0.5);
  EXPECT_DOUBLE_EQ(picker.Picked()[0].line.unitPrice, 3.5);
  picker.findChild<QPushButton*>("Btn_Delete")->click();
  EXPECT_TRUE(picker.Picked().isEmpty());
  // BitBtn2 closes the picker without handing anything over, so even the stored bill gets no
  // StockDetail row.
  picker.findChild<QPushButton*>("BitBtn2")->click();
  EXPECT_EQ(open.LineCount(), 0);
  EXPECT_EQ(db.Count("StockDetail"), 0);
}

TEST(SelectGoods, GoodsMadeOnTheSpotAreListedButNotPicked) {
  PickerScene scene(TBillEditMode::Add);
  auto& [db, messages, w, bill, open] = scene;
  ShowRegistryScope registry;
  QList<int> added, copied;
  // The registered procedures record the id they were called with and insert the goods directly.
  // This lets the test see what the picker lists afterwards.
  RegisterShowProcedure(QuickAddGoodsProcedure, [&](int typeId) {
    added << typeId;
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) VALUES ('新商品', ?, 1)", {typeId});
  });
  RegisterShowProcedure(QuickCopyGoodsProcedure, [&](int goodsId) {
    copied << goodsId;
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) "
            "SELECT GoodsName || '副本', GoodsTypeID, 1 FROM GoodsInfo WHERE GoodsID = ?",
            {goodsId});
  });
  {
    // Without any goods type there is nothing to add under.
    db.Exec("DELETE FROM GoodsType");
    TFm_SelectGoods picker(open);
    picker.findChild<QPushButton*>("Btn_AddGoods")->click();
    EXPECT_EQ(messages.Texts(), QStringList({"请先到商品管理处添加商品分类!"}));
    picker.findChild<QPushButton*>("Btn_CopyGoods")->click();  // nothing listed: nothing copied
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(copied.isEmpty());
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '五金', 0, 1)");
  }
  messages.Clear();
  // A new picker is built once type 1 exists again.
  TFm_SelectGoods picker(open);
  picker.show();
  // No type chosen yet: the first one is meant, and it is listed.
  picker.findChild<QPushButton*>("Btn_AddGoods")->click();
  EXPECT_EQ(added, QList<int>({1}));
  EXPECT_EQ(ListedNames(picker), QStringList({"螺栓", "垫片", "新商品"}));
  picker.GoodsGrid()->SetCurrentRecord(RowOf(picker, w.washer));
  // Copy passes the goods of the current row, here the washer. The copy is only listed and is not
  // added to the picked lines.
  picker.findChild<QPushButton*>("Btn_CopyGoods")->click();
  EXPECT_EQ(copied, QList<int>({static_cast<int>(w.washer)}));
  EXPECT_EQ(ListedNames(picker), QStringList({"螺栓", "垫片", "新商品", "垫片副本"}));
  EXPECT_TRUE(picker.Picked().isEmpty());
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(SelectGoods, TheMakeButtonsWaitForTheirProcedures) {
  PickerScene scene(TBillEditMode::Add);
  ShowRegistryScope registry;
  // With the registry state emptied inside the scope, both make buttons are disabled when the
  // picker is built.
  ShowRegistry::Instance().RestoreState({});
  TFm_SelectGoods picker(scene.open);
  EXPECT_FALSE(picker.findChild<QPushButton*>("Btn_AddGoods")->isEnabled());
  EXPECT_FALSE(picker.findChild<QPushButton*>("Btn_CopyGoods")->isEnabled());
}

TEST(EditDepostingBillGoods, TheLineEditorChangesTheBillsLineAndNoMore) {
  for (const TBillEditMode mode : {TBillEditMode::Add, TBillEditMode::Edit}) {
    PickerScene scene(mode);
    auto& [db, messages, w, bill, open] = scene;
    // A hand-made line is appended and made current, since ShowEditDepostingBillGoods edits the
    // bill's current line.
    TBillLine line;
    line.goodsId = static_cast<int>(w.bolt);
    line.goodsName = "螺栓";
    line.goodsUnitName = "箱";
    line.amount = 2;
    line.unitPrice = 12;
    line.produceDate = QDate(2024, 1, 31);
    line.periodOfValidity = QDate(2024, 3, 1);
    open.AppendLines({line});
    open.SetCurrentLine(0);

    // Cancel changes nothing.
    WhenModalShown([](QWidget* dialog) {
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Amount"), "9");
      Child<QPushButton>(dialog, "BitBtn2")->click();
    });
    ShowEditDepostingBillGoods(open);
    // A new production date leaves the end of validity as typed.
    WhenModalShown([](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "进货单编辑");
      EXPECT_EQ(Child<TStyleEdit>(dialog, "Edt_Stock")->text(), "9.5");
      EXPECT_EQ(Child<TKtEdit>(dialog, "DBEdt_GoodsUnitName")->Text(), "箱");
      // This editor has no unit combo: the line keeps the unit it already has, shown as text.
      EXPECT_EQ(dialog->findChild<QComboBox*>(), nullptr);
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_UnitPrice"), "11.5");
      TypeInto(Child<TStyleEdit>(dialog, "DBEdt_Amount"), "3");
      // The validity is not recalculated from the new production date. 2024-02-10 plus 30 days
      // would be 2024-03-11, but 2024-03-01 stays.
      Child<TMyDBDateTimeEdit>(dialog, "DBDate_ProduceDate")->SetDate(QDate(2024, 2, 10));
      Child<TMemoEdit>(dialog, "DBMemo_Remark")->SetText("改");
      KeepScreenshot(dialog, "EditDepostingBillGoods.png");
      Child<QPushButton>(dialog, "BitBtn1")->click();
    });
    ShowEditDepostingBillGoods(open);
    if (mode == TBillEditMode::Add) {
      ASSERT_EQ(open.LineCount(), 1);
      EXPECT_DOUBLE_EQ(open.Lines()[0].amount, 3);
      EXPECT_DOUBLE_EQ(open.Lines()[0].unitPrice, 11.5);
      EXPECT_EQ(open.Lines()[0].produceDate, QVariant(QDate(2024, 2, 10)));
      EXPECT_EQ(open.Lines()[0].periodOfValidity, QVariant(QDate(2024, 3, 1)));
      EXPECT_EQ(open.Lines()[0].remark, "改");
    } else {
      // In Edit mode the change lands on the line's single StockDetail row, with no row added.
      EXPECT_EQ(StockDetailRows(db),
                QStringList({QString::number(w.bolt) + "|null|3|11.5|2024-02-10|2024-03-01|改"}));
    }
    EXPECT_TRUE(messages.Texts().isEmpty());
  }
}
