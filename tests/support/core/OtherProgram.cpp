/*
 * Gives tests connections of their own on an account-set file. OtherProgram runs statements from
 * the test thread. SavingElsewhere holds the write lock from its own thread for a set time.
 * BusyTimeoutScope sets the busy timeout on construction and restores the previous value when it
 * ends.
 */
#include "support/core/OtherProgram.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "core/base/Storage.h"

BusyTimeoutScope::BusyTimeoutScope(int milliseconds) : saved_(BusyTimeoutMs()) { SetBusyTimeoutMs(milliseconds); }

BusyTimeoutScope::~BusyTimeoutScope() { SetBusyTimeoutMs(saved_); }

OtherProgram::OtherProgram(const QString& file) {
  // The serial keeps connection names distinct when several instances are open on one file.
  static int serial = 0;
  name_ = QStringLiteral("OtherProgram%1").arg(++serial);
  QString error;
  // EXPECT_TRUE records the failure but the object is still made.
  EXPECT_TRUE(OpenDatabaseFile(name_, file, false, &error)) << error.toStdString();
}

OtherProgram::~OtherProgram() { RemoveConnection(name_); }

QSqlDatabase OtherProgram::Db() const { return QSqlDatabase::database(name_, false); }

QString OtherProgram::Exec(const QString& sql, const QVariantList& values) {
  QSqlQuery query(Db());
  // An empty return means success; otherwise it is the driver's error text from prepare or exec.
  if (!query.prepare(sql)) return query.lastError().text();
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) return query.lastError().text();
  return QString();
}

QVariant OtherProgram::Scalar(const QString& sql, const QVariantList& values) {
  QSqlQuery query(Db());
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return QVariant();
  for (const QVariant& value : values) query.addBindValue(value);
  // A failed statement and an empty result both give an invalid QVariant.
  if (!query.exec() || !query.next()) return QVariant();
  return query.value(0);
}

// Heap state shared by raw pointer with the thread, which writes result. The destructor joins the
// thread before deleting it.
struct SavingElsewhere::State {
  std::thread thread;
  std::promise<void> locked;
  QString result;
  bool joined = false;
};

SavingElsewhere::SavingElsewhere(const QString& file, const QString& name, int holdMs) : state_(new State) {
  static std::atomic<int> serial{0};
  const QString connection = QStringLiteral("SavingElsewhere%1").arg(++serial);
  std::future<void> locked = state_->locked.get_future();
  // The thread captures this pointer and copies of the strings, so it never reads the
  // constructor's locals.
  State* state = state_;
  state_->thread = std::thread([state, connection, file, name, holdMs] {
    // A connection belongs to the thread that made it.
    QString error;
    bool ok = OpenDatabaseFile(connection, file, false, &error);
    if (ok) {
      QSqlQuery query(QSqlDatabase::database(connection, false));
      // BEGIN IMMEDIATE takes the write lock at once, before the insert.
      ok = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
      if (ok) {
        query.prepare(QStringLiteral("INSERT INTO DeptInfo (DeptName) VALUES (?)"));
        query.addBindValue(name);
        ok = query.exec();
      }
      if (!ok) error = query.lastError().text();
    }
    // Signalled on every path, failure included, so the constructor's wait always ends. Any
    // failure is reported later through Finish.
    state->locked.set_value();
    if (ok) {
      // The lock stays held through this sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      QSqlQuery commit(QSqlDatabase::database(connection, false));
      if (!commit.exec(QStringLiteral("COMMIT"))) error = commit.lastError().text();
    }
    state->result = error;
    // The connection is removed on the thread that opened it.
    RemoveConnection(connection);
  });
  locked.wait();
}

QString SavingElsewhere::Finish() {
  // The joined flag lets Finish run twice, for example from a test and then from the destructor.
  if (!state_->joined) {
    state_->thread.join();
    state_->joined = true;
  }
  return state_->result;
}

SavingElsewhere::~SavingElsewhere() {
  Finish();
  delete state_;
}
