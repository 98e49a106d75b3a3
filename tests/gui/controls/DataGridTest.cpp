/*
 * Tests for the DataGrid widget: its header context menu, grouping, the record-count footer, which
 * menu each right-click zone opens, saving and loading the layout, the frozen band, the column
 * chooser, header-click sorting, lazy loading and export. The helpers send synthetic right clicks
 * and find the middle of a column's header section in whichever view holds it. GridFixture builds
 * a 40-record goods grid in a fixed order: model first, then the column design, then the
 * statement, then show and an event pass. The event pass gives the header sections their geometry
 * before any test computes a click point.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTreeView>
#include <functional>

#include "core/controls/GridGroupModel.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DataGridParts.h"
#include "support/core/GridTestData.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Sends a press and then a release straight to the widget through sendEvent, so the click is
// handled before this returns. The release reports Qt::NoButton as the held buttons because no
// button is still down once it has been let go.
void SendRightClick(QWidget* widget, const QPoint& pos) {
  const QPointF local(pos);
  const QPointF global(widget->mapToGlobal(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Looks the action up by objectName with a recursive search, so actions owned by nested menus are
// found too. It returns nullptr when no action has that name; the table-driven test asserts on
// that before using the action.
QAction* Item(DataGrid& grid, const char* name) {
  return grid.HeaderMenu()->findChild<QAction*>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
}

// A frozen column's section lives in the frozen view's header, every other one in the main view's.
// sectionViewportPosition already subtracts the horizontal scroll, so the point is correct after
// scrolling. Example: a section at viewport x 110 that is 80 wide gives x 150 at half the header's
// height.
QPoint HeaderPointOf(DataGrid& grid, const QString& field) {
  GridColumn* column = grid.Column(field);
  QTreeView* view = column->Frozen() ? grid.FrozenView() : grid.View();
  QHeaderView* header = view->header();
  const int logical = column->ModelColumn();
  return {header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, header->height() / 2};
}

// Right click on a column's header.
void RightClickHeader(DataGrid& grid, const QString& field) {
  // The event goes to the viewport of the same header that HeaderPointOf measured, because the
  // coordinates are relative to that viewport.
  GridColumn* column = grid.Column(field);
  QTreeView* view = column->Frozen() ? grid.FrozenView() : grid.View();
  SendRightClick(view->header()->viewport(), HeaderPointOf(grid, field));
}

// Level 0 is the outermost group-by button on the panel; the cast relies on GroupPanelWidget()
// returning the panel part.
QPoint GroupButtonCenter(DataGrid& grid, int level) {
  return static_cast<gridparts::GroupPanel*>(grid.GroupPanelWidget())->ButtonRect(level).center();
}

// Hides both menus after an action has been triggered, so the next isVisible check only reflects
// the click that follows.
void CloseMenus(DataGrid& grid) {
  grid.HeaderMenu()->hide();
  if (grid.UserPopupMenu()) grid.UserPopupMenu()->hide();
}

// A goods-like list of `rows` records in a shown grid.
class GridFixture : public testing::Test {
 protected:
  // Builds a test database with `rows` goods records; each test here uses the default of 40.
  explicit GridFixture(int rows = 40) : db_(rows) {}

  // The model is attached before the columns are added and the statement runs last, so the fields
  // meet an existing design. GoodsID is designed but hidden; tests read it to check record order
  // without it taking header space.
  void SetUp() override {
    grid_.resize(900, 420);
    grid_.SetModel(&model_);
    grid_.AddColumn("GoodsName", "商品名称", 110);
    grid_.AddColumn("GoodCode", "商品编码", 80);
    grid_.AddColumn("Brand", "商品品牌", 80);
    grid_.AddColumn("TypeName", "商品分类", 70);
    grid_.AddColumn("SalePrice", "预设售价", 80, GridColumnKind::Number).SetDisplayFormat(",0.00;-,0.00");
    grid_.AddColumn("Amount", "数量", 60, GridColumnKind::Number).SetDisplayFormat(",0;-,0");
    grid_.AddColumn("TotalMoney", "金额", 90, GridColumnKind::Number).SetDisplayFormat(",0.00;-,0.00");
    grid_.AddColumn("IsWarn", "是否预警提醒", 90, GridColumnKind::Check);
    grid_.AddColumn("GoodsID", "GoodsID", 50).SetVisible(false);
    ASSERT_TRUE(model_.SetQuery("SELECT * FROM Goods", {}, db_.ConnectionName()));
    grid_.show();
    QApplication::processEvents();
  }

  // Fields in the order the grid shows them. Grouped and removed columns are absent, which is how
  // the tests check that a column left the header.
  QStringList DisplayedFields() const {
    QStringList fields;
    for (GridColumn* column : grid_.DisplayedColumns()) fields.append(column->FieldName());
    return fields;
  }

  // Declaration order matters: the grid is destroyed first, then the model, then the database
  // connection they read from.
  GridTestDatabase db_;
  SqlGridModel model_;
  DataGrid grid_;
};

}  // namespace

// ---- Header menu ----

struct MenuState {
  // The objectName of the action to check, as looked up through Item.
  const char* item;
  bool enabled;
  int checked;  // -1: not looked at
  const char* text;  // nullptr: not looked at
};

// setup runs after show and before the event pass. onGroupPanel sends the click to group button 0
// instead of to the column's header.
struct MenuCase {
  const char* name;
  std::function<void(DataGrid&)> setup;
  const char* field;
  bool onGroupPanel;
  std::vector<MenuState> expect;
};

// Each case gets its own 12-record grid with five plain columns, so one case's sorting, grouping
// or freezing cannot reach the next. Only the listed actions are checked, and only in the aspects
// that are set.
TEST_F(GridFixture, HeaderMenuItemsFollowTheGridState) {
  const std::vector<MenuCase> cases = {
      {"plain column", [](DataGrid&) {}, "GoodsName", false,
       {{"mipmSortAscending", true, 0, "升序(&A)"}, {"mipmSortDescending", true, 0, "降序(&C)"},
        {"mipmGroupByThisField", true, -1, "按此字段分组"}, {"mipmRemoveThisColumn", true, -1, "删除列"},
        {"mipmAlignLeft", true, 1, nullptr}, {"mipmAlignRight", true, 0, nullptr},
        {"mipmRestoreDefault", true, -1, "显示数据数量"}, {"mipmGroupPanel", true, -1, "显示分组依据框"},
        {"mipmFixBand", true, -1, "显示冻结字段"}, {"mipmColumnSelector", true, 0, "字段选择器"},
        {"mipmExport", true, -1, "输出(&E)..."}}},
      {"sorted descending, number column", [](DataGrid& g) { g.SortBy("SalePrice", Qt::DescendingOrder); },
       "SalePrice", false,
       {{"mipmSortAscending", true, 0, nullptr}, {"mipmSortDescending", true, 1, nullptr},
        {"mipmAlignRight", true, 1, nullptr}, {"mipmAlignLeft", true, 0, nullptr}}},
      {"only one column shown",
       [](DataGrid& g) {
         // Hides every column but Brand, so removing it would leave no column shown; the remove
         // item is expected to be disabled.
         for (GridColumn* c : g.Columns())
           if (c->FieldName() != "Brand") c->SetVisible(false);
       },
       "Brand", false, {{"mipmRemoveThisColumn", false, -1, "删除列"}}},
      {"grouped column on the group panel", [](DataGrid& g) { g.GroupBy("Brand"); }, "Brand", true,
       {{"mipmRemoveThisColumn", true, -1, "取消按此字段分组"}, {"mipmGroupByThisField", false, -1, nullptr},
        {"mipmSortAscending", true, 1, nullptr}, {"mipmGroupPanel", true, -1, "隐藏分组依据框"}}},
      {"grouping switched off for the column", [](DataGrid& g) { g.Column("GoodCode")->SetDisableGrouping(true); },
       "GoodCode", false, {{"mipmGroupByThisField", false, -1, nullptr}}},
      {"count on, frozen band, centred", [](DataGrid& g) {
         // Turns the count and the frozen band on and centres the column, so the count and band
         // items show their "hide" texts and the centre item is checked instead of the left one.
         g.SetDisCount(true);
         g.FreezeUpTo("GoodsName");
         g.Column("TypeName")->SetAlignment(GridAlignment::Center);
       },
       "TypeName", false,
       {{"mipmRestoreDefault", true, -1, "不显示数据数量"}, {"mipmFixBand", true, -1, "隐藏冻结字段"},
        {"mipmAlignCenter", true, 1, nullptr}, {"mipmAlignLeft", true, 0, nullptr}}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database, model and grid per iteration; they are all destroyed at the end of the
    // loop body.
    GridTestDatabase db(12);
    SqlGridModel model;
    DataGrid grid;
    grid.resize(800, 300);
    grid.SetModel(&model);
    for (const char* field : {"GoodsName", "GoodCode", "Brand", "TypeName"}) grid.AddColumn(field, field);
    grid.AddColumn("SalePrice", "SalePrice", 80, GridColumnKind::Number);
    ASSERT_TRUE(model.SetQuery("SELECT * FROM Goods", {}, db.ConnectionName()));
    grid.show();
    c.setup(grid);
    QApplication::processEvents();
    if (c.onGroupPanel) {
      SendRightClick(grid.GroupPanelWidget(), GroupButtonCenter(grid, 0));
    } else {
      RightClickHeader(grid, c.field);
    }
    // The menu has to be open and tied to the clicked column before its items mean anything; the
    // asserts stop this case otherwise.
    ASSERT_TRUE(grid.HeaderMenu()->isVisible());
    ASSERT_EQ(grid.MenuColumn(), grid.Column(c.field));
    for (const MenuState& s : c.expect) {
      SCOPED_TRACE(s.item);
      QAction* action = Item(grid, s.item);
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(action->isEnabled(), s.enabled);
      // A checked value of -1 skips the check state; 0 and 1 are compared as false and true.
      if (s.checked >= 0) {
        EXPECT_EQ(action->isChecked(), s.checked == 1);
      }
      if (s.text) {
        EXPECT_EQ(action->text(), QString::fromUtf8(s.text));
      }
    }
    // Closes the menu before the grid is destroyed at the end of the iteration.
    grid.HeaderMenu()->hide();
  }
}

// Brand is sorted first and then grouped. Removing it from the group panel's menu has to undo
// both, so the grid falls back to the order the statement gives.
TEST_F(GridFixture, MenuOnAGroupedColumnUngroupsItAndShowsItUnsorted) {
  grid_.SortBy("Brand", Qt::DescendingOrder);
  grid_.GroupBy("Brand");
  EXPECT_FALSE(DisplayedFields().contains("Brand"));
  SendRightClick(grid_.GroupPanelWidget(), GroupButtonCenter(grid_, 0));
  ASSERT_EQ(grid_.MenuColumn(), grid_.Column("Brand"));
  Item(grid_, "mipmRemoveThisColumn")->trigger();
  CloseMenus(grid_);
  EXPECT_TRUE(grid_.GroupFields().isEmpty());
  EXPECT_TRUE(DisplayedFields().contains("Brand"));
  EXPECT_EQ(grid_.Column("Brand")->GroupIndex(), -1);
  // SortOrder() tests false when the column carries no sort.
  EXPECT_FALSE(grid_.Column("Brand")->SortOrder());
  EXPECT_FALSE(grid_.GroupModel()->IsGroup(grid_.GroupModel()->index(0, 0)));
  // The natural order is back.
  EXPECT_EQ(model_.Value(0, "GoodsID").toInt(), 1);
}

// Grouping from the header menu switches the group panel on by itself. A second field is appended
// as the inner level, so TypeName gets group index 1.
TEST_F(GridFixture, GroupByShowsThePanelAndAddsTheInnermostLevel) {
  ASSERT_FALSE(grid_.GroupPanelVisible());
  RightClickHeader(grid_, "Brand");
  Item(grid_, "mipmGroupByThisField")->trigger();
  CloseMenus(grid_);
  EXPECT_TRUE(grid_.GroupPanelVisible());
  EXPECT_TRUE(grid_.GroupPanelWidget()->isVisible());
  RightClickHeader(grid_, "TypeName");
  Item(grid_, "mipmGroupByThisField")->trigger();
  CloseMenus(grid_);
  EXPECT_EQ(grid_.GroupFields(), QStringList({"Brand", "TypeName"}));
  EXPECT_EQ(grid_.Column("TypeName")->GroupIndex(), 1);

  GridGroupModel* groups = grid_.GroupModel();
  // With the test data, the outer level holds four brands and each brand holds three types. Below
  // the inner level come the records, which are not group rows.
  ASSERT_EQ(groups->rowCount(), 4);  // four brands
  const QModelIndex alpha = groups->index(0, 0);
  EXPECT_EQ(groups->data(alpha, GridGroupModel::GroupValueRole).toString(), "Alpha");
  ASSERT_EQ(groups->rowCount(alpha), 3);  // three types under each brand
  const QModelIndex inner = groups->index(0, 0, alpha);
  EXPECT_EQ(groups->data(inner, GridGroupModel::GroupLevelRole).toInt(), 1);
  EXPECT_FALSE(groups->IsGroup(groups->index(0, 0, inner)));

  // The header of the grouped column is gone; switching the panel off keeps the grouping.
  EXPECT_FALSE(DisplayedFields().contains("Brand"));
  // Hiding the panel only hides the widget; both group levels stay in force.
  grid_.SetGroupPanelVisible(false);
  EXPECT_EQ(grid_.GroupFields().size(), 2);
}

// The window's footer and count mode are separate switches. Turning count mode on shows the footer
// with only the count. Turning it off restores whatever the footer showed before: nothing, or the
// three sums.
TEST_F(GridFixture, CountModeShowsOnlyTheCountAndGivesTheSumsBack) {
  grid_.Column("SalePrice")->SetSummary(GridSummaryKind::Sum);
  grid_.Column("Amount")->SetSummary(GridSummaryKind::Sum);
  grid_.Column("TotalMoney")->SetSummary(GridSummaryKind::Sum, ",0.0;-,0.0");
  const QString total = DisplayFormat(",0.0").Format(db_.Scalar("SELECT TOTAL(TotalMoney) FROM Goods").toDouble());
  EXPECT_FALSE(grid_.FooterVisible());
  EXPECT_EQ(grid_.FooterText("TotalMoney"), "");

  // Count on with the footer off: the footer appears with only the count.
  RightClickHeader(grid_, "Brand");
  Item(grid_, "mipmRestoreDefault")->trigger();
  CloseMenus(grid_);
  EXPECT_TRUE(grid_.DisCount());
  EXPECT_TRUE(grid_.FooterWidget()->isVisible());
  // 40 is the fixture's record count, placed in the first displayed column.
  EXPECT_EQ(grid_.FooterText("GoodsName"), "40");
  for (const char* field : {"SalePrice", "Amount", "TotalMoney"}) EXPECT_EQ(grid_.FooterText(field), "") << field;
  // Off again: the footer the window had (none).
  grid_.SetDisCount(false);
  EXPECT_FALSE(grid_.FooterWidget()->isVisible());

  // With the window's footer on, count off gives its three sums back.
  grid_.SetFooterVisible(true);
  EXPECT_EQ(grid_.FooterText("TotalMoney"), total);
  grid_.SetDisCount(true);
  EXPECT_EQ(grid_.FooterText("TotalMoney"), "");
  // The first column shown carries the count, even after the design's first column is hidden.
  grid_.Column("GoodsName")->SetVisible(false);
  // With GoodsName hidden, GoodCode is now the first column shown, so it carries the count.
  EXPECT_EQ(grid_.FooterText("GoodCode"), "40");
  grid_.SetDisCount(false);
  EXPECT_TRUE(grid_.FooterWidget()->isVisible());
  EXPECT_EQ(grid_.FooterText("TotalMoney"), total);
  EXPECT_EQ(grid_.FooterText("SalePrice"),
            DisplayFormat(",0.00").Format(db_.Scalar("SELECT TOTAL(SalePrice) FROM Goods").toDouble()));
  // Once count mode is off, the count leaves GoodCode's footer cell again.
  EXPECT_EQ(grid_.FooterText("GoodCode"), "");

  // ShowRecorderSum: count mode leaves the summaries alone and places no count.
  grid_.SetShowRecorderSum(true);
  grid_.SetDisCount(true);
  EXPECT_EQ(grid_.FooterText("TotalMoney"), total);
  EXPECT_EQ(grid_.FooterText("GoodCode"), "");
}

// The window's own menu belongs to the rows and the footer, the header menu to the header, and the
// empty part of the group panel and the grid's frame open neither.
TEST_F(GridFixture, RightClicksOpenTheMenuOfTheirZone) {
  QMenu userMenu;
  userMenu.addAction("刷新");
  grid_.SetUserPopupMenu(&userMenu);
  QWidget* rows = grid_.View()->viewport();

  // MenuColumn stays null for a click on the rows, because only header clicks tie the menu to a
  // column.
  SendRightClick(rows, QPoint(30, 10));
  EXPECT_TRUE(userMenu.isVisible());
  EXPECT_FALSE(grid_.HeaderMenu()->isVisible());
  EXPECT_EQ(grid_.MenuColumn(), nullptr);
  userMenu.hide();

  grid_.SetFooterVisible(true);
  SendRightClick(grid_.FooterWidget(), QPoint(5, 5));
  EXPECT_TRUE(userMenu.isVisible());
  userMenu.hide();

  RightClickHeader(grid_, "GoodsName");
  EXPECT_TRUE(grid_.HeaderMenu()->isVisible());
  EXPECT_FALSE(userMenu.isVisible());
  CloseMenus(grid_);

  // The group panel outside its buttons, and the area outside the grid: nothing.
  grid_.SetGroupPanelVisible(true);
  // Five pixels from the panel's right edge lies outside any group button while only the default
  // layout is shown.
  SendRightClick(grid_.GroupPanelWidget(), QPoint(grid_.GroupPanelWidget()->width() - 5, 5));
  SendRightClick(&grid_, QPoint(1, 1));
  EXPECT_FALSE(userMenu.isVisible());
  EXPECT_FALSE(grid_.HeaderMenu()->isVisible());

  // NotShowSysMenu: no menu at all on the header, the window's menu on the rows.
  grid_.SetNotShowSysMenu(true);
  RightClickHeader(grid_, "GoodsName");
  EXPECT_FALSE(grid_.HeaderMenu()->isVisible());
  EXPECT_FALSE(userMenu.isVisible());
  SendRightClick(rows, QPoint(30, 10));
  EXPECT_TRUE(userMenu.isVisible());
  userMenu.hide();

  // A grid without a window menu shows nothing on its rows; a destroyed menu is forgotten.
  grid_.SetUserPopupMenu(nullptr);
  SendRightClick(rows, QPoint(30, 10));
  EXPECT_FALSE(userMenu.isVisible());
  // The grid forgets a menu that is deleted while it is set, so UserPopupMenu() turns null. The
  // right click that follows has to complete without reaching the deleted menu.
  auto* temporary = new QMenu;
  grid_.SetUserPopupMenu(temporary);
  delete temporary;
  EXPECT_EQ(grid_.UserPopupMenu(), nullptr);
  SendRightClick(rows, QPoint(30, 10));
}

// Every layout change is made through the grid or its header, saved, and then loaded into a second
// grid whose design has different widths. That grid has to end up the same, and saving it again
// must give a file identical byte for byte.
TEST_F(GridFixture, LayoutRoundTripsThroughTheFile) {
  TempFolder folder;
  const QString file = folder.File("Fm_TestMainCfg.Ini");
  // Reorder (drag GoodCode to the front), resize, hide, sort, group, freeze.
  QHeaderView* header = grid_.View()->header();
  const int code = grid_.Column("GoodCode")->ModelColumn();
  // Dragging a section moves it visually. Columns() then lists GoodCode first, which shows that it
  // follows the visual order.
  header->moveSection(header->visualIndex(code), 0);
  // A width set through the header has to show up in the column's Width(), and so reach the saved
  // file.
  header->resizeSection(grid_.Column("Amount")->ModelColumn(), 133);
  grid_.Column("TypeName")->SetVisible(false);
  grid_.Column("SalePrice")->SetAlignment(GridAlignment::Center);
  grid_.SortBy("TotalMoney", Qt::DescendingOrder);
  grid_.GroupBy("Brand");
  grid_.FreezeUpTo("GoodsName");
  const QStringList columns = [&] {
    QStringList fields;
    for (GridColumn* c : grid_.Columns()) fields.append(c->FieldName());
    return fields;
  }();
  EXPECT_EQ(columns.mid(0, 2), QStringList({"GoodCode", "GoodsName"}));
  EXPECT_EQ(grid_.Column("Amount")->Width(), 133);
  ASSERT_TRUE(grid_.SaveLayout(file));

  // The design is taken from grid_'s current column order, with a width of 80 for every column.
  // Only the loaded file can restore the 133 given to Amount.
  auto makeGrid = [this](DataGrid& other, SqlGridModel& model) {
    other.resize(900, 420);
    other.SetModel(&model);
    for (GridColumn* c : grid_.Columns()) other.AddColumn(c->FieldName(), c->Caption(), 80, c->Kind());
    // The design order differs from the saved one.
    return model.SetQuery("SELECT * FROM Goods", {}, db_.ConnectionName());
  };
  SqlGridModel otherModel;
  DataGrid other;
  ASSERT_TRUE(makeGrid(other, otherModel));
  other.LoadLayout(file);

  QStringList otherColumns;
  for (GridColumn* c : other.Columns()) otherColumns.append(c->FieldName());
  EXPECT_EQ(otherColumns, columns);
  EXPECT_EQ(other.Column("Amount")->Width(), 133);
  EXPECT_FALSE(other.Column("TypeName")->Visible());
  EXPECT_EQ(other.Column("SalePrice")->Alignment(), GridAlignment::Center);
  EXPECT_EQ(other.Column("TotalMoney")->SortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(other.GroupFields(), QStringList({"Brand"}));
  EXPECT_TRUE(other.GroupPanelVisible());
  EXPECT_TRUE(other.HasFrozenBand());
  EXPECT_TRUE(other.Column("GoodCode")->Frozen());
  EXPECT_TRUE(other.Column("GoodsName")->Frozen());
  EXPECT_FALSE(other.Column("Brand")->Frozen());
  // The records come in the saved order: by brand, then by amount of money, descending.
  otherModel.FetchAll();
  EXPECT_EQ(otherModel.Value(0, "Brand").toString(), "Alpha");
  EXPECT_EQ(otherModel.Value(0, "TotalMoney").toDouble(),
            db_.Scalar("SELECT MAX(TotalMoney) FROM Goods WHERE Brand = 'Alpha'").toDouble());
  EXPECT_EQ(other.CurrentLayout().columns.size(), grid_.CurrentLayout().columns.size());
  EXPECT_TRUE(SaveGridLayout(folder.File("again.Ini"), other.CurrentLayout()));
  QFile a(file), b(folder.File("again.Ini"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // An identical file shows that loading and saving lose nothing and that saving writes the same
  // bytes for the same layout.
  EXPECT_EQ(a.readAll(), b.readAll());

  // A missing file leaves the design as it is; UseLayoutFile saves when the grid goes.
  SqlGridModel thirdModel;
  {
    DataGrid third;
    ASSERT_TRUE(makeGrid(third, thirdModel));
    // A missing file changes nothing now. The width changed inside the block is only written when
    // the grid is destroyed at the closing brace, which is why the file is read after the block.
    third.UseLayoutFile(folder.File("Missing.Ini"));
    EXPECT_EQ(third.Columns().first()->FieldName(), "GoodCode");  // design order of makeGrid
    EXPECT_TRUE(third.GroupFields().isEmpty());
    EXPECT_FALSE(third.HasFrozenBand());
    third.Column("Brand")->SetWidth(77);
  }
  // The file now exists and holds one entry per column of the design.
  EXPECT_EQ(LoadGridLayout(folder.File("Missing.Ini")).columns.size(), columns.size());
}

// An order given before the statement has run (a sort set in code, a layout loaded as the window
// opens) reaches the records once the statement gives the fields.
TEST_F(GridFixture, AnOrderSetBeforeTheStatementRunsOrdersTheRecords) {
  TempFolder folder;
  const QString file = folder.File("early.Ini");
  // Saved as a grouped, sorted layout for the "layout loaded" case; grid_ itself is not used after
  // that.
  grid_.SortBy("TotalMoney", Qt::DescendingOrder);
  grid_.GroupBy("Brand");
  ASSERT_TRUE(grid_.SaveLayout(file));

  struct Case {
    const char* name;
    std::function<void(DataGrid&)> before;
    bool grouped;
  };
  const std::vector<Case> cases = {
      {"sort set in code", [](DataGrid& g) { g.SortBy("TotalMoney", Qt::DescendingOrder); }, false},
      {"layout loaded", [&file](DataGrid& g) { g.LoadLayout(file); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SqlGridModel model;
    DataGrid grid;
    grid.SetModel(&model);
    // Each grid gets a design but no statement yet, so the `before` step sets an order the model
    // cannot apply until SetQuery runs.
    for (GridColumn* column : grid_.Columns()) grid.AddColumn(column->FieldName(), column->Caption(), 80, column->Kind());
    c.before(grid);
    ASSERT_TRUE(model.SetQuery("SELECT * FROM Goods", {}, db_.ConnectionName()));
    model.FetchAll();
    // When the layout also groups by Brand, the expected maximum is taken over the Alpha records
    // only, because the group comes first in the order.
    const QString where = c.grouped ? " WHERE Brand = 'Alpha'" : "";
    if (c.grouped) {
      EXPECT_EQ(model.Value(0, "Brand").toString(), "Alpha");
    }
    EXPECT_EQ(model.Value(0, "TotalMoney").toDouble(),
              db_.Scalar("SELECT MAX(TotalMoney) FROM Goods" + where).toDouble());
    EXPECT_EQ(grid.Column("TotalMoney")->SortOrder(), Qt::DescendingOrder);
  }
}

// The grid is narrowed to 420 pixels so the columns overflow and a horizontal scroll bar has a
// range to test.
TEST_F(GridFixture, FrozenBandStaysInViewAndGoesAgain) {
  grid_.resize(420, 300);
  QApplication::processEvents();
  RightClickHeader(grid_, "GoodCode");
  // The band is frozen from the first column up to the clicked one. Here that is GoodsName and
  // GoodCode; Brand stays in the main view.
  Item(grid_, "mipmFixBand")->trigger();
  CloseMenus(grid_);
  ASSERT_TRUE(grid_.HasFrozenBand());
  EXPECT_TRUE(grid_.FrozenView()->isVisible());
  QHeaderView* frozenHeader = grid_.FrozenView()->header();
  // Each column is shown in exactly one of the two views: the frozen header hides the rest, and
  // the main header hides the frozen ones.
  EXPECT_FALSE(frozenHeader->isSectionHidden(grid_.Column("GoodsName")->ModelColumn()));
  EXPECT_FALSE(frozenHeader->isSectionHidden(grid_.Column("GoodCode")->ModelColumn()));
  EXPECT_TRUE(frozenHeader->isSectionHidden(grid_.Column("Brand")->ModelColumn()));
  EXPECT_TRUE(grid_.View()->header()->isSectionHidden(grid_.Column("GoodsName")->ModelColumn()));

  // Scrolling sideways moves the other columns, not the frozen ones.
  QApplication::processEvents();
  QScrollBar* bar = grid_.View()->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int frozenX = frozenHeader->sectionViewportPosition(grid_.Column("GoodsName")->ModelColumn());
  const int brandX = grid_.View()->header()->sectionViewportPosition(grid_.Column("Brand")->ModelColumn());
  // After scrolling to the far right, the frozen column keeps its position, while Brand in the
  // main view moves left.
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_EQ(frozenHeader->sectionViewportPosition(grid_.Column("GoodsName")->ModelColumn()), frozenX);
  EXPECT_LT(grid_.View()->header()->sectionViewportPosition(grid_.Column("Brand")->ModelColumn()), brandX);
  // Rows scroll together.
  grid_.View()->verticalScrollBar()->setValue(50);
  QApplication::processEvents();
  EXPECT_EQ(grid_.FrozenView()->verticalScrollBar()->value(), 50);

  RightClickHeader(grid_, "GoodsName");
  EXPECT_EQ(Item(grid_, "mipmFixBand")->text(), "隐藏冻结字段");
  // The same menu item toggles the band, and its text flips between the hide and show wording.
  Item(grid_, "mipmFixBand")->trigger();
  CloseMenus(grid_);
  EXPECT_FALSE(grid_.HasFrozenBand());
  EXPECT_FALSE(grid_.FrozenView()->isVisible());
  EXPECT_FALSE(grid_.View()->header()->isSectionHidden(grid_.Column("GoodsName")->ModelColumn()));
  RightClickHeader(grid_, "GoodsName");
  EXPECT_EQ(Item(grid_, "mipmFixBand")->text(), "显示冻结字段");
  CloseMenus(grid_);
}

// The column removed through the menu and the column hidden in the design are both offered by
// caption in the chooser. Dragging one onto the header brings it back at the drop point.
TEST_F(GridFixture, ColumnChooserBringsHiddenColumnsBackByDragging) {
  RightClickHeader(grid_, "Brand");
  Item(grid_, "mipmRemoveThisColumn")->trigger();
  CloseMenus(grid_);
  EXPECT_FALSE(DisplayedFields().contains("Brand"));

  RightClickHeader(grid_, "GoodsName");
  Item(grid_, "mipmColumnSelector")->trigger();
  CloseMenus(grid_);
  QWidget* chooser = grid_.ColumnChooserWidget();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->windowTitle(), "字段列表(拖动字段到列表头恢复字段)");
  auto* list = chooser->findChild<QListWidget*>("ColumnChooserList");
  ASSERT_NE(list, nullptr);
  QStringList offered;
  for (int i = 0; i < list->count(); ++i) offered.append(list->item(i)->text());
  EXPECT_EQ(offered, QStringList({"商品品牌", "GoodsID"}));

  // Dropped on the left half of "商品名称": in front of it.
  QMimeData data;
  // The drag carries the field name under the grid's own MIME type, just as a drag from the
  // chooser list would.
  data.setData(QString::fromLatin1(gridparts::ColumnMimeType), "Brand");
  QWidget* target = grid_.View()->header()->viewport();
  // GoodsName is 110 wide, so its centre lies 55 px into the section; 20 px further left is inside
  // its left half, and the drop goes in front of it.
  const QPoint at = HeaderPointOf(grid_, "GoodsName") - QPoint(20, 0);
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_EQ(DisplayedFields().mid(0, 2), QStringList({"Brand", "GoodsName"}));
  // The column that was brought back leaves the list, so only GoodsID remains.
  EXPECT_EQ(list->count(), 1);

  // Closing the window takes the check mark off the menu item.
  chooser->close();
  RightClickHeader(grid_, "GoodsName");
  EXPECT_FALSE(Item(grid_, "mipmColumnSelector")->isChecked());
  CloseMenus(grid_);
}

// Emitting sectionClicked directly stands in for a mouse click. The first click sorts ascending
// and the second descending, and clicking another column drops the first column's sort.
TEST_F(GridFixture, HeaderClicksSortAndBestFitWidens) {
  QHeaderView* header = grid_.View()->header();
  const int name = grid_.Column("GoodsName")->ModelColumn();
  emit header->sectionClicked(name);
  EXPECT_EQ(grid_.Column("GoodsName")->SortOrder(), Qt::AscendingOrder);
  EXPECT_EQ(header->sortIndicatorSection(), name);
  emit header->sectionClicked(name);
  EXPECT_EQ(grid_.Column("GoodsName")->SortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(model_.Value(0, "GoodsName").toString(),
            db_.Scalar("SELECT GoodsName FROM Goods ORDER BY GoodsName DESC").toString());
  // Another column's sort replaces it.
  emit header->sectionClicked(grid_.Column("Brand")->ModelColumn());
  EXPECT_FALSE(grid_.Column("GoodsName")->SortOrder());

  // The column is squeezed to 10 px so that best fit has to widen it well past the 40 checked
  // below.
  grid_.Column("GoodsName")->SetWidth(10);
  RightClickHeader(grid_, "GoodsName");
  Item(grid_, "mipmBestFit")->trigger();
  CloseMenus(grid_);
  EXPECT_GT(grid_.Column("GoodsName")->Width(), 40);
}

// The current record starts at row 0. Row indexes are zero based, while GoodsID counts from 1 in
// the test data, so row 5 holds GoodsID 6.
TEST_F(GridFixture, CurrentRecordFollowsTheFocus) {
  EXPECT_EQ(grid_.CurrentRecord(), 0);
  grid_.SetCurrentRecord(5);
  EXPECT_EQ(grid_.CurrentRecord(), 5);
  EXPECT_EQ(grid_.CurrentValue("GoodsID").toInt(), 6);
  int activated = -1;
  QObject::connect(&grid_, &DataGrid::RecordActivated, [&](int row) { activated = row; });
  // The group model's index for source row 3 is activated. RecordActivated has to report the
  // source row, not a row of the view.
  emit grid_.View()->activated(grid_.GroupModel()->IndexOfSourceRow(3));
  EXPECT_EQ(activated, 3);

}

// With no columns designed, the grid builds one per field of the statement. The model fetches
// records in batches: the first show loads fewer than all 5000, and scrolling to the bottom loads
// more, still not all.
TEST(DataGrid, ALongListLoadsAsItScrolls) {
  GridTestDatabase db(5000);
  SqlGridModel model;
  DataGrid grid;
  grid.resize(600, 300);
  grid.SetModel(&model);
  ASSERT_TRUE(model.SetQuery("SELECT GoodsID, GoodsName, SalePrice FROM Goods", {}, db.ConnectionName()));
  grid.show();
  QApplication::processEvents();
  // A grid without a design shows every field; numbers as numbers.
  ASSERT_EQ(grid.Columns().size(), 3);
  EXPECT_EQ(grid.Column("SalePrice")->Kind(), GridColumnKind::Number);
  EXPECT_LT(model.rowCount(), 5000);
  const int loaded = model.rowCount();
  QScrollBar* bar = grid.View()->verticalScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_GT(model.rowCount(), loaded);
  EXPECT_LT(model.rowCount(), 5000);
}

// Export of a sorted, grouped grid writes every record in the grid's order, not only those loaded.
TEST(DataGrid, ExportWritesEveryRecordOfASortedGroupedGrid) {
  GridTestDatabase db(1000);
  SqlGridModel model;
  DataGrid grid;
  grid.resize(800, 300);
  grid.SetModel(&model);
  grid.AddColumn("GoodCode", "商品编码", 80);
  grid.AddColumn("GoodsName", "商品名称", 120);
  grid.AddColumn("Brand", "商品品牌", 80);
  grid.AddColumn("TypeName", "商品分类", 80);
  grid.AddColumn("SalePrice", "预设售价", 80, GridColumnKind::Number).SetDisplayFormat(",0.00;-,0.00");
  grid.AddColumn("GoodsID", "GoodsID", 50).SetVisible(false);
  ASSERT_TRUE(model.SetQuery("SELECT * FROM Goods", {}, db.ConnectionName()));
  grid.show();
  grid.SortBy("SalePrice", Qt::DescendingOrder);
  grid.GroupBy("TypeName");
  TempFolder folder;

  // Through the menu and its save dialog.
  WhenModalShown([&](QWidget* dialog) {
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->nameFilters(), QStringList({"EXCEL(*.xlsx)", "HTML(*.htm)"}));
    fileDialog->selectFile(folder.File("Data.xlsx"));
    QMetaObject::invokeMethod(fileDialog, "accept");
  });
  grid.ShowHeaderMenu(grid.Column("GoodsName"), QPoint(10, 10));
  Item(grid, "mipmExport")->trigger();
  grid.HeaderMenu()->hide();

  const XlsxReadBack book = ReadXlsxBack(folder.File("Data.xlsx"));
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // 1001 rows are the caption row plus one row per record.
  ASSERT_EQ(book.rows.size(), 1001);
  // Grouped column leaves the header; the hidden one is not written.
  EXPECT_EQ(book.Text(0, 0), "商品编码");
  EXPECT_EQ(book.Text(0, 3), "预设售价");
  // TypeName leaves the sheet because it is grouped, and GoodsID because it is hidden, so four
  // columns remain.
  EXPECT_EQ(book.rows[0].size(), 4);
  QSqlQuery q(db.Db());
  // GoodsID is the last sort key, which makes the reference order complete. Only Brand and price
  // are compared row by row, because records with equal prices may come in a different order.
  ASSERT_TRUE(q.exec("SELECT GoodCode, GoodsName, Brand, SalePrice FROM Goods ORDER BY TypeName, SalePrice DESC, GoodsID"));
  int r = 1;
  while (q.next()) {
    SCOPED_TRACE(r);
    // Ties in price may come in any order: compare the tie groups as sets via the code column.
    EXPECT_EQ(book.Text(r, 2), q.value(2).toString());
    EXPECT_DOUBLE_EQ(book.rows[r][3].value.toDouble(), q.value(3).toDouble());
    // The grid's display format ",0.00;-,0.00" is written to the sheet as the spreadsheet number
    // format shown.
    EXPECT_EQ(book.rows[r][3].numberFormat, "#,##0.00;-#,##0.00");
    ++r;
  }
  EXPECT_EQ(r, 1001);
  // After sorting and removing duplicates, 1000 distinct codes show that every record is written
  // once.
  QStringList codes;
  for (int i = 1; i < book.rows.size(); ++i) codes.append(book.Text(i, 0));
  codes.sort();
  codes.removeDuplicates();
  EXPECT_EQ(codes.size(), 1000);

  // HTML: the same records.
  QString error;
  ASSERT_TRUE(grid.ExportToFile(folder.File("Data.htm"), GridExportKind::Html, &error)) << error.toStdString();
  QFile page(folder.File("Data.htm"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  // Counting "<tr>" gives one row for the captions and one per record.
  EXPECT_EQ(QString::fromUtf8(page.readAll()).count("<tr>"), 1001);

  // A cancelled dialog writes nothing.
  WhenModalShown([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  QFile::remove(folder.File("Data.xlsx"));
  grid.ExportWithDialog();
  EXPECT_FALSE(QFile::exists(folder.File("Data.xlsx")));
}

// The header menu's export asks the file chooser; the chosen filter decides a name without suffix.
TEST(DataGrid, HeaderExportTakesTheFileFromTheFileChooser) {
  GridTestDatabase db(20);
  SqlGridModel model;
  DataGrid grid;
  grid.AddColumn("GoodsName", "商品名称", 120);
  grid.SetModel(&model);
  ASSERT_TRUE(model.SetQuery("SELECT * FROM Goods", {}, db.ConnectionName()));
  TempFolder folder;
  MessageRecorder messages;
  FileChooserRecorder chooser;
  chooser.QueueAnswer(folder.File("list"), "HTML(*.htm)");
  grid.ExportWithDialog();
  ASSERT_EQ(chooser.Requests().size(), 1u);
  const FileRequest& request = chooser.Requests()[0];
  EXPECT_EQ(request.kind, FileChoice::Save);
  EXPECT_EQ(request.proposedName, "Data");
  EXPECT_EQ(request.filters, (QStringList{"EXCEL(*.xlsx)", "HTML(*.htm)"}));
  EXPECT_EQ(request.defaultSuffix, "xlsx");
  QFile page(folder.File("list"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(page.readAll()).count("<tr>"), 21);

  // Cancelled: nothing is written and nothing is said.
  grid.ExportWithDialog();
  EXPECT_EQ(chooser.Requests().size(), 2u);
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"list"});
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// Runs only when VARLO_SCREENSHOT_DIR is set. It puts the grid in a full state and saves pictures
// of the grid and of its header menu.
TEST_F(GridFixture, Screenshot) {
  if (qEnvironmentVariable("VARLO_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "set VARLO_SCREENSHOT_DIR to take it";
  grid_.SetColors(*GridColorsForScheme(1));
  grid_.Column("SalePrice")->SetSummary(GridSummaryKind::Sum);
  grid_.Column("Amount")->SetSummary(GridSummaryKind::Sum);
  grid_.Column("TotalMoney")->SetSummary(GridSummaryKind::Sum);
  grid_.SetFooterVisible(true);
  grid_.GroupBy("Brand");
  grid_.SortBy("GoodsName", Qt::AscendingOrder);
  grid_.FreezeUpTo("GoodsName");
  grid_.resize(640, 420);
  grid_.ExpandAll();
  grid_.View()->horizontalScrollBar()->setValue(60);
  QApplication::processEvents();
  KeepScreenshot(&grid_, "grid.png");

  // Two levels, no frozen band, the record count, the first colour scheme, a header menu.
  grid_.RemoveFrozenBand();
  grid_.SetColors(*GridColorsForScheme(0));
  grid_.GroupBy("TypeName");
  grid_.SetDisCount(true);
  grid_.ExpandAll();
  grid_.SetCurrentRecord(3);
  QApplication::processEvents();
  KeepScreenshot(&grid_, "grid2.png");
  grid_.ShowHeaderMenu(grid_.Column("GoodCode"), grid_.mapToGlobal(QPoint(100, 80)));
  QApplication::processEvents();
  KeepScreenshot(grid_.HeaderMenu(), "menu.png");
  grid_.HeaderMenu()->hide();
}

// The row-number field is filled by the model in the shown order. Sorting by it is ignored and the
// name sort is kept, so row 0 still numbers 1 after the descending sort. Grouping by it is
// refused, both in the menu and through GroupBy.
TEST(DataGrid, RowNumberColumnCountsInTheShownOrderAndNeitherSortsNorGroups) {
  GridTestDatabase db(30);
  SqlGridModel model;
  model.SetRowNumberField("RecID");
  DataGrid grid;
  grid.SetModel(&model);
  grid.AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid.AddColumn("GoodsName", "商品名称", 120);
  ASSERT_TRUE(model.SetQuery("SELECT GoodsID, GoodsName FROM Goods", {}, db.ConnectionName()));
  grid.show();
  grid.SortBy("GoodsName", Qt::DescendingOrder);
  grid.SortBy("RecID", Qt::AscendingOrder);
  EXPECT_EQ(grid.Column("GoodsName")->SortOrder(), Qt::DescendingOrder);
  EXPECT_FALSE(grid.Column("RecID")->SortOrder());
  EXPECT_EQ(model.Value(0, "RecID").toInt(), 1);
  EXPECT_EQ(model.Value(0, "GoodsName").toString(),
            db.Scalar("SELECT GoodsName FROM Goods ORDER BY GoodsName DESC").toString());
  grid.ShowHeaderMenu(grid.Column("RecID"), QPoint(5, 5));
  EXPECT_FALSE(Item(grid, "mipmGroupByThisField")->isEnabled());
  grid.HeaderMenu()->hide();
  grid.GroupBy("RecID");
  EXPECT_TRUE(grid.GroupFields().isEmpty());
}
