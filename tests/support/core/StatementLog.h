#pragma once
// Every statement the main connection finishes while the log lives, with what SQLite counted for
// it: the virtual machine's steps and the rows stepped through full scans. A statement that read
// every row of a table or result of n rows counts at least n steps, whatever the time it took.

#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

struct LoggedStatement {
  QString sql;
  qint64 vmSteps = 0;
  qint64 fullScanSteps = 0;
  bool duringCheck = false;  // the check given to the log was true when it finished
};

class StatementLog {
 public:
  // Logs the connection's statements (the main connection by default).
  explicit StatementLog(const QString& connection = QString());
  ~StatementLog();
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  const std::vector<LoggedStatement>& Statements() const { return statements_; }
  int Size() const { return static_cast<int>(statements_.size()); }
  // Asked as each statement finishes; its answer is kept in duringCheck (a paint under way).
  void SetCheck(std::function<bool()> check) { check_ = std::move(check); }
  // The statements among the first `count` (all: -1) that name the table and stepped at least
  // `steps` times.
  std::vector<LoggedStatement> Reading(const QString& table, qint64 steps, int count = -1) const;

 private:
  static int Trace(unsigned kind, void* self, void* statement, void* nanoseconds);

  sqlite3* db_ = nullptr;
  std::vector<LoggedStatement> statements_;
  std::function<bool()> check_;
};
