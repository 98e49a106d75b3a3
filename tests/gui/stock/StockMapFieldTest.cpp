// The initial-stock import reached from the initial-stock list, and the formula import: their
// dialogs with the proposed mapping and the duplicate criteria, what "导入" stores, and the refusal
// of a formula that is not stored.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/gui/StockWindowSupport.h"
#include "core/controls/GridDataModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "gui/stock/ProduceFormula.h"
#include "gui/stock/StockInit.h"
#include "gui/stock/StockMapField.h"
#include "gui/stock/StockProcedures.h"
#include "support/core/WorkbookFixtures.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Gives one innerFieldNum per row of the scheme's map, in map order, so a test can compare the
// proposed mapping as a plain list of numbers; the seven-column sheet of the first test gives
// seven numbers.
QList<int> Mapping(TMapFieldDialog& dialog) {
  QList<int> mapping;
  for (const TImportMapRow& row : dialog.Scheme().Map()) mapping << row.innerFieldNum;
  return mapping;
}

// Gives the text of each push button under the dialog, so comparing the whole list catches both an
// extra button and a different order.
QStringList ButtonTexts(QWidget& dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

// The dialog's common face: captions, hint, the criteria with their defaults, no sample button.
void ExpectMappingDialog(TMapFieldDialog& dialog, const QString& title) {
  EXPECT_EQ(dialog.windowTitle(), title);
  // The hint must match exactly, with its leading spaces and the line break inside it.
  EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(),
            "    请选择本系统中与Excel对应的字段名,如Excel中不能正确读出字段名，请确\n认Excel文件中，第一行为字段名。");
  DataGrid* grid = dialog.Grid();
  EXPECT_EQ(grid->Column("OutFieldName")->Caption(), "Excel文件字段");
  EXPECT_EQ(grid->Column("InnerFieldNum")->Caption(), "本系统字段(可重新选择)");
  auto* group = dialog.findChild<QGroupBox*>("GroupBox1");
  // Fatal here, because the title check below dereferences the group.
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "商品判重条件");
  // By default the name and code decide whether a goods is a duplicate; spec and model do not.
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("Cbx_GoodsName")->isChecked());
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("Cbx_GoodsCode")->isChecked());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("Cbx_Spec")->isChecked());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("Cbx_Model")->isChecked());
  EXPECT_EQ(ButtonTexts(dialog), (QStringList{"导入", "取消"}));
}

// The members are built in the order they are declared and destroyed in reverse, so the registry
// and alert-hook scopes exist before the main-window fixture and outlive it.
struct StockWindows {
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  MessageRecorder messages;
  FileChooserRecorder files;

  // The look is set before the main form is created, and the stock windows are registered after
  // it. The forewarning alert is cleared before sign-in so that it does not open a window of its
  // own.
  StockWindows() {
    SetupApplicationLook();
    EXPECT_TRUE(f.Main().FormCreate());
    RegisterStockWindows();
    ShellHooks::StartForeWarnAlert = nullptr;
    f.RegisterEveryTarget();
    f.SignIn(1, 0);
  }
  // Writes the rows as a workbook in the test database's folder and returns the path. A failed
  // write is reported, but the path is still returned, so the import that follows fails in plain
  // view.
  QString Sheet(const QString& name, const QList<QVariantList>& rows) {
    const QString file = f.Db().Folder().File(name);
    EXPECT_TRUE(WriteSheetFile(file, rows));
    return file;
  }
};

}  // namespace

// The second row names a room that is not stored, leaves 产地 empty and has a quote in its name.
// Both rows still become unposted initial-stock records (IsImport = 0) of user 1.
TEST(StockMapFieldWindow, TheInitialStockListImportsUnpostedRecordsAndShowsThem) {
  StockWindows t;
  t.f.Db().Exec("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES ('一号库', '01')");
  const QString file = t.Sheet("stock.xlsx", {{"商品名称", "商品编码", "单位", "数量", "单价", "库房名称", "产地"},
                                              {"白色油漆", "YQ-1", "桶", 10.0, 5.5, "一号库", "上海"},
                                              {"O'Neil 刷子", "SZ-1", "把", 3.0, 2.0, "二号库", QVariant()}});
  t.f.Main().resize(1280, 760);
  t.f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.f.Main()));
  t.f.Main().RunCommand("N_StockInit");
  auto* window = FindMDIChild<TFM_StockInit>(QString(), false);
  ASSERT_NE(window, nullptr);
  QAction* import = window->List()->Command("TB_Import");
  ASSERT_TRUE(import->isEnabled());
  EXPECT_TRUE(window->List()->Command("N_Import")->isEnabled());

  // The answer is queued before the trigger, so the file chooser that the import opens takes this
  // path.
  t.files.QueueAnswer(file);
  EXPECT_TRUE(WithModal<TFm_StockMapField>([import] { import->trigger(); }, [](TFm_StockMapField& dialog) {
    ExpectMappingDialog(dialog, "库存导入");
    // The seventh column, 产地, maps to 0, while the scheme offers 12 fields of its own.
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 5, 6, 7, 9, 0}));
    EXPECT_EQ(dialog.Scheme().InnerFields().size(), 12);
    dialog.resize(560, 480);
    KeepScreenshot(&dialog, "TFm_StockMapField.png");
    // BitBtn1 is the 导入 button; clicking it stores the rows and closes the dialog.
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_TRUE(t.messages.Texts().isEmpty()) << t.messages.Texts().join('|').toStdString();
  // The list is requeried before it is read, so the imported records are in the model.
  window->List()->FlushRequery();
  QStringList names = Column(*window->List()->Records(), "GoodsName");
  // The names are sorted because the list's order is not under test.
  names.sort();
  EXPECT_EQ(names, (QStringList{"O'Neil 刷子", "白色油漆"}));
  EXPECT_EQ(t.f.Db().Scalar("SELECT COUNT(*) FROM StockInit WHERE IsImport = 0 AND UserID = 1").toInt(), 2);
  t.f.Main().hide();
}

// The stored 面粉 has code OLD and the sheet has NEW. With the code criterion unchecked, the name
// alone decides, so the stored goods is used and only 鸡蛋 is added: two goods in all.
TEST(StockMapFieldWindow, TheFormulaImportTakesTheCriteriaAndRefusesAMissingFormula) {
  StockWindows t;
  const auto import = ShowProcedureOf(ImportFormulaProc);
  ASSERT_TRUE(import);
  const qint64 formula = t.f.Db().Exec("INSERT INTO ProduceFormula (FormulaName) VALUES ('蛋糕')").lastInsertId().toLongLong();
  const qint64 flour = t.f.Db().Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) VALUES ('面粉', 'OLD', 1)").lastInsertId().toLongLong();
  const QString file = t.Sheet("formula.xlsx", {{"商品名称", "商品编码", "单位", "数量", "单价", "备注"},
                                                {"面粉", "NEW", "袋", 2.0, 9.9, "中筋"},
                                                {"鸡蛋", "E1", "个", 3.0, 0.8, "新鲜"}});
  // The procedure is called with the file directly, so no file chooser is involved.
  EXPECT_TRUE(WithModal<TFm_ImportFormula>([&] { import(file, int(formula)); }, [](TFm_ImportFormula& dialog) {
    ExpectMappingDialog(dialog, "导入配方");
    EXPECT_EQ(Mapping(dialog), (QList<int>{1, 2, 5, 6, 7, 8}));
    EXPECT_EQ(dialog.Scheme().InnerFields().size(), 9);
    dialog.resize(560, 480);
    KeepScreenshot(&dialog, "TFm_ImportFormula.png");
    // Codes need not agree: the stored 面粉 is the material.
    dialog.findChild<QCheckBox*>("Cbx_GoodsCode")->setChecked(false);
    dialog.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_TRUE(t.messages.Texts().isEmpty()) << t.messages.Texts().join('|').toStdString();
  // The lines are ordered by DetailID: first the stored flour with its remark, then exactly one
  // more line.
  QSqlQuery lines = t.f.Db().Exec("SELECT GoodsID, Amount, Remark FROM ProduceFormulaDetail WHERE FormulaID = ? ORDER BY DetailID", {formula});
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.value(0).toLongLong(), flour);
  EXPECT_EQ(lines.value(2).toString(), "中筋");
  ASSERT_TRUE(lines.next());
  EXPECT_FALSE(lines.next());
  EXPECT_EQ(t.f.Db().Count("GoodsInfo"), 2);

  // No formula current: refused before the dialog opens, nothing written.
  import(file, 0);
  // Formula id 0 is refused with the message before any dialog opens, and no formula but the first
  // gains lines.
  EXPECT_EQ(t.messages.Texts(), QStringList{"请先选择配方!"});
  EXPECT_EQ(t.f.Db().Scalar("SELECT COUNT(*) FROM ProduceFormulaDetail WHERE FormulaID <> ?", {formula}).toInt(), 0);
}

TEST(StockMapFieldWindow, TheFormulaManagerImportsIntoItsCurrentFormulaAndShowsTheLines) {
  StockWindows t;
  t.f.Db().Exec("INSERT INTO ProduceFormula (FormulaName, AddDate) VALUES ('蛋糕配方', '2024-03-01')");
  const QString file = t.Sheet("cake.xlsx", {{"商品名称", "数量", "备注"}, {"O'Brien 面粉", 2.0, "中筋"}, {"鸡蛋", 3.0, QVariant()}});
  TFm_ProduceFormula window;
  window.show();
  QCoreApplication::processEvents();
  QAction* import = window.Lines()->Command("TB_Import");
  ASSERT_TRUE(import->isEnabled());
  t.files.QueueAnswer(file);
  EXPECT_TRUE(WithModal<TFm_ImportFormula>([import] { import->trigger(); },
                                           [](TFm_ImportFormula& dialog) { dialog.findChild<QPushButton*>("BitBtn1")->click(); }));
  EXPECT_TRUE(t.messages.Texts().isEmpty()) << t.messages.Texts().join('|').toStdString();
  // Every line is fetched first, so the column holds all the imported lines.
  window.Lines()->Records()->FetchAll();
  EXPECT_EQ(Column(*window.Lines()->Records(), "GoodsName"), (QStringList{"O'Brien 面粉", "鸡蛋"}));

  // With no formula listed the import is refused and writes nothing.
  t.f.Db().Exec("DELETE FROM ProduceFormulaDetail");
  t.f.Db().Exec("DELETE FROM ProduceFormula");
  // The search reloads an empty list, so no formula is current for the import below.
  window.Search();
  QCoreApplication::processEvents();
  // An answer is queued in case a chooser opens, but the import is refused with the message and
  // writes no line.
  t.files.QueueAnswer(file);
  window.ImportLines();
  EXPECT_EQ(t.messages.Texts(), QStringList{"请先选择配方!"});
  EXPECT_EQ(t.f.Db().Count("ProduceFormulaDetail"), 0);
  window.hide();
}
