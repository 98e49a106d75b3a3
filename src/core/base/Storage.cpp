#include "core/base/Storage.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/base/Common.h"
#include "core/base/DirectQuery.h"

// ---- Dates ----

QVariant DateToDb(const QDate& date) {
  if (!date.isValid()) return QVariant(QMetaType::fromType<QString>());
  return date.toString(QString::fromLatin1(DbDateFormat));
}

QVariant DateTimeToDb(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return QVariant(QMetaType::fromType<QString>());
  return dateTime.toString(QString::fromLatin1(DbDateTimeFormat));
}

namespace {

QDate ParseDbDate(const QString& text) {
  if (text.size() < 10) return QDate();
  // yyyy-MM-dd read digit by digit: lists read a date per record, and the format parser is slow.
  int parts[3] = {0, 0, 0};
  int part = 0;
  for (int i = 0; i < 10; ++i) {
    const QChar ch = text.at(i);
    if (i == 4 || i == 7) {
      if (ch != QLatin1Char('-')) return QDate();
      ++part;
    } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
      parts[part] = parts[part] * 10 + (ch.unicode() - '0');
    } else {
      return QDate();
    }
  }
  return QDate(parts[0], parts[1], parts[2]);
}

QDateTime ParseDbDateTime(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.size() == 10) {
    const QDate date = ParseDbDate(text);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
  }
  if (text.size() >= 19) {
    // Tolerate a 'T' and a fraction written by other tools; the stored form has neither.
    QString head = text.left(19);
    if (head.at(10) == QLatin1Char('T')) head[10] = QLatin1Char(' ');
    const QDateTime dt = QDateTime::fromString(head, QString::fromLatin1(DbDateTimeFormat));
    if (dt.isValid()) return dt;
  }
  return QDateTime::fromString(text, Qt::ISODate);
}

}  // namespace

QDate DbToDate(const QVariant& value) {
  if (value.isNull()) return QDate();
  switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    default: break;
  }
  const QString text = value.toString().trimmed();
  const QDate date = ParseDbDate(text);
  if (date.isValid()) return date;
  const QDateTime dt = ParseDbDateTime(text);
  return dt.isValid() ? dt.date() : QDate();
}

QDateTime DbToDateTime(const QVariant& value) {
  if (value.isNull()) return QDateTime();
  switch (value.typeId()) {
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return value.toDateTime();
    default: break;
  }
  return ParseDbDateTime(value.toString());
}

// ---- Period filter ----

bool IsPlainColumnName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
  return pattern.match(name).hasMatch();
}

PeriodFilter::PeriodFilter(const QString& column, const QDate& from, const QDate& to, const QString& tag) {
  static const QRegularExpression tagPattern(QStringLiteral("^[A-Za-z0-9_]*$"));
  if (!IsPlainColumnName(column)) throw std::invalid_argument("PeriodFilter: not a column name");
  if (!tagPattern.match(tag).hasMatch()) throw std::invalid_argument("PeriodFilter: bad tag");
  QStringList parts, positional;
  if (from.isValid()) {
    const QString name = QStringLiteral(":from") + tag;
    parts << column + QStringLiteral(" >= ") + name;
    positional << column + QStringLiteral(" >= ?");
    values_.append({name, DateToDb(from)});
  }
  const QDate dayAfterTo = to.isValid() ? to.addDays(1) : QDate();
  if (dayAfterTo.isValid()) {
    const QString name = QStringLiteral(":dayAfterTo") + tag;
    parts << column + QStringLiteral(" < ") + name;
    positional << column + QStringLiteral(" < ?");
    values_.append({name, DateToDb(dayAfterTo)});
  }
  sql_ = parts.join(QStringLiteral(" AND "));
  positionalSql_ = positional.join(QStringLiteral(" AND "));
}

QString PeriodFilter::AndSql() const {
  return sql_.isEmpty() ? QString() : QStringLiteral(" AND ") + sql_;
}

QString PeriodFilter::WhereSql() const {
  return sql_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql_;
}

void PeriodFilter::Bind(QSqlQuery& query) const {
  for (const auto& [name, value] : values_) query.bindValue(name, value);
}

void PeriodFilter::AppendPositional(QString& sql, QVariantList& values) const {
  if (sql_.isEmpty()) return;
  sql += QStringLiteral(" AND ") + positionalSql_;
  for (const auto& named : values_) values.append(named.second);
}

// ---- Amounts ----

double RoundCurrency(double value) {
  // Most values are rounded already (k / 10000 as the nearest double): they come back as they are,
  // without the decimal rounding, which the stock rebuild would otherwise pay for every lot.
  if (std::fabs(value) < 1e11) {
    const double scaled = std::nearbyint(value * 10000.0);
    if (scaled / 10000.0 == value) return value == 0.0 ? 0.0 : value;
  }
  return RoundTo(value, 4);
}

bool IsZeroAmount(double value) { return std::fabs(value) < AmountTolerance; }

// ---- Queries ----

int SqliteCodeOf(const QSqlError& error) { return error.nativeErrorCode().toInt(); }

QString DbUserText(int code, const QString& text) {
  switch (code) {
    case SqliteBusy:
    case SqliteLocked: return QString::fromUtf8(DbBusyMessage);
    case SqliteReadOnly: return QString::fromUtf8(DbReadOnlyMessage);
    // Said at once, with the way out: the session goes on only on the user's word.
    case SqliteCorrupt:
    case SqliteNotADb: return DamagedSetText(text);
    default: return text;
  }
}

QString DamagedSetText(const QString& problem) {
  const QString backups = AutoBackPath.isEmpty() ? AppPath + QStringLiteral("Backup/") : AutoBackPath;
  return QStringLiteral("账套文件已损坏(%1)。\n请用备份恢复账套,备份在:%2").arg(problem, QDir::toNativeSeparators(backups));
}

namespace {

std::atomic<quint64> damageReports{0};

}  // namespace

quint64 DamageReports() { return damageReports.load(); }

bool IsDamageCode(int code) { return code == SqliteCorrupt || code == SqliteNotADb; }

DbError::DbError(const QString& message, int code) : VarloError(message), code_(code) {
  if (IsDamageCode(code)) ++damageReports;
}

DbError::DbError(const QSqlError& error) : DbError(OfDriver(SqliteCodeOf(error), error.text())) {}

DbError DbError::OfDriver(int code, const QString& driverText) {
  DbError error(DbUserText(code, driverText), code);
  error.driverText_ = driverText;
  return error;
}

QSqlDatabase MainDatabase() {
  return QSqlDatabase::database(QString::fromLatin1(MainConnectionName), false);
}

QSqlQuery PrepareQuery(const QString& sql, const QString& connection) {
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  if (!db.isOpen()) throw DbError(QStringLiteral("数据库未连接!"));
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(sql)) {
    qWarning().noquote() << "SQL prepare failed:" << sql << query.lastError().text();
    throw DbError(query.lastError());
  }
  return query;
}

void ExecQuery(QSqlQuery& query) {
  CheckWriteInsideTransaction(StatementHandle(query));
  if (!query.exec()) {
    qWarning().noquote() << "SQL failed:" << query.lastQuery() << query.lastError().text();
    throw DbError(query.lastError());
  }
}

QSqlQuery ExecSql(const QString& sql, const QVariantList& values, const QString& connection) {
  QSqlQuery query = PrepareQuery(sql, connection);
  for (const QVariant& v : values) query.addBindValue(v);
  ExecQuery(query);
  return query;
}

QSqlQuery ReadRowOrFail(const QString& sql, const QVariantList& values, const QString& missingText) {
  QSqlQuery query = ExecSql(sql, values);
  if (!query.next()) throw VarloError(missingText);
  return query;
}

bool IsOne(const QVariant& flag) { return !flag.isNull() && flag.toInt() == 1; }

QVariant ScalarSql(const QString& sql, const QVariantList& values, const QString& connection) {
  QSqlQuery query = ExecSql(sql, values, connection);
  if (!query.next()) return QVariant();
  return query.value(0);
}

// ---- Transactions ----

namespace {

struct TransactionState {
  int depth = 0;
  sqlite3* handle = nullptr;  // the connection's, while a guard is alive
  bool failed = false;
  quint64 serial = 0;
  std::vector<std::function<void()>> afterCommit;
  std::vector<std::function<void()>> afterEnd;
};

// Runs queued actions; one that raises is logged and the others still run (a guard may end
// while an exception unwinds).
void RunActions(std::vector<std::function<void()>>& queued) {
  std::vector<std::function<void()>> actions;
  actions.swap(queued);
  for (auto& action : actions) {
    try {
      action();
    } catch (...) {
      qWarning().noquote() << "Action after the transaction failed:" << DescribeCurrentException();
    }
  }
}

std::map<QString, TransactionState>& TransactionStates() {
  static std::map<QString, TransactionState> states;
  return states;
}

}  // namespace

TransactionGuard::TransactionGuard(const QString& connection, TransactionKind kind) : connection_(connection) {
  TransactionState& state = TransactionStates()[connection_];
  if (state.depth == 0) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) throw DbError(QStringLiteral("数据库未连接!"));
    if (kind == TransactionKind::Write) {
      // The write lock before anything else, so that the busy timeout applies to it.
      QSqlQuery begin(db);
      if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) throw DbError(begin.lastError());
    } else if (!db.transaction()) {
      throw DbError(db.lastError());
    }
    state.failed = false;
    state.afterCommit.clear();
    state.afterEnd.clear();
    const QVariant handle = db.driver()->handle();
    state.handle = qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData())
                                                               : nullptr;
    ++state.serial;
    outermost_ = true;
  }
  ++state.depth;
}

TransactionGuard::~TransactionGuard() { Finish(false); }

bool TransactionGuard::Commit() {
  Finish(true);
  return result_;
}

void TransactionGuard::CommitOrThrow() {
  if (!Commit())
    throw DbError(lastError_.isEmpty() ? QStringLiteral("数据保存失败,操作已撤销。") : lastError_, lastErrorCode_);
}

VarloError TransactionGuard::Refuse(const VarloError& refusal) {
  CommitOrThrow();
  return refusal;
}

void TransactionGuard::Rollback() { Finish(false); }

bool TransactionGuard::Active(const QString& connection) {
  const auto& states = TransactionStates();
  const auto it = states.find(connection);
  return it != states.end() && it->second.depth > 0;
}

quint64 TransactionGuard::Serial(const QString& connection) {
  const auto& states = TransactionStates();
  const auto it = states.find(connection);
  return it == states.end() ? 0 : it->second.serial;
}

void TransactionGuard::Finish(bool commit) {
  if (ended_) return;
  ended_ = true;
  TransactionState& state = TransactionStates()[connection_];
  if (!commit) state.failed = true;
  if (state.depth > 0) --state.depth;
  if (!outermost_) {
    result_ = !state.failed;
    return;
  }
  // The outermost guard ends the transaction. An inner guard still alive here means its part
  // has not finished: that is a failure too.
  if (state.depth > 0) state.failed = true;
  state.depth = 0;
  // No statement kept for the connection's life goes on reading past the transaction.
  DirectQuery::ResetCached(connection_);
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // Run as statements (not through the driver's calls), so that SQLite's result code is kept.
  const auto end = [&db](const char* statement, QSqlError* error) {
    QSqlQuery query(db);
    if (query.exec(QString::fromLatin1(statement))) return true;
    *error = query.lastError();
    return false;
  };
  QSqlError error;
  if (!state.failed) {
    if (end("COMMIT", &error)) {
      result_ = true;
      state.failed = false;
      RunActions(state.afterCommit);
      RunActions(state.afterEnd);
      return;
    }
    // A commit waits for other programs' reads to end; after the busy timeout it is refused and
    // the action is rolled back.
    qWarning().noquote() << "COMMIT failed:" << error.text();
    lastError_ = DbError(error).Message();
    lastErrorCode_ = SqliteCodeOf(error);
  }
  if (!end("ROLLBACK", &error)) {
    qWarning().noquote() << "ROLLBACK failed:" << error.text();
    if (lastError_.isEmpty()) {
      lastError_ = error.text();
      lastErrorCode_ = SqliteCodeOf(error);
    }
  }
  result_ = false;
  state.failed = false;
  state.afterCommit.clear();
  RunActions(state.afterEnd);
}

namespace {

WriteOutsideTransactionHandler& WriteOutsideHandler() {
  static WriteOutsideTransactionHandler handler;
  return handler;
}

// Statements that may write outside a guard: a pragma sets the connection up (or reads), and
// SQLite refuses VACUUM inside a transaction.
bool WritesOutsideTransactionByRule(const char* sql) {
  while (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '\r') ++sql;
  return sqlite3_strnicmp(sql, "PRAGMA", 6) == 0 || sqlite3_strnicmp(sql, "VACUUM", 6) == 0;
}

}  // namespace

WriteOutsideTransactionHandler SetWriteOutsideTransactionHandler(WriteOutsideTransactionHandler handler) {
  WriteOutsideTransactionHandler previous = std::move(WriteOutsideHandler());
  WriteOutsideHandler() = std::move(handler);
  return previous;
}

void CheckWriteInsideTransaction(sqlite3_stmt* statement) {
  if (!WriteOutsideHandler() || !statement || sqlite3_stmt_readonly(statement)) return;
  const char* sql = sqlite3_sql(statement);
  if (!sql || WritesOutsideTransactionByRule(sql)) return;
  sqlite3* db = sqlite3_db_handle(statement);
  for (const auto& [connection, state] : TransactionStates())
    if (state.depth > 0 && state.handle == db) return;
  const QString text = QString::fromUtf8(sql);
  WriteOutsideHandler()(text);
  throw DbError(QStringLiteral("A write outside a transaction guard: ") + text);
}

void RunAfterCommit(std::function<void()> action, const QString& connection) {
  if (!action) return;
  if (!TransactionGuard::Active(connection)) {
    action();
    return;
  }
  TransactionStates()[connection].afterCommit.push_back(std::move(action));
}

void RunAfterTransaction(std::function<void()> action, const QString& connection) {
  if (!action) return;
  if (!TransactionGuard::Active(connection)) {
    action();
    return;
  }
  TransactionStates()[connection].afterEnd.push_back(std::move(action));
}

// ---- Chunks of items ----

namespace {

const char* const SavepointSql = "SAVEPOINT VarloItem";
const char* const ReleaseSql = "RELEASE VarloItem";
const char* const RollbackToSql = "ROLLBACK TO VarloItem";
// Opened as the chunk's transaction begins, before anything is written: SQLite then copies no
// page for it, the rollback journal already holds what it needs.
const char* const ChunkSavepointSql = "SAVEPOINT VarloChunk";
const char* const ChunkReleaseSql = "RELEASE VarloChunk";
const char* const ChunkRollbackToSql = "ROLLBACK TO VarloChunk";

qint64 MonotonicMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

}  // namespace

ChunkedTransaction::ChunkedTransaction(int itemsPerChunk, int chunkMilliseconds, const QString& connection)
    : connection_(connection), itemsPerChunk_(std::max(1, itemsPerChunk)), chunkMilliseconds_(chunkMilliseconds) {}

ChunkedTransaction::~ChunkedTransaction() {
  if (!chunk_) return;
  try {
    CancelItem();
  } catch (...) {
    // The chunk's guard rolls back below.
  }
  chunk_->Rollback();
}

void ChunkedTransaction::RunSavepointStatement(const char* sql) {
  DirectQuery::Cached(QString::fromLatin1(sql), connection_).Exec();
}

void ChunkedTransaction::BeginItem(ItemUndo undo) {
  if (itemOpen_) CancelItem();
  TransactionState& state = TransactionStates()[connection_];
  if (!chunk_) {
    chunk_ = std::make_unique<TransactionGuard>(connection_);
    chunkStartedMs_ = MonotonicMs();
    items_ = 0;
    queuedBeforeChunk_ = state.afterCommit.size();
    failedBeforeChunk_ = state.failed;
    try {
      RunSavepointStatement(ChunkSavepointSql);
    } catch (...) {
      chunk_.reset();
      throw;
    }
  }
  undone_ = 0;
  queuedBeforeItem_ = state.afterCommit.size();
  failedBeforeItem_ = state.failed;
  if (undo == ItemUndo::Savepoint) RunSavepointStatement(SavepointSql);
  itemUndo_ = undo;
  itemOpen_ = true;
}

bool ChunkedTransaction::EndItem() {
  if (!itemOpen_) return false;
  if (TransactionStates()[connection_].failed && !failedBeforeItem_) {
    CancelItem();
    throw DbError(QStringLiteral("数据保存失败,操作已撤销。"));
  }
  if (itemUndo_ == ItemUndo::Savepoint) RunSavepointStatement(ReleaseSql);
  itemOpen_ = false;
  ++items_;
  if (items_ < itemsPerChunk_ && MonotonicMs() - chunkStartedMs_ < chunkMilliseconds_) return false;
  Commit();
  return true;
}

void ChunkedTransaction::CancelItem() {
  if (!itemOpen_) return;
  itemOpen_ = false;
  TransactionState& state = TransactionStates()[connection_];
  try {
    if (itemUndo_ == ItemUndo::Savepoint) {
      RunSavepointStatement(RollbackToSql);
      RunSavepointStatement(ReleaseSql);
      // What the item's guards marked and queued goes with it.
      state.failed = failedBeforeItem_;
      if (state.afterCommit.size() > queuedBeforeItem_) state.afterCommit.resize(queuedBeforeItem_);
    } else {
      // Back to the chunk's start, which stays open for the items done again.
      RunSavepointStatement(ChunkRollbackToSql);
      state.failed = failedBeforeChunk_;
      if (state.afterCommit.size() > queuedBeforeChunk_) state.afterCommit.resize(queuedBeforeChunk_);
      undone_ = items_;
      items_ = 0;
    }
  } catch (const DbError& error) {
    // SQLite ends the whole transaction after some failures (a full disk): the chunk is lost.
    qWarning().noquote() << "Undoing an item failed:" << error.Message();
    state.failed = true;
    undone_ = 0;
  }
}

int ChunkedTransaction::TakeUndoneItems() { return std::exchange(undone_, 0); }

void ChunkedTransaction::Commit() {
  std::unique_ptr<TransactionGuard> chunk = std::move(chunk_);
  // Released first, so that a chunk inside a caller's transaction leaves no savepoint behind.
  if (!TransactionStates()[connection_].failed) RunSavepointStatement(ChunkReleaseSql);
  chunk->CommitOrThrow();
}

void ChunkedTransaction::Finish() {
  CancelItem();
  undone_ = 0;
  if (!chunk_) return;
  Commit();
}

// ---- Database files ----

namespace {
bool durableWrites = true;
int busyTimeoutMs = 5000;
}

void SetDurableWrites(bool durable) { durableWrites = durable; }

int BusyTimeoutMs() { return busyTimeoutMs; }

void SetBusyTimeoutMs(int milliseconds) { busyTimeoutMs = milliseconds; }

bool OpenDatabaseFile(const QString& connection, const QString& path, bool readOnly, QString* error, int* code) {
  int failureCode = 0;
  auto fail = [&](const QString& text) {
    if (error) *error = text;
    if (code) *code = failureCode;
    return false;
  };
  const QFileInfo info(path);
  // SQLite would create a missing file; a missing file is a failure here.
  if (path.isEmpty() || !info.isFile()) return fail(QStringLiteral("file not found: ") + path);
  DirectQuery::DropCached(connection);
  QSqlDatabase db = QSqlDatabase::contains(connection)
                        ? QSqlDatabase::database(connection, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
  db.close();
  // mode=rw (or ro) never creates the file, even if it vanished since the check above.
  QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
  db.setDatabaseName(url.toString(QUrl::FullyEncoded));
  QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
  if (readOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
  db.setConnectOptions(options);
  if (!db.open()) {
    failureCode = SqliteCodeOf(db.lastError());
    return fail(db.lastError().text());
  }
  QString probeError;
  {
    // Opening succeeds on any file; reading the schema proves it is a database.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
      probeError = probe.lastError().text();
      failureCode = SqliteCodeOf(probe.lastError());
    }
  }
  if (probeError.isEmpty() && !durableWrites && !readOnly) {
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous = OFF"))) probeError = pragma.lastError().text();
  }
  if (!probeError.isEmpty()) {
    db.close();
    return fail(probeError);
  }
  return true;
}

void RemoveConnection(const QString& connection) {
  DirectQuery::DropCached(connection);
  if (!QSqlDatabase::contains(connection)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
}

namespace {

bool RenameOver(const QString& from, const QString& to, QString* error) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

FileReplacer& CurrentReplacer() {
  static FileReplacer replacer = RenameOver;
  return replacer;
}

}  // namespace

bool ReplaceFileAtomically(const QString& from, const QString& to, QString* error) {
  return CurrentReplacer()(from, to, error);
}

FileReplacer SetFileReplacer(FileReplacer replacer) {
  FileReplacer previous = CurrentReplacer();
  CurrentReplacer() = replacer ? std::move(replacer) : FileReplacer(RenameOver);
  return previous;
}

bool IsReadOnlyDatabaseFile(const QString& path) {
  const QFileInfo info(path);
  // The owner's bit counts even for a user who could write anyway: it is how a file is marked
  // read-only.
  if (!info.permission(QFile::WriteOwner) || !info.isWritable()) return true;
  return !QFileInfo(info.absolutePath()).isWritable();
}

namespace {

// A file cut short: SQLite reads the missing end of its last page as zeros, which the quick check
// cannot tell from unused space, so the length is held against the pages the file must hold.
// Empty text when the file is long enough (or is no file: an in-memory database).
QString MissingEnd(const QString& connection) {
  QSqlQuery q(QSqlDatabase::database(connection, false));
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT (SELECT page_count FROM pragma_page_count()) * (SELECT page_size FROM "
                             "pragma_page_size()), (SELECT file FROM pragma_database_list WHERE name = 'main')")) ||
      !q.next())
    return QString();
  const qint64 needed = q.value(0).toLongLong();
  const QString file = q.value(1).toString();
  if (file.isEmpty()) return QString();
  const qint64 size = QFileInfo(file).size();
  if (size >= needed) return QString();
  return QStringLiteral("文件末尾缺少%1字节").arg(needed - size);
}

}  // namespace

namespace {

QString CheckDatabase(const QString& connection, const QString& pragma) {
  const QString cut = MissingEnd(connection);
  if (!cut.isEmpty()) {
    ++damageReports;
    return cut;
  }
  QSqlQuery check(QSqlDatabase::database(connection, false));
  check.setForwardOnly(true);
  if (!check.exec(pragma)) {
    ++damageReports;
    return check.lastError().text();
  }
  QStringList problems;
  while (check.next()) problems << check.value(0).toString();
  if (check.lastError().isValid()) problems << check.lastError().text();
  if (problems == QStringList{QStringLiteral("ok")}) return QString();
  ++damageReports;
  return problems.isEmpty() ? pragma + QStringLiteral(" gave no result") : problems.join(QLatin1Char('\n'));
}

}  // namespace

QString QuickCheckDatabase(const QString& connection) {
  return CheckDatabase(connection, QStringLiteral("PRAGMA quick_check(5)"));
}

QString IntegrityCheckDatabase(const QString& connection) {
  return CheckDatabase(connection, QStringLiteral("PRAGMA integrity_check(5)"));
}

bool MakeFilePrivate(const QString& path) {
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool MakePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QString folder = QDir::cleanPath(QDir(path).absolutePath());
  if (QFileInfo(folder).isDir()) return true;
  // Made from the top, so that every level this call creates has the mode from its first moment.
  QStringList missing;
  for (QString level = folder; !QFileInfo::exists(level); level = QFileInfo(level).absolutePath()) {
    missing.prepend(level);
    if (QFileInfo(level).isRoot()) break;
  }
  for (const QString& level : missing)
    if (::mkdir(QFile::encodeName(level).constData(), S_IRWXU) != 0 && errno != EEXIST) return false;
  return QFileInfo(folder).isDir();
}

bool MakeFolderPrivate(const QString& path) {
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool CreatePrivateFile(const QString& path, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path;
    return false;
  }
  ::close(fd);
  return true;
}

bool SnapshotDatabase(const QString& source, const QString& target, QString* error, bool* damaged) {
  if (damaged) *damaged = false;
  const QFileInfo existing(target);
  if (existing.exists() && (!existing.isFile() || existing.size() > 0)) {
    if (error) *error = QStringLiteral("file exists: ") + target;
    return false;
  }
  // Private from the first byte: VACUUM INTO writes into an empty file that is already there.
  if (!existing.exists() && !CreatePrivateFile(target, error)) return false;
  MakeFilePrivate(target);
  static int serial = 0;
  const QString connection = QStringLiteral("Snapshot%1").arg(++serial);
  int code = 0;
  bool copied = OpenDatabaseFile(connection, source, true, error, &code);
  // A file whose schema cannot even be read is as damaged as one that fails the check.
  if (!copied && damaged) *damaged = IsDamageCode(code);
  if (copied) {
    const QString problems = IntegrityCheckDatabase(connection);
    if (!problems.isEmpty()) {
      copied = false;
      if (error) *error = problems;
      if (damaged) *damaged = true;
    }
  }
  if (copied) {
    QSqlQuery vacuum(QSqlDatabase::database(connection, false));
    vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(target);
    copied = vacuum.exec();
    if (!copied && error) *error = vacuum.lastError().text();
    if (!copied && damaged) *damaged = IsDamageCode(SqliteCodeOf(vacuum.lastError()));
  }
  RemoveConnection(connection);
  if (!copied) {
    QFile::remove(target);
    return false;
  }
  MakeFilePrivate(target);
  return true;
}
