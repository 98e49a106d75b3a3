#pragma once
// The exclusive lock of an account-set file: SQLite's own EXCLUSIVE lock, held on a connection of
// its own. While it is held no other program (and no other connection of this one) can read or
// write the file, so the file can be set aside without another program being in the middle of a
// transaction on it. Taking it waits the busy timeout for other programs' work to end.

#include <QString>

// What the user reads when another program holds the file.
inline constexpr const char* SetInUseMessage = "账套文件正被其他程序使用,请稍后再试。";

class ExclusiveSetLock {
 public:
  ExclusiveSetLock() = default;
  ~ExclusiveSetLock() { Release(); }
  ExclusiveSetLock(const ExclusiveSetLock&) = delete;
  ExclusiveSetLock& operator=(const ExclusiveSetLock&) = delete;

  // Takes the lock on an existing database file. False when it cannot: *reason is SetInUseMessage
  // while another program holds the file, else what went wrong.
  bool Acquire(const QString& path, QString* reason);
  // Gives the lock up and closes its connection; nothing was written.
  void Release();
  bool Held() const { return !connection_.isEmpty(); }

 private:
  QString connection_;
};
