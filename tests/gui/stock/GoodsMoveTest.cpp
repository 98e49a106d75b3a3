// The transfer list, editor, lot picker and line dialog on a small stock: the editor's refusals as a
// table, the source room kept while lines exist, picking and executing, the list's execute and
// take-back (user 1 only) with the lines' 总价, and the print.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "core/base/Common.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Skin.h"
#include "gui/stock/GoodsMove.h"
#include "core/reports/StockDocumentPrint.h"
#include "support/gui/StockWindowSupport.h"
#include "support/core/StockFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// IDs of the two rooms and the three lots; each lot is keyed by its DetailID in GoodsStockDetail.
struct MoveData {
  qint64 roomA = 0, roomB = 0;
  qint64 paintLot = 0, emptyLot = 0, brushLot = 0;
};

// All stock starts in room A: paint lots of 4 at price 10 and 3 at price 11, and a brush lot of 10
// at price 2, as the sums checked below bear out (4 - 2.5 = 1.5, 10 x 2 = 20, 4 x 10 = 40).
MoveData FillStock(const TestDatabase& db) {
  StockFixture fx(db);
  MoveData data;
  data.roomA = fx.AddRoom("一号库");
  data.roomB = fx.AddRoom("二号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '桶')");
  const qint64 paint = fx.AddGoods("白色油漆");
  const qint64 brush = fx.AddGoods("O'Neil 刷子");
  // Gives every goods row unit 1, spec 5L and a code of "YQ-" followed by its GoodsID.
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, Spec = '5L', GoodCode = 'YQ-' || GoodsID");
  data.paintLot = fx.AddReceivedLot(paint, data.roomA, 4, 10, "2024-02-20");
  data.emptyLot = fx.AddReceivedLot(paint, data.roomA, 3, 11, "2024-02-21");
  data.brushLot = fx.AddReceivedLot(brush, data.roomA, 10, 2, "2024-03-02");
  TStockEngine& engine = *db.Module()->StockEngine();
  engine.EnsureGoodsStockRows(paint);
  engine.EnsureGoodsStockRows(brush);
  // Stock rows are ensured for both goods before everything is recalculated.
  engine.RecalcAllStock();
  // The second paint lot is emptied after the recalculation, so the tests see it sold out whatever
  // the recalculation wrote.
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 0 WHERE DetailID = ?", {data.emptyLot});  // sold out
  return data;
}

// Selects the item whose data is the room ID; with no match the selection is left as it was, and
// with several matches the last one wins.
void Choose(TKtComboBox* box, qint64 room) {
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->ItemData(i).toLongLong() == room) box->SetItemIndex(i);
}

// "选择(&S)" with the lots ticked whose DetailID is listed; the names listed come back.
QStringList PickLots(TFm_GoodsMoveBill& bill, const QVector<qint64>& lots, const QString& search = QString()) {
  // The hook must be in place before Btn_Select is clicked, since the picker runs modally and the
  // click returns only after it closes.
  QStringList listed;
  WhenModalShown([&](QWidget* modal) {
    auto* picker = qobject_cast<TFm_SelectMoveRecord*>(modal);
    // A wrong modal fails the test; the ASSERT leaves only the lambda, without clicking BitBtn1.
    ASSERT_NE(picker, nullptr);
    if (!search.isEmpty()) {
      picker->SearchEdit()->setText(search);
      // The search runs before the names are collected, so listed holds only what the query kept.
      picker->findChild<QPushButton*>("Btn_Query")->click();
    }
    MemoryGridModel* model = picker->Lots();
    for (int row = 0; row < model->rowCount(); ++row) {
      listed.append(model->Value(row, "GoodsName").toString());
      // A listed lot is ticked by setting IsSel to 1; lots not shown by the picker are never
      // ticked, whatever the vector holds.
      if (lots.contains(model->Value(row, "DetailID").toLongLong()))
        model->setData(model->index(row, model->FieldIndex("IsSel")), 1);
    }
    picker->findChild<QPushButton*>("BitBtn1")->click();
  });
  bill.findChild<QPushButton*>("Btn_Select")->click();
  return listed;
}

// Returns the line row holding the lot, or -1 when the lot has no line.
int RowOfLot(const MemoryGridModel& lines, qint64 lot) {
  for (int row = 0; row < lines.rowCount(); ++row)
    if (lines.Value(row, "DetailID").toLongLong() == lot) return row;
  return -1;
}

struct EditorFixture {
  TempFolder folder;
  TestDatabase db;
  MessageRecorder messages;
  MoveData data;
  EditorFixture() {
    // Points the application's paths into the temporary folder and signs in user 1 before the
    // stock is filled.
    InitAppPaths(folder.Path());
    TestDatabase::SignIn(1, 0);
    data = FillStock(db);
  }
  // A transfer saved with the lots, moving the amounts.
  qint64 SaveMove(const QVector<qint64>& lots, const QList<double>& amounts) {
    // ID 0 opens an empty editor for a new transfer; the key returned below is used later to
    // reopen it.
    TFm_GoodsMoveBill bill(0);
    Choose(bill.SourceBox(), data.roomA);
    Choose(bill.DestBox(), data.roomB);
    PickLots(bill, lots);
    for (int i = 0; i < amounts.size(); ++i) {
      MemoryGridModel* lines = bill.Lines();
      // Amounts are matched to lots by position, the i-th amount going to the line of the i-th
      // lot.
      lines->setData(lines->index(RowOfLot(*lines, lots[i]), lines->FieldIndex("MoveAmount")), amounts[i]);
    }
    EXPECT_TRUE(bill.SaveBill(false));
    // After a successful save the header's key is the new MoveID.
    return bill.Header().Key();
  }
};

}  // namespace

TEST(GoodsMoveWindow, TheEditorsRefusals) {
  EditorFixture f;
  TFm_GoodsMoveBill bill(0);
  // A new transfer gets a code starting with "DB-" before anything is saved.
  EXPECT_TRUE(bill.Header().Value("MoveCode").toString().startsWith("DB-"));
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* message;
  };
  const auto save = [&] { bill.findChild<QPushButton*>("Btn_Save")->click(); };
  // The cases run in order and each builds on the state the previous one left: the source chosen
  // in the third case stays for the fourth, the destination set in the fourth is replaced in the
  // fifth.
  const std::vector<Case> cases = {
      {"no source", save, "请选择源仓库"},
      {"pick without source", [&] { bill.findChild<QPushButton*>("Btn_Select")->click(); }, "请先选择源仓库"},
      {"no destination", [&] { Choose(bill.SourceBox(), f.data.roomA), save(); }, "请选择目标仓库"},
      {"the same room", [&] { Choose(bill.DestBox(), f.data.roomA), save(); }, "目标仓库与源仓库不能相同!"},
      {"no lines", [&] { Choose(bill.DestBox(), f.data.roomB), save(); }, "请选择要调拨的商品"},
  };
  for (const Case& c : cases) {
    f.messages.Clear();
    c.act();
    // Each step must give exactly its one message.
    EXPECT_EQ(f.messages.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
  }
  // None of the refused saves wrote a transfer.
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM GoodsMove").toInt(), 0);

  // With lines the source room stays.
  PickLots(bill, {f.data.paintLot});
  f.messages.Clear();
  // With lines present, changing the source room is refused and the binder keeps room A.
  Choose(bill.SourceBox(), f.data.roomB);
  EXPECT_EQ(f.messages.Texts(), QStringList{"请先删除已选商品,再更改源仓库!"});
  EXPECT_EQ(bill.Binder().Text("SourceStorageID"), QString::number(f.data.roomA));
}

TEST(GoodsMoveWindow, PickingEditingALineAndExecutingFromTheEditor) {
  EditorFixture f;
  TFm_GoodsMoveBill bill(0);
  bill.resize(1000, 560);
  bill.show();
  Choose(bill.SourceBox(), f.data.roomA);
  Choose(bill.DestBox(), f.data.roomB);
  // Three lots sit in room A but the sold-out one is left out, so two names are listed.
  EXPECT_EQ(PickLots(bill, {}), (QStringList{"白色油漆", "O'Neil 刷子"})) << "only lots with something left";
  // The search "o'n" keeps only the brush, quote included, so only the brush lot is added although
  // the paint lot is in the tick list.
  EXPECT_EQ(PickLots(bill, {f.data.paintLot, f.data.brushLot}, "o'n"), QStringList{"O'Neil 刷子"});
  EXPECT_EQ(bill.Lines()->rowCount(), 1);
  // A second pick adds to the lines instead of replacing them, giving two rows.
  PickLots(bill, {f.data.paintLot});
  ASSERT_EQ(bill.Lines()->rowCount(), 2);
  // The lines are sorted by name, and the brush name sorts before the paint name.
  EXPECT_EQ(bill.Lines()->Value(0, "GoodsName").toString(), "O'Neil 刷子") << "sorted by name";

  // The line dialog: an empty quantity is refused, then 2.5 is taken.
  const int paintRow = RowOfLot(*bill.Lines(), f.data.paintLot);
  // Btn_Edit opens the line dialog on the current record, so the paint line is made current first.
  bill.Grid()->SetCurrentRecord(paintRow);
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFm_GoodMoveDetailEdit*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->AmountEdit()->setText("");
    f.messages.Clear();
    // Confirming with an empty quantity gives this message; the second Confirm with 2.5 closes the
    // dialog.
    dialog->Confirm();
    EXPECT_EQ(f.messages.Texts(), QStringList{"请输入调拨数量!"});
    dialog->AmountEdit()->setText("2.5");
    dialog->RemarkEdit()->SetText("补货");
    dialog->Confirm();
  });
  bill.findChild<QPushButton*>("Btn_Edit")->click();
  EXPECT_EQ(bill.Lines()->Value(paintRow, "MoveAmount").toDouble(), 2.5);
  // Line edits stay in the memory model; no GoodsMoveDetail row exists before saving.
  EXPECT_EQ(f.db.Scalar("SELECT count(*) FROM GoodsMoveDetail").toInt(), 0) << "in memory until saved";
  KeepScreenshot(&bill, "goods-move-editor.png");

  f.messages.Clear();
  // Executing from the editor saves the transfer and executes it in one step, showing no message.
  bill.findChild<QPushButton*>("Btn_Exec")->click();
  EXPECT_TRUE(f.messages.Texts().isEmpty()) << f.messages.Texts().join('|').toStdString();
  EXPECT_EQ(f.db.Scalar("SELECT IsExec FROM GoodsMove").toInt(), 1);
  EXPECT_EQ(f.db.Scalar("SELECT Remark FROM GoodsMoveDetail WHERE DetailID = ?", {f.data.paintLot}).toString(), "补货");
  // The paint lot keeps 4 - 2.5 = 1.5.
  EXPECT_EQ(f.db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {f.data.paintLot}).toDouble(), 1.5);
  // Room B gets 2.5 of paint plus the whole brush lot of 10, which the picker brought in as its
  // amount: 12.5.
  EXPECT_EQ(f.db.Scalar("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE StorageID = ?", {f.data.roomB}).toDouble(),
            12.5);
  // An executed transfer is read-only: saving is off, printing stays on.
  EXPECT_FALSE(bill.Editable());
  EXPECT_FALSE(bill.findChild<QPushButton*>("Btn_Save")->isEnabled());
  EXPECT_TRUE(bill.findChild<QPushButton*>("Btn_Print")->isEnabled());
}

// A stored transfer sorted by name: a lot picked later is stored as its own line, the others stay.
TEST(GoodsMoveWindow, ALotPickedIntoAStoredTransferIsWrittenAtOnce) {
  EditorFixture f;
  // A saved transfer moving 2 of the paint lot, reopened below by its MoveID.
  const qint64 move = f.SaveMove({f.data.paintLot}, {2});
  TFm_GoodsMoveBill bill(static_cast<int>(move));
  // Picking into a stored transfer writes the new line at once, without SaveBill, with the lot's
  // whole 10 as its amount.
  PickLots(bill, {f.data.brushLot});
  ASSERT_EQ(bill.Lines()->rowCount(), 2);
  EXPECT_EQ(bill.Lines()->Value(0, "GoodsName").toString(), "O'Neil 刷子");
  QSqlQuery lines = f.db.Exec("SELECT DetailID, MoveAmount FROM GoodsMoveDetail WHERE MoveID = ? ORDER BY MoveDetailID", {move});
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.value(0).toLongLong(), f.data.paintLot);
  EXPECT_EQ(lines.value(1).toDouble(), 2);
  ASSERT_TRUE(lines.next());
  EXPECT_EQ(lines.value(0).toLongLong(), f.data.brushLot);
  EXPECT_EQ(lines.value(1).toDouble(), 10);
  EXPECT_FALSE(lines.next());
  // Both lines in memory carry their stored MoveDetailID, and the two differ.
  EXPECT_FALSE(bill.Lines()->Value(0, "MoveDetailID").isNull());
  EXPECT_NE(bill.Lines()->Value(0, "MoveDetailID"), bill.Lines()->Value(1, "MoveDetailID"));
}

TEST(GoodsMoveWindow, TheListExecutesAndUserOneTakesBack) {
  SetupApplicationLook();
  ShowRegistryScope registry;
  AlertHooksScope hooks;
  MainWindowFixture f;
  const MoveData data = FillStock(f.Db());
  ASSERT_TRUE(f.Main().FormCreate());
  RegisterStockWindows();
  ShellHooks::StartForeWarnAlert = nullptr;
  f.RegisterEveryTarget();
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("M_SotckMove")->isEnabled());
  {
    TFm_GoodsMoveBill bill(0);
    Choose(bill.SourceBox(), data.roomA);
    Choose(bill.DestBox(), data.roomB);
    PickLots(bill, {data.paintLot, data.brushLot});
    ASSERT_TRUE(bill.SaveBill(false));
    TFm_GoodsMoveBill second(0);
    Choose(second.SourceBox(), data.roomA);
    Choose(second.DestBox(), data.roomB);
    PickLots(second, {data.brushLot});
    ASSERT_TRUE(second.SaveBill(false));
  }
  // Transfer 2 is executed directly, leaving transfer 1 unexecuted.
  TStockDocuments(*f.Db().Module()->StockEngine()).ExecuteGoodsMove(2);

  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("M_SotckMove");
  auto* window = FindMDIChild<TFm_GoodsMove>(QString(), false);
  ASSERT_NE(window, nullptr);
  window->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  ListWindow* list = window->List();
  // Newest first: MoveID 2 above MoveID 1.
  EXPECT_EQ(Column(*list->Model(), "MoveID"), (QStringList{"2", "1"})) << "newest first";
  // The executed transfer in row 0 is drawn with dark green text.
  EXPECT_EQ(list->Grid()->RowColors()(*list->Model(), 0).text, QColor(0, 102, 0));
  // On an executed transfer execute is off and take-back is on; row 1, transfer 1, turns both the
  // other way.
  EXPECT_FALSE(list->Command("TB_Exec")->isEnabled());
  EXPECT_TRUE(list->Command("N_CancelExec")->isEnabled());
  list->Grid()->SetCurrentRecord(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(list->Command("TB_Exec")->isEnabled());
  EXPECT_FALSE(list->Command("N_CancelExec")->isEnabled());
  // Transfer 1's lines by name: brush 10 x 2 = 20, paint 4 x 10 = 40.
  EXPECT_EQ(Column(*window->LinesList()->Model(), "TotalPrice"), (QStringList{"20", "40"})) << "MoveAmount x Price";
  KeepScreenshot(&f.Main(), "goods-move-list.png");

  MessageRecorder messages;
  list->Command("TB_Exec")->trigger();
  QCoreApplication::processEvents();
  // Execute asks this one question and, once answered, marks transfer 1 executed.
  EXPECT_EQ(messages.Texts(), QStringList{"您确信要执行吗?数据执行后将不能再修改"});
  EXPECT_EQ(f.Db().Scalar("SELECT IsExec FROM GoodsMove WHERE MoveID = 1").toInt(), 1);

  messages.Clear();
  list->Command("N_CancelExec")->trigger();
  QCoreApplication::processEvents();
  // Take-back asks first and then reports completion, clearing IsExec.
  EXPECT_EQ(messages.Texts(), (QStringList{"您确信取消执行吗?", "取消执行操作完成!"}));
  EXPECT_EQ(f.Db().Scalar("SELECT IsExec FROM GoodsMove WHERE MoveID = 1").toInt(), 0);

  // Another user sees "取消执行" disabled on an executed transfer.
  f.SignIn(2, 0);
  list->Grid()->SetCurrentRecord(0);
  QCoreApplication::processEvents();
  // The menu's aboutToShow is emitted by hand to refresh the commands' state without opening the
  // menu.
  window->findChild<QMenu*>("PopupMenu1")->aboutToShow();
  EXPECT_FALSE(list->Command("N_CancelExec")->isEnabled());
  f.Main().hide();
}

TEST(GoodsMoveWindow, ThePrintShowsBothRoomsAndTheSums) {
  EditorFixture f;
  // Paint 2.5 and brush 4 give the total amount 6.50 that the page must show.
  const qint64 move = f.SaveMove({f.data.paintLot, f.data.brushLot}, {2.5, 4});
  // The print goes into a PDF in the temporary folder; exactly one print is expected.
  PrintCatcher printed(f.folder.Path() + "/move.pdf");
  PrintGoodsMove(move);
  ASSERT_EQ(printed.prints, 1);
  const QString page = printed.Page(1);
  // Each text must appear on page 1, and a miss prints the whole page text.
  for (const char* text : {"调拨单", "调拨单号:DB-", "源仓库:一号库", "目标仓库:二号库", "白色油漆", "O'Neil 刷子", "6.50",
                           "合计:", "经办人:", "制单人:"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
  KeepImage(printed.firstPage, "goods-move-print.png");
}
