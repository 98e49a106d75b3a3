#pragma once
// Users, roles and the rights granted to roles, without a widget: what the employee list, the
// role list, their editors and the password change read and write. An administrator (UserType 0)
// holds every right; an ordinary user the rights of his roles (TDM_Main::HasRight). Users are
// deleted softly (IsValid 0) and keep their roles; a deleted role keeps the UserRole rows that name
// it, and since role keys are never reused such a row grants nothing.

#include <QString>
#include <QVector>

#include "core/controls/EditRecord.h"

inline constexpr const char* AdminDeleteRefusedMessage = "系统管理员记录不能被删除!";
inline constexpr const char* UserNameRequiredMessage = "请输入姓名!";
inline constexpr const char* LoginNameRequiredMessage = "请输入登录名!";
inline constexpr const char* LoginNameTakenMessage = "该登录名已存在,请重新输入!";
inline constexpr const char* RoleNameRequiredMessage = "请输入角色名称!";
inline constexpr const char* WrongOldPasswordMessage = "旧密码输入有误，请重新输入！";
inline constexpr const char* NewPasswordMismatchMessage = "新密码与确认新密码不一致，请重新输入！";
inline constexpr const char* PasswordChangedMessage = "密码修改成功！";
inline constexpr const char* UserGoneMessage = "用户不存在或已被删除!";

// One row of a checklist: a role of the user editor or a right of the role editor.
struct CheckRow {
  int id = 0;
  QString name;
};

// Every role, in the order of entry.
QVector<CheckRow> RoleCheckRows();
// Every right of the catalogue, ordered by OrderNo, then RightID.
QVector<CheckRow> RightCheckRows();
// The roles given to a user and the rights granted to a role, in key order.
QVector<int> UserRoleIds(int userId);
QVector<int> RoleRightIds(int roleId);

// The statements of the two lists (valid users with their department's name; every role).
QString UserListStatement();
QString RoleListStatement();

// The edited rows: UserInfo (UserName, LoginName, DeptID, IsValid, UserType; the password is written
// apart, hashed) and RoleInfo (RoleName, Description).
const EditTable& UserInfoTable();
const EditTable& RoleInfoTable();
// A stored user or role; key 0 gives a new one (a new user is valid and of type 1).
EditRecord UserRecord(int userId);
EditRecord RoleRecord(int roleId);

// Which column a refusal names, with its message; an empty message when the record may be saved.
// A result, not a raise: the editor needs the column to put the focus in its box; the save
// itself raises the same message (SaveUserRecord, SaveRoleRecord).
struct RecordRefusal {
  QString column;
  QString message;
  bool IsEmpty() const { return message.isEmpty(); }
};
// A user needs a name and a login name that no other valid user has.
RecordRefusal CheckUserRecord(const EditRecord& user);
// A role needs a name.
RecordRefusal CheckRoleRecord(const EditRecord& role);

// Saves a user with his roles in one transaction: the record's changed columns, the password when
// the box holds text (trimmed, then hashed; a new user with an empty box gets the empty password),
// and his UserRole rows rewritten as the ticked roles. A refusal raises VarloError and writes
// nothing. Returns the user's key; the record holds what was written only after the commit.
int SaveUserRecord(EditRecord& user, const QString& passwordBox, const QVector<int>& roleIds);
// Saves a role with its rights in one transaction (RoleRight rows rewritten as ticked).
int SaveRoleRecord(EditRecord& role, const QVector<int>& rightIds);

// A login name another valid user already has (blanks at either end and case ignored, as the
// sign-in list shows them); exceptUserId is the user being edited (0 for a new one).
bool LoginNameTaken(const QString& loginName, int exceptUserId);

// Deletes a user softly (IsValid 0); his roles stay. An administrator is refused (information,
// AdminDeleteRefusedMessage); a user that is not (or no longer) valid is left as he is.
void DeleteUser(int userId);

// Deletes a role with its rights in one transaction; the UserRole rows naming it stay.
void DeleteRole(int roleId);

// The signed-in user changes his own password: the old one must match (both trimmed), the new one
// must equal its confirmation (both trimmed) and is stored hashed (an empty one as the empty text).
// Refused (information, nothing changed): a user who is no longer valid (UserGoneMessage), a wrong
// old password (WrongOldPasswordMessage), a confirmation that differs (NewPasswordMismatchMessage).
void ChangeOwnPassword(int userId, const QString& oldPassword, const QString& newPassword,
                       const QString& confirmation);
