#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include "platform/SingleInstance.h"
#include "support/core/TestSupport.h"

TEST(SingleInstance, SecondAcquireFailsWhileTheFirstHoldsTheLock) {
  TempFolder dir;
  SingleInstance first(dir.File("Varlo.lock"));
  ASSERT_TRUE(first.TryAcquire());
  SingleInstance second(dir.File("Varlo.lock"));
  EXPECT_FALSE(second.TryAcquire());
}

TEST(SingleInstance, LockOfAProcessThatEndedIsTakenOver) {
  TempFolder dir;
  // The number of a process that has ended.
  QProcess shell;
  shell.start("/bin/sh", {"-c", "echo $$"});
  ASSERT_TRUE(shell.waitForFinished(10000));
  const QByteArray pid = shell.readAllStandardOutput().trimmed();
  ASSERT_FALSE(pid.isEmpty());

  QFile stale(dir.File("Varlo.lock"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(pid + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
              QSysInfo::machineHostName().toUtf8() + "\n");
  stale.close();

  SingleInstance instance(dir.File("Varlo.lock"));
  EXPECT_TRUE(instance.TryAcquire());
}
