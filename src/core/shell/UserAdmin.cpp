#include "core/shell/UserAdmin.h"

#include <QSqlQuery>

#include "core/base/Password.h"
#include "core/base/Storage.h"

namespace {

QVector<CheckRow> ReadCheckRows(const QString& sql) {
  QVector<CheckRow> rows;
  QSqlQuery query = ExecSql(sql);
  while (query.next()) rows.append({query.value(0).toInt(), query.value(1).toString()});
  return rows;
}

QVector<int> ReadIds(const QString& sql, int key) {
  QVector<int> ids;
  QSqlQuery query = ExecSql(sql, {key});
  while (query.next()) ids.append(query.value(0).toInt());
  return ids;
}

}  // namespace

QVector<CheckRow> RoleCheckRows() {
  return ReadCheckRows(QStringLiteral("SELECT RoleID, RoleName FROM RoleInfo ORDER BY RoleID"));
}

QVector<CheckRow> RightCheckRows() {
  return ReadCheckRows(QStringLiteral("SELECT RightID, RightName FROM SysRight ORDER BY OrderNo, RightID"));
}

QVector<int> UserRoleIds(int userId) {
  return ReadIds(QStringLiteral("SELECT DISTINCT RoleID FROM UserRole WHERE UserID = ? ORDER BY RoleID"), userId);
}

QVector<int> RoleRightIds(int roleId) {
  return ReadIds(QStringLiteral("SELECT DISTINCT RightID FROM RoleRight WHERE RoleID = ? ORDER BY RightID"), roleId);
}

QString UserListStatement() {
  // The stored password stays out of the list.
  return QStringLiteral(
      "SELECT U.UserID, U.UserName, U.LoginName, U.DeptID, U.UserType, D.DeptName FROM UserInfo U "
      "LEFT JOIN DeptInfo D ON D.DeptID = U.DeptID WHERE U.IsValid = 1");
}

QString RoleListStatement() {
  return QStringLiteral("SELECT RoleID, RoleName, Description FROM RoleInfo");
}

bool LoginNameTaken(const QString& loginName, int exceptUserId) {
  return ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM UserInfo WHERE IsValid = 1 AND UserID <> ? "
                                  "AND trim(LoginName) = ? COLLATE NOCASE)"),
                   {exceptUserId, loginName.trimmed()})
             .toInt() != 0;
}

UserDeleteResult DeleteUser(int userId) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT UserType FROM UserInfo WHERE UserID = ? AND IsValid = 1"), {userId});
  if (!query.next()) return UserDeleteResult::NotFound;
  const bool administrator = query.value(0).toInt() == 0;
  query.finish();
  if (administrator) return UserDeleteResult::Administrator;
  ExecSql(QStringLiteral("UPDATE UserInfo SET IsValid = 0 WHERE UserID = ?"), {userId});
  return UserDeleteResult::Deleted;
}

void DeleteRole(int roleId) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM RoleRight WHERE RoleID = ?"), {roleId});
  ExecSql(QStringLiteral("DELETE FROM RoleInfo WHERE RoleID = ?"), {roleId});
  guard.CommitOrThrow();
}

PasswordChangeResult ChangeOwnPassword(int userId, const QString& oldPassword, const QString& newPassword,
                                       const QString& confirmation) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID = ? AND IsValid = 1"), {userId});
  if (!query.next()) return PasswordChangeResult::UserGone;
  const QString stored = query.value(0).toString();
  query.finish();
  if (!VerifyPassword(oldPassword.trimmed(), stored)) return PasswordChangeResult::WrongOldPassword;
  if (newPassword.trimmed() != confirmation.trimmed()) return PasswordChangeResult::Mismatch;
  // The row must still be valid when it is written.
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE UserInfo SET PassWord = ? WHERE UserID = ? AND IsValid = 1"),
                             {HashPassword(newPassword.trimmed()), userId});
  return update.numRowsAffected() > 0 ? PasswordChangeResult::Changed : PasswordChangeResult::UserGone;
}

QString PasswordChangeMessage(PasswordChangeResult result) {
  switch (result) {
    case PasswordChangeResult::Changed: return QString::fromUtf8(PasswordChangedMessage);
    case PasswordChangeResult::UserGone: return QString::fromUtf8(UserGoneMessage);
    case PasswordChangeResult::WrongOldPassword: return QString::fromUtf8(WrongOldPasswordMessage);
    case PasswordChangeResult::Mismatch: return QString::fromUtf8(NewPasswordMismatchMessage);
  }
  return QString();
}
