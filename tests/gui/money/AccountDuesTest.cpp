// "应收管理" and "应付管理" opened from the main window under their rights, their commands, the
// editors and registration dialogs, and the printed list.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "gui/bills/BillProcedures.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/money/AccountDues.h"
#include "support/gui/MainWindowFixture.h"
#include "platform/report/Report.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"
#include "support/core/ReportTestSupport.h"

void RegisterMoneyWindows();

namespace {

QStringList Column(GridDataModel& model, const QString& field) {
  model.FetchAll();
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.Value(r, field).toString();
  return values;
}

// Two accounts, two customers and a provider; receivables and payables with registrations, one
// of each examined, one settled.
void FillDues(const TestDatabase& db) {
  // Account 3 is marked IsDel = 1, so the registration dialog later lists only two accounts. The
  // doubled quote in customer 2's name escapes it inside the SQL literal; the printed list is
  // expected to show it as a single quote.
  db.Exec("INSERT INTO Account (AccountID, AccountName, StartDate, Money, IsDel) VALUES "
          "(1, '现金', '2024-01-01', 0, 0), (2, '工商银行', '2024-01-01', 0, 0), (3, '旧帐户', '2024-01-01', 0, 1)");
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
          "(1, '上海百货', 2), (2, 'O''Neil 商行', 2), (3, '大华五金', 1)");
  TLedger& ledger = *DM_Main->Ledger();
  // Saved in this order, the receivables get ids 1 to 4 and the payables ids 1 and 2. The later
  // tests use these ids. Receivable 3 is fully paid (300 of 300), so its balance is 0; it is left
  // out of the default list and comes back only with "显示全部".
  const struct {
    DueSide side;
    int partner;
    const char* billNo;
    double should, real;
    const char* happen;
  } rows[] = {
      {DueSide::Receivable, 1, "CK-0120240105000001", 1200, 200, "2024-01-05"},
      {DueSide::Receivable, 2, "手工-001", 860.5, 0, "2024-01-12"},
      {DueSide::Receivable, 1, "CK-0120240120000003", 300, 300, "2024-01-20"},
      {DueSide::Receivable, 2, "CK-0120240201000002", 2450, 450, "2024-02-01"},
      {DueSide::Payable, 3, "RK-0120240103000001", 5000, 1000, "2024-01-03"},
      {DueSide::Payable, 3, "RK-0120240115000002", 1800, 0, "2024-01-15"},
  };
  for (const auto& r : rows) {
    DueEntry e;
    e.happenDate = QDate::fromString(r.happen, "yyyy-MM-dd");
    e.moneyDate = e.happenDate;
    e.partnerId = r.partner;
    e.billNo = r.billNo;
    e.should = r.should;
    e.real = r.real;
    e.accountId = 1;
    e.manager = "张经理";
    e.remark = "月结";
    // Each save must go through with no refusal text; otherwise the ids and balances the tests
    // rely on would shift.
    EXPECT_EQ(RefusalText([&] { SaveDue(ledger, r.side, e); }), QString());
  }
  const struct {
    DueSide side;
    int due;
    double money;
    int account;
    const char* man;
  } regs[] = {{DueSide::Receivable, 1, 300, 1, "李四"}, {DueSide::Receivable, 1, 200, 2, "李四"},
              {DueSide::Receivable, 4, 500, 2, "王五"}, {DueSide::Payable, 1, 1500, 2, "赵六"}};
  // Receivable 1 gets two registrations (300 from account 1, 200 from account 2), receivable 4
  // gets one, and payable 1 gets one. Traced: receivable 1 is 1200 − 200 − 300 − 200 = 500, and
  // receivable 4 is 2450 − 450 − 500 = 1500.
  for (const auto& g : regs) {
    DueRegEntry r = NewDueReg(g.side, g.due);
    r.regDate = QDate(2024, 2, 10);
    r.accountId = g.account;
    r.money = g.money;
    r.man = g.man;
    EXPECT_EQ(RefusalText([&] { SaveDueReg(ledger, g.side, r); }), QString());
  }
  // Examining happens after the registrations are saved. Receivable 4 and payable 2 are both the
  // newest rows of their lists, so the first listed row is examined in each window.
  ExamineDue(DueSide::Receivable, 4, true);
  ExamineDue(DueSide::Payable, 2, true);
}

// Members are built in declaration order before the constructor body runs, so f.Db() is ready when
// the user row and the dues are inserted. The clock is fixed at 2024-03-01 09:00, and the recorder
// answers Yes, so delete confirmations go ahead. The destructor clears the global UserName that
// the constructor set.
class AccountDues : public ::testing::Test {
 protected:
  AccountDues() : clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0))) {
    RegisterMoneyWindows();
    TestDatabase::SignIn(1, 0);
    UserName = "管理员";
    f.Db().Exec("INSERT INTO UserInfo (UserID, UserName) VALUES (1, '管理员')");
    FillDues(f.Db());
  }
  ~AccountDues() override { UserName.clear(); }

  ShowRegistryScope scope;
  MainWindowFixture f;
  FixedClock clock;
  MessageRecorder messages{MsgAnswer::Yes};
};

}  // namespace

TEST_F(AccountDues, BothWindowsOpenFromTheMainWindowUnderTheirRights) {
  const struct {
    const char* command;
    int right;
    const char* title;
    QStringList bills;  // default list, newest first
    QStringList regMoney;
  } cases[] = {
      {"N_Income", RightReceivable, "应收管理", {"CK-0120240201000002", "手工-001", "CK-0120240105000001"}, {}},
      {"N_Payout", RightPayable, "应付管理", {"RK-0120240115000002", "RK-0120240103000001"}, {}},
  };
  // User 5 is signed in first with no rights, then with only the window's right. The command must
  // be disabled without the right and enabled with it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    f.SignIn(5, 1, {});
    EXPECT_FALSE(f.Main().MenuAction(c.command)->isEnabled());
    f.SignIn(5, 1, {c.right});
    ASSERT_TRUE(f.Main().MenuAction(c.command)->isEnabled());
  }
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  // User 1 is signed in again before the commands are run, replacing user 5's limited rights.
  f.SignIn(1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    f.Main().RunCommand(c.command);
    QCoreApplication::processEvents();
    // Only the receivable branch needs an explicit cast; without it the two branches of the
    // conditional would have different pointer types.
    TDueListWindow* window = c.right == RightReceivable ? static_cast<TDueListWindow*>(FindMDIChild<TFm_AccountReceivable>(QString(), false))
                                                        : FindMDIChild<TFm_AccountPayable>(QString(), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), c.title);
    // The default list is newest first and skips settled rows: receivables 4, 2, 1 and payables 2,
    // 1.
    EXPECT_EQ(Column(*window->List()->Model(), "BillNo"), c.bills);
    // The first listed row's registrations; the examined row is dark green.
    window->List()->Locate(1);
    QCoreApplication::processEvents();
    EXPECT_GT(window->RegList()->Model()->rowCount(), 0);
    const auto colors = window->Grid()->RowColors()(*window->List()->Model(), 0);
    EXPECT_EQ(colors.text, QColor(0, 102, 0));
    KeepScreenshot(&f.Main(), c.right == RightReceivable ? "account_receivable.png" : "account_payable.png");

    // "显示全部" adds the settled row.
    window->List()->Command("TB_ShowAll")->trigger();
    EXPECT_EQ(window->List()->Model()->rowCount(), c.bills.size() + (c.right == RightReceivable ? 1 : 0));
    window->List()->Command("TB_ShowAll")->trigger();
  }
}

TEST_F(AccountDues, CommandsOfTheReceivableWindow) {
  TestDatabase::SignIn(1, 0);
  TFm_AccountReceivable window;
  window.resize(1100, 700);
  window.show();
  QCoreApplication::processEvents();
  ListWindow* list = window.List();

  // An announced money change reloads the list, on the same row.
  ASSERT_TRUE(list->Locate(2));
  // The new due has a should of 99 and no real money, so its balance is not zero and it joins the
  // three default rows (4 in all). The selection stays on key 2. SaveDue fills added.id, which
  // DeleteDues then uses to remove it.
  DueEntry added;
  added.moneyDate = QDate(2024, 2, 25);
  added.should = 99.0;
  ASSERT_EQ(RefusalText([&] { SaveDue(*DM_Main->Ledger(), DueSide::Receivable, added); }), QString());
  QCoreApplication::processEvents();
  EXPECT_EQ(list->Model()->rowCount(), 4);
  EXPECT_EQ(list->CurrentKey(), 2);
  DeleteDues(*DM_Main->Ledger(), DueSide::Receivable, {added.id});
  QCoreApplication::processEvents();

  // The examined row (4): edit and delete refused with their texts.
  ASSERT_TRUE(list->Locate(4));
  list->Command("TB_Edit")->trigger();
  list->Command("TB_Delete")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList({"已审核记录,不能再做修改!", "已审核记录,不能被删除!"}));
  window.UpdateMenuCommands();
  EXPECT_FALSE(list->Command("N_Exam")->isEnabled());
  messages.Clear();

  // A registration accepted on it through the dialog, which lowers its balance.
  EXPECT_TRUE(WithModal<TFm_ReceiveReg>([&] { window.RegAdd(); },
                                        [&](TFm_ReceiveReg& dialog) {
                                          EXPECT_EQ(dialog.AccountBox()->ItemCount(), 2);  // not the deregistered
                                          dialog.MoneyBox()->setText("100");
                                          KeepScreenshot(&dialog, "receive_reg.png");
                                          EXPECT_TRUE(dialog.Ok());
                                        }));
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM AccountReceivable WHERE ReceivableID = 4").toDouble(), 1400);
  EXPECT_EQ(window.RegList()->Model()->rowCount(), 2);

  // 审核 / 取消审核 on row 2.
  ASSERT_TRUE(list->Locate(2));
  // Examining and then cancelling must leave ExamDate null, not just reset ExamState.
  window.Examine(true);
  EXPECT_EQ(f.Db().Scalar("SELECT ExamState FROM AccountReceivable WHERE ReceivableID = 2").toInt(), 1);
  window.Examine(false);
  EXPECT_TRUE(f.Db().Scalar("SELECT ExamDate FROM AccountReceivable WHERE ReceivableID = 2").isNull());
  EXPECT_EQ(messages.Texts(), QStringList({"审核成功!", "取消审核成功!"}));
  messages.Clear();

  // The source bill: disabled by hand, gone, and opened through its procedure.
  {
    // The nested scope keeps ShowEditShipmentBillProc registered only inside this block. After the
    // block, N_ViewBill is disabled again even on a row with a bill.
    ShowRegistryScope bills;
    std::vector<std::pair<int, int>> opened;
    RegisterShowProcedure(ShowEditShipmentBillProc, [&](int kind, int id) { opened.push_back({kind, id}); });
    window.UpdateMenuCommands();
    // Row 2 ("手工-001") has no ShipmentBillID, so there is no bill to view.
    EXPECT_FALSE(list->Command("N_ViewBill")->isEnabled());  // row 2 by hand
    // Bill 77 is first linked while no ShipmentBill row exists, which gives the "no longer exists"
    // message. After it is inserted, the procedure receives the ShipmentTypeID (2) and the id
    // (77).
    f.Db().Exec("UPDATE AccountReceivable SET ShipmentBillID = 77 WHERE ReceivableID = 1");
    list->Requery();
    ASSERT_TRUE(list->Locate(1));
    window.UpdateMenuCommands();
    EXPECT_TRUE(list->Command("N_ViewBill")->isEnabled());
    list->Command("N_ViewBill")->trigger();
    EXPECT_EQ(messages.Texts(), QStringList({"该单据已不存在!"}));
    f.Db().Exec("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentTypeID) VALUES (77, 2)");
    list->Command("N_ViewBill")->trigger();
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{2, 77}}));
  }
  window.UpdateMenuCommands();
  EXPECT_FALSE(list->Command("N_ViewBill")->isEnabled());  // the editor is not there
  messages.Clear();

  // Registration delete, then the batch delete of an examined and a plain row.
  ASSERT_TRUE(list->Locate(1));
  QCoreApplication::processEvents();
  // Deleting the current registration (the 300 one) raises receivable 1 from 500 to 800 and leaves
  // one registration.
  ASSERT_EQ(window.RegList()->Model()->rowCount(), 2);
  window.RegDelete();
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM AccountReceivable WHERE ReceivableID = 1").toDouble(), 800);
  EXPECT_EQ(window.RegList()->Model()->rowCount(), 1);
  window.Grid()->View()->selectAll();
  // The first confirmation comes from RegDelete and the second from the batch delete; both are
  // answered Yes. The batch removes the three listed rows, including examined row 4. Settled row 3
  // is not listed, so it survives, while its registrations and journal rows of OperType 11 are
  // gone.
  window.BatchDelete();
  EXPECT_EQ(messages.Texts(), QStringList({"您确认要删除当前记录吗?", "您确认要删除所选记录吗?"}));
  EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM AccountReceivable").toInt(), 1);  // the settled row, not listed
  EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM ReceiveReg").toInt(), 0);
  EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM Balance WHERE OperType = 11").toInt(), 0);
  EXPECT_EQ(list->Model()->rowCount(), 0);
}

TEST_F(AccountDues, EditorsShowThePreviewAndSave) {
  TestDatabase::SignIn(1, 0);
  // Id 0 opens the editor on a new due.
  TFm_AcountReceivableEdit editor(0);
  editor.show();
  editor.MoneyDateBox()->SetDate(QDate(2024, 2, 28));
  editor.HappenDateBox()->SetDate(QDate(2024, 2, 27));
  // Customer 2 is picked by its item data, so the test does not depend on the order of the combo
  // box items.
  for (int i = 0; i < editor.PartnerBox()->ItemCount(); ++i)
    if (editor.PartnerBox()->ItemData(i).toInt() == 2) editor.PartnerBox()->SetItemIndex(i);
  editor.AccountBox()->SetItemIndex(0);
  editor.ShouldBox()->setText("100");
  editor.RealBox()->setText("30");
  editor.OddmentBox()->setText("5");
  // The preview is should − real − oddment: 100 − 30 − 5 = 65, shown with two decimals.
  editor.PreviewBalance();
  EXPECT_EQ(editor.BalanceBox()->text(), "65.00");
  KeepScreenshot(&editor, "receivable_edit.png");
  ASSERT_TRUE(editor.Ok());
  const int id = editor.SavedID();
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM AccountReceivable WHERE ReceivableID = ?", {id}).toDouble(), 65);
  EXPECT_EQ(f.Db().Scalar("SELECT CustomerID FROM AccountReceivable WHERE ReceivableID = ?", {id}).toInt(), 2);
  // Saving writes exactly one journal row for the real 30. It is dated with the money date
  // (02-28), not the happen date (02-27).
  EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM Balance WHERE OperType = 21 AND PriKey = ? AND Money = 30 "
                          "AND BalanceDate = '2024-02-28'", {id}).toInt(), 1);

  // A payable with its boxes empty: the first check speaks and nothing is written.
  TFm_AccountPayableEdit payable(0);
  // With every box empty, only the first check speaks (the happen date) and Ok returns false.
  EXPECT_FALSE(payable.Ok());
  EXPECT_EQ(messages.Texts(), QStringList({"请选择发生日期!"}));
  // A row whose partner is of the other kind shows it empty and keeps it.
  f.Db().Exec("UPDATE AccountReceivable SET CustomerID = 3 WHERE ReceivableID = ?", {id});
  TFm_AcountReceivableEdit other(id);
  EXPECT_EQ(other.PartnerBox()->ItemIndex(), -1);
  ASSERT_TRUE(other.Ok());
  EXPECT_EQ(f.Db().Scalar("SELECT CustomerID FROM AccountReceivable WHERE ReceivableID = ?", {id}).toInt(), 3);
}

TEST_F(AccountDues, ThePrintedList) {
  TestDatabase::SignIn(1, 0);
  const TempFolder folder;
  const QString pdf = folder.File("dues.pdf");
  PageSetup page;
  // The previewer is replaced so the report is printed to a PDF and its page setup captured
  // instead of being shown. The previous previewer is restored right after Print.
  const ReportPreviewer saved = SetReportPreviewer([&](Report& report, const std::optional<PrintCountTarget>&) {
    page = report.Layout().page;
    QString error;
    EXPECT_TRUE(report.PrintToPdf(pdf, &error)) << error.toStdString();
  });
  TFm_AccountReceivable window;
  window.Print();
  SetReportPreviewer(saved);
  EXPECT_EQ(page.paper, "Letter");
  EXPECT_EQ(page.orientation, PageOrientation::Landscape);
  EXPECT_DOUBLE_EQ(page.marginTop, 6.35);
  const QString text = PdfPageText(pdf, 1);
  // "O'Neil 商行" checks the quote after printing, and "管理员" comes from the fixture's UserName.
  for (const char* expected : {"应收列表", "序号", "客户名称", "收款日期", "单据号", "应收", "实收", "余额", "经办人", "备注",
                               "打印日期：", "O'Neil 商行", "CK-0120240201000002", "管理员"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  QProcess render;
  // The page picture is kept only when pdftoppm finishes within 30 s, so the test still passes if
  // the tool is not installed.
  render.start("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, folder.File("dues-page")});
  if (render.waitForFinished(30000)) KeepImage(QImage(folder.File("dues-page.png")), "receivable_printed_page.png");
}
