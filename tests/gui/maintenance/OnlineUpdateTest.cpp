// The online update wizard against a real https server on 127.0.0.1: the list, the downloads, the
// hand-over to the updater, and every failure keeping the wizard where it was.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <memory>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/controls/MemoryGridModel.h"
#include "core/maintenance/UpdateClient.h"
#include "core/shell/ShellHooks.h"
#include "gui/controls/DataGrid.h"
#include "gui/maintenance/OnlineUpdate.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/UpdateServerTest.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

namespace {


// Builds one FileInfo element of the update list. arg() with several arguments fills placeholders
// by their number, not by where they sit in the text, so %5 (the description) takes the fifth
// argument. The hash is put in as Latin-1 text.
QString Entry(const QString& name, const QString& date, const QString& address, const QByteArray& sha,
              const QString& description = "说明") {
  return QStringLiteral("<FileInfo><FileName>%1</FileName><Description>%5</Description><UpdateDate>%2</UpdateDate>"
                        "<DownAddress>%3</DownAddress><SHA256>%4</SHA256></FileInfo>")
      .arg(name, date, address, QString::fromLatin1(sha), description);
}

// Writes the bytes, then sets the modification time only when a valid time is given. A failing
// ASSERT here returns from this helper only, so the calling test goes on running.
void Write(const QString& fileName, const QByteArray& bytes, const QDateTime& modified = {}) {
  ASSERT_TRUE(WriteFileBytes(fileName, bytes));
  // A default-constructed QDateTime is invalid, so the file keeps the time its write gave it.
  if (!modified.isValid()) return;
  QFile file(fileName);
  // setFileTime needs an open file. Append opens it without truncating the bytes just written.
  ASSERT_TRUE(file.open(QIODevice::Append));
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Lists every entry, hidden ones and folders included, sorted by name, so it can be compared with
// a fixed list. A folder that does not exist gives an empty list.
QStringList Files(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray ProgramBytes = "new program";
const QByteArray HelpBytes = "<html>新的帮助</html>";

// The fixture points the global AppPath at the data folder, so the wizard's Update/ folder lands
// there. It sets the service address to the test server, gives the wizard a temporary program
// folder and its program file, and replaces the end-program hook with a counter.
class OnlineUpdateWizard : public UpdateServerTest {
 protected:
  void SetUp() override {
    UpdateServerTest::SetUp();
    // AppPath is global; its value is kept here and put back in TearDown so later tests see the
    // old one.
    savedAppPath_ = AppPath;
    AppPath = data_.Path();
    IniWrite(IniKeys::UpdateServiceURL, server->Url("/webserver/onlineupdate.asmx"));
    SetUpdateProgramFolder(program_.Path(), program_.File("Varlo"));
    // The hook only counts calls, so a hand-over never ends the test process; endings_ shows
    // whether it was reached.
    TFm_OnlineUpdate::SetEndProgram([this] { ++endings_; });
    // The program folder: an older program, a help file that is new on the server, a current one.
    Write(program_.File("Varlo"), "old program", QDateTime(QDate(2024, 3, 4), QTime(23, 59)));
    Write(program_.File("readme.txt"), "current", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    // Only these two files are served; readme.txt is never put on the server, and the first test
    // checks that it is never requested.
    server->PutFile("Varlo", ProgramBytes);
    server->PutFile("help.html", HelpBytes);
  }
  void TearDown() override {
    AppPath = savedAppPath_;
    // The program folder and end hook are cleared so no later test inherits this fixture's
    // temporary paths or counter.
    SetUpdateProgramFolder({});
    TFm_OnlineUpdate::SetEndProgram({});
    UpdateServerTest::TearDown();
  }

  // Wraps the entries in UpdateList inside the fixture's Envelope and makes that the service's
  // reply.
  void ServeList(const QString& entries) { server->SetServiceResponse(Envelope("<UpdateList>" + entries + "</UpdateList>")); }
  // The three dates are spelt three ways: with slashes and a time, unpadded with dashes, and
  // padded. The grid is expected to show all of them as yyyy-MM-dd.
  QString StandardList() const {
    return Entry("Varlo", "2024/03/05 10:20:00", server->Url("/files/Varlo"), Sha(ProgramBytes), "主程序") +
           Entry("readme.txt", "2024-3-5", server->Url("/files/readme.txt"), Sha("current")) +
           Entry("help.html", "2024-03-01", server->Url("/files/help.html"), Sha(HelpBytes), "帮助");
  }

  static QPushButton* NextButton(TFm_OnlineUpdate& w) { return w.findChild<QPushButton*>("btn_next"); }
  // Clicks "下一步" and, when that started work, waits until it has ended (at most 20 s).
  static void Next(TFm_OnlineUpdate& w) {
    // The spy exists before the click so a WorkEnded during the click's work is counted.
    QSignalSpy ended(&w, &TFm_OnlineUpdate::WorkEnded);
    NextButton(w)->click();
    // A disabled button is taken to mean work is still running. If the click ended synchronously,
    // or was refused, the button is enabled again and no wait is made.
    if (!NextButton(w)->isEnabled()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  }
  // Reads one field from every row of the grid's model, in model row order.
  static QStringList Column(TFm_OnlineUpdate& w, const QString& field) {
    auto* grid = w.findChild<DataGrid*>("dxDBGrid1");
    QStringList values;
    for (int r = 0; r < grid->Model()->rowCount(); ++r) values << grid->Model()->Value(r, field).toString();
    return values;
  }
  // The trailing slash lets file names be appended directly, as in UpdateFolder() + "Varlo".
  QString UpdateFolder() const { return data_.File("Update/"); }

  TempFolder program_;
  // These record what the wizard shows and launches, for the assertions; they are new for each
  // test.
  MessageRecorder messages_;
  FakeLauncher launcher_;
  int endings_ = 0;
  QString savedAppPath_;
};

}  // namespace

// The two extra entries, one whose name climbs out of the folder with "../" and one with a plain
// http address, are expected to be left out of the grid and named together in a single information
// message.
TEST_F(OnlineUpdateWizard, ListDownloadAndHandOver) {
  ServeList(StandardList() + Entry("../evil", "2024-03-05", server->Url("/files/Varlo"), Sha(ProgramBytes)) +
            Entry("plain", "2024-03-05", "http://127.0.0.1/files/plain", Sha("x")));
  TFm_OnlineUpdate w;
  w.show();
  // Step 0 is the first page; nothing has been fetched yet.
  EXPECT_EQ(w.CurrentStep(), 0);
  EXPECT_EQ(w.windowTitle(), "在线升级");
  // The back, log and proxy buttons stay hidden on this wizard.
  for (const char* hidden : {"btn_prior", "btn_log", "btn_proxy"}) EXPECT_TRUE(w.findChild<QPushButton*>(hidden)->isHidden()) << hidden;
  KeepScreenshot(&w, "OnlineUpdate_Step1.png");

  Next(w);
  // On failure the recorded messages are printed, to show why the step did not advance.
  ASSERT_EQ(w.CurrentStep(), 1) << messages_.Texts().join("|").toStdString();
  EXPECT_TRUE(w.findChild<QLabel*>("LblGetList")->isHidden());
  EXPECT_EQ(messages_.Texts(MsgKind::Information), QStringList{"以下文件无法安全更新:\n../evil\nplain"});
  EXPECT_EQ(Column(w, "RecId"), QStringList({"1", "2", "3"}));
  EXPECT_EQ(Column(w, "FileName"), QStringList({"Varlo", "readme.txt", "help.html"}));
  EXPECT_EQ(Column(w, "UpdateDate"), QStringList({"2024-03-05", "2024-03-05", "2024-03-01"}));
  // The outcome worked out from the fixture's file dates: Varlo older, readme.txt current,
  // help.html absent.
  EXPECT_EQ(Column(w, "UpdateName"), QStringList({"需要更新", "不需更新", "需要更新"}));
  KeepScreenshot(&w, "OnlineUpdate_Step2.png");

  // Cleared so that the next check sees only what the download step shows.
  messages_.Clear();
  Next(w);
  ASSERT_EQ(w.CurrentStep(), 2) << messages_.Texts().join("|").toStdString();
  EXPECT_TRUE(messages_.Texts().isEmpty());
  EXPECT_EQ(NextButton(w)->text(), "完成");
  EXPECT_EQ(w.findChild<QLabel*>("LblDownTip")->text(), "文件:help.html下载完成");
  // The progress bar is back at 0 after the last file, while the label names the last file
  // downloaded.
  EXPECT_EQ(w.findChild<QProgressBar*>("PB_Down")->value(), 0);
  // Only the two files that need an update are downloaded, beside update.manifest; readme.txt is
  // skipped.
  EXPECT_EQ(Files(UpdateFolder()), QStringList({"Varlo", "help.html", "update.manifest"}));
  EXPECT_EQ(ReadFileBytes(UpdateFolder() + "Varlo"), ProgramBytes);
  EXPECT_FALSE(server->Requests().contains("GET /files/readme.txt"));
  // The program folder is untouched until the updater runs.
  EXPECT_EQ(ReadFileBytes(program_.File("Varlo")), "old program");  // the updater replaces it, not the wizard
  KeepScreenshot(&w, "OnlineUpdate_Step3.png");

  // The updater must be in the program folder before the finish click; without it the wizard only
  // shows a message (see HandOverWithoutUpdaterOrWithAFailedStart).
  ASSERT_TRUE(ExtractUpdater(program_.Path()));
  NextButton(w)->click();
  ASSERT_EQ(launcher_.programs, QStringList{program_.File("Update")});
  // The updater gets three arguments in this order: the download folder, the program folder, the
  // program file.
  EXPECT_EQ(launcher_.arguments.at(0), QStringList({UpdateFolder(), program_.Path(), program_.File("Varlo")}));
  // After a launch the end hook runs once, and the dialog is closed as accepted.
  EXPECT_EQ(endings_, 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// Leftovers of an earlier run: a file, a manifest naming it, and a subfolder with a file.
TEST_F(OnlineUpdateWizard, ASecondRunEmptiesTheDownloadFolderFirst) {
  Write(UpdateFolder() + "stale.bin", "from the last run");
  // A manifest line is the hash, two spaces, then the file name.
  Write(UpdateFolder() + "update.manifest", Sha("from the last run") + "  stale.bin\n");
  Write(UpdateFolder() + "sub/kept", "a folder is left alone");
  ServeList(StandardList());
  TFm_OnlineUpdate w;
  Next(w);
  Next(w);
  ASSERT_EQ(w.CurrentStep(), 2) << messages_.Texts().join("|").toStdString();
  // stale.bin is gone, while the folder sub stays: the clean-up removes files only.
  EXPECT_EQ(Files(UpdateFolder()), QStringList({"Varlo", "help.html", "sub", "update.manifest"}));
  QList<UpdateManifestEntry> manifest;
  // The manifest is rewritten with just the two new downloads in list order; the stale entry is
  // gone.
  ASSERT_TRUE(ReadUpdateManifest(UpdateFolder(), &manifest));
  ASSERT_EQ(manifest.size(), 2);
  EXPECT_EQ(manifest.at(0).fileName, "Varlo");
  EXPECT_EQ(manifest.at(1).fileName, "help.html");
  EXPECT_EQ(manifest.at(1).sha256, Sha(HelpBytes));
}

TEST_F(OnlineUpdateWizard, FailuresKeepTheWizardWhereItWas) {
  const QString listFailed = "获取文件列表失败,请检查网络是否正常!";
  // Each case gives the step the wizard must stay on (0 for list failures, 1 for download
  // failures) and a text the one message must contain.
  const struct {
    const char* name;
    QString serviceUrl;  // empty: the server's
    int timeoutMs;
    QString secondEntry;
    int step;
    QString message;
  } cases[] = {
      {"refused connection", HttpsTestServer::RefusedUrl("/service"), 30000, {}, 0, listFailed},
      {"never answers", server->Url("/hang"), 300, {}, 0, listFailed},
      {"http service", QString("http://127.0.0.1:1/service"), 30000, {}, 0, listFailed},
      {"404", {}, 30000, Entry("gone.dat", "2024-03-05", server->Url("/files/gone.dat"), Sha("x")), 1, "gone.dat"},
      {"refused download", {}, 30000,
       Entry("far.dat", "2024-03-05", HttpsTestServer::RefusedUrl("/files/far.dat"), Sha("x")), 1, "far.dat"},
      {"wrong hash", {}, 30000, Entry("help.html", "2024-03-05", server->Url("/files/help.html"), Sha("other")), 1,
       "help.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    // An empty serviceUrl means the test server's /service address.
    IniWrite(IniKeys::UpdateServiceURL, c.serviceUrl.isEmpty() ? server->Url("/service") : c.serviceUrl);
    // Varlo comes first, so it is downloaded and verified before the failing second entry is
    // reached.
    ServeList(Entry("Varlo", "2024-03-05", server->Url("/files/Varlo"), Sha(ProgramBytes)) + c.secondEntry);
    // A new wizard for each case. The Update folder is shared by all cases, and each download run
    // is expected to empty it first.
    TFm_OnlineUpdate w;
    w.Client()->SetTransferTimeout(c.timeoutMs);
    Next(w);
    // Download failures need the second click from step 1; list failures stop at the first.
    if (c.step == 1) {
      ASSERT_EQ(w.CurrentStep(), 1);
      Next(w);
    }
    EXPECT_EQ(w.CurrentStep(), c.step);
    // The button is enabled again after a failure, so the step can be retried.
    EXPECT_TRUE(NextButton(w)->isEnabled());
    ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join("|").toStdString();
    EXPECT_TRUE(messages_.Texts().at(0).contains(c.message)) << messages_.Texts().at(0).toStdString();
    // List failures are information messages, and the "getting list" label is set visible again.
    if (c.step == 0) {
      EXPECT_EQ(messages_.Messages().at(0).kind, MsgKind::Information);
      EXPECT_TRUE(w.findChild<QLabel*>("LblGetList")->isVisibleTo(&w));
    } else {
      // What came before the failure stays; nothing unverified, no manifest for the updater.
      EXPECT_EQ(Files(UpdateFolder()), QStringList{"Varlo"});
    }
  }
}

// A reply without UpdateList gives an empty grid. The next click then stays on step 1 with the
// no-update message, and no Update folder is made.
TEST_F(OnlineUpdateWizard, NothingToUpdate) {
  ServeList("<Note>keine</Note>");
  TFm_OnlineUpdate w;
  Next(w);
  ASSERT_EQ(w.CurrentStep(), 1);
  EXPECT_TRUE(Column(w, "FileName").isEmpty());
  Next(w);
  EXPECT_EQ(w.CurrentStep(), 1);
  EXPECT_EQ(messages_.Texts(), QStringList{"没有可用的更新,点击关闭按钮退出在线升级!"});
  // The folder does not exist at all, so the download step never began.
  EXPECT_FALSE(QDir(UpdateFolder()).exists());
}

TEST_F(OnlineUpdateWizard, WithoutAServiceInTheSettingsItSaysSoAndAsksNothing) {
  ServeList(StandardList());
  // An empty setting and one of spaces only both count as no service; across both runs the server
  // gets no request.
  for (const char* setting : {"", "   "}) {
    messages_.Clear();
    IniWrite(IniKeys::UpdateServiceURL, QString::fromLatin1(setting));
    TFm_OnlineUpdate w;
    Next(w);
    EXPECT_EQ(w.CurrentStep(), 0);
    EXPECT_EQ(messages_.Texts(), QStringList{QString::fromUtf8(NoUpdateServiceMessage)});
    // The label stays hidden because no fetch was started.
    EXPECT_FALSE(w.findChild<QLabel*>("LblGetList")->isVisibleTo(&w));
    EXPECT_TRUE(NextButton(w)->isEnabled());
  }
  EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(OnlineUpdateWizard, AProgramFolderThatCannotBeWrittenFetchesNothing) {
  // A program folder that does not exist is taken as not writable. This is checked before any
  // request, as the empty request log shows.
  SetUpdateProgramFolder(program_.File("not there/"), program_.File("not there/Varlo"));
  ServeList(StandardList());
  TFm_OnlineUpdate w;
  Next(w);
  EXPECT_EQ(w.CurrentStep(), 0);
  EXPECT_EQ(messages_.Texts(), QStringList{"程序目录不可写,无法在线升级!"});
  EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(OnlineUpdateWizard, HandOverWithoutUpdaterOrWithAFailedStart) {
  ServeList(StandardList());
  TFm_OnlineUpdate w;
  w.show();
  Next(w);
  Next(w);
  ASSERT_EQ(w.CurrentStep(), 2);

  // No updater beside the program: the wizard stays and the program goes on.
  NextButton(w)->click();
  // Without the updater file, the wizard shows a message, launches nothing, leaves the program
  // running and stays open.
  EXPECT_EQ(messages_.Texts(), QStringList{"请确认安装目录中存在Update程序，然后手动运行！"});
  EXPECT_TRUE(launcher_.programs.isEmpty());
  EXPECT_EQ(endings_, 0);
  EXPECT_TRUE(w.isVisible());

  // The updater does not start: the reason is shown and the program ends all the same.
  messages_.Clear();
  // Now the updater exists but the launcher is set to fail. The error is shown, and the end hook
  // still runs and the wizard closes.
  ASSERT_TRUE(ExtractUpdater(program_.Path()));
  launcher_.succeed = false;
  NextButton(w)->click();
  EXPECT_EQ(messages_.Texts(MsgKind::Error), QStringList{"无法启动升级程序: execv: Permission denied"});
  EXPECT_EQ(endings_, 1);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(OnlineUpdateWizard, ClosingAbortsARunningDownload) {
  // /hang never answers, so the download stays in progress until it is aborted.
  ServeList(Entry("slow.bin", "2024-03-05", server->Url("/hang/slow.bin"), Sha("x")));
  TFm_OnlineUpdate w;
  w.show();
  Next(w);
  ASSERT_EQ(w.CurrentStep(), 1);
  // The test waits for FileStarted rather than WorkEnded, which would not come while the download
  // hangs.
  QSignalSpy started(w.Client(), &UpdateClient::FileStarted);
  NextButton(w)->click();
  ASSERT_TRUE(started.wait(20000));
  EXPECT_TRUE(w.Client()->IsBusy());
  EXPECT_EQ(w.findChild<QLabel*>("LblDownTip")->text(), "下载进度:正在下载文件:slow.bin...");
  // Closing while busy must stop the client at once; IsBusy is checked directly after the click.
  w.findChild<QPushButton*>("btn_close")->click();
  EXPECT_FALSE(w.Client()->IsBusy());
  EXPECT_FALSE(w.isVisible());
  // Queued events from the abort are run here. Even then no message may appear, and no partial
  // file may be left in the Update folder.
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.Texts().isEmpty());
  EXPECT_TRUE(Files(UpdateFolder()).isEmpty());
}

TEST(OnlineUpdateRegistration, TheCommandsOpenTheWizardAndTheUpdaterIsWrittenAtStart) {
  // The hook is cleared first, so the check below shows it was set by registration and sign-in.
  ShellHooks::ExtractUpdater = nullptr;
  MainWindowFixture f;
  RegisterMaintenanceWindows();
  // The command key is added to the fixture's registered list; with it, the menu item and tool
  // button are expected to be enabled after sign-in.
  f.registered.push_back("ShowOnlineUpdate");
  f.SignIn(1, 0);
  EXPECT_TRUE(f.Main().MenuAction("N14")->isEnabled());
  EXPECT_TRUE(f.Main().ToolAction("TB_Update")->isEnabled());
  ASSERT_TRUE(ShellHooks::ExtractUpdater);

  bool opened = false;
  // The hook records whether the modal dialog is the wizard and rejects it, so trigger() returns.
  WhenModalShown([&](QWidget* modal) {
    opened = qobject_cast<TFm_OnlineUpdate*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
  });
  f.Main().ToolAction("TB_Update")->trigger();
  EXPECT_TRUE(opened);
  // Cleared again so no later test sees the hook set here.
  ShellHooks::ExtractUpdater = nullptr;
}
