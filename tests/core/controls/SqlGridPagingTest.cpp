// How a list model reads a long statement: each chunk resumes after the last record loaded, in
// any order the grid gives (empty values, ties, repeated rows, case), and costs what the first
// chunk costs however far down it is (a statement ordered by its key is read in steps of the key
// whatever the plan); a summary runs once into a table that keeps the statement's comparisons; an
// export visits every record keeping only a bounded number; the footer's count and sums are read
// in the background, on a connection of their own.

#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "support/core/GridTestData.h"
#include "support/core/StatementLog.h"

namespace {

// Rows of T: a text of a few values in mixed case (some empty), a number with empties and many
// repeats, a unique-ish real, and every tenth row twice over.
void FillPagingTable(const GridTestDatabase& db, int rows) {
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE TABLE T (id INTEGER PRIMARY KEY, a TEXT COLLATE NOCASE, b INTEGER, c REAL, tag TEXT)"));
  ASSERT_TRUE(q.exec("CREATE TABLE Dup (a TEXT COLLATE NOCASE, b INTEGER)"));
  db.Db().transaction();
  q.prepare("INSERT INTO T (id, a, b, c, tag) VALUES (?, ?, ?, ?, ?)");
  const char* texts[] = {"apple", "Apple", "BANANA", "banana", "cherry"};
  for (int i = 1; i <= rows; ++i) {
    q.addBindValue(i);
    q.addBindValue(i % 7 == 0 ? QVariant() : QVariant(QString::fromLatin1(texts[i % 5])));
    q.addBindValue(i % 11 == 0 ? QVariant() : QVariant(i % 4));
    q.addBindValue((i * 37) % 101 + 0.5);
    q.addBindValue(QStringLiteral("t%1").arg(i % 3));
    ASSERT_TRUE(q.exec());
  }
  db.Db().commit();
  ASSERT_TRUE(q.exec("INSERT INTO Dup SELECT a, b FROM T WHERE id % 10 = 0"));
  ASSERT_TRUE(q.exec("INSERT INTO Dup SELECT a, b FROM T WHERE id % 10 = 0"));
}

// Every record of the model, read chunk by chunk as a view scrolls, as "value|value|..." lines.
QStringList ScrollToTheEnd(SqlGridModel& model) {
  for (int steps = 0; model.canFetchMore({}) && steps < 1000; ++steps) model.fetchMore({});
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList values;
    for (const QString& field : model.FieldNames())
      if (field != "RecID") values << (model.Value(r, field).isNull() ? "-" : model.Value(r, field).toString());
    rows << values.join('|');
  }
  return rows;
}

QStringList AllAtOnce(const GridTestDatabase& db, const QString& sql) {
  QSqlQuery q(db.Db());
  EXPECT_TRUE(q.exec(sql));
  QStringList rows;
  while (q.next()) {
    QStringList values;
    for (int c = 0; c < q.record().count(); ++c) values << (q.value(c).isNull() ? "-" : q.value(c).toString());
    rows << values.join('|');
  }
  return rows;
}

}  // namespace

TEST(SqlGridPaging, EveryOrderReadsEveryRecordOnceInTheOrderOfOneStatement) {
  GridTestDatabase db(0);
  FillPagingTable(db, 3000);
  struct Case {
    QList<GridSortKey> keys;  // on SELECT a, b, c, tag FROM T
    const char* orderBy;      // the same order in one statement
  };
  const Case cases[] = {
      {{{0, Qt::AscendingOrder}}, "a, b, c, tag"},
      {{{0, Qt::DescendingOrder}}, "a DESC, b, c, tag"},
      {{{1, Qt::DescendingOrder}}, "b DESC, a, c, tag"},
      {{{1, Qt::AscendingOrder}, {0, Qt::DescendingOrder}}, "b, a DESC, c, tag"},
      {{{3, Qt::AscendingOrder}, {1, Qt::DescendingOrder}}, "tag, b DESC, a, c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderBy);
    SqlGridModel model;
    ASSERT_TRUE(model.SetQuery("SELECT a, b, c, tag FROM T", {}, db.ConnectionName()));
    model.SetSortKeys(c.keys);
    EXPECT_EQ(ScrollToTheEnd(model), AllAtOnce(db, QString("SELECT a, b, c, tag FROM T ORDER BY ") + c.orderBy));
  }

  // Records repeated whole (a chunk may end inside a run of them) are all listed, in both
  // directions.
  for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
    SqlGridModel model;
    ASSERT_TRUE(model.SetQuery("SELECT a, b FROM Dup", {}, db.ConnectionName()));
    model.SetSortKeys({{1, order}});
    EXPECT_EQ(ScrollToTheEnd(model),
              AllAtOnce(db, order == Qt::AscendingOrder ? "SELECT a, b FROM Dup ORDER BY b, a" : "SELECT a, b FROM Dup ORDER BY b DESC, a"));
  }
}

TEST(SqlGridPaging, AListWithAKeyIsReadInKeyOrderWhereTheDatabaseReadsItSo) {
  GridTestDatabase db(0);
  FillPagingTable(db, 2000);
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE TABLE Line (tid INTEGER, x INTEGER)"));
  ASSERT_TRUE(q.exec("CREATE INDEX IX_Line_tid ON Line (tid)"));
  ASSERT_TRUE(q.exec("INSERT INTO Line SELECT id, 1 FROM T UNION ALL SELECT id, 2 FROM T UNION ALL SELECT id, 2 FROM T"));

  // One record per key, and three per key (a key repeated across a chunk's end; CROSS JOIN keeps
  // T the outer table, so the database reads it in key order).
  const char* const statements[] = {"SELECT id, a, b FROM T", "SELECT T.id, T.a, Line.x FROM T CROSS JOIN Line ON Line.tid = T.id"};
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    SqlGridModel model;
    model.SetKeyField("id");
    ASSERT_TRUE(model.SetQuery(sql, {}, db.ConnectionName()));
    EXPECT_EQ(ScrollToTheEnd(model), AllAtOnce(db, QString("SELECT * FROM (") + sql + ") ORDER BY 1, 2, 3"));
  }

  // A statement whose own order is another stays in that order.
  SqlGridModel newestFirst;
  newestFirst.SetKeyField("id");
  ASSERT_TRUE(newestFirst.SetQuery("SELECT id, a FROM T ORDER BY id DESC", {}, db.ConnectionName()));
  EXPECT_EQ(newestFirst.Value(0, "id").toInt(), 2000);
  EXPECT_EQ(ScrollToTheEnd(newestFirst), AllAtOnce(db, "SELECT id, a FROM T ORDER BY id DESC"));
}

// SQLite's own count of each chunk's steps: the last of 40 chunks steps about as often as the
// first, in the key's order and in an order the grid gives.
TEST(SqlGridPaging, AChunkFarDownCostsWhatTheFirstCosts) {
  GridTestDatabase db(0);
  FillPagingTable(db, 40 * SqlGridModel::ChunkSize);
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted by c descending" : "key order");
    SqlGridModel model;
    model.SetKeyField("id");
    ASSERT_TRUE(model.SetQuery("SELECT id, a, b, c FROM T", {}, db.ConnectionName()));
    if (sorted) model.SetSortKeys({{0, Qt::DescendingOrder}});
    StatementLog log(db.ConnectionName());
    model.fetchMore({});
    const qint64 early = log.Statements().back().vmSteps;
    while (model.rowCount() < 39 * SqlGridModel::ChunkSize) model.fetchMore({});
    log.Statements();
    model.fetchMore({});
    const qint64 late = log.Statements().back().vmSteps;
    EXPECT_LT(late, 2 * early + 1000) << early << " " << late;
    EXPECT_EQ(model.Value(model.rowCount() - 1, "id").toInt(), sorted ? 1 : 40 * SqlGridModel::ChunkSize);
  }
}

// Lines of T, three per record (one then two of each id), and an index from the line to T.
void FillLines(const GridTestDatabase& db) {
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE TABLE Line (tid INTEGER, x INTEGER)"));
  ASSERT_TRUE(q.exec("CREATE INDEX IX_Line_tid ON Line (tid)"));
  ASSERT_TRUE(q.exec("INSERT INTO Line SELECT id, 1 FROM T UNION ALL SELECT id, 2 FROM T UNION ALL SELECT id, 2 FROM T"));
}

// Runs the event loop until the condition holds, for at most `ms` milliseconds.
bool PumpUntil(const std::function<bool()>& condition, qint64 ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents();
  return condition();
}

// A statement that orders by its key is read in steps of the key however the database plans it:
// here the lines come first (after ANALYZE the filter on them is the cheap start) and every
// chunk resumes at a key, never by position.
TEST(SqlGridPaging, AStatementOrderedByItsKeyIsReadInStepsOfTheKeyWhateverThePlan) {
  GridTestDatabase db(0);
  FillPagingTable(db, 40 * SqlGridModel::ChunkSize);
  FillLines(db);
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE INDEX IX_Line_x ON Line (x)"));
  ASSERT_TRUE(q.exec("ANALYZE"));
  const QString sql = "SELECT T.id, T.a, Line.x FROM Line JOIN T ON T.id = Line.tid WHERE Line.x = 1 ORDER BY T.id";
  SqlGridModel model;
  model.SetKeyField("id");
  StatementLog log(db.ConnectionName());
  ASSERT_TRUE(model.SetQuery(sql, {}, db.ConnectionName()));
  model.fetchMore({});
  const qint64 early = log.Statements().back().vmSteps;
  EXPECT_EQ(ScrollToTheEnd(model), AllAtOnce(db, sql));
  for (const LoggedStatement& statement : log.Statements()) EXPECT_FALSE(statement.sql.contains("OFFSET")) << statement.sql.toStdString();
  model.Requery();
  while (model.rowCount() < 39 * SqlGridModel::ChunkSize) model.fetchMore({});
  model.fetchMore({});
  EXPECT_LT(log.Statements().back().vmSteps, 2 * early + 1000);
}

// A statement ordered by columns of its select list that end in its key (a journal by date, then
// entry) is read on from the last record's values in them, never by position, in its own order;
// one whose order the list cannot read so keeps its order, read by position.
TEST(SqlGridPaging, AStatementOrderedByItsColumnsEndingInItsKeyIsReadOnFromItsLastRecord) {
  GridTestDatabase db(0);
  FillPagingTable(db, 40 * SqlGridModel::ChunkSize);
  FillLines(db);
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE INDEX IX_T_b ON T (b)"));
  ASSERT_TRUE(q.exec("CREATE INDEX IX_T_a ON T (a)"));
  struct Case {
    const char* sql;
    const char* order;  // the same records in one statement (ties of a key by the other columns)
    bool byPosition;
  };
  const Case cases[] = {
      // Empty values, case-blind texts, a name of the column's own.
      {"SELECT T.id, T.a AS Name, T.c FROM T ORDER BY T.a, T.id", "SELECT T.id, T.a AS Name, T.c FROM T ORDER BY T.a, T.id", false},
      {"SELECT T.id, T.b, T.a FROM T WHERE T.c > 10 ORDER BY T.b DESC, T.id", "SELECT T.id, T.b, T.a FROM T WHERE T.c > 10 ORDER BY T.b DESC, T.id", false},
      // A key repeated across a chunk's end.
      {"SELECT T.id, T.b, Line.x FROM T JOIN Line ON Line.tid = T.id ORDER BY T.b, T.id",
       "SELECT T.id, T.b, Line.x FROM T JOIN Line ON Line.tid = T.id ORDER BY T.b, T.id, Line.x", false},
      // Orders the list cannot read so: a column not listed, not ending in the key, a compound.
      {"SELECT T.id, T.a FROM T ORDER BY T.b, T.id", "SELECT T.id, T.a FROM T ORDER BY T.b, T.id", true},
      {"SELECT T.id, T.a FROM T ORDER BY T.a, T.c", "SELECT T.id, T.a FROM T ORDER BY T.a, T.c", true},
      {"SELECT T.id, T.a FROM T WHERE T.b = 1 UNION ALL SELECT T.id, T.a FROM T WHERE T.b = 2 ORDER BY 2, 1",
       "SELECT T.id, T.a FROM T WHERE T.b = 1 UNION ALL SELECT T.id, T.a FROM T WHERE T.b = 2 ORDER BY 2, 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    SqlGridModel model;
    model.SetKeyField("id");
    StatementLog log(db.ConnectionName());
    ASSERT_TRUE(model.SetQuery(c.sql, {}, db.ConnectionName()));
    model.fetchMore({});
    const qint64 early = log.Statements().back().vmSteps;
    EXPECT_EQ(ScrollToTheEnd(model), AllAtOnce(db, c.order));
    bool byPosition = false;
    for (const LoggedStatement& statement : log.Statements()) byPosition = byPosition || statement.sql.contains("OFFSET");
    EXPECT_EQ(byPosition, c.byPosition);
    if (c.byPosition) continue;
    model.Requery();
    while (model.rowCount() < 30 * SqlGridModel::ChunkSize) model.fetchMore({});
    model.fetchMore({});
    EXPECT_LT(log.Statements().back().vmSteps, 2 * early + 1000);
  }
}

// The count and sums a footer asks for are read on a thread over a connection of their own, in
// steps of the key (a key's lines cross the steps' ends), to the figures of one statement over
// the list; a result that comes after the list was listed again is dropped.
TEST(SqlGridPaging, TheFiguresAreReadInTheBackgroundToWhatOneStatementGives) {
  GridTestDatabase db(0);
  FillPagingTable(db, 3000);
  FillLines(db);
  const QString sql = "SELECT T.id, T.c, Line.x FROM T CROSS JOIN Line ON Line.tid = T.id ORDER BY T.id";
  const QString totals = "SELECT COUNT(*), TOTAL(c), TOTAL(x) FROM (" + sql + ")";
  SqlGridModel model;
  model.SetKeyField("id");
  ASSERT_TRUE(model.SetQuery(sql, {}, db.ConnectionName()));
  int ready = 0;
  QObject::connect(&model, &GridDataModel::FiguresReady, [&] { ++ready; });
  // A read of every line steps far more often than a chunk does.
  StatementLog log(db.ConnectionName());
  const QList<int> columns{model.FieldIndex("c"), model.FieldIndex("x")};

  // What one statement over the list gives, to the last bit.
  const auto oneStatement = [&] {
    QSqlQuery one(db.Db());
    EXPECT_TRUE(one.exec(totals) && one.next());
    return std::make_pair(one.value(0).toInt(), QList<double>{one.value(1).toDouble(), one.value(2).toDouble()});
  };

  EXPECT_FALSE(model.FiguresAtHand(columns));
  EXPECT_FALSE(model.FiguresAtHand(columns));  // asked again: the same read goes on
  ASSERT_TRUE(PumpUntil([&] { return ready > 0; }));
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(model.FiguresAtHand(columns));
  EXPECT_TRUE(log.Reading("FROM T", 50000).empty());  // nothing of it on the list's connection
  const auto expected = oneStatement();
  EXPECT_EQ(expected.first, 9000);
  EXPECT_EQ(model.RecordCount(), expected.first);
  EXPECT_EQ(model.Sums(columns), expected.second);

  // Listed again (a line added meanwhile): what was under way is dropped, and the next figures
  // are the new list's.
  ASSERT_TRUE(model.Requery());
  ready = 0;
  EXPECT_FALSE(model.FiguresAtHand(columns));
  QSqlQuery add(db.Db());
  ASSERT_TRUE(add.exec("INSERT INTO Line VALUES (1, 7)"));
  ASSERT_TRUE(model.Requery());
  // The read was stopped and joined: whatever it posted is in the queue already.
  QCoreApplication::processEvents();
  EXPECT_EQ(ready, 0);
  EXPECT_FALSE(model.FiguresAtHand(columns));
  ASSERT_TRUE(PumpUntil([&] { return ready > 0; }));
  const int readsBefore = int(log.Reading("FROM T", 50000).size());
  const auto changed = oneStatement();
  EXPECT_EQ(changed.first, 9001);
  EXPECT_EQ(model.RecordCount(), changed.first);
  EXPECT_EQ(model.Sums(columns), changed.second);
  EXPECT_EQ(readsBefore, 1);  // the check above only
}

TEST(SqlGridPaging, ASummaryRunsOnceIntoATableThatComparesAsTheStatementDoes) {
  GridTestDatabase db(0);
  FillPagingTable(db, 3000);
  QSqlQuery q(db.Db());
  ASSERT_TRUE(q.exec("CREATE TABLE Kind (name TEXT COLLATE NOCASE)"));
  ASSERT_TRUE(q.exec("INSERT INTO Kind VALUES ('apple'), ('BANANA'), ('cherry')"));
  // Ignoring case "BANANA" sorts between "apple" and "cherry"; by its bytes it would come first.
  const QString summary =
      "SELECT K.name, COUNT(*) AS n, SUM(T.c) AS total FROM T JOIN Kind K ON K.name = T.a WHERE T.id > ? GROUP BY K.name";
  const QStringList expected = AllAtOnce(db, "SELECT * FROM (" + QString(summary).replace("?", "0") + ") ORDER BY 1 DESC, 2, 3");
  ASSERT_EQ(expected.size(), 3);
  ASSERT_TRUE(expected[1].startsWith("BANANA|"));
  SqlGridModel model;
  model.SetAggregateOnce(true);
  StatementLog log(db.ConnectionName());
  ASSERT_TRUE(model.SetQuery(summary, {0}, db.ConnectionName()));
  model.SetSortKeys({{0, Qt::DescendingOrder}});
  EXPECT_EQ(ScrollToTheEnd(model), expected);
  EXPECT_EQ(model.RecordCount(), 3);
  EXPECT_DOUBLE_EQ(model.Sums({1}).value(0), 3000 - 3000 / 7);
  EXPECT_EQ(log.Reading("FROM T ", 3000).size(), 1u);

  // Inside a transaction (which could take the table back) the statement is read directly.
  ASSERT_TRUE(db.Db().transaction());
  ASSERT_TRUE(model.Requery());
  EXPECT_EQ(ScrollToTheEnd(model), expected);
  db.Db().rollback();
  ASSERT_TRUE(model.Requery());
  EXPECT_EQ(ScrollToTheEnd(model), expected);
  EXPECT_EQ(log.Reading("INSERT INTO temp.", 3000).size(), 2u);
}

TEST(SqlGridPaging, VisitingEveryRecordKeepsOnlyABoundedNumber) {
  GridTestDatabase db(0);
  const int rows = 3 * int(SqlGridModel::KeptCellsWhileVisiting / 4);
  FillPagingTable(db, rows);
  SqlGridModel model;
  model.SetRowNumberField("RecID");
  model.SetKeyField("id");
  ASSERT_TRUE(model.SetQuery("SELECT id, a, b, c FROM T", {}, db.ConnectionName()));
  int visited = 0;
  bool inOrder = true;
  EXPECT_TRUE(model.VisitRecords([&](int row, const QVariant* values) {
    inOrder = inOrder && row == visited && values[0].toInt() == row + 1 &&
              model.VisitedValue(row, values, model.FieldIndex("RecID")).toInt() == row + 1;
    ++visited;
    return true;
  }));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(visited, rows);
  EXPECT_LE(qint64(model.rowCount()) * 4, SqlGridModel::KeptCellsWhileVisiting);
  EXPECT_TRUE(model.canFetchMore({}));
}
