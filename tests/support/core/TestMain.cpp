#include "support/core/TestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/base/Common.h"
#include "core/base/Password.h"
#include "core/base/Storage.h"
#include "platform/SecretStore.h"

void PrepareTestEnvironment(QTemporaryDir& sandbox) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every test process gets its own settings and data folders, never the user's real ones.
  const QString root = sandbox.path();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name);
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(name, dir.toLocal8Bit());
  }
  // Grid layouts that windows save when they close stay in the sandbox, not in the working folder.
  CfgPath = root + QStringLiteral("/Cfg/");
  QDir().mkpath(CfgPath);
}

void FinishTestEnvironment() {
  QCoreApplication::setOrganizationName(QStringLiteral("DREVAN"));
  QCoreApplication::setApplicationName(QStringLiteral("VARLO"));
  // Hashing stays correct with fewer rounds; tests that sign users in stay fast.
  SetPasswordHashIterations(1000);
  // Test databases are thrown away: commits need not wait for the disk.
  SetDurableWrites(false);
  // No test password reaches a developer's keyring: the password store uses its file.
  SetSecretServiceAllowed(false);
  // One action, one transaction: a write outside a transaction guard fails the test that made it.
  SetWriteOutsideTransactionHandler([](const QString& sql) {
    ADD_FAILURE() << "a write outside a transaction guard: " << sql.toStdString();
  });
}
