#pragma once
// One running instance per machine: a lock file "Varlo.lock" in the temporary folder. A lock left
// behind by a process that no longer runs is taken over.

#include <QLockFile>
#include <QString>

class SingleInstance {
 public:
  // The machine-wide lock file of the program.
  static QString DefaultLockFile();

  explicit SingleInstance(const QString& lockFile = DefaultLockFile());
  // True when this process now holds the lock (also after taking over a stale one).
  bool TryAcquire();

 private:
  QLockFile lock_;
};
