/*
 * Reads and writes users, roles and their link rows through the storage helpers, with every write
 * inside a TransactionGuard that ends in CommitOrThrow. An editor gets an EditRecord from
 * UserRecord or RoleRecord and checks it with CheckUserRecord or CheckRoleRecord. It then passes
 * the record and the ticked ids to SaveUserRecord or SaveRoleRecord. These save a copy and assign
 * it back only after the commit, so a throw leaves the caller's record as it was. Passwords are
 * written only through StoredPassword and checked only through VerifyPassword.
 */
#include "core/shell/UserAdmin.h"

#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/base/Password.h"
#include "core/base/Storage.h"

namespace {

// Expects an integer key in column 0 and a name in column 1, and keeps the statement's own row
// order; no rows gives an empty vector.
QVector<CheckRow> ReadCheckRows(const QString& sql) {
  QVector<CheckRow> rows;
  QSqlQuery query = ExecSql(sql);
  while (query.next()) rows.append({query.value(0).toInt(), query.value(1).toString()});
  return rows;
}

// Binds key as the only parameter and collects column 0 as ints.
QVector<int> ReadIds(const QString& sql, int key) {
  QVector<int> ids;
  QSqlQuery query = ExecSql(sql, {key});
  while (query.next()) ids.append(query.value(0).toInt());
  return ids;
}

// The stored form of a typed password: trimmed, hashed; an empty one as the empty text, not NULL.
QVariant StoredPassword(const QString& typed) {
  const QString hash = HashPassword(typed.trimmed());
  // QStringLiteral("") is empty but not null, whereas a null QString would be bound as SQL NULL.
  return hash.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(hash);
}

// Rewrites the rows of a link table (UserRole, RoleRight) that belong to one owner key.
void RewriteLinks(const QString& deleteSql, const QString& insertSql, int owner, const QVector<int>& ids) {
  // All of the owner's rows go first, so an id left out of the list loses its link: owner 5 with
  // ids {3, 3, 7} ends with exactly (5, 3) and (5, 7).
  ExecSql(deleteSql, {owner});
  QSqlQuery insert = PrepareQuery(insertSql);
  QVector<int> written;
  for (int id : ids) {
    // A repeated id is written once, so a duplicate in the list never inserts the same pair twice.
    if (written.contains(id)) continue;
    written.append(id);
    insert.bindValue(0, owner);
    insert.bindValue(1, id);
    ExecQuery(insert);
  }
}

}  // namespace

// Built once on first call and shared by every user record; PassWord is not an edited column, so
// Save never touches it.
const EditTable& UserInfoTable() {
  static const EditTable table{QStringLiteral("UserInfo"),
                               QStringLiteral("UserID"),
                               {QStringLiteral("UserName"), QStringLiteral("LoginName"), QStringLiteral("DeptID"),
                                QStringLiteral("IsValid"), QStringLiteral("UserType")},
                               {},
                               QStringLiteral("该用户已不存在!")};
  return table;
}

const EditTable& RoleInfoTable() {
  static const EditTable table{QStringLiteral("RoleInfo"),
                               QStringLiteral("RoleID"),
                               {QStringLiteral("RoleName"), QStringLiteral("Description")},
                               {},
                               QStringLiteral("该角色已不存在!")};
  return table;
}

// Any key of 0 or below, negatives included, gives the unsaved record with its two preset columns.
EditRecord UserRecord(int userId) {
  EditRecord record(UserInfoTable());
  if (userId > 0) {
    record.Load(userId);
  } else {
    record.SetValue(QStringLiteral("IsValid"), 1);
    record.SetValue(QStringLiteral("UserType"), 1);
  }
  return record;
}

EditRecord RoleRecord(int roleId) {
  EditRecord record(RoleInfoTable());
  if (roleId > 0) record.Load(roleId);
  return record;
}

// The tests run in order (name, empty login, taken login) and only the first failure is returned;
// passing the record's own key keeps an unchanged login from colliding with itself.
RecordRefusal CheckUserRecord(const EditRecord& user) {
  if (user.Value(QStringLiteral("UserName")).toString().trimmed().isEmpty())
    return {QStringLiteral("UserName"), QString::fromUtf8(UserNameRequiredMessage)};
  const QString login = user.Value(QStringLiteral("LoginName")).toString();
  if (login.trimmed().isEmpty()) return {QStringLiteral("LoginName"), QString::fromUtf8(LoginNameRequiredMessage)};
  if (LoginNameTaken(login, user.Key())) return {QStringLiteral("LoginName"), QString::fromUtf8(LoginNameTakenMessage)};
  return {};
}

RecordRefusal CheckRoleRecord(const EditRecord& role) {
  if (role.Value(QStringLiteral("RoleName")).toString().trimmed().isEmpty())
    return {QStringLiteral("RoleName"), QString::fromUtf8(RoleNameRequiredMessage)};
  return {};
}

int SaveUserRecord(EditRecord& user, const QString& passwordBox, const QVector<int>& roleIds) {
  // The copy takes every change; the caller's record is replaced only after the commit succeeds.
  EditRecord saving = user;
  TransactionGuard guard;
  // Checked inside the transaction, so no other program adds the same login name meanwhile.
  const RecordRefusal refusal = CheckUserRecord(saving);
  if (!refusal.IsEmpty()) throw VarloError(refusal.message);
  // Read before Save, so it reflects the record as it was passed in.
  const bool isNew = saving.IsNew();
  saving.Save();
  // Blanks at either end are dropped, as the sign-in drops them from what is typed there.
  if (isNew || !passwordBox.isEmpty())
    ExecSql(QStringLiteral("UPDATE UserInfo SET PassWord = ? WHERE UserID = ?"),
            {StoredPassword(passwordBox), saving.Key()});
  // Uses the key the saved copy holds, so a new user's role rows name the row Save has just
  // written.
  RewriteLinks(QStringLiteral("DELETE FROM UserRole WHERE UserID = ?"),
               QStringLiteral("INSERT INTO UserRole (UserID, RoleID) VALUES (?, ?)"), saving.Key(), roleIds);
  // If the commit throws, the assignment below is skipped and the caller keeps the unsaved record.
  guard.CommitOrThrow();
  user = saving;
  return user.Key();
}

// The check runs before the transaction opens because, unlike a login name, a role name is not
// compared with other rows.
int SaveRoleRecord(EditRecord& role, const QVector<int>& rightIds) {
  const RecordRefusal refusal = CheckRoleRecord(role);
  if (!refusal.IsEmpty()) throw VarloError(refusal.message);
  EditRecord saving = role;
  TransactionGuard guard;
  saving.Save();
  RewriteLinks(QStringLiteral("DELETE FROM RoleRight WHERE RoleID = ?"),
               QStringLiteral("INSERT INTO RoleRight (RoleID, RightID) VALUES (?, ?)"), saving.Key(), rightIds);
  guard.CommitOrThrow();
  role = saving;
  return role.Key();
}

QVector<CheckRow> RoleCheckRows() {
  return ReadCheckRows(QStringLiteral("SELECT RoleID, RoleName FROM RoleInfo ORDER BY RoleID"));
}

QVector<CheckRow> RightCheckRows() {
  // OrderNo sets the order, and RightID breaks ties between equal OrderNo values.
  return ReadCheckRows(QStringLiteral("SELECT RightID, RightName FROM SysRight ORDER BY OrderNo, RightID"));
}

QVector<int> UserRoleIds(int userId) {
  // DISTINCT keeps a duplicated link row from showing up twice in the ticked list.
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

// Both sides are trimmed and compared under NOCASE, so typing "Admin " matches a stored " admin".
// Soft-deleted users are skipped, so their login names can be taken again.
bool LoginNameTaken(const QString& loginName, int exceptUserId) {
  return ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM UserInfo WHERE IsValid = 1 AND UserID <> ? "
                                  "AND trim(LoginName) = ? COLLATE NOCASE)"),
                   {exceptUserId, loginName.trimmed()})
             .toInt() != 0;
}

void DeleteUser(int userId) {
  // Only a valid row is read, which makes a second delete of the same user do nothing.
  QSqlQuery query = ExecSql(QStringLiteral("SELECT UserType FROM UserInfo WHERE UserID = ? AND IsValid = 1"), {userId});
  if (!query.next()) return;
  const bool administrator = query.value(0).toInt() == 0;
  // Frees the read's result set before the transaction opens.
  query.finish();
  if (administrator) throw Refusal(QString::fromUtf8(AdminDeleteRefusedMessage));
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE UserInfo SET IsValid = 0 WHERE UserID = ?"), {userId});
  guard.CommitOrThrow();
}

void DeleteRole(int roleId) {
  TransactionGuard guard;
  // The rights go before the role, in the same transaction, so a failure keeps both.
  ExecSql(QStringLiteral("DELETE FROM RoleRight WHERE RoleID = ?"), {roleId});
  ExecSql(QStringLiteral("DELETE FROM RoleInfo WHERE RoleID = ?"), {roleId});
  guard.CommitOrThrow();
}

void ChangeOwnPassword(int userId, const QString& oldPassword, const QString& newPassword,
                       const QString& confirmation) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID = ? AND IsValid = 1"), {userId});
  if (!query.next()) throw Refusal(QString::fromUtf8(UserGoneMessage));
  const QString stored = query.value(0).toString();
  query.finish();
  // The typed old password is trimmed before it is checked against the stored hash.
  if (!VerifyPassword(oldPassword.trimmed(), stored)) throw Refusal(QString::fromUtf8(WrongOldPasswordMessage));
  if (newPassword.trimmed() != confirmation.trimmed()) throw Refusal(QString::fromUtf8(NewPasswordMismatchMessage));
  // The row must still be valid when it is written.
  TransactionGuard guard;
  // Repeats the IsValid test because the user may have been deleted after the read above and
  // before the transaction.
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE UserInfo SET PassWord = ? WHERE UserID = ? AND IsValid = 1"),
                             {StoredPassword(newPassword), userId});
  const bool changed = update.numRowsAffected() > 0;
  guard.CommitOrThrow();
  // Raised after the commit; no row matched, so the commit wrote nothing.
  if (!changed) throw Refusal(QString::fromUtf8(UserGoneMessage));
}
