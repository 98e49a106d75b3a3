// Printing a bill through its registered print procedure: the preview opens on the bill, a print
// counts once the print dialog was accepted, and a preview closed without printing counts nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include "core/base/CommandGuard.h"
#include "core/controls/GridDataModel.h"
#include "core/reports/BillPrint.h"
#include "core/reports/ReportPrint.h"
#include "gui/bills/BillLists.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/PrintPreview.h"
#include "gui/controls/ReportViewer.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/reports/ReportProcedures.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The real preview and a print dialog answered by the test (accepted prints go to a PDF file).
struct PreviewWithScriptedDialog {
  // Holds print.pdf for every accepted print; it lives in the struct so the file path outlives the
  // dialog runner that writes to it.
  TempFolder folder;
  // The value the scripted dialog returns; the test flips it to false to make a print count
  // nothing.
  bool accept = true;
  // Members initialise before the constructor body, so the earlier previewer is saved here before
  // InstallReportPreviewer puts the real one in place.
  ReportPreviewer previousPreviewer = SetReportPreviewer({});
  PrintDialogRunner previousDialog;
  PreviewWithScriptedDialog() {
    InstallReportPreviewer();
    // Sending the output to a PDF in the temporary folder keeps accepted prints off any real
    // printer; the lambda captures this, so it must not outlive the struct.
    previousDialog = SetPrintDialogRunner([this](QPrinter& printer, int, QWidget*) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(folder.File("print.pdf"));
      return accept;
    });
  }
  // Puts back both hooks in the reverse order of installing them, so later tests see the previewer
  // and dialog they had before.
  ~PreviewWithScriptedDialog() {
    SetPrintDialogRunner(previousDialog);
    SetReportPreviewer(previousPreviewer);
  }
};

}  // namespace

// Two accepted prints should each add one to PrintNum and write one PrintHistory row, so both
// counts reach 2.
TEST(BillPrinting, CountsOnlyPrintsWhoseDialogWasAccepted) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods(QStringLiteral("螺丝")), room = fx.AddRoom(QStringLiteral("一号库"));
  // The sale bill goes through the three-argument shipment procedure below, and the purchase bill
  // through the two-argument stock procedure.
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-01", {{goods, room, 3, 10}});
  const qint64 purchase = fx.AddStockBill(1, "2024-03-01", {{goods, room, 2, 5}});
  ShowRegistryScope registry;
  RegisterReportsWindows();
  // Both procedures are found only if RegisterReportsWindows registered them inside this registry
  // scope, so the test stops if either lookup comes back empty.
  const auto printSale = ShowProcedureOf(PrintShipmentBillProc);
  const auto printPurchase = ShowProcedureOf(PrintStockBillProc);
  ASSERT_TRUE(printSale && printPurchase);
  // Installed after registration and destroyed at the end of the test, which puts back the
  // previous previewer and dialog runner.
  PreviewWithScriptedDialog dialog;

  // IFNULL turns a never-printed bill's NULL into 0, so an untouched bill compares as 0 rather
  // than failing the toInt conversion.
  const auto printNum = [&](const char* table, const char* key, qint64 id) {
    return db.Scalar(QStringLiteral("SELECT IFNULL(PrintNum, 0) FROM %1 WHERE %2 = ?").arg(table, key), {id}).toInt();
  };
  // History rows are keyed by the bill's table name plus its id, so the shipment and stock counts
  // stay apart even if ids collide.
  const auto history = [&](const char* table, qint64 id) {
    return db.Scalar("SELECT COUNT(*) FROM PrintHistory WHERE PrintContentCode = ? AND PriKeyID = ?", {table, id}).toInt();
  };
  // PrintReport runs the scripted dialog, so this lambda counts or not depending on the current
  // value of accept.
  const auto previewAndPrint = [](TrbPrintPreview& preview) { preview.PrintReport(); };
  // Returning without printing closes the preview, which is the case that must leave both counts
  // unchanged.
  const auto previewOnly = [](TrbPrintPreview& preview) { EXPECT_EQ(preview.Viewer()->PageCount(), 1); };

  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 2, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
  EXPECT_EQ(history("ShipmentBill", sale), 2);

  // Neither a preview closed without printing nor a print whose dialog returns false changes the
  // counts, which stay at 2 below.
  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 6, 0); }, previewOnly));
  dialog.accept = false;
  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 2, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
  EXPECT_EQ(history("ShipmentBill", sale), 2);

  dialog.accept = true;
  // The purchase count starts from 0, so one accepted print gives 1 in StockBill and in
  // PrintHistory.
  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printPurchase(purchase, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("StockBill", "StockBillID", purchase), 1);
  EXPECT_EQ(history("StockBill", purchase), 1);

  // A template that cannot be read opens no preview and counts nothing.
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent, IsDefault) "
          "VALUES (2, 2, '坏的', 'not a template', 1)");
  // Records the error message that the guarded run raises for the unreadable template.
  MessageRecorder messages;
  int previews = 0;
  // The counting previewer replaces the real one only for this call, and the old one is kept in
  // preview to be put back two lines later.
  const ReportPreviewer preview = SetReportPreviewer([&](Report&, const std::optional<PrintCountTarget>&) { ++previews; });
  // RunGuarded returning false means the print failed before any preview was opened, so previews
  // stays 0 and PrintNum stays 2.
  EXPECT_FALSE(RunGuarded([&] { printSale(sale, 2, 0); }));  // as the print command runs it
  SetReportPreviewer(preview);
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
}

TEST(BillPrinting, APostedBillPrintsFromTheListThroughTheDefaultAndANamedTemplate) {
  TestIniFile ini;
  const FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
  TestDatabase db;
  TestDatabase::SignIn(1, 0);
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods(QStringLiteral("六角螺栓 M8")), room = fx.AddRoom(QStringLiteral("一号库"));
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-01", {{goods, room, 30, 1.2}, {goods, room, 12, 0.8}, {goods, room, 5, 4}});
  fx.MarkShipmentBillPosted(sale);
  ReportTemplate named = ShipmentBillReportSource(2).builtInLayout;
  named.SetLabelText("ppLblStockTypeName", QStringLiteral("销售单(十二行)"));
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent, IsDefault, PrintRowCount) "
          "VALUES (2, 2, '销售单(十二行)', ?, 0, 12)",
          {SaveReportTemplate(named)});
  ShowRegistryScope registry;
  RegisterReportsWindows();
  PreviewWithScriptedDialog dialog;
  MessageRecorder messages;
  const bool keep = !qEnvironmentVariable("VARLO_SCREENSHOT_DIR").isEmpty();

  TFm_ShipmentManage list;
  list.resize(1100, 600);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(sale)));
  // The list's pop-up menu: "打印(&P)" holds "默认报表", then the kind's templates.
  emit list.PopupMenu()->aboutToShow();
  const QList<QAction*> items = list.PrintTemplateMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "默认报表");
  EXPECT_EQ(items[1]->text(), "销售单(十二行)");
  struct Case {
    int item;
    const char* kindLabel;
    const char* screenshot;
  };
  const Case cases[] = {{0, "销售提货出库", "bill-print-default.png"}, {1, "销售单(十二行)", "bill-print-template.png"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { items[c.item]->trigger(); }, [&](TrbPrintPreview& preview) {
      const QStringList texts = preview.Viewer()->Document().PageTexts(0);
      EXPECT_TRUE(texts.contains(QString::fromUtf8(c.kindLabel))) << c.screenshot;
      EXPECT_EQ(texts.count(QStringLiteral("六角螺栓 M8")), 3) << c.screenshot;
      EXPECT_TRUE(texts.contains(QStringLiteral("65.60"))) << c.screenshot;
      if (keep) {
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1100, 900);
        preview.Button("ToolButton8")->click();  // page width
        KeepScreenshot(&preview, QString::fromLatin1(c.screenshot));
      }
      preview.PrintReport();
    }));
  }
  EXPECT_EQ(db.Scalar("SELECT PrintNum FROM ShipmentBill WHERE ShipmentBillID = ?", {sale}).toInt(), 2);
  // The list shows the count.
  QCoreApplication::processEvents();
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(sale)));
  EXPECT_EQ(list.List()->Records()->Value(list.List()->SelectedOrCurrentRows().value(0), "PrintNum").toInt(), 2);
  if (keep) KeepScreenshot(&list, "bill-list-printed.png");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("\n").toStdString();
}
