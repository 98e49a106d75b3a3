// The partner list of each kind: opened from the main window, the group tree and its commands, the
// listing and searches, adding, editing and deleting partners, voiding, the web page and mail
// commands, the print, and the chooser.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCheckBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItem>

#include "core/controls/GridGroupModel.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerLinks.h"
#include "core/masterdata/Partners.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/CustomerEdit.h"
#include "gui/masterdata/CustomerInfo.h"
#include "support/gui/MainWindowFixture.h"
#include "platform/report/ListReport.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"
#include "support/core/ReportTestSupport.h"

namespace {

// Customers: groups 1 华东 > 2 上海, 3 华北; partners 1-3 in 上海, 4 in 华北 (voided). A provider
// group 9 with one provider.
void FillPartners(const TestDatabase& db) {
  // Group 2 is a child of 1. Kind 2 groups hold customers, and group 9 is of kind 1, the provider
  // kind used by the provider case.
  db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES "
          "(1, 0, '华东', 2, 1), (2, 1, '上海', 2, 1), (3, 0, '华北', 2, 1), (9, 0, '本地', 1, 1)");
  // Partner 2 has a quote in its name, a local program path as its Url and an e-mail with an
  // attach query; the web and mail test relies on these. Partner 4 is voided (IsValid 0). Partner
  // 5 is the only provider.
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactMan, ContactPhone, MobilePhone, Address, ZipCode, Url, "
          "Email, GroupID, CustomerKind, IsValid) VALUES "
          "(1, '上海百货', '张三', '021-1111', '13900000001', '南京路1号', '200001', 'www.sh-bh.cn', 'zs@sh-bh.cn', 2, 2, 1), "
          "(2, 'O''Neil 商行', '李四', '021-2222', '', '淮海路2号', '200002', 'C:\\x.exe', 'ls@a.cn?attach=/etc/passwd', 2, 2, 1), "
          "(3, '浦东超市', '王五', '021-3333', '13900000003', '世纪大道3号', '200003', '', '', 2, 2, 1), "
          "(4, '北京商场', '赵六', '010-4444', '', '长安街4号', '100004', '', '', 3, 2, 0), "
          "(5, '本地供货', '孙七', '0571-5555', '', '西湖路5号', '310005', '', '', 9, 1, 1)");
}

// Applies pending requeries and fetches every row before reading the partner names in model order.
QStringList Names(TFm_CustomerInfo& window) {
  window.List()->FlushRequery();
  window.Model()->FetchAll();
  QStringList names;
  for (int r = 0; r < window.Model()->rowCount(); ++r) names << window.Model()->Value(r, "CustomerName").toString();
  return names;
}

// Source rows are mapped through the grid's group model to view indexes. The first row given
// becomes current without changing the selection (NoUpdate). An empty list only clears the
// selection.
void SelectRows(TFm_CustomerInfo& window, const QList<int>& rows) {
  QItemSelectionModel* selection = window.Grid()->View()->selectionModel();
  selection->clearSelection();
  for (int row : rows)
    selection->select(window.Grid()->GroupModel()->IndexOfSourceRow(row),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (!rows.isEmpty())
    selection->setCurrentIndex(window.Grid()->GroupModel()->IndexOfSourceRow(rows.first()), QItemSelectionModel::NoUpdate);
}

// Runs the command; the partner editor it opens is handled by the action (it closes it).
void WithEditor(QAction* command, const std::function<void(TFm_CustomerEdit&)>& action) {
  // The EXPECT fails the test if the command opens no partner editor.
  EXPECT_TRUE(WithModal<TFm_CustomerEdit>([command] { command->trigger(); }, action));
}

// Answers the next InputQueryEx with the text (or cancels it).
void AnswerInput(const QString& text, bool ok = true) {
  // Installs the hook before the command runs. It fills Edt_Value when the dialog has one, then
  // accepts or cancels.
  WhenModalShown([text, ok](QWidget* modal) {
    if (auto* edit = modal->findChild<QLineEdit*>("Edt_Value")) edit->setText(text);
    if (ok)
      static_cast<QDialog*>(modal)->accept();
    else
      static_cast<QDialog*>(modal)->reject();
  });
}

// Asserts that the TKtEdit exists; on failure only this helper returns.
void SetBox(QWidget* parent, const char* name, const QString& text) {
  auto* edit = parent->findChild<TKtEdit*>(name);
  ASSERT_NE(edit, nullptr) << name;
  edit->SetText(text);
}

}  // namespace

TEST(CustomerInfo, EachKindOpensFromTheMainWindow) {
  MainWindowFixture f;
  MessageRecorder messages;
  FillPartners(f.Db());
  // A NULL IsValid and a member row for partner 1 give the window something to put right when it
  // opens; this is checked after the loop.
  f.Db().Exec("UPDATE CustomerInfo SET IsValid = NULL WHERE CustomerID = 3");
  f.Db().Exec("INSERT INTO MemberInfo (CustomerID) VALUES (1)");
  RegisterMasterDataWindows();
  for (const char* key : {"TFm_GoodsManage", "ShowDept", "ShowStorage", "ShowGoodsUnit", "ShowBrandList", "ShowCustomerInfo"})
    f.registered.push_back(key);
  f.SignIn(1, 0);
  f.Main().show();

  // Each command opens its own kind of list; names holds what that kind's first group shows.
  const struct {
    const char* command;
    const char* caption;
    const char* nameCaption;
    QStringList names;
  } cases[] = {
      {"N_Provider", "供应商资料", "供应商名称", {"本地供货"}},
      {"N_Customer", "客户资料", "客户名称", {"上海百货", "O'Neil 商行", "浦东超市"}},  // the first group that has partners
      {"N_RelationComp", "往来单位信息", "往来单位名称", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Each menu command must be enabled for user 1 before it is run.
    ASSERT_TRUE(f.Main().MenuAction(c.command)->isEnabled());
    bool seen = false;
    WhenModalShown([&](QWidget* modal) {
      seen = true;
      auto* window = qobject_cast<TFm_CustomerInfo*>(modal);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->windowTitle(), c.caption);
      EXPECT_EQ(window->Grid()->Column("CustomerName")->Caption(), c.nameCaption);
      EXPECT_TRUE(window->Command("TB_Print")->isVisible());
      EXPECT_FALSE(window->Command("TB_Select")->isVisible());
      // Only the customer case checks the start-up group and the tree selection.
      if (QString(c.command) == "N_Customer") {
        // The first group is 华东 (no partners); 上海 is chosen in the tree.
        EXPECT_EQ(window->CurrentGroupID(), 1);
        EXPECT_TRUE(Names(*window).isEmpty());
        window->GroupTree()->Select(2);
        // The footer of the RecID column shows the row count of 上海, 3.
        EXPECT_EQ(window->Grid()->FooterText("RecID"), "3");
        KeepScreenshot(modal, "TFm_CustomerInfo.png");
      }
      EXPECT_EQ(Names(*window), c.names);
      modal->close();
    });
    // The hook checks the window and closes it, so RunCommand returns.
    f.Main().RunCommand(c.command);
    EXPECT_TRUE(seen);
  }
  // Opening repaired IsValid and recomputed IsMember.
  EXPECT_EQ(f.Db().Scalar("SELECT IsValid FROM CustomerInfo WHERE CustomerID = 3").toInt(), 1);
  EXPECT_EQ(f.Db().Scalar("SELECT IsMember FROM CustomerInfo WHERE CustomerID = 1").toString(), "1");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
}

TEST(CustomerInfo, ListingQuickSearchAndTheSearchDialog) {
  TestDatabase db;
  MessageRecorder messages;
  FillPartners(db);
  TFm_CustomerInfo window(ckCustomer, false);
  window.GroupTree()->Select(3);
  // The voided 北京商场 is still listed in its group.
  EXPECT_EQ(Names(window), QStringList{"北京商场"});  // voided partners are listed
  window.Command("TB_ShowAll")->trigger();
  // TB_ShowAll lists every customer of every group, in this order.
  EXPECT_EQ(Names(window), (QStringList{"上海百货", "O'Neil 商行", "浦东超市", "北京商场"}));

  // The key text has spaces around it and a different case, yet is expected to match O'Neil, quote
  // included. Return in the key edit runs the search.
  window.KeyEdit()->SetText(" o'neil ");
  window.KeyEdit()->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(window.KeyEdit(), &enter);
  EXPECT_EQ(Names(window), QStringList{"O'Neil 商行"});
  // "021" matches the three Shanghai phones, and the 010 number of 北京商场 is left out.
  window.KeyEdit()->SetText("021");
  window.Command("TB_QuickSearch")->trigger();
  EXPECT_EQ(Names(window), (QStringList{"上海百货", "O'Neil 商行", "浦东超市"}));

  // The dialog's fields are combined: contact "王" and phone "3333" leave only 浦东超市 (王五, 021-3333).
  WhenModalShown([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "客户查询");
    SetBox(modal, "Edt_ContactMan", "王");
    SetBox(modal, "Edt_ContactPhone", "3333");
    modal->findChild<QPushButton*>("Btn_OK")->click();
  });
  window.Command("TB_Find")->trigger();
  EXPECT_EQ(Names(window), QStringList{"浦东超市"});
  // Closed without "确定(&O)": every partner of the kind.
  WhenModalShown([](QWidget* modal) {
    SetBox(modal, "Edt_CustomerName", "上海");
    static_cast<QDialog*>(modal)->reject();
  });
  window.Command("TB_Find")->trigger();
  EXPECT_EQ(Names(window).size(), 4);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
}

TEST(CustomerInfo, GroupCommandsAndDrops) {
  TestDatabase db;
  MessageRecorder messages;
  // An empty database, so the related-company tree starts with no groups.
  TFm_CustomerInfo window(ckRelatedCompany, false);
  EXPECT_TRUE(window.GroupTree()->IsEmpty());

  // An empty tree: "添加(&A)" refuses, the first group comes from either add command.
  window.Command("TB_Add")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{"请先添加分组！"});
  // Each AnswerInput is queued before the command that opens the input. On an empty tree, the
  // add-child command makes a root group (ParentGroupID 0).
  AnswerInput("总部");
  window.Command("TB_AddChildGroup")->trigger();
  const int head = window.CurrentGroupID();
  ASSERT_GT(head, 0);
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {head}).toInt(), 0);
  // A child is added under the current group, head.
  AnswerInput("分部");
  window.Command("N_AddChildGroup")->trigger();
  const int branch = window.CurrentGroupID();
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {branch}).toInt(), head);
  AnswerInput("");  // an empty name is allowed
  // A sibling of branch gets branch's parent, head.
  window.Command("TB_AddSiblingGroup")->trigger();
  const int empty = window.CurrentGroupID();
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {empty}).toInt(), head);
  // The cancelled input adds nothing: still 3 groups.
  AnswerInput("不要", false);
  window.Command("N_AddSiblingGroup")->trigger();
  EXPECT_EQ(db.Count("CustomerGroup"), 3);

  // A quote in the name must be stored and shown as typed.
  AnswerInput("分部'一");
  window.GroupTree()->Select(branch);
  window.Command("N_RenameGroup")->trigger();
  EXPECT_EQ(window.GroupTree()->ItemOf(branch)->text(), "分部'一");
  // In place.
  window.GroupTree()->ItemOf(empty)->setText("第三");
  EXPECT_EQ(db.Scalar("SELECT GroupName FROM CustomerGroup WHERE GroupID = ?", {empty}).toString(), "第三");

  // Deleting: refused with children, after Yes.
  messages.Clear();
  // head has children. After the confirmation, the refusal is shown as information, and head stays
  // current.
  window.GroupTree()->Select(head);
  window.Command("TB_DeleteGroup")->trigger();
  EXPECT_EQ(messages.Texts(), (QStringList{"您确定要删除当前节点吗?", "该分组下还有子分组，该分组不能被删除！"}));
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"该分组下还有子分组，该分组不能被删除！"});
  EXPECT_EQ(window.CurrentGroupID(), head);

  // Drops: on a descendant refused, on itself to the root, and the move to the root.
  window.DropGroup(head, branch);
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {head}).toInt(), 0);
  window.DropGroup(branch, branch);
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {branch}).toInt(), 0);
  window.DropGroup(branch, empty);
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {branch}).toInt(), empty);
  // The tree item moves with the database row.
  EXPECT_EQ(window.GroupTree()->ItemOf(branch)->parent(), window.GroupTree()->ItemOf(empty));
  window.GroupTree()->Select(branch);
  window.Command("N_MoveToRoot")->trigger();
  EXPECT_EQ(db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {branch}).toInt(), 0);

  // Partners dropped on a group go there and the list shows that group.
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, GroupID, CustomerKind, IsValid) VALUES "
          "(1, 'a', ?, 3, 1), (2, 'b', ?, 3, 1), (3, 'c', ?, 3, 1)", {head, head, head});
  // The three partners were inserted directly into head, which now lists them.
  window.GroupTree()->Select(head);
  EXPECT_EQ(Names(window), (QStringList{"a", "b", "c"}));
  // Rows 0 and 2 (a and c) are dragged to branch; the list then switches to branch.
  SelectRows(window, {0, 2});
  std::unique_ptr<QMimeData> data(window.PartnerDragData(window.Grid()->SelectedRecords()));
  ASSERT_NE(data, nullptr);
  window.DropPartners(data.get(), branch);
  EXPECT_EQ(window.CurrentGroupID(), branch);
  EXPECT_EQ(Names(window), (QStringList{"a", "c"}));

  // A group with partners: refused after Yes.
  messages.Clear();
  // The current group is branch, which holds a and c, so the delete is refused after the
  // confirmation.
  window.Command("N_DeleteGroup")->trigger();
  EXPECT_EQ(messages.Texts().last(), "该分组下有数据，该分组不能被删除！");
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"该分组下有数据，该分组不能被删除！"});
  // A group without anything goes.
  messages.Clear();
  // empty has no partners, and no children since branch went to the root, so only the confirmation
  // is shown and the item goes.
  window.GroupTree()->Select(empty);
  window.Command("N_DeleteGroup")->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{"您确定要删除当前节点吗?"});
  EXPECT_EQ(window.GroupTree()->ItemOf(empty), nullptr);
}

TEST(CustomerInfo, AddEditDeleteAndVoid) {
  TestDatabase db;
  MessageRecorder messages;
  FillPartners(db);
  // Both shipment bills point at partner 3. The type 3 row is named 部门, and the rename below must
  // leave that name unchanged.
  db.Exec("INSERT INTO ShipmentBill (ShipmentTypeID, CustomerID, CustomerName) VALUES (2, 3, '浦东超市'), (3, 3, '部门')");
  // The only bill row that points at partner 2.
  db.Exec("INSERT INTO StockBill (StockTypeID, ProviderID) VALUES (2, 2)");
  TFm_CustomerInfo window(ckCustomer, false);
  window.GroupTree()->Select(2);

  // Adding into the current group, with "会员".
  WithEditor(window.Command("TB_Add"), [](TFm_CustomerEdit& editor) {
    EXPECT_EQ(editor.windowTitle(), "客户资料");
    ASSERT_NE(editor.Form()->MemberBox(), nullptr);
    EXPECT_TRUE(editor.Form()->MemberBox()->isEnabled());
    // OK with no name shows the empty-name message and keeps the editor open, so the fields can be
    // filled in next.
    editor.findChild<QPushButton*>("Btn_OK")->click();  // no name
    SetBox(&editor, "Edt_CustomerName", "新客户");
    SetBox(&editor, "Edt_MobilePhone", "13800000000");
    editor.Form()->MemberBox()->setChecked(true);
    editor.findChild<QPushButton*>("Btn_OK")->click();
  });
  EXPECT_EQ(messages.Texts(), QStringList{"客户名称不能为空,请输入!"});
  EXPECT_EQ(Names(window), (QStringList{"上海百货", "O'Neil 商行", "浦东超市", "新客户"}));
  EXPECT_EQ(window.Model()->Value(window.Grid()->CurrentRecord(), "CustomerName").toString(), "新客户");
  // A new partner goes into the current group, 2.
  EXPECT_EQ(db.Scalar("SELECT GroupID FROM CustomerInfo WHERE CustomerName = '新客户'").toInt(), 2);
  // Checking 会员 creates a member row with the mobile phone as ContractPhone.
  EXPECT_EQ(db.Scalar("SELECT ContractPhone FROM MemberInfo").toString(), "13800000000");

  // Editing a member: the box is checked and disabled; renaming reaches the bills but the requisition.
  messages.Clear();
  // Row 3 is 新客户, the member just added.
  SelectRows(window, {3});
  WithEditor(window.Command("N_Edit"), [](TFm_CustomerEdit& editor) {
    EXPECT_TRUE(editor.Form()->MemberBox()->isChecked());
    EXPECT_FALSE(editor.Form()->MemberBox()->isEnabled());
    KeepScreenshot(&editor, "TFm_CustomerEdit.png");
  });
  // Row 2 is 浦东超市 (partner 3).
  SelectRows(window, {2});
  WithEditor(window.Command("TB_Edit"), [](TFm_CustomerEdit& editor) {
    SetBox(&editor, "Edt_CustomerName", "浦东'超市");
    editor.findChild<QPushButton*>("Btn_OK")->click();
  });
  // The bill names are sorted in SQL, so the check does not depend on row order.
  EXPECT_EQ(db.Scalar("SELECT group_concat(CustomerName, ',') FROM (SELECT CustomerName FROM ShipmentBill ORDER BY 1)").toString(),
            "浦东'超市,部门");
  // The list shows the new name on the same current record.
  EXPECT_EQ(window.Model()->Value(window.Grid()->CurrentRecord(), "CustomerName").toString(), "浦东'超市");
  // Several rows: refused as a warning.
  SelectRows(window, {0, 1});
  window.Command("TB_Edit")->trigger();
  // Editing two selected rows is refused with a warning.
  EXPECT_EQ(messages.Texts(MsgKind::Warning), QStringList{"请选择单条记录进行修改!"});

  // Voiding and back.
  SelectRows(window, {0});
  window.Command("N_Void")->trigger();
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM CustomerInfo WHERE CustomerID = 1").toInt(), 0);
  // After a requery the voided partner stays listed and stays current.
  window.List()->FlushRequery();
  EXPECT_EQ(window.Grid()->CurrentValue("CustomerID").toInt(), 1);
  window.Command("N_Unvoid")->trigger();
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM CustomerInfo WHERE CustomerID = 1").toInt(), 1);

  // Deleting 1, then 2 (on a sales return) stops the run; 3 stays too.
  messages.Clear();
  SelectRows(window, {0, 1, 2});
  window.Command("TB_Delete")->trigger();
  // The confirmation, then the refusal for the partner in use.
  EXPECT_EQ(messages.Texts(), (QStringList{"您确信要删除所选记录吗？", "该记录正在使用中，不能被删除！"}));
  EXPECT_EQ(Names(window), (QStringList{"O'Neil 商行", "浦东'超市", "新客户"}));
  // No after all.
  messages.QueueAnswer(MsgAnswer::No);
  SelectRows(window, {2});
  window.Command("N_Delete")->trigger();
  EXPECT_EQ(Names(window).size(), 3);
}

TEST(CustomerInfo, WebPageAndMailReachTheLauncherOnlyWhenSafe) {
  TestDatabase db;
  MessageRecorder messages;
  FakeLauncher launcher;
  FillPartners(db);
  TFm_CustomerInfo window(ckCustomer, false);
  window.GroupTree()->Select(2);
  SelectRows(window, {0});
  window.Command("N_OpenWeb")->trigger();
  window.Command("N_SendMail")->trigger();
  ASSERT_EQ(launcher.urls.size(), 2u);
  EXPECT_EQ(launcher.urls[0].toString(), "http://www.sh-bh.cn");
  EXPECT_EQ(launcher.urls[1].toString(), "mailto:zs@sh-bh.cn");
  EXPECT_TRUE(messages.Texts().isEmpty());

  SelectRows(window, {1});  // a program and a mail with an attachment
  window.Command("N_OpenWeb")->trigger();
  window.Command("N_SendMail")->trigger();
  EXPECT_EQ(launcher.urls.size(), 2u);
  // Both refusals show their message, and the launcher gets no new address.
  EXPECT_EQ(messages.Texts(), (QStringList{WebPageRefusedMessage, MailRefusedMessage}));

  messages.Clear();
  SelectRows(window, {2});  // nothing stored: nothing happens
  window.Command("N_OpenWeb")->trigger();
  window.Command("N_SendMail")->trigger();
  EXPECT_EQ(launcher.urls.size(), 2u);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(CustomerInfo, PrintsTheNineColumnsOnLandscapeLetter) {
  TestDatabase db;
  MessageRecorder messages;
  FillPartners(db);
  // A second provider and a related company in group 20 (kind 3) give every kind at least one row
  // to print.
  db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES (20, 0, '关联', 3, 1)");
  db.Exec("INSERT INTO CustomerInfo (CustomerName, ContactMan, GroupID, CustomerKind, IsValid) VALUES "
          "('第二供货', '周八', 9, 1, 1), ('兄弟公司', '吴九', 20, 3, 1)");
  const TempFolder folder;
  const QString pdf = folder.File("partners.pdf");
  PageSetup page;
  // The previewer keeps the page setup and prints straight to a PDF. The saved previewer is put
  // back after the loop.
  const ReportPreviewer saved = SetReportPreviewer([&](Report& report, const std::optional<PrintCountTarget>&) {
    page = report.Layout().page;
    QString error;
    EXPECT_TRUE(report.PrintToPdf(pdf, &error)) << error.toStdString();
  });

  const struct {
    int kind;
    const char* title;
    const char* nameCaption;
    QStringList names;  // all of the kind, in the list's order
  } cases[] = {
      {ckProvider, "供应商资料", "供应商名称", {"本地供货", "第二供货"}},
      {ckCustomer, "客户资料", "客户名称", {"上海百货", "O'Neil 商行", "浦东超市", "北京商场"}},
      {ckRelatedCompany, "往来单位信息", "往来单位名称", {"兄弟公司"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TFm_CustomerInfo window(c.kind, false);
    // TB_ShowAll lists every partner of the kind, so the voided 北京商场 is printed too.
    window.Command("TB_ShowAll")->trigger();
    window.Command("TB_Print")->trigger();
    EXPECT_EQ(page.paper, "Letter");
    EXPECT_EQ(page.orientation, PageOrientation::Landscape);
    EXPECT_DOUBLE_EQ(page.marginLeft, 6.35);
    // Only page 1 is read; "共1页" shows the list fits on one page.
    const QString text = PdfPageText(pdf, 1);
    for (const char* expected : {c.title, c.nameCaption, "序号", "联系人", "联系电话", "移动电话", "地址", "邮编", "主页", "Email",
                                 "第1页", "共1页"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The list print has no total line.
    EXPECT_FALSE(text.contains("合计"));
    if (c.kind == ckProvider) {  // the cells of a row
      for (const char* cell : {"孙七", "0571-5555", "西湖路5号", "310005"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell;
    }
    // One line per partner, in the list's order.
    int at = -1;
    // Each name appears exactly once and later than the one before it, so the rows follow the
    // list's order.
    for (const QString& name : c.names) {
      EXPECT_EQ(text.count(name), 1) << name.toStdString();
      EXPECT_GT(text.indexOf(name), at) << name.toStdString();
      at = text.indexOf(name);
    }
  }
  SetReportPreviewer(saved);
}

TEST(CustomerInfo, TheChooserReturnsTheChosenPartner) {
  TestDatabase db;
  MessageRecorder messages;
  FillPartners(db);
  // Closed without choosing.
  WhenModalShown([](QWidget* modal) {
    // Opened as a chooser, the window shows TB_Select and hides TB_Print.
    auto* window = qobject_cast<TFm_CustomerInfo*>(modal);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Command("TB_Select")->isVisible());
    EXPECT_FALSE(window->Command("TB_Print")->isVisible());
    modal->close();
  });
  QString name = "x";
  // Closing without a choice returns -1 and empties the name.
  EXPECT_EQ(SelectCustomer(ckCustomer, name), -1);
  EXPECT_EQ(name, "");

  // The refusals, then a voided partner is chosen.
  WhenModalShown([](QWidget* modal) {
    auto& window = *qobject_cast<TFm_CustomerInfo*>(modal);
    // The three refused choices give, in order, the three messages checked below: an empty group,
    // two rows, and a grouping header row.
    window.Command("TB_Select")->trigger();  // 华东 has no partners
    window.GroupTree()->Select(2);
    SelectRows(window, {0, 1});
    window.Command("TB_Select")->trigger();
    window.Grid()->GroupBy("ContactMan");
    // With the grid grouped by contact, index(0,0) of the group model is a header row, not a
    // partner.
    window.Grid()->View()->setCurrentIndex(window.Grid()->GroupModel()->index(0, 0));
    window.Command("TB_Select")->trigger();
    window.Grid()->Ungroup("ContactMan");
    // Group 3 holds only the voided partner 4, which can still be chosen.
    window.GroupTree()->Select(3);
    SelectRows(window, {0});
    window.Command("TB_Select")->trigger();
  });
  EXPECT_EQ(SelectCustomer(ckCustomer, name), 4);
  EXPECT_EQ(name, "北京商场");
  EXPECT_EQ(messages.Texts(), (QStringList{"无记录", "你选择了多条记录，请选择一条记录。", "请选择分组记录中一条记录进行修改。"}));

  // Through the registry, as the bill editors call it; a double click edits, also here.
  ShowRegistryScope scope;
  RegisterMasterDataWindows();
  WhenModalShown([](QWidget* modal) {
    auto& window = *qobject_cast<TFm_CustomerInfo*>(modal);
    // Called through the registry with ckProvider, the chooser opens on providers.
    EXPECT_EQ(window.Kind(), ckProvider);
    SelectRows(window, {0});
    bool edited = false;
    // A nested hook catches the editor opened by the double click and rejects it, so the chooser
    // goes on.
    WhenModalShown([&edited](QWidget* editor) {
      edited = qobject_cast<TFm_CustomerEdit*>(editor) != nullptr;
      static_cast<QDialog*>(editor)->reject();
    });
    emit window.Grid()->RecordActivated(0);
    EXPECT_TRUE(edited);
    window.Command("TB_Select")->trigger();
  });
  // The registered procedure returns the provider's ID, 5, and fills in its name.
  EXPECT_EQ(ShowProcedureOf(SelectCustomerProcedure)(ckProvider, name), 5);
  EXPECT_EQ(name, "本地供货");
}

TEST(CustomerInfoView, ShowsThePartnerReadOnly) {
  TestDatabase db;
  FillPartners(db);
  // The view of partner 2 shows its fields read-only, with the 会员 box disabled.
  TFm_CustomerInfoView view(2);
  EXPECT_EQ(view.windowTitle(), "客户资料");
  auto* name = view.findChild<TKtEdit*>("Edt_CustomerName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Text(), "O'Neil 商行");
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_FALSE(view.Form()->MemberBox()->isEnabled());
  EXPECT_NE(view.findChild<QPushButton*>("Btn_Close"), nullptr);
  TFm_CustomerInfoView related(5);
  EXPECT_EQ(related.windowTitle(), "供应商资料");
  // A provider's view has no 会员 box at all.
  EXPECT_EQ(related.Form()->MemberBox(), nullptr);
}
