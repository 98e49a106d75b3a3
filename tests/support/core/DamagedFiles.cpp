#include "support/core/DamagedFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include "core/base/Storage.h"

void CorruptTablePage(const QString& path, const QString& table) {
  const QString connection = QStringLiteral("CorruptTablePage");
  QString error;
  qint64 pageSize = 0, rootPage = 0;
  if (OpenDatabaseFile(connection, path, true, &error)) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next()) pageSize = q.value(0).toLongLong();
    q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    if (q.exec() && q.next()) rootPage = q.value(0).toLongLong();
  }
  RemoveConnection(connection);
  ASSERT_GT(pageSize, 0) << error.toStdString();
  ASSERT_GT(rootPage, 1) << table.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek((rootPage - 1) * pageSize);
  file.write(QByteArray(static_cast<int>(pageSize), '\xff'));
  // The change counter at offset 24: caches of open connections are dropped when it moves.
  file.seek(24);
  quint32 counter = qFromBigEndian<quint32>(file.read(4).constData());
  uchar bytes[4];
  qToBigEndian<quint32>(counter + 1, bytes);
  file.seek(24);
  file.write(reinterpret_cast<const char*>(bytes), 4);
}

void CrashInTheMiddleOfACommit(const QString& source, const QString& target) {
  const QString connection = QStringLiteral("CrashInTheMiddleOfACommit");
  const QString work = target + QStringLiteral(".work");
  QFile::remove(work);
  ASSERT_TRUE(QFile::copy(source, work));
  QString error;
  ASSERT_TRUE(OpenDatabaseFile(connection, work, false, &error)) << error.toStdString();
  {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // A tiny cache makes SQLite write changed pages into the file before the commit.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA cache_size = 1")));
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DeptInfo (DeptName, Remark) VALUES ('unfinished', "
                                        "hex(zeroblob(2000)))")))
          << q.lastError().text().toStdString();
    ASSERT_GT(QFile(work + QStringLiteral("-journal")).size(), 0);
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    ASSERT_TRUE(QFile::copy(work, target));
    ASSERT_TRUE(QFile::copy(work + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    q.exec(QStringLiteral("ROLLBACK"));
  }
  RemoveConnection(connection);
  QFile::remove(work);
}
