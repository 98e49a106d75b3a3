/*
 * Checks the account-set template and how TDM_Main connects. TemplateShape lists each base table
 * with its columns in declared order. The first test compares a raw template copy exactly against
 * that list, and then checks that a connected, upgraded database still contains every listed
 * column. The other tests cover the rows seeded in a fresh set, failed Connect calls that create
 * no file and leave the module disconnected, Connect on file names with URI-special characters
 * together with the closing and reopened signals it emits, and good-field captions that fall back
 * to defaults.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>

#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "support/core/TestDatabase.h"
#include "support/core/SignalCounter.h"

namespace {

// The shape of the template: every base table with its columns in order.
const std::map<QString, QString>& TemplateShape() {
  // Columns are kept as one space-separated string so they can be compared directly with
  // ColumnsOf(...).join(' '). The map's key order does not matter, because the test sorts both
  // table lists before comparing them.
  static const std::map<QString, QString> shape = {
      {"UserInfo", "UserID UserName LoginName PassWord IsValid DeptID UserType PassQuestion PassQA"},
      {"RoleInfo", "RoleID RoleName Description Remark Flag"},
      {"UserRole", "UserID RoleID"},
      {"RoleRight", "RoleID RightID"},
      {"SysRight", "RightID RightName"},
      {"CompanyInfo", "ShortName FullName Address LegalMan ContactPhone FaxNum ZipCode Remark"},
      {"DeptInfo", "DeptID DeptName Remark DeptCode MnemonicCode"},
      {"StorageInfo", "StorageID StorageCode StorageName Remark"},
      {"GoodsInfo",
       "GoodsID GoodsName GoodCode GoodsTypeID ProviderID GoodsUnitID Spec Model Color ProducingArea ProduceDate "
       "KeepQualityTerm StockPrice Brand SalePrice Manufacturer Remark IsValid SalePrice1 SalePrice2 SalePrice3 "
       "SalePrice4 SalePrice5 AddDate BarCode UnitPrice LowerStorage TopStorage PY HasSubUnit SubUnitID SubUnitRate"},
      {"GoodsType", "GoodsTypeID GoodsTypeName ParentGoodsTypeID Remark IsValid"},
      {"GoodsUnit", "GoodsUnitID GoodsUnitName Remark GoodUnitCode"},
      {"TBGoodsPicture", "PicID GoodsID Title FileName FileExt PicType Picture Remark"},
      {"BackDetail", "DetailID GoodsID"},
      {"GoodsCheckDetail", "DetailID GoodsID"},
      {"GoodsTransterDetail", "DetailID GoodsID"},
      {"CustomerInfo",
       "CustomerID CustomerName ContactMan ContactPhone MobilePhone FaxNum Address ZipCode Url Email OICQ MSN Remark "
       "GroupID CustomerKind IsValid IsMember IsDefault LastContactDate ContactManSex CustomerType StateID CityID "
       "OfficePhone CustomerTypeID CustomerLevelID AccountBank AccountNo TaxNo"},
      {"CustomerGroup", "GroupID ParentGroupID GroupName CustomerKind GroupType UserNum Createdate"},
      {"MemberInfo", "MemberID CustomerID IDCard ContractPhone Address Remark AddDate TotalScore Score MemeberName MemberTypeID"},
      {"ScoreConsume", "ConsumeID MemberID ConsumeDate ConsumeScore Source Aword Remark UserNum"},
      {"StockType", "StockTypeID StockTypeName"},
      {"ShipmentType", "ShipmentTypeID ShipmentTypeName"},
      {"StockBill",
       "StockBillID StockBillCode ProviderID StockDate UserID RealPay StorageID ShouldPay Remark Flag PaperCode "
       "MakeBillMan Manager StockTypeID AddDate ShipmentBillID IsSent AccountID"},
      {"StockDetail",
       "DetailID StockBillID GoodsID Amount RealPay UnitPrice ProduceDate KeepQualityTerm StorageID Remark PeriodOfValidity"},
      {"ShipmentBill",
       "ShipmentBillID ShipmentBillCode ShipmentDate UserID CustomerID RealPay Remark PathID Flag StorageID "
       "ShouldReceive RealReceive MakeBillMan Manager ShipmentTypeID CustomerName PaperCode Rebate IsSent AddDate "
       "StockBillID AccountID"},
      {"ShipmentDetail", "DetailID ShipmentBillID GoodsID UnitPrice Remark StorageID Amount StockPrice Rebate"},
      {"GoodsStockDetail",
       "DetailID GoodsID StorageID Amount RetainAmount Price AddDate StockBillID StockDetailID ProduceDate "
       "PeriodOfValidity SaleState"},
      {"GoodsStock", "GoodsStockID GoodsID StorageID Amount AvePrice AddDate"},
      {"StockCheck",
       "CheckID CheckCode CheckDate StorageID Title PaperCode Manager UserID Balance IsUpdate GoodsType Remark AddDate"},
      {"StockCheckDetail",
       "CheckDetailID CheckID DetailID GoodsID StorageID Amount CheckAmount Price ProduceDate PeriodOfValidity AddDate Remark"},
      {"GoodsMove",
       "MoveID MoveCode MoveDate SourceStorageID DestStorageID PaperCode Manager UserID IsExec Remark AddDate"},
      {"GoodsMoveDetail",
       "MoveDetailID MoveID DetailID GoodsID StorageID Amount MoveAmount Price ProduceDate PeriodOfValidity AddDate Remark"},
      {"Account",
       "AccountID AccountName BankName Account CardID AccountOwner MoneyType DepositType StartDate Money Balance "
       "IsDel Remark PassWord UserNum Flag SortNum"},
      {"AccountTransfer", "TransferID SourceAccount DestAccount TransferDate Money Remark TransferMan"},
      {"BalanceType",
       "BalanceTypeID BalanceTypeName ParentBalanceTypeID Type SortNum IsStat IsSystem Remark UserNum IsDel Level"},
      {"Balance",
       "BalanceID BalanceDate Type Money BalanceTypeID AccountID AccountBalance TotalBalance Title Owner OperType "
       "PriKey Remark SortNum Flag UserNum RecordType HasDetail FlagColor"},
      {"AccountReceivable",
       "ReceivableID HappenDate ReceiveDate CustomerID BillNo ShouldReceive RealReceive Balance AccountID "
       "ShipmentBillID UserNum ExamState ExamDate ExamUserNum Remark CustomerName ChargeType"},
      {"AccountPayable",
       "PayableID HappenDate PayDate ProviderID BillNo ShouldPay RealPay Balance AccountID StockBillID UserNum "
       "ExamState ExamDate ExamUserNum Remark ProviderName ChargeType"},
      {"ReceiveReg",
       "RegID ReceivableID RegDate ReceiveMoney AccountID UserNum PayMan Remark ExamState ExamUserNum ExamDate"},
      {"PayReg", "RegID PayableID RegDate PayMoney AccountID UserNum ReceiveMan Remark ExamState ExamUserNum ExamDate"},
  };
  return shape;
}

QStringList ColumnsOf(const QSqlDatabase& db, const QString& table) {
  QStringList columns;
  QSqlQuery q(db);
  q.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
  q.addBindValue(table);
  q.exec();
  while (q.next()) columns << q.value(0).toString();
  return columns;
}

QStringList UserTables(const QSqlDatabase& db) {
  QStringList tables;
  // Tables named sqlite_... belong to SQLite itself; for example, AUTOINCREMENT creates
  // sqlite_sequence. They are left out so only tables the template defines are counted.
  QSqlQuery q("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", db);
  while (q.next()) tables << q.value(0).toString();
  return tables;
}

}  // namespace

TEST(Template, FreshAccountSetHasTheTemplateShape) {
  // The built template itself holds exactly the base tables: what the upgrade adds is not there.
  {
    TempFolder folder;
    const QString copy = TestDatabase::CopyTemplate(folder, "Raw.MDB");
    QString error;
    // The copy is opened through OpenDatabaseFile rather than TDM_Main, so the exact comparison
    // below sees the template as built.
    ASSERT_TRUE(OpenDatabaseFile("RawTemplate", copy, true, &error)) << error.toStdString();
    QSqlDatabase raw = QSqlDatabase::database("RawTemplate", false);
    QStringList expected;
    for (const auto& [table, columns] : TemplateShape()) expected << table;
    QStringList tables = UserTables(raw);
    tables.sort();
    expected.sort();
    EXPECT_EQ(tables, expected);
    for (const auto& [table, columns] : TemplateShape())
      EXPECT_EQ(ColumnsOf(raw, table).join(' '), columns) << table.toStdString();
    // The local handle is emptied first, so no QSqlDatabase copy still refers to the connection
    // when RemoveConnection runs.
    raw = QSqlDatabase();
    RemoveConnection("RawTemplate");
  }
  // A connected account set (after its upgrade) still holds every base table and column.
  TestDatabase db;
  // After the upgrade only containment is checked, so the upgrade may add tables and columns
  // without failing this loop.
  for (const auto& [table, columns] : TemplateShape()) {
    const QStringList actual = ColumnsOf(db.Db(), table);
    for (const QString& column : columns.split(' '))
      EXPECT_TRUE(actual.contains(column)) << table.toStdString() << "." << column.toStdString();
  }
  // The mask keeps only the group and other read/write bits. An empty result means only the owner
  // has read or write access to the connected file.
  EXPECT_EQ(QFileInfo(db.Path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                   QFile::WriteOther),
            QFile::Permissions());
}

TEST(Template, SeedRows) {
  TestDatabase db;
  struct Case { const char* sql; QVariant expected; };
  // The expected values are 30 named rights with IDs 1 to 30, 6 stock types, 5 shipment types, the
  // five system balance types in ID order with their IsStat values, and no users. Every value is
  // compared as a string, so counts and the concatenated text share one check.
  const Case cases[] = {
      {"SELECT count(*) FROM SysRight WHERE RightID BETWEEN 1 AND 30 AND RightName <> ''", 30},
      {"SELECT count(*) FROM StockType WHERE StockTypeID BETWEEN 1 AND 6", 6},
      {"SELECT count(*) FROM ShipmentType WHERE ShipmentTypeID BETWEEN 1 AND 5", 5},
      {"SELECT group_concat(BalanceTypeName || ':' || IsStat, ',') FROM "
       "(SELECT * FROM BalanceType WHERE IsSystem = 1 ORDER BY BalanceTypeID)",
       QString("销售回款:1,采购付款:1,初始余额:0,资金转出:0,资金转入:0")},
      {"SELECT count(*) FROM UserInfo", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(db.Scalar(c.sql).toString(), c.expected.toString()) << c.sql;
}

TEST(DataModule, ConnectFailuresCreateNothing) {
  TempFolder folder;
  MessageRecorder messages;
  // Connect reads the global DBPath, so the old value is saved here and put back at the end.
  const QString saved = DBPath;
  TDM_Main dm;
  // Constructing a TDM_Main makes the global DM_Main point at it.
  EXPECT_EQ(DM_Main, &dm);

  struct Case { const char* name; QString path; };
  QFile text(folder.File("notes.MDB"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is a text file, not a database\n");
  text.close();
  QFile::copy(TestDatabase::TemplatePath(), folder.File("half.MDB"));
  // Cutting the copy to 1000 bytes leaves a file that starts like the template but is incomplete.
  QFile::resize(folder.File("half.MDB"), 1000);  // cut short
  const Case cases[] = {
      {"missing file", folder.File("Data/默认账套.MDB")},
      {"missing file in an existing folder", folder.File("absent.MDB")},
      {"empty path", QString()},
      {"a folder", folder.Path()},
      {"a text file", folder.File("notes.MDB")},
      {"a truncated database", folder.File("half.MDB")},
  };
  for (const auto& c : cases) {
    messages.Clear();
    DBPath = c.path;
    EXPECT_FALSE(dm.Connect()) << c.name;
    // Each failure must produce exactly one Information message, and it must begin with the
    // connect-failure prefix.
    ASSERT_EQ(messages.Texts(MsgKind::Information).size(), 1) << c.name;
    EXPECT_TRUE(messages.Texts(MsgKind::Information).first().startsWith("数据库无法连接!\n")) << c.name;
    EXPECT_FALSE(dm.IsConnected()) << c.name;
  }
  // Neither missing path was created, including the one inside a folder that does not exist.
  EXPECT_FALSE(QFileInfo::exists(folder.File("Data/默认账套.MDB")));
  EXPECT_FALSE(QFileInfo::exists(folder.File("absent.MDB")));
  DBPath = saved;
}

TEST(DataModule, ConnectsOnAnyFileNameAndSignalsAroundReconnect) {
  TempFolder folder;
  MessageRecorder messages;
  const QString saved = DBPath;
  TDM_Main dm;
  // The counters record emissions from this module only, starting from zero.
  SignalCounter closing(&dm, &TDM_Main::ConnectionClosing);
  SignalCounter reopened(&dm, &TDM_Main::ConnectionReopened);
  // Names a user may choose for an account set, with characters that mean something in a URI.
  for (const char* name : {"默认账套.MDB", "O'Brien & Co #1?.mdb", "100% a b.MDB"}) {
    // Each pass connects to a fresh copy, so every Connect except the first replaces an open
    // connection.
    DBPath = TestDatabase::CopyTemplate(folder, QString::fromUtf8(name));
    EXPECT_TRUE(dm.Connect()) << name;
    EXPECT_TRUE(dm.IsConnected());
    // The connection string is the plain file path, unchanged by the characters in its name.
    EXPECT_EQ(dm.GetConnectionString(), DBPath);
    EXPECT_EQ(ScalarSql("SELECT count(*) FROM SysRight").toInt(), 45) << name;  // 30 from the template, 15 from the upgrade
  }
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(reopened.count(), 3);
  EXPECT_EQ(closing.count(), 2);  // the first connect had nothing to close
  dm.Disconnect();
  // Disconnect emits one more ConnectionClosing, so the count goes from 2 to 3.
  EXPECT_EQ(closing.count(), 3);
  EXPECT_FALSE(dm.IsConnected());
  // Nothing was created beside the files.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 3);
  DBPath = saved;
}

TEST(DataModule, GoodFieldCaptionsWithoutAndWithTheTable) {
  TestDatabase db;
  // The same captions object is used across both reopens, so one counter sees both reloads. The
  // expected count of 2 is one Changed signal per ReopenGoodFieldCustom.
  TGoodFieldCaptions* captions = db.Module()->GoodFieldCustom();
  SignalCounter changed(captions, &TGoodFieldCaptions::Changed);
  // Before the upgrade makes the table the default captions stand.
  db.Exec("DROP TABLE IF EXISTS GoodFieldCustom");
  db.Module()->ReopenGoodFieldCustom();
  EXPECT_FALSE(captions->HasRow());
  EXPECT_EQ(captions->Caption("GoodsName"), "商品名称");
  // Field names are matched without regard to case, as "salePrice" shows.
  EXPECT_EQ(captions->Caption("salePrice"), "预设售价");

  // The new table holds only two caption columns. Its row sets GoodsName and leaves Spec NULL.
  db.Exec("CREATE TABLE GoodFieldCustom (ID INTEGER PRIMARY KEY AUTOINCREMENT, GoodsName TEXT, Spec TEXT)");
  db.Exec("INSERT INTO GoodFieldCustom (GoodsName, Spec) VALUES ('品名', NULL)");
  db.Module()->ReopenGoodFieldCustom();
  EXPECT_TRUE(captions->HasRow());
  EXPECT_EQ(captions->Caption("goodsname"), "品名");
  // A NULL column gives "", not the default. Only a column missing from the table, such as Model,
  // falls back to the default.
  EXPECT_EQ(captions->Caption("Spec"), "");          // stored empty
  EXPECT_EQ(captions->Caption("Model"), "商品型号");  // no such column: default
  EXPECT_EQ(changed.count(), 2);
}
