// The single-goods stock detail dialog and the in/out history window opened from the stock
// summary: the stock text, the counterpart names, what is listed, the stepping through the
// summary's rows, the export and a screenshot of each.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include "core/base/Common.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/ListWindow.h"
#include "gui/stock/GoodsStock.h"
#include "gui/stock/GoodsStockChange.h"
#include "gui/stock/StockDetail.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The members are built in the order they are declared, so db must come before fx, which is
// constructed on it. Each test gets a fresh temporary folder, database and pair of rooms.
struct DetailFixture {
  TempFolder folder;
  TestDatabase db;
  StockFixture fx{db};
  // These stay 0 until the constructor adds the rooms and the paint goods.
  qint64 roomA = 0, roomB = 0, goods = 0;

  DetailFixture() {
    // App paths must point at the temporary folder before any window is created.
    InitAppPaths(folder.Path());
    TestDatabase::SignIn(1, 0);
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
    goods = fx.AddGoods("油漆");
  }
};

// The values are joined with '|', so an empty cell still takes a slot: three out rows with an
// empty last name read "车间|…|", ending in a bare bar.
QString GridColumnText(DataGrid* grid, const QString& field) {
  const QStringList values = Column(*grid->Model(), field);
  return values.join('|');
}

}  // namespace

// The expected texts carry no decimals, and a goods with no lot at all reads "0" rather than an
// empty label.
TEST(StockDetail, StockOnHandAsShortestText) {
  DetailFixture f;
  const qint64 empty = f.fx.AddGoods("无批次");
  f.fx.AddLot(f.goods, f.roomA, 5, 5, 10, "2024-03-01");
  // This second lot lies in the other room with a negative figure, so the expected 3 for the goods
  // is 5 and -2 taken together across both rooms.
  f.fx.AddLot(f.goods, f.roomB, 0, -2, 0, "2024-03-02", 0);
  struct Case {
    qint64 goods;
    QString text;
  };
  // Each case builds its own dialog, so the goods with no lots is read independently of the first.
  for (const Case& c : {Case{f.goods, "3"}, Case{empty, "0"}}) {
    TFm_StockDetail dialog(c.goods);
    // The assert stops the case on a missing label before the next line dereferences it.
    ASSERT_NE(dialog.ValueLabel("库存数量:"), nullptr);
    EXPECT_EQ(dialog.ValueLabel("库存数量:")->text(), c.text);
  }
}

TEST(StockDetail, CounterpartsAndWhatIsListed) {
  DetailFixture f;
  f.db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (5, '车间')");
  f.db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES (5, '张三商行', 2)");
  // Adds a one-line shipment bill, then writes the counterpart id and the stored name straight
  // into the row. Posting is optional, and only posted bills are expected in the out grid.
  auto out = [&](int kind, qint64 counterpart, const char* storedName, bool posted = true) {
    const qint64 bill = f.fx.AddShipmentBill(kind, "2024-03-01", {{f.goods, f.roomA, 1, 9}});
    f.db.Exec("UPDATE ShipmentBill SET CustomerID = ?, CustomerName = ? WHERE ShipmentBillID = ?",
              {counterpart, QString::fromUtf8(storedName), bill});
    if (posted) f.fx.MarkShipmentBillPosted(bill);
  };
  // Only ProviderID is set here, so the name shown has to be looked up. Kinds 3 and 4 resolve to
  // the department and kind 1 to the customer, as the in-grid expectation shows.
  auto in = [&](int kind, qint64 counterpart, bool posted = true) {
    const qint64 bill = f.fx.AddStockBill(kind, "2024-03-01", {{f.goods, f.roomA, 2, 4}});
    f.db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {counterpart, bill});
    if (posted) f.fx.MarkStockBillPosted(bill);
  };
  out(3, 5, "");             // requisition: the department
  out(1, 5, "张三旧名");      // a sale keeps the name stored on the bill after the partner's rename
  out(3, 77, "");            // a department that is gone: empty
  // An unposted sale; it must not reach the out grid, which keeps three rows from four bills.
  out(1, 5, "未过账", false);
  in(3, 5);
  in(4, 5);
  in(1, 5);
  // An unposted in bill; the in grid lists three rows from these four.
  in(1, 5, false);
  const qint64 lot = f.fx.AddLot(f.goods, f.roomA, 5, 5, 1, "2024-03-01", 0);
  // Only this first count's line, with 6, appears in the count grid; the second count's line does
  // not.
  f.fx.AddCountLine(f.fx.AddCount("2024-03-01", f.roomA, 1), lot, f.goods, f.roomA, 5, 6);
  f.fx.AddCountLine(f.fx.AddCount("2024-03-02", f.roomA, 0), lot, f.goods, f.roomA, 5, 1);
  f.fx.AddInitialStock(f.goods, f.roomA, 7, 1, "2024-02-01");
  f.fx.AddInitialStock(f.goods, f.roomA, 8, 1, "2024-02-05", 0);

  TFm_StockDetail dialog(f.goods);
  // The dialog is expected to have five tabs, with the goods' basic information first.
  EXPECT_EQ(dialog.Tabs()->count(), 5);
  EXPECT_EQ(dialog.Tabs()->tabText(0), "商品基本信息");
  EXPECT_EQ(GridColumnText(dialog.StockOutGrid(), "CName"), "车间|张三旧名|");
  EXPECT_EQ(GridColumnText(dialog.StockInGrid(), "CName"), "车间|车间|张三商行");
  EXPECT_EQ(GridColumnText(dialog.CountGrid(), "CheckAmount"), "6");
  EXPECT_EQ(GridColumnText(dialog.InitGrid(), "Amount"), "8|7") << "posted or not, newest first";
  // Each listed in row shows 8, the product of the line's 2 and 4.
  EXPECT_EQ(GridColumnText(dialog.StockInGrid(), "TotalPrice"), "8|8|8");
  dialog.resize(760, 420);
  dialog.show();
  // Tab 2 is made current, and the pending events are processed so it is laid out before the
  // screenshot.
  dialog.Tabs()->setCurrentIndex(2);
  QCoreApplication::processEvents();
  KeepScreenshot(&dialog, "stock-detail.png");
}

namespace {

// The summary's rows as the history steps through them.
class FakeNavigator : public TStockSummaryNavigator {
 public:
  // The summary's goods id and name pairs in row order, with at as the current index. Current*
  // reads rows[at], so rows must hold that entry first.
  std::vector<std::pair<qint64, QString>> rows;
  int at = 0;
  bool Prev() override {
    // Prev on the first row reports false and leaves at unchanged, which the window treats as
    // staying on the same goods.
    if (at == 0) return false;
    --at;
    return true;
  }
  bool Next() override {
    // Next on the last row reports false and leaves at where it is.
    if (at + 1 >= static_cast<int>(rows.size())) return false;
    ++at;
    return true;
  }
  qint64 CurrentGoodsID() const override { return rows[at].first; }
  QString CurrentGoodsName() const override { return rows[at].second; }
};

}  // namespace

TEST(GoodsStockChangeWindow, StepsThroughTheSummaryRowsAndExports) {
  DetailFixture f;
  const qint64 brush = f.fx.AddGoods("刷子");
  // This lot is what the move below takes from room A.
  const qint64 lot = f.fx.AddLot(f.goods, f.roomA, 10, 10, 1, "2024-03-01", 0);
  f.fx.AddInitialStock(f.goods, f.roomA, 10, 1, "2024-03-01");
  f.fx.MarkStockBillPosted(f.fx.AddStockBill(1, "2024-03-02", {{f.goods, f.roomA, 4, 5}}));
  f.fx.MarkShipmentBillPosted(f.fx.AddShipmentBill(1, "2024-03-03", {{f.goods, f.roomA, 3, 9}}));
  // Room A's running stock goes 10 initial, +4 in to 14, -3 out to 11, and -5 moved to room B to
  // 6. The in total is 10+4=14 and the out total is 3+5=8.
  f.fx.AddMoveLine(f.fx.AddMove("2024-03-04", f.roomA, f.roomB, 1), lot, 5);
  // Brush's in bill is only seen after stepping to the second summary row.
  f.fx.MarkStockBillPosted(f.fx.AddStockBill(1, "2024-03-02", {{brush, f.roomA, 6, 2}}));

  FakeNavigator navigator;
  navigator.rows = {{f.goods, "油漆"}, {brush, "刷子"}};
  // The window keeps the navigator pointer, and navigator is declared first so it outlives the
  // window.
  TFm_GoodsStockChange w(f.roomA, f.goods, "油漆", &navigator);
  EXPECT_EQ(w.StatusText(), "查看仓库:一号库,商品名称:油漆");
  EXPECT_EQ(Column(*w.Rows(), "RetainAmount"), (QStringList{"10", "14", "11", "6"}));
  EXPECT_EQ(w.Grid()->FooterText("StockIn"), "入库合计：14.00");
  EXPECT_EQ(w.Grid()->FooterText("StockOut"), "出库合计：8.00");
  w.resize(1000, 420);
  w.show();
  QCoreApplication::processEvents();
  KeepScreenshot(&w, "goods-stock-change.png");

  w.List()->Command("TB_Prior")->trigger();  // on the first row: the same goods again
  EXPECT_EQ(w.GoodsID(), f.goods);
  // After the refused step back the same four history rows are still listed.
  EXPECT_EQ(w.Rows()->rowCount(), 4);
  w.List()->Command("TB_Next")->trigger();
  EXPECT_EQ(w.GoodsID(), brush);
  EXPECT_EQ(w.StatusText(), "查看仓库:一号库,商品名称:刷子");
  EXPECT_EQ(Column(*w.Rows(), "StockIn"), QStringList{"6"});

  // Message texts raised during the export are recorded while this object lives.
  MessageRecorder messages;
  const QString file = f.folder.File("history.xlsx");
  // The callback drives the modal export wizard: it sets the file, moves on, picks every column,
  // then finishes. An ASSERT failing here only leaves the lambda.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  w.List()->Command("TB_Export")->trigger();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  QStringList header;
  // Row 0 of the read-back sheet is the header.
  for (int c = 0; c < book.rows[0].size(); ++c) header << book.Text(0, c);
  EXPECT_EQ(header, (QStringList{"序号", "日期", "操作", "入库数量", "出库数量", "剩余库存", "备注"}));
  // The header plus brush's single history row, since the export follows the goods now shown.
  ASSERT_EQ(book.rows.size(), 2);
  // Column 3 is the in amount column, holding brush's 6.
  EXPECT_EQ(book.Text(1, 3), "6");
}
