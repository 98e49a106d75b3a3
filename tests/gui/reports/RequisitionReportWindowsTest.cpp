// The requisition, production and handler report windows on one set of bills: reached from the
// main window, each window's rows, the daily refusal, the handler's dialogs (and nothing after an
// empty search), printing with title and sub-title, and the handler lines' export.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/reports/CustomerTypeCol.h"
#include "gui/reports/ProductionReportWindows.h"
#include "gui/reports/RequisitionReportWindows.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/ReportsFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// Drives the requisition, production and handler report windows against a database filled by
// ReportsFixture, with the clock fixed at 2024-03-18 10:00, which is why default periods start on
// 2024-03-01. Each test either opens a window through the main window's menu commands or builds
// one directly in WindowFixture. It then presses search through Search and reads the grid models,
// footers, printed pages and exported workbooks. Dialogs and export wizards run modally, so they
// are answered from callbacks set up before the triggering command. Show procedures registered
// inside a ShowRegistryScope let the last test record what the handler summary would open instead
// of opening it.
void RegisterReportsWindows();

namespace {

// Clicks the window's search button, then runs the event loop once so the grid models hold the new
// rows before the caller reads them.
void Search(TReportWindow& window) {
  window.SearchButton()->click();
  QCoreApplication::processEvents();
}

// Builds one report window of the given type over freshly filled data. Members are constructed in
// declaration order, so the temp folder, database and fixed clock exist before the window is made.
// They are destroyed in reverse order, so the window goes first and never outlives the database it
// reads.
template <class Window>
struct WindowFixture {
  TempFolder folder;
  TestDatabase db;
  FixedClock clock{QDateTime(QDate(2024, 3, 18), QTime(10, 0))};
  ReportsFixture data;
  std::unique_ptr<Window> window;

  WindowFixture() {
    // Application paths point into the temp folder, so any file the window writes during the test
    // lands there.
    InitAppPaths(folder.Path());
    TestDatabase::SignIn(1, 0);
    data = ReportsFixture::Fill(db);
    window = std::make_unique<Window>();
    // A fixed size and a pass of the event loop after show give the grid its layout and let any
    // loading done on showing finish. Several tests read rows straight after construction without
    // searching.
    window->resize(1200, 600);
    window->show();
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST(RequisitionReportWindows, ReachedFromTheMainWindowOnRealData) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  FixedClock clock(QDateTime(QDate(2024, 3, 18), QTime(10, 0)));
  MainWindowFixture f;
  TestDatabase::SignIn(1, 0);
  ReportsFixture::Fill(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterReportsWindows();
  f.SignIn(1, 0);
  // Every listed menu command must be enabled once the windows are registered and the user has
  // signed in. The item name is streamed so that a failure names the command.
  for (const char* item : {"N34", "N22", "N36", "N37", "N42", "N38", "N39", "N26", "N29", "N44"})
    EXPECT_TRUE(f.Main().MenuAction(item)->isEnabled()) << item;

  f.Main().resize(1280, 900);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N36");
  // The command opens the requisition summary as an MDI child, which is looked up here by its
  // type.
  auto* col = FindMDIChild<TFm_ReportClaimingCol>(QString(), false);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->windowTitle(), "生产领用汇总表");
  EXPECT_EQ(col->PeriodBegin()->Date(), QDate(2024, 3, 1));
  col->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*col->Records(), "GoodsName"), (QStringList{"钢板", "螺栓"}));
  EXPECT_EQ(Column(*col->Lines(), "Amount"), (QStringList{"10", "2.5", "5"})) << "the sale line too";
  EXPECT_EQ(col->Grid()->FooterText("GoodsName"), "合计：");
  KeepScreenshot(&f.Main(), "requisition-summary.png");
  col->parentWidget()->close();
  QCoreApplication::processEvents();

  f.Main().RunCommand("N44");
  auto* handlers = FindMDIChild<TFm_RptManagerCol>(QString(), false);
  ASSERT_NE(handlers, nullptr);
  handlers->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  // A blank handler forms its own row, listed between the two named handlers.
  EXPECT_EQ(Column(*handlers->Records(), "Manager"), (QStringList{"D'Arcy", "", "张三"}));
  KeepScreenshot(&f.Main(), "handler-summary.png");
  // Row 2 is the third handler. Its lines dialog must list exactly the amounts 2.5 and 10, which
  // the handler test later sums to a footer of 12.50.
  handlers->Grid()->SetCurrentRecord(2);
  // WithModal runs the trigger and hands the dialog to the check while it is shown. It returns
  // whether a dialog of that type appeared at all, which is expected afterwards.
  const bool opened = WithModal<TFm_RptManagerDetail>([&] { handlers->List()->Command("ToolButton3")->trigger(); },
                                                      [&](TFm_RptManagerDetail& dialog) {
                                                        KeepScreenshot(&f.Main(), "handler-summary-with-lines.png");
                                                        KeepScreenshot(&dialog, "handler-lines.png");
                                                        EXPECT_EQ(Column(*dialog.List()->Records(), "Amount"),
                                                                  (QStringList{"2.5", "10"}));
                                                      });
  EXPECT_TRUE(opened);
  // "分类汇总": the goods-type dialog of the customer ranking with the handler condition.
  const bool types = WithModal<TFm_CustomerTypeCol>([&] { handlers->List()->Command("ToolButton4")->trigger(); },
                                                    [&](TFm_CustomerTypeCol& dialog) {
                                                      // One pass of the event loop lets the dialog load
                                                      // its rows before they are read. The single goods
                                                      // type holds all 20 of this handler's sales, so its
                                                      // percent is 100.
                                                      QCoreApplication::processEvents();
                                                      EXPECT_EQ(dialog.windowTitle(), "按经办人分类汇总");
                                                      EXPECT_EQ(dialog.NamePanel()->text(), "张三");
                                                      EXPECT_EQ(Column(*dialog.Records(), "GoodsTypeName"), QStringList{"原料"});
                                                      EXPECT_EQ(Column(*dialog.Records(), "TotalPrice"), QStringList{"20"});
                                                      EXPECT_EQ(Column(*dialog.Records(), "Percent"), QStringList{"100"});
                                                      KeepScreenshot(&dialog, "handler-goods-types.png");
                                                    });
  EXPECT_TRUE(types);
  f.Main().hide();
}

TEST(RequisitionReportWindows, DailyShowsADayAndRefusesAnEmptyDate) {
  WindowFixture<TFm_ReportClaimingDaily> daily;
  daily.window->ReportDate()->SetDate(QDate(2024, 3, 5));
  Search(*daily.window);
  EXPECT_EQ(Column(*daily.window->Records(), "Amount"), (QStringList{"10", "100"}));
  EXPECT_EQ(daily.window->Grid()->FooterText("GoodsName"), "合计：");
  // The daily view hides the average price column.
  EXPECT_FALSE(daily.window->Grid()->Column("AvePrice")->Visible());
  MessageRecorder messages;
  // With the date cleared, the search shows only the refusal message. The model keeps the two rows
  // of the previous search.
  daily.window->ReportDate()->Clear();
  Search(*daily.window);
  EXPECT_EQ(messages.Texts(), QStringList{"请选择报表日期!"});
  EXPECT_EQ(daily.window->Records()->rowCount(), 2) << "the grid stays as it was";
}

TEST(RequisitionReportWindows, RankingsDepartmentsAndMonth) {
  {
    // Each block scopes its own fixture, so one window and database are torn down before the next
    // fixture is built.
    WindowFixture<TFm_ReportClaimingMonth> f;
    // The year and month boxes default from the fixed clock's March 2024.
    EXPECT_EQ(f.window->YearBox()->currentText(), "2024");
    EXPECT_EQ(f.window->MonthBox()->currentText(), "03");
    EXPECT_EQ(Column(*f.window->Records(), "TotalMoney"), (QStringList{"310", "70"}));
  }
  {
    WindowFixture<TFm_ReportClaimingDeptCol> f;
    // In this view the blank department comes first, while the top-by-department ranking places it
    // last, with RecID numbering the ranks 1 to 3.
    EXPECT_EQ(Column(*f.window->Records(), "CustomerName"), (QStringList{"", "生产一部", "生产二部"}));
    // A partial department name keeps only the two departments containing it and drops the blank
    // row.
    f.window->DeptEdit()->SetText("生产");
    Search(*f.window);
    EXPECT_EQ(Column(*f.window->Records(), "TotalPrice"), (QStringList{"250", "110"}));
  }
  {
    WindowFixture<TFM_ReportClaimingTopByDept> f;
    EXPECT_EQ(Column(*f.window->Records(), "CustomerName"), (QStringList{"生产一部", "生产二部", ""}));
    EXPECT_EQ(Column(*f.window->Records(), "RecID"), (QStringList{"1", "2", "3"}));
  }
  {
    WindowFixture<TFm_ReportClaimingTop> f;
    EXPECT_EQ(Column(*f.window->Records(), "GoodsName"), (QStringList{"钢板", "螺栓"}));
  }
  {
    WindowFixture<TFm_ReportClaimingDetail> f;
    // An empty begin date sets no lower bound, so all four lines show. A partial goods name then
    // keeps the two matching lines, one of which has no department.
    EXPECT_TRUE(f.window->PeriodBegin()->IsEmpty()) << "all time";
    EXPECT_EQ(f.window->Records()->rowCount(), 4);
    f.window->GoodsNameEdit()->SetText("螺");
    Search(*f.window);
    EXPECT_EQ(Column(*f.window->Records(), "CustomerName"), (QStringList{"生产一部", ""}));
  }
}

TEST(RequisitionReportWindows, ProductionWindowsShowWhatWasProduced) {
  {
    WindowFixture<TFm_ReportProduceCol> f;
    EXPECT_EQ(Column(*f.window->Records(), "Amount"), QStringList{"10"});
    EXPECT_EQ(Column(*f.window->Records(), "TotalPrice"), QStringList{"50"});
    EXPECT_EQ(Column(*f.window->Lines(), "StorageName"), (QStringList{"一号库", "一号库"}));
  }
  WindowFixture<TFm_ReportProduceDetail> f;
  EXPECT_EQ(Column(*f.window->Records(), "Amount"), QStringList{"10"});
  // PrintCatcher captures the print into a PDF in the temp folder. It counts prints and keeps each
  // page's text and the first page's image.
  PrintCatcher printer(f.folder.File("produce.pdf"));
  f.window->List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  // Page one must show the title, the separator of the period sub-title, the storage caption and
  // value, and the total printed with two decimals.
  for (const char* text : {"生产明细表", "至", "收入仓库", "一号库", "50.00"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  EXPECT_GT(printer.firstPage.width(), printer.firstPage.height()) << "A4 landscape";
}

namespace {

// Exports the window's records through the wizard, every column ticked, and reads the file back.
XlsxReadBack ExportAndRead(TReportWindow& window, const QString& file, QString* proposed) {
  MessageRecorder messages;
  // Registered before the export command because the wizard is modal. The handler records the
  // proposed file name and points the wizard at the given file. It then steps past the first page,
  // ticks every column and steps on so the file is written.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    *proposed = wizard->ProposedFileName();
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  window.List()->Command("ToolButton2")->trigger();
  // The file is read only after the trigger returns, by which time the modal wizard has finished.
  return ReadXlsxBack(file);
}

}  // namespace

TEST(RequisitionReportWindows, ExportsTheDeclaredColumnsWhateverTheUserChangedOnTheGrid) {
  QString proposed;
  {
    // Without a title of its own the export is named after the window.
    WindowFixture<TFm_ReportProduceCol> col;
    // The summary's proposed name comes from its window title, and column index 7 holds the unit
    // price caption.
    const XlsxReadBack summary = ExportAndRead(*col.window, col.folder.File("col.xlsx"), &proposed);
    ASSERT_TRUE(summary.ok) << summary.error.toStdString();
    EXPECT_EQ(proposed, "生产汇总表.xlsx");
    EXPECT_EQ(summary.Text(0, 7), "单价");
  }
  WindowFixture<TFm_ReportProduceDetail> f;
  // The export keeps the declared captions and columns though the user renamed one and hid another.
  f.window->Grid()->Column("GoodsName")->SetCaption("品名");
  f.window->Grid()->Column("Remark")->SetVisible(false);
  const XlsxReadBack book = ExportAndRead(*f.window, f.folder.File("produce.xlsx"), &proposed);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  EXPECT_EQ(proposed, "生产明细.xlsx");
  // The workbook holds one header row and one data row.
  ASSERT_EQ(book.rows.size(), 2);
  QStringList header;
  for (int c = 0; c < book.rows[0].size(); ++c) header << book.Text(0, c);
  // The header keeps all thirteen declared captions, including the original goods-name caption and
  // the remark column the user hid.
  EXPECT_EQ(header, (QStringList{"序号", "商品名称", "商品编码", "商品规格", "商品型号", "单位", "入库日期", "生产日期",
                                 "数量", "单价", "总价", "收入仓库", "备注"}));
  // Numbering starts at 1, and the amount at column index 8 is 10.
  EXPECT_EQ(book.Text(1, 0), "1");
  EXPECT_EQ(book.Text(1, 8), "10");
}

TEST(RequisitionReportWindows, RequisitionSummaryPrintsItsTitleAndPeriod) {
  WindowFixture<TFm_ReportClaimingCol> f;
  // Only the end date is set. The begin date keeps its 2024-03-01 default, as the printed
  // sub-title shows.
  f.window->PeriodEnd()->SetDate(QDate(2024, 3, 31));
  Search(*f.window);
  PrintCatcher printer(f.folder.File("col.pdf"));
  f.window->List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"生产领用汇总表", "2024-03-01至2024-03-31", "钢板", "螺栓"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printer.firstPage, "requisition-summary-print.png");
}

TEST(RequisitionReportWindows, HandlerSummaryOpensItsDialogsOnlyForARow) {
  ShowRegistryScope registry;
  RegisterReportsWindows();
  WindowFixture<TFm_RptManagerCol> f;
  TFm_RptManagerCol& w = *f.window;
  // Amounts due in row order are 90, 30 and 20, together 140. The percent footer shows the shares
  // adding up to 100.00.
  EXPECT_EQ(Column(*w.Records(), "ShouldReceive"), (QStringList{"90", "30", "20"}));
  EXPECT_EQ(w.Grid()->FooterText("Percent"), "100.00");

  // The catcher exists before the search and print, so the print of the March 2024 period is the
  // one counted.
  PrintCatcher printer(f.folder.File("handlers.pdf"));
  w.PeriodBegin()->SetDate(QDate(2024, 3, 1));
  w.PeriodEnd()->SetDate(QDate(2024, 3, 31));
  Search(w);
  w.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  for (const char* text : {"按经办人汇总", "2024-03-01至2024-03-31", "D'Arcy", "应收百分比(%)"})
    EXPECT_TRUE(printer.Page(1).contains(QString::fromUtf8(text))) << text << "\n" << printer.Page(1).toStdString();

  // The lines of the current row, exported and read back.
  w.Grid()->SetCurrentRecord(2);
  const QString file = f.folder.File("handler.xlsx");
  // In the lines dialog, the footers count two lines and total 2.5 + 10 = 12.50 in amount and
  // 20.00 in price. The dialog's own export is answered by a nested wizard handler registered
  // before its command.
  const bool opened = WithModal<TFm_RptManagerDetail>([&] { w.List()->Command("ToolButton3")->trigger(); },
                                                      [&](TFm_RptManagerDetail& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "经办人销售明细");
    EXPECT_EQ(dialog.List()->Grid()->FooterText("GoodsName"), "2");
    EXPECT_EQ(dialog.List()->Grid()->FooterText("Amount"), "12.50");
    EXPECT_EQ(dialog.List()->Grid()->FooterText("TotalPrice"), "20.00");
    WhenModalShown([&](QWidget* modal) {
      auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
      ASSERT_NE(wizard, nullptr);
      wizard->SetFileName(file);
      wizard->Next();
      wizard->SelectAll();
      wizard->Next();
    });
    dialog.List()->Command("ToolButton2")->trigger();
  });
  ASSERT_TRUE(opened);
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // The workbook has a header and two lines. Column 5 holds the amount 2.5, and column 7 is
  // compared as a number, 10.
  ASSERT_EQ(book.rows.size(), 3);
  EXPECT_EQ(book.Text(0, 5), "数量");
  EXPECT_EQ(book.Text(1, 5), "2.5");
  EXPECT_EQ(book.Text(1, 7).toDouble(), 10.0);

  // A double click opens the same; "分类汇总" hands over the handler and the period searched.
  EXPECT_TRUE(WithModal<TFm_RptManagerDetail>([&] { emit w.Grid()->RecordActivated(0); }, [](TFm_RptManagerDetail&) {}));
  // Show procedures registered under this inner scope record their arguments into calls instead of
  // opening windows. The detail recorder is there only to catch an unwanted opening later.
  ShowRegistryScope inner;
  QStringList calls;
  RegisterShowProcedure(ShowRptManagerDetailProc, [&](const QString& manager, const QDate& from, const QDate& to) {
    calls << "detail " + manager + " " + from.toString(Qt::ISODate) + " " + to.toString(Qt::ISODate);
  });
  RegisterShowProcedure(SaleTypeColProc, [&](const SaleTypeColRequest& request) {
    calls << "types " + QString::number(static_cast<int>(request.by)) + " " + request.name + " " +
                 request.from.toString(Qt::ISODate) + " " + request.to.toString(Qt::ISODate);
  });
  // For row 0 and the searched March 2024 period, the goods-type request carries the handler mode,
  // that row's handler name and both dates.
  w.Grid()->SetCurrentRecord(0);
  w.List()->Command("ToolButton4")->trigger();
  EXPECT_EQ(calls, QStringList{"types " + QString::number(static_cast<int>(SaleTypeBy::Manager)) +
                               " D'Arcy 2024-03-01 2024-03-31"});

  // After an empty search nothing opens.
  w.PeriodBegin()->SetDate(QDate(2025, 1, 1));
  Search(w);
  ASSERT_EQ(w.Records()->rowCount(), 0);
  w.List()->Command("ToolButton3")->trigger();
  w.List()->Command("ToolButton4")->trigger();
  emit w.Grid()->RecordActivated(0);
  EXPECT_EQ(calls.size(), 1);
}
