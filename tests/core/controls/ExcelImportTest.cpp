/*
 * Drives TImportScheme with an importer that records every call it gets. ReadHeader reads the
 * sheet's first row and maps each column to a field by caption. Import then calls BeginImport with
 * the mapped field numbers, ImportRow and RowEnded for each handed row, and EndImport with the
 * count imported. The cases check which rows are handed on, how cells are read, and how a failure
 * stops the import and names its cell.
 */
#include <gtest/gtest.h>

#include "core/controls/ExcelImport.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

// Keeps what the scheme hands it; fails on a row whose first field reads "boom".
class RecordingImporter : public TExcelImporter {
 public:
  // The number after a Text kind limits its length: the six-letter abcdef in Name fails with a
  // five-character message.
  QList<TImportField> Fields() const override {
    return {{1, "Name", "名称", ImportFieldKind::Text, 5},
            {2, "Price", "单价", ImportFieldKind::Money},
            {3, "Limit", "最低库存", ImportFieldKind::Number},
            {4, "Unit", "单位", ImportFieldKind::Custom}};
  }
  void BeginImport(const QVector<int>& mapped) override { mappedFields = mapped; }
  void ImportRow(const TImportRow& row) override {
    // Throwing from a row lets the cases see how the scheme undoes its chunk and passes the
    // message on.
    if (row.Text(1) == QLatin1String("boom")) throw VarloError("磁盘已满");
    // Each kept row is its sheet row, counting the header as row 1, followed by the values of
    // fields 1 to 4.
    rows.append({row.SheetRow(), row.Value(1), row.Value(2), row.Value(3), row.Value(4)});
  }
  void RowEnded(bool committed) override { ended.append(committed); }
  void EndImport(int imported) override { endedWith = imported; }

  QVector<int> mappedFields;
  QList<QVariantList> rows;
  QList<bool> ended;
  int endedWith = -1;
};

}  // namespace

TEST(ImportScheme, ProposesTheFieldWhoseCaptionIsTheHeaderExactly) {
  const QList<TImportField> fields{{1, "CustomerName", "名称"}, {2, "ContactMan", "联系人"}, {3, "ContactPhone", "联系电话"},
                                   {6, "Address", "地址"},      {11, "MSN", "MSN"}};
  const QStringList headers{"名称", "联系人", "地址", "", "联系电话", "联系电话", "msn", " 名称", "不导入"};
  QVector<int> proposed;
  for (const QString& header : headers) proposed.append(TImportScheme::ProposeField(fields, header));
  // Only an exact caption matches: the empty header, msn against MSN, and the blank before 名称 all
  // give 0, while both 联系电话 columns get field 3.
  EXPECT_EQ(proposed, (QVector<int>{1, 2, 6, 0, 3, 3, 0, 0, 0}));
}

class ImportSchemeRows : public ::testing::Test {
 protected:
  QString Sheet(const QList<QVariantList>& rows) {
    const QString file = db_.Folder().File("rows.xlsx");
    EXPECT_TRUE(WriteSheetFile(file, rows));
    return file;
  }
  TestDatabase db_;
  RecordingImporter importer_;
};

TEST_F(ImportSchemeRows, HandsOnEveryRowWithValuesAndSkipsSpacers) {
  TImportScheme scheme(importer_);
  ASSERT_TRUE(scheme.ReadHeader(Sheet({{"名称", "单价", "其他", "单价", "最低库存", "单位"},
                                       {"螺丝", "1", "x", " 2.5 ", "", "箱"},
                                       {QVariant(), QVariant(), "only unmapped", QVariant(), QVariant(), QVariant()},
                                       {"垫片", QVariant(), QVariant(), 3.14159, 10.0, QVariant()}})));
  // One map entry per sheet column; 其他 matches no caption and maps to field 0, keeping its header
  // text.
  ASSERT_EQ(scheme.Map().size(), 6);
  EXPECT_EQ(scheme.Map()[2].innerFieldNum, 0);
  EXPECT_EQ(scheme.Map()[2].outFieldName, QStringLiteral("其他"));
  int lastDone = 0;
  const TImportResult result = scheme.Import([&](int done, int total) {
    lastDone = done;
    // Total counts the three data rows below the header, the skipped one included.
    EXPECT_EQ(total, 3);
  });
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(result.imported, 2);
  // Sheet row 3 has a value only in the unmapped column, so it is skipped rather than handed on.
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(lastDone, 3);
  // Each mapped field appears once, in field order, though 单价 heads two columns.
  EXPECT_EQ(importer_.mappedFields, (QVector<int>{1, 2, 3, 4}));
  ASSERT_EQ(importer_.rows.size(), 2);
  // The right-hand 单价 wins; numbers are read after trimming blanks and money is rounded.
  EXPECT_EQ(importer_.rows[0], (QVariantList{2, "螺丝", 2.5, QVariant(), "箱"}));
  // Money 3.14159 is rounded to 3.1416; an empty Number cell gives a null value, while an empty
  // Custom cell gives an empty text.
  EXPECT_EQ(importer_.rows[1], (QVariantList{4, "垫片", 3.1416, 10.0, ""}));
  EXPECT_EQ(importer_.endedWith, 2);
}

// A cell is refused before its row writes anything; a row that fails while writing takes its
// chunk back to its start, and the rows kept in it are handed on again.
TEST_F(ImportSchemeRows, TheFirstBadCellStopsTheImportAndNamesTheCell) {
  struct Case {
    const char* what;
    QVariantList badRow;
    const char* message;
    QList<int> written;  // the sheet rows handed to the importer, in order
    QList<bool> ended;
  };
  // Row 3 is the bad one, so row 2 is handed on first and row 4 never is. When the importer
  // throws, row 2 commits, the throwing row ends uncommitted, and row 2 is handed on and committed
  // again, which leaves one import.
  const Case cases[] = {
      {"text in a number column", {"b", "abc", QVariant()}, "导入出错\n第3行B列(单价)：“abc”不是有效的数值", {2}, {true}},
      {"a comma is no decimal point", {"b", QVariant(), "12,5"}, "导入出错\n第3行C列(最低库存)：“12,5”不是有效的数值", {2}, {true}},
      {"text longer than its column", {"abcdef", QVariant(), QVariant()}, "导入出错\n第3行A列(名称)：文本长度超过5个字符", {2}, {true}},
      {"the importer's own failure", {"boom", QVariant(), QVariant()}, "导入出错\n磁盘已满", {2, 2}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingImporter importer;
    TImportScheme scheme(importer);
    ASSERT_TRUE(scheme.ReadHeader(Sheet({{"名称", "单价", "最低库存"}, {"a", "1", "2"}, c.badRow, {"c", "3", "4"}})));
    const TImportResult result = scheme.Import();
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.message, QString::fromUtf8(c.message));
    EXPECT_EQ(result.imported, 1);
    QList<int> written;
    for (const QVariantList& row : importer.rows) written.append(row[0].toInt());
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(importer.ended, c.ended);
    EXPECT_EQ(importer.endedWith, 1);
  }
}

TEST_F(ImportSchemeRows, AnUnreadableFileLeavesAnEmptyMappingAndImportsNothing) {
  TImportScheme scheme(importer_);
  // A missing file fails the read and leaves a message.
  EXPECT_FALSE(scheme.ReadHeader(db_.Folder().File("missing.xlsx")));
  EXPECT_FALSE(scheme.ReadError().isEmpty());
  EXPECT_TRUE(scheme.Map().isEmpty());
  const TImportResult result = scheme.Import();
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.imported, 0);
  // With an empty map, Import reports no failure and never reaches EndImport.
  EXPECT_EQ(importer_.endedWith, -1);
}
