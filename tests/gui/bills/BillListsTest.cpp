// The stock-out list "出库登记" and the stock-in list "入库管理" on real bills: the periods and
// their ini key, the specific period, posting and taking back through the bill service, delete,
// the export, the settings dialogs, the kind names and the way in from the main window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <tuple>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <memory>
#include <QtTest/QTest>

#include "support/gui/MainWindowFixture.h"
#include "core/base/BillKinds.h"
#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/IniKeys.h"
#include "core/bills/BillLists.h"
#include "core/bills/BillService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/StockEngine.h"
#include "gui/bills/BillLists.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/BillSettings.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/ReportProcedures.h"
#include "gui/shell/HelpViewer.h"
#include "gui/shell/Main.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Drives the stock-out list TFm_ShipmentManage and the stock-in list TFm_Depositing over a
// TestDatabase with real bills, with the clock fixed at Now, Friday 10 May 2024. BillListsWindow
// signs in user 1 and seeds one room, one goods with 10 received and one customer. It records
// shown messages, and Sale adds a one-line sale bill for that customer. Tests act through each
// list's named commands and methods, then read the database, OnHand and the recorded messages.
// MainScene builds similar data under a MainWindowFixture for the tests that open the lists from
// the main window's menu.
const QDateTime Now(QDate(2024, 5, 10), QTime(9, 30));

QStringList Column(GridDataModel& model, const char* field) {
  // FetchAll first, so a model that fetches lazily reports every row; values come back as text, so
  // ids compare as their decimal strings.
  model.FetchAll();
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.Value(r, QString::fromLatin1(field)).toString();
  return values;
}

class BillListsWindow : public ::testing::Test {
 protected:
  BillListsWindow() {
    // User 1 is signed in before any list opens, because the take-back command is offered to user
    // 1 only.
    TestDatabase::SignIn(1, 0);
    room = fx.AddRoom("一号库");
    goods = fx.AddGoods("螺丝");
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, MobilePhone, IsValid) VALUES ('华东商行', 2, '13900001111', 1)");
    // last_insert_rowid is read straight after the customer insert, before any other insert can
    // change it.
    customer = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    // 10 screws received at 5 each: the stock every posting test counts from.
    fx.AddReceivedLot(goods, room, 10, 5, "2024-05-01");
  }
  // Clears any posting hook a test installed, even when an assertion ended that test early.
  ~BillListsWindow() override { SetPostingHook({}); }

  qint64 Sale(const QString& date, double amount) {
    // A sale at 12 per unit; the customer is written on afterwards, since AddShipmentBill is given
    // none.
    const qint64 bill = fx.AddShipmentBill(shkSale, date, {{goods, room, amount, 12}});
    db.Exec("UPDATE ShipmentBill SET CustomerID = ?, CustomerName = '华东商行' WHERE ShipmentBillID = ?", {customer, bill});
    return bill;
  }
  double OnHand() const { return fx.OnHand(goods, room); }
  QVariant Sent(const char* table, const char* key, qint64 id) const {
    // Table and key are formatted into the SQL text, so only literal names from the tests go here;
    // the id itself is bound.
    return db.Scalar(QStringLiteral("SELECT IsSent FROM %1 WHERE %2 = ?").arg(table, key), {id});
  }

  // ini and clock are declared before db, so they exist before the database and fixture are built.
  TestIniFile ini;
  FixedClock clock{Now};
  TestDatabase db;
  StockFixture fx{db};
  MessageRecorder messages;
  qint64 room = 0, goods = 0, customer = 0;
};

TEST_F(BillListsWindow, OpensOnThisMonthAndEveryPeriodWritesItsIndex) {
  const qint64 may = Sale("2024-05-08", 1);
  // A 1990 bill lies outside every bounded period and lists only under M_All.
  const qint64 old = Sale("1990-03-01", 1);
  TFm_ShipmentManage list;
  // No key yet: this month.
  EXPECT_EQ(list.PeriodStart(), QDate(2024, 5, 1));
  EXPECT_EQ(list.PeriodEnd(), QDate(2024, 5, 31));
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), QStringList{QString::number(may)});
  EXPECT_EQ(list.Tip()->text(), "当前显示记录时间从：2024-05-01 -- 2024-05-31");

  // Each command writes its own index to the ini key. Rolling periods end tomorrow, 11 May: one
  // week back is 4 May, one month is 10 April and one year is 10 May 2023. This week starts on
  // Monday 6 May, and M_All clears both bounds.
  const struct {
    const char* command;
    const char* index;
    QDate from;
    QDate to;
  } cases[] = {
      {"M_OneWeek", "2", QDate(2024, 5, 4), QDate(2024, 5, 11)},
      {"M_OneMonth", "3", QDate(2024, 4, 10), QDate(2024, 5, 11)},
      {"M_OneYear", "4", QDate(2023, 5, 10), QDate(2024, 5, 11)},
      {"M_ThisWeek", "5", QDate(2024, 5, 6), QDate(2024, 5, 11)},
      {"M_ThisYear", "7", QDate(2024, 1, 1), QDate(2024, 12, 31)},
      {"M_ThisMonth", "6", QDate(2024, 5, 1), QDate(2024, 5, 31)},
      {"M_All", "1", QDate(), QDate()},
  };
  for (const auto& c : cases) {
    list.Command(c.command)->trigger();
    EXPECT_EQ(IniRead(IniKeys::ShipmentListIndex), c.index) << c.command;
    EXPECT_EQ(list.PeriodStart(), c.from) << c.command;
    EXPECT_EQ(list.PeriodEnd(), c.to) << c.command;
  }
  // "显示所有记录" has no bound: the bill of 1990 is listed.
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), (QStringList{QString::number(old), QString::number(may)}));

  // The next window opens on the stored period; the stock-in list keeps its own key.
  TFm_ShipmentManage again;
  // The last command run was M_All (index 1), so a new window opens with no bound.
  EXPECT_FALSE(again.PeriodStart().isValid());
  // The stock-in key reads 6, the this-month index, untouched by the stock-out commands above.
  EXPECT_EQ(IniRead(IniKeys::DepostingListIndex), "6");
  // A stored index that names no period leaves the list empty until the user searches.
  IniWrite(IniKeys::DepostingListIndex, "abc");
  TFm_Depositing empty;
  EXPECT_FALSE(empty.List()->HasRecords());
  // Any period command reloads the list, here with no date bound.
  empty.Command("M_All")->trigger();
  EXPECT_TRUE(empty.List()->HasRecords());
}

TEST_F(BillListsWindow, SpecificPeriodThroughTheDateDialog) {
  Sale("2024-05-08", 1);
  const qint64 april = Sale("2024-04-02", 1);
  TFm_ShipmentManage list;
  // Cancel keeps the period.
  EXPECT_TRUE(WithModal<TFm_SelectDate>([&] { list.Command("M_SepcTime")->trigger(); }, [](TFm_SelectDate&) {}));
  EXPECT_EQ(list.PeriodStart(), QDate(2024, 5, 1));
  // An empty start is refused and the dialog stays; cancelling afterwards still changes nothing.
  EXPECT_TRUE(WithModal<TFm_SelectDate>([&] { list.Command("M_SepcTime")->trigger(); }, [](TFm_SelectDate& dialog) {
    // The end box opens on today's date from the fixed clock, while the start stays empty.
    EXPECT_EQ(dialog.EndEdit()->Date(), QDate(2024, 5, 10));
    dialog.BitBtn1Click();
    EXPECT_TRUE(dialog.isVisible());
  }));
  EXPECT_TRUE(messages.Texts().contains("请选择开始时间！"));
  EXPECT_EQ(list.PeriodStart(), QDate(2024, 5, 1));
  // A chosen period is taken and searched; the ini key keeps the last command's number.
  EXPECT_TRUE(WithModal<TFm_SelectDate>([&] { list.Command("M_SepcTime")->trigger(); }, [](TFm_SelectDate& dialog) {
    dialog.StartEdit()->SetDate(QDate(2024, 4, 1));
    dialog.EndEdit()->SetDate(QDate(2024, 4, 30));
    dialog.BitBtn1Click();
  }));
  EXPECT_EQ(list.PeriodStart(), QDate(2024, 4, 1));
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), QStringList{QString::number(april)});
  EXPECT_EQ(IniRead(IniKeys::ShipmentListIndex), "6");
}

TEST_F(BillListsWindow, FilterBoxesSearchWithAndWithoutDates) {
  const qint64 may = Sale("2024-05-08", 1);
  const qint64 old = Sale("2020-01-01", 1);
  // The receiver holds a single quote, stored with SQL's doubled-quote escape, so the receiver box
  // must match it literally later.
  db.Exec("UPDATE ShipmentBill SET Receiver = '李''四' WHERE ShipmentBillID = ?", {may});
  TFm_ShipmentManage list;
  // The phone number finds the customer on both bills; SearchByDate keeps this month's bounds, so
  // only the May bill lists.
  list.PartnerBox()->setEditText("13900001111");
  list.SearchByDate();
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), QStringList{QString::number(may)});
  // Enter: every date, the tip stays.
  const QString tip = list.Tip()->text();
  // Return in a filter box searches every date, so the 2020 bill comes back.
  QTest::keyClick(list.GoodsNameEdit(), Qt::Key_Return);
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), (QStringList{QString::number(old), QString::number(may)}));
  EXPECT_EQ(list.Tip()->text(), tip);
  // The quote typed here is matched as text, and only the May bill has that receiver.
  list.ReceiverEdit()->setText("李'四");
  list.Command("M_All")->trigger();
  EXPECT_EQ(Column(*list.List()->Records(), "ShipmentBillID"), QStringList{QString::number(may)});
}

TEST_F(BillListsWindow, StockOutPostTakeBackAndPostAgain) {
  const qint64 bill = Sale("2024-05-08", 2);
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));
  // Before posting, the post command is enabled and the line model holds the bill's one line.
  EXPECT_TRUE(list.Command("TBImport")->isEnabled());
  EXPECT_EQ(Column(*list.LineModel(), "GoodsName"), QStringList{"螺丝"});

  // Posting takes 2 of the 10 on hand, leaving 8, and turns the commands over: post and delete
  // off, take-back on.
  list.PostBill();
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 8);
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"出库操作完成!"});
  EXPECT_FALSE(list.Command("TBImport")->isEnabled());
  EXPECT_FALSE(list.Command("TB_Delete")->isEnabled());
  EXPECT_TRUE(list.Command("N_CancelImport")->isEnabled());
  // Posted again from a stale button: the service refuses, nothing changes.
  messages.Clear();
  list.PostBill();
  EXPECT_DOUBLE_EQ(OnHand(), 8);
  EXPECT_FALSE(messages.Texts().contains("出库操作完成!"));

  messages.Clear();
  // Taking back returns the 2, clears IsSent and sets IsCancelUpdate; posting again clears that
  // flag.
  list.CancelPosting();
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?", {bill}).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 10);
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"取消出库操作完成!"});

  messages.Clear();
  list.PostBill();
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?", {bill}).toInt(), 0);
  EXPECT_DOUBLE_EQ(OnHand(), 8);
  // The list shows the state it stored (dark green is drawn from IsSent).
  EXPECT_EQ(list.Grid()->CurrentValue("IsSent").toInt(), 1);
}

TEST_F(BillListsWindow, FailedPostingShowsNoSuccessAndTakeBackOnlyForUserOne) {
  const qint64 bill = Sale("2024-05-08", 2);
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));
  // The hook throws once the MoneyPosted stage is reached; afterwards the bill is still unsent
  // with 10 on hand, so no part of the posting remains.
  SetPostingHook([](TPostingStage stage, qint64) {
    if (stage == TPostingStage::MoneyPosted) throw VarloError("磁盘已满");
  });
  list.PostBill();
  // Cleared before the checks, so the second PostBill runs normally.
  SetPostingHook({});
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 0);
  EXPECT_DOUBLE_EQ(OnHand(), 10);
  EXPECT_FALSE(messages.Texts().contains("出库操作完成!"));
  EXPECT_FALSE(messages.Texts(MsgKind::Error).isEmpty());

  list.PostBill();
  ASSERT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 1);
  // Another user sees no take-back, and the command refuses when run anyway.
  TestDatabase::SignIn(2, 0);
  TFm_ShipmentManage other;
  ASSERT_TRUE(other.List()->Locate(static_cast<int>(bill)));
  EXPECT_FALSE(other.Command("N_CancelImport")->isVisible());
  messages.Clear();
  other.CancelPosting();
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 8);
  EXPECT_FALSE(messages.Texts().contains("取消出库操作完成!"));
}

TEST_F(BillListsWindow, StockInPostTakeBackPostAgainAndDelete) {
  // Two purchase bills, 4 and 1 at 3 each; only the first is posted.
  const qint64 bill = fx.AddStockBill(sbkPurchase, "2024-05-09", {{goods, room, 4, 3}});
  const qint64 other = fx.AddStockBill(sbkPurchase, "2024-05-09", {{goods, room, 1, 3}});
  TFm_Depositing list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));
  // Stock-in posting adds 4 to the 10 on hand and, unlike stock-out, shows no information message.
  list.PostBill();
  EXPECT_EQ(Sent("StockBill", "StockBillID", bill).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 14);
  EXPECT_TRUE(messages.Texts(MsgKind::Information).isEmpty());
  list.CancelPosting();
  EXPECT_EQ(Sent("StockBill", "StockBillID", bill).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT IsCancelImport FROM StockBill WHERE StockBillID = ?", {bill}).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 10);
  list.PostBill();
  EXPECT_EQ(Sent("StockBill", "StockBillID", bill).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 14);

  // A posted bill is not deleted, even when the command runs; an unposted one goes with its lines.
  EXPECT_FALSE(list.Command("TB_Delete")->isEnabled());
  // RunGuarded wraps the call, so the refusal shows up among the recorded error messages.
  RunGuarded([&] { list.DeleteBill(); });
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StockBill WHERE StockBillID = ?", {bill}).toInt(), 1);
  EXPECT_TRUE(messages.Texts(MsgKind::Error).contains("该入库单已入库,不能删除!"));
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(other)));
  // The unposted bill goes with its StockDetail lines and drops out of the reloaded list.
  list.DeleteBill();
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StockBill WHERE StockBillID = ?", {other}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StockDetail WHERE StockBillID = ?", {other}).toInt(), 0);
  const QStringList listed = Column(*list.List()->Records(), "StockBillID");
  EXPECT_TRUE(listed.contains(QString::number(bill)));
  EXPECT_FALSE(listed.contains(QString::number(other)));
}

TEST_F(BillListsWindow, TakeBackRefusedWhileAReceiptIsRegistered) {
  const qint64 bill = Sale("2024-05-08", 2);
  // Posted through the bill service directly, which books the receivable read below.
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
  const qint64 receivable = db.Scalar("SELECT ReceivableID FROM AccountReceivable WHERE ShipmentBillID = ?", {bill}).toLongLong();
  ASSERT_GT(receivable, 0);
  // A receipt registered against that receivable blocks the take-back: the bill stays posted and
  // an error is shown.
  db.Exec("INSERT INTO ReceiveReg (ReceivableID, RegDate, ReceiveMoney) VALUES (?, '2024-05-09', 5)", {receivable});
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));
  list.CancelPosting();
  EXPECT_EQ(Sent("ShipmentBill", "ShipmentBillID", bill).toInt(), 1);
  EXPECT_DOUBLE_EQ(OnHand(), 8);
  EXPECT_FALSE(messages.Texts().contains("取消出库操作完成!"));
  EXPECT_FALSE(messages.Texts(MsgKind::Error).isEmpty());
}

TEST_F(BillListsWindow, RefreshListShowsASavedBillAndAChangeKeepsTheCurrentOne) {
  const qint64 first = Sale("2024-05-08", 1);
  const qint64 second = Sale("2024-05-09", 1);
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(first)));
  // An editor saved a bill and asks for it.
  const qint64 saved = Sale("2024-05-10", 3);
  // RefreshList with a key reloads, moves onto that bill and loads its lines, hence the single
  // amount 3.
  list.RefreshList(static_cast<int>(saved));
  EXPECT_EQ(list.List()->CurrentKey(), saved);
  EXPECT_EQ(Column(*list.LineModel(), "Amount"), QStringList{"3"});
  // Another change is announced: the list reloads once, on the same bill.
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(second)));
  db.Exec("UPDATE ShipmentBill SET PaperCode = 'NEW' WHERE ShipmentBillID = ?", {second});
  // Announced twice before events run; after processing, the current bill is kept and the grid
  // shows the PaperCode read fresh from the database.
  AnnounceChange(ChangeKind::Bills);
  AnnounceChange(ChangeKind::Bills);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.List()->CurrentKey(), second);
  EXPECT_EQ(list.Grid()->CurrentValue("PaperCode").toString(), "NEW");
}

TEST_F(BillListsWindow, AStoredBillChangedInItsEditorAndClosedPostsTheTotalsItShowed) {
  // 电缆 1 x 15 and 开关 2 x 8: 31 due.
  const qint64 cable = fx.AddGoods("电缆");
  const qint64 switches = fx.AddGoods("开关");
  fx.AddReceivedLot(cable, room, 20, 6, "2024-05-01");
  fx.AddReceivedLot(switches, room, 20, 3, "2024-05-01");
  const qint64 bill = fx.AddShipmentBill(shkSale, "2024-05-08", {{cable, room, 1, 15}, {switches, room, 2, 8}});
  db.Exec("UPDATE ShipmentBill SET CustomerID = ?, CustomerName = '华东商行' WHERE ShipmentBillID = ?", {customer, bill});
  ShowRegistryScope scope;
  RegisterBillsWindows();
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));

  // 修改 from the list; in the editor 修改(&A) on the cable's line: quantity 10, 确定, then 关闭.
  QString shown;
  bool edited = false;
  // Runs when EditBill opens the editor modally: it selects the cable line, changes its quantity
  // through the line dialog, reads the total and closes.
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_ShipmentBill*>(modal);
    ASSERT_NE(editor, nullptr);
    for (int row = 0; row < editor->LineModel()->rowCount(); ++row)
      if (editor->LineModel()->Value(row, "GoodsID").toLongLong() == cable) editor->LineGrid()->SetCurrentRecord(row);
    edited = WithModal<TFm_ConfirmSaleSelGoods>([&] { editor->findChild<QPushButton*>("SpeedButton5")->click(); },
                                               [&](TFm_ConfirmSaleSelGoods& dialog) {
                                                 auto* amount = dialog.findChild<TStyleEdit*>("DBEdt_Amount");
                                                 amount->setFocus();
                                                 amount->selectAll();
                                                 QTest::keyClicks(amount, "10");
                                                 dialog.findChild<QPushButton*>("BitBtn1")->click();
                                               });
    // The total the editor shows after the change: 10 x 15 + 2 x 8 = 166.
    shown = editor->findChild<TStyleEdit*>("DBEdt_ShouldReceive")->text();
    editor->findChild<QPushButton*>("SB_Close")->click();
  });
  list.EditBill();
  ASSERT_TRUE(edited);
  EXPECT_EQ(shown.toDouble(), 166);
  // Closing the editor stored that same 166 as both the original price and the amount due.
  EXPECT_EQ(db.Scalar("SELECT OriginalPrice || '|' || ShouldReceive FROM ShipmentBill WHERE ShipmentBillID = ?", {bill})
                .toString(),
            "166.0|166.0");

  // 出库 from the list books the receivable of what the editor showed.
  messages.Clear();
  // Posting from the list books a receivable of 166 with an unpaid balance of 166.
  list.PostBill();
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"出库操作完成!"});
  EXPECT_EQ(db.Scalar("SELECT ShouldReceive || '|' || Balance FROM AccountReceivable WHERE ShipmentBillID = ?", {bill})
                .toString(),
            "166.0|166.0");
}

TEST_F(BillListsWindow, PrintAndDesignThroughTheirProceduresOnceRegistered) {
  const qint64 bill = Sale("2024-05-08", 1);
  ShowRegistryScope scope;
  // Both procedures are removed first, so the print and design commands start disabled.
  ShowRegistry::Instance().Unregister(PrintShipmentBillProc.Key());
  ShowRegistry::Instance().Unregister(ShowReportDesignProc.Key());
  TFm_ShipmentManage list;
  ASSERT_TRUE(list.List()->Locate(static_cast<int>(bill)));
  for (const char* name : {"TB_Print", "N_PrintDeliver", "TB_Design", "N_Design6"})
    EXPECT_FALSE(list.Command(name)->isEnabled()) << name;

  std::vector<std::tuple<int, int, int>> printed;
  // The registered print procedure records its arguments and raises PrintNum by one per call.
  RegisterShowProcedure(PrintShipmentBillProc, [&](int id, int kind, int reportId) {
    printed.emplace_back(id, kind, reportId);
    db.Exec("UPDATE ShipmentBill SET PrintNum = IFNULL(PrintNum, 0) + 1 WHERE ShipmentBillID = ?", {id});
  });
  std::vector<std::pair<int, int>> designed;
  RegisterShowProcedure(ShowReportDesignProc, [&](int type, int two) { designed.emplace_back(type, two); });
  // Registering both enables all four commands on the list that is already open.
  for (const char* name : {"TB_Print", "N_PrintDeliver", "TB_Design", "N_Design6"})
    EXPECT_TRUE(list.Command(name)->isEnabled()) << name;

  list.Command("TB_Print")->trigger();
  list.Command("N_PrintDeliver")->trigger();
  using Print = std::tuple<int, int, int>;
  // TB_Print prints the sale layout and N_PrintDeliver the delivery note, both with report id 0.
  EXPECT_EQ(printed, (std::vector<Print>{{int(bill), shkSale, 0}, {int(bill), shkDeliveryNote, 0}}));
  // The list shows the print count at once.
  EXPECT_EQ(list.Grid()->CurrentValue("PrintNum").toInt(), 2);
  // The bill menu's print items: the default layout and the kind's templates.
  emit list.PopupMenu()->aboutToShow();
  ASSERT_FALSE(list.PrintTemplateMenu()->actions().isEmpty());
  EXPECT_EQ(list.PrintTemplateMenu()->actions().first()->text(), "默认报表");
  list.PrintTemplateMenu()->actions().first()->trigger();
  EXPECT_EQ(printed.back(), (Print{int(bill), shkSale, 0}));

  list.Command("TB_Design")->trigger();
  list.Command("N_Design6")->trigger();
  // Design receives 2 first and the number from the command second: 2 for TB_Design and 6 for
  // N_Design6.
  EXPECT_EQ(designed, (std::vector<std::pair<int, int>>{{2, 2}, {2, 6}}));
}

TEST_F(BillListsWindow, ReportDesignHelpOpensTheGuideBesideTheProgram) {
  // Built beside the program, in Chinese, with what a user needs to design a layout.
  ASSERT_EQ(TBillListWindow::DesignHelpFileName(), BinDir() + "ReportCustom.html");
  const QString guide = QString::fromUtf8(ReadFileBytes(TBillListWindow::DesignHelpFileName()));
  for (const char* part : {"报表设计帮助", "区域", "数据字段", "合计", "图片", "纸张", "设为默认", "打印记录行数"})
    EXPECT_TRUE(guide.contains(QString::fromUtf8(part))) << part;

  // Each list kind is tried with a launcher that opens the file and with one that fails; on
  // failure the guide shows in a help window inside the list, and no message appears either way.
  for (const bool browser : {true, false}) {
    SCOPED_TRACE(browser ? "with a browser" : "without one");
    FakeLauncher launcher;
    launcher.succeed = browser;
    for (const bool out : {true, false}) {
      std::unique_ptr<TBillListWindow> list;
      // out picks the stock-out list, otherwise the stock-in list.
      if (out) list = std::make_unique<TFm_ShipmentManage>();
      else list = std::make_unique<TFm_Depositing>();
      list->Command("N_DesignHelp")->trigger();
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
      TFm_Help* help = list->findChild<TFm_Help*>();
      if (browser) {
        ASSERT_FALSE(launcher.urls.empty());
        EXPECT_EQ(launcher.urls.back().toLocalFile(), BinDir() + "ReportCustom.html");
        EXPECT_EQ(help, nullptr);
      } else {
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->Browser()->toPlainText().contains(QString::fromUtf8("设为默认")));
        help->resize(820, 900);
        KeepScreenshot(help, "report-design-help.png");
        help->close();
      }
    }
  }
}

TEST_F(BillListsWindow, ExportsEveryLineOfTheListedBills) {
  std::vector<TestLine> five;
  // Five lines with amounts 1 to 5 at 2 each.
  for (int i = 1; i <= 5; ++i) five.push_back({goods, room, double(i), 2});
  fx.AddShipmentBill(shkSale, "2024-05-02", {{goods, room, 1, 3}, {goods, room, 2, 4}});
  // A bill without lines adds no row to the export.
  fx.AddShipmentBill(shkSale, "2024-05-03", {});
  fx.AddShipmentBill(shkSale, "2024-05-04", five);
  TFm_ShipmentManage list;
  const QString file = db.Folder().File("出库清单.xlsx");
  // Answers the export wizard: file name first, then every field, and Next to write.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->ProposedFileName(), "出库清单.xlsx");
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  list.ExportBills();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 8);  // the captions and 7 lines
  EXPECT_EQ(book.Text(0, 1), "出库单号");
  EXPECT_EQ(book.Text(0, 16), "总价");
  EXPECT_EQ(book.Text(1, 0), "1");
  EXPECT_EQ(book.Text(7, 16), "8");  // 2 x 4, the last line of the oldest bill
}

TEST_F(BillListsWindow, SettingsRoundTripAndRenamedKinds) {
  // An empty database opens on the first items and creates the rows.
  db.Exec("DELETE FROM SysParam WHERE ParamName IN ('SalePriceType', 'ShipmentBillFocusIndex')");
  EXPECT_TRUE(WithModal<TFm_ShipmentBillSet>([] { ShowShipmentBillSet(); }, [&](TFm_ShipmentBillSet& dialog) {
    EXPECT_EQ(dialog.PriceBox()->currentText(), "预设售价");
    EXPECT_EQ(dialog.CursorBox()->currentText(), "价格");
    dialog.PriceBox()->setCurrentText("单价");
    dialog.CursorBox()->setCurrentText("数量");
    // The chosen items are stored as 9 and 2.
    dialog.BitBtn1Click();
  }));
  EXPECT_EQ(db.Module()->GetSysParam("SalePriceType"), "9");
  EXPECT_EQ(db.Module()->GetSysParam("ShipmentBillFocusIndex"), "2");
  // A value outside the items shows no item, and storing with nothing chosen writes nothing.
  db.Module()->GetSysParam("StockPriceType");  // the row, so that the value is stored
  // 12 matches no item in the price box, so the box opens with nothing chosen; saving keeps 12 and
  // still writes 1 as the focus index.
  ASSERT_TRUE(db.Module()->SetSysParam("StockPriceType", "12"));
  EXPECT_TRUE(WithModal<TFm_StockBillSet>([] { ShowStockBillSet(); }, [&](TFm_StockBillSet& dialog) {
    EXPECT_EQ(dialog.PriceBox()->currentIndex(), -1);
    dialog.BitBtn1Click();
  }));
  EXPECT_EQ(db.Module()->GetSysParam("StockPriceType"), "12");
  EXPECT_EQ(db.Module()->GetSysParam("StockBillFocusIndex"), "1");

  // Kind 3 renamed in "出库类别名称维护" shows in the next list's kind box and add menu.
  EXPECT_TRUE(WithModal<TFm_ShipmentTypeEdit>([] { ShowShipmentTypeEdit(); }, [&](TFm_ShipmentTypeEdit& dialog) {
    ASSERT_TRUE(dialog.List()->Locate(3));
    // The input dialog opened by EditName receives the new name and is accepted.
    WhenModalShown([](QWidget* input) {
      auto* edit = input->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      edit->setText("车间领料");
      static_cast<QDialog*>(input)->accept();
    });
    dialog.EditName();
  }));
  TFm_ShipmentManage list;
  list.show();
  QStringList kinds;
  for (int i = 0; i < list.KindBox()->count(); ++i) kinds << list.KindBox()->itemText(i);
  EXPECT_TRUE(kinds.contains("车间领料"));
  EXPECT_EQ(list.Command("N_AddKind3")->text(), "车间领料");
}

// The main window over a set with screws in stock and the customer 华东商行, on the scenario's day.
struct MainScene {
  // The constructor body runs after all members, so room and goods already exist: 100 screws at
  // 0.5.
  MainScene() {
    fx.AddReceivedLot(goods, room, 100, 0.5, "2024-05-01");
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES ('华东商行', 2, 1)");
  }
  MainWindowFixture f;
  ShowRegistryScope scope;
  TestIniFile ini;
  FixedClock clock{Now};
  MessageRecorder messages;
  // db refers to the main window fixture's database, so f must be declared first; fx, room and
  // goods are built from it in order.
  TestDatabase& db = f.Db();
  StockFixture fx{db};
  const qint64 room = fx.AddRoom("一号库");
  const qint64 goods = fx.AddGoods("不锈钢螺丝 M6");
};

TEST(BillListsMain, TheListFollowsEachSavedBillAndAnEmptyListKeepsItsLineColumns) {
  MainScene s;
  // The structured binding names each MainScene member in declaration order.
  auto& [f, scope, ini, clock, messages, db, fx, room, goods] = s;
  RegisterBillsWindows();
  f.registered.push_back("TFm_ShipmentManage");
  f.SignIn(1, 0);
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));

  f.Main().RunCommand("N_Shipment");
  auto* list = FindMDIChild<TFm_ShipmentManage>(QString(), false);
  ASSERT_NE(list, nullptr);
  // No bill yet: the line grid still shows its columns.
  EXPECT_FALSE(list->List()->HasRecords());
  for (const char* field : {"GoodsName", "Amount", "Price", "StorageName"})
    EXPECT_TRUE(list->LineGrid()->Column(QString::fromLatin1(field))->Displayed()) << field;
  QCoreApplication::processEvents();
  KeepScreenshot(&f.Main(), "shipment_manage_empty.png");

  // Two bills entered with 保存并新增: after each the list stands on the bill just saved.
  QList<qint64> saved;
  QList<qint64> current;
  // For each amount the editor gets the customer and one line, then 保存并新增 saves it; the list's
  // current key is read right after each save.
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_ShipmentBill*>(modal);
    ASSERT_NE(editor, nullptr);
    for (const double amount : {2.0, 3.0}) {
      editor->findChild<TKtEdit*>("DBEdt_CustomerName")->SetText("华东商行");
      TBillLine line;
      line.goodsId = static_cast<int>(goods);
      line.storageId = static_cast<int>(room);
      line.amount = amount;
      line.unitPrice = 1.5;
      editor->Bill().AppendLines({line});
      editor->ShowBill();
      editor->findChild<QPushButton*>("SpeedButton6")->click();
      // The highest id is the bill just saved.
      saved << db.Scalar("SELECT MAX(ShipmentBillID) FROM ShipmentBill").toLongLong();
      current << list->List()->CurrentKey();
    }
    editor->findChild<QPushButton*>("SB_Close")->click();
  });
  list->Command("TB_Add")->trigger();
  ASSERT_EQ(saved.size(), 2);
  EXPECT_NE(saved[0], saved[1]);
  EXPECT_EQ(current, saved);
  // The line model shows the last saved bill's single line of 3.
  EXPECT_EQ(Column(*list->LineModel(), "Amount"), QStringList{"3"});
  QCoreApplication::processEvents();
  EXPECT_EQ(list->List()->CurrentKey(), saved[1]);
}

TEST(BillListsMain, FromTheMainWindowAddPostAndScreenshots) {
  MainScene s;
  auto& [f, scope, ini, clock, messages, db, fx, room, goods] = s;
  db.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('装配车间')");
  const qint64 dept = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  for (int i = 0; i < 4; ++i) {
    // Odd i gives sales, even i lend-out bills, each with one line; the first two are posted.
    const qint64 bill = fx.AddShipmentBill(i % 2 ? shkSale : shkLendOut, QStringLiteral("2024-05-0%1").arg(i + 2),
                                           {{goods, room, double(i + 1), 1.2}});
    db.Exec("UPDATE ShipmentBill SET CustomerName = ?, PaperCode = ?, Manager = '王经理' WHERE ShipmentBillID = ?",
            {i % 2 ? "华东商行" : "城西五金店", QStringLiteral("YS-%1").arg(100 + i), bill});
    if (i < 2) db.Module()->Bills()->PostStockOut(bill);
  }
  for (int i = 0; i < 3; ++i) {
    // Three stock-in bills: two purchases, the first posted, and one production bill whose
    // provider is the department.
    const qint64 bill = fx.AddStockBill(i == 2 ? sbkProduction : sbkPurchase, QStringLiteral("2024-05-0%1").arg(i + 3),
                                        {{goods, room, double(10 * (i + 1)), 0.45}});
    if (i == 0) db.Module()->Bills()->PostStockIn(bill);
    if (i == 2) db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {dept, bill});
  }

  RegisterBillsWindows();
  // The editor stands in (after the real windows, which it replaces): a new kind-2 bill saved as
  // the editor saves it.
  int added = 0;
  // Registered after RegisterBillsWindows, so this procedure opens in place of the editor: it
  // saves a bill of the given kind and announces the change.
  RegisterShowProcedure(ShowNewShipmentBillProc, [&](int kind) {
    added = static_cast<int>(fx.AddShipmentBill(kind, "2024-05-10", {{goods, room, 5, 1.5}}));
    db.Exec("UPDATE ShipmentBill SET CustomerName = '华东商行' WHERE ShipmentBillID = ?", {added});
    AnnounceChange(ChangeKind::Bills);
  });
  f.registered.push_back("TFm_ShipmentManage");
  f.registered.push_back("TFm_Depositing");
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("N_Shipment")->isEnabled());
  ASSERT_TRUE(f.Main().MenuAction("N_Stock")->isEnabled());
  EXPECT_TRUE(f.Main().MenuAction("N21")->isEnabled());  // 出库类别名称维护, for user 1
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));

  f.Main().RunCommand("N_Shipment");
  auto* out = FindMDIChild<TFm_ShipmentManage>(QString(), false);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Command("TB_Add")->isEnabled());
  EXPECT_FALSE(out->Command("TB_Print")->isEnabled());  // printing is not registered
  out->Command("TB_Add")->trigger();
  QCoreApplication::processEvents();
  ASSERT_GT(added, 0);
  // The announced change reloaded the list, so the new bill can be located and posted.
  ASSERT_TRUE(out->List()->Locate(added));
  out->PostBill();
  EXPECT_EQ(db.Scalar("SELECT IsSent FROM ShipmentBill WHERE ShipmentBillID = ?", {added}).toInt(), 1);
  EXPECT_TRUE(messages.Texts().contains("出库操作完成!"));
  out->List()->Locate(added);
  QCoreApplication::processEvents();
  KeepScreenshot(&f.Main(), "shipment_manage.png");

  f.Main().RunCommand("N_Stock");
  auto* in = FindMDIChild<TFm_Depositing>(QString(), false);
  ASSERT_NE(in, nullptr);
  // The production bill lists the department's name in CName.
  EXPECT_TRUE(Column(*in->List()->Records(), "CName").contains("装配车间"));
  // The stock-in list opens maximized inside the main window.
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(in->parentWidget())->isMaximized());
  QCoreApplication::processEvents();
  KeepScreenshot(&f.Main(), "depositing.png");
}

}  // namespace
