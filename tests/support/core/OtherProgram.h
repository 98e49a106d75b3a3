#pragma once
// A second program on the same account-set file, as two shop computers on one shared folder would
// be: a connection of its own in this process (SQLite locks the file per connection, so the
// program under test sees it as it would see another process).

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Shortens the time connections opened while it lives wait for a lock, so that tests of locking
// wait no longer than needed.
class BusyTimeoutScope {
 public:
  explicit BusyTimeoutScope(int milliseconds);
  ~BusyTimeoutScope();
  BusyTimeoutScope(const BusyTimeoutScope&) = delete;
  BusyTimeoutScope& operator=(const BusyTimeoutScope&) = delete;

 private:
  int saved_;
};

class OtherProgram {
 public:
  // Opens the file read-write (a failure fails the test).
  explicit OtherProgram(const QString& file);
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  QString Connection() const { return name_; }
  QSqlDatabase Db() const;
  // Runs one statement with "?" values; empty text on success, else the driver's text.
  QString Exec(const QString& sql, const QVariantList& values = {});
  QVariant Scalar(const QString& sql, const QVariantList& values = {});

 private:
  QString name_;
};

// Another program saving at the same time: on a thread of its own it takes the write lock, adds
// a department named `name`, holds the lock for `holdMs` and commits. The constructor returns once
// the lock is held; the destructor waits for the commit.
class SavingElsewhere {
 public:
  SavingElsewhere(const QString& file, const QString& name, int holdMs);
  ~SavingElsewhere();
  SavingElsewhere(const SavingElsewhere&) = delete;
  SavingElsewhere& operator=(const SavingElsewhere&) = delete;

  // Waits for the commit; empty text when it succeeded, else the driver's text.
  QString Finish();

 private:
  struct State;
  State* state_;
};
