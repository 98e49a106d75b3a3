// The initial-stock list and its record editor, and the single-goods picker: opening from the main
// window, the editor's refusals and the goods chosen with the picker, a mixed selection deleted and
// posted, the current row acting when nothing is selected, "取消更新" for user 1 only, and the
// picker's tree, keyword search, quick add and cancel.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "support/gui/StockWindowSupport.h"
#include "core/base/Common.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "gui/stock/SelectSingleGood.h"
#include "gui/stock/StockInit.h"
#include "support/core/StockFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Ids of the rooms and goods that FillGoods creates.
struct InitData {
  qint64 roomA = 0, roomB = 0;
  qint64 paint = 0, brush = 0, voided = 0;
};

// Adds two rooms, two top-level types, one unit and three goods; the apostrophe in the brush's
// name is searched for below.
InitData FillGoods(const TestDatabase& db) {
  StockFixture fx(db);
  InitData data;
  data.roomA = fx.AddRoom("一号库");
  data.roomB = fx.AddRoom("二号库");
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '涂料', 0, 1), "
          "(2, '工具', 0, 2)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '桶')");
  data.paint = fx.AddGoods("白色油漆");
  data.brush = fx.AddGoods("O'Neil 刷子");
  data.voided = fx.AddGoods("作废油漆");
  // Applies to every goods: unit, type 1, spec and a code built from the goods id by SQL string
  // concatenation.
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, GoodsTypeID = 1, Spec = '5L', GoodCode = 'YQ-' || GoodsID");
  // Only the brush moves to type 2, so type 1 holds the paint and the voided goods.
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 2 WHERE GoodsID = ?", {data.brush});
  // The voided goods is expected never to be listed in the picker.
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {data.voided});
  return data;
}

// The scopes are declared before f, so they are built first and torn down last around the main
// window.
struct ListFixture {
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  InitData data;
  TFM_StockInit* window = nullptr;

  explicit ListFixture(int userId = 1) {
    SetupApplicationLook();
    data = FillGoods(f.Db());
    EXPECT_TRUE(f.Main().FormCreate());
    RegisterStockWindows();
    // Cleared so signing in does not open the forewarning alert.
    ShellHooks::StartForeWarnAlert = nullptr;
    f.RegisterEveryTarget();
    f.SignIn(userId, 0);
  }
  void Open() {
    EXPECT_TRUE(f.Main().MenuAction("N_StockInit")->isEnabled());
    f.Main().resize(1280, 760);
    f.Main().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
    f.Main().RunCommand("N_StockInit");
    window = FindMDIChild<TFM_StockInit>(QString(), false);
    ASSERT_NE(window, nullptr);
    // The list's parent sub-window is maximised, and events are processed so the grid is sized
    // before it is checked.
    window->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
  }
  // Adds an initial stock row with a fixed date. isImport 1 marks it as already posted, which the
  // later counts on IsImport rely on.
  qint64 Record(qint64 goods, qint64 room, double amount, double price, int isImport = 0) {
    StockFixture fx(f.Db());
    return fx.AddInitialStock(goods, room, amount, price, "2024-03-01", isImport);
  }
  // Clears any selection, then selects whole rows through their column-0 index. An empty list
  // leaves nothing selected.
  void Select(const QList<int>& rows) {
    QItemSelectionModel* selection = window->List()->Grid()->View()->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
      selection->select(window->List()->Grid()->View()->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Scans the loaded records for the InitID and returns -1 when it is not listed.
  int RowOf(qint64 initId) {
    const GridDataModel* model = window->List()->Records();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->Value(row, "InitID").toLongLong() == initId) return row;
    return -1;
  }
};

}  // namespace

TEST(StockInitWindow, AddsARecordWithTheGoodsChosenInThePicker) {
  ListFixture t;
  t.Open();
  MessageRecorder messages;
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_StockInitEdit*>(modal);
    ASSERT_NE(editor, nullptr);
    // OK with no goods chosen only reports the first missing field.
    editor->findChild<QPushButton*>("Btn_OK")->click();
    EXPECT_EQ(messages.Texts(), QStringList{"请选择商品!"});
    // "…": the picker, a type, then the goods.
    WhenModalShown([&](QWidget* pickerWidget) {
      auto* picker = qobject_cast<TFm_SelectSingelGood*>(pickerWidget);
      ASSERT_NE(picker, nullptr);
      picker->TypeTree()->Select(1);
      QCoreApplication::processEvents();
      // Type 1 holds both paints, yet only the valid one is listed.
      EXPECT_EQ(Column(*picker->Goods()->Records(), "GoodsName"), QStringList{"白色油漆"}) << "voided goods never listed";
      picker->resize(900, 500);
      KeepScreenshot(picker, "select-single-good.png");
      picker->Goods()->Grid()->SetCurrentRecord(0);
      // BitBtn1 confirms the current goods and closes the picker.
      picker->findChild<QPushButton*>("BitBtn1")->click();
    });
    editor->findChild<QPushButton*>("Btn_SelectGoods")->click();
    EXPECT_EQ(editor->GoodsNameEdit()->text(), "白色油漆");
    messages.Clear();
    editor->findChild<QPushButton*>("Btn_OK")->click();
    EXPECT_EQ(messages.Texts(), QStringList{"请选择库房!"});
    // The room is chosen by matching the item data to room A's id rather than by position.
    for (int i = 0; i < editor->StorageBox()->ItemCount(); ++i)
      if (editor->StorageBox()->ItemData(i).toLongLong() == t.data.roomA) editor->StorageBox()->SetItemIndex(i);
    editor->findChild<TStyleEdit*>("Edt_Amount")->setText("10");
    editor->findChild<TStyleEdit*>("Edt_Price")->setText("5");
    editor->findChild<QPushButton*>("Btn_OK")->click();
  });
  t.window->List()->Command("TB_Add")->trigger();
  QCoreApplication::processEvents();
  QSqlQuery row = t.f.Db().Exec("SELECT GoodsID, StorageID, Amount, Price, UserID, IFNULL(IsImport, 0) FROM StockInit");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toLongLong(), t.data.paint);
  EXPECT_EQ(row.value(1).toLongLong(), t.data.roomA);
  EXPECT_EQ(row.value(2).toDouble(), 10);
  EXPECT_EQ(row.value(3).toDouble(), 5);
  // The record is stamped with the signed-in user and saved unposted.
  EXPECT_EQ(row.value(4).toInt(), 1);
  EXPECT_EQ(row.value(5).toInt(), 0);
  // Cost is 10 × 5.
  EXPECT_EQ(Column(*t.window->List()->Records(), "Cost"), QStringList{"50"});
  t.f.Main().hide();
}

TEST(StockInitWindow, AMixedSelectionDeletesAndPostsOnlyTheUnpostedRecord) {
  ListFixture t;
  const qint64 posted = t.Record(t.data.paint, t.data.roomA, 10, 5);
  const qint64 open = t.Record(t.data.brush, t.data.roomA, 4, 2);
  const qint64 third = t.Record(t.data.paint, t.data.roomB, 2, 7);
  // Posted through the engine before the list opens, so the row loads as posted and is shown in
  // green.
  ASSERT_NO_THROW(TStockDocuments(*t.f.Db().Module()->StockEngine()).PostStockInit(posted));
  t.Open();
  ListWindow* list = t.window->List();
  ASSERT_EQ(list->Records()->rowCount(), 3);
  EXPECT_EQ(list->Grid()->RowColors()(*list->Records(), t.RowOf(posted)).text, QColor(0, 102, 0));
  KeepScreenshot(&t.f.Main(), "stock-init-list.png");

  MessageRecorder messages;
  // 修改 on a posted row, then on two rows.
  list->Grid()->SetCurrentRecord(t.RowOf(posted));
  // The command is enabled by hand before EditInit is called directly on the posted row.
  list->Command("TB_Edit")->setEnabled(true);
  t.window->EditInit();
  EXPECT_EQ(messages.Texts(), QStringList{"已更新记录,不能再修改!"});
  messages.Clear();
  list->Grid()->SetCurrentRecord(t.RowOf(open));
  t.Select({t.RowOf(posted), t.RowOf(open)});
  t.window->EditInit();
  EXPECT_EQ(messages.Texts(), QStringList{"请选择单条记录进行修改!"});

  messages.Clear();
  t.Select({t.RowOf(posted), t.RowOf(open)});
  // Only the unposted row of the two is deleted after the confirmation; the posted one and the
  // third row remain, leaving 2.
  t.window->DeleteRecords();
  EXPECT_EQ(messages.Texts(), QStringList{"您确信要删除此记录吗"});
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM StockInit").toInt(), 2);
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM StockInit WHERE InitID = ?", {open}).toInt(), 0);

  // Nothing selected after the reload: the current row posts.
  messages.Clear();
  t.Select({});
  list->Grid()->SetCurrentRecord(t.RowOf(third));
  // The posted count reaches 2, the earlier one plus the third, with one stock detail row for
  // each.
  t.window->PostRecords();
  EXPECT_EQ(messages.Texts(), QStringList{"您确认要更新到库存吗?记录更新后,将不能再修改或删除"});
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM StockInit WHERE IsImport = 1").toInt(), 2);
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM GoodsStockDetail").toInt(), 2);

  // "取消更新" on both.
  t.window->PopupMenu()->aboutToShow();
  EXPECT_TRUE(list->Command("N_Cancel")->isVisible());
  messages.Clear();
  t.Select({0, 1});
  // Both posted rows are taken back, and their stock detail rows go with them.
  t.window->CancelRecords();
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM StockInit WHERE IsImport = 1").toInt(), 0);
  EXPECT_EQ(t.f.Db().Scalar("SELECT count(*) FROM GoodsStockDetail").toInt(), 0);
  EXPECT_TRUE(list->Command("TB_Import")->isEnabled()) << "the import is registered";
  t.f.Main().hide();
}

TEST(StockInitWindow, AnotherUserIsNotOfferedTheTakeBack) {
  // Signs in as user 2, with one posted record present.
  ListFixture t(2);
  t.Record(t.data.paint, t.data.roomA, 10, 5, 1);
  t.Open();
  t.window->PopupMenu()->aboutToShow();
  // The take-back stays hidden even though a posted record exists.
  EXPECT_FALSE(t.window->List()->Command("N_Cancel")->isVisible());
  t.f.Main().hide();
}

TEST(SelectSingleGood, KeywordQuickAddAndCancel) {
  TempFolder folder;
  TestDatabase db;
  InitAppPaths(folder.Path());
  TestDatabase::SignIn(1, 0);
  const InitData data = FillGoods(db);
  ShowRegistryScope registry;
  int quickAddType = 0;
  // Quick add is routed to this lambda, which records the type it is given and inserts a valid
  // goods of that type.
  RegisterShowProcedure(QuickAddGoodsProcedure, [&](int typeId) {
    quickAddType = typeId;
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) VALUES ('新刷子', ?, 1)", {typeId});
  });

  TFm_SelectSingelGood picker;
  picker.show();
  // A keyword containing a quote must still find the matching goods.
  picker.KeyEdit()->setText("O'Neil");
  picker.findChild<QPushButton*>("Btn_Search")->click();
  EXPECT_EQ(Column(*picker.Goods()->Records(), "GoodsName"), QStringList{"O'Neil 刷子"});
  picker.KeyEdit()->setText("油漆");
  picker.findChild<QPushButton*>("Btn_Search")->click();
  EXPECT_EQ(Column(*picker.Goods()->Records(), "GoodsName"), QStringList{"白色油漆"}) << "voided goods never listed";

  picker.TypeTree()->Select(2);
  // Quick add uses the selected type, 2, and the list is reloaded to include the new goods.
  picker.findChild<QPushButton*>("Btn_QuickAdd")->click();
  EXPECT_EQ(quickAddType, 2);
  EXPECT_EQ(Column(*picker.Goods()->Records(), "GoodsName"), (QStringList{"O'Neil 刷子", "新刷子"}));
  // BitBtn2 cancels, so nothing is selected and GoodsID reads -1.
  picker.findChild<QPushButton*>("BitBtn2")->click();
  EXPECT_EQ(picker.Selected().GoodsID, -1);

  // Long texts are cut to the widths.
  db.Exec("UPDATE GoodsInfo SET GoodCode = ? WHERE GoodsID = ?", {QString(60, QChar(0x7801)), data.paint});
  TFm_SelectSingelGood second;
  second.show();
  second.TypeTree()->Select(1);
  second.Goods()->Grid()->SetCurrentRecord(0);
  // Choose takes the current row directly, without any button.
  second.Choose();
  EXPECT_EQ(second.Selected().GoodsID, data.paint);
  EXPECT_EQ(second.Selected().GoodCode.size(), 50);

  // Without any type quick add says so.
  db.Exec("DELETE FROM GoodsType");
  MessageRecorder messages;
  TFm_SelectSingelGood empty;
  empty.show();
  empty.QuickAdd();
  EXPECT_EQ(messages.Texts(), QStringList{"请先到商品管理处添加商品分类!"});
}
