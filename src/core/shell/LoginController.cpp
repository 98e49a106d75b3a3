#include "core/shell/LoginController.h"

#include "core/base/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/DataModule.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/Password.h"

namespace {

const QString LoginNameKey = QStringLiteral("LoginName");

// The file a set is opened from: its own, or the file of that name under Data/ when its own is gone.
QString FileOfSet(const AccountCoverRow& row) {
  if (QFileInfo(row.FilePath).isFile()) return row.FilePath;
  return DataFolder() + QFileInfo(row.FilePath).fileName();
}

}  // namespace

TLoginController::TLoginController(AccountCoverList& list) : list_(list) {}

int TLoginController::SelectedID() const {
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(selected_)].id : 0;
}

QString TLoginController::SelectedName() const {
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(selected_)].name
                                                                         : QString();
}

void TLoginController::FillAccountSets(int selectID) {
  entries_.clear();
  selected_ = -1;
  int defaultID = 0;
  for (const AccountCoverRow& row : list_.Rows()) {
    entries_.push_back({row.AccountCoverName, row.AccountCoverID});
    if (row.IsDefault == 1) defaultID = row.AccountCoverID;
  }
  if (selectID == 0) selectID = defaultID;
  int index = -1;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (entries_[static_cast<size_t>(i)].id == selectID) index = i;
  if (index < 0 && !entries_.empty()) index = 0;
  SelectIndex(index);
}

void TLoginController::SelectAccountSet(int id) {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (entries_[static_cast<size_t>(i)].id == id) {
      SelectIndex(i);
      return;
    }
  }
}

void TLoginController::ReloadAccountSets() {
  bool ok = false;
  const int id = NewAccountCoverID.toInt(&ok);
  FillAccountSets(ok ? id : 0);
}

void TLoginController::SelectIndex(int index) {
  if (entries_.empty()) {
    selected_ = -1;
    users_.clear();
    return;
  }
  if (index < 0 || index >= static_cast<int>(entries_.size())) index = 0;
  selected_ = index;
  // The same set again: nothing to do unless its connect failed or its file changed.
  const int listIndex = list_.IndexOfID(SelectedID());
  const bool sameFile = listIndex >= 0 && FileOfSet(list_.Row(listIndex)) == connectedPath_;
  if (connectedID_ == SelectedID() && connectedID_ != 0 && connected_ && sameFile) return;
  Connect();
}

void TLoginController::Reconnect() {
  if (selected_ < 0) return;
  Connect();
}

void TLoginController::Connect() {
  const int id = SelectedID();
  users_.clear();
  connected_ = false;
  connectedID_ = id;
  if (!list_.LocateID(id)) return;
  const AccountCoverRow& row = *list_.Current();
  DBPath = FileOfSet(row);
  connectedPath_ = DBPath;
  {
    WaitCursor wait;
    connected_ = DM_Main && DM_Main->Connect();
  }
  // After a failed connect the users are not read: the list stays empty.
  if (!connected_) return;
  // The row keeps its own path; the user learns which file is open in its place, which may be
  // another company's books of the same name.
  if (DBPath != row.FilePath)
    ShowInfo(QStringLiteral("账套“%1”的数据库文件不存在:\n%2\n现在打开的是本数据文件夹中的同名文件:\n%3\n"
                            "如果它不是这个账套的文件,请用“管理帐套”改正文件路径。")
                 .arg(row.AccountCoverName, QDir::toNativeSeparators(row.FilePath), QDir::toNativeSeparators(DBPath)));
  ReadUsers();
}

void TLoginController::ReadUsers() {
  users_.clear();
  if (!connected_) return;
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT UserID, UserName, LoginName, PassWord, DeptID, UserType FROM UserInfo WHERE IsValid = 1 ORDER BY UserID"));
  while (query.next()) {
    users_.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toInt(), query.value(5).toInt()});
  }
}

QStringList TLoginController::LoginNames() const {
  QStringList names;
  for (const User& user : users_) names << user.loginName;
  return names;
}

int TLoginController::PreselectedUser() const {
  if (users_.empty()) return -1;
  const QString remembered = RegReadString(LoginNameKey);
  int index = -1;
  for (int i = 0; i < static_cast<int>(users_.size()); ++i)
    if (users_[static_cast<size_t>(i)].loginName == remembered) index = i;
  return index < 0 ? 0 : index;
}

void TLoginController::EnsureFirstAdministrator() {
  if (!connected_ || !users_.empty()) return;
  // The first administrator's name and password are settings of the installation.
  TransactionGuard guard;
  ExecSql(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName, PassWord, UserType, IsValid) VALUES (?, ?, ?, 0, 1)"),
          {QStringLiteral("系统管理员"), IniRead(IniKeys::FirstAdminName).trimmed(),
           HashPassword(IniRead(IniKeys::FirstAdminPassword).trimmed())});
  guard.CommitOrThrow();
  // The password has done its work: it is a clear text at rest, and the set keeps its hash.
  IniRemove(IniKeys::FirstAdminPassword);
  ReadUsers();
}

bool TLoginController::SignIn(const QString& loginName, const QString& password) {
  if (loginName.trimmed().isEmpty()) throw Refusal(QString::fromUtf8(NoUserNameMessage));
  const User* user = nullptr;
  for (const User& candidate : users_) {
    if (candidate.loginName == loginName) {
      user = &candidate;
      break;
    }
  }
  if (!user || !connected_) return false;
  if (!VerifyPassword(password.trimmed(), user->passWord)) throw Refusal(QString::fromUtf8(WrongPasswordMessage));

  // Read first, so that a failure leaves nobody half signed in.
  const QString deptName = DM_Main->GetDeptName(user->deptID);
  const QString companyShortName = ScalarSql(QStringLiteral("SELECT ShortName FROM CompanyInfo LIMIT 1")).toString();
  LoggedIn = true;
  UserName = user->userName;
  UserID = user->userID;
  DeptID = user->deptID;
  UserType = user->userType;
  AccountCoverName = SelectedName();
  RegWriteString(LoginNameKey, loginName);
  DeptName = deptName;
  CompanyShortName = companyShortName;
  SaveDefaultAccountSet();
  return true;
}

void TLoginController::SaveDefaultAccountSet() {
  const int id = SelectedID();
  list_.SetOnlyDefault(id);
  list_.LocateID(id);
  list_.SaveToFile(AccountCoverFileName());
}

void TLoginController::SetPendingOperatorPassword(const QString& password) {
  pendingPasswordHash_ = HashPassword(password.trimmed());
}

void TLoginController::EnsureFirstUser() {
  if (!connected_ || !list_.LocateID(SelectedID())) return;
  ReadUsers();
  if (users_.empty()) {
    const QString name = list_.Current()->UserName;
    TransactionGuard guard;
    ExecSql(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName, PassWord, UserType, IsValid) VALUES (?, ?, ?, 0, 1)"),
            {name, name, pendingPasswordHash_});
    guard.CommitOrThrow();
    ReadUsers();
  }
  pendingPasswordHash_.clear();
}

void TLoginController::EnsureCompanyInfo() {
  if (!connected_ || !list_.LocateID(SelectedID())) return;
  // Read first: a set that has its company takes no write lock at sign-in.
  const QString count = QStringLiteral("SELECT count(*) FROM CompanyInfo");
  if (ScalarSql(count).toInt() > 0) return;
  TransactionGuard guard;
  if (ScalarSql(count).toInt() == 0)
    ExecSql(QStringLiteral("INSERT INTO CompanyInfo (FullName) VALUES (?)"), {list_.Current()->CorpName});
  guard.CommitOrThrow();
}

bool TLoginController::AddExistingFile(const QString& chosen) {
  const int previousID = SelectedID();
  // A set that did not open is not gone back to: its error would only come again.
  const bool previousUsable = connected_;
  if (!DM_Main) return false;
  if (IsInBackupFolder(chosen)) {
    QString problems;
    if (!CheckBackupFile(chosen, &problems)) {
      ShowInfo(QString::fromUtf8(BackupUnusableText) + QLatin1Char('\n') + problems);
      return false;
    }
  } else if (!DM_Main->TestConnect(chosen)) {
    return false;
  }
  QString notice;
  QString error;
  const QString fileName = LiveSetFileOf(chosen, &notice, &error);
  if (fileName.isEmpty()) {
    ShowError(QStringLiteral("无法复制备份文件:") + error);
    return false;
  }
  AccountCoverRow row;
  // The set is named after the file, without its extension, made safe for backup file names.
  row.AccountCoverName = SafeFileNamePart(QFileInfo(fileName).completeBaseName());
  row.FilePath = QFileInfo(fileName).absoluteFilePath();
  row.CreateDate = Clock::Today();
  row.StartDate = Clock::Today();
  row.IsDefault = 1;
  const int newID = list_.Append(row);
  list_.SaveToFile(AccountCoverFileName());
  if (!notice.isEmpty()) ShowInfo(notice);
  FillAccountSets(newID);
  SaveDefaultAccountSet();
  if (previousID != 0 && previousUsable) {
    list_.LocateID(previousID);
    SelectAccountSet(previousID);
  }
  return true;
}
