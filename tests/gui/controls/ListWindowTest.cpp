// The window kit on a bare window over a table of 300 records: commands gated by rights and by the
// registry of show procedures, guarded commands, reloading once per burst of announced changes and
// after a reconnect on the same record, records beyond the first chunk, selection and the print.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest/QTest>
#include <QToolBar>
#include <QTreeView>

#include "core/base/ChangeNotifier.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

struct KitFixture {
  TestDatabase db;
  ShowRegistryScope registry;
  QWidget window;
  ListWindow* list;

  KitFixture() {
    db.Exec("CREATE TABLE Rec (RecKey INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE)");
    db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO Rec (Name) SELECT printf('记录%03d', i) FROM n");
    list = new ListWindow(&window, "RecKey");
    list->Grid()->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
    list->Grid()->AddColumn("Name", "名称", 120);
    list->Grid()->AddColumn("RecKey", "RecKey").SetVisible(false);
    list->Grid()->setParent(&window);
    list->Grid()->resize(400, 300);
  }
  bool List(const QString& sql = "SELECT * FROM Rec") { return list->SetQuery(sql); }
};

}  // namespace

TEST(ListWindow, CommandsFollowTheRightsAndTheRegisteredShowProcedures) {
  KitFixture f;
  MessageRecorder messages;
  int runs = 0;
  QAction* add = f.list->AddCommand("TB_Add", "添加(&A)", [&runs] { ++runs; });
  f.list->AddCommand("TB_Fail", "失败", [] { throw VarloError("出错了"); });
  f.list->NeedsProcedure("TB_Add", "ShowTestEditor");
  EXPECT_EQ(add->objectName(), "TB_Add");
  EXPECT_EQ(f.list->Command("TB_Add"), add);
  EXPECT_FALSE(add->isEnabled());

  RegisterShowProcedure("ShowTestEditor", [](int) {});
  EXPECT_TRUE(add->isEnabled());
  f.list->EnableCommands({"TB_Add"}, false);  // no right
  EXPECT_FALSE(add->isEnabled());
  f.list->EnableCommands({"TB_Add"}, true);
  EXPECT_TRUE(add->isEnabled());
  ShowRegistry::Instance().Unregister("ShowTestEditor");
  EXPECT_FALSE(add->isEnabled());

  // A failing command shows its error and the window goes on.
  f.list->Command("TB_Fail")->trigger();
  EXPECT_EQ(messages.Texts(MsgKind::Error), QStringList{"出错了"});
  QToolBar* bar = f.list->MakeToolBar("ToolBar1", {"TB_Add", "-", "TB_Fail"});
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_TRUE(bar->actions()[1]->isSeparator());
  RegisterShowProcedure("ShowTestEditor", [](int) {});
  bar->actions()[0]->trigger();
  EXPECT_EQ(runs, 1);
}

TEST(ListWindow, CommandsThatNeedARightFollowTheSignedInUsersRoles) {
  KitFixture f;
  QAction* edit = f.list->AddCommand("TB_Edit", "修改(&E)");
  f.db.Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, IsValid) VALUES (5, '店员', 'clerk', 1)");
  f.db.Exec("INSERT INTO RoleInfo (RoleID, RoleName) VALUES (3, '商品员')");
  f.db.Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (5, 3)");

  TestDatabase::SignIn(5, 1);
  EXPECT_FALSE(f.list->RequireRight(RightGoodsManage, {"TB_Edit"}));
  EXPECT_FALSE(edit->isEnabled());
  f.db.Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (3, ?)", {RightGoodsManage});
  EXPECT_TRUE(f.list->RequireRight(RightGoodsManage, {"TB_Edit"}));
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_FALSE(HasUserRight(RightRoleManage)) << "another right of the role is not given";

  TestDatabase::SignIn(2, 0);
  EXPECT_TRUE(HasUserRight(RightRoleManage)) << "an administrator has every right";
  TestDatabase::SignOut();
  EXPECT_FALSE(f.list->RequireRight(RightGoodsManage, {"TB_Edit"}));
  EXPECT_FALSE(edit->isEnabled());
}

TEST(ListWindow, ReloadsOncePerBurstOfChangesAndAfterAReconnectOnTheSameRecord) {
  KitFixture f;
  f.list->RequeryOnChanges(ChangeKind::Goods);
  ASSERT_TRUE(f.List());
  EXPECT_EQ(f.list->CurrentKey(), 1);
  // Beyond the first chunk: loaded as far as needed.
  ASSERT_GT(300, SqlGridModel::ChunkSize);
  ASSERT_TRUE(f.list->Locate(290));
  EXPECT_EQ(f.list->CurrentKey(), 290);
  EXPECT_FALSE(f.list->Locate(301));

  f.db.Exec("INSERT INTO Rec (RecKey, Name) VALUES (0, '最前')");
  SignalCounter resets(f.list->Model(), &QAbstractItemModel::modelReset);
  for (int i = 0; i < 3; ++i) AnnounceChange(ChangeKind::Goods);
  EXPECT_EQ(resets.count(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(f.list->CurrentKey(), 290);
  EXPECT_EQ(f.list->Model()->Value(0, "Name").toString(), "最前");

  // A reconnect reloads (Requery unless the window says otherwise).
  f.db.Exec("DELETE FROM Rec WHERE RecKey = 0");
  ASSERT_TRUE(DM_Main->Connect());
  EXPECT_EQ(f.list->Model()->Value(0, "RecKey").toInt(), 1);
  EXPECT_EQ(f.list->CurrentKey(), 290);
  int reloads = 0;
  f.list->SetReload([&reloads] { ++reloads; });
  ASSERT_TRUE(DM_Main->Connect());
  EXPECT_EQ(reloads, 1);

  // A statement the database refuses is shown; the list is empty and lists again afterwards.
  MessageRecorder messages;
  EXPECT_FALSE(f.List("SELECT * FROM NoSuchTable"));
  EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
  EXPECT_FALSE(f.list->HasRecords());
  EXPECT_EQ(f.list->CurrentKey(), 0);
  EXPECT_TRUE(f.List("SELECT * FROM Rec WHERE RecKey > 298"));
  EXPECT_EQ(f.list->CurrentKey(), 299);
}

TEST(ListWindow, ABurstOfChangesRunsTheWindowsOwnRefreshOnce) {
  KitFixture f;
  ASSERT_TRUE(f.List());
  int refreshes = 0;
  f.list->SetRefresh([&refreshes] { ++refreshes; });
  f.list->RequeryOnChanges(ChangeKind::Bills);
  for (int i = 0; i < 3; ++i) AnnounceChange(ChangeKind::Bills);
  EXPECT_EQ(refreshes, 0) << "from the event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 1);
  AnnounceChange(ChangeKind::Bills);
  f.list->FlushRequery();
  EXPECT_EQ(refreshes, 2) << "a pending refresh runs at once when the window needs the list";
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 2);
}

TEST(ListWindow, LinesFollowTheCurrentRecordOfTheirList) {
  KitFixture f;
  f.db.Exec("CREATE TABLE Line (LineKey INTEGER PRIMARY KEY AUTOINCREMENT, RecKey INTEGER, Text TEXT)");
  f.db.Exec("INSERT INTO Line (RecKey, Text) VALUES (1, '甲1'), (1, '甲2'), (2, '乙1'), (3, '丙1'), (3, '丙2'), (3, '丙3')");
  auto* lines = new ListWindow(&f.window, "LineKey", "dxDBGrid2");
  lines->Grid()->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  lines->Grid()->AddColumn("Text", "内容", 80);
  int statements = 0;
  lines->SetLines([&statements](int key) {
    ++statements;
    return SqlStatement{QStringLiteral("SELECT * FROM Line WHERE RecKey = ? ORDER BY LineKey"), {key}};
  });
  lines->FollowCurrentOf(f.list);
  const auto texts = [lines] {
    QStringList values;
    for (int r = 0; r < lines->Model()->rowCount(); ++r) values << lines->Model()->Value(r, "Text").toString();
    return values;
  };

  // Listing the records lists the first one's lines, with one statement.
  ASSERT_TRUE(f.List("SELECT * FROM Rec WHERE RecKey <= 3"));
  EXPECT_EQ(texts(), (QStringList{"甲1", "甲2"}));
  EXPECT_EQ(statements, 1);
  f.list->Grid()->SetCurrentRecord(2);
  EXPECT_EQ(texts(), (QStringList{"丙1", "丙2", "丙3"}));

  // The same record again (a requery of the list): its lines are read again and the line stays.
  lines->Grid()->SetCurrentRecord(1);
  f.db.Exec("UPDATE Line SET Text = '丙二' WHERE Text = '丙2'");
  statements = 0;
  f.list->Requery();
  EXPECT_EQ(texts(), (QStringList{"丙1", "丙二", "丙3"}));
  EXPECT_EQ(lines->Grid()->CurrentRecord(), 1);
  EXPECT_EQ(statements, 0) << "requeried, not listed anew";

  // Records sorted anew underneath the current row: the lines are the current record's.
  f.list->Grid()->SortBy("Name", Qt::DescendingOrder);
  EXPECT_EQ(f.list->CurrentKey(), f.list->Grid()->CurrentValue("RecKey").toInt());
  for (int r = 0; r < lines->Model()->rowCount(); ++r)
    EXPECT_EQ(lines->Model()->Value(r, "RecKey").toInt(), f.list->CurrentKey());

  // No record: no lines, the columns stay.
  ASSERT_TRUE(f.List("SELECT * FROM Rec WHERE 0"));
  EXPECT_EQ(lines->Model()->rowCount(), 0);
  EXPECT_EQ(lines->Grid()->Columns().size(), 2);

  // A fixed record (a dialog of one goods) lists its lines without a list above.
  ListWindow single(&f.window, "LineKey", "dxDBGrid3");
  single.Grid()->AddColumn("Text", "内容", 80);
  single.SetLines([](int key) { return SqlStatement{QStringLiteral("SELECT * FROM Line WHERE RecKey = ?"), {key}}; });
  single.ShowLinesOf(2);
  ASSERT_EQ(single.Model()->rowCount(), 1);
  EXPECT_EQ(single.Model()->Value(0, "Text").toString(), "乙1");
}

TEST(ListWindow, TheCurrentCellIsAShownColumnSoTheViewIsNotScrolledToTheHiddenKey) {
  // The statement's first field is the hidden key: a sort made it the current cell, and the view
  // scrolled sideways to where the hidden column lies, past the last column shown; a bill list,
  // which sorts as it is made, opened so with its first columns out of sight.
  KitFixture f;
  f.list->Grid()->AddColumn("Wide", "说明", 900);
  QTreeView* view = f.list->Grid()->View();
  QScrollBar* sideways = view->horizontalScrollBar();
  const auto currentColumnShown = [&] {
    const QModelIndex current = view->currentIndex();
    return current.isValid() && !view->header()->isSectionHidden(current.column());
  };

  // The first field has no column: it lies hidden after the last column.
  ASSERT_TRUE(f.List("SELECT RecKey AS Extra, *, Name AS Wide FROM Rec"));
  f.list->Grid()->SortBy("Name", Qt::DescendingOrder);
  f.window.resize(400, 300);
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  QCoreApplication::processEvents();
  ASSERT_GT(sideways->maximum(), 0);
  EXPECT_EQ(f.list->CurrentKey(), 300);
  EXPECT_TRUE(currentColumnShown());
  EXPECT_EQ(sideways->value(), 0) << "a list opens at its first column";

  // Scrolled sideways by the user: a sort keeps the view there.
  sideways->setValue(sideways->maximum() / 2);
  const int scrolled = sideways->value();
  f.list->Grid()->SortBy("Name", Qt::AscendingOrder);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.list->CurrentKey(), 1);
  EXPECT_TRUE(currentColumnShown());
  EXPECT_EQ(sideways->value(), scrolled);
}

TEST(ListWindow, TheKeysReachRecordsBeyondThoseLoaded) {
  // Down, Page Down and End stopped at the last record of the first chunk: a list of more records
  // than a chunk could not be walked to its end from the keyboard.
  const struct {
    const char* name;
    int from;
    Qt::Key key;
    int presses;
    int reached;
  } cases[] = {
      {"Down", 250, Qt::Key_Down, 10, 260},
      {"Page Down", 0, Qt::Key_PageDown, 40, 299},
      {"End", 0, Qt::Key_End, 1, 299},
  };
  for (const auto& c : cases) {
    KitFixture f;
    f.window.resize(400, 300);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    ASSERT_TRUE(f.List());
    QTreeView* view = f.list->Grid()->View();
    ASSERT_LT(f.list->Model()->rowCount(), 300) << "the first chunk holds fewer than all records";
    f.list->Grid()->SetCurrentRecord(c.from);
    view->setFocus();
    for (int i = 0; i < c.presses; ++i) QTest::keyClick(view, c.key);
    EXPECT_EQ(f.list->Grid()->CurrentRecord(), c.reached) << c.name;
    EXPECT_EQ(f.list->CurrentKey(), c.reached + 1) << c.name;
  }
}

TEST(ListWindow, MovesSelectionsAndPrint) {
  KitFixture f;
  MessageRecorder messages;
  ASSERT_TRUE(f.List("SELECT * FROM Rec WHERE RecKey <= 3"));
  EXPECT_FALSE(f.list->MoveCurrent(-1));
  EXPECT_TRUE(f.list->MoveCurrent(2));
  EXPECT_EQ(f.list->CurrentKey(), 3);
  EXPECT_FALSE(f.list->MoveCurrent(1));
  EXPECT_EQ(f.list->SelectedOrCurrentKeys(), QVector<int>{3});

  f.list->Grid()->SetMultiSelect(true);
  QItemSelectionModel* selection = f.list->Grid()->View()->selectionModel();
  for (int row : {2, 0})
    selection->select(f.list->Grid()->View()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(f.list->SelectedOrCurrentKeys(), (QVector<int>{1, 3}));
  EXPECT_FALSE(f.list->SingleSelection("请选择单条记录进行修改!"));
  EXPECT_EQ(messages.Texts(MsgKind::Warning), QStringList{"请选择单条记录进行修改!"});

  // The built-in print: the grid's shown columns in the preview.
  QStringList printed;
  const ReportPreviewer previous = SetReportPreviewer(
      [&printed](Report& report, const std::optional<PrintCountTarget>&) { printed = report.Run().PageTexts(0); });
  f.list->Print("记录清单");
  SetReportPreviewer(previous);
  ASSERT_GE(printed.size(), 6);
  EXPECT_EQ(printed.mid(0, 6), (QStringList{"记录清单", "", "序号", "名称", "1", "记录001"}));
}

TEST(ListWindow, RecordsComputedInCodeAreListedSelectedAndPrintedLikeAStatementsRecords) {
  KitFixture f;
  MemoryGridModel* memory = f.list->UseMemoryRecords({"RecKey", "Name"});
  EXPECT_EQ(f.list->Grid()->Model(), memory);
  EXPECT_EQ(f.list->Records(), memory);
  EXPECT_FALSE(f.list->HasRecords());
  memory->SetRecords({{7, "甲"}, {9, "乙"}, {12, "丙"}});
  EXPECT_TRUE(f.list->HasRecords());
  EXPECT_TRUE(f.list->Locate(9));
  EXPECT_EQ(f.list->CurrentKey(), 9);
  EXPECT_FALSE(f.list->Locate(8));
  EXPECT_TRUE(f.list->MoveCurrent(1));
  EXPECT_EQ(f.list->SelectedOrCurrentKeys(), QVector<int>{12});

  QStringList printed;
  const ReportPreviewer previous = SetReportPreviewer(
      [&printed](Report& report, const std::optional<PrintCountTarget>&) { printed = report.Run().PageTexts(0); });
  f.list->Print("计算清单");
  SetReportPreviewer(previous);
  ASSERT_GE(printed.size(), 6);
  EXPECT_EQ(printed.mid(0, 6), (QStringList{"计算清单", "", "序号", "名称", "1", "甲"}));
}
