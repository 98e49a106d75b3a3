#include "core/maintenance/SqlConsole.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"

namespace {

const QString OneStatementText = QStringLiteral("一次只能执行一条SQL语句!");
const QString WritesText = QStringLiteral("该语句会修改数据,请用BitBtn4执行。");
// How often a running statement asks whether to go on.
constexpr int AskEveryMs = 40;
// SQLite calls the progress handler about every this many virtual-machine instructions; the
// handler asks the caller only once AskEveryMs have passed.
constexpr int OpsBetweenChecks = 1000;

sqlite3* MainHandle() {
  const QVariant handle = MainDatabase().driver()->handle();
  // The Qt SQLite driver exposes its connection as a QVariant holding a sqlite3*; any other
  // driver, or a null handle, is reported as not connected.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) throw DbError(QStringLiteral("数据库未连接"));
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  if (!db) throw DbError(QStringLiteral("数据库未连接"));
  return db;
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Pragmas that only report. Those of the first list take an argument naming what they report on
// (or a number of errors to show); those of the second only report without an argument, since
// with one they set.
const char* const PragmasWithArgument[] = {"table_info",  "table_xinfo",       "index_list",        "index_info",
                                           "index_xinfo", "foreign_key_list",  "foreign_key_check", "integrity_check",
                                           "quick_check", "table_list"};
const char* const PragmasWithoutArgument[] = {"database_list",  "collation_list", "compile_options", "user_version",
                                              "schema_version", "application_id", "page_count",      "page_size",
                                              "freelist_count", "encoding",       "data_version"};

bool IsReadingPragma(const char* name, const char* argument) {
  if (!name) return false;
  for (const char* allowed : PragmasWithArgument)
    if (qstricmp(name, allowed) == 0) return true;
  if (argument) return false;
  for (const char* allowed : PragmasWithoutArgument)
    if (qstricmp(name, allowed) == 0) return true;
  return false;
}

// Refuses, while SQLite prepares, every pragma that does more than report: the refusal comes
// before the pragma takes effect.
class PragmaRefusal {
 public:
  // The authorizer covers the whole connection while this object lives, so only statements
  // prepared within its scope are checked.
  explicit PragmaRefusal(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &PragmaRefusal::Authorize, this); }
  ~PragmaRefusal() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  PragmaRefusal(const PragmaRefusal&) = delete;
  PragmaRefusal& operator=(const PragmaRefusal&) = delete;

  // Raises the refusal when a pragma was refused since the scope began.
  void ThrowIfRefused() const {
    if (!refused_.isEmpty())
      throw VarloError(QStringLiteral("不能执行PRAGMA %1: 这里只能执行读取信息的PRAGMA。").arg(refused_));
  }

 private:
  static int Authorize(void* self, int action, const char* first, const char* second, const char*, const char*) {
    if (action != SQLITE_PRAGMA || IsReadingPragma(first, second)) return SQLITE_OK;
    auto* refusal = static_cast<PragmaRefusal*>(self);
    // Only the first refused name is kept for the message; SQLITE_DENY makes the prepare itself
    // fail.
    if (refusal->refused_.isEmpty()) refusal->refused_ = QString::fromUtf8(first);
    return SQLITE_DENY;
  }

  sqlite3* db_;
  QString refused_;
};

// The console's own connection: read-only, on the file the program's connection has open.
class ConsoleConnection {
 public:
  ConsoleConnection() {
    // Taken from the program's connection, so the console reads the same file; an in-memory or
    // temporary database has an empty name and is refused.
    const char* file = sqlite3_db_filename(MainHandle(), "main");
    if (!file || !*file) throw DbError(QStringLiteral("数据库未连接"));
    const int rc = sqlite3_open_v2(file, &db_, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
      // sqlite3_open_v2 can hand back a handle even on failure. Its message is preferred, else the
      // generic text for the code, and sqlite3_close_v2 accepts the null case.
      const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
      sqlite3_close_v2(db_);
      throw DbError(text, rc);
    }
    // Lets a read wait while another connection holds a lock instead of failing at once.
    sqlite3_busy_timeout(db_, BusyTimeoutMs());
  }
  ~ConsoleConnection() { sqlite3_close_v2(db_); }
  ConsoleConnection(const ConsoleConnection&) = delete;
  ConsoleConnection& operator=(const ConsoleConnection&) = delete;

  sqlite3* Handle() const { return db_; }

  // The one statement of the text, prepared under the pragma refusal.
  Statement Prepare(const QString& sql, TSqlStatementInfo* info) {
    PragmaRefusal refusal(db_);
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &raw, &tail) != SQLITE_OK) {
      refusal.ThrowIfRefused();
      throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    Statement statement(raw);
    *info = TSqlStatementInfo();
    // SQLite gives no statement for text that is only blanks or comments; that is reported as
    // empty, not as an error.
    if (!statement) {
      info->empty = true;
      return statement;
    }
    // Whatever follows must be blank or comments: the driver would run the first statement alone
    // and drop the rest without a word.
    const char* end = text.constData() + text.size();
    // The remainder is prepared only to see whether it holds a statement, and an error in it
    // counts too: "SELECT 1; SELECT 2" and "SELECT 1; junk" are refused, while "SELECT 1; -- note"
    // passes.
    if (tail && tail < end) {
      sqlite3_stmt* next = nullptr;
      const int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, nullptr);
      Statement second(next);
      if (rc != SQLITE_OK || second) throw VarloError(OneStatementText);
    }
    info->readsOnly = sqlite3_stmt_readonly(statement.get()) != 0;
    info->returnsRows = sqlite3_column_count(statement.get()) > 0;
    // Holds the first statement's own text without the remainder; ExecConsoleCommand runs exactly
    // this on the program's connection.
    info->sql = QString::fromUtf8(sqlite3_sql(statement.get()));
    return statement;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Converts by the storage class of each value in this row, not by the declared column type, so one
// column may mix types; NULL gives an invalid QVariant.
QVariant ColumnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default: return QVariant();
  }
}

// Asks the caller, every few dozen milliseconds of a running statement, whether to go on.
class StopCheck {
 public:
  StopCheck(sqlite3* db, const std::function<bool()>& keepGoing) : db_(db), keepGoing_(keepGoing) {
    // Without keepGoing no handler is installed, and the statement cannot be stopped.
    if (!keepGoing_) return;
    asked_.start();
    sqlite3_progress_handler(db_, OpsBetweenChecks, &StopCheck::Check, this);
  }
  ~StopCheck() {
    if (keepGoing_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  StopCheck(const StopCheck&) = delete;
  StopCheck& operator=(const StopCheck&) = delete;

  bool Stopped() const { return stopped_; }

 private:
  static int Check(void* self) {
    auto* check = static_cast<StopCheck*>(self);
    // Once stopped, every later call interrupts again without asking the caller.
    if (check->stopped_) return 1;
    // With AskEveryMs 40, a call within 40 ms of the last question returns 0 at once; the first
    // one after that asks keepGoing and restarts the clock.
    if (check->asked_.elapsed() < AskEveryMs) return 0;
    check->stopped_ = !check->keepGoing_();
    check->asked_.start();
    return check->stopped_ ? 1 : 0;
  }

  sqlite3* db_;
  // Held by reference: the std::function must outlive this object, as it does in RunConsoleQuery,
  // where both live in the same call.
  const std::function<bool()>& keepGoing_;
  QElapsedTimer asked_;
  bool stopped_ = false;
};

}  // namespace

// Prepares on the read-only connection to check the text without running it; the statement is
// finalized when Prepare's result is discarded.
TSqlStatementInfo InspectStatement(const QString& sql) {
  ConsoleConnection console;
  TSqlStatementInfo info;
  console.Prepare(sql, &info);
  return info;
}

TConsoleRows RunConsoleQuery(const QString& sql, const std::function<bool()>& keepGoing, int rowLimit) {
  ConsoleConnection console;
  TSqlStatementInfo info;
  const Statement statement = console.Prepare(sql, &info);
  TConsoleRows result;
  // Empty text gives a result with no columns and no rows.
  if (info.empty) return result;
  // Only what reads and gives rows: transaction control, ATTACH and the like change the connection.
  if (!info.readsOnly || !info.returnsRows) throw VarloError(WritesText);
  const int columns = sqlite3_column_count(statement.get());
  for (int column = 0; column < columns; ++column)
    result.columns << QString::fromUtf8(sqlite3_column_name(statement.get(), column));
  // Installed after the column names are read, so it covers only the stepping.
  const StopCheck stop(console.Handle(), keepGoing);
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // An interruption by the progress handler comes back as a step error; Stopped tells it apart
      // from a real failure.
      if (stop.Stopped()) throw ConsoleStopped();
      throw DbError(QString::fromUtf8(sqlite3_errmsg(console.Handle())), rc);
    }
    // Checked after one more row was stepped, so truncated is set only when a further row exists:
    // rowLimit 100 on exactly 100 rows ends at SQLITE_DONE, untruncated.
    if (result.rows.size() >= rowLimit) {
      result.truncated = true;
      break;
    }
    QVariantList row;
    row.reserve(columns);
    for (int column = 0; column < columns; ++column) row << ColumnValue(statement.get(), column);
    result.rows << row;
  }
  return result;
}

int ExecConsoleCommand(const QString& sql) {
  const TSqlStatementInfo info = InspectStatement(sql);
  if (info.empty) return 0;
  TransactionGuard guard;
  QSqlQuery query(MainDatabase());
  {
    // The same refusal where the program's connection prepares the statement again.
    const PragmaRefusal refusal(MainHandle());
    // Runs info.sql, the first statement's text only, which the program's connection prepares
    // again under the refusal.
    if (!query.exec(info.sql)) {
      refusal.ThrowIfRefused();
      throw DbError(query.lastError().text());
    }
  }
  // Read before finish, which releases the query's statement.
  const int changed = query.numRowsAffected();
  query.finish();
  // Every command is announced as a stock change, whatever table it touched.
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
  return changed;
}

void RecalcConsolePair(const QString& goodsIdText, const QString& storageIdText) {
  bool goodsOk = false, storageOk = false;
  const qint64 goodsId = goodsIdText.trimmed().toLongLong(&goodsOk);
  const qint64 storageId = storageIdText.trimmed().toLongLong(&storageOk);
  // Both IDs must parse as whole numbers after trimming: " 12 " passes, while "12a" or an empty
  // box is refused before any recalculation.
  if (!goodsOk || !storageOk) throw VarloError(QStringLiteral("商品ID和仓库ID必须是整数!"));
  DM_Main->StockEngine()->RecalcStockOfPairs({{goodsId, storageId}});
}

void RepairStock(const std::function<void()>& pump) {
  TransactionGuard guard;
  // Rows without GoodsID are deleted; rows with only a missing or zero StorageID are moved to the
  // chosen storage below.
  ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE GoodsID IS NULL"));
  // The lowest key, so the repair gives the same room every time.
  const QVariant room = ScalarSql(QStringLiteral("SELECT MIN(StorageID) FROM StorageInfo"));
  // With no StorageInfo rows, MIN gives NULL and the storage fix is skipped, but the recalculation
  // still runs.
  if (room.isValid() && !room.isNull()) {
    for (const char* table : {"GoodsStock", "StockDetail", "GoodsStockDetail"})
      ExecSql(QStringLiteral("UPDATE %1 SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0")
                  .arg(QLatin1String(table)),
              {room});
  }
  // Runs in the same transaction after the fixes, so it sees the repaired rows; pump is handed on
  // to the engine.
  DM_Main->StockEngine()->RecalcAllStock(pump);
  AnnounceChange(ChangeKind::Stock);
  guard.CommitOrThrow();
}
