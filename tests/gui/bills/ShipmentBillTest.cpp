// The stock-out bill editor as the user drives it: a bill entered through the picker, saved and
// posted from the window opened through the registry; the read-only state of a posted bill; a
// failed post; the counterpart panel and the "…并新增" cycle.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/stock/StockEngine.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/SaleSelGoods.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0));

// Cable with 3 at 10 and 2 at 12 in room 1, sockets with 9 at 4 in room 1, both of type 1; the
// customer 客户 (key 1) and the department 装配车间.
struct World {
  explicit World(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '电料', 0, 1)");
    room = fx.AddRoom("一号库");
    cable = fx.AddGoods("电缆");
    socket = fx.AddGoods("插座");
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, SalePrice = 30");
    fx.AddReceivedLot(cable, room, 3, 10, "2024-03-01");
    fx.AddReceivedLot(cable, room, 2, 12, "2024-03-02");
    fx.AddReceivedLot(socket, room, 9, 4, "2024-03-02");
    fx.AddStockRow(cable, room, 5, 10.8);
    fx.AddStockRow(socket, room, 9, 4);
    db.Exec("DELETE FROM CustomerInfo");
    db.Exec("DELETE FROM DeptInfo");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid, MobilePhone) "
            "VALUES (1, '客户', 2, 1, '13900000000'), (2, '旧客户', 2, 0, '13800000000'), (3, '供应商', 1, 1, '')");
    db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (1, '装配车间'), (2, '仓储部')");
    db.Exec("INSERT OR REPLACE INTO UserInfo (UserID, UserName, IsValid) VALUES (1, '王会计', 1)");
    account = fx.AddAccount("现金");
  }
  qint64 room = 0, cable = 0, socket = 0, account = 0;
};

// A fresh set with the world, the clock on the scenario's day and user 1 signed in.
struct Scene {
  Scene() : clock(Now), world((TestDatabase::SignIn(1, 0), db)) {}
  TestDatabase db;
  FixedClock clock;
  TestIniFile ini;
  MessageRecorder messages;
  World world;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

int PickerRow(TFm_SaleSelGoods& picker, qint64 goods) {
  const GridDataModel* model = picker.GoodsGrid()->Model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->Value(r, "GoodsID").toLongLong() == goods) return r;
  ADD_FAILURE() << "not listed: " << goods;
  return -1;
}

// Picks the goods in the picker through the line dialog with quantity and price.
void Pick(TFm_SaleSelGoods& picker, qint64 goods, const QString& amount, const QString& price) {
  picker.GoodsGrid()->SetCurrentRecord(PickerRow(picker, goods));
  WhenModalShown([=](QWidget* dialog) {
    Type(Child<TStyleEdit>(dialog, "DBEdt_Amount"), amount);
    Type(Child<TStyleEdit>(dialog, "DBEdt_UnitPrice"), price);
    Child<QPushButton>(dialog, "BitBtn1")->click();
  });
  picker.PickCurrent();
}

// "添加(&A)": the picker with the two lines of the scenario.
void AddTwoLines(TFm_ShipmentBill& editor, const World& w) {
  bool picked = false;
  WhenModalShown([&](QWidget* modal) {
    auto* picker = qobject_cast<TFm_SaleSelGoods*>(modal);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->TypeTree()->Select(1));
    Pick(*picker, w.cable, "4", "30");
    Pick(*picker, w.socket, "2", "8");
    Child<QPushButton>(picker, "BitBtn1")->click();
    picked = true;
  });
  Child<QPushButton>(&editor, "SpeedButton3")->click();
  EXPECT_TRUE(picked);
}

QString Table(const TestDatabase& db, const QString& sql) {
  QSqlQuery q = db.Exec(sql);
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
    rows << cells.join('|');
  }
  return rows.join('\n');
}

// What posting leaves: the lots, the stock rows, the line costs and the receivable.
QString PostingResult(const TestDatabase& db) {
  return Table(db, "SELECT GoodsID, StorageID, Amount, RetainAmount, Price, StockBillID FROM GoodsStockDetail "
                   "ORDER BY DetailID") +
         "\n--\n" + Table(db, "SELECT GoodsID, StorageID, Amount, AvePrice FROM GoodsStock ORDER BY GoodsID, StorageID") +
         "\n--\n" + Table(db, "SELECT GoodsID, Amount, StockPrice2 FROM ShipmentDetail ORDER BY DetailID") + "\n--\n" +
         Table(db, "SELECT * FROM AccountReceivable");
}

TEST(ShipmentBill, ABillEnteredSavedAndPostedThroughTheWindow) {
  QString throughWindow;
  {
    Scene scene;
    [[maybe_unused]] auto& [db, clock, ini, messages, w] = scene;
    ShowRegistryScope scope;
    RegisterBillsWindows();
    const auto show = ShowProcedureOf(ShowNewShipmentBillProc);
    ASSERT_TRUE(show);

    bool ran = false;
    WhenModalShown([&](QWidget* modal) {
      auto* editor = qobject_cast<TFm_ShipmentBill*>(modal);
      ASSERT_NE(editor, nullptr);
      ran = true;
      EXPECT_EQ(Child<QLabel>(editor, "LblTitle")->text(), "出库单(销售提货出库)");
      EXPECT_EQ(Child<QLabel>(editor, "Lbl_Customer")->text(), "客户名称");
      EXPECT_EQ(Child<TKtEdit>(editor, "DBEdt_ShipmentBillCode")->Text(), "CK-02-20240305-000001");
      EXPECT_FALSE(Child<QPushButton>(editor, "SB_Print")->isEnabled());  // printing is not registered here
      EXPECT_EQ(Child<TKtEdit>(editor, "DBEdt_UserName")->Text(), "王会计");
      Child<TKtEdit>(editor, "DBEdt_CustomerName")->SetText("客户");
      AddTwoLines(*editor, w);
      ASSERT_EQ(editor->LineModel()->rowCount(), 2);
      EXPECT_EQ(editor->LineGrid()->FooterText("TotalPrice"), "136.00");
      EXPECT_EQ(Child<TStyleEdit>(editor, "DBEdt_ShouldReceive")->text().toDouble(), 136);
      Type(Child<TStyleEdit>(editor, "DBEdt_RealReceive"), "100");
      auto* accounts = Child<TKtComboBox>(editor, "DBLookup_Account");
      for (int i = 0; i < accounts->ItemCount(); ++i)
        if (accounts->ItemData(i).toLongLong() == w.account) accounts->SetItemIndex(i);

      Child<QPushButton>(editor, "SB_Save")->click();
      EXPECT_EQ(messages.Texts(), QStringList("保存成功"));
      EXPECT_EQ(editor->Bill().Mode(), TBillEditMode::Edit);
      messages.Clear();
      Child<QPushButton>(editor, "SB_Depos")->click();
      EXPECT_EQ(messages.Texts(), QStringList({"您确信出库吗?", "出库成功"}));
      KeepScreenshot(editor, "ShipmentBill.png");

      // Posted: read-only but for printing, closing and the delivery columns.
      for (const char* name : {"SB_Save", "SB_Depos", "SpeedButton3", "SpeedButton4", "SpeedButton6", "SpeedButton2"})
        EXPECT_FALSE(Child<QPushButton>(editor, name)->isEnabled()) << name;
      EXPECT_FALSE(Child<TKtEdit>(editor, "DBEdt_CustomerName")->isEnabled());
      EXPECT_TRUE(Child<QPushButton>(editor, "SB_Close")->isEnabled());
      EXPECT_FALSE(editor->LineGrid()->Column("Amount")->Editable());
      EXPECT_TRUE(editor->LineGrid()->Column("DeliverPrice")->Editable());
      Child<QPushButton>(editor, "SB_Close")->click();
    });
    show(shkSale);
    ASSERT_TRUE(ran);
    EXPECT_EQ(db.Scalar("SELECT CustomerID || '|' || IsSent || '|' || ShouldReceive || '|' || RealReceive "
                        "FROM ShipmentBill")
                  .toString(),
              "1|1|136.0|100.0");
    throughWindow = PostingResult(db);
  }

  // The same bill posted by the bill service alone.
  Scene scene;
  [[maybe_unused]] auto& [db, clock, ini, messages, w] = scene;
  StockFixture fx(db);
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-05", {{w.cable, w.room, 4, 30}, {w.socket, w.room, 2, 8}}, 100);
  db.Exec("UPDATE ShipmentBill SET AccountID = ? WHERE ShipmentBillID = ?", {w.account, bill});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
  EXPECT_EQ(throughWindow, PostingResult(db));
  EXPECT_NE(throughWindow.indexOf("10.5"), -1);  // the cable's cost: 3 at 10 and 1 at 12
}

// A stored bill of the world, saved or posted, for a window to open.
struct EditorScene : Scene {
  explicit EditorScene(bool post) {
    bill = StockFixture(db).AddShipmentBill(shkSale, "2024-03-04",
                                            {{world.cable, world.room, 1, 30}, {world.socket, world.room, 2, 8}});
    if (post) {
      EXPECT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
    }
    messages.Clear();
  }
  qint64 bill = 0;
};

TEST(ShipmentBill, APostedBillTakesOnlyDeliveryEditsWrittenWhenTheLineIsLeft) {
  EditorScene scene(true);
  TFm_ShipmentBill editor(shkSale, int(scene.bill));
  editor.show();
  EXPECT_FALSE(Child<QPushButton>(&editor, "SB_Save")->isEnabled());
  MemoryGridModel* model = editor.LineModel();
  ASSERT_EQ(model->rowCount(), 2);
  // A cell written through the model as the grid's editor writes it; leaving the line writes it.
  const int row = editor.LineGrid()->CurrentRecord();
  const qint64 key = model->Value(row, "LineKey").toLongLong();
  model->setData(model->index(row, model->FieldIndex("DeliverPrice")), 3.5);
  model->setData(model->index(row, model->FieldIndex("Title")), QString("工程A"));
  EXPECT_TRUE(scene.db.Scalar("SELECT DeliverPrice FROM ShipmentDetail WHERE DetailID = ?", {key}).isNull());
  editor.LineGrid()->SetCurrentRecord(row == 0 ? 1 : 0);
  EXPECT_EQ(scene.db.Scalar("SELECT DeliverPrice || '|' || Title FROM ShipmentDetail WHERE DetailID = ?", {key})
                .toString(),
            "3.5|工程A");
  EXPECT_TRUE(scene.messages.Texts().isEmpty()) << scene.messages.Texts().join('\n').toStdString();
}

TEST(ShipmentBill, AFailedPostKeepsTheWindowEditableAndStartsNoNewBill) {
  EditorScene scene(false);
  TFm_ShipmentBill editor(shkSale, int(scene.bill));
  editor.show();
  SetPostingHook([](TPostingStage stage, qint64) {
    if (stage == TPostingStage::LotsWritten) throw VarloError(QStringLiteral("磁盘已满"));
  });
  Child<QPushButton>(&editor, "SpeedButton2")->click();  // "出库并新增(&I)"
  SetPostingHook({});
  EXPECT_EQ(scene.messages.Texts(), QStringList({"您确信出库吗?", "出库失败!\n磁盘已满"}));
  EXPECT_EQ(editor.Bill().BillID(), scene.bill);
  EXPECT_EQ(editor.LineModel()->rowCount(), 2);
  EXPECT_TRUE(Child<QPushButton>(&editor, "SB_Depos")->isEnabled());
  EXPECT_TRUE(editor.LineGrid()->Column("Amount")->Editable());
  EXPECT_EQ(scene.db.Module()->Bills()->ShipmentBillState(scene.bill), TBillState::Saved);

  // "出库并新增(&I)" again: posted, then an empty bill of the same kind.
  scene.messages.Clear();
  Child<QPushButton>(&editor, "SpeedButton2")->click();
  EXPECT_EQ(scene.messages.Texts(), QStringList("您确信出库吗?"));
  EXPECT_EQ(scene.db.Module()->Bills()->ShipmentBillState(scene.bill), TBillState::Posted);
  EXPECT_EQ(editor.Bill().Mode(), TBillEditMode::Add);
  EXPECT_EQ(editor.LineModel()->rowCount(), 0);
  EXPECT_TRUE(Child<QPushButton>(&editor, "SB_Save")->isEnabled());
  EXPECT_TRUE(Child<TKtEdit>(&editor, "DBEdt_ShipmentBillCode")->Text().startsWith("CK-02-20240305-"));
}

// The grid row of a goods' line; -1 when it has none.
int LineRowOf(const MemoryGridModel& model, qint64 goods) {
  for (int r = 0; r < model.rowCount(); ++r)
    if (model.Value(r, "GoodsID").toLongLong() == goods) return r;
  return -1;
}

TEST(ShipmentBill, CellEditsAndDeletionsReachTheLinesAndTheTotals) {
  Scene scene;
  [[maybe_unused]] auto& [db, clock, ini, messages, w] = scene;
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  Child<TKtEdit>(&editor, "DBEdt_CustomerName")->SetText("客户");
  AddTwoLines(editor, w);
  MemoryGridModel* model = editor.LineModel();
  ASSERT_EQ(model->rowCount(), 2);
  auto rowOf = [&](qint64 goods) { return LineRowOf(*model, goods); };
  // A new bill takes a cell edit at once: 3 sockets at 8.
  const int socket = rowOf(w.socket);
  model->setData(model->index(socket, model->FieldIndex("Amount")), 3.0);
  EXPECT_DOUBLE_EQ(model->Value(socket, "TotalPrice").toDouble(), 24);
  EXPECT_DOUBLE_EQ(Child<TStyleEdit>(&editor, "DBEdt_ShouldReceive")->text().toDouble(), 144);
  ASSERT_TRUE(editor.SaveBill(false));
  const qint64 id = editor.Bill().BillID();
  EXPECT_EQ(db.Scalar("SELECT Amount FROM ShipmentDetail WHERE GoodsID = ?", {w.socket}).toDouble(), 3);

  // A stored bill loses a deleted line at once, after the question.
  editor.LineGrid()->SetCurrentRecord(rowOf(w.cable));
  messages.Clear();
  Child<QPushButton>(&editor, "SpeedButton4")->click();
  EXPECT_EQ(messages.Texts(), QStringList("您确认删除吗?"));
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM ShipmentDetail WHERE ShipmentBillID = ?", {id}).toInt(), 1);
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_DOUBLE_EQ(Child<TStyleEdit>(&editor, "DBEdt_ShouldReceive")->text().toDouble(), 24);
}

TEST(ShipmentBill, AnEditInTheColumnTheLinesAreSortedByReachesTheLineAndTheTotals) {
  // The lines sorted by 单价 and a price typed: the line moved to its place, but its total, the
  // bill's amount due and the stored line kept the old price while the grid showed the new one.
  Scene scene;
  [[maybe_unused]] auto& [db, clock, ini, messages, w] = scene;
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  Child<TKtEdit>(&editor, "DBEdt_CustomerName")->SetText("客户");
  AddTwoLines(editor, w);
  MemoryGridModel* model = editor.LineModel();
  auto rowOf = [&](qint64 goods) { return LineRowOf(*model, goods); };
  const int price = model->FieldIndex("UnitPrice");
  const auto shouldReceive = [&] { return Child<TStyleEdit>(&editor, "DBEdt_ShouldReceive")->text().toDouble(); };
  editor.LineGrid()->SortBy("UnitPrice", Qt::AscendingOrder);
  ASSERT_EQ(rowOf(w.socket), 0);

  // A new bill: 2 sockets at 50 go after the cables at 30.
  model->setData(model->index(rowOf(w.socket), price), 50.0);
  EXPECT_EQ(rowOf(w.socket), 1);
  EXPECT_EQ(editor.LineGrid()->CurrentRecord(), rowOf(w.socket));
  EXPECT_DOUBLE_EQ(model->Value(rowOf(w.socket), "TotalPrice").toDouble(), 100);
  EXPECT_DOUBLE_EQ(shouldReceive(), 220);
  ASSERT_TRUE(editor.SaveBill(false));
  const qint64 id = editor.Bill().BillID();
  EXPECT_EQ(db.Scalar("SELECT UnitPrice FROM ShipmentDetail WHERE GoodsID = ?", {w.socket}).toDouble(), 50);

  // A stored bill: 4 cables at 60 go last; leaving the line writes it with the bill's totals.
  model->setData(model->index(rowOf(w.cable), price), 60.0);
  EXPECT_EQ(rowOf(w.cable), 1);
  EXPECT_EQ(editor.LineGrid()->CurrentRecord(), rowOf(w.cable));
  EXPECT_DOUBLE_EQ(model->Value(rowOf(w.cable), "TotalPrice").toDouble(), 240);
  editor.LineGrid()->SetCurrentRecord(rowOf(w.socket));
  EXPECT_EQ(db.Scalar("SELECT UnitPrice FROM ShipmentDetail WHERE GoodsID = ?", {w.cable}).toDouble(), 60);
  EXPECT_EQ(Table(db, QStringLiteral("SELECT OriginalPrice, ShouldReceive FROM ShipmentBill WHERE ShipmentBillID = %1").arg(id)),
            "340|340");
  EXPECT_DOUBLE_EQ(shouldReceive(), 340);
}

TEST(ShipmentBill, TheCounterpartPanelSearchesPartnersOrDepartmentsByKind) {
  struct PanelCase {
    int kind;
    QString search;
    QStringList listed;
    QString chosen;
    int chosenId;
  };
  const std::vector<PanelCase> cases = {
      {shkSale, "", {"客户"}, "客户", 1},
      {shkSale, "138", {}, "", 0},  // a voided partner is no counterpart of a new bill, searched or not
      {shkSale, "x' OR '1'='1", {}, "", 0},
      {shkRequisition, "", {"装配车间", "仓储部"}, "装配车间", 1},
      {shkRequisition, "仓储", {"仓储部"}, "仓储部", 2},
  };
  Scene scene;
  [[maybe_unused]] auto& [db, clock, ini, messages, w] = scene;
  for (const PanelCase& c : cases) {
    SCOPED_TRACE((QString::number(c.kind) + " " + c.search).toStdString());
    TFm_ShipmentBill editor(c.kind, 0);
    editor.show();
    editor.ShowCounterpartPanel();
    editor.SearchCounterparts(c.search);
    GridDataModel* model = editor.CounterpartGrid()->Model();
    const QString nameField = c.kind == shkRequisition ? "DeptName" : "CustomerName";
    QStringList listed;
    for (int r = 0; r < model->rowCount(); ++r) listed << model->Value(r, nameField).toString();
    EXPECT_EQ(listed, c.listed);
    if (c.kind == shkRequisition && c.search.isEmpty()) KeepScreenshot(editor.CounterpartPanel(), "ShipmentBillPanel.png");
    if (c.chosen.isEmpty()) continue;
    editor.ChooseCounterpart(int(c.listed.indexOf(c.chosen)));
    EXPECT_FALSE(editor.CounterpartPanel()->isVisible());
    EXPECT_EQ(editor.Bill().CounterpartID(), c.chosenId);
    EXPECT_EQ(Child<TKtEdit>(&editor, "DBEdt_CustomerName")->Text(), c.chosen);
  }
}

}  // namespace
