#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "core/controls/ExcelExport.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/base/Common.h"
#include "platform/XlsxWriter.h"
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

// Records read straight from a statement give the workbook a list model over the same statement
// gives, whatever SQLite holds in a cell: every kind of value in a text column and in a number
// column, texts the round trip through the program's strings would change, and the row number.
TEST(ExcelExport, AStatementsRecordsGiveTheWorkbookItsModelGives) {
  const Decimals decimals(2, 3, 2);
  GridTestDatabase db(0);
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE TABLE Cells (ID INTEGER PRIMARY KEY, GoodCode, Amount)"));
  const QString longText(40000, QChar(0x4E00));
  const struct {
    const char* code;    // SQL of the text column's value
    const char* amount;  // SQL of the number column's value
  } rows[] = {
      {"'00017'", "3"},                        // text as typed; an integer
      {"42", "2.5"},                           // an integer in a text column; a real
      {"1.25", "' 12.5 '"},                    // a real in a text column; a text that reads as a number
      {"NULL", "'abc'"},                       // empty; a text that is no number
      {"''", "NULL"},                          // an empty text; empty
      {"CAST(X'41C328' AS TEXT)", "X'0102'"},  // malformed UTF-8; a blob
      {"CAST(X'EFBBBF41' AS TEXT)", "-0.0"},   // a byte order mark in front
      {"'钢笔 M1 ''特'''", "1e300"},           // quotes and CJK text
      {"?", "''"},                             // longer than a cell keeps
  };
  int id = 0;
  for (const auto& row : rows) {
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Cells VALUES (%1, %2, %3)").arg(++id).arg(row.code, row.amount)));
    if (QString(row.code) == "?") q.addBindValue(longText);
    ASSERT_TRUE(q.exec()) << id;
  }
  const QString sql = "SELECT GoodCode, Amount, GoodCode AS Spec FROM Cells ORDER BY ID DESC";
  const QList<ExcelExportField> fields = {{"Amount", "数量"}, {"RecId", "序号"}, {"GoodCode", "编码"}, {"Spec", "规格"}};

  TempFolder folder;
  for (const bool allText : {false, true}) {
    SCOPED_TRACE(allText ? "every cell a text" : "cells by field name");
    SqlGridModel model;
    model.SetRowNumberField("RecId");
    ASSERT_TRUE(model.SetQuery(sql, {}, db.ConnectionName()));
    QString error;
    ASSERT_EQ(WriteExcelExport(folder.File("model.xlsx"), fields, model, {}, &error, allText), ExcelExportResult::Written)
        << error.toStdString();
    ExcelExportStatement statement;
    statement.records = {sql, {}};
    statement.rowNumberField = "RecId";
    statement.connection = db.ConnectionName();
    int done = 0;
    ExcelExportProgress progress;
    progress.recordDone = [&](int n) { done = n; };
    ASSERT_EQ(WriteExcelExport(folder.File("statement.xlsx"), fields, statement, progress, &error, allText),
              ExcelExportResult::Written)
        << error.toStdString();
    EXPECT_EQ(done, id);

    const XlsxReadBack expected = ReadXlsxBack(folder.File("model.xlsx"));
    const XlsxReadBack written = ReadXlsxBack(folder.File("statement.xlsx"));
    ASSERT_TRUE(expected.ok && written.ok) << expected.error.toStdString() << written.error.toStdString();
    ASSERT_EQ(written.rows.size(), id + 1);
    ASSERT_EQ(written.rows.size(), expected.rows.size());
    for (int r = 0; r < expected.rows.size(); ++r) {
      ASSERT_EQ(written.rows[r].size(), expected.rows[r].size()) << r;
      for (int c = 0; c < expected.rows[r].size(); ++c) {
        SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(c).toStdString());
        EXPECT_EQ(written.rows[r][c].value, expected.rows[r][c].value)
            << written.Text(r, c).left(20).toStdString() << " / " << expected.Text(r, c).left(20).toStdString();
        EXPECT_EQ(written.rows[r][c].numberFormat, expected.rows[r][c].numberFormat);
        EXPECT_EQ(written.rows[r][c].fontName, expected.rows[r][c].fontName);
      }
    }
    EXPECT_EQ(written.columnWidths, expected.columnWidths);
  }
  // The text a cell keeps is cut at its limit.
  const XlsxReadBack book = ReadXlsxBack(folder.File("statement.xlsx"));
  EXPECT_EQ(book.Text(1, 2).size(), XlsxWriter::MaxCellText);
  EXPECT_EQ(book.Text(id, 2), "00017");
}

// A statement the database refuses starts nothing and says why; a field it lacks likewise.
TEST(ExcelExport, AStatementThatCannotRunStartsNothing) {
  GridTestDatabase db(1);
  TempFolder folder;
  const struct {
    const char* sql;
    const char* field;
  } cases[] = {{"SELECT NoSuchColumn FROM NoSuchTable", "GoodsName"}, {"SELECT 1 AS GoodsName", "Amount"}};
  for (const auto& c : cases) {
    ExcelExportStatement statement;
    statement.records = {c.sql, {}};
    statement.connection = db.ConnectionName();
    QString error;
    EXPECT_EQ(WriteExcelExport(folder.File("x.xlsx"), {{c.field, "?"}}, statement, {}, &error),
              ExcelExportResult::NotStarted)
        << c.sql;
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_TRUE(Entries(folder.Path()).isEmpty());
}
