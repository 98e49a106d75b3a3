#pragma once
// One running program per data folder: a lock file "Varlo.lock" inside the folder, so that two
// users, or one user with two data folders, run side by side. A lock left behind by a process that
// no longer runs is taken over.

#include <QLockFile>
#include <QString>

class SingleInstance {
 public:
  // The lock file of a data folder.
  static QString LockFileOf(const QString& dataFolder);
  // The lock file of the data folder this process uses (StandardDataFolder).
  static QString DefaultLockFile();

  explicit SingleInstance(const QString& lockFile = DefaultLockFile());
  // True when this process now holds the lock (also after taking over a stale one).
  bool TryAcquire();
  // After a failed TryAcquire: whether another running process holds the lock (else the lock file
  // could not be made at all).
  bool HeldByAnother() const { return lock_.error() == QLockFile::LockFailedError; }

 private:
  QLockFile lock_;
};
