#pragma once
// One running program per data folder: an advisory lock (flock) on the file "Varlo.lock" inside
// the folder, so that two users, or one user with two data folders, run side by side. The kernel
// releases it when the process ends, however it ends, so a killed program never locks the folder;
// a copy of the folder carries the file but no lock. The file itself stays: removing it could let
// two programs lock two different files of one name.

#include <QString>

class SingleInstance {
 public:
  // The lock file of a data folder.
  static QString LockFileOf(const QString& dataFolder);
  // The lock file of the data folder this process uses (StandardDataFolder).
  static QString DefaultLockFile();

  explicit SingleInstance(const QString& lockFile = DefaultLockFile());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds the lock. The file is created (mode 0600) when missing; a
  // lock file that is a symlink is refused (ErrorString says so), so nothing outside the folder is
  // created or changed.
  bool TryAcquire();
  void Release();
  // After a failed TryAcquire: whether a running process holds the lock (else the lock could not
  // be had at all; ErrorString says why).
  bool HeldByAnother() const { return heldByAnother_; }
  // The system's reason ("Is a directory: <file>"), and the reason alone.
  const QString& ErrorString() const { return error_; }
  const QString& SystemReason() const { return reason_; }

 private:
  QString file_;
  int fd_ = -1;
  bool heldByAnother_ = false;
  QString error_;
  QString reason_;
};
