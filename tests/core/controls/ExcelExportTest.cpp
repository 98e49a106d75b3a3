#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "core/controls/ExcelExport.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/base/Common.h"
#include "support/core/GridTestData.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"

namespace {

// Decimal settings for one test, restored afterwards.
class Decimals {
 public:
  Decimals(int amount, int price, int money) : amount_(AmountLength), price_(PriceLength), money_(MoneyLength) {
    AmountLength = amount;
    PriceLength = price;
    MoneyLength = money;
  }
  ~Decimals() {
    AmountLength = amount_;
    PriceLength = price_;
    MoneyLength = money_;
  }

 private:
  int amount_, price_, money_;
};

// Bill lines with a code, a date, a price, an amount, a money total, a balance and an empty remark.
class BillLines {
 public:
  explicit BillLines(int rows) : db_(0) {
    QSqlQuery q(db_.Db());
    EXPECT_TRUE(q.exec("CREATE TABLE Lines (LineID INTEGER PRIMARY KEY, GoodCode TEXT, GoodsName TEXT, BillDate TEXT, "
                       "UnitPrice REAL, Amount REAL, TotalPrice REAL, Balance REAL, Remark TEXT)"));
    db_.Db().transaction();
    q.prepare("INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)");
    for (int i = 1; i <= rows; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
      q.addBindValue(QStringLiteral("商品%1").arg(i));
      q.addBindValue(QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
      q.addBindValue(12.345 + i);
      q.addBindValue(3.0 * i);
      q.addBindValue((12.345 + i) * 3.0 * i);
      q.addBindValue(1234.5 - i);
      EXPECT_TRUE(q.exec());
    }
    db_.Db().commit();
  }
  QString Connection() const { return db_.ConnectionName(); }

 private:
  GridTestDatabase db_;
};

const QList<ExcelExportField> AllLineFields = {
    {"RecID", "序号"},       {"GoodCode", "商品编码"}, {"BillDate", "日期"},   {"UnitPrice", "单价"},
    {"Amount", "数量"},      {"TotalPrice", "金额"},   {"Balance", "余额"},   {"Remark", "备注"}};

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(ExcelExportFormat, FieldNamesChooseTheCellFormat) {
  const Decimals decimals(0, 3, 2);
  const struct {
    const char* field;
    const char* format;
  } cases[] = {
      {"Balance", "@"},                  // before the money words
      {"InitBalanceMoney", "@"},
      {"ShouldPay", "#,##0.00;-#,##0.00"},
      {"TotalPrice", "#,##0.00;-#,##0.00"},  // money, not price
      {"IncomeScore", "#,##0.00;-#,##0.00"},
      {"UnitPrice", "#,##0.000;-#,##0.000"},
      {"SubUnitAmount", "#,##0;-#,##0"},
      {"LowerStorage", "#,##0;-#,##0"},
      {"GoodsName", "@"},
      {"TotalMoney", "@"},                // no keyword of the export
      {"RecID", "@"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExcelExportNumberFormat(QString::fromUtf8(c.field)), c.format) << c.field;
}

TEST(ExcelExportFormat, WorkbooksAreAlwaysXlsx) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"/data/商品信息.xls", "/data/商品信息.xlsx"}, {"/data/a.XLS", "/data/a.xlsx"},
      {"/data/a.xlsx", "/data/a.xlsx"},           {"/data/a.XLSX", "/data/a.XLSX"},
      {"/data/a", "/data/a.xlsx"},                {"/data/a.txt", "/data/a.txt.xlsx"},
      {"  /data/a.xls ", "/data/a.xlsx"},         {"list.xls", "/home/docs/list.xlsx"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExcelExportFileName(QString::fromUtf8(c.typed), "/home/docs"), QString::fromUtf8(c.written)) << c.typed;
}

TEST(ExcelExport, WritesHeaderAndEveryRecordWithTypesAndFormatsByFieldName) {
  const Decimals decimals(0, 3, 2);
  BillLines lines(300);  // more than one chunk of the lazy model
  SqlGridModel model;
  model.SetRowNumberField("RecID");
  ASSERT_TRUE(model.SetQuery("SELECT * FROM Lines", {}, lines.Connection()));
  const int loadedBefore = model.rowCount();
  ASSERT_LT(loadedBefore, 300);

  TempFolder folder;
  int started = 0;
  QList<int> done;
  ExcelExportProgress progress;
  progress.started = [&] {
    EXPECT_TRUE(done.isEmpty());
    ++started;
  };
  progress.recordDone = [&](int n) { done.append(n); };
  QString error;
  ASSERT_EQ(WriteExcelExport(folder.File("lines.xlsx"), AllLineFields, model, progress, &error),
            ExcelExportResult::Written)
      << error.toStdString();
  EXPECT_EQ(started, 1);
  ASSERT_EQ(done.size(), 300);
  EXPECT_EQ(done.last(), 300);

  const XlsxReadBack book = ReadXlsxBack(folder.File("lines.xlsx"));
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 301);
  for (int c = 0; c < AllLineFields.size(); ++c) {
    const XlsxCellReadBack& head = book.rows[0][c];
    EXPECT_EQ(head.value.toString(), AllLineFields[c].caption);
    EXPECT_EQ(head.horizontal, "center");
    EXPECT_EQ(head.fontName, "宋体");
    EXPECT_EQ(head.fontSize, 10);
  }
  for (const QString letter : {"A", "E", "H"}) EXPECT_NEAR(book.columnWidths.value(letter), 12.0, 1.0) << letter.toStdString();

  // Row of record 1: text columns hold texts as typed, the others numbers in their format; the
  // row number is a number.
  const QList<XlsxCellReadBack>& first = book.rows[1];
  const struct {
    QVariant value;
    const char* format;
  } expected[] = {
      {1.0, "0"},
      {QString("00001"), "@"},  // the leading zeros stay
      {QString("2024-03-02"), "@"},
      {13.345, "#,##0.000;-#,##0.000"},
      {3.0, "#,##0;-#,##0"},
      {13.345 * 3.0, "#,##0.00;-#,##0.00"},
      {QString("1233.5"), "@"},
      {QVariant(), "@"},  // an empty value: a cell in the column's format without a value
  };
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(AllLineFields[c].fieldName.toStdString());
    EXPECT_EQ(first[c].numberFormat, expected[c].format);
    EXPECT_EQ(first[c].fontName, "宋体");
    if (expected[c].value.typeId() == QMetaType::Double) {
      ASSERT_EQ(first[c].value.typeId(), QMetaType::Double);
      EXPECT_NEAR(first[c].value.toDouble(), expected[c].value.toDouble(), 1e-9);
    } else {
      EXPECT_EQ(first[c].value, expected[c].value);
    }
  }
  EXPECT_EQ(book.rows[300][0].value, QVariant(300.0));
  EXPECT_EQ(book.Text(300, 1), "00300");
  EXPECT_NEAR(book.rows[300][5].value.toDouble(), (12.345 + 300) * 900.0, 1e-6);

  // The model's records and order stay; it only loaded the rest of them.
  EXPECT_EQ(model.rowCount(), 300);
  EXPECT_TRUE(model.SortKeys().isEmpty());
  EXPECT_EQ(model.Value(0, "GoodCode").toString(), "00001");
}

TEST(ExcelExport, TheFieldsGivenArePackedLeftInTheirOrder) {
  MemoryGridModel model({"GoodsName", "GoodCode", "Spec", "Model", "SalePrice"});
  model.AppendRecord({"钢笔", "0001", "10cm", "M1", 12.5});
  TempFolder folder;
  QString error;
  ASSERT_EQ(WriteExcelExport(folder.File("x.xlsx"), {{"SalePrice", "售价"}, {"Spec", "规格"}}, model, {}, &error),
            ExcelExportResult::Written);
  const XlsxReadBack book = ReadXlsxBack(folder.File("x.xlsx"));
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 2);
  ASSERT_EQ(book.rows[0].size(), 2);
  EXPECT_EQ(book.Text(0, 0), "售价");
  EXPECT_EQ(book.Text(0, 1), "规格");
  EXPECT_EQ(book.rows[1][0].value, QVariant(12.5));
  EXPECT_EQ(book.Text(1, 1), "10cm");
}

TEST(ExcelExport, AnEmptyListGivesTheHeaderRowOnly) {
  MemoryGridModel model({"GoodsName", "Amount"});
  TempFolder folder;
  QString error;
  ASSERT_EQ(WriteExcelExport(folder.File("empty.xlsx"), {{"GoodsName", "商品名称"}, {"Amount", "数量"}}, model, {}, &error),
            ExcelExportResult::Written);
  const XlsxReadBack book = ReadXlsxBack(folder.File("empty.xlsx"));
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 1);
  EXPECT_EQ(book.Text(0, 1), "数量");
}

TEST(ExcelExport, AFailureLeavesNoFileAndSaysWhy) {
  MemoryGridModel model({"GoodsName", "Amount"});
  model.AppendRecord({"钢笔", 3});
  TempFolder folder;
  const QString existing = folder.File("old.xlsx");
  {
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  const struct {
    QString file;
    QList<ExcelExportField> fields;
    ExcelExportResult result;
  } cases[] = {
      // A folder that does not exist: the save fails.
      {folder.File("missing/x.xlsx"), {{"GoodsName", "商品名称"}}, ExcelExportResult::Failed},
      // A field the list lacks: nothing is started, the old file stays.
      {existing, {{"GoodsName", "商品名称"}, {"NoSuchField", "?"}}, ExcelExportResult::NotStarted},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_EQ(WriteExcelExport(c.file, c.fields, model, {}, &error), c.result) << c.file.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(Entries(folder.Path()), QStringList{"old.xlsx"});
  QFile old(existing);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
}
