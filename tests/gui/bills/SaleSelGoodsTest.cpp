// The stock-out goods picker as the user drives it: listing a type, searching, picking through the
// line dialog, changing and removing picked lines, and handing them to the open bill.

#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "core/base/IniKeys.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "gui/bills/SaleSelGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Two goods of type 1 ("饮料"): water by the box of 12 with 5 boxes at 8 in room 1, juice with 3 in
// room 1 and 4 in room 2; goods of type 2 for the search.
struct PickerWorld {
  // The first UPDATE has no WHERE, so every goods gets type 1, unit 箱, sale price 15, spec and
  // model. After that, water gains the sub unit 瓶 at 12 a box, and "c'd ab" moves to type 2. The
  // quote in that name is exercised by the search test.
  explicit PickerWorld(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
            "(1, '饮料', 0, 1), (2, '杂货', 0, 2)");
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '箱'), (2, '瓶')");
    room1 = fx.AddRoom("一号库");
    room2 = fx.AddRoom("二号库");
    water = fx.AddGoods("矿泉水");
    juice = fx.AddGoods("橙汁");
    found = fx.AddGoods("c'd ab");
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, SalePrice = 15, Spec = '550ml', Model = 'M1'");
    db.Exec("UPDATE GoodsInfo SET HasSubUnit = 1, SubUnitID = 2, SubUnitRate = 12 WHERE GoodsID = ?", {water});
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 2 WHERE GoodsID = ?", {found});
    fx.AddLot(water, room1, 5, 5, 8, "2024-01-01");
    fx.AddLot(juice, room1, 3, 3, 4, "2024-01-01");
    fx.AddLot(juice, room2, 4, 4, 5, "2024-01-01");
    fx.AddLot(found, room1, 1, 1, 1, "2024-01-01");
  }
  qint64 room1 = 0, room2 = 0, water = 0, juice = 0, found = 0;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
  // A missing child is recorded as a failure with its name, and null is still returned, so a later
  // use stops the test there.
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void SelectType(TFm_SaleSelGoods& picker, int typeId) { EXPECT_TRUE(picker.TypeTree()->Select(typeId)); }

// Picks the goods of the listed row through the line dialog, answered by the action.
void Pick(TFm_SaleSelGoods& picker, int row, std::function<void(QWidget*)> answer) {
  // The handler is registered before PickCurrent opens the modal. opened is true only if the
  // dialog shown is Fm_ConfirmSaleSelGoods.
  picker.GoodsGrid()->SetCurrentRecord(row);
  bool opened = false;
  WhenModalShown([&](QWidget* dialog) {
    opened = dialog->objectName() == "Fm_ConfirmSaleSelGoods";
    answer(dialog);
  });
  picker.PickCurrent();
  EXPECT_TRUE(opened);
}

// The line dialog: quantity, price and remark typed, then "确定(&O)".
std::function<void(QWidget*)> Confirm(const QString& amount, const QString& price, const QString& remark,
                                      int unit = 0) {
  // The unit is chosen first, then amount and price are typed over the selected contents. The
  // remark is set last, before 确定. Unit index 0 is the default.
  return [=](QWidget* dialog) {
    Child<QComboBox>(dialog, "Cbx_Unit")->setCurrentIndex(unit);
    for (const auto& [name, text] : {std::pair{"DBEdt_Amount", amount}, std::pair{"DBEdt_UnitPrice", price}}) {
      auto* box = Child<TStyleEdit>(dialog, name);
      box->selectAll();
      QTest::keyClicks(box, text);
    }
    Child<TMemoEdit>(dialog, "DBMemo_Remark")->SetText(remark);
    Child<QPushButton>(dialog, "BitBtn1")->click();
  };
}

int RowOf(TFm_SaleSelGoods& picker, qint64 goods, qint64 room) {
  const GridDataModel* model = picker.GoodsGrid()->Model();
  // The row is found by goods and room together, since one goods can be listed once per room. If
  // there is no match, a failure is recorded and -1 is returned.
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->Value(r, "GoodsID").toLongLong() == goods && model->Value(r, "StorageID").toLongLong() == room) return r;
  ADD_FAILURE() << "not listed: " << goods << "/" << room;
  return -1;
}

QStringList ListedNames(TFm_SaleSelGoods& picker) {
  QStringList names;
  const GridDataModel* model = picker.GoodsGrid()->Model();
  for (int r = 0; r < model->rowCount(); ++r)
    names << model->Value(r, "GoodsName").toString() + "/" + model->Value(r, "StorageName").toString();
  return names;
}

// A fresh set with the world, a saved stock-out bill open in the mode, and the picker on it.
struct PickerScene {
  // The members are built in declaration order: db, then world, then an empty saved bill dated
  // 2024-03-01, then the editor, then the picker on that editor. The initializer list relies on
  // that order.
  explicit PickerScene(TBillEditMode mode)
      : world(db), bill(StockFixture(db).AddShipmentBill(shkSale, "2024-03-01", {})),
        open(Opened(mode, db, bill)), picker(*open) {
    picker.show();
  }
  static std::unique_ptr<TBillEditor> Opened(TBillEditMode mode, TestDatabase& db, qint64 bill) {
    auto editor = std::make_unique<TBillEditor>(ShipmentSide(), db.Module()->Bills());
    // Add starts a new unsaved bill, so picked lines stay in the editor. Edit opens the stored
    // bill, so handing lines over writes ShipmentDetail rows.
    if (mode == TBillEditMode::Add)
      editor->StartNew(shkSale);
    else
      editor->Open(shkSale, bill);
    return editor;
  }
  TestDatabase db;
  TestIniFile ini;
  MessageRecorder messages;
  PickerWorld world;
  qint64 bill;
  std::unique_ptr<TBillEditor> open;
  TFm_SaleSelGoods picker;
};

}  // namespace

TEST(SaleSelGoods, PickedLinesReachTheBillInEitherMode) {
  for (const TBillEditMode mode : {TBillEditMode::Add, TBillEditMode::Edit}) {
    PickerScene scene(mode);
    auto& [db, ini, messages, w, bill, open, picker] = scene;
    // Nothing is listed until a type is chosen; the first type too lists when it is chosen.
    EXPECT_TRUE(ListedNames(picker).isEmpty());
    SelectType(picker, 1);
    EXPECT_EQ(ListedNames(picker), QStringList({"矿泉水/一号库", "橙汁/一号库", "橙汁/二号库"}));

    // 24 bottles at 1.25 become 2 boxes at 15; juice from room 2, twice.
    Pick(picker, RowOf(picker, w.water, w.room1), Confirm("24", "1.25", "整箱", 1));
    Pick(picker, RowOf(picker, w.juice, w.room2), Confirm("1", "6", ""));
    Pick(picker, RowOf(picker, w.juice, w.room2), Confirm("2", "6.5", "再来"));
    // A pick cancelled in the line dialog leaves no line.
    Pick(picker, RowOf(picker, w.juice, w.room1),
         [](QWidget* dialog) { Child<QPushButton>(dialog, "BitBtn2")->click(); });
    // The footers add up the three lines: amount 2 + 1 + 2 = 5, and total 2 × 15 + 1 × 6 + 2 × 6.5
    // = 49.
    ASSERT_EQ(picker.Picked().size(), 3);
    EXPECT_EQ(picker.PickedGrid()->FooterText("Amount"), "5.00");
    EXPECT_EQ(picker.PickedGrid()->FooterText("TotalPrice"), "49.00");
    KeepScreenshot(&picker, "SaleSelGoods.png");

    picker.findChild<QPushButton*>("BitBtn1")->click();
    // After 确定 the picker is accepted with no message. Where the lines end up depends on the mode.
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("\n").toStdString();
    if (mode == TBillEditMode::Add) {
      ASSERT_EQ(open->LineCount(), 3);
      const TBillLine& water = open->Lines()[0];
      EXPECT_EQ(water.goodsId, w.water);
      EXPECT_EQ(water.goodsName, "矿泉水");
      EXPECT_EQ(water.goodCode, "G1");
      EXPECT_EQ(water.spec, "550ml");
      EXPECT_EQ(water.model, "M1");
      EXPECT_EQ(water.goodsUnitName, "箱");
      EXPECT_EQ(water.subUnitName, "瓶");
      EXPECT_DOUBLE_EQ(water.subUnitRate, 12);
      EXPECT_DOUBLE_EQ(water.amount, 2);
      EXPECT_DOUBLE_EQ(water.unitPrice, 15);
      // In Add mode the line carries the lot's stock price: 8 for water from room 1, and 5 for
      // juice from room 2.
      EXPECT_DOUBLE_EQ(water.stockPrice.toDouble(), 8);
      EXPECT_EQ(water.remark, "整箱");
      EXPECT_EQ(water.storageId, w.room1);
      EXPECT_EQ(open->Lines()[1].storageId, w.room2);
      EXPECT_DOUBLE_EQ(open->Lines()[1].stockPrice.toDouble(), 5);
      EXPECT_DOUBLE_EQ(open->Lines()[2].amount, 2);
    } else {
      // In Edit mode the rows land in order with the water already converted to 2 at 15.
      // StockPrice is stored as null on each row.
      QSqlQuery q = db.Exec("SELECT ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, IFNULL(Remark, ''), "
                            "StockPrice IS NULL FROM ShipmentDetail ORDER BY DetailID");
      QStringList rows;
      while (q.next())
        rows << QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString(), q.value(6).toString()})
                    .join('|');
      const QString b = QString::number(bill);
      EXPECT_EQ(rows, QStringList({b + "|" + QString::number(w.water) + "|" + QString::number(w.room1) + "|2|15|整箱|1",
                                   b + "|" + QString::number(w.juice) + "|" + QString::number(w.room2) + "|1|6||1",
                                   b + "|" + QString::number(w.juice) + "|" + QString::number(w.room2) + "|2|6.5|再来|1"}));
    }
  }
}

TEST(SaleSelGoods, ChangingRemovingAndCancellingWriteNothingToTheBill) {
  PickerScene scene(TBillEditMode::Edit);
  auto& [db, ini, messages, w, bill, open, picker] = scene;
  // "修改(&E)" and "删除(&D)" on an empty list do nothing.
  picker.findChild<QPushButton*>("Btn_Edit")->click();
  picker.findChild<QPushButton*>("Btn_Delete")->click();
  SelectType(picker, 1);
  Pick(picker, RowOf(picker, w.juice, w.room1), Confirm("1", "6", ""));
  Pick(picker, RowOf(picker, w.water, w.room1), Confirm("2", "15", ""));

  // A picked line opened again offers no unit choice and keeps what it was given on cancel.
  picker.PickedGrid()->SetCurrentRecord(0);
  WhenModalShown([](QWidget* dialog) {
    EXPECT_FALSE(Child<QComboBox>(dialog, "Cbx_Unit")->isEnabled());
    Confirm("3", "6", "改", 0)(dialog);
  });
  picker.EditPicked();
  EXPECT_DOUBLE_EQ(picker.Picked()[0].line.amount, 3);
  EXPECT_EQ(picker.Picked()[0].line.remark, "改");
  picker.DeletePicked();
  ASSERT_EQ(picker.Picked().size(), 1);
  EXPECT_EQ(picker.Picked()[0].line.goodsId, w.water);

  // Cancelling the picker hands nothing over, so the bill has no line and no row is written.
  picker.findChild<QPushButton*>("BitBtn2")->click();
  EXPECT_EQ(open->LineCount(), 0);
  EXPECT_EQ(db.Count("ShipmentDetail"), 0);
}

TEST(SaleSelGoods, AFailedHandOverKeepsThePickerAndWritesNoLine) {
  PickerScene scene(TBillEditMode::Edit);
  auto& [db, ini, messages, w, bill, open, picker] = scene;
  SelectType(picker, 1);
  Pick(picker, RowOf(picker, w.juice, w.room1), Confirm("1", "6", ""));
  Pick(picker, RowOf(picker, w.water, w.room1), Confirm("1", "15", ""));
  // The temporary trigger aborts only the insert of the water line, which was picked second.
  db.Exec("CREATE TEMP TRIGGER FailWater BEFORE INSERT ON ShipmentDetail WHEN NEW.GoodsID = " + QString::number(w.water) +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  picker.findChild<QPushButton*>("BitBtn1")->click();
  // The single error keeps the picker open with both picks. No ShipmentDetail row remains, not
  // even the juice row that comes before the water.
  EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.Picked().size(), 2);
  EXPECT_EQ(db.Count("ShipmentDetail"), 0);
}

TEST(SaleSelGoods, SearchListsValidGoodsByEveryWord) {
  PickerScene scene(TBillEditMode::Add);
  auto& [db, ini, messages, w, bill, open, picker] = scene;
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {w.juice});
  // The words are separated by an ideographic space (U+3000) and given in the opposite order to
  // the name. The match still lists "c'd ab", so each word is matched separately and the quote
  // does not break the search.
  picker.KeyEdit()->SetText(QString::fromUtf8("ab\u3000c'd"));
  picker.findChild<QPushButton*>("Btn_Search")->click();
  EXPECT_EQ(ListedNames(picker), QStringList({"c'd ab/一号库"}));
  picker.KeyEdit()->SetText("");
  picker.findChild<QPushButton*>("Btn_Search")->click();
  // An empty key lists every valid goods with stock, which leaves out the juice marked invalid
  // above.
  EXPECT_EQ(ListedNames(picker), QStringList({"矿泉水/一号库", "c'd ab/一号库"}));
  // Under its type the deleted juice is listed while stock of it is left, to be sold off.
  SelectType(picker, 1);
  EXPECT_EQ(ListedNames(picker), QStringList({"矿泉水/一号库", "橙汁/一号库", "橙汁/二号库"}));
  EXPECT_TRUE(messages.Texts().isEmpty());
}
