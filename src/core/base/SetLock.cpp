/*
 * Takes a set file's lock by opening a connection of its own and starting an exclusive transaction
 * on it, and gives it up by rolling that transaction back and removing the connection. Each failed
 * step removes the connection again and turns SQLite's busy or locked codes into SetInUseMessage.
 */
#include "core/base/SetLock.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/base/Storage.h"

bool ExclusiveSetLock::Acquire(const QString& path, QString* reason) {
  // An earlier lock is given up first, so one object never holds two connections.
  Release();
  static int serial = 0;
  const QString connection = QStringLiteral("SetLock%1").arg(++serial);
  const auto inUse = [](int code) { return code == SqliteBusy || code == SqliteLocked; };
  QString error;
  int openCode = 0;
  if (!OpenDatabaseFile(connection, path, false, &error, &openCode)) {
    // Opening reads the schema, which another program's exclusive lock forbids too.
    if (reason) *reason = inUse(openCode) ? QString::fromUtf8(SetInUseMessage) : error;
    RemoveConnection(connection);
    return false;
  }
  QSqlError failure;
  {
    // The query lives in its own block, so it no longer exists when the connection is removed
    // below.
    QSqlQuery begin(QSqlDatabase::database(connection, false));
    if (!begin.exec(QStringLiteral("BEGIN EXCLUSIVE"))) failure = begin.lastError();
  }
  if (failure.isValid()) {
    if (reason) *reason = inUse(SqliteCodeOf(failure)) ? QString::fromUtf8(SetInUseMessage) : failure.text();
    RemoveConnection(connection);
    return false;
  }
  connection_ = connection;
  return true;
}

void ExclusiveSetLock::Release() {
  if (connection_.isEmpty()) return;
  {
    QSqlQuery end(QSqlDatabase::database(connection_, false));
    end.exec(QStringLiteral("ROLLBACK"));
  }
  RemoveConnection(connection_);
  connection_.clear();
}
