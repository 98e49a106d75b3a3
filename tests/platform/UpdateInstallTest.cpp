// The updater: only the verified files of the manifest go into the program folder, through a
// temporary file and a rename; problems go to the log and the rest goes on; it waits for the
// program's lock; it starts the program again. Also the built executable itself.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>
#include <filesystem>

#include "platform/SingleInstance.h"
#include "platform/update/UpdateInstall.h"
#include "support/core/TestSupport.h"

namespace {

QByteArray Sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

int Mode(const QString& fileName) {
  return int(std::filesystem::status(fileName.toStdString()).permissions() & std::filesystem::perms::mask);
}

// A download folder and a program folder, both with blanks in their paths.
struct UpdateFolders {
  TempFolder root;
  QString source = root.File("my data/Update/");
  QString target = root.File("my programs/varlo/");
  QString lock = root.File("Varlo.lock");
  QStringList started;

  UpdateFolders() {
    QDir().mkpath(source);
    QDir().mkpath(target);
  }
  UpdateInstallJob Job() {
    UpdateInstallJob job;
    job.sourceFolder = source;
    job.targetFolder = target;
    job.program = target + "Varlo";
    job.lockFile = lock;
    job.sleep = [](int) {};
    job.startProgram = [this](const QString& program) {
      started << program;
      return true;
    };
    return job;
  }
  QString Log() const { return QString::fromUtf8(ReadFileBytes(source + UpdateLogName)); }
};

}  // namespace

TEST(UpdateInstall, PlainFileNames) {
  for (const char* good : {"Varlo", "help.html", "a..b", "名字 有空格.txt", ".config"})
    EXPECT_TRUE(IsPlainUpdateFileName(QString::fromUtf8(good))) << good;
  for (const char* bad : {"", ".", "..", "../evil", "/etc/x", "a/b", "a\\b", " lead", "trail ", "a\nb",
                          "update.manifest", "UPDATE.LOG"})
    EXPECT_FALSE(IsPlainUpdateFileName(QString::fromUtf8(bad))) << bad;
}

TEST(UpdateInstall, OnlyVerifiedFilesOfTheManifestReplaceTheOldOnes) {
  UpdateFolders f;
  ASSERT_TRUE(WriteFileBytes(f.target + "Varlo", "old program"));
  ASSERT_TRUE(QFile::setPermissions(f.target + "Varlo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                            QFile::ReadGroup | QFile::ExeGroup));
  ASSERT_TRUE(WriteFileBytes(f.target + "tampered.dat", "old tampered"));
  ASSERT_TRUE(WriteFileBytes(f.target + "notes.txt", "old notes"));
  ASSERT_TRUE(QDir().mkpath(f.target + "blocked"));  // a folder where a file should go: its copy fails

  ASSERT_TRUE(WriteFileBytes(f.source + "Varlo", "new program"));
  ASSERT_TRUE(WriteFileBytes(f.source + "help 帮助.html", "new help"));
  ASSERT_TRUE(WriteFileBytes(f.source + "tampered.dat", "changed after the download"));
  ASSERT_TRUE(WriteFileBytes(f.source + "blocked", "new blocked"));
  ASSERT_TRUE(WriteFileBytes(f.source + "notes.txt", "not in the manifest"));
  ASSERT_TRUE(WriteFileBytes(f.source + "sub/Varlo", "in a subfolder"));
  ASSERT_TRUE(WriteUpdateManifest(f.source, {{"blocked", Sha("new blocked")},
                                             {"Varlo", Sha("new program")},
                                             {"tampered.dat", Sha("as downloaded")},
                                             {"../escape", Sha("x")},
                                             {"help 帮助.html", Sha("new help")}}));

  const UpdateInstallResult result = RunUpdateInstall(f.Job());
  EXPECT_EQ(result.installed, QStringList({"Varlo", "help 帮助.html"}));
  EXPECT_EQ(ReadFileBytes(f.target + "Varlo"), "new program");
  EXPECT_EQ(Mode(f.target + "Varlo"), 0750);  // the old file's mode
  EXPECT_EQ(ReadFileBytes(f.target + "help 帮助.html"), "new help");
  EXPECT_EQ(ReadFileBytes(f.target + "tampered.dat"), "old tampered");
  EXPECT_EQ(ReadFileBytes(f.target + "notes.txt"), "old notes");
  EXPECT_FALSE(QFile::exists(f.target + "sub"));
  EXPECT_TRUE(QFileInfo(f.target + "blocked").isDir());
  // Nothing half-written is left beside the program files.
  EXPECT_EQ(QDir(f.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"blocked", "help 帮助.html", "notes.txt", "tampered.dat", "Varlo"}));

  ASSERT_EQ(result.problems.size(), 3) << result.problems.join("\n").toStdString();
  const QString log = f.Log();
  for (const char* name : {"blocked", "tampered.dat", "../escape"}) EXPECT_TRUE(log.contains(name)) << name;
  EXPECT_TRUE(log.contains("校验值不符"));
  EXPECT_TRUE(result.programEnded);
  EXPECT_EQ(f.started, QStringList{f.target + "Varlo"});
  // The downloads stay where they were.
  EXPECT_EQ(ReadFileBytes(f.source + "Varlo"), "new program");
}

TEST(UpdateInstall, WithoutManifestOrDownloadFolderNothingIsCopied) {
  UpdateFolders f;
  ASSERT_TRUE(WriteFileBytes(f.target + "Varlo", "old"));
  ASSERT_TRUE(WriteFileBytes(f.source + "Varlo", "new"));
  UpdateInstallResult result = RunUpdateInstall(f.Job());
  EXPECT_TRUE(result.installed.isEmpty());
  EXPECT_EQ(ReadFileBytes(f.target + "Varlo"), "old");
  EXPECT_TRUE(f.Log().contains("没有升级清单"));
  EXPECT_EQ(f.started.size(), 1);

  UpdateInstallJob job = f.Job();
  job.sourceFolder = f.root.File("no such folder/");
  result = RunUpdateInstall(job);
  EXPECT_TRUE(result.installed.isEmpty());
  EXPECT_TRUE(result.problems.isEmpty());
  EXPECT_EQ(f.started.size(), 2);  // the program starts all the same

  job.program.clear();
  RunUpdateInstall(job);
  EXPECT_EQ(f.started.size(), 2);
}

TEST(UpdateInstall, WaitsWhileTheProgramHoldsItsLock) {
  UpdateFolders f;
  ASSERT_TRUE(WriteFileBytes(f.target + "Varlo", "old"));
  ASSERT_TRUE(WriteFileBytes(f.source + "Varlo", "new"));
  ASSERT_TRUE(WriteUpdateManifest(f.source, {{"Varlo", Sha("new")}}));
  SingleInstance program(f.lock);
  ASSERT_TRUE(program.TryAcquire());

  UpdateInstallJob job = f.Job();
  int waits = 0;
  job.sleep = [&](int ms) {
    EXPECT_EQ(ms, 100);
    EXPECT_EQ(ReadFileBytes(f.target + "Varlo"), "old");  // nothing is touched while the program runs
    if (++waits == 3) program.Release();
  };
  UpdateInstallResult result = RunUpdateInstall(job);
  EXPECT_EQ(waits, 3);
  EXPECT_TRUE(result.programEnded);
  EXPECT_EQ(ReadFileBytes(f.target + "Varlo"), "new");
  EXPECT_TRUE(program.TryAcquire());  // released for the program's new start

  // A program that does not end within the limit: the update goes on and says so in the log.
  ASSERT_TRUE(WriteUpdateManifest(f.source, {{"Varlo", Sha("new")}}));
  waits = 0;
  job.sleep = [&](int) { ++waits; };
  result = RunUpdateInstall(job);
  EXPECT_EQ(waits, 300);
  EXPECT_FALSE(result.programEnded);
  EXPECT_TRUE(f.Log().contains("30")) << f.Log().toStdString();
}

TEST(UpdateInstall, TheBuiltUpdaterReplacesFilesAndStartsTheProgram) {
  UpdateFolders f;
  const QString marker = f.root.File("started marker");
  ASSERT_TRUE(WriteFileBytes(f.target + "Varlo", "#!/bin/sh\necho old > \"" + marker.toUtf8() + "\"\n"));
  // The marker appears whole: written aside, then renamed.
  const QByteArray newProgram =
      "#!/bin/sh\necho \"new $#\" > \"" + marker.toUtf8() + ".part\" && mv \"" + marker.toUtf8() + ".part\" \"" + marker.toUtf8() + "\"\n";
  ASSERT_TRUE(QFile::setPermissions(f.target + "Varlo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ASSERT_TRUE(WriteFileBytes(f.source + "Varlo", newProgram));
  ASSERT_TRUE(WriteUpdateManifest(f.source, {{"Varlo", Sha(newProgram)}}));

  QFileSystemWatcher watcher({f.root.Path()});
  QEventLoop loop;
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
    if (QFile::exists(marker)) loop.quit();
  });

  QProcess updater;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", f.root.Path());  // where it looks for the program's lock
  updater.setProcessEnvironment(environment);
  updater.start(BinDir() + "Update", {f.source, f.target, f.target + "Varlo"});
  ASSERT_TRUE(updater.waitForFinished(30000));
  EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
  EXPECT_EQ(ReadFileBytes(f.target + "Varlo"), newProgram);
  if (!QFile::exists(marker)) {
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // an upper bound, not a pause
    loop.exec();
  }
  EXPECT_EQ(ReadFileBytes(marker), "new 0\n");  // the new program, without arguments

  updater.start(BinDir() + "Update", {f.source, f.target});
  ASSERT_TRUE(updater.waitForFinished(30000));
  EXPECT_EQ(updater.exitCode(), 2);
}
