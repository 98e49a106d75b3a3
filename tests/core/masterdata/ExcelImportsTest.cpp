/*
 * Tests Excel imports of partners and goods through TImportScheme. The fixture writes rows to an
 * .xlsx file, ReadHeader matches header cells to importer fields, and Import walks the data rows
 * and returns a TImportResult with imported, skipped, failed and message. TPartnerImporter gets
 * the partner kind and group; TGoodsImporter gets the selected goods type, finds or makes units
 * and types by name, and reports TypeAdded. The failure tests show a refused row rolls back its
 * own new unit and type, earlier rows stay stored, later rows are not written, and a long import
 * commits in chunks that a second connection can see.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <iterator>

#include "core/base/Storage.h"
#include "core/masterdata/ExcelImports.h"
#include "core/masterdata/PartnerGroups.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

class ExcelImportsTest : public ::testing::Test {
 protected:
  // Each call writes a new numbered file so sheets of earlier calls in a test are kept. ReadHeader
  // must succeed before Import can map columns.
  TImportResult Import(TExcelImporter& importer, const QList<QVariantList>& rows) {
    const QString file = db_.Folder().File(QStringLiteral("sheet%1.xlsx").arg(++files_));
    EXPECT_TRUE(WriteSheetFile(file, rows));
    TImportScheme scheme(importer);
    EXPECT_TRUE(scheme.ReadHeader(file)) << scheme.ReadError().toStdString();
    return scheme.Import();
  }
  // The rows as texts, "NULL" for a null value.
  QList<QStringList> Rows(const QString& sql, const QVariantList& values = {}) const {
    QList<QStringList> rows;
    QSqlQuery q = db_.Exec(sql, values);
    while (q.next()) {
      QStringList row;
      // record().count() is the number of result columns, so any SELECT can be turned into texts.
      for (int i = 0; i < q.record().count(); ++i) row.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
      rows.append(row);
    }
    return rows;
  }
  // Counts units of exactly this name, to catch duplicates made by an import.
  qint64 UnitsNamed(const QString& name) const {
    return db_.Scalar("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = ?", {name}).toLongLong();
  }

  TestDatabase db_;
  // Numbers the sheet files of one test.
  int files_ = 0;
};

}  // namespace

TEST_F(ExcelImportsTest, PartnersGetTheListsKindAndGroupAndTheRightHandColumn) {
  // A group under kind 2. The importer is given that kind and group, and every row must carry
  // both.
  const int group = AddPartnerGroup(2, 0, QStringLiteral("华东"));
  TPartnerImporter importer(2, group);
  // The second ContactPhone column wins over the first. The empty row is skipped. The number
  // 12345678.0 is stored as the text "12345678". The "msn" column fills nothing, so MSN stays
  // NULL.
  const TImportResult result = Import(importer, {{"名称", "联系电话", "地址", "联系电话", "msn"},
                                                 {"甲公司", "111", "上海", "222", "x@msn"},
                                                 {},
                                                 {"O'Neil", QVariant(), QVariant(), 12345678.0, QVariant()},
                                                 {"丙", "333", QVariant(), "444", QVariant()}});
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(result.imported, 3);
  EXPECT_EQ(result.skipped, 1);
  const QString g = QString::number(group);
  EXPECT_EQ(Rows("SELECT CustomerName, ContactPhone, Address, MSN, CustomerKind, GroupID, IsValid FROM CustomerInfo ORDER BY CustomerID"),
            (QList<QStringList>{{"甲公司", "222", "上海", "NULL", "2", g, "NULL"},
                                 {"O'Neil", "12345678", "NULL", "NULL", "2", g, "NULL"},
                                 {"丙", "444", "NULL", "NULL", "2", g, "NULL"}}));
}

TEST_F(ExcelImportsTest, PartnerHeaderOnlyImportsNothingAndALongNameStopsAtItsCell) {
  TPartnerImporter headerOnly(1, 1);
  // A sheet with only its header imports nothing and is not a failure.
  EXPECT_EQ(Import(headerOnly, {{"名称", "联系人"}}).imported, 0);
  EXPECT_EQ(db_.Count("CustomerInfo"), 0);

  TPartnerImporter importer(1, 1);
  // A name of 120 characters fits and one of 121 fails. The message names row 3, column B, the
  // field and the limit. Row 2 is kept and row 4 is never written.
  const TImportResult result =
      Import(importer, {{"联系人", "名称"}, {"张", QString(120, u'名')}, {"李", QString(121, u'名')}, {"王", "后"}});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.message, QStringLiteral("导入出错\n第3行B列(名称)：文本长度超过120个字符"));
  EXPECT_EQ(Rows("SELECT ContactMan FROM CustomerInfo"), (QList<QStringList>{{"张"}}));
}

TEST_F(ExcelImportsTest, GoodsFindOrMakeUnitsAndTypes) {
  const int selectedType = db_.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('选中', 0)").lastInsertId().toInt();
  db_.Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
  // Two units share the name; lastPiece is the later one.
  const int lastPiece = db_.Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')").lastInsertId().toInt();
  TGoodsImporter importer(selectedType);
  // A cell with blanks around " 1.25 " is read as 1.25. "個" differs from "个" and so gets a unit of
  // its own. An empty unit price is stored as 0, while an empty stock price or minimum stock stays
  // NULL.
  const TImportResult result = Import(importer, {{"商品名称", "单位", "商品分类", "单价", "参考进价", "最低库存"},
                                                 {"螺丝", "箱", "五金新类", 12.5, 3.0, QVariant()},
                                                 {"螺母", "箱", "五金新类", "12,5", QVariant(), 5.0},
                                                 {"垫片", "3' box", "五金新类", QVariant(), " 1.25 ", QVariant()},
                                                 {"钉", "個", QVariant(), QVariant(), QVariant(), QVariant()},
                                                 {"钉2", "个", QVariant(), QVariant(), QVariant(), QVariant()}});
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(result.imported, 5);
  EXPECT_EQ(UnitsNamed("箱"), 1);
  EXPECT_EQ(UnitsNamed("3' box"), 1);
  const int box = db_.Scalar("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = '箱'").toInt();
  const int quoted = db_.Scalar("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = ?", {"3' box"}).toInt();
  const int piece2 = db_.Scalar("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = '個'").toInt();
  // The type made from a cell sits at the top level (parent 0), with SortNum equal to its own ID.
  const QList<QStringList> type = Rows("SELECT GoodsTypeID, ParentGoodsTypeID, SortNum FROM GoodsType WHERE GoodsTypeName = '五金新类'");
  ASSERT_EQ(type.size(), 1);
  const int newType = type[0][0].toInt();
  EXPECT_EQ(type[0][1].toInt(), 0);
  EXPECT_EQ(type[0][2].toInt(), newType);
  EXPECT_TRUE(importer.TypeAdded());
  // An empty type cell keeps the selected type (no nameless type); an empty unit cell finds or
  // makes the unit of the empty name. The unit's last match is taken.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsType WHERE TRIM(IFNULL(GoodsTypeName, '')) = ''").toInt(), 0);
  // Rows with no type cell keep the type the importer was built with.
  const int emptyType = selectedType;
  const auto n = [](int value) { return QString::number(value); };
  EXPECT_EQ(Rows("SELECT GoodsName, GoodsUnitID, GoodsTypeID, UnitPrice, StockPrice, LowerStorage, IsValid FROM GoodsInfo ORDER BY GoodsID"),
            (QList<QStringList>{{"螺丝", n(box), n(newType), "12.5", "3", "NULL", "1"},
                                 {"螺母", n(box), n(newType), "0", "NULL", "5", "1"},
                                 {"垫片", n(quoted), n(newType), "0", "1.25", "NULL", "1"},
                                 {"钉", n(piece2), n(emptyType), "0", "NULL", "NULL", "1"},
                                 {"钉2", n(lastPiece), n(emptyType), "0", "NULL", "NULL", "1"}}));
}

TEST_F(ExcelImportsTest, GoodsTypeCellsFindMakeOrLeaveTheSelectedTypeButNeverMakeANamelessOne) {
  const int selectedType = db_.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('选中', 0)").lastInsertId().toInt();
  db_.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('五金', 0), ('Tools', 0)");
  const qint64 typesBefore = db_.Count("GoodsType");
  struct Case {
    const char* goods;
    QVariant typeCell;
    const char* expectedType;  // the type's name; "" the selected type
  };
  // Cells that are empty or only blanks keep the selected type. "TOOLS" reuses "Tools" because
  // names ignore case. The first "电器" makes a type and the second reuses it.
  const Case cases[] = {
      {"空单元格", QVariant(), ""},
      {"空文本", "", ""},
      {"空格", "   ", ""},
      {"已有分类", "五金", "五金"},
      {"大小写不同", "TOOLS", "Tools"},
      {"新分类", "电器", "电器"},
      {"新分类再用", "电器", "电器"},
  };
  QList<QVariantList> sheet{{"商品名称", "商品分类"}};
  for (const Case& c : cases) sheet.append({QString::fromUtf8(c.goods), c.typeCell});
  TGoodsImporter importer(selectedType);
  const TImportResult result = Import(importer, sheet);
  EXPECT_FALSE(result.failed) << result.message.toStdString();
  EXPECT_EQ(result.imported, int(std::size(cases)));
  EXPECT_TRUE(importer.TypeAdded());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goods);
    const QString typeName = QString::fromUtf8(c.expectedType);
    const int expected = typeName.isEmpty()
                             ? selectedType
                             : db_.Scalar("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ? COLLATE BINARY", {typeName}).toInt();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(db_.Scalar("SELECT GoodsTypeID FROM GoodsInfo WHERE GoodsName = ?", {QString::fromUtf8(c.goods)}).toInt(), expected);
  }
  // One type made (电器), none without a name.
  EXPECT_EQ(db_.Count("GoodsType"), typesBefore + 1);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsType WHERE TRIM(IFNULL(GoodsTypeName, '')) = ''").toInt(), 0);

  // A sheet of blank type cells only adds no type and says so.
  TGoodsImporter blanks(selectedType);
  EXPECT_EQ(Import(blanks, {{"商品名称", "商品分类"}, {"甲", QVariant()}, {"乙", " "}}).imported, 2);
  EXPECT_FALSE(blanks.TypeAdded());
  EXPECT_EQ(db_.Count("GoodsType"), typesBefore + 1);
}

TEST_F(ExcelImportsTest, GoodsWithoutATypeColumnGoUnderTheSelectedTypeEachTimeTheyAreImported) {
  // There is no type column. Two passes of two rows give four goods, all under the selected type,
  // all valid, and no new type.
  const int selectedType = db_.Scalar("SELECT MIN(GoodsTypeID) FROM GoodsType").toInt();
  const qint64 types = db_.Count("GoodsType");
  for (int pass = 0; pass < 2; ++pass) {
    TGoodsImporter importer(selectedType);
    EXPECT_EQ(Import(importer, {{"商品名称", "商品编码"}, {"A", "001"}, {"B", "002"}}).imported, 2);
    EXPECT_FALSE(importer.TypeAdded());
  }
  EXPECT_EQ(db_.Count("GoodsType"), types);
  EXPECT_EQ(Rows("SELECT COUNT(*), MIN(GoodsTypeID), MAX(GoodsTypeID), MIN(IsValid), MAX(IsValid) FROM GoodsInfo"),
            (QList<QStringList>{{"4", QString::number(selectedType), QString::number(selectedType), "1", "1"}}));
}

TEST_F(ExcelImportsTest, AFailingGoodsRowLeavesNothingOfItsOwn) {
  struct Case {
    const char* what;
    QVariant badPrice;
    bool forceDatabaseFailure;
    const char* messageHas;
  };
  // Row 3 fails in two ways. Either its price text is refused by the importer, with a message
  // naming row, column and value, or the trigger aborts its insert and the message carries the
  // trigger's text.
  const Case cases[] = {
      {"text in 参考进价", "abc", false, "导入出错\n第3行C列(参考进价)：“abc”不是有效的数值"},
      {"a database failure", 2.0, true, "导入出错\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture database lives through the loop, so each case first removes what the previous
    // one left.
    db_.Exec("DELETE FROM GoodsInfo");
    db_.Exec("DELETE FROM GoodsUnit WHERE GoodsUnitName IN ('箱', '袋')");
    db_.Exec("DELETE FROM GoodsType WHERE GoodsTypeName IN ('甲类', '乙类')");
    db_.Exec("DROP TRIGGER IF EXISTS FailImport");
    if (c.forceDatabaseFailure)
      db_.Exec("CREATE TRIGGER FailImport BEFORE INSERT ON GoodsInfo WHEN NEW.GoodsName = '坏' BEGIN SELECT RAISE(ABORT, '强制失败'); END");
    TGoodsImporter importer(1);
    const TImportResult result = Import(importer, {{"商品名称", "单位", "参考进价", "商品分类"},
                                                   {"好", "箱", 1.0, "甲类"},
                                                   {"坏", "袋", c.badPrice, "乙类"},
                                                   {"后", "袋", 1.0, "乙类"}});
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.messageHas))) << result.message.toStdString();
    if (c.forceDatabaseFailure) {
      EXPECT_TRUE(result.message.contains(QStringLiteral("强制失败"))) << result.message.toStdString();
    }
    // In both cases row 2 stays with its new unit and type. Row 3's unit and type are rolled back,
    // and row 4 is not imported.
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(Rows("SELECT GoodsName FROM GoodsInfo"), (QList<QStringList>{{"好"}}));
    EXPECT_EQ(UnitsNamed("箱"), 1);
    EXPECT_EQ(UnitsNamed("袋"), 0);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsType WHERE GoodsTypeName = '乙类'").toInt(), 0);
    EXPECT_TRUE(importer.TypeAdded());  // 甲类, made by the committed row
  }
}

TEST_F(ExcelImportsTest, HeadersMatchExactlyAndNamesIgnoreCase) {
  TGoodsImporter importer(0);
  // A header with a leading blank does not propose the field that the exact header does.
  EXPECT_EQ(TImportScheme::ProposeField(TImportScheme(importer).InnerFields(), " 商品名称"), 0);
  EXPECT_EQ(TImportScheme::ProposeField(TImportScheme(importer).InnerFields(), "商品名称"), 1);
  // "Box"/"BOX" and "Tools"/"TOOLS" each make a single unit and type, and both goods share that
  // unit.
  EXPECT_EQ(Import(importer, {{"商品名称", "单位", "商品分类"}, {"a", "Box", "Tools"}, {"b", "BOX", "TOOLS"}}).imported, 2);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = 'box'").toInt(), 1);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsType WHERE GoodsTypeName = 'tools'").toInt(), 1);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(DISTINCT GoodsUnitID) FROM GoodsInfo").toInt(), 1);
}

// A long import commits in chunks: another program sees the first chunk while later rows are still
// being written, and a row refused in the middle of a chunk goes alone, with the unit and type it
// made, while every row before it is stored and nothing after it is written.
TEST_F(ExcelImportsTest, ALongImportCommitsInChunksAndARefusedRowGoesAlone) {
  // Data fills sheet rows 2 to 1201, and row 751 is refused by the trigger below.
  constexpr int rows = 1200;
  constexpr int refusedRow = 751;  // sheet row, in the middle of the second chunk
  QList<QVariantList> sheet{{"商品名称", "单位", "参考进价", "商品分类"}};
  for (int r = 2; r <= rows + 1; ++r) {
    if (r == refusedRow)
      sheet.append({"坏", "拒收单位", 1.0, "拒收分类"});
    else
      sheet.append({QStringLiteral("商品%1").arg(r), "个", double(r), "常规"});
  }
  db_.Exec("CREATE TRIGGER FailImport BEFORE INSERT ON GoodsInfo WHEN NEW.GoodsName = '坏' "
           "BEGIN SELECT RAISE(ABORT, '拒收'); END");
  const QString file = db_.Folder().File(QStringLiteral("long.xlsx"));
  ASSERT_TRUE(WriteSheetFile(file, sheet));
  // A second connection to the same file sees only committed data.
  OtherProgram other(db_.Path());
  TGoodsImporter importer(1);
  TImportScheme scheme(importer);
  ASSERT_TRUE(scheme.ReadHeader(file));
  qint64 seenMidway = -1;
  const TImportResult result = scheme.Import([&](int done, int) {
    // Row 601 is written and its unit still open: only whole chunks before it are visible.
    if (done == 600) seenMidway = other.Scalar("SELECT COUNT(*) FROM GoodsInfo").toLongLong();
  });

  EXPECT_TRUE(result.failed);
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("导入出错\n"))) << result.message.toStdString();
  EXPECT_TRUE(result.message.contains(QStringLiteral("拒收"))) << result.message.toStdString();
  // A midway count from 1 to 599 shows at least one chunk was committed while the chunk in
  // progress was still hidden.
  EXPECT_GE(seenMidway, 1);
  EXPECT_LT(seenMidway, 600);
  // Sheet rows 2 to 750 come before the refused row, which is 749 goods.
  const int before = refusedRow - 2;
  EXPECT_EQ(result.imported, before);
  // Stored for another program too: the rows before the refused one were committed.
  EXPECT_EQ(other.Scalar("SELECT COUNT(*) FROM GoodsInfo").toLongLong(), before);
  // Neither the refused row nor any row after it was written, while the last row before it was.
  EXPECT_EQ(other.Scalar("SELECT COUNT(*) FROM GoodsInfo WHERE GoodsName IN ('坏', '商品751', '商品752')").toInt(), 0);
  EXPECT_EQ(other.Scalar("SELECT COUNT(*) FROM GoodsInfo WHERE GoodsName = '商品750'").toInt(), 1);
  // The refused row's new unit and type are gone. The shared unit "个" was made once.
  EXPECT_EQ(UnitsNamed("拒收单位"), 0);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM GoodsType WHERE GoodsTypeName = '拒收分类'").toInt(), 0);
  EXPECT_EQ(UnitsNamed("个"), 1);
  EXPECT_FALSE(TransactionGuard::Active());
}
