// Two programs posting into one account set (two shop computers on one shared folder): the
// transaction guard takes the write lock first, so the second poster waits for the first and then
// saves, or gets a message that another user is saving; never the driver's text, never half an
// action.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"

namespace {

// One action of this program: two rows in one guard.
void PostTwoDepartments(const QString& name) {
  TransactionGuard guard;
  ExecSql("SELECT count(*) FROM DeptInfo");  // an action reads before it writes
  ExecSql("INSERT INTO DeptInfo (DeptName) VALUES (?)", {name + "1"});
  ExecSql("INSERT INTO DeptInfo (DeptName) VALUES (?)", {name + "2"});
  guard.CommitOrThrow();
}

QString Departments() {
  return ScalarSql("SELECT group_concat(DeptName) FROM (SELECT DeptName FROM DeptInfo ORDER BY DeptID)").toString();
}

}  // namespace

// The other program commits within the busy timeout: this program's action waits and saves.
TEST(TwoPrograms, TheSecondPosterWaitsForTheFirstAndSaves) {
  BusyTimeoutScope wait(5000);
  TestDatabase db;
  {
    SavingElsewhere other(db.Path(), "其他电脑", 150);
    PostTwoDepartments("本机");
    EXPECT_EQ(other.Finish(), "");
  }
  EXPECT_EQ(Departments(), "其他电脑,本机1,本机2");
}

// The other program keeps the write lock beyond the busy timeout: the action is refused with the
// message before it wrote anything, and the other program's commit stands.
TEST(TwoPrograms, ALockHeldTooLongGivesTheBusyMessageAndWritesNothing) {
  BusyTimeoutScope wait(100);
  TestDatabase db;
  OtherProgram other(db.Path());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
  ASSERT_EQ(other.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('其他电脑')"), "");
  try {
    PostTwoDepartments("本机");
    ADD_FAILURE() << "the action was not refused";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Message(), "其他用户正在保存数据,请稍后再试!");
    EXPECT_EQ(e.Code(), SqliteBusy);
  }
  MessageRecorder messages;
  EXPECT_FALSE(RunGuarded([] { PostTwoDepartments("本机"); }));
  EXPECT_EQ(messages.Texts(), QStringList{"其他用户正在保存数据,请稍后再试!"});
  EXPECT_FALSE(TransactionGuard::Active());
  EXPECT_EQ(other.Exec("COMMIT"), "");
  EXPECT_EQ(Departments(), "其他电脑");

  // Once the other program has saved, the same action goes through.
  PostTwoDepartments("本机");
  EXPECT_EQ(Departments(), "其他电脑,本机1,本机2");
}

// A commit needs the file to itself: while the other program is in the middle of reading longer
// than the busy timeout, the commit is refused with the same message and the action rolled back.
TEST(TwoPrograms, ACommitRefusedForAReaderRollsTheActionBack) {
  BusyTimeoutScope wait(100);
  TestDatabase db;
  OtherProgram other(db.Path());
  db.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('有')");
  {
    QSqlQuery reading(other.Db());
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec("SELECT * FROM SysRight"));
    ASSERT_TRUE(reading.next());
    try {
      PostTwoDepartments("本机");
      ADD_FAILURE() << "the commit was not refused";
    } catch (const DbError& e) {
      EXPECT_EQ(e.Message(), "其他用户正在保存数据,请稍后再试!");
    }
  }
  EXPECT_FALSE(TransactionGuard::Active());
  EXPECT_EQ(Departments(), "有");
  EXPECT_EQ(other.Scalar("SELECT count(*) FROM DeptInfo").toInt(), 1);
}
