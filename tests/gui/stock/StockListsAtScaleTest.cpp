// The stock lists on 100,000 lots, watched through SQLite's own counts of each statement: the lots
// window paints its records before any statement reads every lot (the footer's sums come after,
// read on a connection of their own while the window takes input), and the summary sums the lots
// once however it is scrolled, sorted, grouped and footed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <future>
#include <QTest>
#include <QTreeView>

#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/stock/GoodsStock.h"
#include "support/core/StatementLog.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

constexpr int Goods = 10000;
constexpr int Lots = 100000;

// Ten lots of each goods over two rooms, from 100 posted stock-in bills.
void FillLots(const TestDatabase& db) {
  db.Exec("INSERT INTO StorageInfo (StorageID, StorageCode, StorageName) VALUES (1, '1', '一号库'), (2, '2', '二号库')");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个')");
  db.Exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < ?) "
          "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, SalePrice, SubUnitRate, IsValid) "
          "SELECT '货' || i, printf('C%05d', i), 1, 1, 3, 0, 1 FROM g",
          {Goods});
  db.Exec("WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < 100) "
          "INSERT INTO StockBill (StockBillID, StockBillCode, StockDate, StockTypeID, StorageID, IsSent) "
          "SELECT i, 'R' || i, '2024-01-01', 1, 1, 1 FROM b");
  db.Exec("WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < ?) "
          "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
          "SELECT 1 + (i - 1) % ?, 1 + i % 2, 4, i % 5, 2, '2024-01-02', 1 + i % 100 FROM l",
          {Lots, Goods});
}

// Watches the paints of a window's widgets: how many statements had finished when the first one
// ended, and whether one is under way (each paint is delivered from inside the filter, so that
// its end is seen).
class PaintWatch : public QObject {
 public:
  PaintWatch(const std::vector<QWidget*>& widgets, const StatementLog& log) : log_(log) {
    for (QWidget* widget : widgets) widget->installEventFilter(this);
  }
  int statementsBeforeFirstEnded = -1;
  bool Painting() const { return painting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || painting_) return QObject::eventFilter(watched, event);
    painting_ = true;
    QCoreApplication::sendEvent(watched, event);
    painting_ = false;
    if (statementsBeforeFirstEnded < 0) statementsBeforeFirstEnded = log_.Size();
    return true;
  }

 private:
  const StatementLog& log_;
  bool painting_ = false;
};

// Runs the event loop until the condition holds (at most a bounded number of rounds).
bool PumpUntil(const std::function<bool()>& condition) {
  for (int round = 0; round < 1000 && !condition(); ++round) QCoreApplication::processEvents();
  return condition();
}

// ... or until `ms` milliseconds passed (for work on another thread).
bool PumpFor(const std::function<bool()>& condition, qint64 ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents();
  return condition();
}

// The statements (among the first `count`) that stepped through as many rows as there are lots.
std::vector<LoggedStatement> EveryLot(const StatementLog& log, int count = -1) {
  return log.Reading(QStringLiteral("GoodsStockDetail"), Lots, count);
}

QString Statements(const std::vector<LoggedStatement>& statements) {
  QString text;
  for (const LoggedStatement& s : statements) text += QString::number(s.vmSteps) + QStringLiteral(": ") + s.sql + '\n';
  return text;
}

}  // namespace

TEST(StockListsAtScale, TheLotsWindowPaintsBeforeAnyStatementReadsEveryLot) {
  TestDatabase db;
  FillLots(db);
  StatementLog log;
  TFm_GoodsStockDetail window;
  window.resize(1100, 600);
  PaintWatch paint({window.Grid()->View()->viewport(), window.Grid()->FooterWidget()}, log);
  log.SetCheck([&] { return paint.Painting(); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(PumpUntil([&] { return paint.statementsBeforeFirstEnded >= 0; }));

  // Nothing before the first paint stepped through as many rows as there are lots, and nothing
  // ran while the records or the footer were painted.
  EXPECT_TRUE(EveryLot(log, paint.statementsBeforeFirstEnded).empty()) << Statements(EveryLot(log)).toStdString();
  for (const LoggedStatement& statement : log.Statements()) EXPECT_FALSE(statement.duringCheck) << statement.sql.toStdString();
  EXPECT_EQ(window.List()->Records()->rowCount(), SqlGridModel::ChunkSize);

  // The footer's sums follow, read over every lot on a connection of their own: the window's
  // connection never steps through them.
  bool ready = false;
  QObject::connect(window.List()->Records(), &GridDataModel::FiguresReady, [&] { ready = true; });
  ASSERT_TRUE(PumpFor([&] { return ready; }));
  PumpUntil([] { return false; });
  EXPECT_EQ(window.Grid()->FooterText("RetainAmount"), "200,000.00");  // 0 to 4 remaining of 4 received
  EXPECT_EQ(window.Grid()->FooterText("Amount"), "400,000.00");
  EXPECT_TRUE(EveryLot(log).empty()) << Statements(EveryLot(log)).toStdString();
  KeepScreenshot(&window, "stock-lots-100000.png");
}

// While the footer's count and sums are still being read (held here before their first read),
// input reaches the window through the event loop: a key moves the current record. Then the
// footer shows the figures of every lot.
TEST(StockListsAtScale, TheLotsWindowTakesInputWhileItsFooterIsWorkedOut) {
  TestDatabase db;
  FillLots(db);
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> reads{0};
  SqlGridModel::SetFigureStepHook([&reads, released] {
    ++reads;
    released.wait_for(std::chrono::seconds(30));
  });
  struct Cleanup {
    std::promise<void>& release;
    bool done = false;
    ~Cleanup() {
      if (!done) release.set_value();
      SqlGridModel::SetFigureStepHook({});
    }
  } cleanup{release};
  StatementLog log;
  TFm_GoodsStockDetail window;
  window.resize(1100, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(PumpFor([&] { return reads.load() > 0; }));
  DataGrid* grid = window.Grid();
  GridDataModel* records = window.List()->Records();
  QList<int> summed;
  for (const char* field : {"Amount", "RetainAmount", "TotalPrice", "TotalPrice2", "SubUnitAmount"})
    summed << records->FieldIndex(QLatin1String(field));
  bool ready = false;
  QObject::connect(records, &GridDataModel::FiguresReady, [&] { ready = true; });

  ASSERT_EQ(grid->CurrentRecord(), 0);
  QCoreApplication::postEvent(grid->View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->CurrentRecord(), 1);
  EXPECT_FALSE(ready);
  EXPECT_FALSE(records->FiguresAtHand(summed));

  cleanup.done = true;
  release.set_value();
  ASSERT_TRUE(PumpFor([&] { return ready; }));
  EXPECT_TRUE(records->FiguresAtHand(summed));
  PumpUntil([] { return false; });
  EXPECT_EQ(grid->FooterText("Amount"), "400,000.00");
  EXPECT_EQ(grid->FooterText("RetainAmount"), "200,000.00");
  EXPECT_EQ(grid->FooterText("TotalPrice"), "800,000.00");
  EXPECT_EQ(grid->FooterText("TotalPrice2"), "400,000.00");
  EXPECT_TRUE(EveryLot(log).empty()) << Statements(EveryLot(log)).toStdString();
  KeepScreenshot(&window, "stock-lots-footer-100000.png");
}

TEST(StockListsAtScale, TheSummarySumsTheLotsOnceWhateverTheUserDoes) {
  TestDatabase db;
  FillLots(db);
  StatementLog log;
  TFm_GoodsStock window;
  window.resize(1100, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  PumpUntil([] { return false; });
  DataGrid* grid = window.Grid();
  GridDataModel* records = window.List()->Records();
  EXPECT_EQ(records->rowCount(), SqlGridModel::ChunkSize);

  // Footer, scrolling to the end, a sort and a group: the lots are read once.
  EXPECT_EQ(grid->FooterText("Amount"), "200,000.00");
  QScrollBar* bar = grid->View()->verticalScrollBar();
  for (int i = 0; i < 5; ++i) {
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
  }
  EXPECT_GT(records->rowCount(), 2 * SqlGridModel::ChunkSize);
  grid->SortBy("GoodsName", Qt::DescendingOrder);
  EXPECT_EQ(records->Value(0, "GoodsName").toString(), "货9999");
  records->EnsureFetched(3 * SqlGridModel::ChunkSize);
  grid->GroupBy("GoodsUnitName");
  PumpUntil([] { return false; });
  EXPECT_EQ(EveryLot(log).size(), 1u) << Statements(EveryLot(log)).toStdString();

  // Reloading (a stock change, the query button) sums them again, once.
  window.QueryStock();
  EXPECT_EQ(EveryLot(log).size(), 2u);
}
