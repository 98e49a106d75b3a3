/*
 * Tests the data module's services through the global DM_Main against the database each test's
 * TestDatabase sets up. The services covered are settings kept in SysParam, rights checks built
 * from user, role and role-right rows, one-value lookups with bound values, and TestConnect on
 * files other than the main one. Settings tests call EnsureSysParam before any read, because reads
 * and writes both go to that table. Most tests are table-driven, and each case's name or value is
 * streamed into the failure message so a failing case can be told apart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// The settings table is made by the schema upgrade; make sure it is there.
void EnsureSysParam(const TestDatabase& db) {
  // IF NOT EXISTS keeps this harmless when the table is already there. When this statement does
  // make the table, the NOCASE collation on ParamName agrees with the case-blind name match
  // checked in the first test.
  db.Exec("CREATE TABLE IF NOT EXISTS SysParam (InitID INTEGER PRIMARY KEY AUTOINCREMENT, "
          "ParamName TEXT COLLATE NOCASE, ParamValue TEXT COLLATE NOCASE, Flag INTEGER, Remark TEXT COLLATE NOCASE)");
}

// An unreadable or missing file gives an empty array rather than an error. That lets the result
// serve as a before-and-after snapshot of a file's bytes.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SysParam, ReadCreatesTheRowWriteNeedsIt) {
  TestDatabase db;
  EnsureSysParam(db);
  DM_Main->GetSysParam("StockPriceType");  // rows made by earlier reads do not matter here
  // The count is a baseline, and later checks are relative to it, so rows left by other names do
  // not change the result.
  const qint64 before = db.Count("SysParam");

  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), "");
  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), "");
  // Two reads of one unknown name add a single row. The first read inserts the row with a NULL
  // value, which the next line checks. The second read finds that row and again gives "".
  EXPECT_EQ(db.Count("SysParam"), before + 1);  // one row, made by the first read
  EXPECT_TRUE(db.Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'").isNull());

  // Values with quotes and SQL in them are stored as typed.
  const QString folder = "/home/o'brien/备份'; DROP TABLE SysParam; --/";
  // The value holds a quote, non-ASCII text and SQL. Reading it back unchanged, and the table
  // still being there for the final query, show the text reached the table as data.
  EXPECT_TRUE(DM_Main->SetSysParam("AutoBackPath", folder));
  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), folder);
  EXPECT_EQ(DM_Main->GetSysParam("autobackpath"), folder);  // names match without regard to case

  // A name never read has no row: nothing is stored.
  EXPECT_FALSE(DM_Main->SetSysParam("NeverRead", "1"));
  // This checks the table directly, because a GetSysParam call would itself create the row.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM SysParam WHERE ParamName = 'NeverRead'").toInt(), 0);
}

TEST(SysParam, IntegerSettingsFallBackToTheDefault) {
  TestDatabase db;
  EnsureSysParam(db);
  // The first read of an absent name gives the default 1 and leaves a NULL-valued row. The
  // following line checks that row, and the SetSysParam calls in the loop need it.
  EXPECT_EQ(DM_Main->GetSysParamInt("SalePriceType", 1), 1);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM SysParam WHERE ParamName = 'SalePriceType' AND ParamValue IS NULL").toInt(), 1);
  struct Case { const char* stored; int expected; };
  // Surrounding spaces are accepted, so " 3 " gives 3, and "-2" keeps its sign. "abc", "2.5" and
  // "" each fall back to the default 1. ASSERT on each write stops the loop, because after a
  // failed write the read would only test the old value.
  const Case cases[] = {{"7", 7}, {" 3 ", 3}, {"-2", -2}, {"abc", 1}, {"2.5", 1}, {"", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(DM_Main->SetSysParam("SalePriceType", c.stored));
    EXPECT_EQ(DM_Main->GetSysParamInt("SalePriceType", 1), c.expected) << c.stored;
  }
  // A database error gives the default too, while the text reader reports it.
  db.Exec("DROP TABLE SysParam");
  // The default here is 4, not 1, which shows that the caller's argument is what comes back on
  // error.
  EXPECT_EQ(DM_Main->GetSysParamInt("SalePriceType", 4), 4);
  EXPECT_THROW(DM_Main->GetSysParam("SalePriceType"), DbError);
}

TEST(HasRight, AdministratorRolesAndNobodySignedIn) {
  TestDatabase db;
  db.Exec("INSERT INTO UserInfo (UserID, UserName, UserType, IsValid) VALUES "
          "(1, 'Admin', 0, 1), (2, '张三', 1, 1), (3, '李四', 1, 1)");
  db.Exec("INSERT INTO RoleInfo (RoleID, RoleName) VALUES (1, '仓管')");
  db.Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (2, 1)");
  // Role 1 holds RightStockBill and the number 99, which the cases use as a right with no SysRight
  // row. Only user 2 has a role, and user 1 has UserType 0.
  db.Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (1, ?), (1, 99)", {RightStockBill});

  struct Case { const char* who; bool signedIn; int userId; int userType; int right; bool expected; };
  const Case cases[] = {
      {"administrator without roles", true, 1, 0, RightBackup, true},
      {"user whose role holds the right", true, 2, 1, RightStockBill, true},
      {"user whose role lacks the right", true, 2, 1, RightShipmentBill, false},
      {"right number without a SysRight row, held by a role", true, 2, 1, 99, true},
      {"user without roles", true, 3, 1, RightStockBill, false},
      {"nobody signed in (globals of the last user)", false, 2, 1, RightStockBill, false},
      {"nobody signed in (last user an administrator)", false, 1, 0, RightBackup, false},
  };
  for (const auto& c : cases) {
    // Each case signs in first and then signs out when signedIn is false. The two "nobody signed
    // in" cases therefore still carry the last user's id and type, and HasRight must refuse even
    // for the administrator's type.
    TestDatabase::SignIn(c.userId, c.userType);
    if (!c.signedIn) TestDatabase::SignOut();
    EXPECT_EQ(DM_Main->HasRight(c.right), c.expected) << c.who;
  }
  // A change of roles counts at the next call.
  TestDatabase::SignIn(2, 1);
  // HasRight is expected to see this deletion at once, so its answer must not come from anything
  // kept from the earlier calls.
  db.Exec("DELETE FROM UserRole WHERE UserID = 2");
  EXPECT_FALSE(DM_Main->HasRight(RightStockBill));
}

TEST(Lookups, BoundValuesAndEmptyResults) {
  TestDatabase db;
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
          "(4, 'O''Brien & Co', 2), (9, '重名', 1), (8, '重名', 2)");
  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (3, '销售部')");
  EXPECT_EQ(DM_Main->GetCustomerID("O'Brien & Co"), 4);
  // A name shaped like an SQL condition matches nothing and gives 0, the same result as an unknown
  // name.
  EXPECT_EQ(DM_Main->GetCustomerID("' OR '1'='1"), 0);
  EXPECT_EQ(DM_Main->GetCustomerID("无此单位"), 0);
  // The two rows share a name with IDs 9 and 8. The expected 8 is the smaller ID, even though it
  // was inserted second.
  EXPECT_EQ(DM_Main->GetCustomerID("重名"), 8);  // one of the two, the same every time
  EXPECT_EQ(DM_Main->GetCustomerName(4), "O'Brien & Co");
  EXPECT_EQ(DM_Main->GetCustomerName(99), "");
  EXPECT_EQ(DM_Main->GetDeptName(3), "销售部");
  EXPECT_EQ(DM_Main->GetDeptName(0), "");
  // LookupValue gives the first column of the first row as text, so the stored 2 comes back as
  // "2". A NULL value and an empty result both give "", while a bad statement throws DbError.
  EXPECT_EQ(DM_Main->LookupValue("SELECT CustomerKind FROM CustomerInfo WHERE CustomerName = ?", {"O'Brien & Co"}), "2");
  EXPECT_EQ(DM_Main->LookupValue("SELECT Remark FROM CustomerInfo WHERE CustomerID = 4"), "");  // NULL
  EXPECT_EQ(DM_Main->LookupValue("SELECT Remark FROM CustomerInfo WHERE CustomerID = -1"), "");  // no row
  EXPECT_THROW(DM_Main->LookupValue("SELECT Nothing FROM NoSuchTable"), DbError);
}

TEST(TestConnect, ProvesAFileWithoutTouchingTheMainConnection) {
  TestDatabase db;
  MessageRecorder messages;
  db.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('main')");
  TempFolder other;
  const QString good = TestDatabase::CopyTemplate(other, "Other.MDB");
  // Both files are fresh template copies in a separate folder. The NoGoods copy is then opened on
  // a connection of its own so GoodsInfo can be dropped, which turns it into an incomplete account
  // set.
  const QString noGoods = TestDatabase::CopyTemplate(other, "NoGoods.MDB");
  {
    QString error;
    ASSERT_TRUE(OpenDatabaseFile("Prepare", noGoods, false, &error));
    QSqlQuery q(QSqlDatabase::database("Prepare", false));
    ASSERT_TRUE(q.exec("DROP TABLE GoodsInfo"));
  }
  // The braces end the query and the database handle before the connection is removed. Qt warns
  // when a connection that is still referenced is removed.
  RemoveConnection("Prepare");
  QFile text(other.File("text.MDB"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a database");
  text.close();
  // This snapshot lets the end of the test show that testing the good file did not write to it.
  const QByteArray goodBytes = FileBytes(good);

  // Each failing case expects exactly one message, the same prefix followed by the reason. The
  // missing-table reason names the table, and the missing-file reason names the path. A good file
  // expects no message.
  struct Case { QString path; bool ok; QString message; };
  const Case cases[] = {
      {good, true, ""},
      {noGoods, false, "该数据库无法正确连接!\n该文件不是完整的账套文件,缺少数据表:GoodsInfo。"},
      {other.File("text.MDB"), false, "该数据库无法正确连接!\n该文件不是账套文件。"},
      {other.File("missing.MDB"), false, "该数据库无法正确连接!\n账套文件不存在:" + other.File("missing.MDB")},
  };
  for (const auto& c : cases) {
    messages.Clear();
    EXPECT_EQ(DM_Main->TestConnect(c.path), c.ok) << c.path.toStdString();
    EXPECT_EQ(messages.Texts(), c.ok ? QStringList() : QStringList{c.message}) << c.path.toStdString();
    // The main connection still reaches the main database.
    EXPECT_TRUE(DM_Main->IsConnected());
    EXPECT_EQ(DM_Main->LookupValue("SELECT DeptName FROM DeptInfo"), "main");
  }
  // A failed attempt on a missing path does not create the file.
  EXPECT_FALSE(QFileInfo::exists(other.File("missing.MDB")));
  EXPECT_EQ(FileBytes(good), goodBytes);  // a test changes nothing
  // The connection named "ADOCTest" is no longer registered once TestConnect returns.
  EXPECT_FALSE(QSqlDatabase::contains("ADOCTest"));  // closed again
}

