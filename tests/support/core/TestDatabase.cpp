/*
 * Gives each test its own copy of the template database with the program's data module connected
 * to it. The constructor saves DBPath, LoggedIn, UserID and UserType, points DBPath at the copy
 * and connects. The destructor frees the module before putting those globals back. Exec, Scalar
 * and Count run on the module's main connection, while SignIn and SignOut change only the globals.
 */
#include "support/core/TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>

#include "core/base/Common.h"

QString TestDatabase::TemplatePath() { return BinDir() + QStringLiteral("VarloNull.mdb"); }

QString TestDatabase::CopyTemplate(const TempFolder& folder, const QString& name) {
  const QString path = folder.File(name);
  // QFile::copy does not overwrite, so a leftover file of the same name is removed first to let
  // the copy succeed.
  QFile::remove(path);
  if (!QFile::copy(TemplatePath(), path)) {
    ADD_FAILURE() << "cannot copy the template " << TemplatePath().toStdString();
    return path;
  }
  MakeFilePrivate(path);
  return path;
}

TestDatabase::TestDatabase()
    : savedDBPath_(DBPath), savedLoggedIn_(LoggedIn), savedUserID_(UserID), savedUserType_(UserType) {
  path_ = CopyTemplate(folder_, QStringLiteral("Test.MDB"));
  // The copy's path is put into DBPath before the module is created and Connect runs.
  DBPath = path_;
  module_ = std::make_unique<TDM_Main>();
  // Captures the messages Connect raises, so a failed connect reports their text in the failure
  // instead of showing them.
  MessageRecorder quiet;
  if (!module_->Connect())
    ADD_FAILURE() << "cannot connect to " << path_.toStdString() << ": " << quiet.Texts().join(" ").toStdString();
}

TestDatabase::~TestDatabase() {
  // The module is freed first, while DBPath still names the copy it was opened on.
  module_.reset();
  DBPath = savedDBPath_;
  LoggedIn = savedLoggedIn_;
  UserID = savedUserID_;
  UserType = savedUserType_;
}

QSqlDatabase TestDatabase::Db() const { return module_->ADOC_NSM(); }

QSqlQuery TestDatabase::Exec(const QString& sql, const QVariantList& values) const {
  QSqlQuery query(Db());
  if (!query.prepare(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return query;
  }
  for (const QVariant& v : values) query.addBindValue(v);
  if (!query.exec()) ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
  return query;
}

QVariant TestDatabase::Scalar(const QString& sql, const QVariantList& values) const {
  QSqlQuery query = Exec(sql, values);
  return query.next() ? query.value(0) : QVariant();
}

qint64 TestDatabase::Count(const QString& table) const {
  return Scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

void TestDatabase::SignIn(int userId, int userType) {
  LoggedIn = true;
  UserID = userId;
  UserType = userType;
}

void TestDatabase::SignOut() { LoggedIn = false; }
