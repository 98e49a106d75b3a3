#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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

// A lock file with a second name elsewhere (a hard link) still locks the folder, but is not emptied
// or made private: that would change the file under its other name.
TEST(SingleInstance, ALockFileWithAnotherNameIsLockedButNotChanged) {
  TempFolder dir;
  ASSERT_TRUE(QDir().mkpath(dir.File("folder")));
  ASSERT_TRUE(WriteFileBytes(dir.File("keep.txt"), "keep me"));
  ASSERT_TRUE(QFile::setPermissions(dir.File("keep.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  ASSERT_EQ(::link(QFile::encodeName(dir.File("keep.txt")).constData(),
                   QFile::encodeName(dir.File("folder/Varlo.lock")).constData()),
            0);
  SingleInstance first(dir.File("folder/Varlo.lock"));
  ASSERT_TRUE(first.TryAcquire()) << first.ErrorString().toStdString();
  SingleInstance second(dir.File("folder/Varlo.lock"));
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.HeldByAnother());
  EXPECT_EQ(ReadFileBytes(dir.File("keep.txt")), "keep me");
  EXPECT_EQ(ModeOf(dir.File("keep.txt")), 0604);
}

namespace {

// The test helper holding (or refused) a data folder's lock, in a process of its own.
class LockHolder {
 public:
  // With a uid, the helper runs as that user (the test must be root).
  explicit LockHolder(const QString& folder, const QString& uid = QString()) {
    process_.start(BinDir() + "varlo_test_helper", uid.isEmpty() ? QStringList{"lock", folder} : QStringList{"lock", folder, uid});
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

// A lock that cannot be taken is never taken for granted: whatever stands in the way, the second
// start is refused and says why, naming the lock file (and, where the system gave one, its reason).
TEST(SingleInstance, ALockThatCannotBeTakenRefusesTheStart) {
  TempFolder root;
  {
    SCOPED_TRACE("the lock file is a folder");
    const QString folder = root.File("folder lock");
    ASSERT_TRUE(QDir().mkpath(folder + "/Varlo.lock"));
    LockHolder start(folder);
    EXPECT_FALSE(start.Locked());
    EXPECT_TRUE(start.Message().contains(folder + "/Varlo.lock")) << start.Message().toStdString();
    EXPECT_TRUE(start.Message().contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << start.Message().toStdString();
    EXPECT_TRUE(start.Message().contains("不能启动"));
  }
  {
    SCOPED_TRACE("a second program");
    const QString folder = root.File("in use");
    LockHolder first(folder);
    ASSERT_TRUE(first.Locked());
    LockHolder second(folder);
    EXPECT_FALSE(second.Locked());
    EXPECT_TRUE(second.Message().contains(folder)) << second.Message().toStdString();
    EXPECT_TRUE(second.Message().contains("已在运行"));
  }
  {
    SCOPED_TRACE("a data folder its user may read but not write");
    // Root writes anywhere: as root, the folder is given to another user who then starts.
    const bool asRoot = ::geteuid() == 0;
    const uid_t user = asRoot ? 65534 : ::geteuid();
    const QString folder = root.File("read only");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(root.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    if (asRoot) {
      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, user), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    LockHolder start(folder, asRoot ? QString::number(user) : QString());
    EXPECT_FALSE(start.Locked());
    EXPECT_TRUE(start.Message().contains(folder + "/Varlo.lock")) << start.Message().toStdString();
    EXPECT_TRUE(start.Message().contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << start.Message().toStdString();
    EXPECT_FALSE(start.Message().contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << start.Message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Varlo.lock"));
  }
  {
    SCOPED_TRACE("the lock file is a symlink to a file elsewhere, or to a missing one");
    const QString outside = root.File("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(WriteFileBytes(outside + "/keep.txt", "keep me"));
    ASSERT_TRUE(QFile::setPermissions(outside + "/keep.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                  QFile::ReadOther));
    const struct {
      const char* folder;
      QString target;
    } links[] = {{"linked to a file", outside + "/keep.txt"}, {"linked to nothing", outside + "/missing.lock"}};
    for (const auto& link : links) {
      SCOPED_TRACE(link.folder);
      const QString folder = root.File(link.folder);
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_TRUE(QFile::link(link.target, folder + "/Varlo.lock"));
      LockHolder start(folder);
      EXPECT_FALSE(start.Locked());
      EXPECT_TRUE(start.Message().contains(folder + "/Varlo.lock")) << start.Message().toStdString();
      EXPECT_TRUE(start.Message().contains(QString::fromLocal8Bit(std::strerror(ELOOP)))) << start.Message().toStdString();
      EXPECT_TRUE(start.Message().contains("不能启动"));
    }
    EXPECT_EQ(ReadFileBytes(outside + "/keep.txt"), "keep me");
    EXPECT_EQ(ModeOf(outside + "/keep.txt"), 0644);
    EXPECT_FALSE(QFileInfo::exists(outside + "/missing.lock"));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"keep.txt"});
  }
  {
    SCOPED_TRACE("another user's lock file, readable only by that user");
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a lock file to another user and start as a third here";
    // The folder belongs to the user who starts (nobody); the lock file to root, mode 0600.
    const QString folder = root.File("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(root.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    {
      // The folder is nobody's to use: with its own lock file that user starts.
      LockHolder own(folder, QString::number(nobody));
      ASSERT_TRUE(own.Locked()) << own.Message().toStdString();
    }
    ASSERT_EQ(::chown(QFile::encodeName(folder + "/Varlo.lock").constData(), 0, 0), 0);
    ASSERT_TRUE(QFile::setPermissions(folder + "/Varlo.lock", QFile::ReadOwner | QFile::WriteOwner));
    LockHolder start(folder, QString::number(nobody));
    EXPECT_FALSE(start.Locked());
    EXPECT_TRUE(start.Message().contains(folder + "/Varlo.lock")) << start.Message().toStdString();
    EXPECT_TRUE(start.Message().contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << start.Message().toStdString();
  }
}
