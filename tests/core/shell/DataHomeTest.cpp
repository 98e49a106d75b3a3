/*
 * Tests where the data folder is found, how it is prepared, and how data left beside the program
 * is moved into it. HomeVariable sets or unsets VARLO_HOME for one scope, so each case sees its
 * own environment. LeaveEarlierData builds a program folder like an earlier start would leave it.
 * RowPaths reads the list file back so the stored paths can be compared. PrepareDataHome is
 * checked for its result, for the copies it makes, and for running a second time;
 * PathMovedToDataHome and LockDataFolder are checked on their own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

#include "core/base/Common.h"
#include "core/shell/AccountCover.h"
#include "core/shell/DataHome.h"
#include "support/core/TestSupport.h"

namespace {

QByteArray ReadAll(const QString& path) { return ReadFileBytes(path); }
// An ASSERT failure here returns only from this helper, so the calling test keeps running.
void WriteFile(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(WriteFileBytes(path, bytes)) << path.toStdString(); }

// Compares the whole permission set for equality, so any group, other or execute bit makes the
// path count as not private.
bool IsPrivate(const QString& path) {
  return QFile::permissions(path) == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// Sets VARLO_HOME for one scope; unset when the value is null.
class HomeVariable {
 public:
  // Records whether the variable existed and its old value before changing it, so the destructor
  // can put back exactly that state. A null string unsets the variable, while an empty non-null
  // string sets it to an empty value.
  explicit HomeVariable(const QString& value) : had_(qEnvironmentVariableIsSet("VARLO_HOME")),
                                                old_(qgetenv("VARLO_HOME")) {
    if (value.isNull())
      qunsetenv("VARLO_HOME");
    else
      qputenv("VARLO_HOME", value.toUtf8());
  }
  ~HomeVariable() {
    if (had_)
      qputenv("VARLO_HOME", old_);
    else
      qunsetenv("VARLO_HOME");
  }

 private:
  bool had_;
  QByteArray old_;
};

// What an earlier start left beside the program: a list with a set inside the program's folder
// and one kept elsewhere, settings with a line from an older installation (GBK), a database,
// a layout, a backup and the legacy database.
const QByteArray GbkLine = QByteArray("Remark=") + QByteArray::fromHex("c9cce6ea");  // "商店" in GBK
// Writes seven files under the program folder, and the list file makes eight; this is the count a
// fresh data folder copies. The file under elsewhere lies outside the program folder and is never
// copied.
void LeaveEarlierData(const QString& program, const QString& elsewhere) {
  WriteFile(program + "/Data/默认账套.MDB", "default set");
  WriteFile(program + "/Data/分店.MDB", "branch set");
  WriteFile(program + "/Data/分店.MDB-journal", "journal of a crash");
  WriteFile(program + "/Cfg/Fm_GoodsManageMainCfg.Ini", "[Layout]\n");
  WriteFile(program + "/Backup/默认账套20240305.MDB", "backup");
  WriteFile(program + "/Varlo.mdb", "legacy");
  WriteFile(program + "/Varlo.ini", "[System]\nExitTip=1\n" + GbkLine + "\n");
  WriteFile(elsewhere + "/外部.MDB", "outside");
  AccountCoverList list;
  // Three rows in this order, with only 默认账套 marked as default; RowPaths later checks them by
  // position 0, 1 and 2.
  for (const auto& [name, path] : {std::pair<QString, QString>{"默认账套", program + "/Data/默认账套.MDB"},
                                   {"分店", program + "/Data/分店.MDB"},
                                   {"外部", elsewhere + "/外部.MDB"}}) {
    AccountCoverRow row;
    row.AccountCoverName = name;
    row.FilePath = path;
    row.IsDefault = name == "默认账套" ? 1 : 0;
    list.Append(row);
  }
  ASSERT_TRUE(list.SaveToFile(program + "/AccountCover.DB"));
}

// Returns the paths in list order; a failed load is reported as a test failure and yields an empty
// list.
QStringList RowPaths(const QString& listFile) {
  AccountCoverList list;
  EXPECT_TRUE(list.LoadFromFile(listFile));
  QStringList paths;
  for (const AccountCoverRow& row : list.Rows()) paths << row.FilePath;
  return paths;
}

}  // namespace

TEST(DataHome, WhereTheDataFolderIs) {
  TempFolder dir;
  const QString userData = qEnvironmentVariable("XDG_DATA_HOME") + "/DREVAN/VARLO";
  struct Case {
    const char* name;
    QString variable;  // null: VARLO_HOME unset
    QString expected;
  };
  const Case cases[] = {
      {"default: the user's data folder", QString(), userData},
      {"VARLO_HOME names a portable folder", dir.Path() + "portable", dir.Path() + "portable"},
      {"VARLO_HOME is cleaned", dir.Path() + "portable/../portable2/", dir.Path() + "portable2"},
      {"VARLO_HOME relative to the working folder", "rel-home", QDir::current().absoluteFilePath("rel-home")},
  };
  // Each iteration's HomeVariable is destroyed at the end of that iteration, so no case's setting
  // leaks into the next.
  for (const Case& c : cases) {
    HomeVariable variable(c.variable);
    EXPECT_EQ(DataHomeFolder(), c.expected) << c.name;
  }

  // Preparing creates the folder; an empty program folder brings nothing to copy.
  HomeVariable variable(dir.Path() + "portable");
  // With only the program folder given, the folder comes from VARLO_HOME. The result carries a
  // trailing slash even though the variable had none.
  const DataHomeSetup setup = PrepareDataHome(dir.Path() + "program");
  EXPECT_TRUE(setup.ok);
  EXPECT_EQ(setup.folder, dir.Path() + "portable/");
  EXPECT_TRUE(QFileInfo(dir.Path() + "portable").isDir());
  EXPECT_EQ(setup.filesCopied, 0);
  EXPECT_TRUE(setup.message.isEmpty());
}

TEST(DataHome, AFolderThatCannotBeWrittenIsRefusedWithAMessage) {
  TempFolder dir;
  WriteFile(dir.File("a-file"), "x");
  // /proc takes no new folder, not even for root.
  for (const QString& home : {QString("/proc/varlo-home"), dir.File("a-file"), dir.File("a-file/below")}) {
    const DataHomeSetup setup = PrepareDataHome(dir.Path() + "program", home);
    EXPECT_FALSE(setup.ok) << home.toStdString();
    EXPECT_TRUE(setup.message.contains(QDir::cleanPath(home))) << setup.message.toStdString();
    EXPECT_TRUE(setup.message.contains("VARLO_HOME"));
  }
  EXPECT_EQ(ReadAll(dir.File("a-file")), "x");
}

TEST(DataHome, EarlierDataBesideTheProgramIsCopiedOnceAndNeverOverExistingData) {
  struct Case {
    const char* name;
    std::function<void(const QString& home)> before;  // what the data folder holds already
    int copied;
    QByteArray defaultSetInHome;
    bool defaultRowMoved;
  };
  // Copy counts: a fresh folder takes all 8 files. When a same-named set already exists it is
  // skipped, leaving 7. The list row moves only when the existing file has the same bytes as the
  // original, which the third case treats as a copy that had been interrupted.
  const Case cases[] = {
      {"fresh data folder", [](const QString&) {}, 8, "default set", true},
      {"a set of the same name is there already",
       [](const QString& home) { WriteFile(home + "/Data/默认账套.MDB", "already here"); }, 7, "already here", false},
      {"an interrupted copy is finished",
       [](const QString& home) { WriteFile(home + "/Data/默认账套.MDB", "default set"); }, 7, "default set", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const QString program = dir.Path() + "program";
    const QString home = dir.Path() + "home";
    const QString elsewhere = dir.Path() + "elsewhere";
    LeaveEarlierData(program, elsewhere);
    c.before(home);

    const DataHomeSetup setup = PrepareDataHome(program, home);
    ASSERT_TRUE(setup.ok) << setup.message.toStdString();
    EXPECT_EQ(setup.filesCopied, c.copied);
    EXPECT_TRUE(setup.message.contains(home)) << setup.message.toStdString();
    EXPECT_TRUE(setup.message.contains(program));

    // Copied byte for byte, private to the user, the originals untouched.
    for (const char* name : {"Data/分店.MDB", "Data/分店.MDB-journal", "Cfg/Fm_GoodsManageMainCfg.Ini",
                             "Backup/默认账套20240305.MDB", "Varlo.mdb", "Varlo.ini"}) {
      const QString relative = QString::fromUtf8(name);
      EXPECT_EQ(ReadAll(home + "/" + relative), ReadAll(program + "/" + relative)) << name;
      EXPECT_TRUE(IsPrivate(home + "/" + relative)) << name;
      // No leftover ".copying" file may remain next to any copy.
      EXPECT_FALSE(QFileInfo::exists(home + "/" + relative + ".copying")) << name;
    }
    EXPECT_TRUE(ReadAll(home + "/Varlo.ini").contains(GbkLine));
    EXPECT_EQ(ReadAll(home + "/Data/默认账套.MDB"), c.defaultSetInHome);
    EXPECT_EQ(ReadAll(program + "/Data/默认账套.MDB"), "default set");
    EXPECT_TRUE(IsPrivate(home + "/AccountCover.DB"));

    // The list points at the copies; a set kept elsewhere, or one that was not copied, stays.
    const QStringList paths = RowPaths(home + "/AccountCover.DB");
    ASSERT_EQ(paths.size(), 3);
    // The default row points at the data folder only in the cases where its copy there matches the
    // original.
    EXPECT_EQ(paths[0], c.defaultRowMoved ? home + "/Data/默认账套.MDB" : program + "/Data/默认账套.MDB");
    EXPECT_EQ(paths[1], home + "/Data/分店.MDB");
    EXPECT_EQ(paths[2], elsewhere + "/外部.MDB");
    // The program's own list is left unchanged and still names the paths beside the program.
    EXPECT_EQ(RowPaths(program + "/AccountCover.DB")[1], program + "/Data/分店.MDB");

    // Not again: the data folder has its list now, whatever changes beside the program.
    WriteFile(program + "/Data/分店.MDB", "changed beside the program");
    WriteFile(program + "/Data/新.MDB", "new beside the program");
    // A second prepare copies nothing, because the data folder already holds a list. Changed and
    // new files beside the program therefore stay out.
    const DataHomeSetup again = PrepareDataHome(program, home);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.filesCopied, 0);
    EXPECT_TRUE(again.message.isEmpty());
    EXPECT_EQ(ReadAll(home + "/Data/分店.MDB"), "branch set");
    EXPECT_FALSE(QFileInfo::exists(home + "/Data/新.MDB"));
  }
}

TEST(DataHome, TheProgramFolderAsDataFolderCopiesNothing) {
  TempFolder dir;
  const QString program = dir.Path() + "program";
  LeaveEarlierData(program, dir.Path() + "elsewhere");
  // The home is the program folder itself, given with a trailing slash; nothing is copied and no
  // message is given.
  const DataHomeSetup setup = PrepareDataHome(program, program + "/");
  EXPECT_TRUE(setup.ok);
  EXPECT_EQ(setup.filesCopied, 0);
  EXPECT_TRUE(setup.message.isEmpty());
}

TEST(DataHome, PathsStoredInsideTheProgramFolderMoveToTheDataFolder) {
  TempFolder dir;
  InitAppPaths(dir.Path() + "home");
  const QString program = dir.Path() + "program";
  struct Case {
    QString stored;
    QString expected;
  };
  const Case cases[] = {
      {program + "/Backup/", dir.Path() + "home/Backup/"},
      {program + "/Data/分店.MDB", dir.Path() + "home/Data/分店.MDB"},
      {program + "/", dir.Path() + "home/"},
      {dir.Path() + "programs/Backup/", dir.Path() + "programs/Backup/"},  // only the folder itself
      {"/mnt/share/Backup/", "/mnt/share/Backup/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathMovedToDataHome(c.stored, program), c.expected) << c.stored.toStdString();
}

// A data folder belongs to one user: another user's program is told so, not that a program runs.
TEST(DataHome, AnotherUsersFolderIsRefusedWithAClearMessage) {
  TempFolder root;
  const QString folder = root.File("theirs");
  ASSERT_TRUE(QDir().mkdir(folder));
  // Picks a uid that is not the current one: 65534 when running as root, 0 otherwise. Only root
  // can chown to another user, so other users skip the test.
  const uid_t other = ::geteuid() == 0 ? 65534 : 0;
  if (::chown(QFile::encodeName(folder).constData(), other, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "only root can give a folder to another user here";
  QString message;
  // The refusal returns no lock, names the folder in its message, and creates no lock file inside
  // it.
  EXPECT_EQ(LockDataFolder(folder, &message), nullptr);
  EXPECT_TRUE(message.contains("属于另一个用户")) << message.toStdString();
  EXPECT_TRUE(message.contains(folder)) << message.toStdString();
  EXPECT_FALSE(message.contains("已在运行"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/Varlo.lock"));
}
