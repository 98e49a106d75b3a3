// Every window that shows goods in a list or a line grid takes the goods' columns from their one
// table: with the goods fields renamed by the user, each shows the user's captions where the
// column is the goods field (a formula's product keeps the window's); the lists that export take
// their grid and their export from one table.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <functional>
#include <memory>

#include "core/bills/BillEditor.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/Members.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/stock/ProduceFormula.h"
#include "core/stock/StockForeWarn.h"
#include "core/stock/StockViews.h"
#include "gui/bills/BillLists.h"
#include "gui/bills/DepostingBill.h"
#include "gui/bills/FormulaList.h"
#include "gui/bills/SaleSelGoods.h"
#include "gui/bills/SelectGoods.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/MergeGoods.h"
#include "gui/masterdata/ScoreWindows.h"
#include "gui/stock/GoodsMove.h"
#include "gui/stock/GoodsRequireBudget.h"
#include "gui/stock/GoodsStock.h"
#include "gui/stock/ProduceFormula.h"
#include "gui/stock/SelectSingleGood.h"
#include "gui/stock/StockCheck.h"
#include "gui/stock/StockForeWarn.h"
#include "gui/stock/StockInit.h"
#include "gui/stock/StockPlan.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// A goods in a room with a lot and an initial-stock record, a customer, a formula of it.
struct Scene {
  TestDatabase db;
  // Row ids filled in by the constructor; they stay 0 until then.
  qint64 goods = 0, other = 0, room = 0, formula = 0;

  Scene() {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个')");
    room = fx.AddRoom("一号库");
    goods = fx.AddGoods("螺丝");
    other = fx.AddGoods("螺母");
    // The UPDATE has no WHERE, so both goods get the same unit, spec, model and code LS01.
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, Spec = 'M6', Model = 'A', GoodCode = 'LS01'");
    fx.SetLimits(goods, 50, 100);
    fx.AddLot(goods, room, 10, 10, 1.5, "2024-03-01");
    fx.AddStockRow(goods, room, 10, 1.5);
    fx.AddInitialStock(goods, room, 10, 1.5, "2024-03-01");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '甲', 2, 1)");
    db.Exec("INSERT INTO ProduceFormula (FormulaName, GoodsID, AddDate) VALUES ('配方', ?, '2024-03-01')", {goods});
    // The insert does not return the new id, so the highest FormulaID is read back, which is the
    // formula just added.
    formula = db.Scalar("SELECT max(FormulaID) FROM ProduceFormula").toLongLong();
    // The formula's only detail line uses the other goods as a component with amount 2.
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, IsPrint) VALUES (?, ?, 2, 1)", {formula, other});
  }
};

// The name labels the SCOPED_TRACE and is also the key looked up in the test's table of windows
// that keep their own captions.
struct WindowCase {
  const char* name;
  std::function<QWidget*(Scene&)> make;
};

std::vector<WindowCase> EveryGoodsWindow() {
  // The bill editors are static because the selection windows hold references to them; each one is
  // deleted and replaced whenever its case builds a new window.
  static TBillEditor* stockBill = nullptr;
  static TBillEditor* saleBill = nullptr;
  // Wrapping each lambda in std::function gives every entry of the braced list the same type.
  const auto w = [](auto make) { return std::function<QWidget*(Scene&)>(make); };
  return {
      {"商品管理", w([](Scene&) { return new TFm_GoodsManage; })},
      {"合并商品", w([](Scene& s) { return new TFm_MergeGoods(int(s.goods), int(s.other)); })},
      {"入库单列表", w([](Scene&) { return new TFm_Depositing; })},
      {"出库单列表", w([](Scene&) { return new TFm_ShipmentManage; })},
      {"入库单", w([](Scene&) { return new TFm_DepostingBill(sbkPurchase, 0); })},
      {"出库单", w([](Scene&) { return new TFm_ShipmentBill(shkSale, 0); })},
      {"入库选择商品", w([](Scene& s) {
         delete stockBill;
         stockBill = new TBillEditor(StockSide(), s.db.Module()->Bills());
         stockBill->StartNew(sbkPurchase);
         return new TFm_SelectGoods(*stockBill);
       })},
      {"出库选择商品", w([](Scene& s) {
         delete saleBill;
         saleBill = new TBillEditor(ShipmentSide(), s.db.Module()->Bills());
         saleBill->StartNew(shkSale);
         return new TFm_SaleSelGoods(*saleBill);
       })},
      {"配方选择", w([](Scene&) { return new TFm_FormulaList(*saleBill); })},
      {"选择商品", w([](Scene&) { return new TFm_SelectSingelGood; })},
      {"库存汇总", w([](Scene&) { return new TFm_GoodsStock; })},
      {"库存明细", w([](Scene&) { return new TFm_GoodsStockDetail; })},
      {"期初库存", w([](Scene&) { return new TFM_StockInit; })},
      {"库存盘点", w([](Scene&) { return new TFm_StockCheck; })},
      {"盘点单", w([](Scene&) { return new TFm_StockCheckBill(0); })},
      {"仓库调拨", w([](Scene&) { return new TFm_GoodsMove; })},
      {"调拨单", w([](Scene&) { return new TFm_GoodsMoveBill(0); })},
      {"生产配方", w([](Scene&) { return new TFm_ProduceFormula; })},
      {"物料需求预算", w([](Scene& s) { return new TFm_GoodsRequireBudget(int(s.formula), int(s.goods), "螺丝", "LS01"); })},
      {"库存预警", w([](Scene&) { return new TFm_StockForeWarn; })},
      {"采购计划", w([](Scene&) { return new TFm_StockPlan(ReadForeWarnGoods(MainConnectionName)); })},
      {"客户采购详细", w([](Scene&) { return new TFm_CustomerDetail(1); })},
  };
}

// The captions the export wizard offers when the window's export command runs.
QStringList ExportedCaptions(QWidget* window, const char* command) {
  QStringList captions;
  QAction* action = window->findChild<QAction*>(QLatin1String(command));
  QPushButton* button = window->findChild<QPushButton*>(QLatin1String(command));
  // If the window has neither an action nor a button with that name, the test fails and no
  // captions are returned.
  if (!action && !button) {
    ADD_FAILURE() << "no command " << command;
    return captions;
  }
  // The callback copies the captions from the wizard's list and then rejects whichever dialog
  // opened, so the triggered command returns; a dialog that is not the wizard leaves the list
  // empty.
  WhenModalShown([&](QWidget* modal) {
    if (auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal))
      if (auto* list = wizard->findChild<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) captions << list->item(i)->text();
    if (auto* box = qobject_cast<QDialog*>(modal)) box->reject();
  });
  // An action with that name is used in preference to a button.
  action ? action->trigger() : button->click();
  return captions;
}

// Renames every goods field the user may rename: its default caption and a mark.
void RenameGoodsFields(const TestDatabase& db, const QString& mark) {
  // Each renamable field's column is set to its default caption plus the mark, so with "*" the
  // expected caption is the default followed by "*".
  for (const auto& [field, caption] : TGoodFieldCaptions::Defaults())
    db.Exec("UPDATE GoodFieldCustom SET " + field + " = ?", {caption + mark});
  // Reopening makes the module read the new captions before any window is built from them.
  DM_Main->ReopenGoodFieldCustom();
}

}  // namespace

TEST(GoodsColumns, EveryWindowShowsTheUsersNamesOfTheGoodsFields) {
  Scene scene;
  RenameGoodsFields(scene.db, QStringLiteral("*"));
  // The windows whose goods columns name something else keep their captions.
  const QHash<QString, QString> own{{QStringLiteral("配方选择"), QStringLiteral("生产商品")},
                                    {QStringLiteral("生产配方"), QStringLiteral("生产商品")},
                                    {QStringLiteral("物料需求预算"), QStringLiteral("商品名称")}};
  for (const WindowCase& c : EveryGoodsWindow()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> window(c.make(scene));
    window->show();
    // Processing events lets the work done when a window shows run before its grids are read.
    QCoreApplication::processEvents();
    int renamed = 0;
    QStringList kept;
    for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
      if (!grid->isVisible()) continue;  // a page not shown yet is set up when it shows
      // A column whose records name the goods field otherwise (the plan's GoodsSpec) counts as it.
      for (const GridColumn* column : grid->Columns()) {
        const QString standard = TGoodFieldCaptions::DefaultCaption(column->CaptionField());
        // An empty default caption means the column is not a renamable goods field, so it is
        // skipped.
        if (standard.isEmpty()) continue;
        // Columns with their own caption are collected in kept instead of being counted as
        // renamed.
        if (column->OwnCaption()) {
          kept << column->Caption();
        } else {
          EXPECT_EQ(column->Caption(), standard + "*") << column->FieldName().toStdString();
          ++renamed;
        }
      }
    }
    // Windows listed in own must keep their particular caption; every other window must rename at
    // least two columns and keep no caption of its own.
    if (own.contains(c.name)) {
      EXPECT_TRUE(kept.contains(own.value(c.name))) << kept.join(',').toStdString();
    } else {
      EXPECT_GE(renamed, 2);  // at least the name and the code
      EXPECT_TRUE(kept.isEmpty()) << kept.join(',').toStdString();
    }
  }
}

TEST(GoodsColumns, TheListsThatExportShowAndExportOneTable) {
  Scene scene;
  RenameGoodsFields(scene.db, QStringLiteral("*"));
  const struct {
    const char* name;
    const char* command;
    const ReportColumns* table;
    std::function<QWidget*(Scene&)> make;
  } lists[] = {
      {"商品管理", "TB_Export", &GoodsListColumns(), [](Scene&) { return new TFm_GoodsManage; }},
      {"库存汇总", "TB_Export", &GoodsStockColumns(), [](Scene&) { return new TFm_GoodsStock; }},
      {"库存明细", "TB_Export", &StockLotsColumns(), [](Scene&) { return new TFm_GoodsStockDetail; }},
      {"采购计划", "TB_Export", &StockPlanColumns(),
       [](Scene&) { return new TFm_StockPlan(ReadForeWarnGoods(MainConnectionName)); }},
      {"物料需求预算", "TB_Export", &BudgetColumns(),
       [](Scene& s) { return new TFm_GoodsRequireBudget(int(s.formula), int(s.goods), "螺丝", "LS01"); }},
      {"客户采购详细", "Btn_Export", &PurchaseLineColumns(), [](Scene&) { return new TFm_CustomerDetail(1); }},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<QWidget> window(l.make(scene));
    // The list grid is found by its object name, so each of these windows must use that name.
    const DataGrid* grid = window->findChild<DataGrid*>(QStringLiteral("dxDBGrid1"));
    ASSERT_NE(grid, nullptr);
    // The table decides the grid's column count and order, and each column's caption, width,
    // visibility and number kind.
    const QVector<ReportColumn> expected = l.table->GridColumns();
    ASSERT_EQ(grid->Columns().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
      const GridColumn* column = grid->Columns()[i];
      SCOPED_TRACE(expected[i].field.toStdString());
      EXPECT_EQ(column->FieldName(), expected[i].field);
      EXPECT_EQ(column->Caption(), expected[i].caption);
      EXPECT_EQ(column->Width(), expected[i].width);
      EXPECT_EQ(column->Visible(), !expected[i].hidden);
      EXPECT_EQ(column->Kind() == GridColumnKind::Number, expected[i].number);
    }
    QStringList captions;
    // ExportColumns yields field and caption pairs, and only the captions are compared with what
    // the wizard lists.
    for (const auto& [field, caption] : l.table->ExportColumns()) captions << caption;
    // The export's captions are the table's, not the user's names of the goods fields.
    EXPECT_EQ(ExportedCaptions(window.get(), l.command), captions);
  }
}
