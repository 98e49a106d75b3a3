/*
 * These helpers damage SQLite database files so that tests can meet broken files. FindRootPage
 * asks SQLite for the page size and a b-tree's root page and turns them into a byte offset. The
 * damaging helpers then overwrite bytes there. DamagePageInPlace and ChangeIndexKeyInPlace go
 * through WriteInPlace, which restores the file's access and modification times. CorruptTablePage
 * instead bumps the header's change counter so open connections reread the file.
 * CrashInTheMiddleOfACommit copies a database and its journal while a transaction is still open.
 * Helpers report failures through gtest assertions, so callers wrap FindRootPage in
 * ASSERT_NO_FATAL_FAILURE to stop early.
 */
#include "support/core/DamagedFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/base/Storage.h"

namespace {

// The page size of a database file and where the first page of a table's or an index's b-tree starts.
void FindRootPage(const QString& path, const QString& btree, qint64* pageSize, qint64* offset) {
  const QString connection = QStringLiteral("FindRootPage");
  QString error;
  qint64 rootPage = 0;
  *pageSize = 0;
  // The connection is always removed afterwards, even when opening fails. The asserts that follow
  // then report the open error or the unknown b-tree name.
  if (OpenDatabaseFile(connection, path, true, &error)) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next()) *pageSize = q.value(0).toLongLong();
    q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
    q.addBindValue(btree);
    if (q.exec() && q.next()) rootPage = q.value(0).toLongLong();
  }
  RemoveConnection(connection);
  ASSERT_GT(*pageSize, 0) << error.toStdString();
  // Page 1 holds the file header and the schema, so a root page of 1 or less is refused rather
  // than overwritten.
  ASSERT_GT(rootPage, 1) << btree.toStdString();
  *offset = (rootPage - 1) * *pageSize;
}

// Writes bytes into a file at an offset and gives it its modification time back.
void WriteInPlace(const QString& path, qint64 offset, const QByteArray& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // Restoring the old access and modification times keeps the file looking untouched to any check
  // that compares timestamps.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

void DamagePageInPlace(const QString& path, const QString& btree, PageDamage damage) {
  qint64 pageSize = 0, offset = 0;
  ASSERT_NO_FATAL_FAILURE(FindRootPage(path, btree, &pageSize, &offset));
  WriteInPlace(path, offset, QByteArray(static_cast<int>(pageSize), damage == PageDamage::Zeroed ? '\0' : '\xff'));
}

void ChangeIndexKeyInPlace(const QString& path, const QString& index, const QByteArray& from, const QByteArray& to) {
  ASSERT_EQ(from.size(), to.size());
  qint64 pageSize = 0, offset = 0;
  ASSERT_NO_FATAL_FAILURE(FindRootPage(path, index, &pageSize, &offset));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(file.seek(offset));
  // Only the root page is searched, and the first occurrence of `from` is replaced. A key stored
  // on another page fails the assertion below.
  const qsizetype at = file.read(pageSize).indexOf(from);
  file.close();
  ASSERT_GE(at, 0) << index.toStdString();
  WriteInPlace(path, offset + at, to);
}

void CorruptTablePage(const QString& path, const QString& table) {
  qint64 pageSize = 0, offset = 0;
  ASSERT_NO_FATAL_FAILURE(FindRootPage(path, table, &pageSize, &offset));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(offset);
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
    // hex(zeroblob(2000)) is a 4000-character text, so 300 rows far exceed a one-page cache.
    // Changed pages are then spilled into the file and the journal while the transaction is still
    // open.
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DeptInfo (DeptName, Remark) VALUES ('unfinished', "
                                        "hex(zeroblob(2000)))")))
          << q.lastError().text().toStdString();
    ASSERT_GT(QFile(work + QStringLiteral("-journal")).size(), 0);
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    // The file and its journal are copied while the transaction is uncommitted, which is what a
    // crash at that point would leave. The rollback afterwards only affects the work copy.
    ASSERT_TRUE(QFile::copy(work, target));
    ASSERT_TRUE(QFile::copy(work + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    q.exec(QStringLiteral("ROLLBACK"));
  }
  RemoveConnection(connection);
  QFile::remove(work);
}
