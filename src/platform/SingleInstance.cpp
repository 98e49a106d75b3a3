#include "platform/SingleInstance.h"

#include <QDir>

QString SingleInstance::DefaultLockFile() { return QDir::tempPath() + QStringLiteral("/Varlo.lock"); }

SingleInstance::SingleInstance(const QString& lockFile) : lock_(lockFile) {
  // Only a lock whose process is gone counts as stale, never one that is merely old: the first
  // instance may run for days.
  lock_.setStaleLockTime(0);
}

bool SingleInstance::TryAcquire() { return lock_.isLocked() || lock_.tryLock(0); }
