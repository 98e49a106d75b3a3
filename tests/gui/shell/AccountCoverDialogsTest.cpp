/*
 * Tests the account-set dialogs: creating a set, managing the list of sets, and editing one. The
 * fixture points the program's paths at a temporary folder and creates its data folder. It also
 * holds a test database and an AccountCoverList that each test fills. Dialogs are driven either
 * directly through their click handlers or, when shown modally, through a WhenModalShown callback.
 * MessageRecorder captures the message boxes so their texts can be compared, and a recorder built
 * with an answer supplies replies to questions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "core/base/Common.h"
#include "gui/shell/AccountCoverDialogs.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

class AccountCoverDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths are set before the folder is made, so everything the dialogs write lands inside
    // the temporary folder.
    InitAppPaths(dir.Path());
    QDir().mkpath(DataFolder());
  }
  // One test points the template at a missing file, so the template is reset after each test to
  // keep that setting from leaking into the next test.
  void TearDown() override { SetTemplateDBFile(QString()); }

  // Finds the dialog's fields by object name and sets all five, so these names must match the
  // dialog's widgets.
  static void Fill(QDialog& d, const QString& name, const QString& corp, const QString& user, const QString& pw,
                   const QString& confirm) {
    d.findChild<QLineEdit*>("Edt_AccountCoverName")->setText(name);
    d.findChild<QLineEdit*>("Edt_CorpName")->setText(corp);
    d.findChild<QLineEdit*>("Edt_UserName")->setText(user);
    d.findChild<QLineEdit*>("Edt_PassWord")->setText(pw);
    d.findChild<QLineEdit*>("Edt_ConfirmPass")->setText(confirm);
  }

  // Members are built in declaration order and destroyed in reverse, so the temporary folder
  // exists before the database and list and outlives both.
  TempFolder dir;
  TestDatabase db;
  AccountCoverList list;
};

// A file that cannot be opened reads as an empty array, so a comparison against it fails rather
// than throwing.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each case fills in every field before the one under test, so only one check can fail and exactly
// one message is expected; reordering the checks in the dialog would change which message shows.
TEST_F(AccountCoverDialogs, NewSetChecksItsFieldsInOrder) {
  // An empty file with a set's name is enough to trigger the check that the database file already
  // exists.
  QFile existing(DataFolder() + "旧账套.MDB");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  struct Case {
    QString name, corp, user, pw, confirm, message;
  };
  const std::vector<Case> cases = {
      {"", "", "", "", "", "请输入账套"},
      {"店", "", "", "", "", "请输入单位名称"},
      {"店", "公司", " ", "", "", "请输入操作员"},
      {"../x", "公司", "王", "", "", "账套名称不能含有“/”、“\\”或“..”,请重新输入"},
      {"a/b", "公司", "王", "", "", "账套名称不能含有“/”、“\\”或“..”,请重新输入"},
      {"旧账套", "公司", "王", "", "", "该账套的数据库文件已存在,请换一个账套名称"},
      {"店", "公司", "王", "1", "2", "密码与确认密码不同,请重新输入"},
  };
  for (const Case& c : cases) {
    // The dialog works on the list's current row, so a blank pending row is appended before each
    // attempt.
    list.Append(AccountCoverRow{});
    TFm_CreateAccountCover dialog(list);
    Fill(dialog, c.name, c.corp, c.user, c.pw, c.confirm);
    MessageRecorder messages;
    dialog.BitBtn1Click();
    EXPECT_EQ(messages.Texts(), QStringList{c.message}) << c.name.toStdString();
    EXPECT_EQ(dialog.Result(), -1);
    // A rejected attempt writes no list file and leaves the pending row's path empty.
    EXPECT_FALSE(QFileInfo::exists(AccountCoverFileName()));
    EXPECT_EQ(list.Current()->FilePath, "");
    // Clearing gives the next case a fresh pending row.
    list.Clear();
  }
  EXPECT_FALSE(QFileInfo::exists(DataFolder() + "店.MDB"));
  // "../x" would resolve from the data folder to the temporary folder's root as x.MDB, so that
  // location is checked as well.
  EXPECT_FALSE(QFileInfo::exists(dir.File("x.MDB")));
}

TEST_F(AccountCoverDialogs, NewSetIsCopiedConnectedAndSavedWithoutItsPassword) {
  // The clock is fixed so that the saved creation date can be compared exactly.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  list.Append(AccountCoverRow{});
  WhenModalShown([](QWidget* w) {
    auto* d = static_cast<TFm_CreateAccountCover*>(w);
    Fill(*d, "新店", "新店公司", "老王", "secret", "secret");
    d->BitBtn1Click();
  });
  QString password;
  // Success returns 1 and hands back the typed password through the out-parameter.
  EXPECT_EQ(ShowCreateAccountCover(list, &password), 1);
  EXPECT_EQ(password, "secret");
  const QString path = DataFolder() + "新店.MDB";
  EXPECT_EQ(DBPath, path);
  // Made from the template, connected and upgraded.
  EXPECT_TRUE(DM_Main->IsConnected());
  EXPECT_EQ(ScalarSql("SELECT count(*) FROM ToolBarConfig").toInt(), 12);
  // The new database file must not be readable by other users.
  EXPECT_EQ(QFileInfo(path).permissions() & QFile::ReadOther, QFile::Permissions());
  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Row(0).AccountCoverName, "新店");
  EXPECT_EQ(saved.Row(0).FilePath, path);
  EXPECT_EQ(saved.Row(0).UserName, "老王");
  EXPECT_EQ(saved.Row(0).CreateDate, QDate(2024, 3, 5));
  EXPECT_EQ(saved.Row(0).PassWord, "");
  // The raw bytes of the list file are searched too, so the password is not stored anywhere in the
  // file, not just missing from the field.
  EXPECT_FALSE(ReadAll(AccountCoverFileName()).contains("secret"));
}

TEST_F(AccountCoverDialogs, NewSetWithoutATemplateIsReportedAndNotCreated) {
  // Points the template at a file that does not exist, so creating the set must fail after
  // validation has passed.
  SetTemplateDBFile(dir.File("none.mdb"));
  list.Append(AccountCoverRow{});
  MessageRecorder messages;
  WhenModalShown([](QWidget* w) {
    auto* d = static_cast<TFm_CreateAccountCover*>(w);
    Fill(*d, "新店", "新店公司", "老王", "", "");
    d->BitBtn1Click();
  });
  EXPECT_EQ(ShowCreateAccountCover(list), -1);
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts().first().startsWith("数据库无法连接!\n账套文件不存在:")) << messages.Texts().first().toStdString();
  EXPECT_FALSE(QFileInfo::exists(DataFolder() + "新店.MDB"));
  EXPECT_EQ(list.Count(), 1);  // the row stays in the list
}

TEST_F(AccountCoverDialogs, CancelledNewSetTakesThePendingRowOut) {
  list.Append(AccountCoverRow{});
  // Rejecting the dialog must remove the pending blank row that was appended before it.
  WhenModalShown([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(ShowCreateAccountCover(list), -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(AccountCoverDialogs, ManagerDeletesKeepingTheFileAndKeepsOneDefault) {
  for (const char* name : {"甲", "乙", "丙"}) {
    AccountCoverRow row;
    row.AccountCoverName = name;
    row.FilePath = TestDatabase::CopyTemplate(dir, QString(name) + ".MDB");
    row.IsDefault = 1;
    list.Append(row);
  }
  // The third row gets a missing file, which the model should mark in red.
  list.Row(2).FilePath = dir.File("missing.MDB");
  TFm_AccountCoverMamage manager(list);
  TAccountCoverModel* model = static_cast<TAccountCoverModel*>(manager.Grid()->model());
  EXPECT_EQ(model->data(model->index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
  EXPECT_EQ(model->data(model->index(2, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);

  manager.Grid()->setCurrentIndex(model->index(1, 0));
  manager.SetDefaultClick();
  // All three rows started as default; after setting one, only the selected row keeps the flag.
  EXPECT_EQ(list.Row(0).IsDefault + list.Row(1).IsDefault + list.Row(2).IsDefault, 1);
  EXPECT_EQ(list.Row(1).IsDefault, 1);

  {
    // This recorder answers No and is destroyed at the end of the block, before the recorder that
    // answers Yes is created.
    MessageRecorder answers(MsgAnswer::No);
    manager.DeleteClick();
    EXPECT_EQ(answers.Texts(), QStringList{"您确认删除该账套吗?"});
    EXPECT_EQ(list.Count(), 3);
  }
  MessageRecorder answers(MsgAnswer::Yes);
  manager.Grid()->setCurrentIndex(model->index(0, 0));
  manager.DeleteClick();
  EXPECT_EQ(list.Count(), 2);
  // Deleting a set removes only its row; its database file stays on disk, and the shortened list
  // is saved.
  EXPECT_TRUE(QFileInfo::exists(dir.File("甲.MDB")));
  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  EXPECT_EQ(saved.Count(), 2);

  // With no rows, both buttons must do nothing and leave the list empty.
  AccountCoverList empty;
  TFm_AccountCoverMamage emptyManager(empty);
  emptyManager.SetDefaultClick();
  emptyManager.DeleteClick();
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(AccountCoverDialogs, EditRenamesTheSetButNeverItsFile) {
  AccountCoverRow row;
  row.AccountCoverName = "甲";
  row.FilePath = TestDatabase::CopyTemplate(dir, "甲.MDB");
  list.Append(row);
  TFm_AccountCoverEdit edit(list);
  // A name of ".." must be refused with one message, leaving the stored name unchanged.
  edit.findChild<QLineEdit*>("Edt_AccountCoverName")->setText("..");
  {
    MessageRecorder messages;
    edit.BitBtn1Click();
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(list.Row(0).AccountCoverName, "甲");
  }
  edit.findChild<QLineEdit*>("Edt_AccountCoverName")->setText("甲改名");
  edit.findChild<QLineEdit*>("Edt_Remark")->setText("备注");
  edit.BitBtn1Click();
  EXPECT_EQ(list.Row(0).AccountCoverName, "甲改名");
  EXPECT_EQ(list.Row(0).Remark, "备注");
  // Renaming changes the stored name and remark, but the file keeps its old name.
  EXPECT_TRUE(QFileInfo::exists(dir.File("甲.MDB")));
  EXPECT_TRUE(QFileInfo::exists(AccountCoverFileName()));
}

// A backup chosen as a set's file in 帐套编辑 is used through a copy in Data/; the user is told.
TEST_F(AccountCoverDialogs, EditTakesABackupThroughACopy) {
  AccountCoverRow row;
  row.AccountCoverName = "甲";
  row.FilePath = TestDatabase::CopyTemplate(dir, "甲.MDB");
  list.Append(row);
  QDir().mkpath(AppPath + "Backup");
  const QString backup = AppPath + "Backup/甲20240301.MDB";
  ASSERT_TRUE(QFile::copy(row.FilePath, backup));
  MessageRecorder messages;
  FileChooserRecorder files;
  // The queued path is returned by the next file chooser, which the button opens.
  files.QueueAnswer(backup);
  TFm_AccountCoverEdit edit(list);
  edit.findChild<QToolButton*>("Btn_FilePath")->click();
  EXPECT_EQ(edit.findChild<QLineEdit*>("Edt_FilePath")->text(), backup);
  edit.BitBtn1Click();
  // Saving replaces the backup path with a byte-identical copy in the data folder under the
  // backup's file name, and one message explains this.
  EXPECT_EQ(list.Row(0).FilePath, DataFolder() + "甲20240301.MDB");
  EXPECT_EQ(ReadAll(list.Row(0).FilePath), ReadAll(backup));
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].contains("备份不能直接作为账套使用"));
}
