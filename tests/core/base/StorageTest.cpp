/*
 * Checks the shared storage layer against a test database. It covers dates written as text and
 * read back in either stored form, period filters that bind a half-open range of days, currency
 * rounding, and nested transaction guards that store work only when the outermost one commits. It
 * also covers the check that refuses writes made outside a guard, change signals held back until
 * the commit, and chunked transactions that commit every few kept items. The free functions
 * ExecSql, PrepareQuery and ScalarSql, and the guards, are used without being handed a connection.
 * OtherProgram opens the same file on its own, so its counts show only what has been committed.
 */
#include <gtest/gtest.h>

#include <QSqlError>
#include <functional>
#include <stdexcept>

#include "core/base/ChangeNotifier.h"
#include "core/base/DirectQuery.h"
#include "core/base/SqlCondition.h"
#include "core/shell/DataModule.h"
#include "core/base/Storage.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"
#include "support/core/SignalCounter.h"

// ---- Dates ----

TEST(StorageDates, WrittenFormsAndNull) {
  EXPECT_EQ(DateToDb(QDate(2024, 2, 29)).toString(), "2024-02-29");
  EXPECT_EQ(DateTimeToDb(QDateTime(QDate(2024, 2, 29), QTime(7, 5, 9, 999))).toString(), "2024-02-29 07:05:09");
  // The year is padded to four digits. Fixed-width text sorts in the same order as the dates, and
  // the period filters rely on that when they compare with >= and <.
  EXPECT_EQ(DateToDb(QDate(987, 1, 2)).toString(), "0987-01-02");
  // An empty date box binds NULL, not an empty text.
  EXPECT_TRUE(DateToDb(QDate()).isNull());
  EXPECT_TRUE(DateTimeToDb(QDateTime()).isNull());
}

TEST(StorageDates, ReadEitherStoredForm) {
  // Each case pairs a stored value with the date and date-time it must read as. A date-only text
  // reads as midnight of that day.
  struct Case { QVariant stored; QDate date; QDateTime dateTime; };
  const QDate d(2023, 12, 31);
  // The forms that read include the space or T separator, surrounding spaces and a QDate variant.
  // A day-first text or month 13 reads as null rather than as a guessed date.
  const Case cases[] = {
      {QString("2023-12-31"), d, QDateTime(d, QTime(0, 0))},
      {QString("2023-12-31 23:59:58"), d, QDateTime(d, QTime(23, 59, 58))},
      {QString("2023-12-31T23:59:58"), d, QDateTime(d, QTime(23, 59, 58))},
      {QString(" 2023-12-31 "), d, QDateTime(d, QTime(0, 0))},
      {QVariant(d), d, QDateTime(d, QTime(0, 0))},
      {QString(), QDate(), QDateTime()},
      {QVariant(), QDate(), QDateTime()},
      {QString("31/12/2023"), QDate(), QDateTime()},
      {QString("2023-13-01"), QDate(), QDateTime()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DbToDate(c.stored), c.date) << c.stored.toString().toStdString();
    EXPECT_EQ(DbToDateTime(c.stored), c.dateTime) << c.stored.toString().toStdString();
  }
}

TEST(StorageDates, PeriodFilterTextAndBounds) {
  const QDate from(2024, 1, 1), to(2024, 1, 31);
  PeriodFilter both("A.ShipmentDate", from, to);
  // The upper bound is exclusive and falls on the day after `to`. For to = 2024-01-31 the bound is
  // 2024-02-01, so a date-time of 2024-01-31 23:59:59 still counts.
  EXPECT_EQ(both.Sql(), "A.ShipmentDate >= :from AND A.ShipmentDate < :dayAfterTo");
  ASSERT_EQ(both.Values().size(), 2);
  EXPECT_EQ(both.Values()[1].second.toString(), "2024-02-01");
  // The fourth argument is appended to the placeholder names: "S" gives :dayAfterToS. This keeps
  // the names apart when two filters bind into one statement.
  EXPECT_EQ(PeriodFilter("StockDate", QDate(), to, "S").Sql(), "StockDate < :dayAfterToS");
  EXPECT_EQ(PeriodFilter("StockDate", from, QDate()).AndSql(), " AND StockDate >= :from");
  // With neither bound the filter is empty, and every SQL form of it is the empty text. Callers
  // can therefore append it without checking first.
  PeriodFilter none("StockDate", QDate(), QDate());
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.AndSql(), "");
  EXPECT_EQ(none.WhereSql(), "");
  // Only a column name from the code is accepted.
  EXPECT_THROW(PeriodFilter("StockDate; DELETE FROM StockBill", from, to), std::invalid_argument);
  // The placeholder suffix is checked as strictly as the column name, and a space in it is
  // rejected.
  EXPECT_THROW(PeriodFilter("StockDate", from, to, "x y"), std::invalid_argument);
}

TEST(StorageDates, DateAndDateTimeColumnsFallInsideTheSamePeriod) {
  TestDatabase db;
  db.Exec("CREATE TABLE Moments (ID INTEGER PRIMARY KEY, OnDay TEXT, AtTime TEXT)");
  struct Row { QDateTime at; bool inside; };
  // The rows sit on the edges of January 2024: one second before it starts, its first and last
  // seconds, a time in the middle, and midnight after it ends.
  const Row rows[] = {
      {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), false},
      {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)), true},
      {QDateTime(QDate(2024, 1, 15), QTime(12, 30, 0)), true},
      {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), true},
      {QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0)), false},
  };
  int id = 0;
  for (const auto& r : rows)
    db.Exec("INSERT INTO Moments VALUES (?, ?, ?)", {++id, DateToDb(r.at.date()), DateTimeToDb(r.at)});
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM Moments WHERE OnDay LIKE '%T%' OR AtTime LIKE '%T%'").toInt(), 0);

  for (const char* column : {"OnDay", "AtTime"}) {
    PeriodFilter period(column, QDate(2024, 1, 1), QDate(2024, 1, 31));
    // "ID > 0" gives AndSql a WHERE clause to attach to.
    QSqlQuery q = PrepareQuery("SELECT ID FROM Moments WHERE ID > 0" + period.AndSql() + " ORDER BY ID");
    period.Bind(q);
    ExecQuery(q);
    QList<int> found;
    while (q.next()) found << q.value(0).toInt();
    // Rows 2 to 4 are inside for both columns. Row 4's "2024-01-31 23:59:59" is below
    // "2024-02-01", while row 5 equals the bound and the strict < leaves it out.
    EXPECT_EQ(found, (QList<int>{2, 3, 4})) << column;

    // The positional form between positional values of the statement: the bounds in their places.
    QString sql = "SELECT ID FROM Moments WHERE ID > ?";
    QVariantList values{1};
    // The conditions and their values are appended after what is already there. The bounds land
    // between the ? bound to 1 and the ? added next, so each value meets its own placeholder.
    period.AppendPositional(sql, values);
    sql += " AND ID < ? ORDER BY ID";
    values << 4;
    found.clear();
    QSqlQuery positional = ExecSql(sql, values);
    while (positional.next()) found << positional.value(0).toInt();
    // On top of the period, ID > 1 drops row 1 and ID < 4 drops row 4, which leaves 2 and 3.
    EXPECT_EQ(found, (QList<int>{2, 3})) << column;
  }
  // Without a bound nothing is appended.
  QString sql = "SELECT 1";
  QVariantList values;
  PeriodFilter("OnDay", QDate(), QDate()).AppendPositional(sql, values);
  EXPECT_EQ(sql, "SELECT 1");
  EXPECT_TRUE(values.isEmpty());
  PeriodFilter("OnDay", QDate(), QDate(2024, 1, 31)).AppendPositional(sql, values);
  // Even the first condition starts with " AND", so the caller must supply the WHERE clause it
  // joins.
  EXPECT_EQ(sql, "SELECT 1 AND OnDay < ?");
  EXPECT_EQ(values, (QVariantList{"2024-02-01"}));
  // The values read back are the values written.
  EXPECT_EQ(DbToDateTime(db.Scalar("SELECT AtTime FROM Moments WHERE ID = 4")), rows[3].at);
  EXPECT_EQ(DbToDate(db.Scalar("SELECT OnDay FROM Moments WHERE ID = 4")), QDate(2024, 1, 31));
}

TEST(SqlPlaceholders, OnePerValue) {
  EXPECT_EQ(Placeholders(0), "");
  EXPECT_EQ(Placeholders(1), "?");
  EXPECT_EQ(Placeholders(3), "?, ?, ?");
}

// ---- Amounts ----

TEST(StorageAmounts, RoundCurrencyAndZeroTest) {
  // RoundCurrency keeps four decimals and rounds halves away from zero: 1.23455 gives 1.2346, and
  // -1.23455 gives -1.2346. IsZeroAmount is true below 0.00005 in magnitude, so 0.00004999 is zero
  // while 0.00005 rounds up to 0.0001. The sum 0.1 + 0.2 - 0.3 leaves only floating-point noise
  // and counts as zero.
  struct Case { double value; double rounded; bool zero; };
  const Case cases[] = {
      {1.23455, 1.2346, false}, {-1.23455, -1.2346, false}, {2.00004, 2.0, false},
      {0.00004999, 0.0, true},  {-0.00004999, 0.0, true},   {0.00005, 0.0001, false},
      {0.1 + 0.2 - 0.3, 0.0, true}, {0.0, 0.0, true},       {12345678.12345, 12345678.1235, false},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RoundCurrency(c.value), c.rounded) << c.value;
    EXPECT_EQ(IsZeroAmount(c.value), c.zero) << c.value;
  }
}

// ---- Transactions ----

namespace {

// Everything a user action may touch: rows of two tables and the key counters.
QString Snapshot(const TestDatabase& db) {
  // Joins every value of every row. Including sqlite_sequence means an insert that was rolled back
  // must also leave the key counters where they were.
  QString text;
  for (const char* sql : {"SELECT * FROM StorageInfo ORDER BY StorageID", "SELECT * FROM DeptInfo ORDER BY DeptID",
                          "SELECT * FROM sqlite_sequence ORDER BY name"}) {
    QSqlQuery q = db.Exec(sql);
    while (q.next())
      for (int i = 0; i < q.record().count(); ++i) text += q.value(i).toString() + "|";
    text += "\n";
  }
  return text;
}

// These helpers write through ExecSql, the path real actions take, so they run under whichever
// guard is alive.
void AddRoom(const QString& name) { ExecSql("INSERT INTO StorageInfo (StorageName) VALUES (?)", {name}); }
void AddDept(const QString& name) { ExecSql("INSERT INTO DeptInfo (DeptName) VALUES (?)", {name}); }

}  // namespace

TEST(TransactionGuard, NestedFailuresLeaveTheDatabaseAsItWas) {
  TestDatabase db;
  db.Exec("INSERT INTO StorageInfo (StorageName) VALUES ('before')");  // stored before the action
  struct Case {
    const char* name;
    std::function<bool()> action;  // returns what the outermost Commit() reported
  };
  // Each case must get false from its outermost Commit and leave the snapshot unchanged. An inner
  // part that fails in any way dooms the whole transaction, even when the outer guard goes on and
  // commits.
  const Case cases[] = {
      {"inner guard ends without commit",
       [] {
         TransactionGuard outer;
         AddRoom("outer");
         {
           TransactionGuard inner;
           AddDept("inner");
           // an early return of the engine: no Commit()
         }
         AddDept("after inner");
         return outer.Commit();
       }},
      {"inner guard rolls back",
       [] {
         TransactionGuard outer;
         AddRoom("outer");
         {
           TransactionGuard inner;
           AddDept("inner");
           inner.Rollback();
         }
         return outer.Commit();
       }},
      {"inner part fails after a committed inner part",
       [] {
         TransactionGuard outer;
         {
           TransactionGuard first;
           AddRoom("first");
           // The inner Commit reports success, but nothing is stored until the outermost guard
           // commits. The failed second part then takes this part back as well.
           EXPECT_TRUE(first.Commit());
         }
         {
           TransactionGuard second;
           AddDept("second");
         }
         return outer.Commit();
       }},
      {"exception through both guards",
       [] {
         try {
           TransactionGuard outer;
           AddRoom("outer");
           TransactionGuard inner;
           AddDept("inner");
           // The throw unwinds both guards innermost first, and their destructors roll back. The
           // catch turns the DbError into a failed action.
           ExecSql("INSERT INTO NoSuchTable VALUES (1)");
           (void)inner.Commit();
           return outer.Commit();
         } catch (const DbError&) {
           return false;
         }
       }},
      {"outer guard ends without commit",
       [] {
         TransactionGuard outer;
         AddRoom("outer");
         return false;
       }},
      {"outer guard rolls back after a good inner part",
       [] {
         TransactionGuard outer;
         {
           TransactionGuard inner;
           AddRoom("inner");
           EXPECT_TRUE(inner.Commit());
         }
         outer.Rollback();
         // Once the outer guard has rolled back, a later Commit reports false.
         return outer.Commit();
       }},
  };
  for (const auto& c : cases) {
    const QString before = Snapshot(db);
    EXPECT_FALSE(c.action()) << c.name;
    EXPECT_EQ(Snapshot(db), before) << c.name;
    // No guard may outlive a case, so each following case starts outside any transaction.
    EXPECT_FALSE(TransactionGuard::Active()) << c.name;
  }

  // After all those failures a good action still commits as a whole.
  {
    TransactionGuard outer;
    AddRoom("good");
    TransactionGuard inner;
    AddDept("good");
    EXPECT_TRUE(inner.Commit());
    EXPECT_TRUE(outer.Commit());
  }
  // The two rooms are 'before' and 'good', and the one department is 'good', so the failed cases
  // left no rows behind.
  EXPECT_EQ(db.Count("StorageInfo"), 2);
  EXPECT_EQ(db.Count("DeptInfo"), 1);
}

TEST(TransactionGuard, RefusedCommitIsReportedAndRolledBack) {
  TestDatabase db;
  // A deferred constraint makes the database refuse the COMMIT itself.
  db.Exec("CREATE TABLE Parent (ID INTEGER PRIMARY KEY)");
  db.Exec("CREATE TABLE Child (ID INTEGER PRIMARY KEY, ParentID INTEGER "
          "REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED)");
  db.Exec("PRAGMA foreign_keys = ON");
  bool committed = true;
  QString error;
  {
    TransactionGuard guard;
    AddRoom("kept only with the child");
    ExecSql("INSERT INTO Child (ParentID) VALUES (42)");
    // Commit returns false and LastError keeps the database's message. The room written in the
    // same guard is rolled back with the child row.
    committed = guard.Commit();
    error = guard.LastError();
  }
  db.Exec("PRAGMA foreign_keys = OFF");
  EXPECT_FALSE(committed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(db.Count("StorageInfo"), 0);
  EXPECT_EQ(db.Count("Child"), 0);
  EXPECT_FALSE(TransactionGuard::Active());
}

// The check the test main switches on: a statement that writes while no guard is alive on its
// connection is refused before it runs, whichever way it is run.
TEST(TransactionGuard, AWriteOutsideAGuardIsRefusedWhileTestsCheck) {
  TestDatabase db;
  QStringList reported;
  struct Handler {
    WriteOutsideTransactionHandler previous;
    ~Handler() { SetWriteOutsideTransactionHandler(previous); }
  } restore{SetWriteOutsideTransactionHandler([&](const QString& sql) { reported << sql; })};
  const auto rooms = [&] { return db.Scalar("SELECT group_concat(StorageName, ',') FROM StorageInfo").toString(); };
  const QString before = rooms();
  // Five different ways of running a write. Each must raise DbError and pass its SQL to the
  // handler before the statement runs.
  const struct {
    const char* what;
    std::function<void()> write;
  } writes[] = {
      {"ExecSql", [] { ExecSql("INSERT INTO StorageInfo (StorageName) VALUES ('a')"); }},
      {"a prepared query",
       [] {
         QSqlQuery query = PrepareQuery("UPDATE StorageInfo SET StorageName = ?");
         query.addBindValue("b");
         ExecQuery(query);
       }},
      {"DirectQuery", [] { DirectQuery("DELETE FROM StorageInfo").Exec(); }},
      {"a cached DirectQuery",
       [] { DirectQuery::Cached("INSERT INTO StorageInfo (StorageName) VALUES (?)").BindValues({"c"}).Exec(); }},
      {"a schema change", [] { ExecSql("CREATE TABLE Scratch (ID INTEGER)"); }},
  };
  for (const auto& w : writes) EXPECT_THROW(w.write(), DbError) << w.what;
  // Each refused write is reported once.
  ASSERT_EQ(reported.size(), 5);
  EXPECT_EQ(reported[0], "INSERT INTO StorageInfo (StorageName) VALUES ('a')");
  // The rooms are unchanged because every write was refused before it ran.
  EXPECT_EQ(rooms(), before);

  // Inside a guard, reads, pragmas and a read on a connection of its own pass.
  {
    TransactionGuard guard;
    ExecSql("INSERT INTO StorageInfo (StorageName) VALUES ('in a guard')");
    // Inside a guard, a DirectQuery write passes as well.
    DirectQuery("UPDATE StorageInfo SET Remark = 'x' WHERE StorageName = 'in a guard'").Exec();
    guard.CommitOrThrow();
  }
  EXPECT_EQ(ScalarSql("SELECT count(*) FROM StorageInfo WHERE Remark = 'x'").toInt(), 1);
  // Reads outside a guard pass, including reads through DirectQuery.
  DirectQuery read("SELECT StorageName FROM StorageInfo");
  EXPECT_TRUE(read.Next());
  read.Reset();
  ExecSql("PRAGMA cache_size = -4000");
  EXPECT_EQ(reported.size(), 5);

  // Without a handler (the program) nothing is checked.
  SetWriteOutsideTransactionHandler({});
  ExecSql("INSERT INTO StorageInfo (StorageName) VALUES ('unchecked')");
  EXPECT_EQ(ScalarSql("SELECT count(*) FROM StorageInfo WHERE StorageName = 'unchecked'").toInt(), 1);
}

TEST(TransactionGuard, ClosedConnectionRaises) {
  TestDatabase db;
  db.Module()->Disconnect();
  // Once the connection is closed, opening a guard raises DbError and leaves no transaction marked
  // active.
  EXPECT_THROW(TransactionGuard guard, DbError);
  EXPECT_FALSE(TransactionGuard::Active());
  EXPECT_THROW(ExecSql("SELECT 1"), DbError);
}

TEST(ChangeNotifier, SignalsWaitForTheCommitAndDropOnRollback) {
  TestDatabase db;
  TChangeNotifier* changes = db.Module()->Changes();
  SignalCounter stock(changes, &TChangeNotifier::StockChanged);
  SignalCounter money(changes, &TChangeNotifier::MoneyChanged);

  changes->Announce(ChangeKind::Stock);  // no transaction: at once
  EXPECT_EQ(stock.count(), 1);

  {
    TransactionGuard guard;
    changes->Announce(ChangeKind::Stock);
    changes->Announce(ChangeKind::Stock);
    // Announcements made inside the guard are queued until the commit, and repeats of one kind
    // merge. Two Stock announcements raise the Stock count by one.
    changes->Announce(ChangeKind::Money);
    EXPECT_EQ(stock.count(), 1);  // nothing before the commit
    ASSERT_TRUE(guard.Commit());
  }
  EXPECT_EQ(stock.count(), 2);  // once per kind
  EXPECT_EQ(money.count(), 1);

  {
    TransactionGuard guard;
    changes->Announce(ChangeKind::Stock);
    // A rollback drops the queued announcement.
    guard.Rollback();
  }
  EXPECT_EQ(stock.count(), 2);  // dropped

  {
    // The queue starts empty after the rollback, so the same kind announced again is signalled.
    TransactionGuard guard;  // the next action announces again
    changes->Announce(ChangeKind::Stock);
    ASSERT_TRUE(guard.Commit());
  }
  EXPECT_EQ(stock.count(), 3);
}

// ---- Chunks of items ----

TEST(ChunkedTransaction, AnUndoneItemGoesAloneAndFullChunksAreStored) {
  TestDatabase db;
  OtherProgram other(db.Path());
  TChangeNotifier* changes = db.Module()->Changes();
  SignalCounter depts(changes, &TChangeNotifier::PartnersChanged);
  const auto seen = [&other] { return other.Scalar("SELECT COUNT(*) FROM StorageInfo").toInt(); };
  // The first argument is how many kept items make a chunk: here the third kept item commits.
  ChunkedTransaction work(3, 60000);
  std::vector<bool> committed;
  const auto keep = [&](const QString& name) {
    work.BeginItem();
    AddRoom(name);
    // EndItem returns true only when this item filled the chunk and the chunk was committed.
    committed.push_back(work.EndItem());
  };
  keep("1");
  keep("2");
  {
    // A guard rolled back inside an item fails that item only, and what it queued goes with it.
    work.BeginItem();
    AddRoom("3 undone");
    TransactionGuard inner;
    // The Partners announcement made inside the failed item goes with it. The one signal counted
    // later comes from item 6.
    changes->Announce(ChangeKind::Partners);
    inner.Rollback();
    // The rolled-back inner guard makes EndItem raise DbError. Only this item is undone, and items
    // 1 and 2 stay in the open chunk.
    EXPECT_THROW(work.EndItem(), DbError);
  }
  {
    // An item that raises is undone by the caller.
    work.BeginItem();
    AddRoom("4 undone");
    EXPECT_THROW(ExecSql("INSERT INTO NoSuchTable VALUES (1)"), DbError);
    // The caller catches the error and undoes the item with CancelItem.
    work.CancelItem();
  }
  // The other connection sees no rows because the chunk has not been committed.
  EXPECT_EQ(seen(), 0);  // the chunk is not full: nothing is stored yet
  keep("5");             // the third kept item fills the chunk
  // Undone items do not count toward the chunk, so items 1, 2 and 5 fill it.
  EXPECT_EQ(committed, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(seen(), 3);
  // Committing the chunk leaves no transaction open until the next item begins.
  EXPECT_FALSE(TransactionGuard::Active());
  work.BeginItem();
  AddRoom("6");
  changes->Announce(ChangeKind::Partners);
  EXPECT_FALSE(work.EndItem());
  work.BeginItem();
  AddRoom("7 left open");
  // Finish undoes the open item 7 and commits item 6, whose Partners announcement is then
  // signalled.
  work.Finish();  // the open item is undone, the kept one stored
  EXPECT_EQ(depts.count(), 1);
  QStringList names;
  QSqlQuery q = db.Exec("SELECT StorageName FROM StorageInfo ORDER BY StorageID");
  while (q.next()) names << q.value(0).toString();
  EXPECT_EQ(names, (QStringList{"1", "2", "5", "6"}));
  EXPECT_FALSE(TransactionGuard::Active());
}

// Items without a savepoint of their own: a failed one takes the chunk back to its start, its
// transaction still open, and the caller does the kept items again; an item with a savepoint in the same
// chunk still goes alone. What the undone items queued for after the commit goes with them.
TEST(ChunkedTransaction, ARedoItemTakesItsChunkBackForTheCallerToDoAgain) {
  TestDatabase db;
  OtherProgram other(db.Path());
  TChangeNotifier* changes = db.Module()->Changes();
  SignalCounter partners(changes, &TChangeNotifier::PartnersChanged);
  const auto names = [&db] {
    QStringList list;
    QSqlQuery q = db.Exec("SELECT StorageName FROM StorageInfo ORDER BY StorageID");
    while (q.next()) list << q.value(0).toString();
    return list;
  };
  // A chunk of four, which the kept items here never fill, so every commit in this test comes from
  // Finish.
  ChunkedTransaction work(4, 60000);
  const auto keep = [&](const QString& name) {
    work.BeginItem(ItemUndo::Redo);
    AddRoom(name);
    EXPECT_FALSE(work.EndItem());
  };
  keep("1");
  // A Savepoint item is undone alone. No kept item was lost, so TakeUndoneItems reports 0.
  work.BeginItem(ItemUndo::Savepoint);
  AddRoom("2 undone alone");
  work.CancelItem();
  EXPECT_EQ(work.TakeUndoneItems(), 0);
  keep("3");
  EXPECT_EQ(names(), (QStringList{"1", "3"}));

  work.BeginItem(ItemUndo::Redo);
  AddRoom("4 undone with its chunk");
  changes->Announce(ChangeKind::Partners);
  work.CancelItem();
  // Cancelling a Redo item rolls the chunk back to its start. Kept items 1 and 3 go with it, and
  // the count of 2 is reported once for the caller to redo them.
  EXPECT_EQ(work.TakeUndoneItems(), 2);
  EXPECT_EQ(work.TakeUndoneItems(), 0);  // told once
  EXPECT_TRUE(names().isEmpty());
  EXPECT_TRUE(work.ChunkOpen());
  // The chunk and its transaction stay open, so the redone items join them.
  EXPECT_TRUE(TransactionGuard::Active());
  keep("1");
  keep("3");

  // A guard that fails inside such an item does the same.
  work.BeginItem(ItemUndo::Redo);
  AddRoom("5 undone with its chunk");
  {
    TransactionGuard inner;
    inner.Rollback();
  }
  // A failed inner guard inside a Redo item also makes EndItem raise, and it takes the chunk back
  // the same way.
  EXPECT_THROW(work.EndItem(), DbError);
  EXPECT_EQ(work.TakeUndoneItems(), 2);
  keep("1");
  keep("3");
  work.Finish();
  EXPECT_EQ(names(), (QStringList{"1", "3"}));
  EXPECT_EQ(other.Scalar("SELECT COUNT(*) FROM StorageInfo").toInt(), 2);
  // The Partners announcement from the undone item 4 was dropped with its chunk.
  EXPECT_EQ(partners.count(), 0);
  EXPECT_FALSE(TransactionGuard::Active());
}

TEST(ChunkedTransaction, ARefusedCommitLosesItsChunkOnly) {
  TestDatabase db;
  db.Exec("CREATE TABLE Parent (ID INTEGER PRIMARY KEY)");
  db.Exec("CREATE TABLE Child (ID INTEGER PRIMARY KEY, ParentID INTEGER "
          "REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED)");
  db.Exec("PRAGMA foreign_keys = ON");
  {
    ChunkedTransaction work(2, 60000);
    work.BeginItem();
    AddRoom("first chunk");
    EXPECT_FALSE(work.EndItem());
    work.BeginItem();
    AddRoom("first chunk too");
    // The second kept item fills the chunk of two and commits it.
    EXPECT_TRUE(work.EndItem());
    work.BeginItem();
    AddRoom("second chunk");
    // The deferred foreign key lets this insert pass now. It is refused only when the chunk
    // commits.
    ExecSql("INSERT INTO Child (ParentID) VALUES (42)");  // refused only at the commit
    EXPECT_FALSE(work.EndItem());
    work.BeginItem();
    AddRoom("second chunk too");
    // The fourth item fills the chunk, the database refuses its commit, and EndItem raises. The
    // second chunk's rooms and child row are lost, while the first chunk stays stored.
    EXPECT_THROW(work.EndItem(), DbError);
    // After the refused commit no chunk is left open, so Finish has nothing to do.
    EXPECT_FALSE(work.ChunkOpen());
    work.Finish();  // nothing left to do
  }
  db.Exec("PRAGMA foreign_keys = OFF");
  EXPECT_EQ(db.Count("StorageInfo"), 2);
  EXPECT_EQ(db.Count("Child"), 0);
  EXPECT_FALSE(TransactionGuard::Active());
}
