#pragma once
// Storage rules in one place: how dates, date-times and amounts are written to and read from the
// database, the period filter, query helpers that raise on failure, and the transaction guard.
// Every engine and window touches dates, amounts and transactions only through these.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/base/CommandGuard.h"

// Name of the one main connection of the program (the data module's connection).
inline constexpr const char* MainConnectionName = "ADOC_NSM";

// ---- Dates ----
// A date is stored as 'yyyy-MM-dd', a date-time as 'yyyy-MM-dd HH:mm:ss' (never with a 'T').
inline constexpr const char* DbDateFormat = "yyyy-MM-dd";
inline constexpr const char* DbDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// The value to bind for a date: its 'yyyy-MM-dd' text, or NULL for an invalid (empty) date.
QVariant DateToDb(const QDate& date);
// The value to bind for a date-time: 'yyyy-MM-dd HH:mm:ss' (seconds, no fraction), or NULL.
QVariant DateTimeToDb(const QDateTime& dateTime);
// Read a stored date or date-time; either stored form is accepted. NULL or unreadable gives an
// invalid date.
QDate DbToDate(const QVariant& value);
// Read a stored date-time or date (a date reads as its midnight). NULL or unreadable: invalid.
QDateTime DbToDateTime(const QVariant& value);

// The one period filter: "col >= :from AND col < :dayAfterTo", so that a date column and a
// date-time column both hold every moment of the last day. An invalid (empty) date sets no bound;
// with no bound at all the filter is empty. The column name must come from the code (it is
// checked to be a plain, optionally qualified, column name). A tag makes the placeholder names
// unique when one statement holds two filters (":fromS", ":dayAfterToS").
class PeriodFilter {
 public:
  PeriodFilter(const QString& column, const QDate& from, const QDate& to, const QString& tag = QString());

  bool IsEmpty() const { return sql_.isEmpty(); }
  // "col >= :from AND col < :dayAfterTo", one half of it, or empty text.
  const QString& Sql() const { return sql_; }
  // " AND " + Sql(), or empty text: for appending to a WHERE clause that already has a condition.
  QString AndSql() const;
  // " WHERE " + Sql(), or empty text.
  QString WhereSql() const;
  // Placeholder names with their values, in the order they appear.
  const QList<QPair<QString, QVariant>>& Values() const { return values_; }
  // Binds the values to a prepared query.
  void Bind(QSqlQuery& query) const;
  // The same condition with positional placeholders, for a statement bound by position: appends
  // " AND " + the condition to sql and its values to values; nothing for an empty filter.
  void AppendPositional(QString& sql, QVariantList& values) const;

 private:
  QString sql_;
  QString positionalSql_;
  QList<QPair<QString, QVariant>> values_;
};

// True for a plain column name, or one qualified by a table alias ("A.ShipmentDate").
bool IsPlainColumnName(const QString& name);

// ---- Amounts ----
// Currency values are rounded to 4 decimals before they are written.
double RoundCurrency(double value);
// The one zero test for amounts: |value| < 0.00005.
bool IsZeroAmount(double value);
inline constexpr double AmountTolerance = 0.00005;

// ---- Queries ----
// SQLite's result codes that the program tells apart (the driver gives the primary code).
enum SqliteCode : int {
  SqliteBusy = 5,       // another connection holds the lock the statement needs
  SqliteLocked = 6,
  SqliteReadOnly = 8,   // the file (or the connection) is read-only
  SqliteIoError = 10,
  SqliteCorrupt = 11,   // "database disk image is malformed"
  SqliteFull = 13,
  SqliteCantOpen = 14,
  SqliteNotADb = 26,
};
// The SQLite result code of a driver error (0 when it has none).
int SqliteCodeOf(const QSqlError& error);

// What the user reads when the database is busy with another program's saving, and when the
// account set is read-only.
inline constexpr const char* DbBusyMessage = "其他用户正在保存数据,请稍后再试!";
inline constexpr const char* DbReadOnlyMessage = "账套文件是只读的,不能保存数据!";

// What the user reads for a database failure with SQLite's result code: the busy and read-only
// texts above for those codes, DamagedSetText for a damaged file, else the database's own text.
QString DbUserText(int code, const QString& text);
// A damaged account set: the problem found and the folder its backups are in.
QString DamagedSetText(const QString& problem);
// A database failure, carrying the text for the user and SQLite's result code.
class DbError : public VarloError {
 public:
  // A damaged file's code (SqliteCorrupt, SqliteNotADb) is counted in DamageReports.
  explicit DbError(const QString& message, int code = 0);
  // The failure of a statement: DbUserText of the driver's text.
  explicit DbError(const QSqlError& error);
  // The same from SQLite's own code and text.
  static DbError OfDriver(int code, const QString& driverText);
  int Code() const { return code_; }
  // What the database itself said (the message, for a failure in the program's own words): the
  // problem a check names in its own words (a damaged backup is no damaged set).
  QString DriverText() const { return driverText_.isNull() ? Message() : driverText_; }

 private:
  int code_ = 0;
  QString driverText_;
};

// Whether SQLite's result code says the file is damaged (SqliteCorrupt, SqliteNotADb).
bool IsDamageCode(int code);

// How many times in this process the database reported a damaged file (a DbError with such a
// code, a quick check with problems). The data module vouches for a file at a clean close only
// when none came during the session.
quint64 DamageReports();

// The main connection (closed when the data module has not connected yet).
QSqlDatabase MainDatabase();
// Prepares a statement on a connection (the main one by default). The query is forward-only:
// read it from the first row to the last with next(). Raises DbError when it cannot be prepared.
QSqlQuery PrepareQuery(const QString& sql, const QString& connection = QString::fromLatin1(MainConnectionName));
// Executes a prepared query; raises DbError on failure.
void ExecQuery(QSqlQuery& query);
// Prepares, binds the values to the "?" placeholders in order, and executes; raises DbError.
QSqlQuery ExecSql(const QString& sql, const QVariantList& values = {},
                  const QString& connection = QString::fromLatin1(MainConnectionName));
// Runs the statement and stands on its first row; raises VarloError(missingText) when there is
// none (a record that must exist, such as a bill's header), DbError on failure.
QSqlQuery ReadRowOrFail(const QString& sql, const QVariantList& values, const QString& missingText);
// A stored flag (IsSent, IsUpdate, IsExec and the like) is set only when it is exactly 1.
bool IsOne(const QVariant& flag);
// The first column of the first row (an invalid QVariant when there is no row); raises DbError.
QVariant ScalarSql(const QString& sql, const QVariantList& values = {},
                   const QString& connection = QString::fromLatin1(MainConnectionName));

// ---- Transactions ----
// One user action is one transaction. The outermost guard begins it and owns it; a guard opened
// while another is alive on the same connection joins the same transaction. The action is all or
// nothing:
//  - an inner guard that ends without Commit() (an early return or an exception) or that calls
//    Rollback() marks the action failed;
//  - the outermost Commit() then rolls everything back and returns false; so does the outermost
//    guard that ends without Commit(), and a COMMIT the database refuses.
// Engines open guards and never commit on their own; only the outermost guard ends the
// transaction.
//
// The outermost guard of a write takes the file's write lock first (`BEGIN IMMEDIATE`): while
// another program is saving it waits up to the busy timeout and then raises DbError with
// DbBusyMessage, before anything of the action ran. (A deferred transaction would read first and
// then find the lock taken, failing at once without waiting.) A read guard begins a deferred
// transaction: its reads see one state of the file and it takes no write lock; a write inside it
// can fail at once while another program is saving.
enum class TransactionKind { Write, Read };

class TransactionGuard {
 public:
  explicit TransactionGuard(const QString& connection = QString::fromLatin1(MainConnectionName),
                            TransactionKind kind = TransactionKind::Write);
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;

  // Outermost guard: commits unless the action was marked failed; true only when committed.
  // Inner guard: ends its part; true while the action has not failed.
  [[nodiscard]] bool Commit();
  // Commit(), raising DbError when it returns false (the action was marked failed or the commit
  // was refused), so that an enclosing action fails too.
  void CommitOrThrow();
  // Marks the action failed; the outermost guard rolls back at once.
  void Rollback();
  // A refusal found inside the guard before anything was written: the guard ends as committed, so
  // that a caller's transaction goes on, and the refusal comes back to be raised:
  //   throw guard.Refuse(Refusal(text));
  VarloError Refuse(const VarloError& refusal);

  bool IsOutermost() const { return outermost_; }
  // Why the outermost commit or rollback failed (DbBusyMessage when another program held the
  // file, else the driver's text), with SQLite's result code.
  QString LastError() const { return lastError_; }
  int LastErrorCode() const { return lastErrorCode_; }

  // Whether a guard is alive on the connection.
  static bool Active(const QString& connection = QString::fromLatin1(MainConnectionName));
  // Number of the transaction open on the connection (or of the last one): grows by one with
  // every outermost guard.
  static quint64 Serial(const QString& connection = QString::fromLatin1(MainConnectionName));

 private:
  void Finish(bool commit);

  QString connection_;
  bool outermost_ = false;
  bool ended_ = false;
  bool result_ = false;
  QString lastError_;
  int lastErrorCode_ = 0;
};

// Tests switch on a check that every statement writing to the database runs inside a guard of its
// connection (one action, one transaction): a write outside one is refused with DbError before it
// runs and reported to the handler, which fails the test. The program installs no handler and
// checks nothing. Not checked: statements that only read, pragmas (settings of the connection)
// and VACUUM (SQLite runs it only outside a transaction).
using WriteOutsideTransactionHandler = std::function<void(const QString& sql)>;
// Installs the handler (empty: no check); returns the one installed before.
WriteOutsideTransactionHandler SetWriteOutsideTransactionHandler(WriteOutsideTransactionHandler handler);

// Work over many independent items (the rows of an import) in few transactions. The items are
// grouped into chunks of at most `itemsPerChunk` items or about `chunkMilliseconds` of work; a chunk
// is one transaction, durable at its commit. An item that fails is undone alone (CancelItem) and
// the items kept before it stay: Finish commits them. A guard that fails inside an item fails that
// item only. Actions queued for after the commit by an item that is undone are dropped with it.
//
// How an item is undone alone:
enum class ItemUndo {
  // A savepoint of its own: for an item written over several calls that cannot be done again (a
  // bill of many sheet rows). SQLite copies every page an item changes that earlier items of the
  // chunk changed too, so it costs about a page per index per item.
  Savepoint,
  // No savepoint: a failed item takes the chunk back to its start, and the caller does the items
  // kept in it again, in order (TakeUndoneItems). For items that can be done again exactly (a
  // sheet's rows); a failure stops the work, so the items are done again once at most.
  Redo,
};

class ChunkedTransaction {
 public:
  explicit ChunkedTransaction(int itemsPerChunk, int chunkMilliseconds,
                              const QString& connection = QString::fromLatin1(MainConnectionName));
  // An open chunk that was not finished is rolled back.
  ~ChunkedTransaction();
  ChunkedTransaction(const ChunkedTransaction&) = delete;
  ChunkedTransaction& operator=(const ChunkedTransaction&) = delete;

  // Opens the chunk's transaction when none is open (BEGIN IMMEDIATE: raises DbError when another
  // program holds the file past the busy timeout), then the item.
  void BeginItem(ItemUndo undo = ItemUndo::Savepoint);
  // Keeps the item, and commits the chunk when it is full. True when it committed: every item kept
  // so far is stored. Raises DbError when a guard failed inside the item (the item is then undone,
  // the chunk stays open) or when the commit was refused (the whole chunk is then rolled back).
  bool EndItem();
  // Undoes the open item alone; nothing when no item is open. An item of kind Redo takes the items
  // kept in the chunk with it.
  void CancelItem();
  // The number of kept items the last undo of a Redo item took with it (0 after a Savepoint item),
  // once: the caller does them again before its next item.
  int TakeUndoneItems();
  // Undoes an open item, then commits the open chunk; raises DbError when the commit is refused
  // (the chunk is then rolled back). Cancel an open Redo item and do its chunk's items again first.
  void Finish();
  // Whether a chunk is open: items kept in it are stored only by its commit.
  bool ChunkOpen() const { return chunk_ != nullptr; }

 private:
  void RunSavepointStatement(const char* sql);
  void Commit();

  QString connection_;
  int itemsPerChunk_;
  int chunkMilliseconds_;
  std::unique_ptr<TransactionGuard> chunk_;
  qint64 chunkStartedMs_ = 0;
  int items_ = 0;
  int undone_ = 0;
  bool itemOpen_ = false;
  ItemUndo itemUndo_ = ItemUndo::Savepoint;
  size_t queuedBeforeItem_ = 0;
  bool failedBeforeItem_ = false;
  size_t queuedBeforeChunk_ = 0;
  bool failedBeforeChunk_ = false;
};

// Runs the function after the transaction on the main connection commits, or at once when no
// transaction is open; dropped when the transaction rolls back. Used so that open windows reload
// only data that is really stored.
void RunAfterCommit(std::function<void()> action,
                    const QString& connection = QString::fromLatin1(MainConnectionName));
// Runs the function once the outermost guard has ended the transaction, whether it committed or
// rolled back, or at once when no transaction is open. The message service queues its boxes
// here: a box shown inside a transaction would hold the write lock while the user reads it.
void RunAfterTransaction(std::function<void()> action,
                         const QString& connection = QString::fromLatin1(MainConnectionName));

// ---- Database files ----
// Opens a connection of that name on an existing SQLite file, never creating one, and proves that
// it is a database. On failure the connection is closed, the reason is in *error and SQLite's
// result code (0 when it gave none) in *code.
bool OpenDatabaseFile(const QString& connection, const QString& path, bool readOnly, QString* error,
                      int* code = nullptr);
// Whether OpenDatabaseFile's connections wait for the disk at every commit (the default). Tests
// turn it off: their databases are thrown away, and a fresh account set commits once per upgrade
// step.
void SetDurableWrites(bool durable);
// How long a statement of OpenDatabaseFile's connections waits for a lock another program holds
// before it gives up (5000 ms). Tests shorten it; it applies to connections opened afterwards.
int BusyTimeoutMs();
void SetBusyTimeoutMs(int milliseconds);
// Closes and removes a connection opened by OpenDatabaseFile (not the main one).
void RemoveConnection(const QString& connection);
// Replaces a file by another in one atomic step (POSIX rename over the target); the source is
// gone afterwards only on success. Tests may install a replacement to simulate a failure.
bool ReplaceFileAtomically(const QString& from, const QString& to, QString* error);
using FileReplacer = std::function<bool(const QString& from, const QString& to, QString* error)>;
// Installs a replacement for ReplaceFileAtomically (empty restores the real one); returns the old.
FileReplacer SetFileReplacer(FileReplacer replacer);
// Whether a database file can only be read: its owner's write permission is off (a file marked
// read-only, an archive copy), or the file or its folder (where the journal goes) cannot be written
// (a read-only share).
bool IsReadOnlyDatabaseFile(const QString& path);
// `PRAGMA quick_check` on an open connection, after the file's length is held against the pages
// it must hold (a cut end reads as zeros): empty text when the file is sound, else the first
// problems it names (a check that cannot run at all is a problem too).
QString QuickCheckDatabase(const QString& connection);
// The same with `PRAGMA integrity_check`, which also finds an index that no longer matches its
// table (a page changed in place, which the quick check cannot see). It reads every index whole.
QString IntegrityCheckDatabase(const QString& connection);
// Gives a database file the mode of every new database file (0600).
bool MakeFilePrivate(const QString& path);
// Creates a folder with the levels above it that are missing, each with mode 0700 (only its owner
// may list or enter it); folders already there are left as they are. False when it is no folder
// afterwards.
bool MakePrivateFolder(const QString& path);
// Gives an existing folder mode 0700.
bool MakeFolderPrivate(const QString& path);
// Creates an empty file with mode 0600 where none is yet, so no other user can ever open it.
// False with the reason when the name is taken or the folder refuses.
bool CreatePrivateFile(const QString& path, QString* error = nullptr);
// A consistent copy of a database file (`VACUUM INTO`, read on a connection of its own) at a path
// where no file is yet, or into an empty file (a ScratchFile); the copy is private to the user from
// its first byte. A damaged set is never copied (VACUUM INTO would carry the damage into a backup
// that replaces or outlives the sound ones): a file that fails IntegrityCheckDatabase leaves no copy,
// *error is then the problems found and *damaged true. On failure no copy is left and the reason is
// in *error.
bool SnapshotDatabase(const QString& source, const QString& target, QString* error, bool* damaged = nullptr);
