/*
 * Tests the user and role administration: the rights a signed-in user draws from roles, deleting
 * users and roles, login-name clashes, changing one's own password, the order of the rights and
 * roles checklists, and the user and role editors' checks and saves. Each test builds its own
 * TestDatabase and seeds users through AddUsers. Results are checked both through the admin
 * functions and by reading the tables directly. SignsIn repeats the sign-in lookup, so the
 * password tests can show which typed passwords a user can log in with afterwards.
 */
#include <gtest/gtest.h>

#include "core/base/CommandGuard.h"
#include "core/base/Password.h"
#include "core/shell/Rights.h"
#include "core/shell/UserAdmin.h"
#include "support/core/TestDatabase.h"

namespace {

// Users 1 (administrator), 2 and 3 (ordinary), with the given passwords.
void AddUsers(const TestDatabase& db) {
  // User 1 has UserType 0 and users 2 and 3 have UserType 1. The three placeholders take the
  // hashes in order, so only user 2 starts with a non-empty password.
  db.Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, PassWord, UserType, IsValid) VALUES "
          "(1, '系统管理员', 'Admin', ?, 0, 1), (2, '张三', 'zhang', ?, 1, 1), (3, '李四', 'li', ?, 1, 1)",
          {HashPassword(""), HashPassword("old"), HashPassword("")});
}

// What the sign-in does: the first valid user with the login name, the typed password trimmed.
bool SignsIn(const TestDatabase& db, const QString& login, const QString& password) {
  // IsValid = 1 keeps deleted users from signing in. ORDER BY UserID means that when several valid
  // users share a login, the one with the lowest id is checked. When no row matches, the QVariant
  // is invalid and the result is false.
  const QVariant stored = db.Scalar("SELECT PassWord FROM UserInfo WHERE IsValid = 1 AND LoginName = ? ORDER BY UserID", {login});
  // Only the typed text is trimmed, so " abc" verifies against a stored hash of "abc".
  return stored.isValid() && VerifyPassword(password.trimmed(), stored.toString());
}

}  // namespace

TEST(UserRights, RolesGiveTheUnionOfTheirRightsAndDeletedRolesGiveNothing) {
  TestDatabase db;
  AddUsers(db);
  db.Exec("INSERT INTO RoleInfo (RoleName) VALUES ('R1'), ('R2')");
  // R1 grants rights 1 and 2 and R2 grants 2 and 28, so user 2, who is in both roles, holds their
  // union {1, 2, 28} but not right 3. User 3 has no role, so he holds nothing.
  db.Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (1, 1), (1, 2), (2, 2), (2, 28)");
  db.Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (2, 1), (2, 2)");

  struct Case { int user; int type; int right; bool expected; };
  const Case cases[] = {
      {1, 0, RightBackup, true},  {1, 0, RightRoleManage, true},  // the administrator holds every right
      {2, 1, 1, true},            {2, 1, 2, true},
      {2, 1, 28, true},           {2, 1, 3, false},
      {3, 1, 1, false},
  };
  for (const Case& c : cases) {
    // HasRight answers for whoever signed in last, so every case signs in again before it asks.
    TestDatabase::SignIn(c.user, c.type);
    EXPECT_EQ(DM_Main->HasRight(c.right), c.expected) << "user " << c.user << " right " << c.right;
  }

  // Deleting R2 keeps its member rows; a role made afterwards never takes its key.
  DeleteRole(2);
  // The role's rights go with it, while the UserRole row (2, 2) checked next is left in place.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM RoleRight WHERE RoleID = 2").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM UserRole WHERE RoleID = 2").toInt(), 1);
  db.Exec("INSERT INTO RoleInfo (RoleName) VALUES ('R3')");
  const int r3 = db.Scalar("SELECT RoleID FROM RoleInfo WHERE RoleName = 'R3'").toInt();
  // If R3 took key 2, the leftover UserRole row would hand user 2 the rights of R3.
  EXPECT_NE(r3, 2);
  db.Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (?, 30)", {r3});
  TestDatabase::SignIn(2, 1);
  // Right 30 belongs only to R3, so this fails if R3 reused the deleted key. Right 28 came only
  // from R2, whose rights are gone, and right 1 still comes from R1.
  EXPECT_FALSE(DM_Main->HasRight(30));
  EXPECT_FALSE(DM_Main->HasRight(28));
  EXPECT_TRUE(DM_Main->HasRight(1));
}

TEST(UserRights, DeletingUsers) {
  TestDatabase db;
  AddUsers(db);
  // A second UserType 0 user, so the refusal is shown to follow the type and not user id 1.
  db.Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, UserType, IsValid) VALUES (4, '管理员二', 'Admin2', 0, 1)");
  db.Exec("INSERT INTO RoleInfo (RoleName) VALUES ('R1')");
  db.Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (2, 1)");

  EXPECT_EQ(RefusalText([] { DeleteUser(1); }), AdminDeleteRefusedMessage);
  EXPECT_EQ(RefusalText([] { DeleteUser(4); }), AdminDeleteRefusedMessage);
  // An empty refusal text means the call was not refused. The repeat call on the already deleted
  // user and the call on the unknown id 99 are both accepted without complaint.
  EXPECT_EQ(RefusalText([] { DeleteUser(2); }), "");
  EXPECT_EQ(RefusalText([] { DeleteUser(2); }), "");  // no longer valid: left as he is
  EXPECT_EQ(RefusalText([] { DeleteUser(99); }), "");

  // Deletion only clears IsValid. The three valid users left are 1, 3 and 4.
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM UserInfo WHERE UserID = 2").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM UserInfo WHERE IsValid = 1").toInt(), 3);
  EXPECT_EQ(UserRoleIds(2), QVector<int>{1});   // his roles stay
  EXPECT_FALSE(SignsIn(db, "zhang", "old"));     // gone from the sign-in list
  // UserListStatement is run as a subquery, so counting its rows for user 2 proves the list leaves
  // him out.
  EXPECT_EQ(db.Scalar(QString("SELECT count(*) FROM (%1) WHERE UserID = 2").arg(UserListStatement())).toInt(), 0);
}

TEST(UserRights, LoginNameTakenAmongValidUsers) {
  TestDatabase db;
  AddUsers(db);
  db.Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, UserType, IsValid) VALUES (5, '旧人', 'gone', 1, 0)");
  // except is a user id left out of the search. Here 0 leaves nobody out, since every seeded id is
  // at least 1.
  struct Case { const char* login; int except; bool taken; };
  const Case cases[] = {
      {"zhang", 0, true}, {" ZHANG ", 0, true}, {"zhang", 2, false},  // his own name
      {"zhang", 3, true}, {"gone", 0, false},  // a deleted user's name is free
      {"wang", 0, false}, {"' OR 1=1 --", 0, false},
  };
  // " ZHANG " counts as taken, so the check trims and ignores case. Excepting user 2 frees his own
  // name, but excepting user 3 does not. The quoted injection text is compared as a plain name,
  // and it is free.
  for (const Case& c : cases) EXPECT_EQ(LoginNameTaken(c.login, c.except), c.taken) << c.login << " except " << c.except;
}

TEST(UserRights, ChangeOwnPassword) {
  TestDatabase db;
  AddUsers(db);
  struct Case {
    const char* what;
    const char* oldPw; const char* newPw; const char* confirm;
    const char* refusal;      // "" when changed
    const char* signsIn;      // with this password afterwards
    const char* refused;      // and not with this one
  };
  // The cases run in turn on user 2, each starting from the password the one before left: "old"
  // survives both refusals, then becomes "new", then becomes empty. In the blanks case, " new" and
  // "new " are equal once trimmed.
  const Case cases[] = {
      {"wrong old password", "bad", "new", "new", WrongOldPasswordMessage, "old", "new"},
      {"mismatch", "old", "new", "neu", NewPasswordMismatchMessage, "old", "new"},
      {"blanks are trimmed", " old ", " new", "new ", "", "new", "old"},
      {"an empty new password", "new", "", "  ", "", "", "new"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefusalText([&] { ChangeOwnPassword(2, c.oldPw, c.newPw, c.confirm); }), c.refusal) << c.what;
    EXPECT_TRUE(SignsIn(db, "zhang", c.signsIn)) << c.what;
    EXPECT_FALSE(SignsIn(db, "zhang", c.refused)) << c.what;
  }
  // An empty new password is stored as the empty text itself, not NULL, and the SignsIn call above
  // accepts an empty typed password against it.
  EXPECT_EQ(db.Scalar("SELECT PassWord IS NOT NULL AND PassWord = '' FROM UserInfo WHERE UserID = 2").toInt(), 1);  // the empty text

  // A user deleted while signed in changes nothing.
  const QString before = db.Scalar("SELECT PassWord FROM UserInfo WHERE UserID = 3").toString();
  // Clearing IsValid stands for a user deleted while still signed in.
  db.Exec("UPDATE UserInfo SET IsValid = 0 WHERE UserID = 3");
  EXPECT_EQ(RefusalText([] { ChangeOwnPassword(3, "", "x", "x"); }), "用户不存在或已被删除!");
  // The refused change leaves the stored hash untouched.
  EXPECT_EQ(db.Scalar("SELECT PassWord FROM UserInfo WHERE UserID = 3").toString(), before);
  EXPECT_STREQ(PasswordChangedMessage, "密码修改成功！");
}

TEST(UserRights, ChecklistsInTheirOrder) {
  TestDatabase db;
  // The checklist comes from SysRight rows the test database already holds. The loop below needs
  // at least one row, or it would prove nothing.
  const QVector<CheckRow> rights = RightCheckRows();
  ASSERT_FALSE(rights.isEmpty());
  // Ordered by OrderNo, then RightID: the report rights sit beside the report they belong to.
  int previousOrder = -1, previousId = -1;
  for (const CheckRow& row : rights) {
    const int order = db.Scalar("SELECT OrderNo FROM SysRight WHERE RightID = ?", {row.id}).toInt();
    // Each row must come strictly after the one before by (OrderNo, RightID). The -1 starting
    // values let the first row pass.
    EXPECT_TRUE(order > previousOrder || (order == previousOrder && row.id > previousId)) << row.id;
    previousOrder = order;
    previousId = row.id;
  }
  db.Exec("INSERT INTO RoleInfo (RoleName) VALUES ('b'), ('a')");
  const QVector<CheckRow> roles = RoleCheckRows();
  ASSERT_EQ(roles.size(), 2);
  // 'b' was inserted first, so the roles come back in key order and not sorted by name.
  EXPECT_EQ(roles[0].name, "b");
  EXPECT_EQ(roles[1].name, "a");
}

TEST(UserRights, TheUserEditorsRefusals) {
  TestDatabase db;
  AddUsers(db);
  db.Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, UserType, IsValid) VALUES (5, '旧人', 'gone', 1, 0)");
  struct Case {
    // Rows with a message expect the editor's refusal, and rows with an empty one expect a save.
    // The rows share one database, so an accepted save stays for the rows after it.
    int user;  // 0: a new one
    const char* name;
    const char* login;
    const char* message;  // empty: saved
  };
  const Case cases[] = {
      {0, "", "wang", "请输入姓名!"},
      {0, "  ", "wang", "请输入姓名!"},
      {0, "王五", "", "请输入登录名!"},
      {0, "王五", " ", "请输入登录名!"},
      {0, "王五", "zhang", "该登录名已存在,请重新输入!"},
      {0, "王五", "Zhang ", "该登录名已存在,请重新输入!"},
      {3, "李四", "admin", "该登录名已存在,请重新输入!"},
      {3, "李四", "li", ""},      // his own name
      {0, "王五", "gone", ""},    // a deleted user's name
  };
  for (const Case& c : cases) {
    // The row count taken first proves that a refused save writes nothing.
    const qint64 before = db.Count("UserInfo");
    EditRecord user = UserRecord(c.user);
    user.SetValue("UserName", c.name);
    user.SetValue("LoginName", c.login);
    EXPECT_EQ(CheckUserRecord(user).message, QString::fromUtf8(c.message)) << c.name << "/" << c.login;
    if (*c.message) {
      // SaveUserRecord repeats the editor's checks, so a record the check refuses also throws
      // here, even with a password given.
      EXPECT_THROW(SaveUserRecord(user, "pw", {}), VarloError) << c.login;
      EXPECT_EQ(db.Count("UserInfo"), before);
    } else {
      // An accepted save returns the user's key, which is positive.
      EXPECT_GT(SaveUserRecord(user, "", {}), 0) << c.login;
    }
  }
  // A blank record fails first on its name, and column names the field the editor should point at.
  EXPECT_EQ(CheckUserRecord(UserRecord(0)).column, "UserName");
}

TEST(UserRights, SavingUsersWithPasswordsAndRoles) {
  TestDatabase db;
  AddUsers(db);
  db.Exec("INSERT INTO RoleInfo (RoleName) VALUES ('R1'), ('R2'), ('R3')");

  // A new user: valid, ordinary, the password trimmed as the sign-in trims what is typed.
  EditRecord user = UserRecord(0);
  user.SetValue("UserName", "王五");
  user.SetValue("LoginName", "wang");
  user.SetValue("DeptID", 4);
  // The password " abc " is stored trimmed. The role list {3, 1, 3} is saved as roles 1 and 3,
  // each once.
  const int id = SaveUserRecord(user, " abc ", {3, 1, 3});
  // The new key is written back into the record, so later saves of the same record update that
  // user.
  EXPECT_EQ(user.Key(), id);
  // Joining the three columns with commas checks them in one value: the user is valid, has
  // UserType 1, and keeps DeptID 4.
  EXPECT_EQ(db.Scalar("SELECT IsValid || ',' || UserType || ',' || DeptID FROM UserInfo WHERE UserID = ?", {id}).toString(), "1,1,4");
  EXPECT_TRUE(SignsIn(db, "wang", "abc"));
  EXPECT_TRUE(SignsIn(db, "wang", " abc"));
  EXPECT_EQ(UserRoleIds(id), (QVector<int>{1, 3}));

  // Edited with an empty password box: the password stays; the roles are exactly the ticked ones.
  EditRecord edit = UserRecord(id);
  edit.SetValue("UserName", "王五五");
  // An empty password box leaves the stored hash alone, while the role list replaces the old roles
  // whole.
  SaveUserRecord(edit, "", {2});
  EXPECT_TRUE(SignsIn(db, "wang", "abc"));
  EXPECT_EQ(UserRoleIds(id), QVector<int>{2});
  EXPECT_EQ(db.Scalar("SELECT UserName FROM UserInfo WHERE UserID = ?", {id}).toString(), "王五五");
  // A non-empty password replaces the old one, and an empty role list removes every role.
  SaveUserRecord(edit, "xyz", {});
  EXPECT_TRUE(SignsIn(db, "wang", "xyz"));
  EXPECT_FALSE(SignsIn(db, "wang", "abc"));
  EXPECT_TRUE(UserRoleIds(id).isEmpty());

  // A new user without a password gets the empty text.
  EditRecord empty = UserRecord(0);
  empty.SetValue("UserName", "赵六");
  empty.SetValue("LoginName", "zhao");
  const int zhao = SaveUserRecord(empty, "", {});
  EXPECT_EQ(db.Scalar("SELECT PassWord IS NOT NULL AND PassWord = '' FROM UserInfo WHERE UserID = ?", {zhao}).toInt(), 1);
  EXPECT_TRUE(SignsIn(db, "zhao", ""));

  // All or nothing: a role row that cannot be written takes the user row with it.
  db.Exec("CREATE TRIGGER NoRoles BEFORE INSERT ON UserRole BEGIN SELECT RAISE(ABORT, 'no'); END");
  EditRecord failing = UserRecord(0);
  failing.SetValue("UserName", "钱七");
  failing.SetValue("LoginName", "qian");
  const qint64 users = db.Count("UserInfo");
  // The DbError escapes, and the user row written before it is rolled back. The record stays new,
  // so no key was written into it.
  EXPECT_THROW(SaveUserRecord(failing, "pw", {1}), DbError);
  EXPECT_EQ(db.Count("UserInfo"), users);
  EXPECT_TRUE(failing.IsNew());
}

TEST(UserRights, SavingRolesWithTheirRights) {
  TestDatabase db;
  EditRecord unnamed = RoleRecord(0);
  unnamed.SetValue("Description", "无名");
  EXPECT_EQ(CheckRoleRecord(unnamed).message, "请输入角色名称!");
  // A refused role writes neither its own row nor its rights, even when rights are passed.
  EXPECT_THROW(SaveRoleRecord(unnamed, {1}), VarloError);
  EXPECT_EQ(db.Count("RoleInfo"), 0);
  EXPECT_EQ(db.Count("RoleRight"), 0);

  EditRecord role = RoleRecord(0);
  role.SetValue("RoleName", "仓管");
  role.SetValue("Description", "库房的人");
  const int id = SaveRoleRecord(role, {RightStockCheck, RightStockBill, RightStockCheck});
  // The repeated right is stored once. The rights come back in the order RoleRightIds reads them,
  // not in the order passed.
  EXPECT_EQ(RoleRightIds(id), (QVector<int>{RightStockBill, RightStockCheck}));
  EditRecord edit = RoleRecord(id);
  SaveRoleRecord(edit, {RightGoodsMove});
  EXPECT_EQ(RoleRightIds(id), QVector<int>{RightGoodsMove});
  SaveRoleRecord(edit, {});
  EXPECT_EQ(db.Count("RoleRight"), 0);
  // Saving with a different rights list leaves the role's other fields, here its Description, as
  // they were.
  EXPECT_EQ(db.Scalar("SELECT Description FROM RoleInfo WHERE RoleID = ?", {id}).toString(), "库房的人");
}
