// Hostile workbooks given to every import: the file that would crash the reader and the ones that
// would take the machine's time and memory end the reading with a reason, nothing is imported,
// the account set's file is not touched, and the next import works.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <functional>
#include <memory>

#include "core/bills/BillEditor.h"
#include "core/bills/BillImports.h"
#include "core/base/BillKinds.h"
#include "core/masterdata/ExcelImports.h"
#include "core/bills/StockImports.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

class HostileWorkbookImport : public ::testing::Test {
 protected:
  HostileWorkbookImport() {
    TestDatabase::SignIn(1, 0);
    db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES (7, 0, '华东', 1, 1)");
  }

  QByteArray SetHash() const {
    QFile file(db.Path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }

  // Reads the file with the importer and imports what was read; the reason the read gave.
  QString ReadAndImport(TExcelImporter& importer, const QString& file) {
    TImportScheme scheme(importer);
    const bool read = scheme.ReadHeader(file);
    const TImportResult result = scheme.Import();
    EXPECT_EQ(result.imported, 0);
    EXPECT_FALSE(result.failed) << result.message.toStdString();
    return read ? QString() : scheme.ReadError();
  }

  TestDatabase db;
  MessageRecorder messages;
};

}  // namespace

TEST_F(HostileWorkbookImport, EveryImporterReadsACrashingFileApartAndChangesNothing) {
  TBillEditor bill(ShipmentSide(), db.Module()->Bills());
  bill.StartNew(shkSale);
  const std::function<bool()> allowed = [] { return true; };
  const struct {
    const char* what;
    std::function<std::unique_ptr<TExcelImporter>()> make;
  } importers[] = {
      {"partners", [] { return std::make_unique<TPartnerImporter>(1, 7); }},
      {"goods", [] { return std::make_unique<TGoodsImporter>(0); }},
      {"initial stock", [&] { return std::make_unique<TStockInitImporter>(allowed); }},
      {"formula lines", [&] { return std::make_unique<TFormulaImporter>(1, allowed); }},
      {"lines of one bill", [&] { return std::make_unique<TBillLineImporter>(bill); }},
      {"sales bills", [] { return std::make_unique<TBillsImporter>(TBillSide::StockOut); }},
      {"stock-in bills", [] { return std::make_unique<TBillsImporter>(TBillSide::StockIn); }},
  };
  const QByteArray before = SetHash();
  for (const auto& i : importers) {
    for (const QString& file : CrashingXlsFiles()) {
      SCOPED_TRACE(std::string(i.what) + " " + file.toStdString());
      const std::unique_ptr<TExcelImporter> importer = i.make();
      EXPECT_EQ(ReadAndImport(*importer, file), "工作簿已损坏");
    }
  }
  EXPECT_EQ(SetHash(), before);
  EXPECT_EQ(bill.Lines().size(), 0);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();

  // The program reads and imports the next good workbook as ever.
  const QString good = db.Folder().File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(good, {{"商品名称", "单价"}, {"螺丝 M3", 1.5}}));
  TGoodsImporter goods(0);
  TImportScheme scheme(goods);
  ASSERT_TRUE(scheme.ReadHeader(good)) << scheme.ReadError().toStdString();
  EXPECT_EQ(scheme.Import().imported, 1);
  EXPECT_EQ(db.Scalar("SELECT GoodsName FROM GoodsInfo").toString(), "螺丝 M3");
}

TEST_F(HostileWorkbookImport, OversizedWorkbooksImportNothing) {
  const struct {
    const char* what;
    HostileWorkbook kind;
    const char* reason;  // nullptr: the header row alone may be read
  } cases[] = {
      {"nested a million deep", HostileWorkbook::DeepNesting, nullptr},
      {"a 64 MB cell", HostileWorkbook::HugeCell, "工作簿中有超过32767个字符的单元格"},
      {"a million rows", HostileWorkbook::ManyRows, "工作簿中有值的单元格超过2000000个"},
  };
  const QByteArray before = SetHash();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = db.Folder().File("hostile.xlsx");
    ASSERT_TRUE(WriteHostileWorkbook(file, c.kind));
    TGoodsImporter importer(0);
    const QString reason = ReadAndImport(importer, file);
    if (c.reason) {
      EXPECT_EQ(reason, c.reason);
    }
  }
  EXPECT_EQ(SetHash(), before);
}
