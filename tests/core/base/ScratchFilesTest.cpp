// Scratch copies of the books: private from the first byte, gone with their owner, and what a
// killed run left is removed at the next start wherever it lay.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <sys/stat.h>

#include "core/base/Common.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

namespace {

ino_t Inode(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_ino;
}

}  // namespace

TEST(ScratchFiles, PrivateFromTheFirstByteAndGoneWithTheirOwner) {
  TestDatabase db;
  TempFolder app;
  AppPathScope scope(app.Path());
  TempFolder elsewhere;
  QString path;
  {
    ScratchFile scratch(elsewhere.File("备份.MDB"), "part");
    ASSERT_TRUE(scratch.Ok()) << scratch.Error().toStdString();
    path = scratch.Path();
    EXPECT_TRUE(IsScratchFileName(path));
    EXPECT_EQ(ScratchTarget(path), elsewhere.File("备份.MDB"));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The snapshot is written into that very file: it never had another mode.
    const ino_t before = Inode(path);
    QString error;
    ASSERT_TRUE(SnapshotDatabase(db.Path(), path, &error)) << error.toStdString();
    EXPECT_EQ(Inode(path), before);
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(QDir(app.File("Temp/Scratch")).entryList(QDir::Files).size(), 1);
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QDir(app.File("Temp/Scratch")).entryList(QDir::Files).isEmpty());

  // Taken into its place: only the record goes.
  {
    ScratchFile scratch(elsewhere.File("b.MDB"), "part");
    ASSERT_TRUE(QFile::rename(scratch.Path(), elsewhere.File("b.MDB")));
    scratch.Keep();
  }
  EXPECT_TRUE(QFile::exists(elsewhere.File("b.MDB")));
  EXPECT_TRUE(QDir(app.File("Temp/Scratch")).entryList(QDir::Files).isEmpty());
}

TEST(ScratchFiles, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
  TempFolder app;
  AppPathScope scope(app.Path());
  TempFolder elsewhere;
  // A run killed while it wrote a backup into a folder of the user's choice: never ended.
  auto* killed = new ScratchFile(elsewhere.File("备份.MDB"), "part");
  const QString leftover = killed->Path();
  ASSERT_TRUE(WriteFileBytes(leftover, "half a backup"));
  // Left by runs before the records, in the data folder's own folders.
  const QStringList older = {app.File("Backup/.默认账套20240305.MDB.0123456789abcdef0123456789abcdef.part"),
                             app.File("Temp/.Varlo-0123456789abcdef0123456789abcdef.snapshot"),
                             app.File("Temp/Varlo202403051405.zip.0123456789ab.tmp"),
                             app.File("Data/.默认账套.MDB.0123456789abcdef0123456789abcdef.part-journal")};
  for (const QString& path : older) ASSERT_TRUE(WriteFileBytes(path, "x"));
  const QStringList kept = {app.File("Backup/默认账套20240305.MDB"), app.File("Temp/Varlo202403051405.zip"),
                            elsewhere.File("备份.MDB.part")};
  for (const QString& path : kept) ASSERT_TRUE(WriteFileBytes(path, "keep"));

  EXPECT_TRUE(RemoveStaleScratchFiles().isEmpty());
  EXPECT_FALSE(QFile::exists(leftover));
  for (const QString& path : older) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
  for (const QString& path : kept) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  EXPECT_TRUE(QDir(app.File("Temp/Scratch")).entryList(QDir::Files).isEmpty());
}

// A data folder copied while a run there had a scratch file open: the copy's start settles its own
// copy of the file and leaves the original folder's alone (its program may be writing it now).
TEST(ScratchFiles, ACopiedFolderSettlesOnlyItsOwnScratchFiles) {
  TempFolder root;
  const QString original = root.File("D/");
  const QString copy = root.File("C/");
  ASSERT_TRUE(WriteFileBytes(original + "AccountCover.DB", "a list"));
  ASSERT_TRUE(QDir().mkpath(original + "Backup"));
  QString inOriginal;
  std::unique_ptr<ScratchFile> running;
  {
    AppPathScope scope(original);
    running = std::make_unique<ScratchFile>(original + "Backup/默认账套20240305.MDB", "part");
    ASSERT_TRUE(running->Ok());
    inOriginal = running->Path();
    ASSERT_TRUE(WriteFileBytes(inOriginal, "a backup being written"));
    // An earlier version remembered full paths.
    ASSERT_TRUE(WriteFileBytes(original + "Temp/Scratch/0123456789abcdef0123456789abcdef", inOriginal.toUtf8()));
  }
  ASSERT_EQ(QProcess::execute("cp", {"-a", QDir::cleanPath(original), QDir::cleanPath(copy)}), 0);
  const QString inCopy = copy + "Backup/" + QFileInfo(inOriginal).fileName();
  ASSERT_TRUE(QFile::exists(inCopy));
  {
    AppPathScope scope(copy);
    EXPECT_TRUE(RemoveStaleScratchFiles().isEmpty());
  }
  EXPECT_FALSE(QFile::exists(inCopy));
  EXPECT_TRUE(QDir(copy + "Temp/Scratch").entryList(QDir::Files).isEmpty());
  EXPECT_EQ(ReadFileBytes(inOriginal), "a backup being written");
  running.reset();
  EXPECT_FALSE(QFile::exists(inOriginal));
}

// A snapshot under a final name appears only when complete; an existing name is replaced only
// when asked, and nothing is left beside it either way.
TEST(ScratchFiles, AtomicSnapshotsTakeTheirNameOnlyWhenComplete) {
  TestDatabase db;
  TempFolder app;
  AppPathScope scope(app.Path());
  TempFolder target;
  QString error;
  ASSERT_TRUE(SnapshotDatabaseAtomically(db.Path(), target.File("a.MDB"), false, &error)) << error.toStdString();
  EXPECT_EQ(QDir(target.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.MDB"});
  ASSERT_TRUE(WriteFileBytes(target.File("b.MDB"), "older"));
  EXPECT_FALSE(SnapshotDatabaseAtomically(db.Path(), target.File("b.MDB"), false, &error));
  EXPECT_EQ(ReadFileBytes(target.File("b.MDB")), "older");
  ASSERT_TRUE(SnapshotDatabaseAtomically(db.Path(), target.File("b.MDB"), true, &error)) << error.toStdString();
  EXPECT_TRUE(ReadFileBytes(target.File("b.MDB")).startsWith("SQLite format 3"));
  EXPECT_EQ(QDir(target.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.MDB", "b.MDB"}));
}

// Byte copies of the books (a new set from the template, the journal a check plays back) are
// private whatever the umask, and a copy under a final name never replaces a file.
TEST(ScratchFiles, ByteCopiesArePrivateAndNeverReplaceAFile) {
  TempFolder app;
  AppPathScope scope(app.Path());
  TempFolder target;
  const mode_t savedMask = ::umask(0);
  ASSERT_TRUE(WriteFileBytes(target.File("source"), "books"));
  ASSERT_TRUE(WriteFileBytes(target.File("b.MDB"), "older"));
  QString error;
  EXPECT_TRUE(CopyIntoPrivateFile(target.File("source"), target.File("journal"), &error)) << error.toStdString();
  EXPECT_TRUE(CopyFileAtomically(target.File("source"), target.File("a.MDB"), &error)) << error.toStdString();
  EXPECT_FALSE(CopyFileAtomically(target.File("source"), target.File("b.MDB"), &error));
  ::umask(savedMask);
  for (const char* name : {"journal", "a.MDB"}) {
    EXPECT_EQ(ReadFileBytes(target.File(name)), "books") << name;
    EXPECT_EQ(QFile::permissions(target.File(name)) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << name;
  }
  EXPECT_EQ(ReadFileBytes(target.File("b.MDB")), "older");
  EXPECT_EQ(QDir(target.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.MDB", "b.MDB", "journal", "source"}));
  EXPECT_TRUE(QDir(app.File("Temp/Scratch")).entryList(QDir::Files).isEmpty());
}
