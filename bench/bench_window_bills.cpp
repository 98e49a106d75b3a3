// The stock-out bill list "出库管理" on 100,000 bills with 1,000,000 lines over 100,000 goods, beside
// the plainest SQL for the same rows read through the SQLite C API; both sides alternately in one
// process (counters program_ms, bare_ms, ratio):
//  - the window shown on "显示所有记录" until its bill grid painted (newest bill first, its lines);
//  - its export command on the bills of the last month (about 10,000 bills, 100,000 lines) through
//    the export wizard, beside the same lines read and written row by row by libxlsxwriter.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchSupport.h"
#include "BenchWindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/SqlGridModel.h"
#include "core/bills/BillLists.h"
#include "gui/bills/BillLists.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/ListWindow.h"

namespace {

constexpr int Goods = 100000;
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int DaysSpread = 300;  // bills dated over the last 300 days: a month holds about a tenth

class ShipmentDatabase {
 public:
  // Paths and the bench user are set before the transaction opens, and every row goes in under one
  // guard; a failed commit stops the whole run, since no benchmark means anything on partial data.
  ShipmentDatabase() {
    InitAppPaths(set_.Folder());
    SignInBenchUser();
    TransactionGuard guard;
    AddTwoRooms();
    Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('件')");
    Exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < ?) "
         "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, GoodsUnitID, Spec, Model, Brand, IsValid) "
         "SELECT '品' || i, printf('Q%06d', i), 1, 1, 'S' || (i % 19), 'M' || (i % 29), 'B' || (i % 7), 1 FROM g",
         {Goods});
    Exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) "
         "INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) SELECT '顾客' || i, 2, 1 FROM c");
    // Dates count back from today by (Bills - i) % DaysSpread days: bill 100000 is dated today,
    // bill 99999 one day back, and bill 99700 wraps to today again. Every ninth bill is unsent,
    // and customers cycle over the 5,000 inserted above.
    Exec("WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < ?) "
         "INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, UserID, CustomerID, CustomerName, "
         "ShipmentTypeID, StorageID, ShouldReceive, RealReceive, PaperCode, IsSent, IsCancelUpdate) "
         "SELECT i, printf('OUT-%06d', i), date('now', 'localtime', '-' || ((? - i) % ?) || ' days'), 1, 1 + i % 5000, "
         "'顾客' || (1 + i % 5000), 1 + i % 5, 1 + i % 2, i % 300, i % 200, 'P' || i, iif(i % 9 = 0, 0, 1), 0 FROM b",
         {Bills, Bills, DaysSpread});
    Exec("WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < ?) "
         "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, StockPrice, StockPrice2) "
         "SELECT 1 + i / ?, 1 + (i * 31) % ?, 1 + i % 2, 1 + i % 6, 2 + i % 17, 1, 1 FROM d",
         {Bills * LinesPerBill - 1, LinesPerBill, Goods});
    if (!guard.Commit()) qFatal("cannot fill the bills");
  }

 private:
  BenchAccountSet set_;
};

// The function-local static builds the database on the first call only, and every benchmark in the
// process shares it; each benchmark calls this before timing so the filling is never measured.
ShipmentDatabase& Shipments() {
  static ShipmentDatabase db;
  return db;
}

// The period index is written to the ini before the window is created, so that setting is in place
// when it opens.
std::unique_ptr<TFm_ShipmentManage> OpenList(TBillListPeriod period) {
  IniWrite(IniKeys::ShipmentListIndex, QString::number(int(period)));
  return OpenPainted<TFm_ShipmentManage>();
}

// The first query takes the 30 newest bills and keeps the ID of the first row; the second reads
// that bill's lines. With no bills, newest stays 0 and the second query asks for bill 0.
void BareListScreen() {
  qint64 newest = 0;
  BareRows("SELECT b.ShipmentBillID, b.ShipmentBillCode, b.ShipmentDate, b.CustomerName, b.ShouldReceive, b.RealReceive, "
           "b.PaperCode, b.IsSent, u.UserName, t.ShipmentTypeName FROM ShipmentBill b "
           "LEFT JOIN UserInfo u ON u.UserID = b.UserID LEFT JOIN ShipmentType t ON t.ShipmentTypeID = b.ShipmentTypeID "
           "ORDER BY b.ShipmentBillID DESC LIMIT 30",
           {}, [&](sqlite3_stmt* stmt) {
             // Rows arrive in descending ID order, so only the first row, the highest ID, is kept.
             if (!newest) newest = sqlite3_column_int64(stmt, 0);
           });
  BareRows("SELECT g.GoodsName, g.GoodCode, g.Spec, g.Model, d.Amount, d.UnitPrice, d.Amount * d.UnitPrice, u.GoodsUnitName, "
           "r.StorageName FROM ShipmentDetail d LEFT JOIN GoodsInfo g ON g.GoodsID = d.GoodsID "
           "LEFT JOIN GoodsUnit u ON u.GoodsUnitID = g.GoodsUnitID LEFT JOIN StorageInfo r ON r.StorageID = d.StorageID "
           "WHERE d.ShipmentBillID = ? ORDER BY d.DetailID",
           {newest});
}

void BM_ShipmentListFirstPaint(benchmark::State& state) {
  Shipments();
  RunFirstPaintPair<TFm_ShipmentManage>(state, [] { BareListScreen(); }, [] { return OpenList(TBillListPeriod::All); });
}
BENCHMARK(BM_ShipmentListFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Painting alone: the list scrolled by a screen and its records painted again (no bare side: the
// database is not asked).
void BM_ShipmentListRepaint(benchmark::State& state) {
  Shipments();
  // The window is opened once, outside the loop, so only scrolling and repainting are timed.
  std::unique_ptr<TFm_ShipmentManage> window = OpenList(TBillListPeriod::All);
  QWidget* viewport = window->Grid()->View()->viewport();
  QScrollBar* bar = window->Grid()->View()->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    // The offset cycles through 0, h, 2h up to 7h screen heights and then wraps; values past the
    // bar's maximum are clamped by the scroll bar.
    bar->setValue((step++ % 8) * viewport->height());
    // repaint() paints at once rather than queueing an update, so each iteration includes the full
    // paint.
    viewport->repaint();
  }
}
BENCHMARK(BM_ShipmentListRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

// Answers the export wizard once it is shown: the file, then every column, then the export.
void AnswerExportWizard(const QString& file) {
  // The zero-delay timer fires only once the event loop turns. If no export wizard is the active
  // modal widget yet, it schedules itself again and retries on each turn until the wizard appears.
  QTimer::singleShot(0, [file] {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(QApplication::activeModalWidget());
    if (!wizard) return AnswerExportWizard(file);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
}

void BareExportMonth(const QString& file) {
  BareWorkbook(file,
               {"序号", "出库单号", "出库方式", "出货仓库", "单位或部门名称", "出库日期", "制单人", "原始单号", "商品名称",
                "商品编码", "商品规格", "商品型号", "品牌", "单位", "数量", "单价", "总价"},
               "SELECT b.ShipmentBillCode, t.ShipmentTypeName, r.StorageName, b.CustomerName, b.ShipmentDate, u.UserName, "
               "b.PaperCode, g.GoodsName, g.GoodCode, g.Spec, g.Model, g.Brand, gu.GoodsUnitName, d.Amount, d.UnitPrice, "
               "d.Amount * d.UnitPrice FROM ShipmentBill b JOIN ShipmentDetail d ON d.ShipmentBillID = b.ShipmentBillID "
               "LEFT JOIN ShipmentType t ON t.ShipmentTypeID = b.ShipmentTypeID LEFT JOIN UserInfo u ON u.UserID = b.UserID "
               "LEFT JOIN GoodsInfo g ON g.GoodsID = d.GoodsID LEFT JOIN GoodsUnit gu ON gu.GoodsUnitID = g.GoodsUnitID "
               "LEFT JOIN StorageInfo r ON r.StorageID = d.StorageID "
               "WHERE b.ShipmentDate >= date('now', 'localtime', '-1 month') ORDER BY b.ShipmentBillID DESC, d.DetailID");
}

void BM_ExportMonthOfBills(benchmark::State& state) {
  Shipments();
  // Both workbooks go in the account set's Temp folder, created if absent.
  const QString temp = QDir(AppPath).filePath(QStringLiteral("Temp"));
  QDir().mkpath(temp);
  const QString program = temp + QStringLiteral("/bills.xlsx");
  const QString bare = temp + QStringLiteral("/bills-bare.xlsx");
  std::unique_ptr<TFm_ShipmentManage> window;
  RunPair(state, {[&] {
                    // The previous workbook is removed, so each export writes its file anew.
                    QFile::remove(program);
                    window = OpenList(TBillListPeriod::OneMonth);
                  },
                  [&] {
                    // The answer is armed before the trigger, so its timer is already pending when
                    // the wizard opens.
                    AnswerExportWizard(program);
                    window->Command(QStringLiteral("TB_Export"))->trigger();
                  },
                  [&] {
                    // The bill count is read from the window's list model before the window is
                    // destroyed.
                    state.counters["bills"] = window->List()->Model()->RecordCount();
                    window.reset();
                  },
                  [&] { BareExportMonth(bare); }});
}
BENCHMARK(BM_ExportMonthOfBills)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  // The export's "数据已导出到..." is answered silently; warnings and errors are shown.
  return RunWindowBenchmarks(argc, argv, [](const MessageRequest& request) {
    // Every message is answered Yes; only warnings and errors are printed, so export notices stay
    // silent.
    if (request.kind == MsgKind::Warning || request.kind == MsgKind::Error) qWarning().noquote() << request.text;
    return MsgAnswer::Yes;
  });
}
