/*
 * Runs SQLite statements straight on the sqlite3_stmt that a Qt-prepared QSqlQuery owns. The
 * constructor prepares the statement through the driver and takes out the handle. Binds and steps
 * then call SQLite directly, and the column readers copy the driver's conversions. Two flags carry
 * the state: running_ means a step returned a row and no reset has followed, and checked_ means
 * the owner was found still holding stmt_ since the last run ended. Next, Reset and Fail clear
 * both flags when a run ends, so the next run checks again through Statement(). Cached keeps one
 * object per connection and SQL text.
 */
#include "core/base/DirectQuery.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <map>
#include <string_view>
#include <memory>

namespace {

// What the Qt driver adds to SQLite's text when a step fails, so that messages read the same
// whichever way the statement ran.
const char* const FetchFailedText = "Unable to fetch row";

sqlite3_stmt* StatementOf(const QSqlQuery& owner) { return StatementHandle(owner); }

// Null as the Qt driver sees it: also a null text, a null byte array and an invalid date.
bool IsNullValue(const QVariant& value) {
  // An invalid or isNull variant is null. Beyond that, a QString or QByteArray is tested on its
  // own null state, so a variant holding QString() binds as NULL while an empty but non-null text
  // binds as ''.
  if (!value.isValid() || value.isNull()) return true;
  switch (value.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(value.constData())->isNull();
    // A default or unparsable date, or date and time, counts as null and binds NULL rather than an
    // empty text.
    case QMetaType::QDate: return !value.toDate().isValid();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    default: return false;
  }
}

using CacheOfConnection = std::map<QString, std::unique_ptr<DirectQuery>>;

// A function-local static map, built on first use: connection name to (SQL text to owned
// DirectQuery). Entries live until DropCached or the re-prepare in Cached erases them.
std::map<QString, CacheOfConnection>& Caches() {
  static std::map<QString, CacheOfConnection> caches;
  return caches;
}

}  // namespace

// The pointer is unwrapped only when the handle's type name is exactly "sqlite3_stmt*", so any
// other driver or a result without a handle yields null.
sqlite3_stmt* StatementHandle(const QSqlQuery& query) {
  const QSqlResult* result = query.result();
  if (!result) return nullptr;
  const QVariant handle = result->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
  return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// owner_ is declared and so built before stmt_, which lets the handle be read from it in the body.
// If there is no handle, DbError is thrown and no object exists.
DirectQuery::DirectQuery(const QString& sql, const QString& connection)
    : owner_(PrepareQuery(sql, connection)), sql_(sql) {
  stmt_ = StatementOf(owner_);
  if (!stmt_) throw DbError(QStringLiteral("数据库未连接!"));
}

// When the owner's statement no longer matches, stmt_ may already be finalised and must not be
// touched.
DirectQuery::~DirectQuery() {
  // The statement is the owner's: it is finalised with it (or was, at a close).
  if (running_ && StatementOf(owner_) == stmt_) sqlite3_reset(stmt_);
}

// operator[] adds an empty map for an unknown connection. A hit is reused only when the owner
// still holds the same non-null statement. Reset then ends any open run, and checked_ is set
// because that check was just made. Otherwise the stale entry is erased and a new one prepared; if
// that throws, the cache keeps no entry for the text.
DirectQuery& DirectQuery::Cached(const QString& sql, const QString& connection) {
  CacheOfConnection& cache = Caches()[connection];
  auto found = cache.find(sql);
  if (found != cache.end()) {
    // A statement the driver finalised at a close is prepared again.
    if (StatementOf(found->second->owner_) == found->second->stmt_ && found->second->stmt_) {
      found->second->Reset();
      found->second->checked_ = true;
      return *found->second;
    }
    cache.erase(found);
  }
  auto query = std::make_unique<DirectQuery>(sql, connection);
  DirectQuery& result = *query;
  cache.emplace(sql, std::move(query));
  return result;
}

void DirectQuery::DropCached(const QString& connection) { Caches().erase(connection); }

// Reset does nothing on a statement that is not running, so only open reads are ended.
void DirectQuery::ResetCached(const QString& connection) {
  const auto found = Caches().find(connection);
  if (found == Caches().end()) return;
  for (auto& [sql, query] : found->second) query->Reset();
}

// Value i goes to placeholder i, and each Bind resets a running statement first.
DirectQuery& DirectQuery::BindValues(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) Bind(i, values[i]);
  return *this;
}

// When checked_ is false, the owner is asked again whether it still holds stmt_, and DbError is
// thrown otherwise.
sqlite3_stmt* DirectQuery::Statement() {
  // Checked once for every run: the connection may have been closed since the last.
  if (checked_) return stmt_;
  if (StatementOf(owner_) != stmt_ || !stmt_) throw DbError(QStringLiteral("数据库未连接!"));
  checked_ = true;
  return stmt_;
}

// The message is read before the reset and the flags cleared before throwing, so the statement is
// left idle and its next use checks again. The text is SQLite's message, a space, then the
// driver's suffix.
void DirectQuery::Fail(int code) {
  sqlite3* db = sqlite3_db_handle(stmt_);
  const QString database = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_reset(stmt_);
  running_ = false;
  checked_ = false;
  const QString text = database + QLatin1Char(' ') + QLatin1String(FetchFailedText);
  qWarning().noquote() << "SQL failed:" << sql_ << text;
  throw DbError::OfDriver(code, text);
}

// The reset comes first because SQLite refuses binds on a stepped statement. index + 1 maps the
// 0-based index to SQLite's 1-based one, so Bind(0, …) fills the first "?".
DirectQuery& DirectQuery::Bind(int index, qint64 value) {
  Reset();
  sqlite3_bind_int64(Statement(), index + 1, value);
  return *this;
}

DirectQuery& DirectQuery::Bind(int index, double value) {
  Reset();
  sqlite3_bind_double(Statement(), index + 1, value);
  return *this;
}

DirectQuery& DirectQuery::Bind(int index, const QString& value) {
  Reset();
  if (value.isNull()) {
    sqlite3_bind_null(Statement(), index + 1);
  } else {
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is destroyed when this method
    // returns.
    sqlite3_bind_text(Statement(), index + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

DirectQuery& DirectQuery::BindNull(int index) {
  Reset();
  sqlite3_bind_null(Statement(), index + 1);
  return *this;
}

// Int, Bool, UInt and LongLong bind as 64-bit integers (true gives 1). A QDateTime binds as ISO
// text with milliseconds, "yyyy-MM-ddTHH:mm:ss.zzz". Any other type binds through toString.
DirectQuery& DirectQuery::Bind(int index, const QVariant& value) {
  if (IsNullValue(value)) return BindNull(index);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return Bind(index, value.toLongLong());
    case QMetaType::Double:
      return Bind(index, value.toDouble());
    case QMetaType::QByteArray: {
      Reset();
      const QByteArray bytes = value.toByteArray();
      sqlite3_bind_blob(Statement(), index + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      return *this;
    }
    case QMetaType::QDateTime:
      return Bind(index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QString:
      return Bind(index, *static_cast<const QString*>(value.constData()));
    default:
      return Bind(index, value.toString());
  }
}

// A running statement skips the check. Before a first step, Statement() checks it and the
// transaction check runs. On SQLITE_DONE the statement is reset with its binds kept, so the next
// Next runs it again. Any other code throws through Fail.
bool DirectQuery::Next() {
  sqlite3_stmt* stmt = running_ ? stmt_ : Statement();
  if (!running_) CheckWriteInsideTransaction(stmt);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    running_ = true;
    return true;
  }
  if (rc != SQLITE_DONE) Fail(rc);
  sqlite3_reset(stmt);
  running_ = false;
  checked_ = false;
  return false;
}

// The reset ends a read a caller left half done, so the loop runs the statement from its start.
void DirectQuery::Exec() {
  Reset();
  while (Next()) {
  }
}

void DirectQuery::Reset() {
  if (!running_) return;
  running_ = false;
  checked_ = false;
  if (StatementOf(owner_) == stmt_ && stmt_) sqlite3_reset(stmt_);
}

// The column readers use stmt_ without Statement()'s check, so they are valid only on the current
// row of a live statement.
int DirectQuery::ColumnCount() const { return sqlite3_column_count(stmt_); }

QString DirectQuery::ColumnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }

// The accessors take the column's value once and read it without the connection's lock: the
// statement is used by one thread.

bool DirectQuery::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// An integer is returned as is. A real is rounded by qRound64, so 2.5 gives 3. NULL gives 0. Text
// or blob goes through Value and toLongLong, so "12" gives 12 and "abc" gives 0.
qint64 DirectQuery::Int(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(value);
    case SQLITE_FLOAT: return qRound64(sqlite3_value_double(value));
    case SQLITE_NULL: return 0;
    default: return Value(column).toLongLong();
  }
}

double DirectQuery::Double(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_NULL: return 0;
    default: return Value(column).toDouble();
  }
}

// These are the same conversions as Double and Int, but NULL gives nullopt.
std::optional<double> DirectQuery::OptionalDouble(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_NULL: return std::nullopt;
    default: return Value(column).toDouble();
  }
}

std::optional<qint64> DirectQuery::OptionalInt(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(value);
    case SQLITE_FLOAT: return qRound64(sqlite3_value_double(value));
    case SQLITE_NULL: return std::nullopt;
    default: return Value(column).toLongLong();
  }
}

QString DirectQuery::Text(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return QString();
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return QString::fromUtf8(text, sqlite3_value_bytes(value));
    }
    default: return Value(column).toString();
  }
}

// NULL becomes a null QVariant typed QString, as the driver reports it. The default branch covers
// TEXT.
QVariant DirectQuery::Value(int column) const {
  sqlite3_value* value = sqlite3_column_value(stmt_, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(value));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
      const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      return QVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
    }
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
  }
}

DirectQuery::Kind DirectQuery::KindOf(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_NULL: return Kind::Null;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Text;
  }
}

// A null pointer from SQLite gives an empty view. The byte count is taken after the text, so it
// measures the UTF-8 form just produced.
std::string_view DirectQuery::Utf8(int column) const {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// The byte count is divided by sizeof(QChar), 2, to get UTF-16 units.
QString DirectQuery::DriverText(int column) const {
  const void* text = sqlite3_column_text16(stmt_, column);
  if (!text) return QString();
  return QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(stmt_, column) / qsizetype(sizeof(QChar)));
}

// Both are per connection, so they reflect the last statement run on it, whichever object ran it.
qint64 DirectQuery::Changes() const { return sqlite3_changes64(sqlite3_db_handle(stmt_)); }

qint64 DirectQuery::LastInsertId() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(stmt_)); }
