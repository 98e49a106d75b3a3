// The stock summary and lots windows on a small stock: opened from the main window, their rows
// and filters, the reload on a stock change, the cleanup when the lots window opens, the
// recalculation items of user 1, the clipboard, the exports and the prints.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/base/ChangeNotifier.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/bills/BillService.h"
#include "core/controls/GridDataModel.h"
#include "core/reports/ReportTemplates.h"
#include "core/reports/StockViewReports.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "gui/stock/GoodsStock.h"
#include "platform/report/ReportJson.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// Only the main-window test calls this, after FormCreate and before the targets are registered and
// the user signs in.
void RegisterStockWindows();

namespace {

// Ids the fixture hands back for the two rooms and the four goods. Tests use them to choose a room
// in the filter box and to edit or look up the stock rows of one goods.
struct StockData {
  qint64 roomA = 0, roomB = 0;
  qint64 paint = 0, brush = 0, tape = 0, oversold = 0;
};

// 油漆: 5 in room A, -2 in room B (received 2, sold 4). 刷子: 6 in room B. 胶带: all used up.
// 超卖: only a negative lot.
StockData FillStock(const TestDatabase& db) {
  StockFixture fx(db);
  StockData d;
  d.roomA = fx.AddRoom("一号库");
  d.roomB = fx.AddRoom("二号库");
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '辅料', 0, 1)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '桶')");
  d.paint = fx.AddGoods("油漆");
  d.brush = fx.AddGoods("刷子");
  d.tape = fx.AddGoods("胶带");
  d.oversold = fx.AddGoods("超卖");
  // This UPDATE has no WHERE, so all four goods get type 1, unit 1, sale price 20, spec 2.5 and
  // model M1. The summary's Len of 7.5 for 油漆 equals its amount 3 times this spec.
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, SalePrice = 20, Spec = '2.5', Model = 'M1'");
  fx.AddReceivedLot(d.paint, d.roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(d.paint, d.roomB, 2, 12, "2024-03-01");
  // Room B's received 2 becomes -2. 油漆 then sums to 5 + (-2) = 3 over all rooms, and shows -2 when
  // only room B is chosen.
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = -2 WHERE GoodsID = ? AND StorageID = ?", {d.paint, d.roomB});
  fx.AddReceivedLot(d.brush, d.roomB, 6, 1.5, "2024-03-02");
  // This lot holds nothing, which gives the summary its 0 row that the show-zero toggle hides.
  fx.AddLot(d.tape, d.roomA, 3, 0, 1, "2024-03-03");
  fx.AddLot(d.oversold, d.roomA, 0, -1, 0, "2024-03-04", 0);
  // The shipment line naming 超卖 in room A is what keeps its negative lot when the lots window
  // opens. The test that clears ShipmentDetail.GoodsID sees that lot deleted.
  fx.AddShipmentBill(1, "2024-03-05", {{d.oversold, d.roomA, 1, 9}});
  return d;
}

void SelectRoom(QComboBox* box, qint64 room) {
  // Room 0 takes the box's first entry, which the tests use to leave the room filter. A room id
  // the box lacks gives -1 and fails the assertion, which returns from this helper only, not from
  // the test.
  const int index = room ? box->findData(room) : 0;
  ASSERT_GE(index, 0);
  box->setCurrentIndex(index);
}

void Click(QWidget& window) {
  // Processing events after the click lets the reload it starts finish before the caller reads the
  // model.
  window.findChild<QPushButton*>("Btn_Query")->click();
  QCoreApplication::processEvents();
}

template <class Window>
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  StockData data;
  std::unique_ptr<Window> window;

  // Paths are set before the stock is filled, and the user signs in before the window is built.
  // The window therefore reads that user's rights and rows when it opens, and show plus
  // processEvents completes its first load.
  explicit WindowFixture(int user = 1) {
    InitAppPaths(folder.Path());
    data = FillStock(db);
    TestDatabase::SignIn(user, 0);
    window = std::make_unique<Window>();
    window->resize(1200, 500);
    window->show();
    QCoreApplication::processEvents();
  }
};

QString ExportedHeader(const XlsxReadBack& book) {
  // The caption row is joined with commas so that a whole header compares as one string.
  QStringList header;
  for (int c = 0; c < book.rows[0].size(); ++c) header << book.Text(0, c);
  return header.join(',');
}

void RunExport(ListWindow* list, const QString& file) {
  // The wizard is modal, so its handler is set before the export command runs. The handler names
  // the file, moves on, selects every column and moves on again to write the workbook.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  list->Command("TB_Export")->trigger();
}

}  // namespace

TEST(GoodsStock, BothWindowsOpenFromTheMainWindow) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  FillStock(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  // The hook is cleared before the sign-in below, so signing in does not run it.
  ShellHooks::StartForeWarnAlert = nullptr;
  f.RegisterEveryTarget();
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("N_StockQuery")->isEnabled());
  ASSERT_TRUE(f.Main().MenuAction("N_GoodsStockDetail")->isEnabled());
  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));

  f.Main().RunCommand("N_StockQuery");
  auto* summary = FindMDIChild<TFm_GoodsStock>(QString(), false);
  ASSERT_NE(summary, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(summary->windowTitle(), "库存汇总");
  EXPECT_TRUE(summary->parentWidget()->isMaximized());
  // Three goods are listed. 超卖, whose only lot is negative, is absent from the summary.
  EXPECT_EQ(Column(*summary->List()->Records(), "GoodsName"), (QStringList{"油漆", "刷子", "胶带"}));
  KeepScreenshot(&f.Main(), "stock-summary.png");

  f.Main().RunCommand("N_GoodsStockDetail");
  auto* lots = FindMDIChild<TFm_GoodsStockDetail>(QString(), false);
  ASSERT_NE(lots, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(lots->windowTitle(), "库存明细");
  // Five lots: 油漆 in each room, 刷子, 胶带, and the negative lot of 超卖 that its shipment line keeps.
  EXPECT_EQ(lots->List()->Records()->rowCount(), 5);
  KeepScreenshot(&f.Main(), "stock-lots.png");
  // Running the summary command a second time adds no third sub-window.
  f.Main().RunCommand("N_StockQuery");
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 2) << "each opened once";
  f.Main().hide();
}

TEST(GoodsStock, SummaryRoomsToggleFiltersAndReload) {
  WindowFixture<TFm_GoodsStock> f;
  TFm_GoodsStock& w = *f.window;
  const GridDataModel& m = *w.List()->Records();
  EXPECT_TRUE(w.ShowZeroToggle()->isChecked()) << "ShowStyle defaults to shown";
  // Amounts per goods over all rooms: 油漆 5 + (-2) = 3, 刷子 6, 胶带 0.
  EXPECT_EQ(Column(m, "Amount"), (QStringList{"3", "6", "0"}));
  EXPECT_EQ(Column(m, "GoodsTypeName").value(0), "辅料");
  EXPECT_EQ(Column(m, "Len").value(0), "7.5");

  SelectRoom(w.StorageBox(), f.data.roomB);
  EXPECT_EQ(w.SelectedStorageID(), f.data.roomB);
  // Room B holds no lot of 胶带, so only 油漆 and 刷子 remain, each with room B's own amount.
  Click(w);
  EXPECT_EQ(Column(m, "GoodsName"), (QStringList{"油漆", "刷子"}));
  EXPECT_EQ(Column(m, "Amount"), (QStringList{"-2", "6"}));

  w.ShowZeroToggle()->trigger();  // up: exact zero hidden, stored
  EXPECT_EQ(IniRead(IniKeys::ShowStyle), "0");
  // -2 is not an exact zero, so it stays visible with zeros hidden.
  EXPECT_EQ(Column(m, "Amount"), (QStringList{"-2", "6"}));
  SelectRoom(w.StorageBox(), 0);
  // All rooms are chosen again with zeros hidden, so 胶带 (0) stays out while 油漆 (3) and 刷子 (6)
  // show.
  Click(w);
  EXPECT_EQ(Column(m, "GoodsName"), (QStringList{"油漆", "刷子"}));

  w.GoodsNameEdit()->SetText("刷");
  // Return in the name box runs the query with the partial name 刷.
  QTest::keyClick(w.GoodsNameEdit(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(m, "GoodsName"), QStringList{"刷子"});

  // A stock change elsewhere reloads the list with its filters.
  f.db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 9 WHERE GoodsID = ?", {f.data.brush});
  AnnounceChange(ChangeKind::Stock);
  QCoreApplication::processEvents();
  // FlushRequery runs the pending reload at once. The result keeps both the name filter and the
  // hidden zeros, and shows the new amount 9.
  w.List()->FlushRequery();
  EXPECT_EQ(Column(m, "Amount"), QStringList{"9"});
}

TEST(GoodsStock, RecalculationItemsOnlyForUserOne) {
  // Each user gets a fresh fixture, because the window reads the signed-in user only when it is
  // built.
  for (int user : {1, 2}) {
    WindowFixture<TFm_GoodsStock> f(user);
    for (const char* name : {"N_RecalcGoods", "N_RecalcAll"})
      EXPECT_EQ(f.window->List()->Command(name)->isVisible(), user == 1) << name << " user " << user;
  }
}

TEST(GoodsStock, CopyGoodsTextPutsTheLinesOnTheClipboard) {
  WindowFixture<TFm_GoodsStock> f;
  f.window->List()->Command("N_CopyGoods")->trigger();
  // With every column shown, the copied text of the current row, 油漆, has one CRLF-ended line each
  // for name, code, spec and model.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "商品名称：油漆\r\n商品编码：G1\r\n商品规格：2.5\r\n商品型号：M1\r\n");
  // Hiding the name column drops its line, so the copied lines follow the visible columns.
  f.window->Grid()->Column("GoodsName")->SetVisible(false);
  f.window->List()->Command("N_CopyGoods")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "商品编码：G1\r\n商品规格：2.5\r\n商品型号：M1\r\n");
}

TEST(GoodsStock, SummaryExportsAndPrintsWithAndWithoutADefaultTemplate) {
  WindowFixture<TFm_GoodsStock> f;
  TFm_GoodsStock& w = *f.window;
  MessageRecorder messages;
  const QString file = f.folder.File("stock.xlsx");
  RunExport(w.List(), file);
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // The caption row plus the three goods rows.
  ASSERT_EQ(book.rows.size(), 4);
  EXPECT_EQ(ExportedHeader(book), "序号,商品名称,商品编码,商品规格,商品型号,单位,数量,平均进价,总成本");
  EXPECT_EQ(book.Text(1, 1), "油漆");
  // Column 6 is 数量, here 油漆's 3 across both rooms.
  EXPECT_EQ(book.Text(1, 6), "3");

  SelectRoom(w.StorageBox(), f.data.roomA);
  // The print below is taken with room A chosen, which the page shows as 选择仓库:一号库.
  Click(w);
  {
    PrintCatcher printer(f.folder.File("stock.pdf"));
    w.List()->Command("TB_Print")->trigger();
    ASSERT_EQ(printer.prints, 1);
    // Width greater than height on the first page shows landscape.
    EXPECT_GT(printer.firstPage.width(), printer.firstPage.height()) << "A4 landscape";
    const QString page = printer.Page(1);
    for (const char* text : {"库存清单", "选择仓库:一号库", "序号", "成本价", "预售总值", "油漆", "合计：", "打印时间:", "第", "共"})
      EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    KeepImage(printer.firstPage, "stock-summary-print.png");
  }

  // A default template of 5/1 prints instead: here the built-in layout retitled.
  ReportTemplate layout = GoodsStockLayout();
  layout.SetLabelText(ListReportTitleName, "本店库存");
  // The template is stored for the stock family with 1 and then made the default, so N_Print uses
  // it. The page carries the new title and not the built-in one.
  const qint64 id = AddReportTemplate(GoodsStockReportFamily, 1, SaveReportTemplate(layout));
  SetDefaultReport(id);
  PrintCatcher printer(f.folder.File("stock2.pdf"));
  w.List()->Command("N_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  EXPECT_TRUE(printer.Page(1).contains("本店库存")) << printer.Page(1).toStdString();
  EXPECT_FALSE(printer.Page(1).contains("库存清单"));
}

TEST(GoodsStockDetail, LotsCleanupOriginsFiltersExportAndPrint) {
  WindowFixture<TFm_GoodsStockDetail> f;
  TFm_GoodsStockDetail& w = *f.window;
  const GridDataModel& m = *w.List()->Records();
  // The negative lot of 超卖 stays: a stock-out line names it.
  EXPECT_EQ(Column(m, "GoodsName"), (QStringList{"油漆", "油漆", "刷子", "胶带", "超卖"}));
  EXPECT_EQ(Column(m, "NewStockTypeName").value(4), "初始化入库");
  EXPECT_TRUE(w.ShowZeroToggle()->isChecked());

  // Toggled off, 胶带's zero lot goes while 超卖's negative lot stays.
  w.ShowZeroToggle()->trigger();
  EXPECT_EQ(Column(m, "GoodsName"), (QStringList{"油漆", "油漆", "刷子", "超卖"}));
  // Every goods has spec 2.5, so this filter keeps all of them. Room B then leaves 油漆's -2 lot and
  // 刷子's lot.
  w.SpecEdit()->SetText("2.5");
  SelectRoom(w.StorageBox(), f.data.roomB);
  Click(w);
  EXPECT_EQ(Column(m, "GoodsName"), (QStringList{"油漆", "刷子"}));

  MessageRecorder messages;
  const QString file = f.folder.File("lots.xlsx");
  RunExport(w.List(), file);
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  EXPECT_EQ(ExportedHeader(book), "序号,商品名称,商品编码,商品规格,单位,入库方式,数量,剩余数量,入库时间,平均进价,子单位,子单位数量");
  // The caption row plus the two lots of room B.
  ASSERT_EQ(book.rows.size(), 3);

  PrintCatcher printer(f.folder.File("lots.pdf"));
  w.List()->Command("TB_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"库存明细", "入库方式", "所在库房", "有效期止", "油漆", "二号库"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printer.firstPage, "stock-lots-print.png");
}

TEST(GoodsStockDetail, OpeningDeletesNegativeLotsNoStockOutLineNames) {
  TempFolder folder;
  TestDatabase db;
  InitAppPaths(folder.Path());
  const StockData d = FillStock(db);
  StockFixture fx(db);
  // A negative 刷子 lot in room A that no stock-out line names.
  fx.AddLot(d.brush, d.roomA, 0, -3, 0, "2024-03-06", 0);
  db.Exec("UPDATE ShipmentDetail SET GoodsID = NULL");  // the line of 超卖 loses its goods
  // The new shipment line names 油漆 in room A, which has only a positive lot there.
  fx.AddShipmentBill(1, "2024-03-07", {{d.paint, d.roomA, 1, 9}});
  TestDatabase::SignIn(1, 0);
  TFm_GoodsStockDetail w;
  w.show();
  QCoreApplication::processEvents();
  // Both negative lots are gone on opening: 超卖's line no longer names it, and 刷子's was never
  // named. The positive and zero lots stay.
  EXPECT_EQ(Column(*w.List()->Records(), "GoodsName"), (QStringList{"油漆", "油漆", "刷子", "胶带"}));
}

// A transfer out of a stock-in that was taken back leaves room 1 short by what went out, on a lot
// without origin: opening the window keeps it, so the lots still say what the documents say.
TEST(GoodsStockDetail, OpeningKeepsTheLotATransferStandsOn) {
  TempFolder folder;
  TestDatabase db;
  InitAppPaths(folder.Path());
  // The clock is fixed at the documents' date.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  MessageRecorder messages;
  StockFixture fx(db);
  TestDatabase::SignIn(1, 0);
  const qint64 room1 = fx.AddRoom("一号库");
  const qint64 room2 = fx.AddRoom("二号库");
  const qint64 goods = fx.AddGoods("钢管");
  // Ten units are received into room 1 at price 5. Posting creates the lot that the move then
  // draws on.
  const qint64 bill = fx.AddStockBill(1, "2024-03-05", {{goods, room1, 10, 5}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill));
  const qint64 move = fx.AddMove("2024-03-05", room1, room2, 0);
  // MAX(DetailID) is the lot just posted, and 4 of it move to room 2.
  fx.AddMoveLine(move, db.Scalar("SELECT MAX(DetailID) FROM GoodsStockDetail").toLongLong(), 4);
  TStockDocuments docs(*db.Module()->StockEngine());
  ASSERT_NO_THROW(docs.ExecuteGoodsMove(move));
  // Cancelling the stock-in takes the 10 back out of room 1. The 4 already moved stay in room 2,
  // which leaves room 1 at -4.
  ASSERT_NO_THROW(db.Module()->Bills()->CancelStockIn(bill));

  TFm_GoodsStockDetail w;
  w.resize(1200, 400);
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*w.List()->Records(), "StorageName"), (QStringList{"二号库", "一号库"}));
  // Room 2's lot holds 4 and room 1's shows -4. The stock row of room 1 agrees.
  EXPECT_EQ(Column(*w.List()->Records(), "RetainAmount"), (QStringList{"4", "-4"}));
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room1).toDouble(), -4);
  // The opening cleanup raises no message at all.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(' ').toStdString();
  KeepScreenshot(&w, "stock-lots-transfer-shortage.png");
}
