// An import killed in the middle of a chunk, in a process of its own: the next start finds the
// chunks committed before the kill, whole, and nothing of the chunk that was open.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"

TEST(ImportKill, OnlyTheChunksCommittedBeforeTheKillAreStored) {
  constexpr int rows = 1200;
  constexpr int killAt = 750;  // rows written when the import is killed: in its second chunk
  const QString savedAppPath = AppPath;
  TempFolder app;
  const QString set = app.File("Data/默认账套.MDB");
  QDir().mkpath(app.File("Data"));
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), set));
  MakeFilePrivate(set);
  // Units and types are made by the rows that name them first, some of them late in the sheet.
  QList<QVariantList> sheet{{"商品名称", "单位", "商品分类", "参考进价"}};
  for (int r = 2; r <= rows + 1; ++r)
    sheet.append({QStringLiteral("商品%1").arg(r), QStringLiteral("单位%1").arg(r / 100), QStringLiteral("分类%1").arg(r / 150), double(r)});
  const QString workbook = app.File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(workbook, sheet));

  QProcess helper;
  helper.start(BinDir() + "varlo_test_helper", {"import", app.Path(), set, workbook, QString::number(killAt)});
  ASSERT_TRUE(helper.waitForFinished(120000));
  const QString said = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
  ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << said.toStdString();
  ASSERT_TRUE(said.startsWith("COMMITTED ")) << said.toStdString();
  const int committed = said.mid(10).toInt();
  EXPECT_GT(committed, 0);
  EXPECT_LT(committed, killAt);

  // The next start.
  InitAppPaths(app.Path());
  DBPath = set;
  {
    TDM_Main module;
    ASSERT_TRUE(module.Connect());
    EXPECT_EQ(module.LookupValue("PRAGMA quick_check"), "ok");
    // The sheet's first rows, as many as were committed, and no more.
    EXPECT_EQ(module.LookupValue("SELECT COUNT(*) FROM GoodsInfo").toInt(), committed);
    EXPECT_EQ(module.LookupValue("SELECT COUNT(DISTINCT GoodsName) FROM GoodsInfo WHERE CAST(substr(GoodsName, 3) AS INTEGER) "
                                 "BETWEEN 2 AND ?", {committed + 1}).toInt(),
              committed);
    // Every goods has its unit and type, and no unit or type is left without the goods that made it.
    EXPECT_EQ(module.LookupValue("SELECT COUNT(*) FROM GoodsInfo g WHERE NOT EXISTS (SELECT 1 FROM GoodsUnit u "
                                 "WHERE u.GoodsUnitID = g.GoodsUnitID) OR NOT EXISTS (SELECT 1 FROM GoodsType t "
                                 "WHERE t.GoodsTypeID = g.GoodsTypeID)"),
              "0");
    EXPECT_EQ(module.LookupValue("SELECT COUNT(*) FROM GoodsUnit u WHERE GoodsUnitName LIKE '单位%' AND NOT EXISTS "
                                 "(SELECT 1 FROM GoodsInfo g WHERE g.GoodsUnitID = u.GoodsUnitID)"),
              "0");
    EXPECT_EQ(module.LookupValue("SELECT COUNT(*) FROM GoodsType t WHERE GoodsTypeName LIKE '分类%' AND NOT EXISTS "
                                 "(SELECT 1 FROM GoodsInfo g WHERE g.GoodsTypeID = t.GoodsTypeID)"),
              "0");
  }
  AppPath = savedAppPath;
}
