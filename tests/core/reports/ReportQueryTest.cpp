// A report's rows are read straight into its table: every value as the Qt driver gives it, over
// more rows than one block of the table holds, with texts that repeat from row to row.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Storage.h"
#include "core/reports/ReportQuery.h"
#include "support/core/TestDatabase.h"

TEST(ReportQuery, ReadsEveryValueAsTheDriverDoes) {
  TestDatabase db;
  db.Exec("CREATE TABLE Probe (ID INTEGER PRIMARY KEY, Name TEXT, Code, Price REAL, Remark)");
  // Names repeat in runs (as a bill's lines repeat its customer), a column changes its kind from
  // row to row (a number, then the same figures as a text), empty texts and nulls.
  db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
          "INSERT INTO Probe SELECT i, '客户' || (i / 7), CASE i % 3 WHEN 0 THEN 12 WHEN 1 THEN '12' ELSE '012' END, "
          "CASE WHEN i % 5 = 0 THEN NULL ELSE i * 0.25 END, CASE WHEN i % 4 = 0 THEN '' WHEN i % 4 = 1 THEN NULL "
          "ELSE 'x' END FROM n");
  ReportQuery query(QStringLiteral("SELECT Name, Code, Price, Remark, ID FROM Probe WHERE ID > ?"));
  query.Add(QStringLiteral(" ORDER BY ID"), {0});
  const ReportTable table = RunReportQuery(query, {QStringLiteral("TotalPrice")});

  EXPECT_EQ(table.fields, QStringList({"Name", "Code", "Price", "Remark", "ID", "TotalPrice"}));
  ASSERT_EQ(table.RowCount(), 700);
  QSqlQuery qt = db.Exec(query.Sql(), query.Values());
  const QList<QVariantList> lists = table.records;
  ASSERT_EQ(lists.size(), 700);
  for (int row = 0; qt.next(); ++row) {
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(c).toStdString());
      const QVariant expected = qt.value(c);
      EXPECT_EQ(table.At(row, c).typeId(), expected.typeId());
      EXPECT_EQ(table.At(row, c), expected);
      EXPECT_EQ(table.At(row, c).isNull(), expected.isNull());
      EXPECT_EQ(lists[row][c], expected);
    }
    EXPECT_FALSE(table.At(row, 5).isValid());
    EXPECT_EQ(table.Value(row, QStringLiteral("price")), qt.value(2));
  }
  EXPECT_FALSE(table.Value(700, QStringLiteral("Name")).isValid());
  EXPECT_FALSE(table.Value(0, QStringLiteral("NoSuchField")).isValid());
}

TEST(ReportQuery, ATableBuiltInCodeTakesItsRecordsWidth) {
  ReportTable table;
  table.fields = QStringList{QStringLiteral("TypeName"), QStringLiteral("Money")};
  for (int i = 0; i < 300; ++i) table.records.append({QStringLiteral("类%1").arg(i), i * 1.5});
  table.records.append({QStringLiteral("短")});
  ASSERT_EQ(table.RowCount(), 301);
  EXPECT_EQ(table.records.Width(), 2);
  EXPECT_EQ(table.Value(299, QStringLiteral("Money")).toDouble(), 448.5);
  EXPECT_EQ(table.Value(300, QStringLiteral("TypeName")).toString(), "短");
  EXPECT_FALSE(table.Value(300, QStringLiteral("Money")).isValid());
}

TEST(ReportQuery, ATableKeepsEveryValueAsGiven) {
  // Numbers and the driver's null text are kept in place, anything else as the value given.
  const QList<QVariant> values{QVariant(), QVariant(QMetaType::fromType<QString>()), QVariant(QString()),
                               QVariant(QStringLiteral("")), QVariant(QStringLiteral("文字")),
                               QVariant(QStringLiteral("12.5")), QVariant(qlonglong(-7)), QVariant(2.75),
                               QVariant(3), QVariant(QDate(2024, 6, 1)), QVariant(QByteArray("\x01\x02", 2)),
                               QVariant(true)};
  ReportTable table;
  table.records.SetWidth(2);
  for (const QVariant& value : values) {
    const int row = table.records.AppendEmpty();
    table.Set(row, 0, QStringLiteral("before"));
    table.Set(row, 0, value);  // a value written over another
    table.Set(row, 1, value);
  }
  for (int row = 0; row < values.size(); ++row) {
    SCOPED_TRACE(row);
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(table.At(row, c).typeId(), values[row].typeId());
      EXPECT_EQ(table.At(row, c), values[row]);
      EXPECT_EQ(table.At(row, c).isNull(), values[row].isNull());
      EXPECT_EQ(table.Number(row, c), ReportNumber(values[row]));
    }
  }
  table.SetNumber(0, 1, 4.5);
  table.SetNumber(1, 1, std::nullopt);
  EXPECT_EQ(table.At(0, 1), QVariant(4.5));
  EXPECT_FALSE(table.At(1, 1).isValid());
}

TEST(ReportQuery, ALargeReportReadsBackWholeAfterAMove) {
  // Several megabytes of texts, long and short, repeated and not: the table's memory grows in
  // chunks and the values stay where they were put when the table is moved.
  TestDatabase db;
  db.Exec("CREATE TABLE Probe (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT)");
  db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
          "INSERT INTO Probe SELECT i, '名' || (i / 3), CASE WHEN i % 1000 = 0 THEN printf('%.*c', 100000, 'x') "
          "ELSE printf('%.*c', i % 200, 'y') || i END FROM n");
  ReportQuery query(QStringLiteral("SELECT ID, Name, Note FROM Probe ORDER BY ID"));
  ReportTable read = RunReportQuery(query);
  const ReportTable table = std::move(read);
  EXPECT_EQ(read.RowCount(), 0);
  ASSERT_EQ(table.RowCount(), 30000);
  QSqlQuery qt = db.Exec(query.Sql());
  for (int row = 0; qt.next(); ++row) {
    for (int c = 0; c < 3; ++c) {
      if (table.At(row, c) != qt.value(c)) FAIL() << "row " << row << " column " << c;
    }
  }
}
