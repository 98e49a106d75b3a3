// The mail settings dialog, the SQL console and the mailed backup at shutdown: opened from the main
// window, what they store, what they refuse, and pictures of both dialogs.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/base/BackgroundWork.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/maintenance/MailSettings.h"
#include "core/shell/MailPasswordStore.h"
#include "core/shell/Rights.h"
#include "core/shell/ShellHooks.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/Progress.h"
#include "gui/maintenance/DBUpSet.h"
#include "gui/maintenance/ExecSQL.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/SignalCounter.h"
#include "support/core/SmtpTestServer.h"
#include "support/core/StockFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Only QPushButton children are found. ASSERT_NE returns from this helper alone.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// A main window with this subsystem's windows registered (and its shutdown hook set).
class Maintenance : public ::testing::Test {
 protected:
  // The destructor clears the shutdown hook so that closing a later main window mails nothing.
  Maintenance() {
    RegisterMaintenanceWindows();
    for (const char* key : {"ShowDBUpSet", "TFm_ExecSQL", "ShowBackup", "ShowRestore", "ShowDataInit"})
      f.registered.push_back(key);
  }
  ~Maintenance() override { ShellHooks::MailBackupAtShutdown = nullptr; }

  MainWindowFixture f;
};

}  // namespace

// Cancel stores nothing. OK stores one row whose MailPass is empty, and the password is kept apart
// under server and user.
TEST_F(Maintenance, MailSettingsAreSavedOnlyByOkAndThePasswordStaysOutOfTheDatabase) {
  MessageRecorder messages;
  f.SignIn(1, 0);
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("N_DBUpSet")->isEnabled());

  // Both runs type the same five fields, so only the pressed button differs.
  const auto fill = [](TFm_DBUpSet& d) {
    d.Edt_MailAddress()->SetText("sales@example.com");
    d.Edt_SmtpAddress()->SetText("smtp.example.com:587");
    d.Edt_UserName()->SetText("sales");
    d.Edt_Pass()->SetText("pw-9876");
    d.Edt_MailAddress2()->SetText("boss@example.com;audit@example.com");
  };
  ASSERT_TRUE(f.RunCommand<TFm_DBUpSet>("N_DBUpSet", [&](TFm_DBUpSet& d) {
    EXPECT_EQ(d.windowTitle(), "数据库上传设置");
    EXPECT_EQ(d.Edt_MailAddress()->Text(), "");
    fill(d);
    Click(&d, "BtnCancel");
  }));
  EXPECT_EQ(f.Db().Count("DBUpSet"), 0);

  ASSERT_TRUE(f.RunCommand<TFm_DBUpSet>("N_DBUpSet", [&](TFm_DBUpSet& d) {
    fill(d);
    Click(&d, "BtnOK");
    EXPECT_FALSE(d.isVisible());
  }));
  EXPECT_EQ(f.Db().Count("DBUpSet"), 1);
  // Joining with '|' compares all five columns at once; the empty last field is MailPass.
  EXPECT_EQ(f.Db().Scalar("SELECT MailAddress || '|' || MailServer || '|' || MailUser || '|' || ReceiveMailAddress || "
                          "'|' || MailPass FROM DBUpSet")
                .toString(),
            "sales@example.com|smtp.example.com:587|sales|boss@example.com;audit@example.com|");
  // The password is kept under the server "smtp.example.com:587" and the user "sales".
  EXPECT_EQ(StoredMailPassword("smtp.example.com:587", "sales"), "pw-9876");
  QFile ini(IniFileName);
  // The ini file may be absent; if it exists, it must not hold the password.
  if (ini.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(ini.readAll().contains("pw-9876"));
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();

  // Opened again: the stored row; the dialog never holds the kept password, it shows stars only.
  ASSERT_TRUE(f.RunCommand<TFm_DBUpSet>("N_DBUpSet", [&](TFm_DBUpSet& d) {
    EXPECT_EQ(d.Edt_SmtpAddress()->Text(), "smtp.example.com:587");
    EXPECT_EQ(d.Edt_MailAddress2()->Text(), "boss@example.com;audit@example.com");
    // The box shows eight stars while its text differs from the kept password.
    EXPECT_EQ(d.Edt_Pass()->displayText(), "********");
    EXPECT_NE(d.Edt_Pass()->Text(), "pw-9876");
    d.resize(d.sizeHint());
    KeepScreenshot(&d, "Fm_DBUpSet.png");
  }));
}

TEST_F(Maintenance, LeavingTheSenderBoxSuggestsTheServer) {
  const struct {
    const char* sender;
    const char* server;
    const char* expected;
  } cases[] = {
      {"sales@example.com", "", "Smtp.example.com"},
      {"sales@example.com", "mail.example.org", "mail.example.org"},
      {"abc", "", ""},
  };
  for (const auto& c : cases) {
    TFm_DBUpSet dialog;
    dialog.Edt_MailAddress()->SetText(c.sender);
    dialog.Edt_SmtpAddress()->SetText(c.server);
    // The FocusOut event is sent directly, so no shown window or real focus change is needed.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.Edt_MailAddress(), &leave);
    EXPECT_EQ(dialog.Edt_SmtpAddress()->Text(), QString::fromUtf8(c.expected)) << c.sender;
  }
}

TEST_F(Maintenance, UploadNowMailsTheStoredSettingsAndClosesOnlyOnSuccess) {
  // A local SMTP test server using STARTTLS; an empty Error means it started.
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address());
  // The pinned time gives the attachment name Varlo202403051405.zip, which is yyyyMMddhhmm with
  // the 41 seconds dropped.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 41)));
  MessageRecorder messages;
  f.SignIn(1, 0);
  {
    TFm_DBUpSet dialog;
    dialog.show();
    // Typed but not confirmed: not used.
    dialog.Edt_SmtpAddress()->SetText("unconfirmed.example.com");
    dialog.Edt_MailAddress2()->SetText("someone@example.com");
    Click(&dialog, "BitBtn1");
    EXPECT_EQ(messages.Texts(), QStringList{"上传数据库备份成功！"});
    EXPECT_FALSE(dialog.isVisible());
  }
  const auto mails = server.Messages();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["rcptTos"].toArray(), (QJsonArray{"boss@example.com", "audit@example.com"}));
  ASSERT_EQ(mails[0]["attachments"].toArray().size(), 1);
  EXPECT_EQ(mails[0]["attachments"].toArray()[0].toObject()["filename"].toString(), "Varlo202403051405.zip");
  // After a successful send, the zip stays in the Temp folder.
  EXPECT_TRUE(QFileInfo(AppPath + "Temp/Varlo202403051405.zip").isFile());
  // The stored server is the test server's address, not the typed unconfirmed.example.com.
  EXPECT_EQ(f.Db().Scalar("SELECT MailServer FROM DBUpSet").toString(), server.Address());

  // A server that refuses: SendMail's message, and the dialog stays.
  UseTestMailServer(QStringLiteral("127.0.0.1:%1").arg(SmtpTestServer::FreePort()));
  messages.Clear();
  TFm_DBUpSet dialog;
  dialog.show();
  Click(&dialog, "BitBtn1");
  ASSERT_EQ(messages.Texts().size(), 1);
  // Only the first line is compared; further lines may carry details.
  EXPECT_EQ(messages.Texts()[0].section('\n', 0, 0), "连接邮件服务器失败！");
  EXPECT_TRUE(dialog.isVisible());
}

// Where the database is mailed needs the right of 数据库备份 (29): without it the command is
// disabled, its show procedure opens nothing when called directly, and "现在上传" in a dialog left
// open sends nothing.
TEST_F(Maintenance, MailedBackupNeedsTheBackupRight) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address());
  MessageRecorder messages;
  // User 5 has role 9, and role 9 has no RoleRight row yet, so the database grants no backup
  // right.
  f.Db().Exec("INSERT INTO UserInfo (UserID, UserName, IsValid, UserType) VALUES (5, '李四', 1, 1)");
  f.Db().Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (5, 9)");
  f.SignIn(5, 1, {});
  f.Main().show();
  EXPECT_FALSE(f.Main().MenuAction("N_DBUpSet")->isEnabled());
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    opened = true;
    static_cast<QDialog*>(modal)->reject();
  });
  ShowDBUpSet();
  EXPECT_FALSE(opened);
  {
    QDialog standIn;  // takes the waiting action
    standIn.exec();
  }
  // Built directly, bypassing the show procedure's check, and then "现在上传" itself has to refuse.
  TFm_DBUpSet dialog;
  dialog.show();
  Click(&dialog, "BitBtn1");
  EXPECT_TRUE(server.Messages().empty());

  // The right is granted in the database and at sign-in. The same dialog, still open, now sends
  // one mail, so the right is checked at click time.
  f.Db().Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (9, ?)", {RightBackup});
  f.SignIn(5, 1, {RightBackup});
  EXPECT_TRUE(f.Main().MenuAction("N_DBUpSet")->isEnabled());
  Click(&dialog, "BitBtn1");
  EXPECT_EQ(server.Messages().size(), 1u) << messages.Texts().join("|").toStdString();
}

// A user with the right cannot send the kept password elsewhere: another server saved without
// typing the password again is refused and nothing changes.
TEST_F(Maintenance, TheKeptPasswordGoesOnlyToItsOwnServer) {
  // Stored settings: server smtp.example.com:587 with the kept password pw-kept under user
  // "backup".
  UseTestMailServer("smtp.example.com:587", "pw-kept");
  MessageRecorder messages;
  f.SignIn(1, 0);
  TFm_DBUpSet dialog;
  dialog.show();
  dialog.Edt_SmtpAddress()->SetText("127.0.0.1:2525");
  dialog.Edt_MailAddress2()->SetText("thief@example.org");
  // OK is refused because the server changed and no password was typed; the dialog stays and the
  // stored row and password are unchanged.
  Click(&dialog, "BtnOK");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages.Texts(), QStringList{RetypeMailPasswordMessage});
  EXPECT_EQ(f.Db().Scalar("SELECT MailServer FROM DBUpSet").toString(), "smtp.example.com:587");
  EXPECT_EQ(StoredMailPassword("smtp.example.com:587", "backup"), "pw-kept");
}

// "现在上传" runs beside the window: the progress window shows it with 取消 while the event loop
// goes on, and 取消 ends a transfer to a server that stopped reading at once, saying nothing was sent.
TEST_F(Maintenance, TheMailedBackupRunsBesideTheWindowAndCanBeCancelled) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls, "backup", "s3cret-Pw", true);
  ASSERT_EQ(server.Error(), "");
  UseTestMailServer(server.Address());
  // 20000 rows of 200 random bytes, about 4 MB that does not compress, make the attachment large.
  f.Db().Exec("CREATE TABLE Filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
              "SELECT randomblob(200) AS b FROM n");
  f.SignIn(1, 0);
  // The current waiter is saved and the one InstallBackgroundWaiter sets is used; the saved one is
  // put back after the click.
  const BackgroundWaiter previous = SetBackgroundWaiter({});
  InstallBackgroundWaiter();
  MessageRecorder messages;
  int ticks = 0;
  bool cancelled = false;
  // The 20 ms ticks only come while the event loop runs during the send; ticks counts them.
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    ++ticks;
    // Once the mail is under way (the tip follows the work) and the server has stopped reading.
    if (!Fm_Progress || Fm_Progress->Tip() != "正在发送邮件..." || !server.Events().contains("DATA-STALLED")) return;
    EXPECT_EQ(Fm_Progress->Title(), "数据库自动上传备份");
    KeepScreenshot(Fm_Progress, "Fm_Progress_Mail.png");
    // Pressing 取消 on the progress window ends the transfer.
    auto* cancel = Fm_Progress->findChild<QPushButton*>("Btn_Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    cancelled = true;
    watcher.stop();
  });
  watcher.start();
  QElapsedTimer timer;
  timer.start();
  TFm_DBUpSet dialog;
  dialog.show();
  Click(&dialog, "BitBtn1");
  SetBackgroundWaiter(previous);
  EXPECT_TRUE(cancelled);
  EXPECT_GT(ticks, 1);  // the event loop went on while the mail was sent
  EXPECT_LT(timer.elapsed(), 15000);  // well inside the 30 s the server may stay silent
  EXPECT_EQ(messages.Texts(), QStringList{"已取消,备份邮件没有发送。"});
  EXPECT_TRUE(dialog.isVisible());
  // The progress window is gone after the cancel.
  EXPECT_EQ(Fm_Progress, nullptr);
  EXPECT_TRUE(server.Messages().empty());
}

// The zip that was not sent goes: a stray copy of the books stays nowhere.
TEST_F(Maintenance, ShutdownWithARefusingServerStillClosesAndRemovesTheZip) {
  // A port where nothing listens, with mailing at shutdown switched on in the ini.
  UseTestMailServer(QStringLiteral("127.0.0.1:%1").arg(SmtpTestServer::FreePort()));
  IniWrite(IniKeys::BackByMail, "1");
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 30, 0)));
  MessageRecorder messages;
  f.SignIn(1, 0);
  f.Main().show();
  // close() returns true, so the failed mail does not stop the shutdown.
  EXPECT_TRUE(f.Main().close());
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(messages.Texts()[0].section('\n', 0, 0), "连接邮件服务器失败！");
  // The zip named for 18:30, Varlo202403051830.zip, has been removed.
  EXPECT_FALSE(QFileInfo::exists(AppPath + "Temp/Varlo202403051830.zip"));
}

TEST_F(Maintenance, ConsoleOpensOnlyForAnAdministratorWithTheSwitchOn) {
  const struct {
    const char* allow;
    int userType;
    bool opens;
  } cases[] = {{"1", 0, true}, {"1", 1, false}, {"0", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allow) + " / " + std::to_string(c.userType));
    IniWrite(IniKeys::AllowSQLConsole, c.allow);
    // User 1 signs in for type 0 and user 2 for type 1.
    f.SignIn(c.userType == 0 ? 1 : 2, c.userType);
    EXPECT_EQ(f.Main().MenuAction("NExecSQL")->isEnabled(), c.opens);
    // RunCommand's result says whether the console opened.
    EXPECT_EQ(f.RunCommand<TFm_ExecSQL>("NExecSQL", [](TFm_ExecSQL& console) {
                EXPECT_EQ(console.windowTitle(), "执行SQL");
              }),
              c.opens);
    // The show procedure checks the gate again, whatever enabled the command.
    QString opened;
    WhenModalShown([&](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      static_cast<QDialog*>(modal)->reject();
    });
    // The registered procedure is called directly with 0, bypassing the menu's enabled state.
    ShowRegistry::Instance().Procedure("TFm_ExecSQL")(0);
    if (opened.isEmpty()) {
      QDialog standIn;
      standIn.exec();
    }
    EXPECT_EQ(opened == "TFm_ExecSQL", c.opens) << opened.toStdString();
  }
}

TEST_F(Maintenance, ConsoleRunsReadingAndWritingStatementsApart) {
  MessageRecorder messages;
  StockFixture fx(f.Db());
  fx.AddRoom("一号库");
  fx.AddRoom("二号库");
  const qint64 goods = fx.AddGoods("水泥");
  fx.AddLot(goods, 1, 5, 5, 2, "2024-01-01");
  // A stock row with a NULL GoodsID, for the repair button to remove.
  f.Db().Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (NULL, 1, 1, 1)");
  // Counts StockChanged: the refusals must not signal, and the one accepted write signals once.
  SignalCounter stock(f.Db().Module()->Changes(), &TChangeNotifier::StockChanged);
  TFm_ExecSQL console;
  console.show();
  // run clears the messages, puts the SQL in the memo and presses the given button.
  const auto run = [&](const char* sql, const char* button) {
    messages.Clear();
    console.Memo()->setPlainText(QString::fromUtf8(sql));
    Click(&console, button);
  };
  // rooms joins all storage names, to show whether a refused statement changed anything.
  const auto rooms = [&] { return f.Db().Scalar("SELECT group_concat(StorageName, ',') FROM StorageInfo").toString(); };

  run("Select * from StorageInfo", "BitBtn1");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
  ASSERT_EQ(console.Model()->rowCount(), 2);
  // The column is found by its header name rather than by its position.
  int nameColumn = -1;
  for (int c = 0; c < console.Model()->columnCount(); ++c)
    if (console.Model()->headerData(c, Qt::Horizontal).toString() == "StorageName") nameColumn = c;
  EXPECT_EQ(console.Model()->index(1, nameColumn).data().toString(), "二号库");
  EXPECT_EQ(console.Status()->text(), "共2行");
  console.resize(760, 520);
  KeepScreenshot(&console, "Fm_ExecSQL.png");

  // Each case must give exactly one error, leave the names unchanged and show no rows. An UPDATE
  // refused on BitBtn1 points to BitBtn4, two statements are refused on either button, and a bad
  // column or misspelled keyword gives the database's own error.
  const struct {
    const char* sql;
    const char* button;
    const char* message;  // nullptr: any error text
  } refused[] = {
      {"UPDATE StorageInfo SET StorageName = 'x'", "BitBtn1", "该语句会修改数据,请用BitBtn4执行。"},
      {"UPDATE StorageInfo SET StorageName = 'x'; DELETE FROM StorageInfo", "BitBtn4", "一次只能执行一条SQL语句!"},
      {"select * from StorageInfo; select 2", "BitBtn1", "一次只能执行一条SQL语句!"},
      {"UPDATE StorageInfo SET Nowhere = 1", "BitBtn4", nullptr},
      {"selec * from StorageInfo", "BitBtn1", nullptr},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.sql);
    run(r.sql, r.button);
    ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1) << messages.Texts().join("|").toStdString();
    if (r.message) {
      EXPECT_EQ(messages.Texts(MsgKind::Error)[0], QString::fromUtf8(r.message));
    }
    EXPECT_EQ(rooms(), "一号库,二号库");
    EXPECT_EQ(console.Model()->rowCount(), 0);
  }
  EXPECT_EQ(stock.count(), 0);

  // Through BitBtn4 the write goes in, appending '*' to each name, and signals a stock change
  // once.
  run("UPDATE StorageInfo SET StorageName = StorageName || '*'", "BitBtn4");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
  EXPECT_EQ(rooms(), "一号库*,二号库*");
  EXPECT_EQ(stock.count(), 1);

  messages.Clear();
  // A goods ID that is not an integer makes BitBtn3 refuse.
  console.EdtGoodsID()->SetText("x");
  console.EdtStorageID()->SetText("1");
  Click(&console, "BitBtn3");
  EXPECT_EQ(messages.Texts(), QStringList{"商品ID和仓库ID必须是整数!"});

  // The repair says nothing and leaves no lot without goods.
  messages.Clear();
  Click(&console, "BitBtn5");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
  EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM GoodsStockDetail WHERE GoodsID IS NULL").toInt(), 0);
  EXPECT_EQ(Fm_Progress, nullptr);
}

TEST_F(Maintenance, ConsoleStopsALongStatementAndShowsAtMostItsRowLimit) {
  MessageRecorder messages;
  TFm_ExecSQL console;
  console.show();
  // The recursive CTE never ends on its own. count(*) needs every row, so only 停止 ends it, while
  // SELECT x is cut off by the row limit.
  const QString endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
  auto* run = console.findChild<QPushButton*>("BitBtn1");
  EXPECT_FALSE(console.BtnStop()->isEnabled());

  // The user presses 停止 while the statement runs; the window meanwhile refuses to close.
  bool runningSeen = false;
  // Queued, so it runs once the event loop turns during the statement run by run->click(). It
  // records the running state, tries to close the window and expects that to be refused, then
  // presses 停止.
  QMetaObject::invokeMethod(
      &console,
      [&] {
        runningSeen = console.BtnStop()->isEnabled() && !run->isEnabled() && !console.Memo()->isEnabled();
        console.resize(760, 520);
        KeepScreenshot(&console, "Fm_ExecSQL_running.png");
        console.reject();
        EXPECT_TRUE(console.isVisible());
        console.BtnStop()->click();
      },
      Qt::QueuedConnection);
  console.Memo()->setPlainText(endless + "SELECT count(*) FROM c");
  run->click();
  EXPECT_TRUE(runningSeen);
  EXPECT_TRUE(console.isVisible());
  EXPECT_EQ(console.Status()->text(), "已停止执行。");
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
  EXPECT_TRUE(run->isEnabled());
  EXPECT_FALSE(console.BtnStop()->isEnabled());
  EXPECT_EQ(console.Model()->rowCount(), 0);

  console.Memo()->setPlainText(endless + "SELECT x FROM c");
  run->click();
  // The limit keeps 20000 rows; x starts at 1, so the last row holds 20000.
  EXPECT_EQ(messages.Texts(), QStringList{"结果超过20000行,只显示前20000行。"});
  EXPECT_EQ(console.Model()->rowCount(), 20000);
  EXPECT_EQ(console.Model()->index(19999, 0).data().toLongLong(), 20000);
  // Nothing holds the set: the program writes at once.
  f.Db().Exec("INSERT INTO StorageInfo (StorageName) VALUES ('三号库')");
  // With nothing running, the console now closes.
  console.reject();
  EXPECT_FALSE(console.isVisible());
}
