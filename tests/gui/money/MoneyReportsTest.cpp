// The money reports on a small account set: the financial analysis and the receivable and payable
// summaries opened from the main window under their rights, their tables with footer sums, the
// detail with its workbook, the exports and the prints.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "core/base/Clock.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/money/DueSummaries.h"
#include "gui/money/FinAnalyse.h"
#include "support/core/XlsxReadBack.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "core/base/Common.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "support/gui/StockWindowSupport.h"
#include "support/gui/GuiTestSupport.h"

void RegisterMoneyWindows();

namespace {

void FinBill(const TestDatabase& db, bool in, int kind, const QString& date, double amount, double price) {
  const QString bill = in ? QStringLiteral("StockBill") : QStringLiteral("ShipmentBill");
  db.Exec(QStringLiteral("INSERT INTO %1 (%2, %3, IsSent) VALUES (?, ?, 1)")
              .arg(bill, in ? QStringLiteral("StockTypeID") : QStringLiteral("ShipmentTypeID"),
                   in ? QStringLiteral("StockDate") : QStringLiteral("ShipmentDate")),
          {kind, date});
  const QVariant id = db.Scalar(QStringLiteral("SELECT last_insert_rowid()"));
  db.Exec(QStringLiteral("INSERT INTO %1 (%2, Amount, UnitPrice) VALUES (?, ?, ?)")
              .arg(in ? QStringLiteral("StockDetail") : QStringLiteral("ShipmentDetail"),
                   in ? QStringLiteral("StockBillID") : QStringLiteral("ShipmentBillID")),
          {id, amount, price});
}

// Partners 甲 (two open receivables, one with an empty write-off), 乙 (settled), a deleted
// customer 9; suppliers 丙 and a missing supplier 8.
void FillDues(const TestDatabase& db) {
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName) VALUES (1, '甲'), (2, '乙'), (3, '丙')");
  const char* receivable = "INSERT INTO AccountReceivable (CustomerID, HappenDate, ShouldReceive, Balance, Oddment) "
                           "VALUES (?, ?, ?, ?, ?)";
  db.Exec(receivable, {1, "2024-03-02", 100.0, 60.0, QVariant()});
  db.Exec(receivable, {1, "2024-03-20", 50.0, 40.0, 5.0});
  db.Exec(receivable, {1, "2024-02-01", 30.0, 0.0, 0.0});
  db.Exec(receivable, {2, "2024-03-05", 80.0, 0.0, 0.0});
  db.Exec(receivable, {9, "2024-03-06", 20.0, 20.0, 0.0});
  const char* payable = "INSERT INTO AccountPayable (ProviderID, HappenDate, ShouldPay, Balance, Oddment) "
                        "VALUES (?, ?, ?, ?, ?)";
  db.Exec(payable, {3, "2024-03-03", 200.0, 150.0, 10.0});
  db.Exec(payable, {8, "2024-03-04", 70.0, 70.0, QVariant()});
}

class MoneyReports : public ::testing::Test {
 protected:
  MoneyReports() : clock(QDateTime(QDate(2024, 3, 31), QTime(9, 0))) {
    RegisterMoneyWindows();
    TestDatabase::SignIn(1, 0);
  }

  ShowRegistryScope scope;
  MainWindowFixture f;
  FixedClock clock;
};

}  // namespace

TEST_F(MoneyReports, FinAnalyseOpensUnderItsRightSumsAndPrints) {
  FinBill(f.Db(), true, 1, "2024-03-05", 3, 10);
  FinBill(f.Db(), false, 2, "2024-03-31 15:00:00", 4, 12.5);
  FinBill(f.Db(), false, 2, "2024-02-28", 1, 99);   // before this month
  f.SignIn(5, 1, {});
  EXPECT_FALSE(f.Main().MenuAction("M_SaleAnalyse")->isEnabled());
  f.SignIn(5, 1, {RightFinanceAnalysis});
  ASSERT_TRUE(f.Main().MenuAction("M_SaleAnalyse")->isEnabled());
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("M_SaleAnalyse");
  QCoreApplication::processEvents();
  auto* w = FindMDIChild<TFm_ReportFinAnalyse>(QString(), false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "财务分析");
  EXPECT_EQ(w->BeginDate()->Date(), QDate(2024, 3, 1));
  EXPECT_EQ(w->EndDate()->Date(), QDate(2024, 3, 31));
  ASSERT_EQ(w->Table()->rowCount(), 11);
  EXPECT_EQ(Column(*w->Table(), "Payout")[0], "30");
  EXPECT_EQ(Column(*w->Table(), "Income")[7], "50");
  EXPECT_EQ(w->Grid()->FooterText("Income"), "50.00");
  EXPECT_EQ(w->Grid()->FooterText("Payout"), "30.00");
  EXPECT_EQ(w->Grid()->FooterText("Balance"), "20.00");
  w->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  KeepScreenshot(&f.Main(), "fin_analyse.png");

  // An empty start box takes in the earlier bill.
  w->BeginDate()->Clear();
  w->findChild<QPushButton*>("Btn_Sum")->click();
  EXPECT_EQ(w->Grid()->FooterText("Income"), "149.00");

  // Nothing in the period: eleven empty rows, footers of zero.
  w->BeginDate()->SetDate(QDate(2023, 1, 1));
  w->EndDate()->SetDate(QDate(2023, 1, 31));
  w->findChild<QPushButton*>("Btn_Sum")->click();
  ASSERT_EQ(w->Table()->rowCount(), 11);
  EXPECT_EQ(Column(*w->Table(), "Balance"), QStringList(11, QString()));
  for (const char* field : {"Income", "Payout", "Balance"}) EXPECT_EQ(w->Grid()->FooterText(field), "0.00") << field;

  w->BeginDate()->SetDate(QDate(2024, 3, 1));
  w->EndDate()->SetDate(QDate(2024, 3, 31));
  w->findChild<QPushButton*>("Btn_Sum")->click();
  TempFolder folder;
  PrintCatcher printer(folder.File("fin.pdf"));
  w->List()->Command("TB_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"财务分析", "2024-03-01至2024-03-31", "序号", "类别名称", "收入", "支出", "差额", "采购收货入库",
                           "30.00", "-30.00", "50.00", "第", "共"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printer.firstPage, "fin_analyse_print.png");

  f.Main().RunCommand("M_SaleAnalyse");
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 1) << "opened once";
  f.Main().hide();
}

TEST_F(MoneyReports, DueSummariesOpenUnderTheirRightWithTheirDetails) {
  FillDues(f.Db());
  CompanyShortName = QStringLiteral("O'Hara商行");
  // Right 17 governs the sub-menu of both summaries; the command checks it again.
  f.SignIn(5, 1, {});
  EXPECT_FALSE(f.Main().MenuAction("N_BalanceReport")->isEnabled());
  f.Main().RunCommand("N_ReportShouldReceiveByCustomer");
  EXPECT_EQ(FindMDIChild<TFm_ReportShouldReceiveByCustomer>(QString(), false), nullptr);
  f.SignIn(5, 1, {RightFinanceReport});
  ASSERT_TRUE(f.Main().MenuAction("N_BalanceReport")->isEnabled());
  ASSERT_TRUE(f.Main().MenuAction("N_ReportShouldReceiveByCustomer")->isEnabled());
  ASSERT_TRUE(f.Main().MenuAction("N_ReportShouldPayByProvider")->isEnabled());
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));

  f.Main().RunCommand("N_ReportShouldReceiveByCustomer");
  QCoreApplication::processEvents();
  auto* r = FindMDIChild<TFm_ReportShouldReceiveByCustomer>(QString(), false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->windowTitle(), "应收款统计(按客户)");
  EXPECT_TRUE(r->BeginDate()->IsEmpty());
  EXPECT_EQ(f.Db().Scalar("SELECT COUNT(*) FROM AccountReceivable WHERE Oddment IS NULL").toInt(), 0);
  EXPECT_EQ(Column(*r->Table(), "CustomerName"), (QStringList{"甲", ""})) << "settled 乙 hidden, deleted 9 its own row";
  EXPECT_EQ(Column(*r->Table(), "RealReceive"), (QStringList{"75", "0"}));
  EXPECT_EQ(r->Grid()->FooterText("Balance"), "120.00");
  EXPECT_EQ(r->Grid()->FooterText("ShouldReceive"), "200.00");
  r->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  KeepScreenshot(&f.Main(), "due_summary_receivable.png");

  // The deleted customer's row opens its detail.
  r->Grid()->SetCurrentRecord(1);
  ASSERT_TRUE(WithModal<TDueSummaryDetail>([&] { r->List()->Command("TB_Detail")->trigger(); },
                                           [&](TDueSummaryDetail& d) {
                                             EXPECT_EQ(d.windowTitle(), "应收款统计详细");
                                             EXPECT_EQ(Column(*d.Table(), "ShouldReceive"), QStringList{"20"});
                                           }));

  // 甲 in March: the settled February item is outside; the detail and its workbook.
  r->NameEdit()->SetText(QStringLiteral("甲"));
  r->BeginDate()->SetDate(QDate(2024, 3, 1));
  r->EndDate()->SetDate(QDate(2024, 3, 31));
  r->findChild<QPushButton*>("Btn_Sum")->click();
  ASSERT_EQ(Column(*r->Table(), "CustomerName"), QStringList{"甲"});
  TempFolder folder;
  MessageRecorder messages;
  FileChooserRecorder files;
  files.QueueAnswer(folder.File("甲.xls"));
  ASSERT_TRUE(WithModal<TDueSummaryDetail>([&] { r->List()->Command("TB_Detail")->trigger(); },
                                           [&](TDueSummaryDetail& d) {
                                             EXPECT_EQ(Column(*d.Table(), "HappenDate"),
                                                       (QStringList{"2024-03-02", "2024-03-20"}));
                                             EXPECT_EQ(d.Grid()->FooterText("Oddment"), "5.00");
                                             d.resize(760, 300);
                                             d.show();
                                             QCoreApplication::processEvents();
                                             KeepScreenshot(&d, "due_summary_detail.png");
                                             d.List()->Command("TB_Export")->trigger();
                                           }));
  const QString written = folder.File("甲.xlsx");
  EXPECT_EQ(messages.Texts(), QStringList{"数据已导出到" + written});
  const XlsxReadBack book = ReadXlsxBack(written);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 6);
  EXPECT_EQ(book.Text(0, 0), "O'Hara商行");
  EXPECT_EQ(book.Text(2, 0), "客户名称:甲");
  EXPECT_EQ(book.Text(2, 3), "日期范围:2024-03-01--2024-03-31");
  EXPECT_EQ(book.Text(5, 4), "5");

  // The summary's export.
  const QString exported = folder.File("summary.xlsx");
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(exported);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  r->List()->Command("TB_Export")->trigger();
  const XlsxReadBack summary = ReadXlsxBack(exported);
  ASSERT_TRUE(summary.ok) << summary.error.toStdString();
  QStringList header;
  for (int c = 0; c < summary.rows[0].size(); ++c) header << summary.Text(0, c);
  EXPECT_EQ(header, (QStringList{"序号", "客户名称", "应收", "实收", "差额"}));

  // The payables: the missing supplier listed; the print heads its names 供应商名称.
  f.Main().RunCommand("N_ReportShouldPayByProvider");
  QCoreApplication::processEvents();
  auto* p = FindMDIChild<TFm_ReportShouldPayByProvider>(QString(), false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->windowTitle(), "应付款统计(按供应商)");
  EXPECT_EQ(Column(*p->Table(), "CustomerName"), (QStringList{"丙", ""}));
  EXPECT_EQ(Column(*p->Table(), "RealPay"), (QStringList{"40", "0"}));
  p->BeginDate()->SetDate(QDate(2024, 3, 1));
  p->EndDate()->SetDate(QDate(2024, 3, 31));
  p->findChild<QPushButton*>("Btn_Sum")->click();
  PrintCatcher printer(folder.File("pay.pdf"));
  p->List()->Command("TB_Print")->trigger();
  ASSERT_EQ(printer.prints, 1);
  const QString page = printer.Page(1);
  for (const char* text : {"应付款统计", "2024-03-01至2024-03-31", "序号", "供应商名称", "应付", "实付", "差额", "丙",
                           "200.00", "40.00", "220.00", "第", "共"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("客户名称")));
  KeepImage(printer.firstPage, "due_summary_payable_print.png");
  CompanyShortName.clear();
  f.Main().hide();
}
