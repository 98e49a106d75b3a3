// The goods list window on a small catalogue: opening from the main window, rights, the type tree,
// listing, quick search, deleting and moving goods, and the editor's entry points.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QScrollBar>
#include <QTreeWidget>

#include "gui/shell/MdiWallPaper.h"

#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/shell/Main.h"
#include "gui/shell/Skin.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/MainWindowFixture.h"

namespace {

// The goods dialogs as a test registers them, put back afterwards.
using HooksScope = ShowRegistryScope;

// 1 食品 > 2 水果 > 4 苹果; 1 > 3 饮料; 5 日用. Goods in 2, 3, 4 and 5; one deleted goods in 5.
void FillCatalogue(const TestDatabase& db) {
  // SortNum orders siblings; the child orders the tests expect follow it.
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '食品', 0, 1), (2, '水果', 1, 2), (3, '饮料', 1, 3), (4, '苹果', 2, 4), (5, '日用', 0, 5)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个'), (2, '箱')");
  // GoodsID is assigned 1 to 6 in insert order, which fixes the list order. 旧牙刷 is invalid and
  // never listed; 红富士苹果 and 青苹果 carry NULL or 0 flags.
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, GoodsTypeID, GoodsUnitID, SalePrice, IsValid, IsWarn, IsScoreGood) VALUES "
          "('香蕉', 'F001', '把', 2, 1, 5.5, 1, 1, 1), ('红富士苹果', 'F002', '大', 4, 1, 8, 1, NULL, 0), "
          "('青苹果', 'F003', '中', 4, 1, 6, 1, 0, NULL), ('橙汁', 'D001', '1L', 3, 2, 12, 1, 1, 1), "
          "('牙刷', 'R001', '软毛', 5, 1, 3, 1, 1, 1), ('旧牙刷', 'R002', '', 5, 1, 3, 0, 1, 1)");
}

// FetchAll runs first so rowCount covers every listed row.
QStringList ListedNames(TFm_GoodsManage& window) {
  SqlGridModel* model = window.Model();
  model->FetchAll();
  QStringList names;
  for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, "GoodsName").toString();
  return names;
}

// Looks the ID up by name; a name not found gives 0.
int GoodsId(const TestDatabase& db, const QString& name) {
  return db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ?", {name}).toInt();
}

// Selects whole rows; each index is also made current with NoUpdate so the selection is kept,
// which leaves the last row given as the current one.
void SelectRows(TFm_GoodsManage& window, const QList<int>& rows) {
  QTreeView* view = window.Grid()->View();
  view->selectionModel()->clearSelection();
  for (int row : rows) {
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
}

// Searches the whole tree for an exact name and returns the first hit, or nullptr.
QStandardItem* TypeItem(TFm_GoodsManage& window, const QString& name) {
  auto* model = qobject_cast<QStandardItemModel*>(window.TypeTree()->model());
  const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : model->itemFromIndex(found.first());
}

// Making the item current is what the window reacts to by listing that type's goods; a name not
// found stops the test.
void SelectType(TFm_GoodsManage& window, const QString& name) {
  QStandardItem* item = TypeItem(window, name);
  ASSERT_NE(item, nullptr) << name.toStdString();
  window.TypeTree()->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
}

// Names of the children of a tree item (nullptr: the top level), in order.
QStringList TypeChildren(TFm_GoodsManage& window, QStandardItem* parent) {
  // The invisible root stands for the top level.
  auto* model = qobject_cast<QStandardItemModel*>(window.TypeTree()->model());
  if (!parent) parent = model->invisibleRootItem();
  QStringList names;
  for (int r = 0; r < parent->rowCount(); ++r) names << parent->child(r)->text();
  return names;
}

// A signed-in administrator and the goods window shown on the catalogue.
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  HooksScope hooks;
  std::unique_ptr<TFm_GoodsManage> window;

  // fill false leaves the tables empty. DisplaySubType 0 lists only the selected type's own goods.
  // userType 0 signs in user 1 with type 0; any other value signs in user 2 with that type.
  explicit WindowFixture(bool fill = true, int userType = 0) {
    InitAppPaths(folder.Path());
    if (fill) FillCatalogue(db);
    IniWrite(IniKeys::DisplaySubType, "0");
    TestDatabase::SignIn(userType == 0 ? 1 : 2, userType);
  }
  // Each call builds a new window, replacing the one before.
  TFm_GoodsManage& Open() {
    window = std::make_unique<TFm_GoodsManage>();
    window->resize(1000, 600);
    window->show();
    return *window;
  }
};

}  // namespace

TEST(GoodsManage, OpensOnceFromTheMainWindowMaximisedAndMakesItsDefaults) {
  MainWindowFixture f;
  // Two goods with NULL and with 0 flags; after opening they read 11 and 00, so only the NULL
  // flags are set to 1.
  f.Db().Exec("INSERT INTO GoodsInfo (GoodsName, IsValid, IsWarn, IsScoreGood) VALUES ('a', 1, NULL, NULL), ('b', 1, 0, 0)");
  RegisterMasterDataWindows();
  f.registered.push_back("TFm_GoodsManage");
  f.SignIn(1, 0);
  f.Main().resize(1000, 700);
  f.Main().show();

  // Menu, toolbar and navigation tree all run the same command, and one sub-window results.
  f.Main().MenuAction("N_Goods")->trigger();
  f.Main().ToolAction("TB_Goods")->trigger();
  QTreeWidgetItem* nav = f.Main().NavItem("N_Goods");
  emit nav->treeWidget()->itemClicked(nav, 0);
  QCoreApplication::processEvents();

  ASSERT_EQ(f.Main().MdiArea()->subWindowList().size(), 1);
  QMdiSubWindow* sub = f.Main().MdiArea()->subWindowList().first();
  auto* window = qobject_cast<TFm_GoodsManage*>(sub->widget());
  ASSERT_NE(window, nullptr);
  // The global Fm_GoodsManage points at the open window and is back to nullptr once it is
  // destroyed.
  EXPECT_EQ(window, Fm_GoodsManage);
  EXPECT_EQ(window->windowTitle(), "商品管理");
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_FALSE(window->ReadOnly());

  // The first type and the units, once; empty flags repaired.
  EXPECT_EQ(f.Db().Scalar("SELECT group_concat(GoodsTypeName || '/' || ParentGoodsTypeID || '/' || SortNum) FROM GoodsType").toString(),
            "新类别/0/1");
  // Five default units, in ID order.
  EXPECT_EQ(f.Db().Scalar("SELECT group_concat(GoodsUnitName, '') FROM (SELECT GoodsUnitName FROM GoodsUnit ORDER BY GoodsUnitID)").toString(),
            "支包个件套");
  EXPECT_EQ(f.Db().Scalar("SELECT group_concat(IsWarn || IsScoreGood, ',') FROM (SELECT * FROM GoodsInfo ORDER BY GoodsID)").toString(),
            "11,00");
  EXPECT_EQ(window->SelectedTypeID(), 1);

  // The user's captions, also when they change while the window is open.
  EXPECT_EQ(window->Grid()->Column("GoodsName")->Caption(), "商品名称");
  EXPECT_EQ(window->Grid()->Column("CustomField3")->Caption(), "自定义字段三");
  // ReopenGoodFieldCustom carries the changed caption to the grid of the open window.
  f.Db().Exec("UPDATE GoodFieldCustom SET GoodsName = '品名'");
  DM_Main->ReopenGoodFieldCustom();
  EXPECT_EQ(window->Grid()->Column("GoodsName")->Caption(), "品名");

  sub->close();
  // Closing schedules deletion; sending the deferred-delete events destroys the window now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Fm_GoodsManage, nullptr);
  // A second opening finds the defaults and adds none: still one type and five units.
  f.Main().RunCommand("N_Goods");
  EXPECT_EQ(f.Db().Count("GoodsType"), 1);
  EXPECT_EQ(f.Db().Count("GoodsUnit"), 5);
}

TEST(GoodsManage, WithoutRight28TheWindowIsReadOnly) {
  MainWindowFixture f;
  HooksScope hooks;
  RegisterMasterDataWindows();
  int edits = 0;
  // Counts editor openings and returns 0.
  RegisterShowProcedure(EditGoodsProcedure, [&edits](GoodsEditRequest&) {
    ++edits;
    return 0;
  });
  // Merge and search are registered too, so any command disabled below is disabled by the missing
  // right, not by a missing dialog.
  RegisterShowProcedure(MergeGoodsTypeProcedure, [] {});
  RegisterShowProcedure(SearchGoodsProcedure, [] { return SqlCondition(); });
  FillCatalogue(f.Db());
  f.registered.push_back("TFm_GoodsManage");
  // A user whose role holds right 40 only still reaches the list.
  f.Db().Exec("INSERT INTO UserInfo (UserID, UserName, IsValid, UserType) VALUES (5, '李四', 1, 1)");
  f.Db().Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (5, 9)");
  f.Db().Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (9, 40)");
  // User 5 holds only right 40, through role 9.
  f.SignIn(5, 1, {40});
  f.Main().show();
  f.Main().RunCommand("N_Goods");
  auto* window = FindMDIChild<TFm_GoodsManage>(QString(), false);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->ReadOnly());
  // Every editing command of the goods and of the type tree is disabled, while find and query stay
  // usable.
  for (const char* name : {"TB_Add", "TB_Delete", "TB_Edit", "TB_Import", "TB_MergeType", "N_Add", "N_CopyAdd", "N_Edit",
                           "N_Delete", "N_Rename", "N_DeleteNode"})
    EXPECT_FALSE(window->Command(name)->isEnabled()) << name;
  EXPECT_TRUE(window->Command("TB_Find")->isEnabled());
  EXPECT_TRUE(window->Command("TB_Query")->isEnabled());
  EXPECT_FALSE(window->findChild<QToolBar*>("ToolBarType")->isEnabled());
  // The grid has no popup menu.
  EXPECT_EQ(window->Grid()->UserPopupMenu(), nullptr);
  SelectType(*window, "日用");
  // Activating a row opens no editor.
  emit window->Grid()->RecordActivated(0);
  EXPECT_EQ(edits, 0);
  // Commands called anyway write nothing.
  MessageRecorder answers;
  window->DeleteGoods();
  window->AddSiblingType();
  EXPECT_TRUE(answers.Texts().isEmpty());
  // The type count is still the seeded five.
  EXPECT_EQ(f.Db().Count("GoodsType"), 5);

  // With right 28 everything is there.
  f.Db().Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (9, 28)");
  // The window is closed and opened again after the right is granted.
  FindMDIChild<TFm_GoodsManage>(QString(), false)->parentWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f.Main().RunCommand("N_Goods");
  window = FindMDIChild<TFm_GoodsManage>(QString(), false);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->ReadOnly());
  for (const char* name : {"TB_Add", "TB_Delete", "TB_Edit", "TB_MergeType", "N_Add", "N_CopyAdd", "N_Edit", "N_Delete", "N_Rename"})
    EXPECT_TRUE(window->Command(name)->isEnabled()) << name;
  // The grid's popup is now the goods menu.
  EXPECT_EQ(window->Grid()->UserPopupMenu(), window->GoodsMenu());
  SelectType(*window, "日用");
  emit window->Grid()->RecordActivated(0);
  // Activation now opens the editor once.
  EXPECT_EQ(edits, 1);
}

TEST(GoodsManage, CommandsOfDialogsNotYetBuiltStayDisabled) {
  WindowFixture f;
  // Unregisters the editor, search, duplicate check, settings, both merges and the import.
  for (const char* name : {EditGoodsProcedure.name, SearchGoodsProcedure.name, CheckRepeatProcedure.name, GoodsSettingsProcedure.name,
                           MergeGoodsTypeProcedure.name, MergeGoodsProcedure.name, ImportGoodsProcedure.name})
    ShowRegistry::Instance().Unregister(name);
  TFm_GoodsManage& w = f.Open();
  // Each command that needs one of those dialogs is disabled.
  for (const char* name : {"TB_Add", "TB_Edit", "N_Add", "N_CopyAdd", "N_Edit", "TB_Import", "TB_Find", "TB_CheckRepeat",
                           "TB_MergeType", "TB_Set"})
    EXPECT_FALSE(w.Command(name)->isEnabled()) << name;
  // Commands not tied to them stay enabled.
  for (const char* name : {"TB_Delete", "N_Delete", "TB_Query", "TB_Exit", "N_AddChild", "TB_Export"})
    EXPECT_TRUE(w.Command(name)->isEnabled()) << name;
}

TEST(GoodsManage, ExportWritesTheListedGoodsWithTheSeventeenColumns) {
  WindowFixture f(true, 1);  // export stays available without the goods right
  TFm_GoodsManage& w = f.Open();
  // 苹果 lists its two goods, which are the rows exported.
  SelectType(w, "苹果");
  ASSERT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果"}));
  ASSERT_TRUE(w.Command("TB_Export")->isEnabled());

  MessageRecorder messages;
  const QString file = f.folder.File("goods.xlsx");
  // The wizard is driven in two steps: the file name, then every column selected.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  w.Command("TB_Export")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + file});

  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // Three rows: the header and the two goods.
  ASSERT_EQ(book.rows.size(), 3);
  QStringList header;
  for (int c = 0; c < book.rows[0].size(); ++c) header << book.Text(0, c);
  EXPECT_EQ(header, (QStringList{"序号", "商品名称", "商品编码", "商品规格", "商品型号", "单位", "颜色", "产地", "最低库存",
                                 "最高库存", "单价", "参考进价", "预设售价", "品牌", "厂商", "条形码", "备注"}));
  // Column 0 numbers the rows from 1; column 12, under the preset price heading, holds SalePrice 8
  // of 红富士苹果.
  EXPECT_EQ(book.Text(1, 0), "1");
  EXPECT_EQ(book.Text(1, 1), "红富士苹果");
  EXPECT_EQ(book.Text(1, 2), "F002");
  EXPECT_EQ(book.Text(1, 5), "个");
  EXPECT_EQ(book.Text(1, 12), "8");
  EXPECT_EQ(book.Text(2, 1), "青苹果");
}

TEST(GoodsManage, ListsTheSelectedTypeAndWithDisplaySubTypeItsDescendants) {
  WindowFixture f;
  TFm_GoodsManage& w = f.Open();
  // The top level follows SortNum: 食品 (1) before 日用 (5).
  EXPECT_EQ(TypeChildren(w, nullptr), (QStringList{"食品", "日用"}));
  EXPECT_EQ(TypeChildren(w, TypeItem(w, "食品")), (QStringList{"水果", "饮料"}));
  EXPECT_EQ(w.SelectedTypeID(), 1);
  // Type 1 holds no goods of its own and DisplaySubType is 0, so the list is empty.
  EXPECT_TRUE(ListedNames(w).isEmpty());
  SelectType(w, "苹果");
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果"}));
  // The first row is current after a type is chosen.
  EXPECT_EQ(w.Grid()->CurrentRecord(), 0);
  // Type and unit names are joined into each row.
  EXPECT_EQ(w.Model()->Value(0, "GoodsTypeName").toString(), "苹果");
  EXPECT_EQ(w.Model()->Value(0, "GoodsUnitName").toString(), "个");

  // Changes announced elsewhere reload the list once, from the event loop, on the same goods.
  w.Grid()->SetCurrentRecord(1);
  f.db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) VALUES ('新苹果', 4, 1)");
  SignalCounter resets(w.Model(), &QAbstractItemModel::modelReset);
  // Three announcements in a row are folded into one reload, which runs only once the event loop
  // turns.
  for (int i = 0; i < 3; ++i) DM_Main->Changes()->Announce(ChangeKind::Goods);
  EXPECT_EQ(resets.count(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果", "新苹果"}));
  // The current row is kept by goods ID, not by position.
  EXPECT_EQ(w.CurrentGoodsID(), GoodsId(f.db, "青苹果"));
  f.db.Exec("DELETE FROM GoodsInfo WHERE GoodsName = '新苹果'");

  SelectType(w, "日用");
  // Only 牙刷: 旧牙刷 is deleted.
  EXPECT_EQ(ListedNames(w), QStringList{"牙刷"});
  // Every exported column is a field of the list.
  for (const auto& [field, caption] : GoodsExportColumns()) EXPECT_GE(w.Model()->FieldIndex(field), 0) << field.toStdString();

  // With DisplaySubType 1 a type lists its descendants too: 食品 gives 香蕉 from 水果, the two apples
  // from 苹果 and 橙汁 from 饮料, in GoodsID order.
  IniWrite(IniKeys::DisplaySubType, "1");
  SelectType(w, "食品");
  EXPECT_EQ(ListedNames(w), (QStringList{"香蕉", "红富士苹果", "青苹果", "橙汁"}));
  // A cycle of parents in the database: the window still opens and lists.
  f.db.Exec("UPDATE GoodsType SET ParentGoodsTypeID = 4 WHERE GoodsTypeID = 1");
  w.RefreshGoodsType();
  SelectType(w, "水果");
  EXPECT_EQ(ListedNames(w), (QStringList{"香蕉", "红富士苹果", "青苹果"}));
  // Puts the setting back.
  IniWrite(IniKeys::DisplaySubType, "0");
}

TEST(GoodsManage, TypeTreeCommands) {
  WindowFixture f;
  TFm_GoodsManage& w = f.Open();
  MessageRecorder answers;

  // The tree keeps what the user expanded and collapsed.
  w.TypeTree()->collapse(TypeItem(w, "水果")->index());
  w.RefreshGoodsType();
  EXPECT_TRUE(w.TypeTree()->isExpanded(TypeItem(w, "食品")->index()));
  EXPECT_FALSE(w.TypeTree()->isExpanded(TypeItem(w, "水果")->index()));

  // Added types come last among their siblings and are selected.
  SelectType(w, "水果");
  // A sibling of 水果 is added under 食品, last, with the default name.
  w.AddSiblingType();
  EXPECT_EQ(TypeChildren(w, TypeItem(w, "食品")), (QStringList{"水果", "饮料", "新类别"}));
  EXPECT_EQ(w.TypeTree()->currentIndex().data().toString(), "新类别");
  const int added = w.SelectedTypeID();
  // Its name is open for typing at once: what is typed is stored.
  const auto nameEditor = [&w]() -> QLineEdit* {
    for (QLineEdit* edit : w.TypeTree()->viewport()->findChildren<QLineEdit*>())
      if (edit->isVisible()) return edit;
    return nullptr;
  };
  ASSERT_NE(nameEditor(), nullptr);
  // The whole default name is selected, so typing replaces it.
  EXPECT_EQ(nameEditor()->selectedText(), "新类别");
  QTest::keyClicks(nameEditor(), "Tea");
  QTest::keyClick(nameEditor(), Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits the edit from the event loop
  EXPECT_EQ(f.db.Scalar("SELECT GoodsTypeName FROM GoodsType WHERE GoodsTypeID = ?", {added}).toString(), "Tea");
  // A child of the new type is added and opened for naming as well.
  w.AddChildType();
  ASSERT_NE(nameEditor(), nullptr);
  EXPECT_EQ(f.db.Scalar("SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = ?", {w.SelectedTypeID()}).toInt(), added);
  QTest::keyClick(nameEditor(), Qt::Key_Escape);  // the name "新类别" stays
  QCoreApplication::processEvents();
  EXPECT_EQ(w.TypeTree()->currentIndex().data().toString(), "新类别");

  // Renaming in place stores the text; a blank name is refused and the old one shown again.
  QStandardItem* item = TypeItem(w, "饮料");
  // Setting the item's text stores it; the apostrophe is kept as typed.
  item->setText("饮品 O'Neil");
  EXPECT_EQ(f.db.Scalar("SELECT GoodsTypeName FROM GoodsType WHERE GoodsTypeID = 3").toString(), "饮品 O'Neil");
  item->setText("  ");
  // The old name comes back and the stored one is untouched.
  EXPECT_EQ(item->text(), "饮品 O'Neil");
  EXPECT_EQ(answers.Texts(), QStringList{"类别名称不能为空！"});
  answers.Clear();

  // Moving among siblings and up one level.
  SelectType(w, "饮品 O'Neil");
  // Moving up swaps 饮品 O'Neil with 水果; the second call, at the first place, changes nothing.
  w.MoveTypeUp();
  EXPECT_EQ(TypeChildren(w, TypeItem(w, "食品")).mid(0, 2), (QStringList{"饮品 O'Neil", "水果"}));
  EXPECT_EQ(w.TypeTree()->currentIndex().data().toString(), "饮品 O'Neil");
  w.MoveTypeUp();  // first already: nothing
  EXPECT_EQ(TypeChildren(w, TypeItem(w, "食品")).first(), "饮品 O'Neil");
  SelectType(w, "苹果");
  // 苹果 leaves 水果 for 食品 and is placed right after 水果, before Tea.
  w.MoveTypeUpLevel();
  EXPECT_EQ(TypeChildren(w, TypeItem(w, "食品")), (QStringList{"饮品 O'Neil", "水果", "苹果", "Tea"}));

  // Deleting: refused with goods, refused with children, after the question.
  SelectType(w, "苹果");
  // 苹果 still has valid goods and Tea has the child added above; both questions go through, then
  // each delete is refused.
  w.DeleteType();
  SelectType(w, "Tea");
  w.DeleteType();
  EXPECT_EQ(answers.Texts(), (QStringList{"您确定要删除当前类别吗?", "该类别不为空，不能删除！", "您确定要删除当前类别吗?",
                                          "该类别下有下级分类，不能删除！"}));
  // The refusals come as information messages.
  EXPECT_EQ(answers.Texts(MsgKind::Information), (QStringList{"该类别不为空，不能删除！", "该类别下有下级分类，不能删除！"}));
  EXPECT_EQ(w.TypeTree()->currentIndex().data().toString(), "Tea");
  answers.Clear();
  answers.QueueAnswer(MsgAnswer::No);
  SelectType(w, "苹果");
  // With 苹果's goods deleted only invalid ones remain; the first delete is answered No and all
  // seven types stay (five seeded, Tea and its child), the second removes it.
  f.db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsTypeID = 4");
  w.DeleteType();
  EXPECT_EQ(f.db.Count("GoodsType"), 7);
  w.DeleteType();
  EXPECT_EQ(f.db.Count("GoodsType"), 6);
  EXPECT_EQ(TypeItem(w, "苹果"), nullptr);
  // The selection moves to 水果.
  EXPECT_EQ(w.TypeTree()->currentIndex().data().toString(), "水果");
}

TEST(GoodsManage, DeleteMoveAndMergeTheSelectedGoods) {
  WindowFixture f;
  std::vector<std::pair<int, int>> merged;
  // Records the two IDs passed to the merge.
  RegisterShowProcedure(MergeGoodsProcedure, [&merged](int a, int b) { merged.emplace_back(a, b); });
  IniWrite(IniKeys::DisplaySubType, "1");
  TFm_GoodsManage& w = f.Open();
  SelectType(w, "食品");
  ASSERT_EQ(ListedNames(w), (QStringList{"香蕉", "红富士苹果", "青苹果", "橙汁"}));

  // "合并" only with exactly two goods selected.
  for (const QList<int>& rows : {QList<int>{1}, QList<int>{0, 2, 3}, QList<int>{1, 3}}) {
    SelectRows(w, rows);
    emit w.GoodsMenu()->aboutToShow();
    EXPECT_EQ(w.Command("N_Merge")->isEnabled(), rows.size() == 2) << rows.size();
  }
  // Rows 1 and 3 are 红富士苹果 and 橙汁, passed in list order.
  w.Command("N_Merge")->trigger();
  EXPECT_EQ(merged, (std::vector<std::pair<int, int>>{{GoodsId(f.db, "红富士苹果"), GoodsId(f.db, "橙汁")}}));
  // A stock row makes 红富士苹果 in use.
  f.db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (?, 1, 1, 1)",
            {GoodsId(f.db, "红富士苹果")});

  MessageRecorder answers;
  // Rows 0, 1 and 3 are 香蕉, 红富士苹果 and 橙汁; after one question the goods in use is named and kept,
  // the other two get IsValid 0, three invalid with 旧牙刷.
  SelectRows(w, {0, 1, 3});
  w.DeleteGoods();
  EXPECT_EQ(answers.Texts(), (QStringList{"您确认要删除所选记录吗?", "商品红富士苹果正在使用中，不能被删除;\r\n"}));
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果"}));
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM GoodsInfo WHERE IsValid = 0").toInt(), 3);
  answers.Clear();

  // The move menu is built from the tree; parents open their submenus.
  SelectRows(w, {0, 1});
  emit w.GoodsMenu()->aboutToShow();
  QMenu* moveTo = w.MoveToMenu();
  ASSERT_EQ(moveTo->actions().size(), 2);
  EXPECT_EQ(moveTo->actions()[0]->text(), "食品");
  ASSERT_NE(moveTo->actions()[0]->menu(), nullptr);
  EXPECT_EQ(moveTo->actions()[1]->menu(), nullptr);
  moveTo->actions()[1]->trigger();  // 日用
  EXPECT_EQ(answers.Texts(), QStringList{"选中商品已移动到类别日用下"});
  // Both apples left 食品's subtree and its other goods were deleted, so it lists nothing.
  EXPECT_TRUE(ListedNames(w).isEmpty());
  SelectType(w, "日用");
  // 日用 lists the moved goods and 牙刷, in GoodsID order.
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果", "牙刷"}));
  IniWrite(IniKeys::DisplaySubType, "0");
}

TEST(GoodsManage, QuickSearchOverAllTypes) {
  WindowFixture f;
  TFm_GoodsManage& w = f.Open();
  MessageRecorder answers;
  // U+3000, the ideographic space, also separates words; both words must match, which holds for
  // the two apples only, though the selected type 1 has no goods.
  w.KeyEdit()->SetText(QString::fromUtf8("苹果\u3000F00"));
  QTest::keyClick(w.KeyEdit(), Qt::Key_Return);
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果"}));
  // The apostrophe and % cause no error message; no goods matches.
  w.KeyEdit()->SetText("O'Neil 100%");
  w.Command("TB_Query")->trigger();
  EXPECT_TRUE(ListedNames(w).isEmpty());
  EXPECT_TRUE(answers.Texts().isEmpty());

  // An empty search asks first; No leaves the list.
  w.KeyEdit()->SetText("   ");
  // With No the list stays empty; the second call, with no answer queued, lists all five valid
  // goods.
  answers.QueueAnswer(MsgAnswer::No);
  w.QuickSearch();
  EXPECT_TRUE(ListedNames(w).isEmpty());
  w.QuickSearch();
  EXPECT_EQ(answers.Texts(), (QStringList{"您没有输入任何检索关键字，确认检索所有数据吗？", "您没有输入任何检索关键字，确认检索所有数据吗？"}));
  EXPECT_EQ(ListedNames(w).size(), 5);
  answers.Clear();

  // Too many words or too long a text: a message, and the list stays as it was.
  w.KeyEdit()->SetText(QString("苹果 ").repeated(30));
  // Thirty words pass the limit of 20 and 300 characters the limit of 200; both are refused with a
  // warning and the list keeps its five rows.
  w.QuickSearch();
  w.KeyEdit()->SetText(QString(300, QChar(u'果')));
  w.QuickSearch();
  EXPECT_EQ(answers.Texts(MsgKind::Warning),
            (QStringList{"查询关键字太多,不能超过20个!", "查询内容太长,不能超过200个字!"}));
  EXPECT_EQ(ListedNames(w).size(), 5);
  answers.Clear();

  // A statement the database refuses is shown; the list stays usable.
  f.db.Exec("ALTER TABLE GoodsUnit RENAME TO GoodsUnitAway");
  // With the unit table renamed the search query fails: one error message and an empty list.
  w.KeyEdit()->SetText("苹果");
  w.QuickSearch();
  EXPECT_EQ(answers.Texts(MsgKind::Error).size(), 1);
  EXPECT_EQ(w.Model()->rowCount(), 0);
  f.db.Exec("ALTER TABLE GoodsUnitAway RENAME TO GoodsUnit");
  // Once the table is back, the same search works again.
  w.QuickSearch();
  EXPECT_EQ(ListedNames(w), (QStringList{"红富士苹果", "青苹果"}));
}

TEST(GoodsManage, EditorEntryPoints) {
  WindowFixture f;
  std::vector<GoodsEditRequest> requests;
  // A stand-in editor that saves what it gets, with a new name.
  RegisterShowProcedure(EditGoodsProcedure, [&requests](GoodsEditRequest& request) {
    requests.push_back(request);
    // A * is appended so the reload can be seen; an empty new name becomes just *.
    request.record.SetValue("GoodsName", request.record.Value("GoodsName").toString() + "*");
    request.record.Save();
    return request.record.GoodsID();
  });
  TFm_GoodsManage& v = f.Open();
  MessageRecorder answers;
  SelectType(v, "苹果");

  // With 苹果 selected the add request carries type 4, IsWarn 1 and the list itself.
  v.AddGoods();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mode, GoodsEditMode::Add);
  EXPECT_EQ(requests[0].list, &v);
  EXPECT_EQ(requests[0].record.Value("GoodsTypeID").toInt(), 4);
  EXPECT_EQ(requests[0].record.Value("IsWarn").toInt(), 1);
  // The list shows the new goods as its current row.
  EXPECT_EQ(ListedNames(v), (QStringList{"红富士苹果", "青苹果", "*"}));
  // The new goods is the current row, the third.
  EXPECT_EQ(v.Grid()->CurrentRecord(), 2);

  SelectRows(v, {0, 1});
  // With two rows selected both commands refuse with a message and call no editor.
  v.CopyAddGoods();
  v.EditGoods();
  EXPECT_EQ(answers.Texts(), (QStringList{"请选择单条记录复制添加!", "请选择单条记录进行修改!"}));
  EXPECT_EQ(requests.size(), 1u);

  SelectRows(v, {1});
  // Copy of 青苹果: a new record with its code; once saved, 青苹果* is current.
  v.CopyAddGoods();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].mode, GoodsEditMode::CopyAdd);
  EXPECT_TRUE(requests[1].record.IsNew());
  EXPECT_EQ(requests[1].record.Value("GoodCode").toString(), "F003");
  EXPECT_EQ(v.Model()->Value(v.Grid()->CurrentRecord(), "GoodsName").toString(), "青苹果*");

  SelectRows(v, {0});
  // Activating row 0 edits 红富士苹果, which the procedure renames with a *; the list stays on row 0.
  emit v.Grid()->RecordActivated(0);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].mode, GoodsEditMode::Edit);
  EXPECT_EQ(requests[2].record.GoodsID(), GoodsId(f.db, "红富士苹果*"));
  EXPECT_EQ(v.Grid()->CurrentRecord(), 0);
  // One row down is 青苹果; two up from there would leave the list, so that move is refused.
  EXPECT_TRUE(v.MoveCurrentGoods(1));
  EXPECT_EQ(v.CurrentGoodsID(), GoodsId(f.db, "青苹果"));
  EXPECT_FALSE(v.MoveCurrentGoods(-2));
}

TEST(GoodsManage, ImportTakesTheWorkbookFromTheFileChooser) {
  WindowFixture f;
  std::vector<std::pair<QString, int>> imports;
  // Records the file and the type; returns false.
  RegisterShowProcedure(ImportGoodsProcedure, [&imports](const QString& fileName, int typeId) {
    imports.emplace_back(fileName, typeId);
    return false;
  });
  TFm_GoodsManage& w = f.Open();
  SelectType(w, "苹果");
  ASSERT_TRUE(w.Command("TB_Import")->isEnabled());
  FileChooserRecorder chooser;
  // One answer only: the second trigger finds none, which counts as cancelling.
  chooser.QueueAnswer(f.folder.File("商品.xlsx"));
  w.Command("TB_Import")->trigger();
  w.Command("TB_Import")->trigger();  // cancelled: no import
  ASSERT_EQ(chooser.Requests().size(), 2u);
  EXPECT_EQ(chooser.Requests()[0].kind, FileChoice::Open);
  // The chooser opens with one Excel filter.
  EXPECT_EQ(chooser.Requests()[0].filters, QStringList{"Excel文件(*.xls *.xlsx)"});
  // One import, with the chosen file and the selected type 4.
  EXPECT_EQ(imports, (std::vector<std::pair<QString, int>>{{f.folder.File("商品.xlsx"), 4}}));

  // Without the import registered the command stays disabled.
  ShowRegistry::Instance().Unregister(ImportGoodsProcedure.name);
  // Unregistering disables the command at once, with the window still open.
  EXPECT_FALSE(w.Command("TB_Import")->isEnabled());
}

TEST(GoodsManageScreenshot, SignedInMainWindowWithTheGoodsList) {
  SetupApplicationLook();
  MainWindowFixture f;
  FillCatalogue(f.Db());
  // FormCreate builds the main window's content before the targets are registered.
  ASSERT_TRUE(f.Main().FormCreate());
  f.RegisterEveryTarget();
  RegisterMasterDataWindows();
  f.registered.push_back("TFm_GoodsManage");
  // Sub types are shown, so 食品 lists four goods.
  IniWrite(IniKeys::DisplaySubType, "1");
  f.SignIn(1, 0);
  // The status text is set by hand for the picture.
  f.Main().StatusPane("SPUser")->setText("登录用户:系统管理员");
  f.Main().resize(1280, 760);
  f.Main().show();
  // Waits until the window is on screen so the picture is not blank.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_Goods");
  auto* window = FindMDIChild<TFm_GoodsManage>(QString(), false);
  ASSERT_NE(window, nullptr);
  SelectType(*window, "食品");
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Model()->rowCount(), 4);
  EXPECT_EQ(window->Grid()->Column("GoodsName")->Caption(), "商品名称");
  // The grid shows its first columns (its model's first column, GoodsID, is hidden).
  EXPECT_EQ(window->Grid()->View()->horizontalScrollBar()->value(), 0);
  KeepScreenshot(&f.Main(), "goods-manage.png");
  // Puts the setting back.
  IniWrite(IniKeys::DisplaySubType, "0");
}
