// The forewarning list, its purchase plan and the start-up alert's window on a small stock: opening
// from the main window, the rows and their colours, the plan's rules, the prints and the export.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include "core/base/IniKeys.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/ShellHooks.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/ListWindow.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "gui/stock/StockForeWarn.h"
#include "gui/stock/StockPlan.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/StockWindowSupport.h"

namespace {

// Goods 甲 below its lower limit with an upper one, 乙 above a zero upper limit, 丙 without any lot
// below its lower limit, 丁 below the lower limit with no upper limit; 戊 within its limits over two
// rooms; 己 not flagged.
void FillLimits(const TestDatabase& db) {
  // The fixture writes through the same database the tests then open windows on.
  StockFixture fx(db);
  // Every goods below is given this unit 1, which the list and the export show as 个.
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个')");
  const qint64 roomA = fx.AddRoom("一号库");
  const qint64 roomB = fx.AddRoom("二号库");
  struct Goods {
    const char* name;
    std::vector<double> lots;
    QVariant lower, top;
    int isWarn;
  };
  // Each entry gives the lot amounts, the lower and upper limits and the IsWarn flag. A null upper
  // limit means none; 乙 has an upper limit of 0, which its 12 exceeds.
  for (const Goods& g : {Goods{"甲螺丝", {1}, 5, 20, 1}, Goods{"乙垫片", {12}, 2, 0, 1}, Goods{"丙弹簧", {}, 5, QVariant(), 1},
                         Goods{"丁铆钉", {0.5, 1}, 3, QVariant(), 1}, Goods{"戊螺母", {2, 4}, 5, 10, 1},
                         Goods{"己垫圈", {1}, 5, 20, 0}}) {
    const qint64 id = fx.AddGoods(QString::fromUtf8(g.name));
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, Spec = 'M6', Model = 'A' WHERE GoodsID = ?", {id});
    fx.SetLimits(id, g.lower, g.top, g.isWarn);
    // Lots alternate rooms, even indexes in A and odd in B, so 丁's 0.5 and 1 sum to the listed 1.5
    // and 戊's 2 and 4 make 6, within 5 to 10.
    for (size_t i = 0; i < g.lots.size(); ++i) fx.AddLot(id, i % 2 ? roomB : roomA, 10, g.lots[i], 1, "2024-03-01");
  }
}

}  // namespace

// Needs the main window's menus, MDI area and registered targets, so the full fixture is used.
TEST(StockForeWarnWindow, OpensFromTheMainWindowMaximisedWithTheGoodsOutsideTheirLimitsColoured) {
  SetupApplicationLook();
  // These scopes restore the show registry and the alert hooks when the test ends.
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  FillLimits(f.Db());
  // The main window must be created before the stock windows and the command targets are
  // registered on it.
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  ShellHooks::StartForeWarnAlert = nullptr;  // its own test below; here it would open the alert
  f.RegisterEveryTarget();
  f.SignIn(1, 0);
  // Both menu commands are expected to be enabled after signing in as user 1.
  EXPECT_TRUE(f.Main().MenuAction("N_StockForeWarn")->isEnabled());
  EXPECT_TRUE(f.Main().MenuAction("N_TermStockChangeCol")->isEnabled());
  f.Main().resize(1280, 760);
  f.Main().show();
  // Waits until the main window is exposed so the MDI child opens into a real area and can be
  // checked as maximised.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_StockForeWarn");
  auto* window = FindMDIChild<TFm_StockForeWarn>(QString(), false);
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  // The list sits inside a QMdiSubWindow, whose state holds the maximised flag.
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(window->windowTitle(), "库存预警");
  EXPECT_EQ(window->StatusText()->text(), "红色记录为库存数量超过最高库存的记录,黄色为库存数量低于最底库存的");

  const GridDataModel& model = *window->List()->Records();
  // 戊 is within its limits and 己 has IsWarn 0, so only the four breaching goods are listed, in
  // this order.
  EXPECT_EQ(Column(model, "GoodsName"), (QStringList{"甲螺丝", "乙垫片", "丙弹簧", "丁铆钉"}));
  // 丙 has no lot yet is listed with 0.
  EXPECT_EQ(Column(model, "Amount"), (QStringList{"1", "12", "0", "1.5"}));
  EXPECT_EQ(Column(model, "GoodsUnitName"), (QStringList{"个", "个", "个", "个"}));
  const auto colours = window->Grid()->RowColors();
  const QColor red(255, 0, 0), olive(128, 128, 0);
  // 乙, above its upper limit, is red; the three below their lower limits are olive.
  const std::vector<QColor> expected = {olive, red, olive, olive};
  for (int row = 0; row < model.rowCount(); ++row) EXPECT_EQ(colours(model, row).text, expected[size_t(row)]) << row;
  // The Amount column uses the display format for AmountLength.
  EXPECT_EQ(window->Grid()->Column("Amount")->DisplayFormatText(), GetDisplayFormat(AmountLength));

  // Announced stock changes list again.
  StockFixture(f.Db()).AddLot(3, 1, 10, 9, 1, "2024-03-02");
  // The lot just added, for goods 3, lifts 丙 to 9, above its lower 5 with no upper limit, so after
  // the announcement it drops off the list.
  AnnounceChange(ChangeKind::Stock);
  // The announcement is handled through the event loop, so events must be processed before the
  // rows are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(model, "GoodsName"), (QStringList{"甲螺丝", "乙垫片", "丁铆钉"}));
  KeepScreenshot(&f.Main(), "stock-forewarn.png");

  f.Main().RunCommand("N_StockForeWarn");
  // Running the command a second time reuses the open window instead of adding another sub-window.
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 1) << "opened once";
  sub->close();
  f.Main().hide();
}

TEST(StockForeWarnWindow, ThePlanTakesTheGoodsBelowTheLowerLimitAndRewritesBySuggestionRule) {
  TempFolder folder;
  TestDatabase db;
  InitAppPaths(folder.Path());
  // The limits are filled before signing in, and this window is made standalone, outside any MDI
  // area.
  FillLimits(db);
  TestDatabase::SignIn(1, 0);
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  RegisterStockWindows();
  TFm_StockForeWarn window;
  window.resize(1000, 500);
  window.show();
  ASSERT_TRUE(window.List()->Command("TB_Plan")->isEnabled());

  std::vector<QStringList> suggested;
  QStringList printedPage, exportedHeader;
  // Prints are sent to this PDF so the page text can be read back.
  PrintCatcher printer(folder.File("plan.pdf"));
  // The plan dialog is modal, so all checks on it run here before trigger returns.
  WhenModalShown([&](QWidget* modal) {
    auto* plan = qobject_cast<TFm_StockPlan*>(modal);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->windowTitle(), "生成采购计划");
    EXPECT_TRUE(plan->List()->Command("TB_ByLower")->isChecked());
    // The plan takes only the goods below their lower limit: 乙, which is above its upper limit, is
    // left out.
    EXPECT_EQ(Column(*plan->Plan(), "GoodsName"), (QStringList{"甲螺丝", "丙弹簧", "丁铆钉"}));
    suggested.push_back(Column(*plan->Plan(), "StockAmount"));
    // The rule commands act as one choice: checking 按最高 unchecks 按最低.
    plan->List()->Command("TB_ByTop")->trigger();
    EXPECT_TRUE(plan->List()->Command("TB_ByTop")->isChecked());
    EXPECT_FALSE(plan->List()->Command("TB_ByLower")->isChecked());
    suggested.push_back(Column(*plan->Plan(), "StockAmount"));
    plan->List()->Command("TB_ByAverage")->trigger();
    suggested.push_back(Column(*plan->Plan(), "StockAmount"));
    KeepScreenshot(plan, "stock-plan.png");
    // Printing happens under the average rule, which is why the page is expected to hold 11.5.
    plan->List()->Command("TB_Print")->trigger();
    // Closing the dialog is what lets the trigger on the window return.
    plan->List()->Command("TB_Exit")->trigger();
  });
  window.List()->Command("TB_Plan")->trigger();
  ASSERT_EQ(suggested.size(), 3u);
  // By lower limit: 5-1=4, 5-0=5 and 3-1.5=1.5.
  EXPECT_EQ(suggested[0], (QStringList{"4", "5", "1.5"}));
  // By upper limit: 20-1=19 for 甲, while 丙 and 丁 have no upper limit and get an empty suggestion.
  EXPECT_EQ(suggested[1], (QStringList{"19", "", ""}));
  // By average: (5+20)/2-1=11.5, again empty where there is no upper limit.
  EXPECT_EQ(suggested[2], (QStringList{"11.5", "", ""}));
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"采购计划", "序号", "商品名称", "库存数量", "采购数量", "甲螺丝", "丙弹簧", "11.5", "共", "第"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains("乙垫片"));
}

TEST(StockForeWarnWindow, ThePlanExportsItsEightColumnsAndTheListPrints) {
  TempFolder folder;
  TestDatabase db;
  InitAppPaths(folder.Path());
  FillLimits(db);
  TestDatabase::SignIn(1, 0);
  MessageRecorder messages;

  // The plan is built straight from the forewarning goods read on the main connection, with no
  // list window.
  TFm_StockPlan plan(ReadForeWarnGoods(MainConnectionName));
  plan.show();
  const QString file = folder.File("plan.xlsx");
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  plan.List()->Command("TB_Export")->trigger();
  // A finished export reports exactly one message naming the file.
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + file});
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // The header and the three goods of the plan.
  ASSERT_EQ(book.rows.size(), 4);
  QStringList header, first;
  for (int c = 0; c < book.rows[0].size(); ++c) {
    header << book.Text(0, c);
    first << book.Text(1, c);
  }
  EXPECT_EQ(header, (QStringList{"序号", "商品名称", "商品编码", "商品规格", "商品型号", "单位", "库存数量", "建议采购数量"}));
  // Code, spec, model and unit come from the goods' own fields, and 4 is the default lower-limit
  // suggestion for 甲.
  EXPECT_EQ(first, (QStringList{"1", "甲螺丝", "G1", "M6", "A", "个", "1", "4"}));
  // The last row, 丁, suggests 1.5 under the lower-limit rule.
  EXPECT_EQ(book.Text(3, 7), "1.5");

  // The list's built-in print: title, the nine columns, the page footer.
  TFm_StockForeWarn window;
  window.show();
  PrintCatcher printer(folder.File("forewarn.pdf"));
  window.List()->Command("TB_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"库存预警", "序号", "商品编码", "商品规格", "商品型号", "单位", "库存数量", "最低库存",
                           "最高库存", "甲螺丝", "乙垫片", "丙弹簧", "丁铆钉", "第", "共"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  // The first printed page is kept as an image.
  KeepImage(printer.firstPage, "stock-forewarn-print.png");
}

TEST(StockForeWarnWindow, TheStartUpHookShowsTheAlertThroughTheMainWindowOnlyForABreach) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  FillLimits(f.Db());
  RegisterStockWindows();
  // Registering the stock windows is what installs the start-up hook.
  ASSERT_TRUE(ShellHooks::StartForeWarnAlert);

  QString memo;
  int shown = 0;
  // Counts each alert shown, keeps its text, then accepts it so the hook call returns.
  WhenModalShown([&](QWidget* modal) {
    auto* alert = qobject_cast<TFm_StockForeWarnAlert*>(modal);
    ASSERT_NE(alert, nullptr);
    ++shown;
    EXPECT_EQ(alert->windowTitle(), "库存预警提醒");
    EXPECT_TRUE(alert->Memo()->isReadOnly());
    memo = alert->Memo()->toPlainText();
    KeepScreenshot(alert, "stock-forewarn-alert.png");
    alert->accept();
  });
  // The hook takes a database file path, not a connection.
  ShellHooks::StartForeWarnAlert(f.Db().Path());
  EXPECT_EQ(shown, 1);
  // One paragraph per listed goods, in list order, each followed by a blank line; the figures are
  // the ones used for the list.
  EXPECT_EQ(memo,
            "商品甲螺丝(商品编码:G1)库存(1)低于最低库存(5)，请注意！\n\n"
            "商品乙垫片(商品编码:G2)库存(12)高于最高库存(0)，请注意！\n\n"
            "商品丙弹簧(商品编码:G3)库存(0)低于最低库存(5)，请注意！\n\n"
            "商品丁铆钉(商品编码:G4)库存(1.5)低于最低库存(3)，请注意！\n\n");

  // No breach, or a file that cannot be read: no window, nothing thrown.
  f.Db().Exec("UPDATE GoodsInfo SET IsWarn = 0");
  // With every IsWarn cleared there is no breach, so no alert is shown.
  ShellHooks::StartForeWarnAlert(f.Db().Path());
  // A file that does not exist must be handled without throwing and without showing an alert.
  EXPECT_NO_THROW(ShellHooks::StartForeWarnAlert(f.Folder().File("missing.mdb")));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  // No modal is left open after either call.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
