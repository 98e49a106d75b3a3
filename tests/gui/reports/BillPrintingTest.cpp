// Printing a bill through its registered print procedure: the preview opens on the bill, a print
// counts once the print dialog was accepted, and a preview closed without printing counts nothing.

#include <gtest/gtest.h>

#include <QPrinter>

#include "core/controls/ReportPrint.h"
#include "gui/bills/BillProcedures.h"
#include "gui/controls/PrintPreview.h"
#include "gui/controls/ReportViewer.h"
#include "gui/shell/ShowRegistry.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The real preview and a print dialog answered by the test (accepted prints go to a PDF file).
struct PreviewWithScriptedDialog {
  TempFolder folder;
  bool accept = true;
  ReportPreviewer previousPreviewer = SetReportPreviewer({});
  PrintDialogRunner previousDialog;
  PreviewWithScriptedDialog() {
    InstallReportPreviewer();
    previousDialog = SetPrintDialogRunner([this](QPrinter& printer, int, QWidget*) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(folder.File("print.pdf"));
      return accept;
    });
  }
  ~PreviewWithScriptedDialog() {
    SetPrintDialogRunner(previousDialog);
    SetReportPreviewer(previousPreviewer);
  }
};

}  // namespace

TEST(BillPrinting, CountsOnlyPrintsWhoseDialogWasAccepted) {
  TestDatabase db;
  StockFixture fx(db);
  const qint64 goods = fx.AddGoods(QStringLiteral("螺丝")), room = fx.AddRoom(QStringLiteral("一号库"));
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-01", {{goods, room, 3, 10}});
  const qint64 purchase = fx.AddStockBill(1, "2024-03-01", {{goods, room, 2, 5}});
  ShowRegistryScope registry;
  RegisterReportsWindows();
  const auto printSale = ShowProcedureOf(PrintShipmentBillProc);
  const auto printPurchase = ShowProcedureOf(PrintStockBillProc);
  ASSERT_TRUE(printSale && printPurchase);
  PreviewWithScriptedDialog dialog;

  const auto printNum = [&](const char* table, const char* key, qint64 id) {
    return db.Scalar(QStringLiteral("SELECT IFNULL(PrintNum, 0) FROM %1 WHERE %2 = ?").arg(table, key), {id}).toInt();
  };
  const auto history = [&](const char* table, qint64 id) {
    return db.Scalar("SELECT COUNT(*) FROM PrintHistory WHERE PrintContentCode = ? AND PriKeyID = ?", {table, id}).toInt();
  };
  const auto previewAndPrint = [](TrbPrintPreview& preview) { preview.PrintReport(); };
  const auto previewOnly = [](TrbPrintPreview& preview) { EXPECT_EQ(preview.Viewer()->PageCount(), 1); };

  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 2, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
  EXPECT_EQ(history("ShipmentBill", sale), 2);

  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 6, 0); }, previewOnly));
  dialog.accept = false;
  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printSale(sale, 2, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
  EXPECT_EQ(history("ShipmentBill", sale), 2);

  dialog.accept = true;
  ASSERT_TRUE(WithModal<TrbPrintPreview>([&] { printPurchase(purchase, 0); }, previewAndPrint));
  EXPECT_EQ(printNum("StockBill", "StockBillID", purchase), 1);
  EXPECT_EQ(history("StockBill", purchase), 1);

  // A template that cannot be read opens no preview and counts nothing.
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent, IsDefault) "
          "VALUES (2, 2, '坏的', 'not a template', 1)");
  MessageRecorder messages;
  EXPECT_FALSE(WithModal<TrbPrintPreview>([&] { printSale(sale, 2, 0); }, previewAndPrint));
  EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
  EXPECT_EQ(printNum("ShipmentBill", "ShipmentBillID", sale), 2);
}
