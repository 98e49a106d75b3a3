#pragma once
// A fresh account set per test: the built template copied into a temporary folder (mode 0600),
// DBPath pointed at it, DM_Main created and connected. Every test that needs a database uses it.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/shell/DataModule.h"
#include "support/core/TestSupport.h"

class TestDatabase {
 public:
  // Copies the template, creates DM_Main and connects (a failure fails the test).
  TestDatabase();
  // Frees DM_Main and restores DBPath and the signed-in user's globals.
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  QString Path() const { return path_; }        // the database file
  const TempFolder& Folder() const { return folder_; }
  TDM_Main* Module() const { return module_.get(); }
  QSqlDatabase Db() const;                       // the main connection

  // Runs a statement with "?" values on the main connection; a failure fails the test.
  QSqlQuery Exec(const QString& sql, const QVariantList& values = {}) const;
  // The first column of the first row (invalid when none).
  QVariant Scalar(const QString& sql, const QVariantList& values = {}) const;
  qint64 Count(const QString& table) const;

  // Signs a user in as far as the globals go (LoggedIn, UserID, UserType).
  static void SignIn(int userId, int userType);
  static void SignOut();

  // Path of the built template database.
  static QString TemplatePath();
  // Copies the template to a new file of the folder (mode 0600); returns its path.
  static QString CopyTemplate(const TempFolder& folder, const QString& name);

 private:
  TempFolder folder_;
  QString path_;
  std::unique_ptr<TDM_Main> module_;
  QString savedDBPath_;
  bool savedLoggedIn_;
  int savedUserID_;
  int savedUserType_;
};
