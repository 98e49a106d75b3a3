// The purchase, customer and goods-type report windows on one fixture: reached from the main
// window, the summaries' lines, the goods-type windows outside the frame closing at sign-out, the
// purchase detail printed through its built-in layout and a default template, the supplier ranking's
// export, and the customer ranking's two buttons.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "support/gui/StockWindowSupport.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/ReportSource.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/masterdata/MemberManage.h"
#include "gui/reports/CustomerTop.h"
#include "gui/reports/CustomerTypeCol.h"
#include "gui/reports/GoodsTypeStatWindows.h"
#include "gui/reports/PurchaseReportWindows.h"
#include "gui/reports/ReportProcedures.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "support/core/PurchaseSalesFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// Declared here without a header; each test calls it to register the report windows' show
// procedures.
void RegisterReportsWindows();

namespace {

// Processing events after the click lets the query's rows reach the models before the caller makes
// its assertions.
void Search(TReportWindow& window) {
  window.findChild<QPushButton*>("Btn_Search")->click();
  QCoreApplication::processEvents();
}

// Members build in order: folder, database, fixed clock and registry, with the window created last
// in the constructor after sign-in; because the window is declared last, it is destroyed before
// the registry and database.
template <class Window>
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  PurchaseSalesData data;
  FixedClock clock{QDateTime(QDate(2024, 3, 18), QTime(10, 0))};
  ShowRegistryScope registry;
  std::unique_ptr<Window> window;

  WindowFixture() {
    InitAppPaths(folder.Path());
    data = FillPurchasesAndSales(db);
    TestDatabase::SignIn(1, 0);
    window = std::make_unique<Window>();
    window->resize(1200, 600);
    window->show();
    QCoreApplication::processEvents();
  }
};

// These windows open outside the MDI frame, so they are found among the visible top-level widgets,
// not among the subwindows.
std::vector<TFm_ReportStockTypeStat*> OpenTypeStatWindows() {
  std::vector<TFm_ReportStockTypeStat*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TFm_ReportStockTypeStat*>(widget); window && window->isVisible())
      windows.push_back(window);
  return windows;
}

}  // namespace

// The registry scope and fixed clock come before the main window, FormCreate runs before
// RegisterReportsWindows, and sign-in is what must leave each listed menu item enabled.
TEST(PurchaseReportWindows, ReachedFromTheMainWindowOnRealData) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  MainWindowFixture f;
  FillPurchasesAndSales(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterReportsWindows();
  f.SignIn(1, 0);
  for (const char* item : {"N25", "N23", "M_SaleTop", "N41", "N_CustomerTop", "N4"})
    EXPECT_TRUE(f.Main().MenuAction(item)->isEnabled()) << item;

  f.Main().resize(1280, 900);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N25");
  auto* col = FindMDIChild<TFm_ReportStockCol>(QString(), false);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->windowTitle(), "采购汇总表");
  // With the clock fixed at 18 March 2024, the summary's period opens on the first of that month.
  EXPECT_EQ(col->BeginDate()->Date(), QDate(2024, 3, 1));
  col->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*col->Records(), "GoodsName"), (QStringList{"螺丝", "电线"}));
  EXPECT_EQ(Column(*col->Records(), "TotalPrice"), (QStringList{"200", "300"}));
  // The lines include both stock-in lines, 100 and 7, whatever kind each is.
  EXPECT_EQ(Column(*col->Lines(), "Amount"), (QStringList{"100", "7"})) << "every kind of stock-in line";
  EXPECT_EQ(Column(*col->Lines(), "StorageName"), (QStringList{"一号库", "一号库"}));
  EXPECT_EQ(col->Grid()->FooterText("GoodsName"), "合计：");
  KeepScreenshot(&f.Main(), "purchase-summary.png");
  col->parentWidget()->close();

  f.Main().RunCommand("N_CustomerTop");
  auto* top = FindMDIChild<TFm_CustomerTop>(QString(), false);
  ASSERT_NE(top, nullptr);
  top->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  // The customer ranking opens with no begin date, so its ranking covers all time.
  EXPECT_TRUE(top->BeginDate()->IsEmpty()) << "all time";
  EXPECT_EQ(Column(*top->Records(), "CustomerName"), (QStringList{"老王商行", "O'Brien", "新月", "", "新月贸易"}));
  EXPECT_EQ(Column(*top->Records(), "ContactMan"), (QStringList{"联系人12", "联系人14", "联系人13", "", "联系人13"}));
  KeepScreenshot(&f.Main(), "customer-ranking.png");
  bool shown = false;
  // Registered before TB_TypeCol is triggered, because the dialog is modal and the trigger returns
  // only after this handler closes it.
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFm_CustomerTypeCol*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->NamePanel()->text(), "老王商行");
    EXPECT_EQ(Column(*dialog->Records(), "Percent"), (QStringList{"47.37", "52.63"}));
    // The main window with the dialog in its middle, as the user sees them.
    QImage screen = f.Main().grab().toImage();
    const QPixmap shown = dialog->grab();
    QPainter painter(&screen);
    painter.drawPixmap((screen.width() - shown.width()) / 2, (screen.height() - shown.height()) / 2, shown);
    painter.end();
    KeepImage(screen, "customer-ranking-with-dialog.png");
    // Rejecting ends the modal loop, so the trigger below can return.
    dialog->reject();
  });
  top->List()->Command("TB_TypeCol")->trigger();
  EXPECT_TRUE(shown);
  top->parentWidget()->close();

  f.Main().RunCommand("N4");
  auto* sales = FindMDIChild<TFm_ReportSaleTypeStat>(QString(), false);
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->windowTitle(), "销售分类汇总表");
  EXPECT_EQ(Column(*sales->Records(), "GoodsTypeName"), (QStringList{"五金", "电料"}));
  EXPECT_EQ(Column(*sales->Lines(), "GoodsName"), (QStringList{"螺丝", "螺母", "螺丝", "螺丝", "螺母"}));
  // Moving the current record to the second goods type reloads the lines for that type, which
  // leaves two lines of 100 and 60.
  sales->Grid()->SetCurrentRecord(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*sales->Lines(), "TotalPrice"), (QStringList{"100", "60"}));
  EXPECT_EQ(sales->findChild<QLabel*>("PnlLinesCaption")->text(), "销售明细");
  f.Main().hide();
}

TEST(PurchaseReportWindows, GoodsTypeWindowsOpenSideBySideAndCloseAtSignOut) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  MainWindowFixture f;
  FillPurchasesAndSales(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterReportsWindows();
  f.SignIn(1, 0);
  // Each run of N41 opens one more window rather than bringing the first back.
  f.Main().RunCommand("N41");
  f.Main().RunCommand("N41");
  QCoreApplication::processEvents();
  std::vector<TFm_ReportStockTypeStat*> windows = OpenTypeStatWindows();
  ASSERT_EQ(windows.size(), 2u) << "one more window per use";
  // None of these windows is an MDI subwindow.
  EXPECT_TRUE(f.Main().MdiArea()->subWindowList().isEmpty()) << "outside the frame";
  EXPECT_EQ(windows[0]->windowTitle(), "分类汇总统计");
  EXPECT_EQ(Column(*windows[0]->Records(), "TotalPrice"), (QStringList{"200", "300"}));
  EXPECT_EQ(windows[0]->findChild<QLabel*>("PnlLinesCaption")->text(), "采购明细");
  // Each keeps its own period.
  windows[1]->BeginDate()->SetDate(QDate(2024, 2, 1));
  Search(*windows[1]);
  // The February purchase raises the first total from 200 to 215, and its line appears first with
  // date 2024-02-10.
  EXPECT_EQ(Column(*windows[1]->Records(), "TotalPrice"), (QStringList{"215", "300"}));
  EXPECT_EQ(Column(*windows[0]->Records(), "TotalPrice"), (QStringList{"200", "300"}));
  EXPECT_EQ(Column(*windows[1]->Lines(), "ShipmentDate"), (QStringList{"2024-02-10", "2024-03-05"}));

  // Signing out must close every open type window.
  f.Main().SetLoggedOutState();
  QCoreApplication::processEvents();
  EXPECT_TRUE(OpenTypeStatWindows().empty()) << "signing out closes them";

  // Closing the connection closes one opened after signing in again.
  f.SignIn(1, 0);
  f.Main().RunCommand("N41");
  QCoreApplication::processEvents();
  ASSERT_EQ(OpenTypeStatWindows().size(), 1u);
  // A window opened after signing in again also closes when the connection drops, without any
  // sign-out.
  DM_Main->Disconnect();
  QCoreApplication::processEvents();
  EXPECT_TRUE(OpenTypeStatWindows().empty());
}

TEST(PurchaseReportWindows, DetailPrintsLandscapeThroughItsLayoutOrTheDefaultTemplate) {
  WindowFixture<TFm_ReportStockDetail> f;
  TFm_ReportStockDetail& w = *f.window;
  EXPECT_TRUE(w.BeginDate()->IsEmpty());
  // With no begin date, all four purchase lines are shown.
  EXPECT_EQ(w.Records()->rowCount(), 4) << "all time";
  EXPECT_EQ(w.SearchButton()->text(), "查询(&F)");
  EXPECT_GE(w.ProviderBox()->findText("O'Brien Supply"), 0);
  EXPECT_GE(w.BrandBox()->findText("50%电工"), 0);

  // Part of the supplier's name, "O'Brien", finds the rows of "O'Brien Supply"; the apostrophe in
  // the text does not stop the query.
  w.ProviderBox()->setCurrentText("O'Brien");
  Search(w);
  EXPECT_EQ(Column(*w.Records(), "GoodsName"), QStringList{"螺母"});
  w.ProviderBox()->setCurrentText("");
  // Part of a brand name that contains "%" still narrows the rows to the one brand, "50%电工",
  // giving only 电线.
  w.BrandBox()->setCurrentText("50%");
  Search(w);
  EXPECT_EQ(Column(*w.Records(), "GoodsName"), QStringList{"电线"});
  w.BrandBox()->setCurrentText("");
  w.BeginDate()->SetDate(QDate(2024, 3, 1));
  w.EndDate()->SetDate(QDate(2024, 3, 31));
  Search(w);
  // With the period set to all of March, three of the four lines remain.
  ASSERT_EQ(w.Records()->rowCount(), 3);

  PrintCatcher printer(f.folder.File("detail.pdf"));
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"采购明细表", "2024-03-01至2024-03-31", "收入仓库", "电线", "合计", "160.00", "550.00"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  // A first page wider than it is tall shows the built-in layout printed landscape.
  EXPECT_GT(printer.firstPage.width(), printer.firstPage.height()) << "landscape";
  KeepImage(printer.firstPage, "purchase-detail-print.png");

  // A default template (IsDefault 1) for report type 8, sub-type 2, with its own title, is stored
  // so the next print uses it instead of the built-in layout.
  ReportTemplate layout = MakeReportSource(PurchaseReportFamily, StockDetailReportKind).builtInLayout;
  ASSERT_TRUE(layout.SetLabelText("ppLblTitle", "本店采购明细模板"));
  f.db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent, IsDefault) "
            "VALUES (8, 2, '采购明细', ?, 1)", {SaveReportTemplate(layout)});
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 2);
  // The template still gets the period sub-title and the totals that the window supplies.
  EXPECT_TRUE(printer.Page(1).contains("本店采购明细模板")) << printer.Page(1).toStdString();
  EXPECT_TRUE(printer.Page(1).contains("2024-03-01至2024-03-31")) << "the sub-title";
  EXPECT_TRUE(printer.Page(1).contains("550.00")) << "the totals";

  // "报表设计(&D)" opens the template manager on (8, 2).
  std::pair<int, int> designed{0, 0};
  // The design procedure is replaced with one that records the type and sub-type it is asked to
  // open.
  RegisterShowProcedure(ShowReportDesignProc, [&](int type, int sub) { designed = {type, sub}; });
  w.List()->Command("ToolButton1")->trigger();
  EXPECT_EQ(designed, (std::pair<int, int>{8, 2}));
}

// The two suppliers total 515 + 50 = 565, so the second supplier's share is 50/565 × 100, about
// 8.85, and that is checked as 5000/565.
TEST(PurchaseReportWindows, SupplierRankingExportReadsBack) {
  WindowFixture<TFm_ReportProviderTop> f;
  TFm_ReportProviderTop& w = *f.window;
  EXPECT_EQ(Column(*w.Records(), "CustomerName"), (QStringList{"华东五金", "O'Brien Supply"}));
  const QString file = f.folder.File("providers.xlsx");
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  w.List()->Command("ToolButton2")->trigger();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // One caption row plus one row for each supplier.
  ASSERT_EQ(book.rows.size(), 3);
  QStringList captions;
  for (int c = 0; c < book.rows[0].size(); ++c) captions << book.Text(0, c);
  EXPECT_EQ(captions, (QStringList{"序号", "供应商名称", "供货总额", "百分比"}));
  EXPECT_EQ(book.Text(1, 1), "华东五金");
  EXPECT_DOUBLE_EQ(book.Text(1, 2).toDouble(), 515);
  EXPECT_NEAR(book.Text(2, 3).toDouble(), 5000.0 / 565, 1e-6);
  EXPECT_EQ(book.Text(2, 1), "O'Brien Supply");
}

TEST(PurchaseReportWindows, CustomerRankingButtonsNeedRowsAndHandOverThePeriod) {
  WindowFixture<TFm_CustomerTop> f;
  TFm_CustomerTop& w = *f.window;
  std::vector<int> details;
  std::vector<SaleTypeColRequest> typeCols;
  // Both procedures are replaced with recorders, so each button's hand-over can be checked without
  // opening a window.
  RegisterShowProcedure(CustomerDetailProcedure, [&](int id) { details.push_back(id); });
  RegisterShowProcedure(SaleTypeColProc, [&](const SaleTypeColRequest& request) { typeCols.push_back(request); });

  // An empty search: nothing opens.
  w.BeginDate()->SetDate(QDate(2030, 1, 1));
  Search(w);
  ASSERT_EQ(w.Records()->rowCount(), 0);
  w.List()->Command("TB_Detail")->trigger();
  w.List()->Command("TB_TypeCol")->trigger();
  emit w.Grid()->RecordActivated(0);
  EXPECT_TRUE(details.empty());
  EXPECT_TRUE(typeCols.empty());

  // An empty period hands no bound over; the row's partner key and exact name go with it.
  w.BeginDate()->Clear();
  Search(w);
  ASSERT_EQ(w.Records()->rowCount(), 5);
  w.List()->Command("TB_TypeCol")->trigger();
  ASSERT_EQ(typeCols.size(), 1u);
  EXPECT_EQ(typeCols[0].name, "老王商行");
  EXPECT_TRUE(typeCols[0].from.isNull());
  EXPECT_TRUE(typeCols[0].to.isNull());
  // Activating row 0 hands over that customer's key; row 3 has no name and no partner key, so it
  // hands over 0.
  emit w.Grid()->RecordActivated(0);
  w.Grid()->SetCurrentRecord(3);
  w.List()->Command("TB_Detail")->trigger();
  EXPECT_EQ(details, (std::vector<int>{static_cast<int>(f.data.customerWang2), 0})) << "no partner key: no lines";
  w.List()->Command("TB_TypeCol")->trigger();
  ASSERT_EQ(typeCols.size(), 2u);
  EXPECT_EQ(typeCols[1].name, "");

  // With the period set to 9–31 March, the top row becomes "O'Brien", and the same dates go into
  // the request.
  w.BeginDate()->SetDate(QDate(2024, 3, 9));
  w.EndDate()->SetDate(QDate(2024, 3, 31));
  Search(w);
  w.List()->Command("TB_TypeCol")->trigger();
  ASSERT_EQ(typeCols.size(), 3u);
  EXPECT_EQ(typeCols[2].name, "O'Brien");
  EXPECT_EQ(typeCols[2].from, QDate(2024, 3, 9));
  EXPECT_EQ(typeCols[2].to, QDate(2024, 3, 31));

  PrintCatcher printer(f.folder.File("top.pdf"));
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  // The printed ranking carries the period as a sub-title, along with the top customer and its
  // figure.
  for (const char* text : {"客户排行榜", "2024-03-09至2024-03-31", "O'Brien", "65.06"})
    EXPECT_TRUE(printer.Page(1).contains(QString::fromUtf8(text))) << text << "\n" << printer.Page(1).toStdString();
}
