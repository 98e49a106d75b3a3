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
  EXPECT_EQ(ModeOf(dir.File("Varlo.lock")), 0600);
  SingleInstance second(dir.File("Varlo.lock"));
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.HeldByAnother());
  first.Release();
  EXPECT_TRUE(second.TryAcquire());
}

// A lock file written by an older version, naming this very (live) process, is only a file.
TEST(SingleInstance, ALockFileNamingALiveProcessIsNoLock) {
  TempFolder dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("Varlo.lock"), QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                                                          QCoreApplication::applicationName().toUtf8() + "\n" +
                                                          QSysInfo::machineHostName().toUtf8() + "\n"));
  SingleInstance instance(dir.File("Varlo.lock"));
  EXPECT_TRUE(instance.TryAcquire());
}

// A program started by the program (the updater, a calculator) outlives it without its lock.
TEST(SingleInstance, AProgramStartedMeanwhileDoesNotKeepTheLock) {
  TempFolder dir;
  QProcess child;
  {
    SingleInstance program(dir.File("Varlo.lock"));
    ASSERT_TRUE(program.TryAcquire());
    child.start("/bin/sh", {"-c", "read line"});
    ASSERT_TRUE(child.waitForStarted(10000));
  }
  SingleInstance next(dir.File("Varlo.lock"));
  EXPECT_TRUE(next.TryAcquire());
  child.closeWriteChannel();
  child.waitForFinished(10000);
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
  // Ends the program as a crash or `kill -9` does: nothing of it runs after this.
  void Kill() {
    process_.kill();
    process_.waitForFinished(10000);
  }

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

// Only a running program on the folder locks it: not one that was killed, and not the lock file
// of a folder copied (cp -a) while its program runs, which stays locked itself.
TEST(SingleInstance, OnlyARunningProgramLocksItsFolder) {
  TempFolder root;
  const QString a = root.File("A");
  {
    LockHolder killed(a);
    ASSERT_TRUE(killed.Locked());
    killed.Kill();
  }
  LockHolder running(a);
  ASSERT_TRUE(running.Locked());

  const QString copy = root.File("copy of A");
  ASSERT_EQ(QProcess::execute("cp", {"-a", a, copy}), 0);
  ASSERT_TRUE(QFileInfo(copy + "/Varlo.lock").isFile());
  LockHolder onTheCopy(copy);
  EXPECT_TRUE(onTheCopy.Locked()) << onTheCopy.Message().toStdString();
  LockHolder second(a);
  EXPECT_FALSE(second.Locked());
  EXPECT_TRUE(second.Message().contains("已在运行"));
}
