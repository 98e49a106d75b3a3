// The money windows' refusals as the user meets them: the box each is shown in (information or
// warning), the questions around them, where the focus goes, the list kept, and nothing written.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTreeWidget>

#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/money/AccountDues.h"
#include "gui/money/AccountManage.h"
#include "gui/money/Balance.h"
#include "gui/money/BalanceType.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

void RegisterMoneyWindows();

namespace {

// Every box in its order, with its caption: "信息: ...", "警告: ...", "确认: ...".
QStringList Boxes(const MessageRecorder& messages) {
  QStringList boxes;
  for (const MessageRequest& m : messages.Messages()) boxes << MessageCaption(m.kind) + QStringLiteral(": ") + m.text;
  return boxes;
}

QString Info(const char* text) { return QStringLiteral("信息: ") + QString::fromUtf8(text); }
QString Warning(const char* text) { return QStringLiteral("警告: ") + QString::fromUtf8(text); }
QString Question(const char* text) { return QStringLiteral("确认: ") + QString::fromUtf8(text); }

// Two accounts (现金 named by a journal row, 空帐户 by none); 差旅费 used by that row, 办公费 with
// a sub-category, 杂费 free; a receivable of 100 outstanding and an examined one.
class MoneyRefusals : public ::testing::Test {
 protected:
  MoneyRefusals() : clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0))) {
    RegisterMoneyWindows();
    TestDatabase::SignIn(1, 0);
    db.Exec("INSERT INTO UserInfo (UserID, UserName) VALUES (1, '管理员')");
    db.Exec("INSERT INTO Account (AccountID, AccountName, StartDate, Money, Balance, IsDel) VALUES "
            "(1, '现金', '2024-03-01', 0, -10, 0), (2, '空帐户', '2024-03-01', 0, 0, 0)");
    db.Exec("INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type, SortNum, IsStat, IsSystem) "
            "VALUES (10, '差旅费', 0, 2, 10, 1, 0), (11, '办公费', 0, 2, 11, 1, 0), (12, '文具', 11, 2, 12, 1, 0), "
            "(13, '杂费', 0, 2, 13, 1, 0)");
    db.Exec("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, AccountBalance, TotalBalance, Title) "
            "VALUES ('2024-03-02', 2, 10, 10, 1, -10, -10, '车费')");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES (1, '上海百货', 2)");
    db.Exec("INSERT INTO AccountReceivable (ReceivableID, HappenDate, ReceiveDate, CustomerID, BillNo, ShouldReceive, "
            "RealReceive, Balance, AccountID, ExamState) VALUES "
            "(1, '2024-03-05', '2024-03-05', 1, '手工-001', 100, 0, 100, 1, 0), "
            "(2, '2024-03-06', '2024-03-06', 1, '手工-002', 50, 0, 50, 1, 1)");
  }

  QString Written() const {
    return db.Scalar("SELECT (SELECT COUNT(*) FROM Account) || '/' || (SELECT COUNT(*) FROM Balance) || '/' || "
                     "(SELECT COUNT(*) FROM AccountTransfer) || '/' || (SELECT COUNT(*) FROM BalanceType) || '/' || "
                     "(SELECT COUNT(*) FROM AccountReceivable) || '/' || (SELECT COUNT(*) FROM ReceiveReg) || '/' || "
                     "(SELECT group_concat(Balance) FROM AccountReceivable)")
        .toString();
  }

  TestIniFile ini;
  ShowRegistryScope scope;
  TestDatabase db;
  FixedClock clock;
  MessageRecorder messages{MsgAnswer::Yes};
};

}  // namespace

TEST_F(MoneyRefusals, AccountEditorAndTransferRefuseAsInformationAndPutTheFocusOnTheBox) {
  const QString before = Written();
  TFmAccountEdit editor(0);
  editor.show();
  EXPECT_FALSE(editor.Ok());
  EXPECT_EQ(editor.focusWidget(), editor.NameBox());
  editor.NameBox()->SetText("零用金");
  EXPECT_FALSE(editor.Ok());
  EXPECT_EQ(editor.focusWidget(), editor.StartDateBox());
  EXPECT_EQ(Boxes(messages), QStringList({Info("帐户别名不能为空，请输入！"), Info("开户日期不能为空，请输入！")}));
  messages.Clear();

  // The transfer's checks in their order, each as information; nothing written.
  TFm_AccountTransfer transfer;
  transfer.show();
  EXPECT_FALSE(transfer.Ok());
  transfer.SourceBox()->SetItemIndex(0);
  EXPECT_FALSE(transfer.Ok());
  transfer.DestBox()->SetItemIndex(0);
  EXPECT_FALSE(transfer.Ok());
  transfer.DestBox()->SetItemIndex(1);
  EXPECT_FALSE(transfer.Ok());
  transfer.MoneyBox()->setText("5");
  transfer.DateBox()->Clear();
  EXPECT_FALSE(transfer.Ok());
  EXPECT_EQ(Boxes(messages), QStringList({Info("请选择源帐户!"), Info("请选择目标帐户!"), Info("源帐户与目标帐户不能相同!"),
                                          Info("请输入转帐金额"), Info("请输入转帐日期")}));
  EXPECT_TRUE(transfer.isVisible());
  EXPECT_EQ(Written(), before);
}

TEST_F(MoneyRefusals, AnAccountInUseIsRefusedAsAWarningAfterTheQuestionAndTheListStays) {
  TFm_AccountManage window;
  window.show();
  QCoreApplication::processEvents();
  ListWindow* list = window.List();
  ASSERT_TRUE(list->Locate(1));
  const QString before = Written();
  window.Delete();
  EXPECT_EQ(Boxes(messages), QStringList({Question("您确认要删除当前记录吗"), Warning("该帐户正在使用中,不能被删除!")}));
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(list->Model()->rowCount(), 2);
  EXPECT_EQ(list->CurrentKey(), 1);
  // The unused one goes.
  messages.Clear();
  ASSERT_TRUE(list->Locate(2));
  window.Delete();
  EXPECT_EQ(Boxes(messages), QStringList({Question("您确认要删除当前记录吗")}));
  EXPECT_EQ(list->Model()->rowCount(), 1);
}

TEST_F(MoneyRefusals, TheEntryEditorRefusesAsInformationWithTheFocusOnTheMissingBox) {
  TFm_BalanceEdit* dialog = nullptr;
  TFm_Balance window;
  window.show();
  QCoreApplication::processEvents();
  const QString before = Written();
  EXPECT_TRUE(WithModal<TFm_BalanceEdit>([&] { window.AddEntry(2); },
                                         [&](TFm_BalanceEdit& edit) {
                                           dialog = &edit;
                                           edit.MoneyBox()->setText("5");
                                           edit.DateBox()->Clear();
                                           EXPECT_FALSE(edit.Ok());
                                           EXPECT_EQ(edit.focusWidget(), edit.DateBox());
                                           edit.DateBox()->SetDate(QDate(2024, 3, 20));
                                           edit.AccountBox()->SetItemIndex(-1);
                                           EXPECT_FALSE(edit.SaveAndAdd());
                                           EXPECT_EQ(edit.focusWidget(), edit.AccountBox());
                                           EXPECT_TRUE(edit.isVisible());
                                         }));
  EXPECT_NE(dialog, nullptr);
  EXPECT_EQ(Boxes(messages), QStringList({Info("请选择发生日期!"), Info("请选择所属帐户!")}));
  EXPECT_EQ(Written(), before);
}

TEST_F(MoneyRefusals, ACategoryThatCannotGoIsRefusedAsAWarningBeforeAnyQuestion) {
  TFm_BalanceType dialog;
  dialog.show();
  QCoreApplication::processEvents();
  QTreeWidget* tree = dialog.Tree();
  const auto item = [tree](const QString& name) -> QTreeWidgetItem* {
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  };
  const QString before = Written();
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {{"差旅费", "该收支分类在收支管理中已被使用,不能被删除!"},
               {"办公费", "该收支分类下还有子分类,不能被删除!"},
               {"采购付款", "系统分类不能被删除!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    ASSERT_NE(item(c.name), nullptr);
    tree->setCurrentItem(item(c.name));
    dialog.Delete();
    EXPECT_EQ(Boxes(messages), QStringList({Warning(c.refusal)}));
    EXPECT_EQ(tree->currentItem(), item(c.name));
  }
  EXPECT_EQ(Written(), before);
  // A free one after the question.
  messages.Clear();
  tree->setCurrentItem(item("杂费"));
  dialog.Delete();
  EXPECT_EQ(Boxes(messages), QStringList({Question("您确认要删除当前分类吗?")}));
  EXPECT_EQ(item("杂费"), nullptr);
}

TEST_F(MoneyRefusals, DueEditorsAndRegistrationsRefuseAsInformationAndWriteNothing) {
  TFm_AccountReceivable window;
  window.show();
  QCoreApplication::processEvents();
  const QString before = Written();

  // The examined row: refused before the question.
  ASSERT_TRUE(window.List()->Locate(2));
  window.Delete();
  EXPECT_EQ(Boxes(messages), QStringList({Info("已审核记录,不能被删除!")}));
  messages.Clear();
  // Examined since the list was read: refused after the question, the list read again.
  ASSERT_TRUE(window.List()->Locate(1));
  db.Exec("UPDATE AccountReceivable SET ExamState = 1 WHERE ReceivableID = 1");
  window.Delete();
  EXPECT_EQ(Boxes(messages), QStringList({Question("您确认要删除当前记录吗?"), Info("已审核记录,不能被删除!")}));
  db.Exec("UPDATE AccountReceivable SET ExamState = 0 WHERE ReceivableID = 1");
  messages.Clear();

  TFm_AccountPayableEdit payable(0);
  EXPECT_FALSE(payable.Ok());
  TFm_AcountReceivableEdit receivable(0);
  receivable.MoneyDateBox()->Clear();
  EXPECT_FALSE(receivable.Ok());
  receivable.MoneyDateBox()->SetDate(QDate(2024, 3, 20));
  receivable.AccountBox()->SetItemIndex(-1);
  receivable.RealBox()->setText("5");
  EXPECT_FALSE(receivable.Ok());
  EXPECT_EQ(Boxes(messages), QStringList({Info("请选择发生日期!"), Info("请选择收款日期!"), Info("请选择收款帐户!")}));
  messages.Clear();

  // A registration: its checks in order, then more than the outstanding 100; the dialog stays.
  TFm_ReceiveReg reg(1, 1, 0);
  reg.show();
  reg.DateBox()->Clear();
  EXPECT_FALSE(reg.Ok());
  reg.DateBox()->SetDate(QDate(2024, 3, 20));
  reg.AccountBox()->SetItemIndex(-1);
  EXPECT_FALSE(reg.Ok());
  reg.AccountBox()->SetItemIndex(0);
  reg.MoneyBox()->setText("");
  EXPECT_FALSE(reg.Ok());
  reg.MoneyBox()->setText("100.01");
  EXPECT_FALSE(reg.Ok());
  EXPECT_TRUE(reg.isVisible());
  EXPECT_EQ(reg.SavedID(), 0);
  EXPECT_EQ(Boxes(messages), QStringList({Info("请选择登记时间!"), Info("请选择收款帐户"), Info("请输入收款金额"),
                                          Info("收款金额不能大于应收帐款中的余额!")}));
  EXPECT_EQ(Written(), before);
  messages.Clear();
  // The receivable deleted while the dialog was open.
  db.Exec("DELETE FROM AccountReceivable WHERE ReceivableID = 1");
  reg.MoneyBox()->setText("10");
  EXPECT_FALSE(reg.Ok());
  EXPECT_EQ(Boxes(messages), QStringList({Info("该记录已不存在!")}));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReceiveReg").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Balance").toInt(), 1);
}
