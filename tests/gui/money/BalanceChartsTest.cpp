// The income and expense analyses on a small journal: opening from the main window, the tables,
// the charts saved and exported, the chart settings and the print preview with its margins,
// dragging and printing to a PDF file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/Ledger.h"
#include "gui/controls/ChartTools.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtChart.h"
#include "gui/money/BalanceAnalyse.h"
#include "gui/money/BalanceTypeStat.h"
#include "gui/reports/ChartPreview.h"
#include "gui/reports/ChartSet.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// The fixture calls both registration functions before filling the journal, so the commands can
// open these windows.
void RegisterMoneyWindows();
void RegisterReportsWindows();

namespace {

// A journal of 2024 written as the journal window writes it: rows, then the running balances.
void FillJournal(const TestDatabase& db) {
  // Ids are read back with last_insert_rowid instead of being fixed, so the account and the
  // categories take whatever ids the database gives.
  db.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES ('现金', '2024-01-01', 0, 0, 0)");
  const qint64 account = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  auto category = [&](const char* name, int type, int isStat) {
    db.Exec("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, IsDel) VALUES (?, 0, ?, ?, 0)",
            {QString::fromUtf8(name), type, isStat});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  };
  const qint64 sales = category("零售收入", 1, 1);
  const qint64 service = category("维修收入", 1, 1);
  const qint64 rent = category("房租", 2, 1);
  const qint64 power = category("水电", 2, 1);
  const qint64 wages = category("工资", 2, 1);
  // Loan has IsStat 0. Its 5000 on 03-30 is left out of the March income, which the trend test
  // expects to be 1500.
  const qint64 loan = category("借款", 1, 0);
  struct Row { const char* date; int type; double money; qint64 category; };
  // By month, income is Jan 1200, Feb 800 + 300 = 1100, Mar 1500, Apr 0. Payout is Jan 500, Feb
  // 120 (the 17:30 timestamp still falls in February), Mar 500 + 300 + 200 = 1000, Apr 900.
  const Row rows[] = {
      {"2024-01-05", 1, 1200, sales}, {"2024-01-20", 2, 500, rent},     {"2024-02-03", 1, 800, sales},
      {"2024-02-14", 1, 300, service}, {"2024-02-28 17:30:00", 2, 120, power}, {"2024-03-01", 1, 1500, sales},
      {"2024-03-10", 2, 500, rent},   {"2024-03-15", 2, 300, power},     {"2024-03-25", 2, 200, wages},
      {"2024-03-30", 1, 5000, loan},  {"2024-04-01", 2, 900, wages},
  };
  for (const Row& r : rows)
    db.Exec("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title) VALUES (?, ?, ?, ?, ?, '日常收支')",
            {QString::fromUtf8(r.date), r.type, r.money, r.category, account});
  // The rows are inserted directly, so the running total and account balances are recalculated
  // from the first day afterwards.
  TLedger ledger;
  ledger.RecalcTotalBalance(QDate(2024, 1, 1));
  ledger.RecalcAccountBalance(account, QDate(2024, 1, 1));
}

// Unlike the grid Column above, this reads the memory table as it stands, with no fetch step.
QStringList Column(MemoryGridModel& table, const char* field) {
  QStringList values;
  for (int r = 0; r < table.rowCount(); ++r) values << table.Value(r, QString::fromLatin1(field)).toString();
  return values;
}

// Runs an export through the wizard into the file, every column ticked, and reads it back.
XlsxReadBack ExportAndRead(const std::function<void()>& exportCommand, const QString& file, const QString& proposed) {
  // The local recorder catches any message shown during the export. An ASSERT failure in the
  // handler returns only from the lambda, so the export still runs.
  MessageRecorder messages;
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->ProposedFileName(), proposed);
    wizard->SetFileName(file);
    // The first Next accepts the file name; SelectAll ticks every column before the second Next
    // writes the file.
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  exportCommand();
  return ReadXlsxBack(file);
}

// A printer list of one PDF printer writing to the file.
class PdfPrinter {
 public:
  explicit PdfPrinter(const QString& file) {
    SetChartPrinters({[] { return QStringList{QStringLiteral("PDF打印机")}; },
                      [file](QPrinter& printer, const QString&) {
                        printer.setOutputFormat(QPrinter::PdfFormat);
                        printer.setOutputFileName(file);
                      },
                      [](QPrinter&, QWidget*) { return true; }});
  }
  ~PdfPrinter() { SetChartPrinters({}); }
};

class BalanceCharts : public ::testing::Test {
 protected:
  // The fixed date of 2024-04-15 gives the default end month 04 and month 4. clock_ is declared
  // before f, so it exists before the fixture opens anything.
  BalanceCharts() : clock_(QDateTime(QDate(2024, 4, 15), QTime(10, 0))) {
    RegisterMoneyWindows();
    RegisterReportsWindows();
    for (const char* key : {"ShowBalanceAnalyse", "ShowBalanceTypeStat"}) f.registered.push_back(key);
    FillJournal(f.Db());
    f.SignIn(1, 0);
    f.Main().show();
  }

  // Answers the save dialog with the name and filter; true when the file (the name with the
  // filter's suffix when it had none) was written.
  bool SaveChart(TChartTools& tools, const QString& answer, const char* filter, const QString& written = {}) {
    FileChooserRecorder chooser;
    chooser.QueueAnswer(answer, QString::fromLatin1(filter));
    tools.Save();
    // The file is written only when its size is above zero. When the answer has no suffix, the
    // caller passes the expected name with the filter's suffix as written.
    return QFileInfo(written.isEmpty() ? answer : written).size() > 0;
  }

  FixedClock clock_;
  MainWindowFixture f;
};

TEST_F(BalanceCharts, TrendFromTheMainWindowWithBarsLinesSaveAndExport) {
  ASSERT_TRUE(f.Main().MenuAction("N_BalanceAnalyse")->isEnabled());
  ASSERT_TRUE(f.RunCommand<TFm_BalanceAnalyse>("N_BalanceAnalyse", [&](TFm_BalanceAnalyse& w) {
    EXPECT_EQ(w.windowTitle(), "月收支走势分析");
    EXPECT_EQ(w.StartYear()->currentText(), "2024");
    EXPECT_EQ(w.StartYear()->itemText(0), "2003");
    EXPECT_EQ(w.StartMonth()->currentText(), "01");
    EXPECT_EQ(w.EndMonth()->currentText(), "04");
    EXPECT_EQ(w.Pages()->currentIndex(), 0);
    MemoryGridModel& t = *w.Table();
    // The balance column is income − payout per month: 1200 − 500 = 700 and 0 − 900 = −900.
    EXPECT_EQ(Column(t, "Title"), (QStringList{"2024年1月", "2024年2月", "2024年3月", "2024年4月"}));
    EXPECT_EQ(Column(t, "Income"), (QStringList{"1200", "1100", "1500", "0"}));
    EXPECT_EQ(Column(t, "Payout"), (QStringList{"500", "120", "1000", "900"}));
    EXPECT_EQ(Column(t, "Balance"), (QStringList{"700", "980", "500", "-900"}));
    KeepScreenshot(&w, "balance-analyse-table.png");

    // "统计" again over March alone: one title, replaced.
    w.StartMonth()->setCurrentIndex(2);
    w.EndMonth()->setCurrentIndex(2);
    // Running Stat twice must leave one title, replaced and not added. The range is then set back
    // to January–April so the chart checks see four months.
    w.Stat();
    w.Stat();
    EXPECT_EQ(w.Chart()->chart()->title(), "2024年03月至2024年03月收支分析图");
    EXPECT_EQ(w.Tools()->TitleEdit()->text(), w.Chart()->chart()->title());
    w.StartMonth()->setCurrentIndex(0);
    w.EndMonth()->setCurrentIndex(3);
    w.Stat();

    w.Pages()->setCurrentIndex(1);
    QChart* chart = w.Chart()->chart();
    ASSERT_EQ(chart->series().size(), 1);
    EXPECT_EQ(chart->axes().size(), 2);
    auto* bars = qobject_cast<QBarSeries*>(chart->series()[0]);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "收入");
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(Qt::red));
    EXPECT_EQ(bars->barSets()[1]->color(), QColor(Qt::blue));
    // Set 1 holds the payouts, and index 2 is March: 500 + 300 + 200 = 1000.
    EXPECT_EQ(bars->barSets()[1]->at(2), 1000);
    const TempFolder& dir = f.Folder();
    QApplication::processEvents();
    KeepScreenshot(&w, "balance-analyse-bars.png");
    EXPECT_TRUE(SaveChart(*w.Tools(), dir.File("trend-bars.png"), "PNG(*.PNG)"));
    KeepImage(QImage(dir.File("trend-bars.png")), "balance-analyse-saved-bars.png");

    w.LinesButton()->setChecked(true);
    ASSERT_EQ(chart->series().size(), 2);
    auto* income = qobject_cast<QLineSeries*>(chart->series()[0]);
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->count(), 4);
    EXPECT_EQ(income->at(0).y(), 1200);
    // The answer has no suffix, so the file is checked under the name with ".bmp" added from the
    // chosen filter.
    EXPECT_TRUE(SaveChart(*w.Tools(), dir.File("trend-lines"), "Bitmap(*.BMP)", dir.File("trend-lines.bmp")));
    EXPECT_FALSE(QImage(dir.File("trend-lines.bmp")).isNull());
    KeepImage(QImage(dir.File("trend-lines.bmp")), "balance-analyse-saved-lines.png");
    EXPECT_TRUE(SaveChart(*w.Tools(), dir.File("trend.pdf"), "PDF(*.PDF)"));
    EXPECT_TRUE(PdfPageText(dir.File("trend.pdf"), 1).contains("收支分析图"));
    QApplication::processEvents();
    KeepScreenshot(&w, "balance-analyse-lines.png");

    // Zoom tools.
    EXPECT_FALSE(w.Tools()->RestoreButton()->isEnabled());
    w.Tools()->ZoomIn();
    EXPECT_TRUE(w.Tools()->RestoreButton()->isEnabled());
    w.Tools()->Restore();
    EXPECT_FALSE(w.Tools()->RestoreButton()->isEnabled());

    // Export read back.
    const XlsxReadBack book = ExportAndRead([&] { w.Export(); }, dir.File("trend.xlsx"), "月收支走势分析.xlsx");
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    // One header row plus four months. Row 3 is March, the third month.
    ASSERT_EQ(book.rows.size(), 5);
    QStringList header, march;
    for (int c = 0; c < book.rows[0].size(); ++c) {
      header << book.Text(0, c);
      march << book.Text(3, c);
    }
    EXPECT_EQ(header, (QStringList{"序号", "年份", "月份", "收入", "支出", "差额"}));
    EXPECT_EQ(march, (QStringList{"3", "2024", "3", "1500", "1000", "500"}));
  }));
}

TEST_F(BalanceCharts, SummaryOfExpensesWithPieBarsAndExport) {
  ASSERT_TRUE(f.Main().MenuAction("N_TypeColPayout")->isEnabled());
  ASSERT_TRUE(f.RunCommand<TFm_BalanceTypeStat>("N_TypeColPayout", [&](TFm_BalanceTypeStat& w) {
    EXPECT_EQ(w.windowTitle(), "分类汇总");
    // Opened through N_TypeColPayout, the window starts on 支出 and on the month of the fixed clock
    // (4), where wages is the only payout.
    EXPECT_EQ(w.KindBox()->currentText(), "支出");
    EXPECT_EQ(w.YearBox()->value(), 2024);
    EXPECT_EQ(w.MonthBox()->value(), 4);
    EXPECT_EQ(Column(*w.Table(), "TypeName"), QStringList{"工资"});
    w.MonthBox()->setValue(3);
    w.Stat();
    EXPECT_EQ(Column(*w.Table(), "TypeName"), (QStringList{"房租", "水电", "工资"}));
    // March payouts total 1000, so the shares are 500/1000 = 50%, 300/1000 = 30% and 200/1000 =
    // 20%. Each is padded with leading spaces to eleven characters.
    EXPECT_EQ(Column(*w.Table(), "Percent"), (QStringList{"     50.00%", "     30.00%", "     20.00%"}));
    EXPECT_EQ(w.Chart()->chart()->title(), "分类汇总情况(支出)");
    KeepScreenshot(&w, "balance-type-stat-table.png");

    w.Pages()->setCurrentIndex(1);
    QChart* chart = w.Chart()->chart();
    auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->count(), 3);
    // Zoom is disabled while the pie is shown and enabled once the chart shows bars.
    EXPECT_FALSE(w.Tools()->ZoomInButton()->isEnabled());
    QApplication::processEvents();
    KeepScreenshot(&w, "balance-type-stat-pie.png");
    const TempFolder& dir = f.Folder();
    EXPECT_TRUE(SaveChart(*w.Tools(), dir.File("pie.png"), "PNG(*.PNG)"));
    KeepImage(QImage(dir.File("pie.png")), "balance-type-stat-saved-pie.png");

    w.BarsButton()->setChecked(true);
    auto* bars = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 3);  // one set, one colour, per row
    EXPECT_NE(bars->barSets()[0]->color(), bars->barSets()[1]->color());
    EXPECT_TRUE(w.Tools()->ZoomInButton()->isEnabled());
    EXPECT_TRUE(SaveChart(*w.Tools(), dir.File("bars.bmp"), "Bitmap(*.BMP)"));
    KeepImage(QImage(dir.File("bars.bmp")), "balance-type-stat-saved-bars.png");
    QApplication::processEvents();
    KeepScreenshot(&w, "balance-type-stat-bars.png");

    const XlsxReadBack book = ExportAndRead([&] { w.Export(); }, dir.File("types.xlsx"), "分类汇总.xlsx");
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    // One header row plus three categories. Row 2 is 水电 with 300.
    ASSERT_EQ(book.rows.size(), 4);
    EXPECT_EQ(book.Text(0, 1), "收支分类");
    EXPECT_EQ(book.Text(2, 1), "水电");
    EXPECT_EQ(book.Text(2, 2), "300");
    EXPECT_EQ(book.Text(2, 3), "     30.00%");
  }));
}

TEST_F(BalanceCharts, SettingsLastAsLongAsTheChart) {
  ASSERT_TRUE(f.RunCommand<TFm_BalanceAnalyse>("N_BalanceAnalyse", [&](TFm_BalanceAnalyse& w) {
    w.Pages()->setCurrentIndex(1);
    ASSERT_TRUE(WithModal<TFm4ChartSet>([&] { w.Tools()->Settings(); }, [&](TFm4ChartSet& d) {
      EXPECT_EQ(d.windowTitle(), "设置");
      EXPECT_FALSE(d.Check3D()->isChecked());
      // All 3D controls stay disabled until Check3D is ticked. Checking it enables them, and the
      // zoom bar then sets Zoom3D at once.
      for (QWidget* control : std::initializer_list<QWidget*>{d.ZoomBar(), d.ElevationBar(), d.RotationBar(),
                                                              d.HorizBar(), d.VertBar(), d.ZoomResetButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
      d.Check3D()->setChecked(true);
      EXPECT_TRUE(d.ZoomBar()->isEnabled());
      EXPECT_TRUE(d.ZoomResetButton()->isEnabled());
      d.ZoomBar()->setValue(150);
      EXPECT_EQ(w.Chart()->Zoom3D(), 150);
      d.ElevationBar()->setValue(20);
      d.RotationBar()->setValue(30);
      d.SetPanelColour(0, QColor(255, 255, 200));
      d.SetPanelColour(1, QColor(220, 240, 255));
      d.GradientBox()->setChecked(true);
      KeepScreenshot(&d, "chart-settings.png");
      QApplication::processEvents();
      KeepScreenshot(&w, "balance-analyse-3d.png");
      d.ZoomResetButton()->click();
      EXPECT_EQ(d.ZoomBar()->value(), 100);
      EXPECT_EQ(w.Chart()->Zoom3D(), 100);
      d.Check3D()->setChecked(false);
      d.LegendBox()->setChecked(false);
    }));
    // After the dialog closes, the chart keeps panel colour 0, the gradient, the hidden legend and
    // elevation 20, even though 3D was turned off.
    EXPECT_EQ(w.Chart()->BackColor(), QColor(255, 255, 200));
    EXPECT_TRUE(w.Chart()->GradientVisible());
    EXPECT_FALSE(w.Chart()->LegendVisible());
    EXPECT_FALSE(w.Chart()->View3D());
    EXPECT_EQ(w.Chart()->Elevation(), 20);
    // Reopened: the dialog shows what the chart has now.
    ASSERT_TRUE(WithModal<TFm4ChartSet>([&] { w.Tools()->Settings(); }, [&](TFm4ChartSet& d) {
      EXPECT_TRUE(d.GradientBox()->isChecked());
      EXPECT_FALSE(d.LegendBox()->isChecked());
      EXPECT_EQ(d.RotationBar()->value(), 0);
    }));
  }));
  // A window opened again has a chart of its own, with nothing kept.
  ASSERT_TRUE(f.RunCommand<TFm_BalanceAnalyse>("N_BalanceAnalyse", [&](TFm_BalanceAnalyse& w) {
    EXPECT_EQ(w.Chart()->BackColor(), QColor(Qt::white));
    EXPECT_FALSE(w.Chart()->GradientVisible());
    EXPECT_TRUE(w.Chart()->LegendVisible());
  }));
}

TEST_F(BalanceCharts, TheTiltedChartStaysInsideItsArea) {
  ASSERT_TRUE(f.RunCommand<TFm_BalanceAnalyse>("N_BalanceAnalyse", [&](TFm_BalanceAnalyse& w) {
    w.resize(1000, 640);
    w.Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    TKtChart* view = w.Chart();
    QChart* chart = view->chart();
    // The tilted chart's outline inside the area, and as large as fits: one side nearly full.
    const auto expectInside = [&](const char* what) {
      // The chart rect is mapped through the tilt transform. It must stay within half a pixel of
      // the area, and the larger of its width and height ratios must exceed 0.99.
      const QRectF area = chart->rect();
      const QRectF shown = chart->transform().mapRect(area);
      EXPECT_GE(shown.left(), area.left() - 0.5) << what;
      EXPECT_GE(shown.top(), area.top() - 0.5) << what;
      EXPECT_LE(shown.right(), area.right() + 0.5) << what;
      EXPECT_LE(shown.bottom(), area.bottom() + 0.5) << what;
      EXPECT_GT(qMax(shown.width() / area.width(), shown.height() / area.height()), 0.99) << what;
    };
    view->SetView3D(true);
    expectInside("as the settings open it (elevation 345)");
    KeepScreenshot(&w, "balance-analyse-3d-tilt.png");
    const struct {
      int elevation, rotation;
    } angles[] = {{0, 0}, {15, 0}, {315, 0}, {45, 0}, {0, 30}, {0, 330}, {340, 20}, {30, 45}, {180, 90}};
    for (const auto& a : angles) {
      view->SetElevation(a.elevation);
      view->SetRotation(a.rotation);
      expectInside(QStringLiteral("elevation %1, rotation %2").arg(a.elevation).arg(a.rotation).toUtf8().constData());
    }
    // A window resized keeps the tilt inside the new area.
    view->SetElevation(345);
    view->SetRotation(0);
    w.resize(700, 500);
    QApplication::processEvents();
    expectInside("after a resize");
    view->SetView3D(false);
    // With 3D off, the transform must go back to identity.
    EXPECT_TRUE(chart->transform().isIdentity());
  }));
}

TEST_F(BalanceCharts, PrintWithoutPrinterShowsTheMessageOnly) {
  // An empty printer list must stop Print after its message, before the preview procedure is
  // called. The printers are cleared at the end of the test.
  SetChartPrinters({[] { return QStringList(); }, {}, {}});
  ASSERT_TRUE(f.RunCommand<TFm_BalanceTypeStat>("N_TypeColIncome", [&](TFm_BalanceTypeStat& w) {
    MessageRecorder messages;
    bool opened = false;
    ShowRegistryScope scope;
    RegisterShowProcedure(ShowChartPreviewProc, [&](QWidget*, TKtChart*) { opened = true; });
    w.Tools()->Print();
    EXPECT_EQ(messages.Texts(), QStringList{"打印机没有安装。"});
    EXPECT_FALSE(opened);
  }));
  SetChartPrinters({});
}

TEST_F(BalanceCharts, PreviewMarginsDraggingAndPrintingToPdf) {
  const QString pdf = f.Folder().File("chart.pdf");
  PdfPrinter printer(pdf);
  ASSERT_TRUE(f.RunCommand<TFm_BalanceAnalyse>("N_BalanceAnalyse", [&](TFm_BalanceAnalyse& w) {
    w.Pages()->setCurrentIndex(1);
    TKtChart& chart = *w.Chart();
    chart.SetPrintMargins(QMargins(10, 10, 10, 10));
    chart.SetPrintProportional(true);
    ASSERT_TRUE(WithModal<TFM4ChartPreview>([&] { w.Tools()->Print(); }, [&](TFM4ChartPreview& p) {
      EXPECT_EQ(p.windowTitle(), "打印");
      EXPECT_TRUE(p.LandscapeButton()->isChecked());
      EXPECT_EQ(p.Printer().pageLayout().orientation(), QPageLayout::Landscape);
      EXPECT_EQ(p.PrinterBox()->currentText(), "PDF打印机");
      EXPECT_TRUE(p.ProportionalBox()->isChecked());
      EXPECT_FALSE(p.RestoreMarginsButton()->isEnabled());
      const QMargins opening = chart.PrintMargins();
      EXPECT_EQ(p.SavedMargins(), opening);
      KeepScreenshot(&p, "chart-preview.png");

      // Left 60 with right at its value: refused when they meet 100; 1 below is taken.
      p.MarginBox(3)->setValue(40);
      ASSERT_EQ(chart.PrintMargins().right(), 40);
      const int left = chart.PrintMargins().left();
      p.MarginBox(1)->setValue(60);
      EXPECT_EQ(p.MarginBox(1)->value(), left);
      EXPECT_EQ(chart.PrintMargins().left(), left);
      p.MarginBox(1)->setValue(59);
      EXPECT_EQ(chart.PrintMargins().left(), 59);
      EXPECT_TRUE(p.RestoreMarginsButton()->isEnabled());
      // Restoring brings back the margins from when the preview opened, disables the button again
      // and leaves proportional ticked.
      p.RestoreMargins();
      EXPECT_EQ(chart.PrintMargins(), opening);
      EXPECT_FALSE(p.RestoreMarginsButton()->isEnabled());
      EXPECT_TRUE(p.ProportionalBox()->isChecked());

      // Dragging the left edge.
      TTeePreviewPage* page = p.Page();
      const TPageRect r = page->ChartRect();
      // The press starts on the chart's left edge, halfway down. Dragging 30 px left lowers the
      // left margin, copies it into box 1 and turns proportional off in both the box and the
      // chart.
      const QPoint from(r.Left, (r.Top + r.Bottom) / 2);
      QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, from);
      QTest::mouseMove(page, from + QPoint(-30, 0));
      QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, 0));
      EXPECT_LT(chart.PrintMargins().left(), opening.left());
      EXPECT_EQ(p.MarginBox(1)->value(), chart.PrintMargins().left());
      EXPECT_FALSE(p.ProportionalBox()->isChecked());
      EXPECT_FALSE(chart.PrintProportional());
      EXPECT_TRUE(p.RestoreMarginsButton()->isEnabled());
      KeepScreenshot(&p, "chart-preview-dragged.png");
      p.RestoreMargins();
      EXPECT_EQ(chart.PrintMargins(), opening);

      // Printed at 10/10/10/10 and resolution 0.
      for (int i = 0; i < 4; ++i) p.MarginBox(i)->setValue(10);
      EXPECT_EQ(chart.PrintMargins(), QMargins(10, 10, 10, 10));
      p.ResolutionBar()->setValue(0);
      p.PrintNow();
    }));
  }));
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_EQ(PdfPageCount(pdf), 1);
  EXPECT_TRUE(PdfPageText(pdf, 1).contains("收支分析图")) << PdfPageText(pdf, 1).toStdString();
  // The printed page as a picture, for looking at.
  QProcess render;
  render.start("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, f.Folder().File("chart-page")});
  if (render.waitForFinished(30000)) KeepImage(QImage(f.Folder().File("chart-page.png")), "chart-printed-page.png");
}

TEST(ChartPreviewPage, TooSmallForPaperDrawsNothingAndKeepsMargins) {
  TKtChart chart;
  chart.resize(400, 300);
  chart.SetPrintMargins(QMargins(10, 10, 10, 10));
  TTeePreviewPage page;
  page.SetImage(&chart);
  page.setMinimumSize(0, 0);
  // At zero size the paper rect is empty. Pressing and moving the mouse must leave the margins at
  // 10 on every side.
  page.resize(0, 0);
  EXPECT_TRUE(page.PaperRect().IsEmpty());
  QTest::mousePress(&page, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
  QTest::mouseMove(&page, QPoint(1, 1));
  EXPECT_EQ(chart.PrintMargins(), QMargins(10, 10, 10, 10));
  page.update();
}

}  // namespace
