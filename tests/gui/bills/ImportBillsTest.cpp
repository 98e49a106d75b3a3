// The Excel imports of bills as the user reaches them: the editors' import buttons with the line
// import dialogs, and the bill lists' import with the many-bills dialogs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/base/BillKinds.h"
#include "core/controls/GridDataModel.h"
#include "gui/bills/BillLists.h"
#include "gui/bills/DepostingBill.h"
#include "gui/bills/ImportBills.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ShowRegistry.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"
#include "support/gui/GuiTestSupport.h"

// Registers the bill windows. The fixture calls it before any editor or list is built.
void RegisterBillsWindows();

namespace {

// The fixed time. The bill codes made by the list import carry its date, 20240305.
const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0));

QList<int> Mapping(TMapFieldDialog& dialog) {
  QList<int> mapping;
  // Each row's innerFieldNum is the field the dialog matched to a sheet column, taken in column
  // order. 0 means the column was left unmatched.
  for (const TImportMapRow& row : dialog.Scheme().Map()) mapping << row.innerFieldNum;
  return mapping;
}

QStringList ColumnTexts(DataGrid* grid, const char* field) {
  QStringList values;
  GridDataModel* model = grid->Model();
  // FetchAll runs first, so rowCount covers every row and not just the part fetched so far.
  model->FetchAll();
  for (int r = 0; r < model->rowCount(); ++r) values << model->Value(r, QString::fromLatin1(field)).toString();
  return values;
}

// The members are built in declaration order, so db exists before fx{db} uses it. The body then
// signs in, registers the windows, and seeds customer 1 ('客户'), supplier 3, user 1, a room, and
// cable with code C-1.
class ImportBillsWindows : public ::testing::Test {
 protected:
  ImportBillsWindows() {
    TestDatabase::SignIn(1, 0);
    RegisterBillsWindows();
    db.Exec("DELETE FROM CustomerInfo");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '客户', 2, 1), (3, '供应商', 1, 1)");
    db.Exec("INSERT OR REPLACE INTO UserInfo (UserID, UserName, IsValid) VALUES (1, '王会计', 1)");
    room = fx.AddRoom("一号库");
    cable = fx.AddGoods("电缆");
    db.Exec("UPDATE GoodsInfo SET GoodCode = 'C-1' WHERE GoodsID = ?", {cable});
  }
  QString Sheet(const QList<QVariantList>& rows) {
    // Each call writes a new numbered file (sheet1.xlsx, sheet2.xlsx, …), so a test with several
    // sheets never overwrites an earlier one.
    const QString file = db.Folder().File(QStringLiteral("sheet%1.xlsx").arg(++sheets));
    EXPECT_TRUE(WriteSheetFile(file, rows));
    return file;
  }

  TestIniFile ini;
  FixedClock clock{Now};
  TestDatabase db;
  StockFixture fx{db};
  MessageRecorder messages;
  FileChooserRecorder files_;
  ShowRegistryScope scope;
  qint64 room = 0, cable = 0;
  int sheets = 0;
};

}  // namespace

TEST_F(ImportBillsWindows, TheStockOutEditorImportsLinesIntoANewBill) {
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  auto* import = editor.findChild<QPushButton*>("SB_Import");
  ASSERT_TRUE(import->isEnabled());
  // The second row's code C-9 and room 二号库 are not in the database. The import must still show no
  // message and list both lines.
  files_.QueueAnswer(Sheet({{"商品名称", "商品编码", " 商品名称", "单位", "出库数量", "单价", "出货仓库", "备注"},
                            {"电缆", "C-1", "x", "箱", 2, 3, "一号库", "先发"},
                            {"电缆", "C-9", "x", "卷", 1, 4.5, "二号库", QVariant()}}));
  EXPECT_TRUE(WithModal<TFm_ImportShipmentBill>([import] { import->click(); }, [](TFm_ImportShipmentBill& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "导入出库单");
    // The third header, " 商品名称" with a leading space, is mapped to 0, so it is not used.
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 0, 5, 6, 7, 8, 9}));
    EXPECT_EQ(dialog.findChild<QGroupBox*>("GroupBox1")->title(), "商品判重条件");
    // This dialog has no button for viewing the sheet layout. The stock-in dialog below has one.
    EXPECT_EQ(dialog.findChild<QPushButton*>("BitBtn3"), nullptr);
    KeepScreenshot(&dialog, "ImportShipmentBill.png");
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  EXPECT_EQ(files_.Requests()[0].filters, (QStringList{"Excel文件(*.xls)", "(*.xlsx)"}));
  DataGrid* grid = editor.LineGrid();
  EXPECT_EQ(ColumnTexts(grid, "GoodCode"), (QStringList{"C-1", "C-9"}));
  // The first line's unit shows empty even though the sheet says 箱, while the unknown code's line
  // keeps 卷.
  EXPECT_EQ(ColumnTexts(grid, "GoodsUnitName"), (QStringList{"", "卷"}));
  EXPECT_EQ(ColumnTexts(grid, "Amount"), (QStringList{"2", "1"}));
  // 2 × 3 + 1 × 4.5 = 10.5. The new bill has still written no detail row.
  EXPECT_EQ(editor.Bill().LinesTotal(), 10.5);
  EXPECT_EQ(db.Count("ShipmentDetail"), 0);
}

TEST_F(ImportBillsWindows, TheStockInEditorImportsIntoAStoredBillAndAPostedOneRefuses) {
  // The stored purchase bill is set to supplier 3, not yet posted (IsSent = 0), with the room as
  // its store.
  const qint64 stored = fx.AddStockBill(sbkPurchase, "2024-03-04", {{cable, room, 1, 2}});
  db.Exec("UPDATE StockBill SET ProviderID = 3, IsSent = 0, StorageID = ? WHERE StockBillID = ?", {room, stored});
  TFm_DepostingBill editor(sbkPurchase, int(stored));
  editor.show();
  auto* import = editor.findChild<QPushButton*>("SB_Import");
  ASSERT_TRUE(import->isEnabled());
  files_.QueueAnswer(Sheet({{"商品名称", "数量", "单价"}, {"螺丝", 10, 0.5}}));
  EXPECT_TRUE(WithModal<TFm_ImportDespostingBill>([import] { import->click(); }, [](TFm_ImportDespostingBill& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "导入入库单");
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 6, 7}));
    auto* style = dialog.findChild<QPushButton*>("BitBtn3");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->text(), "查看Excel表格样式");
    // Equal minimum and maximum sizes mean the dialog is shown at a fixed size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.findChild<QCheckBox*>("Cbx_GoodsCode")->setChecked(false);
    KeepScreenshot(&dialog, "ImportDespostingBill.png");
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  // Because the bill is stored, the imported 螺丝 line is written at once, giving two StockDetail
  // rows.
  EXPECT_EQ(db.Count("StockDetail"), 2);
  EXPECT_EQ(ColumnTexts(editor.LineGrid(), "GoodsName"), (QStringList{"电缆", "螺丝"}));

  // Once IsSent is 1, a freshly opened editor of the same bill must offer no import.
  db.Exec("UPDATE StockBill SET IsSent = 1 WHERE StockBillID = ?", {stored});
  TFm_DepostingBill posted(sbkPurchase, int(stored));
  EXPECT_FALSE(posted.findChild<QPushButton*>("SB_Import")->isEnabled());
}

TEST_F(ImportBillsWindows, TheBillListsImportManyBillsAndShowThem) {
  const QString sale = ShipmentBillKindName(shkSale);
  TFm_ShipmentManage list;
  list.show();
  list.Command("M_All")->trigger();
  QAction* import = list.Command("TB_Import");
  ASSERT_TRUE(import->isEnabled());
  // The two rows with original number A form one bill, and the second A row leaves the customer
  // and date empty. Row B makes a second bill.
  files_.QueueAnswer(Sheet({{"出库方式", "原始单号", "单位或部门名称", "出库日期", "商品名称", "商品编码", "数量", "单价", "出货仓库"},
                            {sale, "A", "客户", "2024-03-01", "电缆", "C-1", 2, 3, "一号库"},
                            {sale, "A", QVariant(), QVariant(), "电缆", "C-1", 1, 3, "一号库"},
                            {sale, "B", "客户", "2024-03-02", "电缆", "C-1", 1, 1, "一号库"}}));
  EXPECT_TRUE(WithModal<TFm_ImportShipmentBillMul>([import] { import->trigger(); }, [](TFm_ImportShipmentBillMul& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "导入出库单");
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 3, 4, 5, 6, 10, 11, 12}));
    KeepScreenshot(&dialog, "ImportShipmentBillMul.png");
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
  list.List()->FlushRequery();
  // The list shows the newer bill first: code 000002 above 000001, both dated from the fixed
  // clock.
  EXPECT_EQ(ColumnTexts(list.List()->Grid(), "ShipmentBillCode"),
            (QStringList{"CK-02-20240305-000002", "CK-02-20240305-000001"}));

  TFm_Depositing stockIn;
  QAction* importIn = stockIn.Command("TB_Import");
  ASSERT_TRUE(importIn->isEnabled());
  files_.QueueAnswer(Sheet({{"入库方式", "商品名称"}, {"没有的方式", "电缆"}}));
  EXPECT_TRUE(WithModal<TFm_ImportDespostingBillMul>([importIn] { importIn->trigger(); }, [](TFm_ImportDespostingBillMul& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "入库单导入");
    EXPECT_EQ(dialog.findChild<QPushButton*>("BitBtn3"), nullptr);
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  // An unknown stock-in kind stops the whole import. The message names sheet row 2, column A and
  // the header, and no StockBill is written.
  EXPECT_EQ(messages.Texts(), QStringList{"导入出错\n第2行A列(入库方式)：没有名为“没有的方式”的入库方式"});
  EXPECT_EQ(db.Count("StockBill"), 0);
}
