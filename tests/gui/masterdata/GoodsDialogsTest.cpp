// The goods list's dialogs: the search, the duplicate finder, the settings, the goods merge and the
// goods type merge, each opened from the goods window as the user opens it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsEditorData.h"
#include "core/masterdata/GoodsMerge.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/TreeComboBox.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/GoodsSearch.h"
#include "gui/masterdata/MergeGoods.h"
#include "gui/masterdata/MergeGoodsType.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Type 1 "五金" with 螺丝 (twice, one code empty and one missing), 螺母, and a goods whose place of
// origin holds a quote and a percent sign.
struct DialogFixture {
  TempFolder folder;
  TestDatabase db;
  ShowRegistryScope registry;
  // The window is declared last so it is destroyed first, while the database, registry scope and
  // temporary folder it may still use are alive.
  std::unique_ptr<TFm_GoodsManage> window;

  // The app paths point into the temporary folder before the windows are registered and the user
  // signs in. Each later test builds a fresh fixture, so no state carries over between tests.
  DialogFixture() {
    InitAppPaths(folder.Path());
    RegisterMasterDataWindows();
    TestDatabase::SignIn(1, 0);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '五金', 0, 1)");
    // The doubled quote is SQL's escape for one apostrophe. AllListed expects this insert order:
    // 螺丝 M3, 螺丝 M4, 螺母, 垫片.
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, ProducingArea, GoodsTypeID, IsValid, IsWarn, IsScoreGood) VALUES "
            "('螺丝', NULL, 'M3', '上海', 1, 1, 1, 1), ('螺丝', '', 'M4', '上海', 1, 1, 1, 1), "
            "('螺母', 'N1', 'M3', 'O''Neil 5', 1, 1, 1, 1), ('垫片', 'D1', '', 'O''Neil 50%', 1, 1, 1, 1)");
  }
  // This replaces any earlier window. It is sized before it is shown so the grid lays out at
  // 1000x600.
  TFm_GoodsManage& Open() {
    window = std::make_unique<TFm_GoodsManage>();
    window->resize(1000, 600);
    window->show();
    return *window;
  }
  // All rows are fetched before rowCount is read. The names come back in model order and reflect
  // whatever filter the last command left on the window.
  QStringList Listed() {
    SqlGridModel* model = window->Model();
    model->FetchAll();
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, "GoodsName").toString();
    return names;
  }
  // The two 螺丝 rows differ only by spec, so the name and spec together pick one. If no row
  // matches, the invalid QVariant's toInt gives 0.
  int Id(const QString& name, const QString& spec) const {
    return db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ? AND Spec = ?", {name, spec}).toInt();
  }
};

// EXPECT is used rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void. A missing child is reported by name and the null pointer is still returned.
template <typename T>
T* Child(QWidget* dialog, const char* name) {
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Click(QWidget* dialog, const char* button) { Child<QPushButton>(dialog, button)->click(); }

TTreeComboBox* Box(QWidget* dialog, const char* name) { return Child<TTreeComboBox>(dialog, name); }

// How many modal dialogs the action opened (each is closed at once).
int ModalsOpenedBy(const std::function<void()>& action) {
  int shown = 0;
  // Runs once either way: inside a dialog's event loop, or in the processing after the action.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++shown;
      modal->close();
    }
  });
  action();
  // A modal's own event loop fires the zero timer. When no modal opened, this call fires it
  // instead, so the lambda never outlives the local counter it writes to.
  QApplication::processEvents();
  return shown;
}

// Every fixture row in insert order, as Listed returns it with no filter applied.
const QStringList AllListed{"螺丝", "螺丝", "螺母", "垫片"};

}  // namespace

TEST(GoodsSearchDialog, OpensEmptyFindsTheTextAsTypedAndCancelKeepsTheList) {
  DialogFixture f;
  TFm_GoodsManage& w = f.Open();
  ASSERT_EQ(f.Listed(), AllListed);
  // The toolbar command must be enabled, or triggering it would open nothing and the handler would
  // never run.
  ASSERT_TRUE(w.Command("TB_Find")->isEnabled());

  // Only 产地, with a quote and a percent sign: one bound value, found as typed.
  bool seen = false;
  // The handler runs while the dialog is modal, so the expectations inside it see the dialog
  // before it closes.
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "商品检索");
    Child<TKtEdit>(dialog, "Edt_ProductArea")->SetText("O'Neil 50%");
    auto* search = qobject_cast<TFm_GoodsSearch*>(dialog);
    ASSERT_NE(search, nullptr);
    search->Ok();
    // The typed percent sign is escaped with a backslash and the whole value is wrapped in
    // wildcards: "O'Neil 50%" becomes "%O'Neil 50\%%". The quote stays as typed because the value
    // is bound, not spliced into the SQL.
    EXPECT_EQ(search->SearchCondition().values, QVariantList{"%O'Neil 50\\%%"});
    EXPECT_TRUE(search->SearchCondition().sql.contains("ProducingArea"));
    EXPECT_FALSE(search->SearchCondition().sql.contains("GoodsName"));
  });
  // trigger returns only after the dialog's event loop ends, so the filter is already applied when
  // Listed runs.
  w.Command("TB_Find")->trigger();
  EXPECT_TRUE(seen);
  // 螺母's "O'Neil 5" does not contain "O'Neil 50", so only 垫片 is left.
  EXPECT_EQ(f.Listed(), QStringList{"垫片"});

  // The dialog opens empty again; cancelled, and with no box filled, the list stays.
  for (const char* button : {"BtnCancel", "BtnOK"}) {
    SCOPED_TRACE(button);
    seen = false;
    WhenModalShown([&](QWidget* dialog) {
      seen = true;
      for (const char* name : {"Edt_GoodsName", "Edt_GoodsCode", "Edt_GoodsSpec", "Edt_GoodsModal", "Edt_ProductArea"})
        EXPECT_TRUE(Child<TKtEdit>(dialog, name)->Text().isEmpty()) << name;
      Click(dialog, button);
    });
    w.Command("TB_Find")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.Listed(), QStringList{"垫片"});
  }
}

// Name and code are compared by default, and the name box cannot be unticked. The two 螺丝 rows
// count as twins even though one code is NULL and the other is empty.
TEST(CheckRepeatDialog, ListsTheTwinsWithEmptyAndMissingCodesAlike) {
  DialogFixture f;
  TFm_GoodsManage& w = f.Open();
  WhenModalShown([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "商品查重");
    auto* name = Child<QCheckBox>(dialog, "Cbx_GoodsName");
    EXPECT_TRUE(name->isChecked());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "Cbx_GoodsCode")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_Spec")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_Model")->isChecked());
    Click(dialog, "BtnOK");
  });
  w.Command("TB_CheckRepeat")->trigger();
  // 螺母 and 垫片 have distinct names, so only the two 螺丝 rows remain.
  EXPECT_EQ(f.Listed(), (QStringList{"螺丝", "螺丝"}));

  // With 规格 ticked they differ; cancelled, the list stays.
  w.QueryGoods();
  WhenModalShown([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(true);
    Click(dialog, "BtnOK");
  });
  w.Command("TB_CheckRepeat")->trigger();
  // M3 and M4 differ, so with spec compared no twins are left.
  EXPECT_TRUE(f.Listed().isEmpty());
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnCancel"); });
  w.Command("TB_CheckRepeat")->trigger();
  // Cancel keeps whatever the previous check listed, here the empty result.
  EXPECT_TRUE(f.Listed().isEmpty());
}

TEST(GoodsSetDialog, ShowsWhatTheEditorAppliesAndWritesOnlyOnOk) {
  DialogFixture f;
  // Removing the ini file means the dialog shows the editor's built-in defaults.
  QFile::remove(IniFileName);
  TFm_GoodsManage& w = f.Open();
  // "absent" is returned when the key is missing, which tells an unwritten key apart from one
  // written as "0".
  const auto stored = [](const IniKey& key) { return IniRead(QString::fromUtf8(key.section), QString::fromUtf8(key.key), "absent"); };
  const IniKey keys[] = {IniKeys::NotAllowRepeat, IniKeys::GoodsNameRepeat, IniKeys::GoodsCodeRepeat,
                         IniKeys::SpecRepeatInEditor, IniKeys::ModelRepeatInEditor, IniKeys::DisplaySubType};
  // The goods list wrote DisplaySubType when it opened; what the dialog writes is looked at alone.
  for (const IniKey& key : keys) IniRemove(key);

  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "设置");
    // With no ini file, every duplicate rule starts ticked and showing subtypes starts unticked.
    const QPair<const char*, bool> boxes[] = {{"Cbx_NotAllowRepeat", true}, {"Cbx_GoodsName", true}, {"Cbx_GoodsCode", true},
                                              {"Cbx_Spec", true},           {"Cbx_Model", true},     {"Cbx_DisplaySubType", false}};
    for (const auto& [name, checked] : boxes) EXPECT_EQ(Child<QCheckBox>(dialog, name)->isChecked(), checked) << name;
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Cbx_GoodsName")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(dialog, "BtnOK")->text(), "确定(&C)");
    EXPECT_EQ(Child<QPushButton>(dialog, "BtnCancel")->text(), "取消(&C)");
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(false);
    Click(dialog, "BtnCancel");
  });
  w.Command("TB_Set")->trigger();
  EXPECT_TRUE(seen);
  // Cancel writes no key, even after a box was changed.
  for (const IniKey& key : keys) EXPECT_EQ(stored(key), "absent") << key.key;

  // OK without a change keeps the editor's rule: another 规格 is no duplicate.
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnOK"); });
  w.Command("TB_Set")->trigger();
  // OK writes every key, including the unchanged ones: "1" for the five rules and "0" for
  // DisplaySubType.
  for (const IniKey& key : keys) EXPECT_EQ(stored(key), key.key == IniKeys::DisplaySubType.key ? "0" : "1") << key.key;
  // The stored 螺母 has spec M3, so a 螺母 N1 with spec M4 is not a duplicate while spec is compared.
  EXPECT_FALSE(GoodsExists("螺母", "N1", 0, "", "M4"));

  // Unticking 规格 makes it one.
  WhenModalShown([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "Cbx_Spec")->setChecked(false);
    Click(dialog, "BtnOK");
  });
  w.Command("TB_Set")->trigger();
  EXPECT_EQ(stored(IniKeys::SpecRepeatInEditor), "0");
  // With spec no longer compared, name 螺母 and code N1 match the existing row.
  EXPECT_TRUE(GoodsExists("螺母", "N1", 0, "", "M4"));
}

TEST(MergeGoodsDialog, KeepsTheCurrentRowAndTheListShowsIt) {
  DialogFixture f;
  StockFixture stock(f.db);
  const qint64 room = stock.AddRoom("一号库");
  const int first = f.Id("螺丝", "M3"), second = f.Id("螺丝", "M4");
  // Both goods hold stock in the same room, so after the merge the kept goods must carry 10 + 5 =
  // 15.
  stock.AddReceivedLot(first, room, 10, 2, "2024-01-01");
  stock.AddReceivedLot(second, room, 5, 3, "2024-01-02");
  stock.AddStockRow(first, room, 10, 2);
  stock.AddStockRow(second, room, 5, 3);
  TFm_GoodsManage& w = f.Open();
  // Every table the merge touches, plus GoodsInfo, is dumped, so any stray write shows up as a
  // changed dump.
  const QStringList tables = QStringList(GoodsMergeTables()) << "GoodsInfo";
  const QString before = stock.Dump(tables);

  // Cancelled: nothing is written.
  WhenModalShown([&](QWidget* dialog) { Click(dialog, "BtnCancel"); });
  ShowMergeGoods(first, second);
  EXPECT_EQ(stock.Dump(tables), before);

  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    auto* merge = qobject_cast<TFm_MergeGoods*>(dialog);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "合并商品");
    auto* notice = Child<QLabel>(dialog, "Label1");
    EXPECT_EQ(notice->text(), "    选中的记录会被保留，未选中的会被删除，请慎重选择，防止\n造成误删！");
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(Qt::red));
    DataGrid* grid = merge->List()->Grid();
    EXPECT_EQ(grid->Model()->rowCount(), 2);
    // The grid starts on the first goods. Moving to row 1 makes the second one the kept record.
    EXPECT_EQ(merge->List()->CurrentKey(), first);
    EXPECT_TRUE(grid->Column("GoodsTypeName")->Visible());
    grid->SetCurrentRecord(1);
    EXPECT_EQ(merge->List()->CurrentKey(), second);
    KeepScreenshot(dialog, "merge-goods.png");
    Click(dialog, "BtnOK");
  });
  ShowMergeGoods(first, second);
  EXPECT_TRUE(seen);
  // The goods that was not selected is voided, not deleted, so its row remains with IsValid 0.
  EXPECT_EQ(f.db.Scalar("SELECT IsValid FROM GoodsInfo WHERE GoodsID = ?", {first}).toInt(), 0);
  EXPECT_EQ(stock.OnHand(second, room), 15);
  EXPECT_EQ(stock.StockRowCount(second), 1);
  EXPECT_DOUBLE_EQ(stock.StockRowAmount(second, room).toDouble(), 15);
  // The voided 螺丝 drops out of the list, so only one 螺丝 is left.
  EXPECT_EQ(f.Listed(), (QStringList{"螺丝", "螺母", "垫片"}));
  // The window's current row follows the kept goods.
  EXPECT_EQ(w.CurrentGoodsID(), second);
}

TEST(MergeGoodsDialog, WithoutRight28NothingOpensAndNothingIsMerged) {
  DialogFixture f;
  StockFixture stock(f.db);
  const int first = f.Id("螺丝", "M3"), second = f.Id("螺丝", "M4");
  const QString before = stock.Dump({"GoodsInfo"});
  // After signing in again with these arguments, ShowMergeGoods must not open a dialog.
  TestDatabase::SignIn(2, 1);
  EXPECT_EQ(ModalsOpenedBy([&] { ShowMergeGoods(first, second); }), 0);

  // The command checks the right itself as well.
  TFm_MergeGoods dialog(first, second);
  // The goods are loaded first, as showing the dialog would do. Ok is then called directly,
  // bypassing ShowMergeGoods.
  dialog.LoadGoods();
  dialog.Ok();
  EXPECT_EQ(stock.Dump({"GoodsInfo"}), before);
}

namespace {

// Besides 五金: 2 食品 > 3 水果 > 4 苹果 > 5 红苹果; 2 > 6 饮料; 7 日用. 水果 holds a valid and a voided
// goods.
struct TypeFixture : DialogFixture {
  // 苹果's SortNum 8 differs from its ID so the merge can be checked to leave it alone. The voided
  // 旧香蕉 checks that invalid goods are moved too.
  TypeFixture() {
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
            "(2, '食品', 0, 2), (3, '水果', 2, 3), (4, '苹果', 3, 8), (5, '红苹果', 4, 5), (6, '饮料', 2, 6), "
            "(7, '日用', 0, 7)");
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid, IsWarn, IsScoreGood) VALUES "
            "('香蕉', 3, 1, 1, 1), ('旧香蕉', 3, 0, 1, 1), ('牙刷', 7, 1, 1, 1)");
    // The window opens after the extra types are inserted, so its tree holds them all.
    Open();
  }
  // The names under a node of the goods window's tree.
  QStringList TreeChildren(int key) {
    QStandardItem* parent = static_cast<KeyTree*>(window->TypeTree())->ItemOf(key);
    QStringList names;
    // ItemOf may return null, and the guard then gives an empty list.
    for (int r = 0; parent && r < parent->rowCount(); ++r) names << parent->child(r)->text();
    return names;
  }
};

}  // namespace

TEST(MergeGoodsTypeDialog, RefusesAsksAndMergesThenTheTreeIsReadAgain) {
  TypeFixture f;
  StockFixture dump(f.db);
  TFm_GoodsManage& w = *f.window;
  ASSERT_TRUE(w.Command("TB_MergeType")->isEnabled());
  w.TypeTree()->setFocus();
  // The tree has focus and 水果 is selected before the command, as a user would leave them.
  static_cast<KeyTree*>(w.TypeTree())->Select(3);
  const QString before = dump.Dump({"GoodsType", "GoodsInfo"});
  // Each confirmation is answered No unless an answer is queued.
  MessageRecorder messages(MsgAnswer::No);

  bool seen = false;
  WhenModalShown([&](QWidget* dialog) {
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "商品分类合并");
    TTreeComboBox* source = Box(dialog, "Cbx_SourceType");
    TTreeComboBox* target = Box(dialog, "Cbx_TargetType");
    auto* ok = dialog->findChild<QPushButton*>("BtnOK");
    // Nothing chosen, no target, the same type, a child and a grandchild of the source.
    const QPair<int, int> choices[] = {{0, 0}, {3, 0}, {3, 3}, {3, 4}, {3, 5}};
    for (const auto& [s, t] : choices) {
      source->SetCurrentKey(s);
      target->SetCurrentKey(t);
      ok->click();
    }
    EXPECT_EQ(messages.Texts(MsgKind::Information),
              (QStringList{NoMergeSourceMessage, NoMergeTargetMessage, SameMergeTypesMessage, MergeIntoSubTypeMessage,
                           MergeIntoSubTypeMessage}));
    // Refused choices only inform; none of them asks for confirmation.
    EXPECT_TRUE(messages.Texts(MsgKind::Confirmation).isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // A parent can be chosen; "否" writes nothing and the dialog stays.
    target->showPopup();
    KeepScreenshot(dialog, "merge-goods-type.png");
    // Reading screen pixels only works under a real X server, so other platforms skip this grab.
    if (QGuiApplication::platformName() == "xcb") {
      // Under a real X server the screen shows the dialog with the open drop-down over it.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(target->Tree()->window()));
      // Both windows drawn before the screen is read.
      for (QWidget* shown : {static_cast<QWidget*>(dialog), target->Tree()->window()}) shown->repaint();
      QCoreApplication::processEvents();
      // The grabbed rectangle is the union of the dialog and popup frames, widened by 4 pixels on
      // each side.
      const QRect area = dialog->frameGeometry().united(target->Tree()->window()->frameGeometry()).adjusted(-4, -4, 4, 4);
      KeepImage(dialog->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(),
                "merge-goods-type-open.png");
    }
    EXPECT_TRUE(target->Tree()->isVisible());
    target->hidePopup();
    source->SetCurrentKey(3);
    // 食品 is 水果's parent, not a descendant, so the dialog asks for confirmation. The default No
    // leaves both tables unchanged.
    target->SetCurrentKey(2);
    ok->click();
    EXPECT_EQ(messages.Texts(MsgKind::Confirmation), QStringList{ConfirmTypeMergeMessage});
    EXPECT_EQ(dump.Dump({"GoodsType", "GoodsInfo"}), before);
    EXPECT_TRUE(dialog->isVisible());

    // Yes applies to the next confirmation only, which merges 水果 into 日用 and ends the dialog.
    messages.QueueAnswer(MsgAnswer::Yes);
    target->SetCurrentKey(7);
    ok->click();
  });
  w.Command("TB_MergeType")->trigger();
  EXPECT_TRUE(seen);

  // The source type row is deleted.
  EXPECT_FALSE(f.db.Scalar("SELECT 1 FROM GoodsType WHERE GoodsTypeID = 3").isValid());
  // All of 水果's goods, voided ones included, now sit under 日用. Ordered by ID: 香蕉 and 旧香蕉 were
  // inserted before 牙刷.
  EXPECT_EQ(f.db.Scalar("SELECT group_concat(GoodsName) FROM (SELECT GoodsName FROM GoodsInfo WHERE GoodsTypeID = 7 "
                        "ORDER BY GoodsID)").toString(),
            "香蕉,旧香蕉,牙刷");
  // The source's child 苹果 is re-parented but keeps its own SortNum.
  EXPECT_EQ(f.db.Scalar("SELECT SortNum FROM GoodsType WHERE GoodsTypeID = 4").toInt(), 8);
  // The open window reads its tree again: 苹果 with 红苹果 under 日用, 水果 gone.
  EXPECT_EQ(f.TreeChildren(2), QStringList{"饮料"});
  // 苹果 has moved under 日用 and took its child 红苹果 with it.
  EXPECT_EQ(f.TreeChildren(7), QStringList{"苹果"});
  EXPECT_EQ(f.TreeChildren(4), QStringList{"红苹果"});
}

TEST(MergeGoodsTypeDialog, WithoutRight28NothingOpensAndNothingIsMerged) {
  TypeFixture f;
  StockFixture dump(f.db);
  const QString before = dump.Dump({"GoodsType", "GoodsInfo"});
  // After signing in again with these arguments, the merge command must not open the dialog.
  TestDatabase::SignIn(2, 1);
  EXPECT_EQ(ModalsOpenedBy([] { ShowMergeGoodsType(); }), 0);

  MessageRecorder messages(MsgAnswer::Yes);
  TFm_MergeGoodsType dialog;
  dialog.SourceBox()->SetCurrentKey(3);
  dialog.TargetBox()->SetCurrentKey(7);
  // Ok is called directly with valid choices and Yes answers queued. It must show no message at
  // all and write nothing.
  dialog.Ok();
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(dump.Dump({"GoodsType", "GoodsInfo"}), before);
}
