// The formula manager as the user drives it: opened from the main window, search, the header and
// line dialogs with their checks, the print switch of imported lines, goods added meanwhile,
// deleting, the exports, the import command; and the material budget window.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "support/gui/StockWindowSupport.h"
#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/StyleEdit.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "gui/stock/GoodsRequireBudget.h"
#include "gui/stock/ProduceFormula.h"
#include "gui/stock/StockProcedures.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Two formulas: 机架配方 for the product 机架 with the materials 钢板 (2.5, 10 in stock) and 螺栓
// (4, an imported line with an empty print switch, 3 in stock), and 备用配方 without product or lines.
struct FormulaWorld {
  // Each id is read with MAX right after its own insert, so the inserts must keep this order. 备用配方
  // gets no product and no lines.
  explicit FormulaWorld(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '块')");
    const qint64 room = fx.AddRoom("一号库");
    product = fx.AddGoods("机架");
    steel = fx.AddGoods("钢板");
    bolt = fx.AddGoods("螺栓");
    // This UPDATE has no WHERE, so every goods gets unit 块, spec Q235 and a code of M- followed by
    // its id.
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, Spec = 'Q235', GoodCode = 'M-' || GoodsID");
    // These two lots give the budget its stock column: 10 for 钢板 and 3 for 螺栓.
    fx.AddLot(steel, room, 10, 10, 8, "2024-03-01");
    fx.AddLot(bolt, room, 3, 3, 1, "2024-03-01");
    db.Exec("INSERT INTO ProduceFormula (FormulaName, GoodsID, AddDate, Remark) VALUES ('机架配方', ?, '2024-03-01', "
            "'焊接件')", {product});
    rack = db.Scalar("SELECT MAX(FormulaID) FROM ProduceFormula").toInt();
    db.Exec("INSERT INTO ProduceFormula (FormulaName, AddDate) VALUES ('备用配方', '2024-03-02')");
    spare = db.Scalar("SELECT MAX(FormulaID) FROM ProduceFormula").toInt();
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Percentage, IsPrint) VALUES (?, ?, 2.5, 40, 1)",
            {rack, steel});
    // IsPrint is left out, so this line stores NULL, which is the imported-line case the tests
    // check.
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Percentage) VALUES (?, ?, 4, 60)", {rack, bolt});
    boltLine = db.Scalar("SELECT MAX(DetailID) FROM ProduceFormulaDetail").toInt();
  }
  qint64 product = 0, steel = 0, bolt = 0;
  int rack = 0, spare = 0, boltLine = 0;
};

struct Scene {
  // Members are built in declaration order: folder, db and clock first. The comma expression signs
  // user 1 in before FormulaWorld fills the db, and InitAppPaths runs in the body, after the world
  // exists.
  Scene() : clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0))), world((TestDatabase::SignIn(1, 0), db)) {
    InitAppPaths(folder.Path());
  }
  TempFolder folder;
  TestDatabase db;
  FixedClock clock;
  TestIniFile ini;
  MessageRecorder messages;
  FormulaWorld world;
  // Declared last, this is destroyed first, so it drops the procedures a test registered before
  // the db goes.
  ShowRegistryScope registry;
};

QStringList Names(const ListWindow* list, const char* field = "FormulaName") {
  // Every row is fetched first, so the column read also covers rows the model has not loaded yet.
  list->Records()->FetchAll();
  return Column(*list->Records(), QString::fromLatin1(field));
}

// A picker stand-in handing back the goods (or nothing).
void PickerGives(qint64 goods, const QString& name) {
  // goods and name are captured by copy because the registered procedure runs later, after this
  // helper has returned.
  RegisterShowProcedure(SelectSingleGoodProcedure, [goods, name] {
    TSelectedGoods picked;
    picked.GoodsID = int(goods);
    picked.GoodsName = name;
    return picked;
  });
}

}  // namespace

TEST(ProduceFormulaWindow, OpensFromTheMainWindowMaximisedWithTheLinesOfTheCurrentFormula) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  FormulaWorld world(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  ShellHooks::StartForeWarnAlert = nullptr;
  f.RegisterEveryTarget();
  f.SignIn(1, 0, {34});
  EXPECT_TRUE(f.Main().MenuAction("N_ProduceFormula")->isEnabled());
  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_ProduceFormula");
  auto* window = FindMDIChild<TFm_ProduceFormula>(QString(), false);
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(Names(window->Formulas()), (QStringList{"机架配方", "备用配方"}));
  // 备用配方 has no product, so its product name is empty.
  EXPECT_EQ(Names(window->Formulas(), "GoodsName"), (QStringList{"机架", ""}));
  EXPECT_EQ(Names(window->Lines(), "GoodsName"), (QStringList{"钢板", "螺栓"}));
  EXPECT_EQ(Names(window->Lines(), "GoodsUnitName"), (QStringList{"块", "块"}));
  // The imported line without a print switch prints, and shows so.
  EXPECT_EQ(Names(window->Lines(), "IsPrint"), (QStringList{"1", "1"}));
  // The import waits for its procedure; the budget is there.
  EXPECT_TRUE(window->Formulas()->Command("TB_Budget")->isEnabled());
  KeepScreenshot(&f.Main(), "produce_formula_manager.png");

  // Moving to 备用配方 reloads the lines, and it has none.
  window->Formulas()->Grid()->SetCurrentRecord(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Names(window->Lines(), "GoodsName").isEmpty());
  // Opened again: the same window comes to the front.
  f.Main().RunCommand("N_ProduceFormula");
  EXPECT_EQ(FindMDIChild<TFm_ProduceFormula>(QString(), false), window);
}

TEST(ProduceFormulaWindow, SearchFindsByNameOrProductAndANoHitEmptiesTheLines) {
  Scene s;
  TFm_ProduceFormula window;
  // One search case: the word, the expected formula names, and the expected line names of the
  // current formula.
  struct Case {
    const char* word;
    QStringList formulas;
    QStringList lines;
  };
  // 机架 hits 机架配方 and shows its two lines, and 备用 hits only the line-less 备用配方. A lone quote hits
  // nothing and empties the lines. An empty word lists both formulas and shows 机架配方's lines again.
  for (const Case& c : {Case{"机架", {"机架配方"}, {"钢板", "螺栓"}}, Case{"备用", {"备用配方"}, {}},
                        Case{"'", {}, {}}, Case{"", {"机架配方", "备用配方"}, {"钢板", "螺栓"}}}) {
    // Names the failing word in the test output.
    SCOPED_TRACE(c.word);
    window.KeyEdit()->SetText(QString::fromUtf8(c.word));
    QTest::keyClick(window.KeyEdit(), Qt::Key_Return);  // Enter in the box searches
    EXPECT_EQ(Names(window.Formulas()), c.formulas);
    EXPECT_EQ(Names(window.Lines(), "GoodsName"), c.lines);
  }
}

TEST(ProduceFormulaWindow, HeaderDialogNeedsANameAndACancelledNewFormulaLeavesNoRow) {
  Scene s;
  TFm_ProduceFormula window;
  // The count is taken as a baseline, so the checks do not depend on the fixture's two rows.
  const qint64 before = s.db.Count("ProduceFormula");
  // No name: refused, nothing written; then cancelled.
  EXPECT_TRUE(WithModal<TFm_U_ProduceFormulaEdit>([&] { window.AddFormula(); }, [&](TFm_U_ProduceFormulaEdit& d) {
    // Save fails while the name is empty and shows one message. The handler then returns without
    // accepting, which cancels the dialog.
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(s.messages.Texts(), QStringList{"请输入配方名称!"});
  }));
  EXPECT_EQ(s.db.Count("ProduceFormula"), before);
  // A name and no product: stored today, listed with empty product columns, made current.
  EXPECT_TRUE(WithModal<TFm_U_ProduceFormulaEdit>([&] { window.AddFormula(); }, [&](TFm_U_ProduceFormulaEdit& d) {
    d.NameEdit()->SetText("新配方");
    KeepScreenshot(&d, "produce_formula_header_dialog.png");
    // BitBtn1 confirms the dialog, and the row is stored with AddDate taken from the fixed clock.
    d.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_EQ(s.db.Count("ProduceFormula"), before + 1);
  // 2024-03-05 is the fixed clock's date, not one of the fixture's dates.
  EXPECT_EQ(s.db.Scalar("SELECT AddDate FROM ProduceFormula WHERE FormulaName = '新配方'").toString(), "2024-03-05");
  EXPECT_EQ(window.Formulas()->Grid()->CurrentValue("FormulaName").toString(), "新配方");
  EXPECT_EQ(window.Formulas()->Grid()->CurrentValue("GoodsName").toString(), "");
  // Its product chosen later through the picker.
  PickerGives(s.world.product, "机架");
  EXPECT_TRUE(WithModal<TFm_U_ProduceFormulaEdit>([&] { window.EditFormula(); }, [&](TFm_U_ProduceFormulaEdit& d) {
    EXPECT_EQ(d.NameEdit()->Text(), "新配方");
    d.GoodsButton()->click();
    d.findChild<QPushButton*>("BitBtn1")->click();
  }));
  EXPECT_EQ(window.Formulas()->Grid()->CurrentValue("GoodsName").toString(), "机架");
}

TEST(ProduceFormulaWindow, LineDialogChecksGoodsAndQuantityAndWritesNewLinesPrinting) {
  Scene s;
  TFm_ProduceFormula window;
  // 备用配方 is made current and its lines are loaded; it has none.
  window.Formulas()->Locate(s.world.spare);
  window.LoadLines();
  // A goods made in the picker while the manager is open (its quick add).
  const qint64 made = StockFixture(s.db).AddGoods("新螺母");
  PickerGives(made, "新螺母");
  EXPECT_TRUE(WithModal<TFm_ProduceFormulaDetailEdit>([&] { window.AddLine(); }, [&](TFm_ProduceFormulaDetailEdit& d) {
    // A new line starts with its print box ticked.
    EXPECT_TRUE(d.PrintBox()->isChecked());
    // The first Save is refused for lacking goods. After the goods button, the cleared amount is
    // refused next. Both messages are checked after the dialog, in this order.
    EXPECT_FALSE(d.Save());
    d.GoodsButton()->click();
    d.AmountEdit()->clear();
    EXPECT_FALSE(d.Save());
    d.AmountEdit()->setText("1.5");
    d.PercentEdit()->setText("20");
    KeepScreenshot(&d, "produce_formula_line_dialog.png");
    EXPECT_TRUE(d.Save());
    // The dialog is closed by hand once Save has succeeded.
    d.accept();
  }));
  EXPECT_EQ(s.messages.Texts(), (QStringList{"请选择商品!", "请输入数量!"}));
  QSqlQuery line = s.db.Exec("SELECT GoodsID, Amount, Percentage, IsPrint FROM ProduceFormulaDetail WHERE FormulaID = ?",
                             {s.world.spare});
  ASSERT_TRUE(line.next());
  EXPECT_EQ(line.value(0).toLongLong(), made);
  EXPECT_DOUBLE_EQ(line.value(1).toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(line.value(2).toDouble(), 20);
  // A line added through the dialog stores IsPrint as 1, not NULL.
  EXPECT_EQ(line.value(3).toInt(), 1);
  EXPECT_EQ(Names(window.Lines(), "GoodsName"), QStringList{"新螺母"});

  // No formula current: 新增 opens nothing.
  window.KeyEdit()->SetText("无此配方");
  // A search without a hit leaves no formula current.
  window.Search();
  const qint64 lines = s.db.Count("ProduceFormulaDetail");
  window.AddLine();  // a dialog here would wait for an answer
  // No line was written.
  EXPECT_EQ(s.db.Count("ProduceFormulaDetail"), lines);
}

TEST(ProduceFormulaWindow, AnImportedLineShowsTickedAndAnUnchangedSaveKeepsItPrinting) {
  Scene s;
  TFm_ProduceFormula window;
  // The bolt line belongs to the current formula 机架配方, so Locate finds it in the loaded lines.
  ASSERT_TRUE(window.Lines()->Locate(s.world.boltLine));
  EXPECT_TRUE(WithModal<TFm_ProduceFormulaDetailEdit>([&] { window.EditLine(); }, [&](TFm_ProduceFormulaDetailEdit& d) {
    // The NULL print switch shows as ticked.
    EXPECT_TRUE(d.PrintBox()->isChecked());
    d.AmountEdit()->setText("5");
    EXPECT_TRUE(d.Save());
  }));
  // Saving with the box untouched keeps the NULL in the database and changes only the amount to 5.
  EXPECT_TRUE(s.db.Scalar("SELECT IsPrint FROM ProduceFormulaDetail WHERE DetailID = ?", {s.world.boltLine}).isNull());
  EXPECT_EQ(s.db.Scalar("SELECT Amount FROM ProduceFormulaDetail WHERE DetailID = ?", {s.world.boltLine}).toDouble(), 5);
  // Unticked by the user: it stops printing.
  EXPECT_TRUE(WithModal<TFm_ProduceFormulaDetailEdit>([&] { window.EditLine(); }, [&](TFm_ProduceFormulaDetailEdit& d) {
    d.PrintBox()->setChecked(false);
    EXPECT_TRUE(d.Save());
  }));
  // The unticked box is written as 0.
  EXPECT_EQ(s.db.Scalar("SELECT IsPrint FROM ProduceFormulaDetail WHERE DetailID = ?", {s.world.boltLine}).toInt(), 0);
}

TEST(ProduceFormulaWindow, DeletingAFormulaAfterTheQuestionDeletesItsLines) {
  Scene s;
  TFm_ProduceFormula window;
  // The first delete question is answered No.
  s.messages.QueueAnswer(MsgAnswer::No);
  window.DeleteFormula();
  // After No, nothing is deleted.
  EXPECT_EQ(s.db.Count("ProduceFormula"), 2);
  // No answer is queued for the second question, and it deletes 机架配方, the current formula.
  window.DeleteFormula();
  EXPECT_EQ(s.messages.Texts(), (QStringList{"您确信要删除此记录吗", "您确信要删除此记录吗"}));
  EXPECT_EQ(s.db.Count("ProduceFormula"), 1);
  // Its two lines go with it. 备用配方 had none, so the table ends empty.
  EXPECT_EQ(s.db.Count("ProduceFormulaDetail"), 0);
  EXPECT_EQ(Names(window.Formulas()), QStringList{"备用配方"});
  EXPECT_TRUE(Names(window.Lines(), "GoodsName").isEmpty());
}

TEST(ProduceFormulaWindow, ExportOfAllFormulasReadsBackOneRowPerLineAndOneForAnEmptyFormula) {
  Scene s;
  // A third line: three lines and a formula without any give four rows.
  s.db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount) VALUES (?, ?, 1)", {s.world.rack, s.world.product});
  TFm_ProduceFormula window;
  const QString file = s.folder.File("formulas.xlsx");
  QString proposed;
  // The wizard is modal, so the handler is set before ExportAll. It records the proposed file name
  // before replacing it.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    proposed = wizard->ProposedFileName();
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  window.ExportAll();
  EXPECT_TRUE(proposed.startsWith("配方明细")) << proposed.toStdString();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 5);  // the captions and four rows
  QStringList header, names, materials;
  for (int c = 0; c < book.rows[0].size(); ++c) header << book.Text(0, c);
  for (int r = 1; r < book.rows.size(); ++r) {
    names << book.Text(r, 0);
    materials << book.Text(r, 3);
  }
  EXPECT_EQ(header, (QStringList{"配方名称", "生产商品名称", "生产商品编码", "原材料名称", "原材料编码", "原材料规格",
                                 "原材料型号", "原材料单位", "原材料数量", "原材料百分比", "备注"}));
  // One row per line of 机架配方 (three) and one for 备用配方, whose material columns are blank.
  EXPECT_EQ(names, (QStringList{"机架配方", "机架配方", "机架配方", "备用配方"}));
  EXPECT_EQ(materials, (QStringList{"钢板", "螺栓", "机架", ""}));
  // Column 1 is the product name of the formula.
  EXPECT_EQ(book.Text(1, 1), "机架");
}

TEST(ProduceFormulaWindow, ImportRunsOnTheCurrentFormulaOnceRegisteredAndReloadsTheLines) {
  Scene s;
  TFm_ProduceFormula window;
  // Disabled while no import procedure is registered.
  EXPECT_FALSE(window.Lines()->Command("TB_Import")->isEnabled());
  QString importedFile;
  int importedFormula = -1;
  RegisterShowProcedure(ImportFormulaProc, [&](const QString& fileName, int formulaId) {
    importedFile = fileName;
    importedFormula = formulaId;
    s.db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount) VALUES (?, ?, 7)", {formulaId, s.world.product});
  });
  // Lets the command's enabled state catch up with the registration.
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.Lines()->Command("TB_Import")->isEnabled());
  FileChooserRecorder files;
  // The queued answer stands in for the file dialog.
  files.QueueAnswer(s.folder.File("lines.xlsx"));
  window.Lines()->Command("TB_Import")->trigger();
  EXPECT_EQ(importedFile, s.folder.File("lines.xlsx"));
  // The import runs on the current formula, 机架配方.
  EXPECT_EQ(importedFormula, s.world.rack);
  // The lines reload after the import and show the added 机架.
  EXPECT_EQ(Names(window.Lines(), "GoodsName"), (QStringList{"钢板", "螺栓", "机架"}));
}

TEST(GoodsRequireBudgetWindow, ComputesOnlyOnTheButtonAndRefusesAnEmptyQuantity) {
  SetupApplicationLook();
  Scene s;
  // The formula, product id, name and code are handed to the window directly.
  TFm_GoodsRequireBudget budget(s.world.rack, int(s.world.product), "机架", "M-1");
  budget.show();
  EXPECT_EQ(budget.GoodsLabel()->text(), "计划生产商品：机架");
  EXPECT_EQ(budget.QuantityEdit()->text(), "1");
  // Opening with the default quantity 1 computes nothing yet.
  EXPECT_EQ(budget.Result()->rowCount(), 0);
  budget.QuantityEdit()->clear();
  budget.findChild<QPushButton*>("Btn_Calc")->click();
  // An empty quantity gives one message and still no rows.
  EXPECT_EQ(s.messages.Texts(), QStringList{"请输入计划生产数量!"});
  EXPECT_EQ(budget.Result()->rowCount(), 0);
  budget.QuantityEdit()->setText("4");
  budget.findChild<QPushButton*>("Btn_Calc")->click();
  ASSERT_EQ(budget.Result()->rowCount(), 2);
  EXPECT_EQ(Column(*budget.Result(), "SourceGoodsName"), (QStringList{"钢板", "螺栓"}));
  // Quantity 4: 钢板 needs 2.5 × 4 = 10 and 螺栓 needs 4 × 4 = 16.
  EXPECT_EQ(Column(*budget.Result(), "SourceAmount"), (QStringList{"10", "16"}));
  EXPECT_EQ(Column(*budget.Result(), "StockAmount"), (QStringList{"10", "3"}));
  // Stock minus need: 10 - 10 = 0 and 3 - 16 = -13.
  EXPECT_EQ(Column(*budget.Result(), "SourceRetainAmount"), (QStringList{"0", "-13"}));
  // Both show 否, so a remainder of exactly 0 still gives 否.
  EXPECT_EQ(Column(*budget.Result(), "IsProduce"), (QStringList{"否", "否"}));
  budget.QuantityEdit()->setText("2");
  budget.findChild<QPushButton*>("Btn_Calc")->click();
  // Quantity 2: 钢板 needs 5 of its 10 and gives 是, while 螺栓 needs 8 of its 3 and stays 否.
  EXPECT_EQ(Column(*budget.Result(), "IsProduce"), (QStringList{"是", "否"}));
  budget.resize(1100, 420);
  QCoreApplication::processEvents();
  KeepScreenshot(&budget, "goods_require_budget.png");
}

TEST(GoodsRequireBudgetWindow, OpensFromTheManagerForTheCurrentFormula) {
  Scene s;
  RegisterShowProcedure(GoodsRequireBudgetProc,
                        [](int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode) {
                          ShowGoodsRequireBudget(formulaId, goodsId, goodsName, goodsCode);
                        });
  TFm_ProduceFormula window;
  // TB_Budget on the current formula, 机架配方, opens the window for its product 机架. WithModal returns
  // whether the modal showed.
  bool opened = WithModal<TFm_GoodsRequireBudget>([&] { window.Formulas()->Command("TB_Budget")->trigger(); },
                                                  [](TFm_GoodsRequireBudget& budget) {
                                                    EXPECT_EQ(budget.GoodsLabel()->text(), "计划生产商品：机架");
                                                  });
  EXPECT_TRUE(opened);
}
