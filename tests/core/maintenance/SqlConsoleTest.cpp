// The SQL console without its window: reading and writing statements, one statement at a time,
// the recalculation of one pair and the stock repair.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/maintenance/SqlConsole.h"
#include "core/shell/DataModule.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// The four tables a stock recalculation or repair can touch; comparing a dump of them before and
// after an action shows whether it changed anything.
const QStringList StockTables{"GoodsStockDetail", "GoodsStock", "StockDetail", "ShipmentDetail"};

// Returns the message of the VarloError the action throws, or "no error" when it returns normally;
// any other exception passes on to the test.
QString ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const VarloError& e) {
    return e.Message();
  }
  return "no error";
}

// The texts of one column of a console result; fails the test when the column is missing.
QStringList ColumnTexts(const TConsoleRows& result, const QString& column) {
  // For a missing column indexOf gives -1; the loop still runs, and QList::value(-1) yields an
  // invalid QVariant, so every text comes out empty.
  const qsizetype index = result.columns.indexOf(column);
  EXPECT_GE(index, 0) << column.toStdString();
  QStringList texts;
  for (const QVariantList& row : result.rows) texts << row.value(index).toString();
  return texts;
}

// Each test starts on a fresh database holding two rooms, 一号库 then 二号库; fx is declared after db
// because members are built in declaration order and fx is built on db.
class Console : public ::testing::Test {
 protected:
  Console() {
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }
  // The room names joined with commas; tests compare this string to tell whether a statement
  // changed StorageInfo.
  QString Rooms() const { return db.Scalar("SELECT group_concat(StorageName, ',') FROM StorageInfo").toString(); }

  TestDatabase db;
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 roomA = 0, roomB = 0;
};

}  // namespace

TEST_F(Console, ReadingStatementsShowRowsAndWritingOnesAreRefusedBeforeTheyRun) {
  const TConsoleRows rooms = RunConsoleQuery("Select * from StorageInfo");
  EXPECT_EQ(ColumnTexts(rooms, "StorageName"), (QStringList{"一号库", "二号库"}));
  EXPECT_FALSE(rooms.truncated);
  // Leading spaces, a trailing semicolon and a trailing comment still make one reading statement;
  // the row shows the value kinds the console returns: qint64, double, QByteArray for a blob and
  // an invalid QVariant for NULL.
  const TConsoleRows last = RunConsoleQuery("  select StorageName, 1, 2.5, x'00ff', NULL from StorageInfo order by StorageID desc; -- the rooms\n");
  ASSERT_EQ(last.rows.size(), 2);
  EXPECT_EQ(last.rows[0], (QVariantList{"二号库", qint64(1), 2.5, QByteArray("\0\xff", 2), QVariant()}));
  // A text holding only a comment runs nothing and gives no columns.
  EXPECT_TRUE(RunConsoleQuery(" -- nothing\n").columns.isEmpty());

  const QString refused = "该语句会修改数据,请用BitBtn4执行。";
  // RETURNING makes an INSERT yield rows, and BEGIN and ATTACH change the connection rather than a
  // table; each must be refused like the plain writes.
  const char* writing[] = {"UPDATE StorageInfo SET StorageName = 'x'",
                           "DELETE FROM StorageInfo",
                           "INSERT INTO StorageInfo (StorageName) VALUES ('x') RETURNING StorageID",
                           "CREATE TABLE Scratch (a)",
                           "BEGIN",
                           "ATTACH DATABASE ':memory:' AS other"};
  for (const char* sql : writing) {
    EXPECT_EQ(ErrorOf([&] { RunConsoleQuery(sql); }), refused) << sql;
  }
  // The unchanged rooms, the absent transaction and the missing Scratch table together show that
  // none of the refused statements ran.
  EXPECT_EQ(Rooms(), "一号库,二号库");
  EXPECT_FALSE(TransactionGuard::Active());
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'Scratch'").toInt(), 0);
}

TEST_F(Console, WritingStatementsRunInATransactionAndAnnounceAStockChange) {
  SignalCounter stock(db.Module()->Changes(), &TChangeNotifier::StockChanged);
  // The result is the number of changed rows, here both rooms, and the command announces one stock
  // change.
  EXPECT_EQ(ExecConsoleCommand("UPDATE StorageInfo SET StorageName = StorageName || '*'"), 2);
  EXPECT_EQ(Rooms(), "一号库*,二号库*");
  EXPECT_EQ(stock.count(), 1);

  // A failing statement changes nothing and announces nothing; the connection is usable after it.
  const struct {
    const char* sql;
    // True when the statement is expected to fail at the database with DbError.
    bool dbError;  // else the console's own refusal
  } failing[] = {
      {"UPDATE StorageInfo SET NoSuchColumn = 1", true},
      {"selec * from StorageInfo", true},
      {"BEGIN", true},
      {"UPDATE StorageInfo SET StorageName = 'x'; DELETE FROM StorageInfo", false},
      {"select 1; select 2", false},
  };
  // BEGIN fails at the database because the command already runs inside the console's transaction,
  // while two statements in one text are refused before either runs, so the first UPDATE leaves no
  // mark.
  for (const auto& f : failing) {
    SCOPED_TRACE(f.sql);
    bool dbError = false;
    QString text;
    // The two handlers are kept apart so the test can check which of the two failures each
    // statement meets.
    try {
      ExecConsoleCommand(f.sql);
    } catch (const DbError& e) {
      dbError = true;
      text = e.Message();
    } catch (const VarloError& e) {
      text = e.Message();
    }
    EXPECT_EQ(dbError, f.dbError) << text.toStdString();
    if (!f.dbError) {
      EXPECT_EQ(text, "一次只能执行一条SQL语句!");
    }
    // The starred names are still there and no transaction is left open: each failure left the
    // data and the connection as they were.
    EXPECT_EQ(Rooms(), "一号库*,二号库*");
    EXPECT_FALSE(TransactionGuard::Active());
  }
  // The reading side refuses two statements as well and reports a missing table as a database
  // error; neither announces a stock change, so the count stays at 1.
  EXPECT_THROW(RunConsoleQuery("select 1; select 2"), VarloError);
  EXPECT_THROW(RunConsoleQuery("SELECT * FROM NoSuchTable"), DbError);
  EXPECT_EQ(stock.count(), 1);
  EXPECT_EQ(ExecConsoleCommand("DELETE FROM StorageInfo WHERE StorageName = '二号库*'"), 1);
  // A command holding only a comment changes nothing and reports 0 rows.
  EXPECT_EQ(ExecConsoleCommand("  -- nothing\n"), 0);
}

TEST_F(Console, RecalcOfOnePairTakesWholeNumbersOnly) {
  const qint64 goods = fx.AddGoods("水泥");
  fx.AddReceivedLot(goods, roomA, 10, 5, "2024-01-02");
  // The stock row is made wrong on purpose (99) so that the recalculation visibly replaces it.
  fx.AddStockRow(goods, roomA, 99, 1);
  const QString before = fx.Dump(StockTables);
  // Letters, an empty ID and a fraction are each refused with the same message, and the unchanged
  // dump shows nothing was touched before the refusal.
  for (const auto& ids : std::vector<std::pair<QString, QString>>{{"x", "1"}, {"1", ""}, {"1.5", "1"}, {"", ""}}) {
    EXPECT_EQ(ErrorOf([&] { RecalcConsolePair(ids.first, ids.second); }), "商品ID和仓库ID必须是整数!");
  }
  EXPECT_EQ(fx.Dump(StockTables), before);
  // Spaces around an ID are accepted; the stock row then takes the 10 held by the pair's one lot.
  RecalcConsolePair(QStringLiteral(" %1 ").arg(goods), QString::number(roomA));
  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 10);
}

TEST_F(Console, RepairGivesRoomlessRowsTheLowestRoomAndRebuildsEveryPair) {
  const qint64 cement = fx.AddGoods("水泥");
  const qint64 sand = fx.AddGoods("沙子");
  // A lot without goods, and stock-in lines, lots and stock rows without a room (NULL or 0).
  fx.AddLot(0, roomB, 3, 3, 1, "2024-01-01");
  db.Exec("UPDATE GoodsStockDetail SET GoodsID = NULL");
  const qint64 lostLot = fx.AddReceivedLot(cement, roomA, 10, 5, "2024-01-02");
  db.Exec("UPDATE GoodsStockDetail SET StorageID = NULL WHERE DetailID = ?", {lostLot});
  db.Exec("UPDATE StockDetail SET StorageID = 0 WHERE GoodsID = ?", {cement});
  // A stock row with room 0, which the repair must also give a room.
  fx.AddStockRow(cement, 0, 4, 5);
  fx.AddReceivedLot(cement, roomB, 6, 4, "2024-01-03");
  fx.AddStockRow(cement, roomB, 1, 1);
  fx.AddReceivedLot(sand, roomB, 20, 2, "2024-01-04");
  fx.AddStockRow(sand, roomB, 0, 0);
  const qint64 sale = fx.AddShipmentBill(2, "2024-02-01", {{sand, roomB, 8, 3}});
  fx.MarkShipmentBillPosted(sale);
  SignalCounter stock(db.Module()->Changes(), &TChangeNotifier::StockChanged);

  RepairStock();
  // The goods-less lot no longer exists without a goods ID, and no row in the three tables has a
  // NULL or 0 room.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE GoodsID IS NULL").toInt(), 0);
  for (const char* table : {"GoodsStock", "StockDetail", "GoodsStockDetail"}) {
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE StorageID IS NULL OR StorageID = 0").arg(table))
                  .toInt(),
              0)
        << table;
  }
  // Both the roomless lot and cement's roomless stock-in lines go to roomA, which was added first
  // and so is the lowest room.
  EXPECT_EQ(db.Scalar("SELECT StorageID FROM GoodsStockDetail WHERE DetailID = ?", {lostLot}).toLongLong(), roomA);
  EXPECT_EQ(db.Scalar("SELECT StorageID FROM StockDetail WHERE GoodsID = ?", {cement}).toLongLong(), roomA);
  // Every stock row holds what its room's lots hold.
  const struct {
    qint64 goods, room;
    double amount;
  } expected[] = {{cement, roomA, 10}, {cement, roomB, 6}, {sand, roomB, 12}};
  for (const auto& e : expected) {
    EXPECT_DOUBLE_EQ(fx.OnHand(e.goods, e.room), e.amount);
    EXPECT_DOUBLE_EQ(fx.StockRowAmount(e.goods, e.room).toDouble(), e.amount);
  }
  // Checks every stock row, not only the three above, against the sum of its pair's lots, rounded
  // to 4 places so that floating-point noise is not counted.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStock G WHERE ROUND(G.Amount, 4) <> ROUND((SELECT COALESCE(SUM("
                      "RetainAmount), 0) FROM GoodsStockDetail L WHERE L.GoodsID = G.GoodsID AND L.StorageID = "
                      "G.StorageID), 4)")
                .toInt(),
            0);
  // At least one announcement; the exact number is not fixed.
  EXPECT_GE(stock.count(), 1);

  const QString after = fx.Dump(StockTables);
  // A second repair leaves the four tables exactly as the first one left them.
  RepairStock();
  EXPECT_EQ(fx.Dump(StockTables), after);
}

TEST_F(Console, RepairThatFailsChangesNothing) {
  const qint64 cement = fx.AddGoods("水泥");
  fx.AddLot(0, roomB, 3, 3, 1, "2024-01-01");
  db.Exec("UPDATE GoodsStockDetail SET GoodsID = NULL");
  const qint64 lot = fx.AddReceivedLot(cement, roomA, 10, 5, "2024-01-02");
  db.Exec("UPDATE GoodsStockDetail SET StorageID = 0 WHERE DetailID = ?", {lot});
  fx.AddStockRow(cement, roomA, 1, 1);
  // The TEMP trigger exists only on this connection and aborts any update of GoodsStock, so the
  // repair fails partway; the unchanged dump shows that whatever it changed before that was rolled
  // back with it.
  db.Exec("CREATE TEMP TRIGGER FailStockRows BEFORE UPDATE ON GoodsStock BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const QString before = fx.Dump(StockTables);
  EXPECT_THROW(RepairStock(), DbError);
  EXPECT_EQ(fx.Dump(StockTables), before);
  EXPECT_FALSE(TransactionGuard::Active());
}

namespace {

// Another program's connection to the same set, waiting only briefly for locks.
class Poster {
 public:
  explicit Poster(const QString& path) {
    // The global busy timeout is lowered only while this connection opens and then put back, so a
    // lock still held by the console makes Save fail in about 300 ms instead of waiting.
    const int saved = BusyTimeoutMs();
    SetBusyTimeoutMs(300);
    QString error;
    EXPECT_TRUE(OpenDatabaseFile(Name, path, false, &error)) << error.toStdString();
    SetBusyTimeoutMs(saved);
  }
  // The connection name is fixed, so only one Poster may exist at a time.
  ~Poster() { RemoveConnection(Name); }
  // Saves a room in a transaction of its own; the error text, empty on success.
  QString Save(const QString& room) {
    QSqlQuery q(QSqlDatabase::database(Name, false));
    // BEGIN IMMEDIATE takes the write lock at once, so a lock held elsewhere shows at the first
    // step; the room name is put into the SQL text as it is, so it must hold no quote.
    for (const QString& sql : {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("INSERT INTO StorageInfo (StorageName) VALUES ('%1')").arg(room),
                               QStringLiteral("COMMIT")}) {
      if (!q.exec(sql)) {
        const QString error = q.lastError().text();
        // Rolls back so the connection is not left inside a transaction; a failure of the ROLLBACK
        // itself is ignored.
        q.exec(QStringLiteral("ROLLBACK"));
        return error;
      }
    }
    return QString();
  }

 private:
  static constexpr const char* Name = "Poster";
};

// A recursive table with no end condition; each use appends a SELECT over c.
const QString Endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");

}  // namespace

TEST_F(Console, PragmasThatDoMoreThanReportAreRefusedOnBothButtonsAndTakeNoEffect) {
  const auto settings = [&] {
    QStringList values;
    for (const char* pragma : {"query_only", "writable_schema", "synchronous", "ignore_check_constraints", "locking_mode", "user_version",
                               "journal_mode", "foreign_keys"})
      values << QStringLiteral("%1=%2").arg(pragma, db.Scalar(QStringLiteral("PRAGMA %1").arg(pragma)).toString());
    return values;
  };
  const QStringList before = settings();
  const char* pragmas[] = {"PRAGMA query_only=1",
                           "PRAGMA writable_schema=ON",
                           "PRAGMA synchronous=OFF",
                           "PRAGMA synchronous=EXTRA",
                           "PRAGMA ignore_check_constraints=1",
                           "PRAGMA locking_mode=EXCLUSIVE",
                           "pragma Main.Query_Only(1)",
                           "EXPLAIN PRAGMA query_only=1",
                           "PRAGMA user_version=5",
                           "PRAGMA journal_mode=WAL",
                           "PRAGMA foreign_keys=ON",
                           "select 1; PRAGMA query_only=1"};
  for (const char* sql : pragmas) {
    for (const bool writing : {false, true}) {
      SCOPED_TRACE(std::string(sql) + (writing ? " (BitBtn4)" : " (执行)"));
      // The void casts give both branches of the conditional the same type, since the two console
      // functions return different types.
      const QString refusal = ErrorOf([&] { writing ? void(ExecConsoleCommand(sql)) : void(RunConsoleQuery(sql)); });
      EXPECT_TRUE(refusal.startsWith("不能执行PRAGMA ") || refusal == "一次只能执行一条SQL语句!") << refusal.toStdString();
      EXPECT_FALSE(TransactionGuard::Active());
    }
  }
  EXPECT_EQ(settings(), before);
  // The program still posts, and another program still saves.
  EXPECT_EQ(ExecConsoleCommand("UPDATE StorageInfo SET StorageName = StorageName || '*'"), 2);
  Poster poster(db.Path());
  EXPECT_EQ(poster.Save("三号库"), "");
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StorageInfo WHERE StorageName IN ('一号库*', '二号库*', '三号库')").toInt(), 3);
}

TEST_F(Console, PragmasThatOnlyReportStillRun) {
  const QStringList names = ColumnTexts(RunConsoleQuery("PRAGMA table_info(StorageInfo)"), "name");
  EXPECT_TRUE(names.contains("StorageName")) << names.join(',').toStdString();
  EXPECT_EQ(RunConsoleQuery("PRAGMA quick_check").rows, (QList<QVariantList>{{"ok"}}));
  EXPECT_EQ(RunConsoleQuery("PRAGMA user_version").rows.size(), 1);
  EXPECT_EQ(RunConsoleQuery("SELECT name FROM pragma_table_info('StorageInfo') WHERE name = 'StorageName'").rows.size(), 1);
  EXPECT_NO_THROW(ExecConsoleCommand("PRAGMA index_list(StorageInfo)"));
}

TEST_F(Console, AStatementThatNeverEndsIsStoppedAndAResultIsReadWholeUpToTheLimit) {
  // No row ever comes: only the stop ends it.
  int asked = 0;
  // The callback is asked while the statement runs; it answers true twice and false on the third
  // call, which stops the statement with ConsoleStopped, so asked ends at 3.
  EXPECT_THROW(RunConsoleQuery(Endless + "SELECT count(*) FROM c", [&asked] { return ++asked < 3; }), ConsoleStopped);
  EXPECT_EQ(asked, 3);

  // Endless rows end at the limit, with the statement closed.
  const TConsoleRows rows = RunConsoleQuery(Endless + "SELECT x FROM c", {}, 100);
  EXPECT_TRUE(rows.truncated);
  ASSERT_EQ(rows.rows.size(), 100);
  EXPECT_EQ(rows.rows.constLast(), QVariantList{qint64(100)});
  // Exactly as many rows as the limit is not truncated, so the flag means that more rows existed,
  // not merely that the limit was reached.
  const TConsoleRows exact = RunConsoleQuery(Endless + "SELECT x FROM c LIMIT 100", {}, 100);
  EXPECT_FALSE(exact.truncated);
  EXPECT_EQ(exact.rows.size(), 100);
}

TEST_F(Console, AShownResultLetsAnotherProgramSave) {
  const TConsoleRows shown = RunConsoleQuery(Endless + "SELECT x, 'room' || x FROM c LIMIT 5000");
  const TConsoleRows cut = RunConsoleQuery(Endless + "SELECT x FROM c");
  // 5000 rows come back whole, so the default limit is at least 5000, while the endless query
  // stops exactly at ConsoleRowLimit.
  ASSERT_EQ(shown.rows.size(), 5000);
  ASSERT_TRUE(cut.truncated);
  EXPECT_EQ(cut.rows.size(), ConsoleRowLimit);
  // Another connection can still write after both results were read, even the cut one, so neither
  // left a read lock behind.
  Poster poster(db.Path());
  EXPECT_EQ(poster.Save("三号库"), "");
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StorageInfo WHERE StorageName = '三号库'").toInt(), 1);
}
