// Statements read through SQLite's own interface give what the Qt driver gives, live as long as
// the connection, and fail with the driver's texts.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"

TEST(DirectQuery, ReadsAndBindsWhatTheQtDriverDoes) {
  TestDatabase db;
  db.Exec("CREATE TABLE Probe (ID INTEGER PRIMARY KEY, R REAL, T TEXT COLLATE NOCASE, B BLOB, N)");
  // Values as stored by old data and hand edits too: numeric texts, texts in number columns.
  db.Exec("INSERT INTO Probe (R, T, B, N) VALUES (NULL, NULL, NULL, NULL), (2.5, '12', x'00ff', 7), "
          "(-3.5, ' 7.5 ', NULL, 2.6), ('12abc', 'abc', NULL, '9'), (1e300, '二号库', NULL, -0.5)");
  QSqlQuery qt = db.Exec("SELECT ID, R, T, B, N, R * 2 FROM Probe ORDER BY ID");
  DirectQuery direct(QStringLiteral("SELECT ID, R, T, B, N, R * 2 FROM Probe ORDER BY ID"));
  ASSERT_EQ(direct.ColumnCount(), 6);
  EXPECT_EQ(direct.ColumnName(5), qt.record().fieldName(5));
  int rows = 0;
  while (qt.next()) {
    ASSERT_TRUE(direct.Next());
    ++rows;
    for (int c = 0; c < 6; ++c) {
      SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(rows).arg(c).toStdString());
      const QVariant expected = qt.value(c);
      EXPECT_EQ(direct.Value(c).typeId(), expected.typeId());
      EXPECT_EQ(direct.Value(c), expected);
      EXPECT_EQ(direct.IsNull(c), expected.isNull());
      EXPECT_EQ(direct.Int(c), expected.toLongLong());
      EXPECT_EQ(direct.Double(c), expected.toDouble());
      EXPECT_EQ(direct.OptionalInt(c), expected.isNull() ? std::nullopt : std::optional(expected.toLongLong()));
      EXPECT_EQ(direct.OptionalDouble(c), expected.isNull() ? std::nullopt : std::optional(expected.toDouble()));
      EXPECT_EQ(direct.Text(c), expected.toString());
    }
  }
  EXPECT_FALSE(direct.Next());
  EXPECT_EQ(rows, 5);

  // Bound values are stored as the driver stores them.
  const QVariantList values{QVariant(QMetaType::fromType<QString>()), QString(), QStringLiteral("一号库"), 3, true,
                            qint64(1) << 40, 0.1, QByteArray("\x01\x02", 2), DateToDb(QDate(2024, 3, 5)), QVariant()};
  db.Exec("CREATE TABLE Bound (Way TEXT, Pos INTEGER, V)");
  QSqlQuery insert = PrepareQuery(QStringLiteral("INSERT INTO Bound VALUES ('qt', ?, ?)"));
  DirectQuery directInsert(QStringLiteral("INSERT INTO Bound VALUES ('direct', ?, ?)"));
  TransactionGuard guard;
  for (int i = 0; i < values.size(); ++i) {
    insert.bindValue(0, i);
    insert.bindValue(1, values[i]);
    ExecQuery(insert);
    directInsert.Bind(0, i).Bind(1, values[i]).Exec();
  }
  EXPECT_EQ(directInsert.Changes(), 1);
  guard.CommitOrThrow();
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Bound Q JOIN Bound D ON Q.Pos = D.Pos AND Q.Way = 'qt' AND D.Way = 'direct' "
                      "AND typeof(Q.V) = typeof(D.V) AND quote(Q.V) = quote(D.V)")
                .toInt(),
            values.size());
}

TEST(DirectQuery, CachedStatementsLiveAsLongAsTheConnection) {
  TestDatabase db;
  db.Exec("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('1', '一号库')");
  const QString sql = QStringLiteral("SELECT StorageName FROM StorageInfo WHERE StorageCode = ?");
  DirectQuery& first = DirectQuery::Cached(sql);
  EXPECT_EQ(&DirectQuery::Cached(sql), &first);
  ASSERT_TRUE(first.Bind(0, QStringLiteral("1")).Next());
  EXPECT_EQ(first.Text(0), QStringLiteral("一号库"));
  // Left in the middle of a read: a close still finalises it and succeeds.
  db.Module()->Disconnect();
  EXPECT_FALSE(db.Db().lastError().isValid()) << db.Db().lastError().text().toStdString();
  EXPECT_THROW(DirectQuery::Cached(sql), DbError);

  ASSERT_TRUE(db.Module()->Connect());
  DirectQuery& again = DirectQuery::Cached(sql);
  ASSERT_TRUE(again.Bind(0, QStringLiteral("1")).Next());
  EXPECT_EQ(again.Text(0), QStringLiteral("一号库"));
  again.Reset();
  // Nothing holds the file: another program may take it whole.
  OtherProgram other(db.Path());
  EXPECT_EQ(other.Exec("BEGIN EXCLUSIVE"), QString());
  EXPECT_EQ(other.Exec("ROLLBACK"), QString());
}

TEST(DirectQuery, FailuresReadAsTheDriverGivesThem) {
  BusyTimeoutScope shortWaits(50);
  TestDatabase db;
  // The statements' own failures, outside any action: the busy one needs a statement that takes
  // the write lock itself, which a guard would have taken before.
  struct Unchecked {
    WriteOutsideTransactionHandler previous = SetWriteOutsideTransactionHandler({});
    ~Unchecked() { SetWriteOutsideTransactionHandler(previous); }
  } unchecked;
  db.Exec("CREATE TABLE Unique1 (K INTEGER PRIMARY KEY)");
  db.Exec("INSERT INTO Unique1 VALUES (1)");
  QString qtText;
  int qtCode = 0;
  try {
    ExecSql(QStringLiteral("INSERT INTO Unique1 VALUES (1)"));
  } catch (const DbError& e) {
    qtText = e.Message();
    qtCode = e.Code();
  }
  ASSERT_FALSE(qtText.isEmpty());
  DirectQuery duplicate(QStringLiteral("INSERT INTO Unique1 VALUES (1)"));
  try {
    duplicate.Exec();
    ADD_FAILURE() << "no failure";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Message(), qtText);
    EXPECT_EQ(e.Code(), qtCode);
  }

  // Another program saving: the busy text and code, and the statement can run again later.
  OtherProgram other(db.Path());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), QString());
  DirectQuery write(QStringLiteral("INSERT INTO Unique1 VALUES (2)"));
  try {
    write.Exec();
    ADD_FAILURE() << "no failure";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(DbBusyMessage));
    EXPECT_EQ(e.Code(), SqliteBusy);
  }
  ASSERT_EQ(other.Exec("ROLLBACK"), QString());
  write.Exec();
  EXPECT_EQ(db.Count("Unique1"), 2);
}
