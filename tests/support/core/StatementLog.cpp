/*
 * Hooks SQLite's profile trace on the raw handle of a Qt connection. Each statement that finishes
 * is then appended to the log with its VM step and full-scan counters, plus the answer of an
 * optional check. The destructor removes the hook.
 */
#include "support/core/StatementLog.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <stdexcept>

#include "core/base/Storage.h"

StatementLog::StatementLog(const QString& connection) {
  const QSqlDatabase db =
      QSqlDatabase::database(connection.isEmpty() ? QString::fromLatin1(MainConnectionName) : connection, false);
  const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
  // Throws unless the connection is open and its driver hands out a sqlite3* handle.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) throw std::runtime_error("no open connection");
  db_ = *static_cast<sqlite3* const*>(handle.constData());
  // SQLITE_TRACE_PROFILE calls Trace each time a statement finishes, with this log as context.
  sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, &StatementLog::Trace, this);
}

// Unhooks the trace so SQLite never calls back into a destroyed log.
StatementLog::~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }

int StatementLog::Trace(unsigned, void* self, void* statement, void*) {
  auto* log = static_cast<StatementLog*>(self);
  auto* stmt = static_cast<sqlite3_stmt*>(statement);
  LoggedStatement entry;
  entry.sql = QString::fromUtf8(sqlite3_sql(stmt));
  // Reset as read, so a statement run again counts its own run only.
  entry.vmSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
  entry.fullScanSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
  entry.duringCheck = log->check_ && log->check_();
  log->statements_.push_back(entry);
  return 0;
}

std::vector<LoggedStatement> StatementLog::Reading(const QString& table, qint64 steps, int count) const {
  std::vector<LoggedStatement> found;
  // A negative count means all entries; a larger count is clamped to Size().
  const int end = count < 0 ? Size() : std::min(count, Size());
  for (int i = 0; i < end; ++i) {
    const LoggedStatement& s = statements_[static_cast<size_t>(i)];
    // Matches the table as a case-insensitive substring of the SQL, with either counter reaching
    // `steps`.
    if (s.sql.contains(table, Qt::CaseInsensitive) && (s.vmSteps >= steps || s.fullScanSteps >= steps)) found.push_back(s);
  }
  return found;
}
