#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

namespace {

// The test helper holding (or refused) a data folder's lock, in a process of its own.
class LockHolder {
 public:
  explicit LockHolder(const QString& folder) {
    process_.start(BinDir() + "varlo_test_helper", {"lock", folder});
    EXPECT_TRUE(process_.waitForStarted(10000));
    EXPECT_TRUE(process_.waitForReadyRead(10000));
    first_ = QString::fromUtf8(process_.readLine()).trimmed();
    if (first_ == "REFUSED") {
      process_.waitForFinished(10000);
      message_ = QString::fromUtf8(process_.readAll()).trimmed();
    }
  }
  ~LockHolder() {
    process_.closeWriteChannel();
    process_.waitForFinished(10000);
  }
  bool Locked() const { return first_ == "LOCKED"; }
  const QString& Message() const { return message_; }

 private:
  QProcess process_;
  QString first_;
  QString message_;
};

}  // namespace

// One running program per data folder: two folders run side by side, the same folder twice is
// refused with the folder named, and the lock is free again once its program has ended.
TEST(SingleInstance, OneProgramPerDataFolder) {
  TempFolder root;
  const QString a = root.File("A");
  const QString b = root.File("B");
  {
    LockHolder first(a);
    LockHolder second(b);
    EXPECT_TRUE(first.Locked());
    EXPECT_TRUE(second.Locked());
    EXPECT_TRUE(QFileInfo(a + "/Varlo.lock").isFile());

    LockHolder again(a);
    EXPECT_FALSE(again.Locked());
    EXPECT_TRUE(again.Message().contains(a)) << again.Message().toStdString();
    EXPECT_TRUE(again.Message().contains("已在运行"));
  }
  LockHolder afterwards(a);
  EXPECT_TRUE(afterwards.Locked());
}
