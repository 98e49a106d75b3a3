#include "platform/SingleInstance.h"

#include <QDir>

#include "platform/DataFolder.h"

QString SingleInstance::LockFileOf(const QString& dataFolder) {
  return QDir::cleanPath(dataFolder) + QStringLiteral("/Varlo.lock");
}

QString SingleInstance::DefaultLockFile() { return LockFileOf(StandardDataFolder()); }

SingleInstance::SingleInstance(const QString& lockFile) : lock_(lockFile) {
  // Only a lock whose process is gone counts as stale, never one that is merely old: the first
  // instance may run for days.
  lock_.setStaleLockTime(0);
}

bool SingleInstance::TryAcquire() { return lock_.isLocked() || lock_.tryLock(0); }
