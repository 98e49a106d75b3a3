#pragma once
// Statements stepped through SQLite's own interface on a connection's handle, for the loops where
// Qt's per-value layer costs more than the work itself: the postings, the stock rebuild, the report
// scans and the imports' rows. Values are bound and read as the Qt driver binds and
// reads them (a NULL reads as a null text, an integer as qlonglong, a real as double), so a figure
// is the same whichever way it was read.
//
// The statement is prepared through the connection's Qt driver, which finalises it when the
// connection closes; it is never left open across a close. Placeholders are plain "?" (the driver
// renames them in order; "?1" would not survive it).

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>

#include "core/base/Storage.h"

struct sqlite3_stmt;

// SQLite's statement under a prepared query (null when it has none).
sqlite3_stmt* StatementHandle(const QSqlQuery& query);
// Raises DbError when the statement writes outside a transaction guard while tests check that
// (SetWriteOutsideTransactionHandler); run before its first step.
void CheckWriteInsideTransaction(sqlite3_stmt* statement);

class DirectQuery {
 public:
  // A statement of its own, finalised with the object. Raises DbError when it cannot be prepared.
  explicit DirectQuery(const QString& sql, const QString& connection = QString::fromLatin1(MainConnectionName));
  ~DirectQuery();
  DirectQuery(const DirectQuery&) = delete;
  DirectQuery& operator=(const DirectQuery&) = delete;

  // The statement of this text prepared once for the life of the connection (prepared again after
  // the connection was closed and opened), handed out reset. Use it from one place at a time and
  // do not keep the reference past the operation.
  static DirectQuery& Cached(const QString& sql, const QString& connection = QString::fromLatin1(MainConnectionName));
  // Forgets the cached statements of a connection (before it is removed).
  static void DropCached(const QString& connection);
  // Ends every read a cached statement of the connection left open (at the end of a transaction),
  // so that none holds the file's read lock.
  static void ResetCached(const QString& connection);

  // Binds the value of the placeholder at index (from 0), as QSqlQuery::bindValue does. A running
  // statement is reset first.
  DirectQuery& Bind(int index, qint64 value);
  DirectQuery& Bind(int index, int value) { return Bind(index, static_cast<qint64>(value)); }
  DirectQuery& Bind(int index, double value);
  DirectQuery& Bind(int index, const QString& value);
  DirectQuery& Bind(int index, const QVariant& value);
  DirectQuery& BindNull(int index);
  // Binds the values from index 0, as ExecSql does.
  DirectQuery& BindValues(const QVariantList& values);

  // Steps to the next row; the first call runs the statement. False after the last row, when the
  // statement is reset and may be run again. Raises DbError.
  bool Next();
  // Runs the statement to its end (a write; rows are dropped). Raises DbError.
  void Exec();
  // Ends a read before its last row, so that the statement holds nothing.
  void Reset();

  int ColumnCount() const;
  QString ColumnName(int column) const;
  // The current row's values; what QSqlQuery::value(column) would give, and its conversions.
  bool IsNull(int column) const;
  qint64 Int(int column) const;      // toLongLong: a real is rounded, a text that is no integer is 0
  double Double(int column) const;   // toDouble: a text that is no number is 0
  QString Text(int column) const;    // toString
  QVariant Value(int column) const;
  // Double and Int, none for NULL, from one look at the column.
  std::optional<double> OptionalDouble(int column) const;
  std::optional<qint64> OptionalInt(int column) const;
  // What SQLite holds in a column of the current row, read without making a QVariant: its kind,
  // and a text's UTF-8 bytes (valid until the next step; a NUL follows them).
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind KindOf(int column) const;
  std::string_view Utf8(int column) const;
  // A text as the Qt driver reads it (SQLite's own UTF-16: a byte order mark in front stays, a
  // malformed byte is replaced as SQLite replaces it), where a value must be exactly the driver's.
  QString DriverText(int column) const;

  // Rows changed by the last Exec, and the key of the row it inserted.
  qint64 Changes() const;
  qint64 LastInsertId() const;

 private:
  sqlite3_stmt* Statement();
  [[noreturn]] void Fail(int code);

  QSqlQuery owner_;  // holds the prepared statement; the driver finalises it at a close
  QString sql_;
  sqlite3_stmt* stmt_ = nullptr;  // valid while the owner's statement is
  bool running_ = false;
  // The statement was found alive since its last run ended: its binds and its first step need not
  // look again (nothing between them closes the connection).
  bool checked_ = false;
};
