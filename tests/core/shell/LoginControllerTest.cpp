#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <functional>
#include <unistd.h>

#include "core/shell/AccountCover.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/LoginController.h"
#include "core/base/Password.h"
#include "core/base/DataPaths.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "support/core/DamagedFiles.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// A program folder with an account-set list; DM_Main exists (connected to a scratch database).
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAppPaths(dir.Path());
    QDir().mkpath(DataFolder());
    RegWriteString("LoginName", "");
    NewAccountCoverID.clear();
    LoggedIn = false;
  }
  void TearDown() override {
    LoggedIn = false;
    NewAccountCoverID.clear();
  }

  // A set with a fresh database under Data/.
  int AddSet(const QString& name, int isDefault = 0, const QString& file = QString()) {
    const QString fileName = file.isEmpty() ? name + ".MDB" : file;
    QFile::copy(TestDatabase::TemplatePath(), DataFolder() + fileName);
    QFile::setPermissions(DataFolder() + fileName, QFile::ReadOwner | QFile::WriteOwner);
    AccountCoverRow row;
    row.AccountCoverName = name;
    row.FilePath = DataFolder() + fileName;
    row.IsDefault = isDefault;
    row.UserName = "老王";
    row.CorpName = "华东贸易有限公司";
    return list.Append(row);
  }

  // Runs a statement on a set's file directly.
  static void ExecOn(const QString& file, const QString& sql, const QVariantList& values = {}) {
    QString error;
    ASSERT_TRUE(OpenDatabaseFile("direct", file, false, &error)) << error.toStdString();
    {
      QSqlQuery q(QSqlDatabase::database("direct"));
      q.prepare(sql);
      for (const QVariant& v : values) q.addBindValue(v);
      EXPECT_TRUE(q.exec()) << sql.toStdString();
    }
    RemoveConnection("direct");
  }

  static void AddUser(const QString& file, const QString& login, const QString& password, int type, int dept = 0) {
    ExecOn(file, "INSERT INTO UserInfo (UserName, LoginName, PassWord, IsValid, DeptID, UserType) VALUES (?, ?, ?, 1, ?, ?)",
           {login + "名", login, HashPassword(password), dept, type});
  }

  TempFolder dir;
  TestDatabase db;  // DM_Main
  AccountCoverList list;
  MessageRecorder messages;
};

}  // namespace

TEST_F(LoginTest, DatabaseWithoutUsersGetsTheConfiguredFirstAdministrator) {
  AddSet("默认账套", 1);
  IniWrite(IniKeys::FirstAdminName, "Admin");
  IniWrite(IniKeys::FirstAdminPassword, "start123");
  TLoginController login(list);
  login.FillAccountSets(0);
  ASSERT_TRUE(login.Connected());
  EXPECT_TRUE(login.Users().empty());
  login.EnsureFirstAdministrator();
  ASSERT_EQ(login.LoginNames(), QStringList{"Admin"});
  EXPECT_EQ(login.Users()[0].userName, "系统管理员");
  EXPECT_EQ(login.Users()[0].userType, 0);
  EXPECT_NE(login.Users()[0].passWord, "start123");  // stored as a hash
  // The clear password leaves the settings once it has been used; the other keys stay.
  QFile ini(IniFileName);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray settings = ini.readAll();
  EXPECT_FALSE(settings.contains("start123"));
  EXPECT_FALSE(settings.contains("FirstAdminPassword"));
  EXPECT_TRUE(settings.contains("FirstAdminName=Admin"));
  EXPECT_EQ(ini.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

  EXPECT_THROW(login.SignIn("Admin", ""), VarloError);
  EXPECT_FALSE(LoggedIn);
  EXPECT_TRUE(login.SignIn("Admin", " start123 "));
  EXPECT_TRUE(LoggedIn);
  EXPECT_EQ(UserType, 0);
  EXPECT_EQ(UserName, "系统管理员");
  EXPECT_EQ(AccountCoverName, "默认账套");

  // A database that has users gets none.
  login.EnsureFirstAdministrator();
  EXPECT_EQ(login.Users().size(), 1u);
}

TEST_F(LoginTest, SignInChecksNameAndPasswordAndFillsTheGlobals) {
  AddSet("甲", 1);
  const int second = AddSet("乙", 1);
  const QString file = DataFolder() + "乙.MDB";
  ExecOn(file, "INSERT INTO DeptInfo (DeptName) VALUES ('销售部')");
  ExecOn(file, "INSERT INTO CompanyInfo (ShortName, FullName) VALUES ('华东', '华东贸易有限公司')");
  AddUser(file, "zhang", "pw", 1, 1);
  AddUser(file, "li", "", 1, 0);
  ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
  const QByteArray before = [] {
    QFile f(AccountCoverFileName());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();

  TLoginController login(list);
  login.FillAccountSets(second);
  EXPECT_EQ(login.SelectedName(), "乙");
  // The refusals are information boxes; an unknown name is passed over in silence.
  const auto refusalOf = [&](const char* name, const char* password) -> VarloError {
    try {
      login.SignIn(name, password);
    } catch (const VarloError& refusal) {
      return refusal;
    }
    return VarloError("signed in");
  };
  EXPECT_EQ(refusalOf("  ", "pw").Message(), "请选择用户名！");
  EXPECT_EQ(refusalOf("  ", "pw").Kind(), MsgKind::Information);
  EXPECT_FALSE(login.SignIn("nobody", "pw"));
  EXPECT_EQ(refusalOf("zhang", "PW").Message(), "密码错误！");
  EXPECT_EQ(refusalOf("zhang", "PW").Kind(), MsgKind::Information);
  EXPECT_FALSE(LoggedIn);
  QFile after(AccountCoverFileName());
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);
  after.close();

  ASSERT_TRUE(login.SignIn("zhang", "pw"));
  EXPECT_EQ(UserName, "zhang名");
  EXPECT_EQ(DeptName, "销售部");
  EXPECT_EQ(CompanyShortName, "华东");
  EXPECT_EQ(AccountCoverName, "乙");
  EXPECT_EQ(RegReadString("LoginName"), "zhang");
  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  EXPECT_EQ(saved.Row(0).IsDefault, 0);
  EXPECT_EQ(saved.Row(1).IsDefault, 1);

  // A user without a department signs in after one with a department.
  ASSERT_TRUE(login.SignIn("li", ""));
  EXPECT_EQ(DeptName, "");
}

TEST_F(LoginTest, RememberedLoginIsPreselectedWhenTheDatabaseHasIt) {
  AddSet("甲", 1);
  const QString file = DataFolder() + "甲.MDB";
  AddUser(file, "a", "", 1);
  AddUser(file, "b", "", 1);
  TLoginController login(list);
  login.FillAccountSets(0);
  EXPECT_EQ(login.PreselectedUser(), 0);
  RegWriteString("LoginName", "b");
  EXPECT_EQ(login.PreselectedUser(), 1);
  RegWriteString("LoginName", "gone");
  EXPECT_EQ(login.PreselectedUser(), 0);
}

TEST_F(LoginTest, SetWhoseFileMovedConnectsTheSameNameUnderData) {
  const int id = AddSet("搬家", 1);
  list.Row(0).FilePath = "/vanished/folder/搬家.MDB";
  AddUser(DataFolder() + "搬家.MDB", "u", "", 1);
  TLoginController login(list);
  login.FillAccountSets(id);
  EXPECT_TRUE(login.Connected());
  EXPECT_EQ(DBPath, DataFolder() + "搬家.MDB");
  EXPECT_EQ(login.LoginNames(), QStringList{"u"});
  EXPECT_EQ(list.Row(0).FilePath, "/vanished/folder/搬家.MDB");
  // It may be another company's books of the same name: the user is told which file is open.
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].startsWith("账套“搬家”的数据库文件不存在:\n/vanished/folder/搬家.MDB\n"
                                             "现在打开的是本数据文件夹中的同名文件:\n" + DataFolder() + "搬家.MDB"))
      << messages.Texts()[0].toStdString();
}

// A path changed in the manager while the dialog is open is used at the next sign-in.
TEST_F(LoginTest, APathChangedForTheConnectedSetIsConnectedAtOnce) {
  const int id = AddSet("门店", 1);
  AddUser(DataFolder() + "门店.MDB", "old", "", 1);
  QFile::copy(TestDatabase::TemplatePath(), DataFolder() + "门店2.MDB");
  AddUser(DataFolder() + "门店2.MDB", "new", "", 1);
  TLoginController login(list);
  login.FillAccountSets(id);
  ASSERT_EQ(login.LoginNames(), QStringList{"old"});
  list.Row(0).FilePath = DataFolder() + "门店2.MDB";
  login.ReloadAccountSets();
  EXPECT_EQ(DBPath, DataFolder() + "门店2.MDB");
  EXPECT_EQ(login.LoginNames(), QStringList{"new"});
}

TEST_F(LoginTest, TwoSetsOfOneNameAreToldApartByTheirKeys) {
  const int first = AddSet("A", 1, "a1.MDB");
  const int second = AddSet("A", 0, "a2.MDB");
  AddUser(DataFolder() + "a1.MDB", "first", "", 1);
  AddUser(DataFolder() + "a2.MDB", "second", "", 1);
  TLoginController login(list);
  login.FillAccountSets(first);
  EXPECT_EQ(login.LoginNames(), QStringList{"first"});
  login.SelectAccountSet(second);
  EXPECT_EQ(DBPath, DataFolder() + "a2.MDB");
  EXPECT_EQ(login.LoginNames(), QStringList{"second"});
  ASSERT_TRUE(login.SignIn("second", ""));
  EXPECT_EQ(list.Row(list.IndexOfID(second)).IsDefault, 1);
  EXPECT_EQ(list.Row(list.IndexOfID(first)).IsDefault, 0);
}

TEST_F(LoginTest, FailedConnectReadsNoUsersAndMakesNoAdministrator) {
  AccountCoverRow row;
  row.AccountCoverName = "坏";
  row.FilePath = DataFolder() + "坏.MDB";
  QFile bad(row.FilePath);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a database");
  bad.close();
  list.Append(row);
  TLoginController login(list);
  login.FillAccountSets(0);
  EXPECT_FALSE(login.Connected());
  ASSERT_EQ(messages.Texts().size(), 1);
  // The message goes on to say where the backups are and how to restore from them.
  EXPECT_EQ(messages.Texts()[0], "数据库无法连接!\n该文件不是账套文件。\n" + RestoreHint(row.FilePath));
  EXPECT_TRUE(messages.Texts()[0].contains(AppPath + "Backup/"));
  login.EnsureFirstAdministrator();
  EXPECT_TRUE(login.Users().empty());
  EXPECT_FALSE(login.SignIn("Admin", ""));
  EXPECT_FALSE(LoggedIn);
}

TEST_F(LoginTest, AddingAnExistingFile) {
  const int first = AddSet("甲", 1);
  TLoginController login(list);
  login.FillAccountSets(first);
  ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));

  // Not a database of the program: nothing is added.
  QFile bad(dir.File("other.db"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("text");
  bad.close();
  EXPECT_FALSE(login.AddExistingFile(dir.File("other.db")));
  EXPECT_EQ(messages.Texts(), QStringList{"该数据库无法正确连接!\n该文件不是账套文件。"});
  EXPECT_EQ(list.Count(), 1);

  const QString shop = TestDatabase::CopyTemplate(dir, "Shop.2024.sqlite");
  ASSERT_TRUE(login.AddExistingFile(shop));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Row(1).AccountCoverName, "Shop.2024");
  EXPECT_EQ(list.Row(1).FilePath, shop);
  // It is the saved default, while the chooser is back on the set chosen before.
  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  EXPECT_EQ(saved.Row(1).IsDefault, 1);
  EXPECT_EQ(saved.Row(0).IsDefault, 0);
  EXPECT_EQ(login.SelectedID(), first);
  EXPECT_EQ(DBPath, DataFolder() + "甲.MDB");
}

TEST_F(LoginTest, NewSetGetsItsOperatorAndCompany) {
  const int id = AddSet("新店", 1);
  TLoginController login(list);
  login.SetPendingOperatorPassword(" geheim ");
  login.FillAccountSets(id);
  login.EnsureFirstUser();
  login.EnsureCompanyInfo();
  ASSERT_EQ(login.LoginNames(), QStringList{"老王"});
  EXPECT_TRUE(VerifyPassword("geheim", login.Users()[0].passWord));
  EXPECT_EQ(login.Users()[0].userType, 0);
  EXPECT_EQ(ScalarSql("SELECT FullName FROM CompanyInfo").toString(), "华东贸易有限公司");
  login.EnsureCompanyInfo();
  EXPECT_EQ(ScalarSql("SELECT count(*) FROM CompanyInfo").toInt(), 1);
  EXPECT_TRUE(login.SignIn("老王", "geheim"));
}

TEST_F(LoginTest, ReloadPrefersTheSetCreatedLastInThisRun) {
  const int a = AddSet("甲", 1);
  const int b = AddSet("乙", 0);
  TLoginController login(list);
  login.ReloadAccountSets();
  EXPECT_EQ(login.SelectedID(), a);
  NewAccountCoverID = QString::number(b);
  login.ReloadAccountSets();
  EXPECT_EQ(login.SelectedID(), b);
}

// A set chosen in another data folder keeps its file at every start, though this folder has a
// file of the same name: what is entered under it goes into that company's books only.
TEST_F(LoginTest, ASetOfAnotherDataFolderKeepsItsChosenFile) {
  AddSet("默认账套", 1);
  ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
  TempFolder other;  // data folder B, with its own list and default set
  ASSERT_TRUE(QDir().mkpath(other.File("Data")));
  const QString branch = other.File("Data/默认账套.MDB");
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), branch));
  QFile::setPermissions(branch, QFile::ReadOwner | QFile::WriteOwner);
  AccountCoverList otherList;
  AccountCoverRow otherRow;
  otherRow.AccountCoverName = "默认账套";
  otherRow.FilePath = branch;
  otherRow.IsDefault = 1;
  otherList.Append(otherRow);
  ASSERT_TRUE(otherList.SaveToFile(other.File("AccountCover.DB")));
  AddUser(branch, "分店店长", "", 0);

  {
    // 选择账套 → B's file, named 分店.
    TLoginController login(list);
    login.FillAccountSets(0);
    ASSERT_TRUE(login.AddExistingFile(branch));
    list.Row(list.Count() - 1).AccountCoverName = "分店";
    ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
  }
  const QByteArray savedList = ReadFileBytes(AccountCoverFileName());
  const QByteArray ownBooks = ReadFileBytes(DataFolder() + "默认账套.MDB");
  db.Module()->Disconnect();
  messages.Clear();

  // The next start.
  AccountCoverList restarted;
  QString notice;
  DBPath = ChooseAccountSet(restarted, &notice);
  EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
  ASSERT_EQ(restarted.Count(), 2);
  EXPECT_EQ(restarted.Row(1).AccountCoverName, "分店");
  EXPECT_EQ(restarted.Row(1).FilePath, branch);
  EXPECT_EQ(ReadFileBytes(AccountCoverFileName()), savedList);

  TLoginController login(restarted);
  login.FillAccountSets(restarted.Row(1).AccountCoverID);
  ASSERT_TRUE(login.Connected());
  EXPECT_EQ(DBPath, branch);
  ASSERT_TRUE(login.SignIn("分店店长", ""));
  StockFixture fix(db);
  const qint64 bill = fix.AddStockBill(1, "2024-03-05", {{fix.AddGoods("分店的货"), fix.AddRoom("分店仓库"), 3, 2}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill));
  db.Module()->Disconnect();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
  EXPECT_EQ(ReadFileBytes(DataFolder() + "默认账套.MDB"), ownBooks);
  EXPECT_NE(ReadFileBytes(branch).indexOf("分店的货"), -1);
}

// A backup chosen as a set is never the live set: the set gets a copy of it in Data/ under a free
// name, the user is told, and postings in the set leave the backup byte for byte as it was. This
// holds for the backup folder, the automatic backup folder elsewhere and another data folder's, and
// for the folders below them, however the backup is named (through a linked data folder, a symlink
// or a hard link).
TEST_F(LoginTest, ABackupChosenAsASetIsUsedThroughACopyInData) {
  const int first = AddSet("甲", 1);
  TempFolder elsewhere;
  AutoBackPath = elsewhere.File("自动备份/");
  ASSERT_TRUE(QDir().mkpath(AutoBackPath));
  TempFolder otherHome;
  ASSERT_TRUE(WriteFileBytes(otherHome.File("AccountCover.DB"), "a list"));
  ASSERT_TRUE(QDir().mkpath(otherHome.File("Backup")));
  // A file of the backup's name is in Data/ already: the copy takes the next free one.
  ASSERT_TRUE(WriteFileBytes(DataFolder() + "甲20240301.MDB", "taken"));
  // The same backups named another way: through a link to the data folder, a symlink and a hard
  // link elsewhere.
  TempFolder links;
  const QString linkedHome = links.File("数据");
  ASSERT_TRUE(QFile::link(QDir::cleanPath(AppPath), linkedHome));
  enum class Naming { ByPath, Symlink, HardLink };
  const struct {
    QString backup;  // where the backup lies
    QString chosen;  // how the user names it (empty: as it lies)
    Naming naming;
    QString copy;
  } cases[] = {
      {AppPath + "Backup/甲20240301.MDB", "", Naming::ByPath, DataFolder() + "甲202403011.MDB"},
      {AutoBackPath + "甲20240302.MDB", "", Naming::ByPath, DataFolder() + "甲20240302.MDB"},
      {otherHome.File("Backup/乙20240303.MDB"), "", Naming::ByPath, DataFolder() + "乙20240303.MDB"},
      {AppPath + "Backup/甲20240304.MDB", linkedHome + "/Backup/甲20240304.MDB", Naming::ByPath,
       DataFolder() + "甲20240304.MDB"},
      {AppPath + "Backup/甲20240305.MDB", links.File("链接.MDB"), Naming::Symlink, DataFolder() + "链接.MDB"},
      {AppPath + "Backup/甲20240306.MDB", links.File("硬链接.MDB"), Naming::HardLink, DataFolder() + "硬链接.MDB"},
      // Backups kept in subfolders of the backup folders.
      {AppPath + "Backup/2026/b1.MDB", "", Naming::ByPath, DataFolder() + "b1.MDB"},
      {AppPath + "Backup/2026/三月/b2.MDB", links.File("子目录硬链接.MDB"), Naming::HardLink,
       DataFolder() + "子目录硬链接.MDB"},
      {AutoBackPath + "2026/b3.MDB", "", Naming::ByPath, DataFolder() + "b3.MDB"},
      {otherHome.File("Backup/2026/b4.MDB"), "", Naming::ByPath, DataFolder() + "b4.MDB"},
  };
  for (const auto& c : cases) {
    const QString chosen = c.chosen.isEmpty() ? c.backup : c.chosen;
    SCOPED_TRACE(chosen.toStdString());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(c.backup).absolutePath()));
    ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), c.backup));
    if (c.naming == Naming::Symlink) {
      ASSERT_TRUE(QFile::link(c.backup, chosen));
    }
    if (c.naming == Naming::HardLink) {
      ASSERT_EQ(::link(QFile::encodeName(c.backup).constData(), QFile::encodeName(chosen).constData()), 0);
    }
    AddUser(c.backup, "u", "", 0);
    const QByteArray backupBytes = ReadFileBytes(c.backup);
    messages.Clear();
    TLoginController login(list);
    login.FillAccountSets(first);
    ASSERT_TRUE(login.AddExistingFile(chosen));
    const AccountCoverRow& row = list.Row(list.Count() - 1);
    EXPECT_EQ(row.FilePath, c.copy);
    EXPECT_EQ(row.AccountCoverName, QFileInfo(c.copy).completeBaseName());
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains("备份不能直接作为账套使用")) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains(c.copy));
    EXPECT_EQ(QFile::permissions(c.copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    login.FillAccountSets(row.AccountCoverID);
    ASSERT_TRUE(login.Connected());
    EXPECT_EQ(DBPath, c.copy);
    ASSERT_TRUE(login.SignIn("u", ""));
    StockFixture fix(db);
    const qint64 bill = fix.AddStockBill(1, "2024-03-05", {{fix.AddGoods("电缆"), fix.AddRoom("一号库"), 10, 5}});
    ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill));
    db.Module()->Disconnect();
    EXPECT_EQ(ReadFileBytes(c.backup), backupBytes);
    EXPECT_NE(ReadFileBytes(c.copy), backupBytes);
  }
  AutoBackPath.clear();
}

// The way out of a set that does not open: a backup chosen with 选择账套 becomes the selected set,
// and the chooser does not go back to the broken one (whose error would only come again).
TEST_F(LoginTest, AfterABrokenSetTheBackupChosenStaysSelected) {
  const int broken = AddSet("坏", 1);
  ASSERT_TRUE(WriteFileBytes(list.Row(0).FilePath, QByteArray()));
  const QString backup = AppPath + "Backup/坏20240301.MDB";
  ASSERT_TRUE(QDir().mkpath(AppPath + "Backup"));
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), backup));
  AddUser(backup, "u", "", 0);
  TLoginController login(list);
  login.FillAccountSets(broken);
  ASSERT_FALSE(login.Connected());
  ASSERT_EQ(messages.Texts().size(), 1);
  messages.Clear();

  ASSERT_TRUE(login.AddExistingFile(backup));
  EXPECT_NE(login.SelectedID(), broken);
  EXPECT_TRUE(login.Connected());
  EXPECT_EQ(DBPath, DataFolder() + "坏20240301.MDB");
  EXPECT_EQ(login.LoginNames(), QStringList{"u"});
  // Only the box about the copy: the broken set's error does not come back.
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].contains("备份不能直接作为账套使用"));
}

// A damaged backup offered as a set is named as the backup, and nothing is added or copied: a cut
// file, and an index page changed in place that only the full check (the one every backup passes)
// finds.
TEST_F(LoginTest, ADamagedBackupIsNotTakenAsASet) {
  const int first = AddSet("甲", 1);
  ASSERT_TRUE(QDir().mkpath(AppPath + "Backup"));
  const struct {
    const char* name;
    std::function<void(const QString&)> damage;
  } cases[] = {
      {"cut by 1000 bytes",
       [](const QString& path) {
         QByteArray bytes = ReadFileBytes(path);
         bytes.chop(1000);
         ASSERT_TRUE(WriteFileBytes(path, bytes));
       }},
      {"an index page changed in place",
       [](const QString& path) {
         for (int i = 0; i < 5; ++i) ExecOn(path, "INSERT INTO DeptInfo (DeptName) VALUES (?)", {QStringLiteral("部门%1").arg(i)});
         ChangeIndexKeyInPlace(path, "IX_DeptInfo_DeptName", "部门3", "部门7");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString backup = AppPath + "Backup/甲20240301.MDB";
    QFile::remove(backup);
    ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), backup));
    ASSERT_NO_FATAL_FAILURE(c.damage(backup));
    TLoginController login(list);
    login.FillAccountSets(first);
    const auto dataBefore = FolderContents(DataFolder());
    const auto backupsBefore = FolderContents(AppPath + "Backup");
    const QByteArray listBefore = ReadFileBytes(AccountCoverFileName());
    messages.Clear();
    EXPECT_FALSE(login.AddExistingFile(backup));
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith("该备份文件无法使用!\n备份文件已损坏(")) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains("不能使用。请选用另一个备份文件。"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(FolderContents(DataFolder()) == dataBefore);
    EXPECT_TRUE(FolderContents(AppPath + "Backup") == backupsBefore);
    EXPECT_EQ(ReadFileBytes(AccountCoverFileName()), listBefore);
  }
}
