// The one-person goods-type dialog: the customer's and the handler's condition, the name panel, the
// rounded percentages, its print and export, and "退出(&X)" closing it when run through the registry.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "support/gui/StockWindowSupport.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportWindow.h"
#include "gui/reports/CustomerTypeCol.h"
#include "gui/shell/Skin.h"
#include "support/core/PurchaseSalesFixture.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

// Declared here without a header; the second test calls it to register SaleTypeColProc.
void RegisterReportsWindows();

namespace {

// App paths are set before the data is filled, and sign-in comes last, after the purchases and
// sales exist.
struct DialogFixture {
  TempFolder folder;
  TestDatabase db;
  PurchaseSalesData data;
  DialogFixture() {
    InitAppPaths(folder.Path());
    data = FillPurchasesAndSales(db);
    TestDatabase::SignIn(1, 0);
  }
};

}  // namespace

TEST(CustomerTypeCol, OneCustomersPostedSalesPerTypeRoundedAndPrinted) {
  SetupApplicationLook();
  DialogFixture f;
  // Null dates give no period bound, so every posted sale of this customer counts.
  TFm_CustomerTypeCol dialog({SaleTypeBy::Customer, "老王商行", QDate(), QDate()});
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "客户分类汇总");
  EXPECT_EQ(dialog.NamePanel()->objectName(), "PnlCustomerName");
  EXPECT_EQ(dialog.NamePanel()->text(), "老王商行");
  // The rows are computed once when the dialog opens, so the dialog has no search to run again.
  EXPECT_FALSE(dialog.findChild<QPushButton*>("Btn_Search")->isVisible()) << "rows are computed once";
  EXPECT_EQ(Column(*dialog.Records(), "GoodsTypeName"), (QStringList{"五金", "电料"}));
  EXPECT_EQ(Column(*dialog.Records(), "TotalPrice"), (QStringList{"90", "100"}));
  // Each type's share of the 190 total is rounded to two places: 90/190 gives 47.37 and 100/190
  // gives 52.63.
  EXPECT_EQ(Column(*dialog.Records(), "Percent"), (QStringList{"47.37", "52.63"}));
  EXPECT_EQ(dialog.Grid()->Column("Percent")->DisplayFormatText(), ",0.00;-,0.00");
  KeepScreenshot(&dialog, "customer-type-col.png");

  // Catches the print that ToolButton6 starts and writes it to type.pdf, whose first page is read
  // back below.
  PrintCatcher printer(f.folder.File("type.pdf"));
  dialog.List()->Command("ToolButton6")->trigger();
  ASSERT_EQ(printer.prints, 1);
  for (const char* text : {"销售分类汇总表", "商品分类", "五金", "47.37", "52.63"})
    EXPECT_TRUE(printer.Page(1).contains(QString::fromUtf8(text))) << text << "\n" << printer.Page(1).toStdString();

  const QString file = f.folder.File("type.xlsx");
  // Set up before the trigger, because the export wizard is modal and blocks until this handler
  // finishes it: file name, next, select all columns, next.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  dialog.List()->Command("ToolButton2")->trigger();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // One caption row plus one row for each of the two goods types.
  ASSERT_EQ(book.rows.size(), 3);
  QStringList captions;
  for (int c = 0; c < book.rows[0].size(); ++c) captions << book.Text(0, c);
  EXPECT_EQ(captions, (QStringList{"序号", "商品分类名称", "销售额", "百分比%"}));
  EXPECT_EQ(book.Text(2, 1), "电料");
  // The percentage is exported as a number, not as the display string.
  EXPECT_DOUBLE_EQ(book.Text(2, 3).toDouble(), 52.63);
}

TEST(CustomerTypeCol, TheHandlerConditionAndTheRegisteredProcedure) {
  DialogFixture f;
  ShowRegistryScope registry;
  RegisterReportsWindows();
  const auto show = ShowProcedureOf(SaleTypeColProc);
  ASSERT_TRUE(show);

  struct Case {
    SaleTypeColRequest request;
    const char* title;
    QStringList totals;
  };
  // An empty name matches the sales with no name (10); the name with an apostrophe gets nothing
  // from 1 to 10 March and 60 from 11 March with no end date.
  const Case cases[] = {
      {{SaleTypeBy::Manager, "张三", QDate(), QDate()}, "按经办人分类汇总", {"120", "160"}},
      {{SaleTypeBy::Manager, "", QDate(), QDate()}, "按经办人分类汇总", {"10"}},
      {{SaleTypeBy::Customer, "", QDate(), QDate()}, "客户分类汇总", {"10"}},
      {{SaleTypeBy::Customer, "O'Brien", QDate(2024, 3, 1), QDate(2024, 3, 10)}, "客户分类汇总", {}},
      {{SaleTypeBy::Customer, "O'Brien", QDate(2024, 3, 11), QDate()}, "客户分类汇总", {"60"}},
  };
  for (const Case& c : cases) {
    // Catches the case where the procedure returns without opening the dialog.
    bool shown = false;
    WhenModalShown([&](QWidget* modal) {
      auto* dialog = qobject_cast<TFm_CustomerTypeCol*>(modal);
      ASSERT_NE(dialog, nullptr);
      shown = true;
      QCoreApplication::processEvents();
      EXPECT_EQ(dialog->windowTitle(), c.title);
      EXPECT_EQ(Column(*dialog->Records(), "TotalPrice"), c.totals) << c.request.name.toStdString();
      // ToolButton5 is the 退出 command; the dialog must be hidden once it has run.
      dialog->List()->Command("ToolButton5")->trigger();
      EXPECT_FALSE(dialog->isVisible()) << "退出 closes the dialog";
    });
    show(c.request);
    EXPECT_TRUE(shown);
  }
}
