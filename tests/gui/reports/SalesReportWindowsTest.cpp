// The sales report windows on a small set of posted bills: reached from the main window, the daily
// refusal and footer, the summary's lines with the kept dates, the detail's filters, export and
// following of postings, the slow-selling threshold, and printing with and without a template.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/SalesReports.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/SalesReportWindows.h"
#include "core/reports/ReportSource.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// Checks the sales report windows against three posted sales built by FillSales, with the clock
// fixed at 2024-03-18 10:00. Tests open windows through the main window or build them in
// WindowFixture, then press search through Search. They compare grid models, footers, printed
// pages, exported workbooks and user messages. Prices, rebates and stored cost prices are chosen
// so that summary totals and gains can be worked out by hand. The detail window is also shown
// picking up a sale announced through the data module's change notifier, without a new search.
void RegisterReportsWindows();

namespace {

// Ids of the storage room and the two goods, kept so tests can post further sales against them.
struct SalesData {
  qint64 room = 0;
  qint64 screw = 0;
  qint64 nut = 0;
};

// Adds a shipment bill with the given lines and overwrites its rebate, amount due, customer and
// handler. It sets one cost price on every detail line of the bill, and only then posts it.
// Returns the bill id.
qint64 PostedSale(const TestDatabase& db, StockFixture& fx, const QString& date, const std::vector<TestLine>& lines,
                  const QVariant& rebate, double due, const QString& customer, double cost) {
  const qint64 bill = fx.AddShipmentBill(2, date, lines);
  db.Exec("UPDATE ShipmentBill SET Rebate = ?, ShouldReceive = ?, CustomerName = ?, Manager = '李四' "
          "WHERE ShipmentBillID = ?", {rebate, due, customer, bill});
  db.Exec("UPDATE ShipmentDetail SET StockPrice2 = ? WHERE ShipmentBillID = ?", {cost, bill});
  fx.MarkShipmentBillPosted(bill);
  return bill;
}

// 螺丝 sold twice in March (10 at 100 less 20%, 5 at 100), 螺母 once; one sale in February.
SalesData FillSales(const TestDatabase& db) {
  StockFixture fx(db);
  SalesData data;
  data.room = fx.AddRoom("一号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个'), (2, '盒')");
  data.screw = fx.AddGoods("螺丝");
  data.nut = fx.AddGoods("螺母");
  // With no WHERE clause and run after both goods exist, this gives every goods the same unit, a
  // sub-unit at 12 per unit, a spec and a brand.
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, SubUnitID = 2, SubUnitRate = 12, Spec = 'M6', Brand = '红星'");
  // The February sale falls outside the default March period. It is the 2 that the summary adds
  // once its begin date is emptied.
  PostedSale(db, fx, "2024-02-20", {{data.screw, data.room, 2, 100}}, 100, 200, "老客户", 55);
  // A rebate of 80 prices these lines at 80%: screws 10 × 100 × 0.8 = 800 and nuts 3 × 9.99 × 0.8
  // = 23.976, both costed at 60.
  PostedSale(db, fx, "2024-03-05", {{data.screw, data.room, 10, 100}, {data.nut, data.room, 3, 9.99}}, 80, 824.98,
             "O'Neil Ltd", 60);
  // The time of day stays in the line's ShipmentDate, as the summary test shows.
  PostedSale(db, fx, "2024-03-12 09:30:00", {{data.screw, data.room, 5, 100}}, 100, 500, "东方商行", 70);
  return data;
}

void Search(TReportWindow& window) {
  // The search button is found by its object name.
  window.findChild<QPushButton*>("Btn_Search")->click();
  QCoreApplication::processEvents();
}

template <class Window>
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  SalesData data;
  FixedClock clock{QDateTime(QDate(2024, 3, 18), QTime(10, 0))};
  std::unique_ptr<Window> window;

  WindowFixture() {
    InitAppPaths(folder.Path());
    data = FillSales(db);
    TestDatabase::SignIn(1, 0);
    window = std::make_unique<Window>();
    window->resize(1200, 600);
    window->show();
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST(SalesReportWindows, ReachedFromTheMainWindowOnRealData) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  MainWindowFixture f;
  FillSales(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterReportsWindows();
  f.SignIn(1, 0);
  for (const char* item : {"M_DayReport", "N_MonthReport", "N_SaleCol", "N_SaleDetail", "N_GoodsSaleTop", "N_UnSalableGoods"})
    EXPECT_TRUE(f.Main().MenuAction(item)->isEnabled()) << item;

  f.Main().resize(1280, 900);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_SaleCol");
  auto* col = FindMDIChild<TFm_ReportSaleCol>(QString(), false);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->windowTitle(), "销售汇总表");
  EXPECT_EQ(col->BeginDate()->Date(), QDate(2024, 3, 1));
  EXPECT_EQ(col->EndDate()->Date(), QDate(2024, 3, 18));
  col->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*col->Records(), "GoodsName"), (QStringList{"螺丝", "螺母"}));
  EXPECT_EQ(Column(*col->Lines(), "Amount"), (QStringList{"10", "5"}));
  EXPECT_EQ(col->Grid()->FooterText("GoodsName"), "合计：");
  KeepScreenshot(&f.Main(), "sales-summary.png");
  f.Main().RunCommand("N_SaleCol");
  // Running the same command again reuses the open window rather than adding a second subwindow.
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 1) << "opened once";
  col->parentWidget()->close();
  QCoreApplication::processEvents();

  f.Main().RunCommand("N_SaleDetail");
  auto* detail = FindMDIChild<TFm_ReportSaleDetail>(QString(), false);
  ASSERT_NE(detail, nullptr);
  detail->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  // The March bills hold three lines: two in the first bill and one in the second.
  EXPECT_EQ(detail->Records()->rowCount(), 3);
  KeepScreenshot(&f.Main(), "sales-detail.png");
  f.Main().hide();
}

TEST(SalesReportWindows, DailyRefusesAnEmptyDateAndShowsTheTotalUnderTheGoodsName) {
  WindowFixture<TFm_ReportSaleDaily> f;
  TFm_ReportSaleDaily& w = *f.window;
  // The report date defaults to the fixed clock's day.
  EXPECT_EQ(w.ReportDate()->Date(), QDate(2024, 3, 18));
  w.ReportDate()->SetDate(QDate(2024, 3, 12));
  Search(w);
  // On March 12 only the 5 screws at 100 sold, with no rebate: 500.
  EXPECT_EQ(Column(*w.Records(), "GoodsName"), QStringList{"螺丝"});
  EXPECT_EQ(Column(*w.Records(), "TotalMoney"), QStringList{"500"});
  EXPECT_EQ(w.Grid()->FooterText("GoodsName"), "合计：");

  MessageRecorder messages;
  w.ReportDate()->Clear();
  Search(w);
  // The refusal is an information message, and the model keeps the single earlier row.
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"请选择报表日期!"});
  EXPECT_EQ(w.Records()->rowCount(), 1) << "the grid stays as it was";
}

TEST(SalesReportWindows, SummaryLinesKeepTheDatesOfTheLastSearchAndPrintTheSubTitle) {
  WindowFixture<TFm_ReportSaleCol> f;
  TFm_ReportSaleCol& w = *f.window;
  w.BeginDate()->SetDate(QDate(2024, 3, 1));
  w.EndDate()->SetDate(QDate(2024, 3, 31));
  Search(w);
  ASSERT_EQ(w.Records()->rowCount(), 2);
  // Screws: 800 + 500 = 1300 against cost 10 × 60 + 5 × 70 = 950, a gain of 350. Nuts: 23.976 − 3
  // × 60 = −156.024.
  EXPECT_NEAR(w.Records()->Value(0, "TotalPrice").toDouble(), 1300, 1e-9);
  EXPECT_NEAR(w.Records()->Value(0, "Gain").toDouble(), 350, 1e-9);
  EXPECT_NEAR(w.Records()->Value(1, "TotalPrice").toDouble(), 23.976, 1e-9);
  EXPECT_NEAR(w.Records()->Value(1, "Gain").toDouble(), -156.024, 1e-9);
  EXPECT_EQ(Column(*w.Lines(), "ShipmentDate"), (QStringList{"2024-03-05", "2024-03-12 09:30:00"}));

  // An emptied box sets no bound for the summary but the lines keep the last dates.
  w.BeginDate()->Clear();
  // With no begin date, the summary also counts February's 2 screws: 2 + 10 + 5 = 17. The lines
  // and KeptBegin still use 2024-03-01.
  Search(w);
  EXPECT_EQ(Column(*w.Records(), "Amount").value(0), "17");
  EXPECT_EQ(Column(*w.Lines(), "Amount"), (QStringList{"10", "5"}));
  EXPECT_EQ(w.KeptBegin(), QDate(2024, 3, 1));

  w.BeginDate()->SetDate(QDate(2024, 3, 1));
  Search(w);
  PrintCatcher printer(f.folder.File("summary.pdf"));
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"销售汇总表", "2024-03-01至2024-03-31", "平均售价", "螺丝", "1300"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printer.firstPage, "sales-summary-print.png");

  // The grid's own "打印" prints the same.
  QMenu* menu = w.Grid()->UserPopupMenu();
  ASSERT_NE(menu, nullptr);
  // The first action of the grid's popup menu prints through the same path, raising the count to
  // 2.
  menu->actions().value(0)->trigger();
  EXPECT_EQ(printer.prints, 2);
}

TEST(SalesReportWindows, DailyPrintsWithTheDefaultTemplateOfItsKindWhenOneIsMarked) {
  WindowFixture<TFm_ReportSaleDaily> f;
  TFm_ReportSaleDaily& w = *f.window;
  w.ReportDate()->SetDate(QDate(2024, 3, 5));
  Search(w);
  PrintCatcher printer(f.folder.File("daily.pdf"));
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  EXPECT_TRUE(printer.Page(1).contains("销售日报")) << "built-in layout";
  EXPECT_TRUE(printer.Page(1).contains("2024-03-05"));

  // Copies the built-in daily layout, retitles it and stores it as a default template row. The
  // next print must use it and still carry the date sub-title.
  ReportTemplate layout = MakeReportSource(SalesReportFamily, SaleDailyReportKind).builtInLayout;
  ASSERT_TRUE(layout.SetLabelText("ppLblTitle", "本店日报模板"));
  f.db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent, IsDefault) "
            "VALUES (9, 1, '日报', ?, 1)", {SaveReportTemplate(layout)});
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 2);
  EXPECT_TRUE(printer.Page(1).contains("本店日报模板")) << printer.Page(1).toStdString();
  EXPECT_TRUE(printer.Page(1).contains("2024-03-05")) << "the sub-title";

  // An unreadable default stops the print with its message.
  f.db.Exec("UPDATE ReportList SET ReportContent = 'kaputt'");
  // With unreadable template content, the print count stays at 2 and some message is raised.
  MessageRecorder messages;
  w.List()->Command("ToolButton6")->trigger();
  EXPECT_EQ(printer.prints, 2);
  EXPECT_FALSE(messages.Texts().isEmpty());
}

TEST(SalesReportWindows, DetailFiltersExportsTheGridsProfitAndFollowsPostings) {
  WindowFixture<TFm_ReportSaleDetail> f;
  TFm_ReportSaleDetail& w = *f.window;
  EXPECT_EQ(w.BeginDate()->Date(), QDate(2024, 3, 1));
  EXPECT_EQ(w.EndDate()->Date(), QDate(2024, 3, 31));
  EXPECT_EQ(w.Records()->rowCount(), 3);

  // Partial customer text plus the goods name leave only the nut line. RebatePrice is 9.99 × 0.8 =
  // 7.992, and the gain is (7.992 − 60) × 3 = −156.024.
  w.CustomerBox()->setCurrentText("O'Neil");
  w.GoodsNameEdit()->SetText("螺母");
  Search(w);
  ASSERT_EQ(w.Records()->rowCount(), 1);
  EXPECT_EQ(Column(*w.Records(), "RebatePrice"), QStringList{"7.992"});
  EXPECT_EQ(w.Records()->Value(0, "RebateGain").toDouble(), (7.992 - 60) * 3);

  const QString file = f.folder.File("detail.xlsx");
  MessageRecorder messages;
  // Answers the modal export wizard: target file, next page, all columns ticked, next page to
  // write.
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
  ASSERT_EQ(book.rows.size(), 2);
  // The profit column is found by its caption, so the check does not depend on its position.
  int profit = -1;
  for (int c = 0; c < book.rows[0].size(); ++c)
    if (book.Text(0, c) == "利润") profit = c;
  ASSERT_GE(profit, 0);
  EXPECT_NEAR(book.Text(1, profit).toDouble(), (7.992 - 60) * 3, 1e-6);

  // A sale posted elsewhere shows without a new search.
  w.CustomerBox()->setCurrentText("");
  w.GoodsNameEdit()->SetText("");
  Search(w);
  // With the filters cleared, all three lines show. A fourth sale inside the period is then posted
  // straight into the database and announced as a bill change. The window must refresh itself once
  // the event loop has run, giving four rows.
  StockFixture fx(f.db);
  PostedSale(f.db, fx, "2024-03-15", {{f.data.nut, f.data.room, 1, 5}}, 100, 5, "新客户", 1);
  DM_Main->Changes()->Announce(ChangeKind::Bills);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.Records()->rowCount(), 4);
}

TEST(SalesReportWindows, SlowSellingNeedsANumberAndListsWhatSoldNothing) {
  WindowFixture<TFm_ReportUnSalableGoods> f;
  TFm_ReportUnSalableGoods& w = *f.window;
  // Nothing is loaded on showing, and there is no begin date. The quantity threshold defaults to
  // 5.
  EXPECT_EQ(w.Records()->rowCount(), 0) << "no search when shown";
  EXPECT_TRUE(w.BeginDate()->IsEmpty());
  EXPECT_EQ(w.AmountEdit()->text(), "5");
  w.BeginDate()->SetDate(QDate(2024, 3, 1));
  w.EndDate()->SetDate(QDate(2024, 3, 31));
  Search(w);
  // In March, 15 screws sold against a threshold of 5, but only 3 nuts, so only the nuts are
  // listed. From March 13 neither goods sold, so both are listed.
  EXPECT_EQ(Column(*w.Records(), "GoodsName"), QStringList{"螺母"});
  w.BeginDate()->SetDate(QDate(2024, 3, 13));
  Search(w);
  EXPECT_EQ(Column(*w.Records(), "GoodsName"), (QStringList{"螺丝", "螺母"})) << "sold nothing in the period";

  MessageRecorder messages;
  // An empty and a non-numeric threshold are each refused with the same message, and the model
  // keeps its last two rows.
  for (const char* typed : {"", "abc"}) {
    w.AmountEdit()->setText(typed);
    Search(w);
  }
  EXPECT_EQ(messages.Texts(MsgKind::Information), (QStringList{"请输入销售数量!", "请输入销售数量!"}));
  EXPECT_EQ(w.Records()->rowCount(), 2);
}
