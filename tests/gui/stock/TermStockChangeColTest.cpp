// The period in/out summary window on a small stock: opening from the main window, the filters and
// their refusals, the figures with the room chosen, the footer, the export and the landscape print.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "gui/stock/TermStockChangeCol.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Ids of the two rooms that FillSummary adds, kept so the tests can choose a room in the box.
struct SummaryData {
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// 油漆: 10 bought at 2.00 before March, 5 at 4.00 and 3 sold in March, 4 moved from room A to B in
// March. 刷子 only in room B, bought in March. 作废 voided. 胶带 with a lot but no documents.
SummaryData FillSummary(const TestDatabase& db) {
  StockFixture fx(db);
  // A braced initializer runs its elements left to right, so 一号库 is added first and becomes roomA.
  SummaryData data{fx.AddRoom("一号库"), fx.AddRoom("二号库")};
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '辅料', 0, 1)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '桶')");
  const qint64 paint = fx.AddGoods("油漆");
  const qint64 brush = fx.AddGoods("刷子");
  const qint64 voided = fx.AddGoods("作废");
  const qint64 tape = fx.AddGoods("胶带");
  // Having no WHERE, this sets type, unit, unit price 3.5 and brand 红星 on all four goods. That is
  // why the brand search lists every goods and each first row shows 辅料 and 3.5.
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, UnitPrice = 3.5, Brand = '红星'");
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {voided});
  fx.AddReceivedLot(paint, data.roomA, 10, 2, "2024-02-10");
  const qint64 lot = fx.AddReceivedLot(paint, data.roomA, 5, 4, "2024-03-05");
  fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, "2024-03-20", {{paint, data.roomA, 3, 9}}));
  // The move takes 4 from the March lot in room A, and the next line gives room B the matching lot
  // at 4.00 on the same day.
  fx.AddMoveLine(fx.AddMove("2024-03-22", data.roomA, data.roomB, 1), lot, 4);
  fx.AddLot(paint, data.roomB, 4, 4, 4, "2024-03-22");
  fx.AddReceivedLot(brush, data.roomB, 6, 1.5, "2024-03-02");
  fx.AddReceivedLot(voided, data.roomA, 6, 1.5, "2024-03-02");
  fx.AddLot(tape, data.roomA, 2, 2, 1, "2023-12-01");
  return data;
}

// Room 0 selects index 0, the entry for all rooms; any other id is looked up by item data. Since
// this is a void helper, a failed ASSERT_GE returns only from the helper, and the test goes on.
void SelectRoom(TFm_TermStockChangeCol& window, qint64 room) {
  QComboBox* box = window.StorageBox();
  const int index = room ? box->findData(room) : 0;
  ASSERT_GE(index, 0);
  box->setCurrentIndex(index);
}

void Query(TFm_TermStockChangeCol& window) {
  // Events are processed after the click, so the results are in the model before any check.
  window.findChild<QPushButton*>("Btn_Query")->click();
  QCoreApplication::processEvents();
}

// The folder is made before the database, and the app paths are set before the data is filled.
// Sign-in comes before the window is created, and the period is fixed to March 2024 after it is
// shown, so the figures do not depend on the clock.
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  SummaryData data;
  std::unique_ptr<TFm_TermStockChangeCol> window;

  WindowFixture() {
    InitAppPaths(folder.Path());
    data = FillSummary(db);
    TestDatabase::SignIn(1, 0);
    window = std::make_unique<TFm_TermStockChangeCol>();
    window->resize(1200, 500);
    window->show();
    window->BeginDate()->SetDate(QDate(2024, 3, 1));
    window->EndDate()->SetDate(QDate(2024, 3, 31));
  }
};

}  // namespace

TEST(TermStockChangeCol, OpensFromTheMainWindowWithThisMonthAndAllRooms) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  // With the clock fixed at 18 March, the window opens on the 1st of that month and ends on the
  // 18th.
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  MainWindowFixture f;
  FillSummary(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  ShellHooks::StartForeWarnAlert = nullptr;  // its own test below; here it would open the alert
  f.RegisterEveryTarget();
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("N_TermStockChangeCol")->isEnabled());
  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_TermStockChangeCol");
  auto* window = FindMDIChild<TFm_TermStockChangeCol>(QString(), false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "出入库汇总表");
  EXPECT_EQ(window->BeginDate()->Date(), QDate(2024, 3, 1));
  EXPECT_EQ(window->EndDate()->Date(), QDate(2024, 3, 18));
  EXPECT_EQ(window->StorageBox()->currentIndex(), 0);
  EXPECT_EQ(window->StorageBox()->currentText().trimmed(), "") << "all rooms";
  // The blank all-rooms entry plus the two rooms.
  EXPECT_EQ(window->StorageBox()->count(), 3);
  EXPECT_EQ(window->Summary()->rowCount(), 0);
  EXPECT_TRUE(window->Grid()->FooterVisible());

  window->parentWidget()->showMaximized();
  Query(*window);
  EXPECT_EQ(Column(*window->Summary(), "GoodsName"), (QStringList{"油漆", "刷子", "胶带"}));
  KeepScreenshot(&f.Main(), "stock-change-summary.png");
  // Running the command again brings back the same window instead of opening a second one.
  f.Main().RunCommand("N_TermStockChangeCol");
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 1) << "opened once";
  f.Main().hide();
}

TEST(TermStockChangeCol, FiguresOverAllRoomsAndInOneRoomWithTheirFooter) {
  WindowFixture f;
  TFm_TermStockChangeCol& w = *f.window;
  struct Case {
    const char* what;
    qint64 room;
    QStringList names, start, in, out, end, price;
    QString footerEnd;
  };
  // In room A, the price is (10×2 + 5×4)/15 = 2.6667, and in room B it is 4×4/4 = 4. The footer
  // sums the end column: 12 + 6 + 0 = 18, then 8, then 4 + 6 = 10.
  const std::vector<Case> cases = {
      // A transfer over all rooms counts in and out and enters the incoming value: (20 + 20 + 16) / 19.
      {"all rooms", 0, {"油漆", "刷子", "胶带"}, {"10", "0", "0"}, {"9", "6", "0"}, {"7", "0", "0"},
       {"12", "6", "0"}, {"2.9474", "1.5", ""}, "18"},
      {"room A", f.data.roomA, {"油漆", "胶带"}, {"10", "0"}, {"5", "0"}, {"7", "0"}, {"8", "0"}, {"2.6667", ""}, "8"},
      {"room B", f.data.roomB, {"油漆", "刷子"}, {"0", "0"}, {"4", "6"}, {"0", "0"}, {"4", "6"}, {"4", "1.5"}, "10"},
  };
  for (const Case& c : cases) {
    SelectRoom(w, c.room);
    Query(w);
    const MemoryGridModel& m = *w.Summary();
    EXPECT_EQ(Column(m, "GoodsName"), c.names) << c.what;
    EXPECT_EQ(Column(m, "StartAmount"), c.start) << c.what;
    EXPECT_EQ(Column(m, "InAmount"), c.in) << c.what;
    EXPECT_EQ(Column(m, "OutAmount"), c.out) << c.what;
    EXPECT_EQ(Column(m, "EndAmount"), c.end) << c.what;
    EXPECT_EQ(Column(m, "Price"), c.price) << c.what;
    EXPECT_EQ(Column(m, "GoodsTypeName").value(0), "辅料");
    EXPECT_EQ(Column(m, "UnitPrice").value(0), "3.5");
    // The footer groups thousands with commas, which are removed before the number is compared.
    EXPECT_DOUBLE_EQ(w.Grid()->FooterText("EndAmount").remove(',').toDouble(), c.footerEnd.toDouble()) << c.what;
  }

  // A word found only in the brand lists every goods; a quote is searched as typed.
  SelectRoom(w, 0);
  w.GoodsNameEdit()->SetText("红星");
  Query(w);
  EXPECT_EQ(w.Summary()->rowCount(), 3);
  // The quote finds no row and raises no message.
  w.GoodsNameEdit()->SetText("红'星");
  MessageRecorder messages;
  Query(w);
  EXPECT_EQ(w.Summary()->rowCount(), 0);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(TermStockChangeCol, EmptyDateBoxesAreRefusedAndABeginAfterTheEndGivesNoMovement) {
  WindowFixture f;
  TFm_TermStockChangeCol& w = *f.window;
  MessageRecorder messages;
  Query(w);
  // Three rows here are the baseline for the refusals below.
  ASSERT_EQ(w.Summary()->rowCount(), 3);

  w.BeginDate()->Clear();
  Query(w);
  w.BeginDate()->SetDate(QDate(2024, 3, 1));
  w.EndDate()->Clear();
  Query(w);
  // The refusals come in order, for the begin date and then for the end date.
  EXPECT_EQ(messages.Texts(MsgKind::Information), (QStringList{"请选择开始日期！", "请选择结束日期！"}));
  EXPECT_EQ(w.Summary()->rowCount(), 3) << "a refusal changes nothing";

  // With the begin after the end, every goods is still listed, but with no movement.
  w.BeginDate()->SetDate(QDate(2024, 3, 31));
  w.EndDate()->SetDate(QDate(2024, 3, 1));
  Query(w);
  EXPECT_EQ(Column(*w.Summary(), "InAmount"), (QStringList{"0", "0", "0"}));
  EXPECT_EQ(Column(*w.Summary(), "OutAmount"), (QStringList{"0", "0", "0"}));
}

TEST(TermStockChangeCol, ExportsTwelveColumnsAndPrintsLandscapeWithThePeriodAndTotals) {
  WindowFixture f;
  TFm_TermStockChangeCol& w = *f.window;
  Query(w);
  MessageRecorder messages;
  const QString file = f.folder.File("summary.xlsx");
  // The handler is set before the trigger. It names the file, moves on, selects every column and
  // finishes.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  w.List()->Command("TB_Export")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + file});
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // One header row and three goods.
  ASSERT_EQ(book.rows.size(), 4);
  QStringList header, first;
  for (int c = 0; c < book.rows[0].size(); ++c) {
    header << book.Text(0, c);
    first << book.Text(1, c);
  }
  EXPECT_EQ(header, (QStringList{"序号", "商品分类", "商品名称", "商品编码", "商品规格", "商品型号", "单位", "成本价", "期初数量",
                                 "入库数量", "出库数量", "期末数量"}));
  // The first data row carries the all-rooms figures, including the cost price 2.9474.
  EXPECT_EQ(first, (QStringList{"1", "辅料", "油漆", "G1", "", "", "桶", "2.9474", "10", "9", "7", "12"}));

  PrintCatcher printer(f.folder.File("summary.pdf"));
  w.List()->Command("TB_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  ASSERT_FALSE(printer.firstPage.isNull());
  // Landscape means the page is wider than it is tall.
  EXPECT_GT(printer.firstPage.width(), printer.firstPage.height()) << "landscape";
  const QString page = printer.Page(1);
  for (const char* text : {"出入库汇总表", "2024-03-01至2024-03-31", "商品类别", "期初数量", "本期入库数量", "本期出库数量",
                           "期末数量", "油漆", "10.00", "9.00", "7.00", "合计：", "第", "共"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  // The printed page leaves out the unit price and the cost price, although the export includes
  // the cost price.
  for (const char* text : {"商品单价", "成本价", "2.9474"})
    EXPECT_FALSE(page.contains(QString::fromUtf8(text))) << text;
  KeepImage(printer.firstPage, "stock-change-summary-print.png");
}
