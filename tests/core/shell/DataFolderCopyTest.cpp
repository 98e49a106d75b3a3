#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "core/base/Common.h"
#include "core/bills/BillService.h"
#include "core/shell/AccountCover.h"
#include "core/shell/LoginController.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

// A copy of a data folder ("cp -a") started on its own works on its own books: a posting in the
// copy leaves every byte of the original as it was.
TEST(DataFolderCopy, APostingInTheCopyChangesOnlyTheCopy) {
  TestDatabase db;  // DM_Main
  MessageRecorder messages;
  TempFolder root;
  const QString original = root.File("A");
  const QString copy = root.File("B");
  InitAppPaths(original);
  {
    AccountCoverList list;
    DBPath = ChooseAccountSet(list);
    TLoginController login(list);
    login.FillAccountSets(0);
    ASSERT_TRUE(login.Connected());
    login.EnsureFirstAdministrator();
    db.Module()->Disconnect();
  }
  QProcess cp;
  cp.start("cp", {"-a", original, copy});
  ASSERT_TRUE(cp.waitForFinished(30000));
  ASSERT_EQ(cp.exitCode(), 0);
  const auto before = FolderContents(original);

  // The program started with VARLO_HOME=B.
  InitAppPaths(copy);
  AccountCoverList list;
  DBPath = ChooseAccountSet(list);
  EXPECT_EQ(DBPath, copy + "/Data/默认账套.MDB");
  TLoginController login(list);
  login.FillAccountSets(0);
  ASSERT_TRUE(login.Connected());
  ASSERT_TRUE(login.SignIn("Admin", ""));
  StockFixture fix(db);
  const qint64 goods = fix.AddGoods("电缆");
  const qint64 room = fix.AddRoom("一号库");
  const qint64 bill = fix.AddStockBill(1, "2024-03-05", {{goods, room, 10, 5}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill));
  EXPECT_EQ(fix.OnHand(goods, room), 10);
  db.Module()->Disconnect();
  LoggedIn = false;

  EXPECT_EQ(FolderContents(original), before);
  EXPECT_NE(FolderContents(copy)["Data/默认账套.MDB"], before.at("Data/默认账套.MDB"));
}
