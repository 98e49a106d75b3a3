// The stock-in bill editor as the user drives it: the checks, the rooms of the lines, the end of
// validity in the grid, saving, posting (and a failed posting), posting again after a take-back,
// the counterpart panel, and a bill entered end to end from the window opened through the registry.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "core/base/Lookups.h"
#include "core/base/Clock.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/DepostingBill.h"
#include "gui/bills/SelectGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Every test's fixed clock starts here, which is why lots added on posting carry the date
// 2024-03-05.
const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0));

// Bolts (a keeping term of 30 days) and washers of type 1, two rooms, a provider, a customer, a
// related company and two departments; user 1.
struct World {
  // Customers and departments are emptied first, so the counterpart lists hold only the rows
  // inserted here. Going by the panel test, kind 1 is listed for purchases, kind 2 for sale
  // returns and kind 3 for borrowing in. The customer with IsValid 0 is the voided one.
  explicit World(const TestDatabase& db) {
    StockFixture fx(db);
    db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '五金', 0, 1)");
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '箱')");
    room1 = fx.AddRoom("一号库");
    room2 = fx.AddRoom("二号库");
    bolt = fx.AddGoods("螺栓");
    washer = fx.AddGoods("垫片");
    // No WHERE: both goods get type 1, the box unit and stock price 2. Only the bolts then get a
    // keeping term.
    db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, GoodsUnitID = 1, StockPrice = 2");
    db.Exec("UPDATE GoodsInfo SET KeepQualityTerm = 30 WHERE GoodsID = ?", {bolt});
    db.Exec("DELETE FROM CustomerInfo");
    db.Exec("DELETE FROM DeptInfo");
    // The apostrophe in "O'Brien" and the mobile number give the search something to match by
    // quoted name and by phone.
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid, MobilePhone) VALUES "
            "(1, '供应商', 1, 1, ''), (2, 'O''Brien 客户', 2, 1, '13900000000'), (3, '往来单位', 3, 1, ''), "
            "(4, '旧客户', 2, 0, '')");
    db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (1, '装配车间'), (2, '仓储部')");
    db.Exec("INSERT OR REPLACE INTO UserInfo (UserID, UserName, IsValid) VALUES (1, '王会计', 1)");
    account = fx.AddAccount("现金");
  }
  qint64 room1 = 0, room2 = 0, bolt = 0, washer = 0, account = 0;
};

struct Scene {
  // Members are built in declaration order, so db already exists when the comma expression signs
  // in user 1, and only then is World built in that database.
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

// Chooses the header room by its key (-99: 多个仓库).
void ChooseRoom(TFm_DepostingBill& editor, int room) {
  auto* box = Child<TKtComboBox>(&editor, "DBLookup_Storage");
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->ItemData(i).toInt() == room) box->SetItemIndex(i);
}

// Chooses the account 付款帐户 by its key.
void ChooseAccount(TFm_DepostingBill& editor, qint64 account) {
  auto* box = Child<TKtComboBox>(&editor, "DBLookup_Account");
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->ItemData(i).toLongLong() == account) box->SetItemIndex(i);
}

// Room 0 leaves the line without a room of its own.
TBillLine Line(qint64 goods, double amount, double price, int room = 0) {
  TBillLine line;
  line.goodsId = static_cast<int>(goods);
  line.amount = amount;
  line.unitPrice = price;
  line.storageId = room;
  return line;
}

// A bill of the kind ready to save: the first counterpart of its list, room 1, the cash account, a
// line of washers.
void FillBill(TFm_DepostingBill& editor, const World& w) {
  // An empty search lists all counterparts of the bill's kind, and row 0 becomes the bill's
  // counterpart. ShowBill refreshes the window after the lines are appended.
  editor.SearchCounterparts(QString());
  editor.ChooseCounterpart(0);
  ChooseRoom(editor, static_cast<int>(w.room1));
  ChooseAccount(editor, w.account);
  editor.Bill().AppendLines({Line(w.washer, 3, 2)});
  editor.ShowBill();
}

// Columns are joined by '|', rows by newlines and NULL is written "null", so a whole result set
// can be compared as one string.
QString Rows(const TestDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q = db.Exec(sql, values);
  QStringList rows;
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i) row << (q.isNull(i) ? "null" : q.value(i).toString());
    rows << row.join('|');
  }
  return rows.join('\n');
}

// Lines are found by goods id rather than by the order they were appended in. -1 comes with a
// recorded failure.
int ModelRowOf(TFm_DepostingBill& editor, qint64 goods) {
  for (int r = 0; r < editor.LineModel()->rowCount(); ++r)
    if (editor.LineModel()->Value(r, "GoodsID").toLongLong() == goods) return r;
  ADD_FAILURE() << "no line of " << goods;
  return -1;
}

}  // namespace

// Each case gets a fresh scene and an unsaved editor of its kind, changes it and clicks save. It
// then checks the recorded messages, whether a StockBill row was stored, and whether the editor
// switched to Edit mode.
TEST(DepostingBill, TheChecksRefuseWithTheirMessages) {
  struct Case {
    const char* name;
    int kind;
    std::function<void(TFm_DepostingBill&, const World&)> change;
    QStringList messages;
    bool saved;
  };
  const auto noCounterpart = [](TFm_DepostingBill& e, const World& w) {
    ChooseRoom(e, static_cast<int>(w.room1));
    e.Bill().AppendLines({Line(w.washer, 1, 1)});
  };
  const Case cases[] = {
      {"kind 1 without counterpart", sbkPurchase, noCounterpart, {"请选择供货商"}, false},
      {"kind 2 without counterpart", sbkSaleReturn, noCounterpart, {"请选择客户名称"}, false},
      {"kind 3 without counterpart", sbkProduction, noCounterpart, {"请选择生产部门"}, false},
      {"kind 4 without counterpart", sbkRequisitionReturn, noCounterpart, {"请选择领用部门"}, false},
      {"kind 6 without counterpart", sbkLendReturn, noCounterpart, {"请选择对方单位"}, false},
      {"no room", sbkPurchase,
       [](TFm_DepostingBill& e, const World& w) {
         e.SearchCounterparts(QString());
         e.ChooseCounterpart(0);
         e.Bill().AppendLines({Line(w.washer, 1, 1)});
       },
       {"请选择收货仓库"}, false},
      {"no lines", sbkPurchase,
       [](TFm_DepostingBill& e, const World& w) {
         FillBill(e, w);
         e.Bill().DeleteLine(0);
       },
       {"请输入入库商品"}, false},
      {"paid more, No", sbkPurchase,
       [](TFm_DepostingBill& e, const World& w) {
         FillBill(e, w);
         Type(Child<TStyleEdit>(&e, "DBEdt_RealPay"), "7");
       },
       {"实付款大于了应付款，请确认是否继续保存？"}, false},
      {"paid more, Yes", sbkPurchase,
       [](TFm_DepostingBill& e, const World& w) {
         FillBill(e, w);
         Type(Child<TStyleEdit>(&e, "DBEdt_RealPay"), "7");
       },
       {"实付款大于了应付款，请确认是否继续保存？", "保存成功"}, true},
      {"several rooms, a line without one", sbkPurchase,
       [](TFm_DepostingBill& e, const World& w) {
         FillBill(e, w);
         e.Bill().AppendLines({Line(w.bolt, 1, 1, static_cast<int>(w.room2))});
         // The washers' line was appended with room 0, so once the header says several rooms it
         // has no room and saving is refused.
         ChooseRoom(e, SeveralRoomsKey);
       },
       {"有商品没有选择收入仓库,请选择!"}, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    // Only the case whose name ends in "No" queues a No. The Yes case saves on the recorder's
    // default answer.
    if (QString(c.name).endsWith("No")) scene.messages.QueueAnswer(MsgAnswer::No);
    TFm_DepostingBill editor(c.kind, 0);
    c.change(editor, scene.world);
    editor.findChild<QPushButton*>("SB_Save")->click();
    EXPECT_EQ(scene.messages.Texts(), c.messages) << c.name;
    EXPECT_EQ(scene.db.Count("StockBill"), c.saved ? 1 : 0) << c.name;
    EXPECT_EQ(editor.Bill().Mode(), c.saved ? TBillEditMode::Edit : TBillEditMode::Add) << c.name;
  }
}

TEST(DepostingBill, TheHeaderRoomGivesTheLinesTheirRooms) {
  Scene scene;
  auto& [db, clock, ini, messages, w] = scene;
  TFm_DepostingBill editor(sbkPurchase, 0);
  editor.show();
  FillBill(editor, w);
  // 收入仓库 shows only while the header room is -99.
  const auto roomColumnShown = [&] { return editor.LineGrid()->Column("StorageID")->Visible(); };
  EXPECT_FALSE(roomColumnShown());
  ChooseRoom(editor, SeveralRoomsKey);
  EXPECT_TRUE(roomColumnShown());
  ChooseRoom(editor, static_cast<int>(w.room2));
  EXPECT_FALSE(roomColumnShown());

  // Several rooms: each line keeps its own, chosen in the grid.
  ChooseRoom(editor, SeveralRoomsKey);
  // Bolts 2 × 5 in room 2. The washers' line from FillBill still has room 0.
  editor.Bill().AppendLines({Line(w.bolt, 2, 5, static_cast<int>(w.room2))});
  // The washers' line got no room: refused until it has one.
  EXPECT_FALSE(editor.SaveBill(false));
  EXPECT_EQ(db.Count("StockBill"), 0);
  messages.Clear();
  // Setting StorageID in the model stands for choosing the room in the grid's column.
  ASSERT_TRUE(editor.LineModel()->setData(
      editor.LineModel()->index(ModelRowOf(editor, w.washer), editor.LineModel()->FieldIndex("StorageID")),
      QVariant(static_cast<int>(w.room1))));
  EXPECT_TRUE(editor.SaveBill(true));
  EXPECT_EQ(messages.Texts(), QStringList({"保存成功"}));
  const QString r1 = QString::number(w.room1), r2 = QString::number(w.room2);
  const QString byGoods = "SELECT GoodsID, StorageID FROM StockDetail ORDER BY GoodsID";
  EXPECT_EQ(Rows(db, byGoods), QString::number(w.bolt) + "|" + r2 + "\n" + QString::number(w.washer) + "|" + r1);
  // Saved again with -99: every line keeps its room; with a real room every line moves there.
  EXPECT_TRUE(editor.SaveBill(false));
  EXPECT_EQ(Rows(db, byGoods), QString::number(w.bolt) + "|" + r2 + "\n" + QString::number(w.washer) + "|" + r1);
  ChooseRoom(editor, static_cast<int>(w.room1));
  EXPECT_TRUE(editor.SaveBill(false));
  EXPECT_EQ(Rows(db, byGoods), QString::number(w.bolt) + "|" + r1 + "\n" + QString::number(w.washer) + "|" + r1);
  // ShouldPay 16 is the washers' 3 × 2 plus the bolts' 2 × 5.
  EXPECT_EQ(Rows(db, "SELECT StorageID, ShouldPay FROM StockBill"), r1 + "|16");
}

// Runs once on a stored bill in Edit mode and once on a new bill whose lines live only in memory.
// In both, a production date typed in the grid must yield the end of validity.
TEST(DepostingBill, AProductionDateInTheGridGivesTheEndOfValidity) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "new");
    Scene scene;
    auto& [db, clock, ini, messages, w] = scene;
    TFm_DepostingBill editor(sbkPurchase, 0);
    editor.show();
    FillBill(editor, w);
    editor.Bill().AppendLines({Line(w.bolt, 1, 1)});
    editor.ShowBill();
    editor.SaveBill(false);
    if (stored) {
      ASSERT_EQ(editor.Bill().Mode(), TBillEditMode::Edit);
    }
    if (!stored) {
      // A new bill: start again and keep its lines in memory.
      db.Exec("DELETE FROM StockDetail");
      db.Exec("DELETE FROM StockBill");
    }
    TFm_DepostingBill fresh(sbkPurchase, 0);
    TFm_DepostingBill& bill = stored ? editor : fresh;
    if (!stored) {
      fresh.show();
      FillBill(fresh, w);
      fresh.Bill().AppendLines({Line(w.bolt, 1, 1)});
      fresh.ShowBill();
    }
    MemoryGridModel* model = bill.LineModel();
    const int produce = model->FieldIndex("ProduceDate");
    const int validity = model->FieldIndex("PeriodOfValidity");
    // A term of 30 days gives the end; a term of 0 leaves the end typed before.
    struct Case {
      qint64 goods;
      QString produced;
      QVariant end;
    } cases[] = {{w.bolt, "2024-01-31", "2024-03-01"}, {w.washer, "2024-01-31", "2030-01-01"}};
    for (const Case& c : cases) {
      const int row = ModelRowOf(bill, c.goods);
      bill.LineGrid()->SetCurrentRecord(row);
      // The end is typed before the production date, so a goods with a term overwrites it and one
      // without keeps it. For bolts, 2024-01-31 plus 30 days is 2024-03-01 because 2024 is a leap
      // year.
      model->setData(model->index(row, validity), "2030-01-01");
      model->setData(model->index(row, produce), c.produced);
      EXPECT_EQ(model->Value(ModelRowOf(bill, c.goods), validity), c.end) << c.goods;
    }
    EXPECT_TRUE(bill.SaveBill(false));
    EXPECT_EQ(Rows(db, "SELECT GoodsID, ProduceDate, PeriodOfValidity FROM StockDetail ORDER BY GoodsID"),
              QString::number(w.bolt) + "|2024-01-31|2024-03-01\n" + QString::number(w.washer) +
                  "|2024-01-31|2030-01-01");
  }
}

// A new bill is posted straight from Add mode. In the failing pass the hook throws once the money
// is posted, and no bill, lot or payable may remain. The editor must also stay in Add mode with
// its two lines (washers and bolts) still editable.
TEST(DepostingBill, ANewBillPostsDirectlyAndAFailedPostingChangesNothing) {
  for (const bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "failing" : "posting");
    Scene scene;
    auto& [db, clock, ini, messages, w] = scene;
    TFm_DepostingBill editor(sbkPurchase, 0);
    editor.show();
    FillBill(editor, w);
    TBillLine dated = Line(w.bolt, 4, 2.5);
    dated.produceDate = QDate(2024, 1, 31);
    dated.periodOfValidity = QDate(2024, 3, 1);
    editor.Bill().AppendLines({dated});
    Type(Child<TStyleEdit>(&editor, "DBEdt_RealPay"), "5");
    if (fail)
      SetPostingHook([](TPostingStage stage, qint64) {
        if (stage == TPostingStage::MoneyPosted) throw VarloError(QStringLiteral("磁盘已满"));
      });
    editor.findChild<QPushButton*>("SB_Depos")->click();
    // Cleared right after the click so the hook does not fire in the other pass.
    SetPostingHook({});
    if (fail) {
      EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
      EXPECT_TRUE(messages.Texts(MsgKind::Information).isEmpty()) << messages.Texts().join("\n").toStdString();
      EXPECT_EQ(db.Count("StockBill"), 0);
      EXPECT_EQ(db.Count("GoodsStockDetail"), 0);
      EXPECT_EQ(db.Count("AccountPayable"), 0);
      EXPECT_EQ(editor.Bill().Mode(), TBillEditMode::Add);
      EXPECT_EQ(editor.Bill().LineCount(), 2);
      EXPECT_TRUE(editor.findChild<QPushButton*>("SB_Save")->isEnabled());
      EXPECT_TRUE(editor.findChild<QPushButton*>("SpeedButton2")->isEnabled());
      continue;
    }
    // ShouldPay 16 is 4 × 2.5 for the bolts plus 3 × 2 for the washers, and RealPay is the 5
    // typed. Each new lot starts with RetainAmount equal to Amount. The payable goes to
    // counterpart 1, the provider.
    EXPECT_EQ(messages.Texts(), QStringList({"您确信入库吗?数据入库后将不能再修改", "入库成功"}));
    const qint64 bill = editor.Bill().BillID();
    EXPECT_EQ(Rows(db, "SELECT IsSent, IsCancelImport, ShouldPay, RealPay FROM StockBill"), "1|0|16|5");
    EXPECT_EQ(Rows(db, "SELECT GoodsID, StorageID, ProduceDate, PeriodOfValidity FROM StockDetail ORDER BY GoodsID"),
              QString("%1|%2|2024-01-31|2024-03-01\n%3|%2|null|null").arg(w.bolt).arg(w.room1).arg(w.washer));
    EXPECT_EQ(Rows(db, "SELECT GoodsID, StorageID, Amount, RetainAmount, Price, StockBillID FROM GoodsStockDetail "
                       "ORDER BY GoodsID"),
              QString("%1|%2|4|4|2.5|%3\n%4|%2|3|3|2|%3").arg(w.bolt).arg(w.room1).arg(bill).arg(w.washer));
    EXPECT_EQ(Rows(db, "SELECT ProviderID, ShouldPay, RealPay, StockBillID FROM AccountPayable"),
              QString("1|16|5|%1").arg(bill));
    // Read-only: "保存(&S)" and the line commands disabled, the grid locked; print and close stay.
    for (const char* name : {"SB_Save", "SB_Depos", "SpeedButton2", "SpeedButton4", "SpeedButton5"})
      EXPECT_FALSE(editor.findChild<QPushButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(editor.findChild<QPushButton*>("SB_Close")->isEnabled());
    EXPECT_FALSE(editor.LineGrid()->Column("Amount")->Editable());
  }
}

// The service posts and then cancels the bill, which removes its lots. An editor opened on the
// stored bill must post it again, clear IsCancelImport and rebuild both the lot and the stock
// total of 4.
TEST(DepostingBill, ABillWhosePostingWasTakenBackPostsAgainWithTheRecalculation) {
  Scene scene;
  auto& [db, clock, ini, messages, w] = scene;
  StockFixture fx(db);
  const qint64 bill = fx.AddStockBill(sbkPurchase, "2024-03-01", {{w.bolt, w.room1, 4, 2}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill));
  ASSERT_NO_THROW(db.Module()->Bills()->CancelStockIn(bill));
  EXPECT_EQ(db.Count("GoodsStockDetail"), 0);
  messages.Clear();
  {
    TFm_DepostingBill editor(sbkPurchase, static_cast<int>(bill));
    EXPECT_TRUE(editor.PostBill(true));
  }
  EXPECT_EQ(messages.Texts().last(), "入库成功");
  EXPECT_EQ(Rows(db, "SELECT IsSent, IsCancelImport FROM StockBill"), "1|0");
  EXPECT_EQ(Rows(db, "SELECT GoodsID, StorageID, RetainAmount FROM GoodsStockDetail"),
            QString("%1|%2|4").arg(w.bolt).arg(w.room1));
  EXPECT_EQ(Rows(db, "SELECT GoodsID, StorageID, Amount FROM GoodsStock"), QString("%1|%2|4").arg(w.bolt).arg(w.room1));
}

// Each kind lists its own counterparts. Sale returns match the name case-insensitively with its
// apostrophe, and match the phone prefix "1390". Production and requisition returns list
// departments, so names are read from DeptName instead of CustomerName.
TEST(DepostingBill, TheCounterpartPanelListsTheKindsCounterparts) {
  struct Case {
    int kind;
    QString search;
    QStringList names;
  } cases[] = {
      {sbkPurchase, "", {"供应商"}},
      {sbkSaleReturn, "", {"O'Brien 客户"}},
      {sbkSaleReturn, "o'b", {"O'Brien 客户"}},
      {sbkSaleReturn, "1390", {"O'Brien 客户"}},
      {sbkSaleReturn, "旧", {}},  // a voided partner is no counterpart of a new bill, searched or not
      {sbkProduction, "", {"装配车间", "仓储部"}},
      {sbkRequisitionReturn, "仓储", {"仓储部"}},
      {sbkBorrowIn, "", {"往来单位"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    TFm_DepostingBill editor(c.kind, 0);
    editor.SearchCounterparts(c.search);
    const GridDataModel* model = editor.CounterpartGrid()->Model();
    QStringList names;
    const QString field = StockBillKindInfo(c.kind).CounterpartIsDepartment() ? "DeptName" : "CustomerName";
    for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, field).toString();
    EXPECT_EQ(names, c.names) << c.kind << " " << c.search.toStdString();
    // A row chosen becomes the bill's counterpart and its name shows.
    if (c.names.isEmpty()) continue;
    editor.ChooseCounterpart(0);
    EXPECT_EQ(Child<TKtEdit>(&editor, "DBEdt_CustomerName")->Text(), c.names.first());
    EXPECT_GT(editor.Bill().CounterpartID(), 0);
  }
}

// The new-bill procedure found through the registry opens the editor modally. The handler fills it
// in, takes two lines through the goods picker and its amount dialog, saves, posts and closes.
// Nested handlers answer each modal in turn.
TEST(DepostingBill, ABillEnteredEndToEndPostsAsTheServiceDoes) {
  Scene scene;
  auto& [db, clock, ini, messages, w] = scene;
  ShowRegistryScope registry;
  RegisterBillsWindows();
  ASSERT_TRUE(ShowProcedureOf(ShowNewStockBillProc));
  bool shown = false;
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_DepostingBill*>(modal);
    ASSERT_NE(editor, nullptr);
    shown = true;
    EXPECT_EQ(Child<QLabel>(editor, "LblTitle")->text(), "入库单(采购收货入库)");
    editor->SearchCounterparts(QString());
    editor->ChooseCounterpart(0);
    ChooseRoom(*editor, static_cast<int>(w.room2));
    ChooseAccount(*editor, w.account);
    // "选择(&T)": two lines through the picker.
    WhenModalShown([&](QWidget* pickerWindow) {
      auto* picker = qobject_cast<TFm_SelectGoods*>(pickerWindow);
      ASSERT_NE(picker, nullptr);
      // Type 1 is the only goods type, so its list holds both goods.
      picker->TypeTree()->Select(1);
      for (const auto& [goods, amount, price] : {std::tuple{w.bolt, "4", "2.5"}, std::tuple{w.washer, "10", "0.8"}}) {
        const GridDataModel* list = picker->GoodsGrid()->Model();
        for (int r = 0; r < list->rowCount(); ++r)
          if (list->Value(r, "GoodsID").toLongLong() == goods) picker->GoodsGrid()->SetCurrentRecord(r);
        WhenModalShown([&](QWidget* dialog) {
          Type(Child<TStyleEdit>(dialog, "DBEdt_Amount"), amount);
          Type(Child<TStyleEdit>(dialog, "DBEdt_Price"), price);
          Child<QPushButton>(dialog, "BitBtn1")->click();
        });
        // Picking opens the amount dialog, which the handler queued just above fills and confirms.
        picker->PickCurrent();
      }
      Child<QPushButton>(picker, "BitBtn1")->click();
    });
    Child<QPushButton>(editor, "SpeedButton2")->click();
    EXPECT_EQ(editor->Bill().LineCount(), 2);
    // 18 is the bolts' 4 × 2.5 plus the washers' 10 × 0.8.
    EXPECT_EQ(Child<TStyleEdit>(editor, "DBEdt_ShouldPay")->text(), "18");
    Type(Child<TStyleEdit>(editor, "DBEdt_RealPay"), "10");
    editor->findChild<QPushButton*>("SB_Save")->click();
    editor->findChild<QPushButton*>("SB_Depos")->click();
    KeepScreenshot(editor, "DepostingBill.png");
    editor->findChild<QPushButton*>("SB_Close")->click();
  });
  ShowProcedureOf(ShowNewStockBillProc)(sbkPurchase);
  ASSERT_TRUE(shown);
  EXPECT_EQ(messages.Texts(), QStringList({"保存成功", "您确信入库吗?数据入库后将不能再修改", "入库成功"}));

  // The same bill stored and posted by the service alone gives the same lots and payable.
  const qint64 bill = db.Scalar("SELECT StockBillID FROM StockBill").toLongLong();
  // The twin copies the header with its code suffixed 'B' and IsSent and IsCancelImport reset to
  // 0, so it is an unposted copy. Its lines are copied in DetailID order so the lots compare row
  // by row.
  db.Exec("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, RealPay, AccountID, StorageID, "
          "ShouldPay, StockTypeID, AddDate, IsSent, IsCancelImport) SELECT StockBillCode || 'B', ProviderID, StockDate, "
          "UserID, RealPay, AccountID, StorageID, ShouldPay, StockTypeID, AddDate, 0, 0 FROM StockBill "
          "WHERE StockBillID = ?",
          {bill});
  const qint64 twin = db.Scalar("SELECT MAX(StockBillID) FROM StockBill").toLongLong();
  db.Exec("INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) "
          "SELECT ?, GoodsID, Amount, UnitPrice, StorageID FROM StockDetail WHERE StockBillID = ? ORDER BY DetailID",
          {twin, bill});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(twin));
  const auto lots = [&](qint64 id) {
    return Rows(db, "SELECT GoodsID, StorageID, Amount, RetainAmount, Price, AddDate FROM GoodsStockDetail "
                    "WHERE StockBillID = ? ORDER BY DetailID", {id});
  };
  const auto payable = [&](qint64 id) {
    return Rows(db, "SELECT HappenDate, ProviderID, ShouldPay, RealPay, Balance, AccountID FROM AccountPayable "
                    "WHERE StockBillID = ?", {id});
  };
  EXPECT_EQ(lots(bill), lots(twin));
  EXPECT_EQ(payable(bill), payable(twin));
  EXPECT_EQ(lots(bill), QString("%1|%3|4|4|2.5|2024-03-05\n%2|%3|10|10|0.8|2024-03-05")
                            .arg(w.bolt).arg(w.washer).arg(w.room2));
  EXPECT_FALSE(payable(bill).isEmpty());
}
