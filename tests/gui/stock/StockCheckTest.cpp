// The count list, editor and lot picker on a small stock: opening from the main window, the editor's
// refusals, picking lots (the lots already named are left out), the first save and the stored line
// edits, applying from the editor and from the list, and the print.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "gui/stock/StockCheck.h"
#include "core/reports/StockDocumentPrint.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/gui/GuiTestSupport.h"


namespace {

// Lot DetailIDs from AddReceivedLot. The picker handler and the StockCheckDetail queries match
// lines by these ids.
struct CountData {
  qint64 roomA = 0, roomB = 0;
  qint64 paintLot = 0, brushLot = 0, roomBLot = 0;
};

CountData FillStock(const TestDatabase& db) {
  StockFixture fx(db);
  CountData data;
  data.roomA = fx.AddRoom("一号库");
  data.roomB = fx.AddRoom("二号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '桶')");
  const qint64 paint = fx.AddGoods("白色油漆");
  // The apostrophe in this name is checked intact in the picker, the list and the print.
  const qint64 brush = fx.AddGoods("O'Neil 刷子");
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, Spec = '5L', GoodCode = 'YQ-' || GoodsID");
  // The price 8.333 makes line balances non-round: (2 - 2.5) × 8.333 = -4.1665, kept as -4.17
  // where rounded.
  data.paintLot = fx.AddReceivedLot(paint, data.roomA, 2.5, 8.333, "2024-03-01");
  data.brushLot = fx.AddReceivedLot(brush, data.roomA, 10, 2, "2024-03-02");
  // A second 白色油漆 lot, in room B, which only the all-rooms choice offers.
  data.roomBLot = fx.AddReceivedLot(paint, data.roomB, 4, 8, "2024-03-02");
  db.Module()->StockEngine()->EnsureGoodsStockRows(paint);
  db.Module()->StockEngine()->EnsureGoodsStockRows(brush);
  // The stock rows of both goods are made and recalculated after the lots exist.
  db.Module()->StockEngine()->RecalcAllStock();
  return data;
}

void ChooseRoom(TFm_StockCheckBill& bill, qint64 room) {
  TKtComboBox* box = bill.StorageBox();
  // Selects the entry whose data equals the room; with no match the box stays as it is. The tests
  // pass -99 for the entry whose picker lists every room.
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->ItemData(i).toLongLong() == room) box->SetItemIndex(i);
}

// "选择(&S)" with the lots ticked whose DetailID is listed.
void PickLots(TFm_StockCheckBill& bill, const QVector<qint64>& lots, QStringList* listed = nullptr) {
  // The picker is modal, so this handler is set before Btn_Select. It ticks IsSel on the lots
  // whose DetailID is asked for, collects every offered name when a list is given, and confirms
  // with BitBtn1.
  WhenModalShown([&](QWidget* modal) {
    auto* picker = qobject_cast<TFm_SelectStockRecord*>(modal);
    ASSERT_NE(picker, nullptr);
    MemoryGridModel* model = picker->Lots();
    for (int row = 0; row < model->rowCount(); ++row) {
      if (listed) listed->append(model->Value(row, "GoodsName").toString());
      if (lots.contains(model->Value(row, "DetailID").toLongLong()))
        model->setData(model->index(row, model->FieldIndex("IsSel")), 1);
    }
    picker->findChild<QPushButton*>("BitBtn1")->click();
  });
  bill.findChild<QPushButton*>("Btn_Select")->click();
}

void SetCounted(TFm_StockCheckBill& bill, int row, double counted) {
  MemoryGridModel* lines = bill.Lines();
  // Edits through the model as the grid does. For a saved count this writes the line at once, as
  // the editor test shows.
  ASSERT_TRUE(lines->setData(lines->index(row, lines->FieldIndex("CheckAmount")), counted));
}

struct EditorFixture {
  TempFolder folder;
  TestDatabase db;
  MessageRecorder messages;
  CountData data;
  // Paths come first, and the user signs in before the stock is filled.
  EditorFixture() {
    InitAppPaths(folder.Path());
    TestDatabase::SignIn(1, 0);
    data = FillStock(db);
  }
};

}  // namespace

TEST(StockCheckWindow, OpensFromTheMainWindowWithAppliedCountsInGreen) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  const CountData data = FillStock(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  ShellHooks::StartForeWarnAlert = nullptr;
  f.RegisterEveryTarget();
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("N_StockCheck")->isEnabled());

  // One count applied, one saved.
  TStockDocuments docs(*f.Db().Module()->StockEngine());
  // Two counts on room A with the paint and brush lots, each with its first line counted 2 against
  // 2.5.
  for (const char* title : {"三月盘点", "四月盘点"}) {
    TFm_StockCheckBill bill(0);
    bill.TitleEdit()->setText(QString::fromUtf8(title));
    ChooseRoom(bill, data.roomA);
    PickLots(bill, {data.paintLot, data.brushLot});
    SetCounted(bill, 0, 2);
    ASSERT_TRUE(bill.SaveBill(false));
  }
  // Applying count 1 marks 三月盘点 applied, while 四月盘点 stays only saved.
  ASSERT_NO_THROW(docs.ApplyStockCheck(1));

  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_StockCheck");
  auto* window = FindMDIChild<TFm_StockCheck>(QString(), false);
  ASSERT_NE(window, nullptr);
  window->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*window->List()->Model(), "Title"), (QStringList{"三月盘点", "四月盘点"}));
  // The lines shown are those of the current first count.
  EXPECT_EQ(Column(*window->LinesList()->Model(), "GoodsName"), (QStringList{"白色油漆", "O'Neil 刷子"}));
  EXPECT_FALSE(window->List()->Command("TB_Update")->isEnabled()) << "applied";
  EXPECT_FALSE(window->List()->Command("TB_Delete")->isEnabled());
  // The applied row gets the dark green text colour (0, 102, 0).
  const GridRowColors applied = window->List()->Grid()->RowColors()(*window->List()->Model(), 0);
  EXPECT_EQ(applied.text, QColor(0, 102, 0));
  window->List()->Grid()->SetCurrentRecord(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->List()->Command("TB_Update")->isEnabled());
  // Row 1 is the unapplied 四月盘点, so 更新库存 is enabled. Its first line's balance, (2 - 2.5) × 8.333,
  // is compared here unrounded.
  EXPECT_EQ(window->LinesList()->Model()->Value(0, "Balance").toDouble(), -0.5 * 8.333);
  KeepScreenshot(&f.Main(), "stock-check-list.png");

  // "更新库存" on the second count asks first.
  MessageRecorder messages;
  // No answer is queued for the confirmation, and the count is applied: IsUpdate becomes 1 and the
  // command is disabled again.
  window->List()->Command("TB_Update")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(messages.Texts(MsgKind::Confirmation), QStringList{"您确信要更新库存吗?数据更新后将不能再修改"});
  EXPECT_EQ(f.Db().Scalar("SELECT IsUpdate FROM StockCheck WHERE CheckID = 2").toInt(), 1);
  EXPECT_FALSE(window->List()->Command("TB_Update")->isEnabled());
  f.Main().hide();
}

TEST(StockCheckWindow, TheEditorRefusesWithoutTitleRoomOrLines) {
  EditorFixture f;
  TFm_StockCheckBill bill(0);
  // A new editor starts in add mode with a generated code beginning PD-.
  EXPECT_TRUE(bill.IsAddMode());
  EXPECT_TRUE(bill.Header().Value("CheckCode").toString().startsWith("PD-"));

  struct Case {
    const char* what;
    std::function<void()> act;
    const char* message;
  };
  // The refusals come in this order: title on save, room on select, then lines on save once a
  // title is set.
  const std::vector<Case> cases = {
      {"no title", [&] { bill.findChild<QPushButton*>("Btn_Save")->click(); }, "请输入盘点标题"},
      {"no room", [&] { bill.findChild<QPushButton*>("Btn_Select")->click(); }, "请先选择盘点仓库!"},
      {"no lines",
       [&] {
         bill.TitleEdit()->setText("盘点");
         bill.findChild<QPushButton*>("Btn_Save")->click();
       },
       "请选择要盘点的商品"},
  };
  for (const Case& c : cases) {
    // Cleared per case, so each case expects exactly its own message.
    f.messages.Clear();
    c.act();
    EXPECT_EQ(f.messages.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
  }
  // No refusal wrote a header.
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM StockCheck").toInt(), 0);
}

TEST(StockCheckWindow, PickingSavingAndApplyingFromTheEditor) {
  EditorFixture f;
  TFm_StockCheckBill bill(0);
  bill.resize(1000, 560);
  bill.show();
  bill.TitleEdit()->setText("三月盘点");
  // -99 chooses every room.
  ChooseRoom(bill, -99);
  QStringList listed;
  PickLots(bill, {f.data.paintLot}, &listed);
  // Three lots over both rooms.
  EXPECT_EQ(listed.size(), 3) << "every room for 多个仓库";
  listed.clear();
  PickLots(bill, {f.data.roomBLot}, &listed);
  // The second pick leaves out the room A paint lot already on the bill, and offers 刷子 and the
  // room B lot.
  EXPECT_EQ(listed, (QStringList{"O'Neil 刷子", "白色油漆"})) << "the lot already named is left out";
  ASSERT_EQ(bill.Lines()->rowCount(), 2);
  SetCounted(bill, 0, 2);
  // Row 0 is the paint lot: (2 - 2.5) × 8.333 rounds to -4.17.
  EXPECT_EQ(bill.Lines()->Value(0, "Balance").toDouble(), RoundCurrency(-0.5 * 8.333));
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM StockCheckDetail").toInt(), 0) << "in memory until saved";

  f.messages.Clear();
  bill.findChild<QPushButton*>("Btn_Save")->click();
  EXPECT_EQ(f.messages.Texts(), QStringList{"保存成功"});
  EXPECT_FALSE(bill.IsAddMode());
  // Row 1 still counts its stock of 4, so the header balance is only row 0's -4.17.
  EXPECT_EQ(f.db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -4.17);
  // Stored now: a line edit is written at once.
  SetCounted(bill, 1, 3.5);
  // A saved line's DetailID equals its lot's, so the query finds the room B line written at once.
  EXPECT_EQ(f.db.Scalar("SELECT CheckAmount FROM StockCheckDetail WHERE DetailID = ?", {f.data.roomBLot}).toDouble(), 3.5);
  KeepScreenshot(&bill, "stock-check-editor.png");

  f.messages.Clear();
  bill.findChild<QPushButton*>("Btn_Update")->click();
  EXPECT_EQ(f.messages.Texts(), QStringList{"更新成功!"});
  // Applying sets each lot to its counted amount, 2 and 3.5.
  EXPECT_EQ(f.db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {f.data.paintLot}).toDouble(), 2);
  EXPECT_EQ(f.db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {f.data.roomBLot}).toDouble(),
            3.5);
  // Row 1 adds (3.5 - 4) × 8 = -4 to the balance: -4.17 - 4 = -8.17.
  EXPECT_EQ(f.db.Scalar("SELECT Balance FROM StockCheck").toDouble(), RoundCurrency(-4.17 - 0.5 * 8));
  // Once applied, the editor is read-only but can still print.
  EXPECT_FALSE(bill.Editable());
  EXPECT_FALSE(bill.findChild<QPushButton*>("Btn_Select")->isEnabled());
  EXPECT_TRUE(bill.findChild<QPushButton*>("Btn_Print")->isEnabled());
  EXPECT_FALSE(bill.Grid()->Column("CheckAmount")->Editable());
}

// The gain or loss shown under the header follows every change of the lines, a deleted line too.
TEST(StockCheckWindow, TheBalanceFollowsADeletedLine) {
  EditorFixture f;
  TFm_StockCheckBill bill(0);
  bill.TitleEdit()->setText("三月盘点");
  ChooseRoom(bill, -99);
  PickLots(bill, {f.data.paintLot, f.data.roomBLot});
  SetCounted(bill, 0, 2);
  SetCounted(bill, 1, 3.5);
  // -4.17 + (3.5 - 4) × 8 = -8.17 before saving.
  EXPECT_EQ(bill.Binder().Text("Balance").toDouble(), RoundCurrency(-4.17 - 0.5 * 8));
  ASSERT_TRUE(bill.SaveBill(false));
  // Row 1 is the room B line.
  bill.Grid()->SetCurrentRecord(1);

  bill.findChild<QPushButton*>("Btn_Delete")->click();

  // Deleting a saved line removes it at once. The balance drops back to row 0's -4.17, in the
  // header and in the database alike.
  EXPECT_EQ(bill.Lines()->rowCount(), 1);
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM StockCheckDetail").toInt(), 1);
  EXPECT_EQ(bill.Binder().Text("Balance").toDouble(), -4.17);
  // Closed without another save, the list shows the same.
  EXPECT_EQ(f.db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -4.17);
}

// A stored count applied meanwhile from the list refuses a line edit; the cell shows the line again.
TEST(StockCheckWindow, ARefusedLineEditPutsTheLineBack) {
  EditorFixture f;
  TFm_StockCheckBill bill(0);
  bill.TitleEdit()->setText("三月盘点");
  ChooseRoom(bill, f.data.roomA);
  PickLots(bill, {f.data.paintLot});
  // Saved with the count left at the stock of 2.5, so the balance is 0. The count is then applied
  // through StockDocuments, not through the editor.
  ASSERT_TRUE(bill.SaveBill(false));
  f.db.Module()->StockDocuments()->ApplyStockCheck(bill.Header().Key());
  f.messages.Clear();

  // The edit is refused with one error, and the model and the stored line both keep 2.5 with
  // balance 0.
  SetCounted(bill, 0, 1);

  EXPECT_EQ(f.messages.Texts(MsgKind::Error), QStringList{"该盘点单已经更新库存,不能再修改!"});
  EXPECT_EQ(bill.Lines()->Value(0, "CheckAmount").toDouble(), 2.5);
  EXPECT_EQ(bill.Lines()->Value(0, "Balance").toDouble(), 0);
  EXPECT_EQ(f.db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 2.5);
}

// "保存(&O)" and "更新到库存(&U)" reached by their shortcut leave the focus in a cell being edited: the
// number typed there is stored and counted, not lost.
TEST(StockCheckWindow, ANumberTypedInACellIsTakenOverBySaveAndApply) {
  // Each button gets a fresh fixture and editor.
  for (const char* button : {"Btn_Save", "Btn_Update"}) {
    SCOPED_TRACE(button);
    EditorFixture f;
    TFm_StockCheckBill bill(0);
    bill.resize(1000, 560);
    bill.show();
    bill.TitleEdit()->setText("三月盘点");
    ChooseRoom(bill, f.data.roomA);
    PickLots(bill, {f.data.paintLot});
    // Saved first, so the typed number goes through the saved-line path.
    ASSERT_TRUE(bill.SaveBill(false));
    bill.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bill));
    QTreeView* view = bill.Grid()->View();
    int column = -1;
    // The column is found by its caption, 盘点数量.
    for (int c = 0; c < view->model()->columnCount(); ++c)
      if (view->model()->headerData(c, Qt::Horizontal).toString() == "盘点数量") column = c;
    const QModelIndex cell = view->model()->index(0, column);
    view->setCurrentIndex(cell);
    // Opens the cell editor and gives it the focus, where a user typing would leave it.
    view->edit(cell);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->selectAll();
    // Replaces 2.5 with 1 in the open editor without committing it.
    QTest::keyClicks(editor, "1");

    bill.findChild<QPushButton*>(button)->click();  // as its shortcut: the focus stays

    EXPECT_EQ(f.db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 1);
    // (1 - 2.5) × 8.333 = -12.4995, rounded to -12.5, both stored and shown.
    EXPECT_EQ(f.db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -12.5);
    EXPECT_EQ(bill.Binder().Text("Balance").toDouble(), -12.5);
    if (QString(button) == "Btn_Update") {
      // Applying also sets the lot to the typed 1.
      EXPECT_EQ(f.db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {f.data.paintLot}).toDouble(), 1);
    }
  }
}

TEST(StockCheckWindow, ThePrintShowsTheHeaderLinesAndSums) {
  EditorFixture f;
  TFm_StockCheckBill bill(0);
  bill.TitleEdit()->setText("三月盘点");
  ChooseRoom(bill, f.data.roomA);
  PickLots(bill, {f.data.paintLot, f.data.brushLot});
  SetCounted(bill, 0, 2);
  ASSERT_TRUE(bill.SaveBill(false));
  // A global shown on the print, cleared at the end of the test.
  CompanyShortName = "测试公司";

  ShowRegistryScope registry;
  // Btn_Print goes through this procedure, here wired to PrintStockCheck itself.
  RegisterShowProcedure(PrintStockCheckProcedure, [](int checkId) { PrintStockCheck(checkId); });
  // PrintCatcher writes to a PDF in the temp folder and counts the prints.
  PrintCatcher printed(f.folder.Path() + "/count.pdf");
  bill.findChild<QPushButton*>("Btn_Print")->click();

  ASSERT_EQ(printed.prints, 1);
  const QString page = printed.Page(1);
  // The page must show the company, the header items, both goods, the paint line's -4.17 and the
  // signature labels.
  for (const char* text : {"测试公司", "盘点单", "盘点单号:", "盘点标题:三月盘点", "盘点仓库:一号库", "白色油漆",
                           "O'Neil 刷子", "-4.17", "合计:", "经办人:", "制单人:"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printed.firstPage, "stock-check-print.png");
  CompanyShortName.clear();
}
