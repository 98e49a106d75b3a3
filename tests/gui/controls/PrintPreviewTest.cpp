// The report preview: navigation, zoom modes, status, printing with its count, the busy state, and
// the preparation of the report when it is shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "core/base/Common.h"
#include "gui/controls/PrintPreview.h"
#include "gui/controls/ReportViewer.h"
#include "platform/report/ListReport.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// A sale bill's lines: 120 of them, three pages of the list layout, with a label tagged for the
// colour caption and money and price fields designed without decimals.
Report BillReport() {
  ListReportSpec spec;
  spec.title = QStringLiteral("销售提货出库报表");
  spec.pipeline = QStringLiteral("DBPipeline2");
  spec.columns = {{"GoodsName", QStringLiteral("商品名称"), 40, ReportHAlign::Left, QString(), false},
                  {"Color", QStringLiteral("颜色"), 15, ReportHAlign::Left, QString(), false},
                  {"UnitPrice", QStringLiteral("单价"), 20, ReportHAlign::Right, QStringLiteral("0"), false},
                  {"TotalMoney", QStringLiteral("金额"), 25, ReportHAlign::Right, QStringLiteral("0"), true}};
  Report report(BuildListReport(spec));
  // Tag 1005 marks the caption that the goods field captions replace; the format test shows 颜色
  // becoming 花色.
  report.Layout().FindItem("Caption_Color")->SetTag(1005);
  auto lines = std::make_shared<MemoryPipeline>(QStringLiteral("DBPipeline2"),
                                                QStringList{"GoodsName", "Color", "UnitPrice", "TotalMoney"});
  // 120 rows fill three pages of the list layout, which the navigation and printing checks depend
  // on.
  for (int i = 1; i <= 120; ++i) lines->AppendRow({QStringLiteral("商品%1").arg(i), QStringLiteral("红"), 12.5, 1234.5});
  report.Data().Add(lines);
  // Pins the report's print time, so nothing in it comes from the current clock.
  report.Options().printTime = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
  return report;
}

// Sets the three global decimal lengths for one scope; the member initializers save the old values
// before the constructor body overwrites them, and the destructor puts them back.
struct Decimals {
  int amount = AmountLength, price = PriceLength, money = MoneyLength;
  Decimals(int a, int p, int m) { AmountLength = a, PriceLength = p, MoneyLength = m; }
  ~Decimals() { AmountLength = amount, PriceLength = price, MoneyLength = money; }
};

// The print dialog answered by the test: accepted prints to a PDF file.
struct ScriptedPrintDialog {
  bool accept = true;
  QString file;
  int shown = 0;
  // The runner that was installed before, put back by the destructor so later tests get it again.
  PrintDialogRunner previous;
  explicit ScriptedPrintDialog(const QString& pdf) : file(pdf) {
    // While accept is false the printer is left alone and no PDF is written; the lambda captures
    // this, so the runner must be replaced before the object goes away.
    previous = SetPrintDialogRunner([this](QPrinter& printer, int, QWidget*) {
      ++shown;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(file);
      return accept;
    });
  }
  ~ScriptedPrintDialog() { SetPrintDialogRunner(previous); }
};

// Counts the pages of a PDF with the pdfinfo tool, reading the number after "Pages:"; -1 if the
// tool gives no such line.
int PdfPages(const QString& file) {
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {file});
  process.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

struct PreviewFixture {
  TestDatabase db;
  Report report = BillReport();
  std::unique_ptr<TrbPrintPreview> preview;

  explicit PreviewFixture(std::optional<PrintCountTarget> target = std::nullopt) {
    // Bill 9 is the row whose print count and history the counting tests read.
    db.Exec("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode) VALUES (9, 'CK-02-20240301-000001')");
    // Without a target the preview prints without counting.
    preview = std::make_unique<TrbPrintPreview>(report, target);
    preview->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
  }
  void Click(const char* button) { preview->Button(button)->click(); }
  int Page() const { return preview->Viewer()->CurrentPage(); }
  QString Status() const { return preview->StatusBar()->currentMessage(); }
  // IFNULL reads a bill that was never printed as 0.
  int PrintNum() const { return db.Scalar("SELECT IFNULL(PrintNum, 0) FROM ShipmentBill WHERE ShipmentBillID = 9").toInt(); }
};

}  // namespace

TEST(PrintPreview, ShowsMaximisedWithItsToolBarAndNavigatesWithinThePages) {
  PreviewFixture f;
  EXPECT_EQ(f.preview->windowTitle(), "报表预览");
  EXPECT_TRUE(f.preview->windowState() & Qt::WindowMaximized);
  const char* const buttons[] = {"ToolButton6", "ToolButton7", "ToolButton8", "ToolButton1", "ToolButton3",
                                 "ToolButton2", "ToolButton10", "ToolButton11", "ToolButton5"};
  const char* const captions[] = {"打 印", "全 页", "全 窗", "100%", "首 页", "前 页", "后 页", "末 页", " 关 闭 "};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    ASSERT_NE(f.preview->Button(buttons[i]), nullptr) << buttons[i];
    EXPECT_EQ(f.preview->Button(buttons[i])->text(), QString::fromUtf8(captions[i]));
  }
  EXPECT_EQ(f.preview->Button("ToolButton10")->toolTip(), "下一页");

  // 120 lines make three pages, so the status reads "第 n 页，共 3 页".
  ASSERT_EQ(f.preview->Viewer()->PageCount(), 3);
  EXPECT_EQ(f.Page(), 1);
  EXPECT_EQ(f.Status(), "第 1 页，共 3 页");
  f.Click("ToolButton2");  // before the first page: nothing
  EXPECT_EQ(f.Page(), 1);
  f.Click("ToolButton10");
  EXPECT_EQ(f.Page(), 2);
  EXPECT_EQ(f.Status(), "第 2 页，共 3 页");
  f.Click("ToolButton11");
  EXPECT_EQ(f.Page(), 3);
  f.Click("ToolButton10");  // past the last page: nothing
  EXPECT_EQ(f.Page(), 3);
  f.Click("ToolButton2");
  EXPECT_EQ(f.Page(), 2);
  f.Click("ToolButton3");
  EXPECT_EQ(f.Page(), 1);

  f.Click("ToolButton5");
  EXPECT_FALSE(f.preview->isVisible());
}

TEST(PrintPreview, ExactlyTheZoomButtonOfTheCurrentModeIsDown) {
  PreviewFixture f;
  // One digit per zoom button, in the order whole page, page width, 100%.
  const auto down = [&]() {
    QString state;
    for (const char* name : {"ToolButton7", "ToolButton8", "ToolButton1"})
      state += f.preview->Button(name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
  };
  EXPECT_EQ(down(), "100") << "whole page at start";
  f.Click("ToolButton8");
  EXPECT_EQ(f.preview->Viewer()->CurrentZoomMode(), TReportViewer::ZoomMode::PageWidth);
  EXPECT_EQ(down(), "010");
  f.Click("ToolButton1");
  EXPECT_EQ(f.preview->Viewer()->CurrentZoomMode(), TReportViewer::ZoomMode::Percent100);
  EXPECT_EQ(down(), "001");
  f.Click("ToolButton1");  // again: stays down
  EXPECT_EQ(down(), "001");
  f.Click("ToolButton7");
  EXPECT_EQ(f.preview->Viewer()->CurrentZoomMode(), TReportViewer::ZoomMode::WholePage);
  EXPECT_EQ(down(), "100");
  // A zoom of its own (the viewer's wheel) leaves no button down once the window is active again.
  f.preview->Viewer()->PreviewWidget()->setZoomFactor(0.37);
  // Called directly, as the window would on becoming active, so the buttons reflect the zoom
  // factor 0.37 that matches none of them.
  f.preview->UpdateZoomButtons();
  EXPECT_EQ(down(), "000");
}

TEST(PrintPreview, FormatsFieldsByNameAndCaptionsTaggedLabelsWhenShown) {
  TestDatabase db;  // connecting reads the decimal settings
  // Amounts without decimals, prices with 3 and money with 2, so 12.5 shows as 12.500 and 1234.5
  // as 1,234.50 although the columns were designed with "0".
  Decimals decimals(0, 3, 2);
  db.Exec("UPDATE GoodFieldCustom SET Color = '花色'");
  // Reopened so the preview reads the caption 花色 just written.
  db.Module()->ReopenGoodFieldCustom();
  Report report = BillReport();
  TrbPrintPreview preview(report, std::nullopt);
  preview.show();
  const QStringList texts = preview.Viewer()->Document().PageTexts(0);
  EXPECT_TRUE(texts.contains("花色"));
  EXPECT_FALSE(texts.contains("颜色"));
  EXPECT_TRUE(texts.contains("12.500")) << "price decimals";
  EXPECT_TRUE(texts.contains("1,234.50")) << "money decimals";
  EXPECT_TRUE(texts.contains("商品1"));
}

TEST(PrintPreview, AnAcceptedBillPrintCountsOnceAndACancelledOneNothing) {
  PreviewFixture f(PrintCountTarget{PrintCountTable::ShipmentBill, 9});
  const QString pdf = f.db.Folder().File(QStringLiteral("printed.pdf"));
  ScriptedPrintDialog dialog(pdf);

  // A cancelled dialog is shown once, writes no PDF and leaves the count and history at zero.
  dialog.accept = false;
  f.Click("ToolButton6");
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(f.PrintNum(), 0);
  EXPECT_EQ(f.db.Count("PrintHistory"), 0);

  dialog.accept = true;
  // An accepted print writes all three pages, raises the count to 1 and adds one history row
  // naming the table and key.
  f.Click("ToolButton6");
  EXPECT_EQ(PdfPages(pdf), 3);
  EXPECT_EQ(f.PrintNum(), 1);
  EXPECT_EQ(f.db.Scalar("SELECT PrintContentCode || ':' || PriKeyID FROM PrintHistory").toString(), "ShipmentBill:9");
  EXPECT_EQ(f.Status(), "打印完毕");
  f.Click("ToolButton6");
  EXPECT_EQ(f.PrintNum(), 2) << "printing twice counts two";
}

// A report without a count target prints all pages and touches neither the count nor the history.
TEST(PrintPreview, AReportThatIsNoBillPrintsWithoutCounting) {
  PreviewFixture f;
  const QString pdf = f.db.Folder().File(QStringLiteral("list.pdf"));
  ScriptedPrintDialog dialog(pdf);
  f.Click("ToolButton6");
  EXPECT_EQ(PdfPages(pdf), 3);
  EXPECT_EQ(f.PrintNum(), 0);
  EXPECT_EQ(f.db.Count("PrintHistory"), 0);
}

TEST(PrintPreview, WhileBusyPrintingTheToolBarIsOffAndTheWindowStaysOpen) {
  PreviewFixture f(PrintCountTarget{PrintCountTable::ShipmentBill, 9});
  ScriptedPrintDialog dialog(f.db.Folder().File(QStringLiteral("busy.pdf")));
  int pagesSeen = 0;
  // Runs once per printed page while printing: the viewer is busy, the tool bar is off, the cursor
  // waits, the status names the page, and neither close nor Esc shuts the window.
  QObject::connect(f.preview->Viewer(), &TReportViewer::PagePrinting, [&](int page) {
    ++pagesSeen;
    EXPECT_TRUE(f.preview->Viewer()->Busy());
    EXPECT_FALSE(f.preview->findChild<QToolBar*>("ToolBar1")->isEnabled());
    EXPECT_EQ(f.preview->Viewer()->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(f.Status().startsWith(QStringLiteral("正在打印第 %1 页").arg(page)));
    EXPECT_FALSE(f.preview->close()) << page;
    f.preview->reject();  // Esc
    EXPECT_TRUE(f.preview->isVisible()) << page;
  });
  f.Click("ToolButton6");
  // Three pages, one signal each; afterwards everything is back and the print counted once.
  EXPECT_EQ(pagesSeen, 3);
  EXPECT_FALSE(f.preview->Viewer()->Busy());
  EXPECT_TRUE(f.preview->findChild<QToolBar*>("ToolBar1")->isEnabled());
  EXPECT_EQ(f.preview->Viewer()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(f.PrintNum(), 1);
  EXPECT_TRUE(f.preview->close()) << "closes once printing has finished";
}

TEST(PrintPreview, Screenshot) {
  // Runs only when a folder for the picture is given.
  if (qEnvironmentVariable("VARLO_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "set VARLO_SCREENSHOT_DIR to keep a picture";
  PreviewFixture f;
  f.preview->resize(1100, 800);
  // Taken out of the maximised state so the size of 1100 by 800 applies, then zoomed to page
  // width.
  f.preview->setWindowState(Qt::WindowNoState);
  f.Click("ToolButton8");
  KeepScreenshot(f.preview.get(), "print-preview.png");
}
