// The member list opened from the main window, its editor, the score windows it opens, and the
// purchase lines of a customer.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/Members.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/MemberManage.h"
#include "gui/masterdata/ScoreWindows.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/MemberFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Reads one field of every row as text, in model row order. FetchAll runs first so that rowCount
// covers the whole result and not only the rows loaded so far.
QStringList Column(GridDataModel& model, const QString& field) {
  model.FetchAll();
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.Value(r, field).toString();
  return values;
}

// Finds a line edit by object name and puts the text into it. A TKtEdit gets the text through its
// own SetText, and any other QLineEdit through setText. If the name is missing, ASSERT_NE only
// leaves this helper; the calling test goes on.
void Type(QWidget* parent, const QString& name, const QString& text) {
  auto* edit = parent->findChild<QLineEdit*>(name);
  ASSERT_NE(edit, nullptr) << name.toStdString();
  if (auto* kt = qobject_cast<TKtEdit*>(edit)) kt->SetText(text);
  else edit->setText(text);
}

// Members of customers 1 (ScoreSum 100) and 2, with addresses and ID cards.
void FillMembers(const TestDatabase& db) {
  // Three member rows, one for each of customers 1 to 3. The history and recalculation below give
  // them the score sums 100, 5 and 0.
  FillMemberFixture(db);
  AddMemberRow(db, 1);
  AddMemberRow(db, 2);
  AddMemberRow(db, 3);
  // Each member takes its customer's address. The ID card and phone are built by appending the
  // CustomerID, so customer 2 gets IDCard '3101012'.
  db.Exec("UPDATE MemberInfo SET Address = (SELECT Address FROM CustomerInfo C WHERE C.CustomerID = MemberInfo.CustomerID), "
          "IDCard = '310101' || CustomerID, ContractPhone = '1390000000' || CustomerID");
  // Only customers 1 and 2 get an opening score row. Customer 3 has no history, so its sum works
  // out to 0.
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, ChangeDate, Source) VALUES "
          "(1, 1, 100, '2026-01-01', '初始积分'), (2, 1, 5, '2026-01-01', '初始积分')");
  // Without recalculating, ScoreSum would not reflect the history rows just inserted, and the
  // first test reads it straight from the list.
  for (const char* id : {"1", "2", "3"}) DM_Main->RecalcMemberScore(id);
}

}  // namespace

TEST(MemberManage, OpensFromTheMainWindowSearchesAndReloadsOnAPosting) {
  MainWindowFixture f;
  MessageRecorder messages;
  FillMembers(f.Db());
  RegisterMasterDataWindows();
  f.registered.push_back("TFm_MemberManage");
  // The N_Member menu action follows RightMemberManage. Signing in with no rights disables it, and
  // the right is granted again before the list is opened.
  f.SignIn(1, 1, {RightMemberManage});
  ASSERT_TRUE(f.Main().MenuAction("N_Member")->isEnabled());
  f.SignIn(1, 1, {});
  EXPECT_FALSE(f.Main().MenuAction("N_Member")->isEnabled());
  f.SignIn(1, 1, {RightMemberManage});
  f.Main().resize(1280, 760);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  f.Main().RunCommand("N_Member");
  // The window opened by the command is looked up among the MDI children.
  auto* window = FindMDIChild<TFm_MemberManage>(QString(), false);
  ASSERT_NE(window, nullptr);
  // Pending events are run so the opened window has finished loading before its title, frame and
  // rows are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->windowTitle(), "会员管理");
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  // The list is ordered customer 1, 2, 3. Customer 2's name contains an apostrophe, which the
  // search cases below rely on.
  EXPECT_EQ(Column(*window->Model(), "CustomerName"), (QStringList{"上海百货", "O'Neil 商行", "浦东超市"}));
  EXPECT_EQ(Column(*window->Model(), "ScoreSum"), (QStringList{"100", "5", "0"}));
  // With a member current, each of these five toolbar commands is enabled.
  for (const char* command : {"TB_Consume", "TB_ScoreChange", "TB_CustomerDetail", "TB_ConsumeDetail", "TB_CustomerInfo"})
    EXPECT_TRUE(window->List()->Command(command)->isEnabled()) << command;
  KeepScreenshot(&f.Main(), "member_manage.png");

  // The boxes are ANDed; a quote is found as typed.
  const struct {
    const char* name;
    const char* address;
    QStringList found;
  } cases[] = {
      {"", "", {"上海百货", "O'Neil 商行", "浦东超市"}},
      {"商", "", {"O'Neil 商行"}},
      {"O'Neil", "", {"O'Neil 商行"}},
      {"上海", "淮海", {}},
      {"", "路", {"上海百货", "O'Neil 商行"}},
  };
  // Each case sets both search boxes and runs TB_Find, and an empty box adds no condition. In the
  // fourth case, 上海 matches only customer 1 by name, but only customer 2's address contains 淮海.
  // The two boxes must both match, so nothing is found.
  for (const auto& c : cases) {
    // The trace is labelled by the name box only, so the first and last cases both show an empty
    // label.
    SCOPED_TRACE(c.name);
    window->SearchBox("CustomerName")->SetText(c.name);
    window->SearchBox("Address")->SetText(c.address);
    window->List()->Command("TB_Find")->trigger();
    EXPECT_EQ(Column(*window->Model(), "CustomerName"), c.found);
  }
  // Searching with an apostrophe, or with no match, raises no message box.
  EXPECT_TRUE(messages.Texts().isEmpty());

  // The current member is found again after a reload, and a posting reloads the open list.
  window->SearchBox("CustomerName")->SetText("");
  window->SearchBox("Address")->SetText("");
  // The boxes are cleared and the full list reloaded, so row 2 exists before it is located.
  window->QueryMembers();
  // The current member is moved to the third row, customer 3. The reload after it must land on the
  // same MemberID.
  ASSERT_TRUE(window->List()->Locate(window->Model()->Value(2, "MemberID").toInt()));
  const int current = window->CurrentMemberID();
  window->QueryMembers();
  EXPECT_EQ(window->CurrentMemberID(), current);

  // Customer 1, the first row, is made current so the posting below changes the row the grid is
  // on.
  ASSERT_TRUE(window->List()->Locate(window->Model()->Value(0, "MemberID").toInt()));
  f.Db().Exec("UPDATE ShipmentBill SET ShouldReceive = 29.97, OriginalPrice = 29.97 WHERE ShipmentBillID = 1");
  // The test never calls QueryMembers here. After the posting, processing events alone must bring
  // the new ScoreSum into the open list. The 29.97 receivable is expected to add 30 to customer
  // 1's 100.
  DM_Main->Ledger()->PostShipmentScore(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*window->Model(), "ScoreSum").first().toInt(), 100 + 30);
  // After that reload the grid stays on customer 1.
  EXPECT_EQ(window->Grid()->CurrentValue("CustomerName").toString(), "上海百货");
}

TEST(MemberManage, TheEditorRefusesASecondMemberAndFillsTheContact) {
  TestDatabase db;
  FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  // Every question is answered Yes, so the delete confirmation further down goes through.
  MessageRecorder messages(MsgAnswer::Yes);
  FillMemberFixture(db);
  // Only customer 1 is a member at the start, so customer 2 can be added.
  AddMemberRow(db, 1);
  TestDatabase::SignIn(1, 0);
  TFm_MemberManage window;
  window.show();

  // A new member of customer 2, with the telephone and the address taken from it.
  WhenModalShown([&](QWidget* modal) {
    auto* editor = qobject_cast<TFm_MemberEdit*>(modal);
    ASSERT_NE(editor, nullptr);
    // The customer box offers four customers, voided ones included.
    EXPECT_EQ(editor->CustomerBox()->ItemCount(), 4);  // voided customers too
    // Choosing customer 2 fills both the phone and the address from that customer.
    editor->ChooseCustomer(2);
    EXPECT_EQ(editor->Binder().Text("ContractPhone"), "021-2222");
    EXPECT_EQ(editor->Binder().Text("Address"), "淮海路2号");
    Type(editor, "Edt_Address", "新地址");
    Type(editor, "Edt_ContractPhone", "");
    // After the address is overwritten and the phone cleared, TakePhone refills only the phone.
    // The typed address survives.
    editor->TakePhone();  // "…" leaves the address alone
    EXPECT_EQ(editor->Binder().Text("ContractPhone"), "021-2222");
    EXPECT_EQ(editor->Binder().Text("Address"), "新地址");
    KeepScreenshot(editor, "member_edit.png");
    editor->Ok();
  });
  window.List()->Command("TB_Add")->trigger();
  // Saving a new member raises no message. The list then holds both members, with the new one
  // current.
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(Column(*window.Model(), "CustomerName"), (QStringList{"上海百货", "O'Neil 商行"}));
  EXPECT_EQ(window.Grid()->CurrentValue("CustomerName").toString(), "O'Neil 商行");
  EXPECT_EQ(db.Scalar("SELECT Address FROM MemberInfo WHERE CustomerID = 2").toString(), "新地址");
  // Adding a member also writes one ScoreHistory row with ChangeType 1 and Score 0 for that
  // customer.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ScoreHistory WHERE CustomerID = 2 AND ChangeType = 1 AND Score = 0").toInt(), 1);

  // Customer 1 again, and the member of 2 moved onto 1: refused, the editor stays open.
  for (const char* command : {"TB_Add", "TB_Edit"}) {
    SCOPED_TRACE(command);
    // Messages are cleared so each pass counts only its own refusal.
    messages.Clear();
    bool stayed = false;
    WhenModalShown([&](QWidget* modal) {
      auto* editor = qobject_cast<TFm_MemberEdit*>(modal);
      ASSERT_NE(editor, nullptr);
      editor->ChooseCustomer(1);
      editor->Ok();
      // A refused Ok leaves the editor open with the focus on the customer box. So visibility is
      // read right after Ok, and reject is needed to end the modal loop.
      stayed = editor->isVisible();
      EXPECT_EQ(editor->focusWidget(), editor->CustomerBox());
      editor->reject();
    });
    window.List()->Command(command)->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{MemberExistsMessage});
    EXPECT_EQ(messages.Texts().size(), 1);
  }
  // After both refusals, customer 1 still has exactly one member row.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM MemberInfo WHERE CustomerID = 1").toInt(), 1);

  // Deleting asks first and keeps the ledger.
  messages.Clear();
  window.List()->Command("TB_Delete")->trigger();
  // The only message is the delete question, answered Yes by the recorder. It removes customer 2's
  // member, which is current.
  EXPECT_EQ(messages.Texts(), QStringList{DeleteMemberQuestion});
  EXPECT_EQ(Column(*window.Model(), "CustomerName"), (QStringList{"上海百货"}));
  // The member's score history is kept: the zero-score row written when it was added remains.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ScoreHistory WHERE CustomerID = 2").toInt(), 1);
}

TEST(ScoreWindows, ConsumptionAndManualAdditionFromTheMemberList) {
  ShowRegistryScope registry;
  TestDatabase db;
  FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  MessageRecorder messages;
  FillMembers(db);
  RegisterMasterDataWindows();
  TestDatabase::SignIn(1, 0);
  TFm_MemberManage window;
  window.show();
  // Customer 1, with 100 points, is current for every case below.
  ASSERT_TRUE(window.List()->Locate(window.Model()->Value(0, "MemberID").toInt()));

  const struct {
    const char* typed;
    QString message;
    int sum;
  } cases[] = {{"101", ConsumeScoreTooHighMessage, 100}, {"", ConsumeScoreRequiredMessage, 100}, {"60", "", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    // The dialog shows the current member's name. A refused Ok keeps it open with the focus back
    // on the score box.
    WhenModalShown([&](QWidget* modal) {
      auto* dialog = qobject_cast<TFm_ScoreConsume*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Binder().Text("MemberName"), "上海百货");
      Type(dialog, "Edt_ConsumeScore", c.typed);
      Type(dialog, "Edt_Aword", "毛巾");
      dialog->Ok();
      if (!c.message.isEmpty()) {
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName(), "Edt_ConsumeScore");
      }
      // An accepted Ok has already closed the dialog, so only a dialog still showing is rejected
      // to end the modal loop.
      if (dialog->isVisible()) dialog->reject();
    });
    window.List()->Command("TB_Consume")->trigger();
    EXPECT_EQ(messages.Texts(MsgKind::Information), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    EXPECT_EQ(messages.Texts().size(), c.message.isEmpty() ? 0 : 1);
    // The grid's current row shows the new sum as soon as the dialog returns.
    EXPECT_EQ(window.Grid()->CurrentValue("ScoreSum").toInt(), c.sum);
  }

  // The history adds by hand; a cancelled addition changes nothing.
  const int before = db.Count("ScoreHistory");
  WhenModalShown([&](QWidget* modal) {
    auto* history = qobject_cast<TFm_ScoreChange*>(modal);
    ASSERT_NE(history, nullptr);
    // The history lists the opening 100 and the consumption as -60.
    EXPECT_EQ(Column(*history->List()->Records(), "Score"), (QStringList{"100", "-60"}));
    // This inner handler catches the add dialog opened from within the history dialog. Rejecting
    // it after typing 25 must leave the row count unchanged.
    WhenModalShown([&](QWidget* add) {
      ASSERT_NE(qobject_cast<TFm_AddScore*>(add), nullptr);
      Type(add, "Edt_Score", "25");
      static_cast<QDialog*>(add)->reject();
    });
    history->List()->Command("TB_AddScore")->trigger();
    EXPECT_EQ(db.Count("ScoreHistory"), before);
    // Not a whole number: information, the dialog stays with the focus on the score.
    messages.Clear();
    WhenModalShown([&](QWidget* add) {
      auto* dialog = qobject_cast<TFm_AddScore*>(add);
      ASSERT_NE(dialog, nullptr);
      Type(add, "Edt_Score", "2.5");
      dialog->Ok();
      EXPECT_TRUE(dialog->isVisible());
      ASSERT_NE(dialog->focusWidget(), nullptr);
      EXPECT_EQ(dialog->focusWidget()->objectName(), "Edt_Score");
      dialog->reject();
    });
    history->List()->Command("TB_AddScore")->trigger();
    EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{AddScoreNotWholeMessage});
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(db.Count("ScoreHistory"), before);
    // A negative whole number with a source is accepted.
    WhenModalShown([&](QWidget* add) {
      auto* dialog = qobject_cast<TFm_AddScore*>(add);
      Type(add, "Edt_Score", "-5");
      Type(add, "Edt_Source", "更正");
      dialog->Ok();
    });
    history->List()->Command("TB_AddScore")->trigger();
    // The history's pending requery is flushed so the new -5 row is present before the column is
    // read.
    history->List()->FlushRequery();
    EXPECT_EQ(Column(*history->List()->Records(), "Score"), (QStringList{"100", "-60", "-5"}));
    KeepScreenshot(history, "score_change.png");
    history->reject();
  });
  window.List()->Command("TB_ScoreChange")->trigger();
  window.List()->FlushRequery();
  // 100 - 60 - 5 = 35 on the member list once its own requery is flushed.
  EXPECT_EQ(window.Grid()->CurrentValue("ScoreSum").toInt(), 35);
}

TEST(ScoreWindows, PurchaseLinesMoveBetweenTheTabsAndExport) {
  TempFolder folder;
  TestDatabase db;
  // Application paths point into the temporary folder for this test.
  InitAppPaths(folder.Path());
  MessageRecorder messages;
  FillMembers(db);
  TestDatabase::SignIn(1, 0);
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, DetailID, ShipmentBillID, GoodsID) VALUES (1, 2, 26, 12, 2, 1)");

  TFm_CustomerDetail window(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.Tabs()->currentIndex(), 0);
  EXPECT_EQ(Column(*window.Lines(0), "DetailID"), (QStringList{"12"}));
  EXPECT_EQ(Column(*window.Lines(1), "DetailID"), (QStringList{"11", "13"}));  // no requisition line
  EXPECT_EQ(Column(*window.Lines(1), "Score"), (QStringList{"29", "48"}));
  EXPECT_EQ(Column(*window.Lines(1), "TotalPrice"), (QStringList{"29.97", "57"}));

  // Tick line 11 and add: it moves to the first tab with the sale day.
  window.Lines(1)->SetValue(0, window.Lines(1)->FieldIndex("IsSel"), 1);
  window.List(1)->Command("TB_AddScore")->trigger();
  EXPECT_EQ(Column(*window.Lines(0), "DetailID"), (QStringList{"11", "12"}));
  EXPECT_EQ(Column(*window.Lines(1), "DetailID"), (QStringList{"13"}));
  // The new history row is dated by the line's sale day.
  EXPECT_EQ(db.Scalar("SELECT ChangeDate FROM ScoreHistory WHERE DetailID = 11").toString(), "2026-03-01");
  // The total includes the 26 inserted directly above as well as the 29 just added: 100 + 26 + 29
  // = 155.
  EXPECT_EQ(db.Scalar("SELECT ScoreSum FROM MemberInfo WHERE CustomerID = 1").toInt(), 100 + 26 + 29);
  window.Tabs()->setCurrentIndex(0);
  KeepScreenshot(&window, "customer_detail.png");

  // Withdraw line 12 only.
  window.Lines(0)->SetValue(1, window.Lines(0)->FieldIndex("IsSel"), 1);
  window.List(0)->Command("TB_RemoveScore")->trigger();
  EXPECT_EQ(Column(*window.Lines(0), "DetailID"), (QStringList{"11"}));
  EXPECT_EQ(Column(*window.Lines(1), "DetailID"), (QStringList{"12", "13"}));

  // The second tab's lines are exported.
  window.Tabs()->setCurrentIndex(1);
  const QString file = folder.File("lines.xlsx");
  // The export wizard is driven through its steps: file name, Next, all fields selected, Next to
  // write the file.
  WhenModalShown([&](QWidget* modal) {
    auto* wizard = qobject_cast<TFm_ExportToExcel*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->SetFileName(file);
    wizard->Next();
    wizard->SelectAll();
    wizard->Next();
  });
  window.ExportActive();
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 3);
  QStringList header, first;
  for (int c = 0; c < book.rows[0].size(); ++c) {
    header << book.Text(0, c);
    first << book.Text(1, c);
  }
  EXPECT_EQ(header, (QStringList{"序号", "商品名称", "商品编码", "商品规格", "交易日期", "数量", "单价", "总价"}));
  EXPECT_EQ(first.mid(1, 3), (QStringList{"毛巾", "G001", "大号"}));
  EXPECT_EQ(book.Text(2, 1), "肥皂");
}
