// "收支管理" and "帐户管理" opened from the main window, the entry editor, the settings, the
// category editor, the account editor, transfers, the account journal and the printed lists.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include "core/base/IniKeys.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/AccountManage.h"
#include "core/money/Journal.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/controls/TreeComboBox.h"
#include "gui/money/AccountManage.h"
#include "gui/money/Balance.h"
#include "gui/money/BalanceType.h"
#include "support/gui/MainWindowFixture.h"
#include "platform/report/Report.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

void RegisterMoneyWindows();

namespace {

QStringList Column(GridDataModel& model, const QString& field) {
  model.FetchAll();
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.Value(r, field).toString();
  return values;
}

int IndexOf(TKtComboBox* box, const QString& text) {
  for (int i = 0; i < box->ItemCount(); ++i)
    if (box->Items().value(i) == text) return i;
  return -1;
}

// Two accounts with opening rows, a few entries and a transfer in March 2024.
void FillJournal() {
  TLedger& ledger = *DM_Main->Ledger();
  for (const auto& [name, money] : {std::pair<const char*, double>{"现金", 1000}, {"工商银行", 5000}}) {
    AccountEntry a;
    a.name = name;
    a.owner = "张三";
    a.bankName = "中国工商银行";
    a.account = "6222 0200 1234";
    a.startDate = QDate(2024, 3, 1);
    a.money = money;
    EXPECT_EQ(RefusalText([&] { SaveAccount(ledger, a); }), QString());
  }
  const struct {
    int type;
    int day;
    double money;
    int account;
    const char* title;
  } entries[] = {{2, 3, 120.5, 1, "办公用品 O'Neil"}, {1, 5, 800, 2, "货款"}, {2, 8, 60, 1, "水电费"}};
  for (const auto& e : entries) {
    JournalEntry j = NewJournalEntry(e.type, QDate(2024, 3, e.day));
    j.money = e.money;
    j.accountId = e.account;
    j.owner = "管理员";
    j.title = e.title;
    EXPECT_EQ(RefusalText([&] { SaveJournalEntry(ledger, j); }), QString());
  }
  EXPECT_EQ(RefusalText([&] { SaveTransfer(ledger, {2, 1, QDate(2024, 3, 10), 300, "备用金", "李四"}); }), QString());
}

class BalanceWindows : public ::testing::Test {
 protected:
  BalanceWindows() : clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0))) {
    RegisterMoneyWindows();
    TestDatabase::SignIn(1, 0);
    f.Db().Exec("INSERT INTO UserInfo (UserID, UserName) VALUES (1, '管理员')");
    FillJournal();
  }

  TestIniFile ini;
  ShowRegistryScope scope;
  MainWindowFixture f;
  FixedClock clock;
  MessageRecorder messages{MsgAnswer::Yes};
};

}  // namespace

TEST_F(BalanceWindows, OpenedFromTheMainWindow) {
  f.Main().resize(1280, 800);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.SignIn(1, 0);
  ASSERT_TRUE(f.Main().MenuAction("N_Balance")->isEnabled());
  ASSERT_TRUE(f.Main().MenuAction("N_Account")->isEnabled());
  ASSERT_TRUE(f.Main().ToolAction("TB_Balance")->isEnabled());

  f.Main().RunCommand("N_Balance");
  QCoreApplication::processEvents();
  auto* journal = FindMDIChild<TFm_Balance>(QString(), false);
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->windowTitle(), "收支管理");
  // This month, all accounts, the transfer legs shown by default.
  EXPECT_EQ(journal->BeginDateBox()->Date(), QDate(2024, 3, 1));
  EXPECT_EQ(Column(*journal->List()->Model(), "Title"),
            QStringList({"初始余额", "初始余额", "办公用品 O'Neil", "货款", "水电费", "资金转帐:工商银行-->现金",
                         "资金转帐:工商银行-->现金"}));
  EXPECT_EQ(Column(*journal->List()->Model(), "TotalBalance").last(), "6619.5");
  KeepScreenshot(&f.Main(), "balance_journal.png");

  // One account: its own running balance.
  journal->ChooseAccount(1);
  EXPECT_EQ(Column(*journal->List()->Model(), "AccountBalance"), QStringList({"1000", "879.5", "819.5", "1119.5"}));
  journal->ChooseAccount(0);

  f.Main().RunCommand("N_Account");
  QCoreApplication::processEvents();
  auto* accounts = FindMDIChild<TFm_AccountManage>(QString(), false);
  ASSERT_NE(accounts, nullptr);
  EXPECT_EQ(Column(*accounts->List()->Model(), "Balance"), QStringList({"1119.5", "5500"}));
  KeepScreenshot(&f.Main(), "account_manage.png");
}

TEST_F(BalanceWindows, EntryEditorAndSettings) {
  TFm_Balance window;
  window.resize(1100, 600);
  window.show();
  QCoreApplication::processEvents();
  ListWindow* list = window.List();

  // "保存并添加" twice: the second row needs a date first.
  EXPECT_TRUE(WithModal<TFm_BalanceEdit>([&] { window.AddEntry(2); },
                                         [&](TFm_BalanceEdit& dialog) {
                                           EXPECT_EQ(dialog.DateBox()->Date(), QDate(2024, 3, 20));
                                           dialog.MoneyBox()->setText("25");
                                           dialog.AccountBox()->SetItemIndex(0);
                                           dialog.TypeBox()->SetItemIndex(IndexOf(dialog.TypeBox(), "采购付款"));
                                           dialog.TitleBox()->SetText("快递费");
                                           KeepScreenshot(&dialog, "balance_edit.png");
                                           EXPECT_TRUE(dialog.SaveAndAdd());
                                           EXPECT_TRUE(dialog.DateBox()->IsEmpty());
                                           dialog.MoneyBox()->setText("5");
                                           dialog.AccountBox()->SetItemIndex(0);
                                           EXPECT_FALSE(dialog.Ok());
                                           dialog.DateBox()->SetDate(QDate(2024, 3, 2));
                                           EXPECT_TRUE(dialog.Ok());
                                         }));
  EXPECT_EQ(messages.Texts(), QStringList({"请选择发生日期!"}));
  EXPECT_TRUE(Column(*list->Model(), "Title").contains("快递费"));
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM Account WHERE AccountID = 1").toDouble(), 1089.5);

  // Editing moves an entry to the other account.
  const int id = f.Db().Scalar("SELECT BalanceID FROM Balance WHERE Title = '快递费'").toInt();
  ASSERT_TRUE(list->Locate(id));
  EXPECT_TRUE(WithModal<TFm_BalanceEdit>([&] { window.EditEntry(); },
                                         [&](TFm_BalanceEdit& dialog) {
                                           dialog.AccountBox()->SetItemIndex(1);
                                           EXPECT_TRUE(dialog.Ok());
                                         }));
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM Account WHERE AccountID = 2").toDouble(), 5475);
  EXPECT_EQ(list->CurrentKey(), id);

  // Deleting after the question.
  window.DeleteEntry();
  EXPECT_FALSE(f.Db().Scalar("SELECT 1 FROM Balance WHERE BalanceID = ?", {id}).isValid());
  EXPECT_DOUBLE_EQ(f.Db().Scalar("SELECT Balance FROM Account WHERE AccountID = 2").toDouble(), 5500);

  // The settings hide the transfer legs of the all-accounts list.
  EXPECT_TRUE(WithModal<TFm_BalanceSet>([&] { list->Command("TB_Set")->trigger(); },
                                        [&](TFm_BalanceSet& dialog) {
                                          EXPECT_TRUE(dialog.ShowTransInfoBox()->isChecked());
                                          dialog.ShowTransInfoBox()->setChecked(false);
                                          dialog.Ok();
                                        }));
  EXPECT_EQ(IniRead(IniKeys::ShowTransInfo), "0");
  EXPECT_FALSE(Column(*list->Model(), "Title").contains("资金转帐:工商银行-->现金"));
  // The category box: 支出 only.
  window.TypeBox()->SetCurrentKey(TFm_Balance::ExpenseRootKey);
  window.RefreshList();
  EXPECT_EQ(Column(*list->Model(), "Title"), QStringList({"", "办公用品 O'Neil", "水电费"}));
  window.SetPeriod(JournalPeriod::All);
  EXPECT_TRUE(window.BeginDateBox()->IsEmpty());
}

TEST_F(BalanceWindows, CategoryEditor) {
  TFm_BalanceType dialog;
  dialog.show();
  QCoreApplication::processEvents();
  QTreeWidget* tree = dialog.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // A root: the grid of its kind, the four commands disabled.
  EXPECT_FALSE(dialog.PanelShown());
  EXPECT_FALSE(dialog.Command("TB_Add")->isEnabled());
  EXPECT_EQ(Column(*dialog.List()->Model(), "BalanceTypeName"), QStringList({"销售回款", "初始余额", "资金转入"}));
  // Adding under 支出, renaming and saving.
  tree->setCurrentItem(tree->topLevelItem(1));
  dialog.AddUnderRoot();
  EXPECT_TRUE(dialog.PanelShown());
  dialog.NameBox()->SetText("差旅费");
  dialog.Save();
  EXPECT_EQ(dialog.Status()->text(), "已保存...");
  EXPECT_EQ(f.Db().Scalar("SELECT Type FROM BalanceType WHERE BalanceTypeName = '差旅费'").toInt(), 2);
  KeepScreenshot(&dialog, "balance_type.png");
  // The last one down does nothing; up swaps.
  const qint64 id = f.Db().Scalar("SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = '差旅费'").toLongLong();
  dialog.MoveDown();
  EXPECT_EQ(tree->topLevelItem(1)->child(2)->text(0), "差旅费");
  dialog.MoveUp();
  EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "差旅费");
  EXPECT_LT(f.Db().Scalar("SELECT SortNum FROM BalanceType WHERE BalanceTypeID = ?", {id}).toInt(),
            f.Db().Scalar("SELECT SortNum FROM BalanceType WHERE BalanceTypeID = 4").toInt());
  // A system category: name fixed, delete refused.
  tree->setCurrentItem(tree->topLevelItem(1)->child(0));
  EXPECT_FALSE(dialog.NameBox()->isEnabled());
  dialog.Delete();
  EXPECT_EQ(messages.Texts().last(), "系统分类不能被删除!");
  tree->setCurrentItem(tree->topLevelItem(1)->child(1));
  dialog.Delete();
  EXPECT_FALSE(f.Db().Scalar("SELECT 1 FROM BalanceType WHERE BalanceTypeID = ?", {id}).isValid());
}

TEST_F(BalanceWindows, AccountsTransferAndDetail) {
  TFm_AccountManage window;
  window.resize(1100, 500);
  window.show();
  QCoreApplication::processEvents();
  ListWindow* list = window.List();

  EXPECT_TRUE(WithModal<TFmAccountEdit>([&] { window.Add(); },
                                        [&](TFmAccountEdit& dialog) {
                                          EXPECT_FALSE(dialog.Ok());
                                          dialog.NameBox()->SetText("零用金");
                                          EXPECT_FALSE(dialog.Ok());
                                          dialog.StartDateBox()->SetDate(QDate(2024, 3, 12));
                                          dialog.MoneyBox()->setText("200");
                                          KeepScreenshot(&dialog, "account_edit.png");
                                          EXPECT_TRUE(dialog.Ok());
                                        }));
  EXPECT_EQ(messages.Texts(), QStringList({"帐户别名不能为空，请输入！", "开户日期不能为空，请输入！"}));
  EXPECT_EQ(Column(*list->Model(), "AccountName"), QStringList({"现金", "工商银行", "零用金"}));
  EXPECT_EQ(list->Grid()->FooterText("AccountName"), "合计：");
  KeepScreenshot(&window, "account_manage.png");
  messages.Clear();

  // The amount starts empty and must be typed.
  EXPECT_TRUE(WithModal<TFm_AccountTransfer>([&] { window.Transfer(); },
                                             [&](TFm_AccountTransfer& dialog) {
                                               EXPECT_EQ(dialog.MoneyBox()->text(), "");
                                               dialog.SourceBox()->SetItemIndex(0);
                                               dialog.DestBox()->SetItemIndex(1);
                                               dialog.DateBox()->SetDate(QDate(2024, 3, 15));
                                               EXPECT_FALSE(dialog.Ok());
                                             }));
  EXPECT_EQ(messages.Texts(), QStringList({"请输入转帐金额"}));
  messages.Clear();

  // A transfer from the new account to 现金.
  EXPECT_TRUE(WithModal<TFm_AccountTransfer>([&] { window.Transfer(); },
                                             [&](TFm_AccountTransfer& dialog) {
                                               dialog.SourceBox()->SetItemIndex(2);
                                               dialog.DestBox()->SetItemIndex(2);
                                               EXPECT_FALSE(dialog.Ok());
                                               dialog.DestBox()->SetItemIndex(0);
                                               dialog.MoneyBox()->setText("50");
                                               dialog.DateBox()->SetDate(QDate(2024, 3, 15));
                                               KeepScreenshot(&dialog, "account_transfer.png");
                                               EXPECT_TRUE(dialog.Ok());
                                             }));
  EXPECT_EQ(messages.Texts(), QStringList({"源帐户与目标帐户不能相同!"}));
  EXPECT_EQ(Column(*list->Model(), "Balance"), QStringList({"1169.5", "5500", "150"}));

  // Deregistered, hidden, shown by 显示全部; the delete refused.
  ASSERT_TRUE(list->Locate(3));
  window.SetDeregistered(true);
  EXPECT_EQ(list->Model()->rowCount(), 2);
  window.ShowAll();
  EXPECT_EQ(list->Model()->rowCount(), 3);
  ASSERT_TRUE(list->Locate(3));
  window.Delete();
  EXPECT_EQ(messages.Texts().last(), "该帐户正在使用中,不能被删除!");

  // The account journal.
  TFm_AccountDetail detail(1);
  detail.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*detail.List()->Model(), "AccountBalance").last(), "1169.5");
  EXPECT_EQ(detail.List()->Grid()->FooterText("BalanceTypeName"), "合计：");
  KeepScreenshot(&detail, "account_detail.png");
}

TEST_F(BalanceWindows, PrintedLists) {
  const TempFolder folder;
  QStringList texts;
  PageSetup page;
  int n = 0;
  const ReportPreviewer saved = SetReportPreviewer([&](Report& report, const std::optional<PrintCountTarget>&) {
    const QString pdf = folder.File(QStringLiteral("print%1.pdf").arg(++n));
    page = report.Layout().page;
    QString error;
    EXPECT_TRUE(report.PrintToPdf(pdf, &error)) << error.toStdString();
    texts << PdfPageText(pdf, 1);
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, folder.File(QStringLiteral("page%1").arg(n))});
    if (render.waitForFinished(30000))
      KeepImage(QImage(folder.File(QStringLiteral("page%1.png").arg(n))), QStringLiteral("balance_print%1.png").arg(n));
  });
  {
    TFm_Balance journal;
    journal.Print();
    EXPECT_EQ(page.orientation, PageOrientation::Portrait);
  }
  {
    TFm_AccountManage accounts;
    accounts.Print();
    EXPECT_EQ(page.orientation, PageOrientation::Landscape);
  }
  {
    TFm_AccountDetail detail(1);
    detail.Print();
  }
  SetReportPreviewer(saved);
  ASSERT_EQ(texts.size(), 3);
  for (const char* expected : {"收支明细", "收入总计：", "支出总计：", "办公用品 O'Neil", "7,100.00", "480.50"})
    EXPECT_TRUE(texts[0].contains(QString::fromUtf8(expected))) << expected << "\n" << texts[0].toStdString();
  for (const char* expected : {"帐户列表", "打印日期：", "存款额", "6222 0200 1234"})
    EXPECT_TRUE(texts[1].contains(QString::fromUtf8(expected))) << expected << "\n" << texts[1].toStdString();
  EXPECT_TRUE(texts[2].contains("帐户收支明细"));
}
