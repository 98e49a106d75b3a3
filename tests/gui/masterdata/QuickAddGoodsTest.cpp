// Quick add of a goods from a picker: reached through its registered show procedures, the leaf-only
// type chooser, the unit list, the refused empty name and the copy.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTest>

#include "core/masterdata/QuickAddGoods.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/controls/TreeComboBox.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/masterdata/QuickAddGoods.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Type 1 has the child 2, and type 3 has no children, so 2 and 3 are the leaves. Units 1 and 2 are
// the only units.
void FillTypesAndUnits(const TestDatabase& db) {
  // 五金 has the child 螺丝; 电料 has none.
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '五金', 0, 1), (2, '螺丝', 1, 2), (3, '电料', 0, 3)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个'), (2, '盒')");
}

// Looks up a child by object name and records a non-fatal failure when it is missing. The pointer
// is returned either way.
template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Runs a registered procedure; its dialog is driven by the action.
template <class Signature>
void RunProcedure(ShowProcedureName<Signature> name, int argument, std::function<void(TFm_QuickAddGoods&)> action) {
  // The procedure is found by its registered name, and the test stops if none is registered.
  const auto procedure = ShowProcedureOf(name);
  ASSERT_TRUE(procedure);
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFm_QuickAddGoods*>(modal);
    opened = dialog != nullptr;
    if (dialog) action(*dialog);
    // An action that leaves the dialog showing gets it rejected here, so the procedure call below
    // always returns.
    if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
  });
  procedure(argument);
  EXPECT_TRUE(opened);
}

}  // namespace

TEST(QuickAddGoodsDialog, AddsAValidGoodsOfThePickersTypeAndRefusesAnEmptyName) {
  TestDatabase db;
  MessageRecorder messages;
  ShowRegistryScope registry;
  RegisterMasterDataWindows();
  FillTypesAndUnits(db);
  // Argument 2 opens the dialog on type 2. The type box shows the full path, parent then child.
  RunProcedure(QuickAddGoodsProcedure, 2, [&](TFm_QuickAddGoods& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "快速添加商品");
    EXPECT_EQ(dialog.TypeBox()->currentText(), "五金\\螺丝");
    // Only leaves can be chosen: 五金 is shown but not selectable.
    KeyTree* tree = dialog.TypeBox()->Tree();
    // Type 1 has a child and so cannot be chosen; the two leaves can.
    EXPECT_FALSE(tree->ItemOf(1)->isSelectable());
    EXPECT_TRUE(tree->ItemOf(2)->isSelectable());
    EXPECT_TRUE(tree->ItemOf(3)->isSelectable());

    // BitBtn1 with an empty name is refused with an information message. The dialog stays open
    // with the focus on the name box.
    Child<QPushButton>(&dialog, "BitBtn1")->click();
    EXPECT_EQ(messages.Texts(), QStringList({"商品名称不能为空,请输入!"}));
    EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList({"商品名称不能为空,请输入!"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), Child<TKtEdit>(&dialog, "Edt_GoodsName"));
    Child<TKtEdit>(&dialog, "Edt_GoodsName")->SetText("自攻螺丝");
    // Index 1 is the second unit, 盒, which is stored as GoodsUnitID 2 below.
    Child<TKtComboBox>(&dialog, "DBCbxUnit")->SetItemIndex(1);
    Child<QPushButton>(&dialog, "BitBtn1")->click();
    EXPECT_FALSE(dialog.isVisible());
  });
  // The one saved row keeps type 2 and unit 2 and is valid. IsScoreGood and IsWarn are left NULL,
  // so each IS NULL column reads 1.
  QSqlQuery q = db.Exec("SELECT GoodsName, GoodsTypeID, GoodsUnitID, IsValid, IsScoreGood IS NULL, IsWarn IS NULL "
                        "FROM GoodsInfo");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "自攻螺丝");
  EXPECT_EQ(q.value(1).toInt(), 2);
  EXPECT_EQ(q.value(2).toInt(), 2);
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_EQ(q.value(4).toInt(), 1);
  EXPECT_EQ(q.value(5).toInt(), 1);
  EXPECT_FALSE(q.next());

  // Cancel writes nothing.
  RunProcedure(QuickAddGoodsProcedure, 3, [](TFm_QuickAddGoods& dialog) {
    Child<TKtEdit>(&dialog, "Edt_GoodsName")->SetText("不存");
    Child<QPushButton>(&dialog, "BitBtn2")->click();
  });
  EXPECT_EQ(db.Count("GoodsInfo"), 1);
}

TEST(QuickAddGoodsDialog, ACopyStartsFromTheSourceAndTakesAnotherType) {
  TestDatabase db;
  MessageRecorder messages;
  ShowRegistryScope registry;
  RegisterMasterDataWindows();
  FillTypesAndUnits(db);
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, SalePrice, IsValid, "
          "CustomField1) VALUES ('六角螺丝', 'L1', 2, 1, 'M6', 0.5, 1, '不复制')");
  // Argument 1 names the source goods, the only row in GoodsInfo. The dialog opens with its name
  // and unit filled in.
  RunProcedure(QuickCopyGoodsProcedure, 1, [&](TFm_QuickAddGoods& dialog) {
    EXPECT_EQ(Child<TKtEdit>(&dialog, "Edt_GoodsName")->Text(), "六角螺丝");
    EXPECT_EQ(Child<TKtComboBox>(&dialog, "DBCbxUnit")->Text(), "个");
    // Choosing 电料 in the drop-down tree.
    dialog.TypeBox()->showPopup();
    KeyTree* view = dialog.TypeBox()->Tree();
    // Clicking type 3's row in the opened popup selects it. Type 3 is top-level, so the box shows
    // just its own name.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->ItemOf(3)->index()).center());
    EXPECT_EQ(dialog.TypeBox()->currentText(), "电料");
    Child<TKtEdit>(&dialog, "Edt_GoodsName")->SetText("六角螺丝(大)");
    KeepScreenshot(&dialog, "QuickAddGoods.png");
    Child<QPushButton>(&dialog, "BitBtn1")->click();
  });
  // The copy is saved as a new row, GoodsID 2. It keeps the source's code, spec and price, and
  // takes the new name and type 3. CustomField1 is not carried over and stays NULL.
  QSqlQuery q = db.Exec("SELECT GoodsName, GoodCode, GoodsTypeID, Spec, SalePrice, CustomField1 FROM GoodsInfo "
                        "WHERE GoodsID = 2");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "六角螺丝(大)");
  EXPECT_EQ(q.value(1).toString(), "L1");
  EXPECT_EQ(q.value(2).toInt(), 3);
  EXPECT_EQ(q.value(3).toString(), "M6");
  EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0.5);
  EXPECT_TRUE(q.value(5).isNull());
}

TEST(QuickAddGoodsDialog, TheUnitButtonOpensTheUnitListAndReloadsTheUnits) {
  TestDatabase db;
  MessageRecorder messages;
  FillTypesAndUnits(db);
  // The dialog is built directly for type 3, without the registry.
  TFm_QuickAddGoods dialog(NewQuickGoods(3));
  dialog.show();
  auto* units = Child<TKtComboBox>(&dialog, "DBCbxUnit");
  units->SetItemIndex(1);
  EXPECT_EQ(units->ItemCount(), 2);
  QString opened;
  // While the unit list is open, a third unit is inserted. After the list closes, the combo must
  // show it.
  WhenModalShown([&](QWidget* list) {
    opened = list->windowTitle();
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('箱')");
    static_cast<QDialog*>(list)->reject();
  });
  dialog.EditUnits();
  EXPECT_FALSE(opened.isEmpty());
  EXPECT_EQ(units->Items(), QStringList({"个", "盒", "箱"}));
  // The reload keeps 盒 selected rather than resetting the choice.
  EXPECT_EQ(units->Text(), "盒");  // the choice stays
}
