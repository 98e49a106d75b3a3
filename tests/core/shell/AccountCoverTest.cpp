/*
 * Tests the account-set list and the start-up choice of an account set, each fixture test running
 * against its own temporary program folder. They cover saving and loading the list file, the
 * one-default rule, and how ChooseAccountSet creates, takes over, sets aside or leaves alone
 * database and list files. They also cover the helpers for safe names, free file names and
 * folder-relative paths. The fixed clock makes the creation date of a new set predictable.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/shell/AccountCover.h"
#include "core/base/Common.h"
#include "support/core/TestSupport.h"

namespace {

QByteArray ReadAll(const QString& path) { return ReadFileBytes(path); }
// ASSERT_TRUE inside a void helper returns only from the helper, so a failed write is reported but
// the calling test keeps running.
void WriteFile(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(WriteFileBytes(path, bytes)) << path.toStdString(); }

// A program folder of its own: AppPath points into a temporary folder.
class AccountSetFiles : public ::testing::Test {
 protected:
  // The template setting is reset before and after each test, so a test that points it at a
  // missing file, as MissingTemplateLeavesNoDatabase does, cannot affect the next one.
  void SetUp() override {
    InitAppPaths(dir.Path());
    SetTemplateDBFile(QString());
  }
  void TearDown() override { SetTemplateDBFile(QString()); }
  TempFolder dir;
  // Fixes today at 2024-03-05, the CreateDate expected for the set made in
  // FreshFolderCreatesDataListAndDefaultDatabase.
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

}  // namespace

TEST_F(AccountSetFiles, ListRoundTripKeepsEveryFieldButThePassword) {
  AccountCoverList list;
  AccountCoverRow a;
  a.AccountCoverName = "华东分公司";
  a.CreateDate = QDate(2023, 1, 2);
  a.FilePath = dir.File("Data/华东分公司.MDB");
  a.CorpName = "华东贸易有限公司";
  a.UserName = "张三";
  a.StartDate = QDate(2023, 2, 1);
  a.IsDefault = 1;
  // A password is set only to prove it is neither written to the file nor read back.
  a.PassWord = "secret";
  a.Remark = "备注";
  list.Append(a);
  AccountCoverRow b;
  // 150 characters are more than the field holds; the loaded name comes back cut to
  // AccountCoverSizes::AccountCoverName.
  b.AccountCoverName = QString(150, QChar(0x8D26));  // longer than the field
  list.Append(b);
  // Removing b, which got key 2, and appending it again gives key 3, not 2; after loading, the
  // next Append still counts on and returns 4.
  list.Remove(1);
  list.Append(b);  // the removed key is not reused
  ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
  EXPECT_FALSE(ReadAll(AccountCoverFileName()).contains(QString("secret").toUtf8()));
  // The same password searched as UTF-16 bytes, low byte first, 11 bytes without a trailing zero.
  EXPECT_FALSE(ReadAll(AccountCoverFileName()).contains(QByteArray("s\0e\0c\0r\0e\0t", 11)));

  AccountCoverList back;
  ASSERT_TRUE(back.LoadFromFile(AccountCoverFileName()));
  ASSERT_EQ(back.Count(), 2);
  const AccountCoverRow& r = back.Row(0);
  EXPECT_EQ(r.AccountCoverID, 1);
  EXPECT_EQ(r.AccountCoverName, a.AccountCoverName);
  EXPECT_EQ(r.CreateDate, a.CreateDate);
  EXPECT_EQ(r.FilePath, a.FilePath);
  EXPECT_EQ(r.CorpName, a.CorpName);
  EXPECT_EQ(r.UserName, a.UserName);
  EXPECT_EQ(r.StartDate, a.StartDate);
  EXPECT_EQ(r.IsDefault, 1);
  EXPECT_EQ(r.PassWord, "");
  EXPECT_EQ(r.Remark, a.Remark);
  EXPECT_EQ(back.Row(1).AccountCoverID, 3);
  EXPECT_EQ(back.Row(1).AccountCoverName.size(), AccountCoverSizes::AccountCoverName);
  EXPECT_EQ(back.Append(AccountCoverRow{}), 4);

  // IsValid follows the file.
  EXPECT_EQ(back.Row(0).IsValid(), 0);
  WriteFile(a.FilePath, "x");
  EXPECT_EQ(back.Row(0).IsValid(), 1);
}

TEST_F(AccountSetFiles, UnreadableListIsRefusedNotGuessed) {
  WriteFile(AccountCoverFileName(), "not a list at all");
  AccountCoverList list;
  QString error;
  // Content that is not a list makes the load fail with a message and leaves the list empty.
  EXPECT_FALSE(list.LoadFromFile(AccountCoverFileName(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(list.IsEmpty());
  // A missing list file is no error: the load succeeds and the list stays empty.
  EXPECT_TRUE(list.LoadFromFile(dir.File("missing.DB")));
}

TEST_F(AccountSetFiles, DefaultRowAndOneDefaultRule) {
  struct Case {
    std::vector<int> defaults;
    int expected;
  };
  // DefaultIndex is the first row marked default, or 0 when none is: {0, 1, 1} gives 1 and {0, 0,
  // 0} gives 0.
  const std::vector<Case> cases = {{{0, 0, 0}, 0}, {{0, 1, 1}, 1}, {{1, 0, 0}, 0}, {{0, 0, 1}, 2}};
  for (const Case& c : cases) {
    AccountCoverList list;
    for (int d : c.defaults) {
      AccountCoverRow row;
      row.IsDefault = d;
      list.Append(row);
    }
    EXPECT_EQ(list.DefaultIndex(), c.expected);
  }
  AccountCoverList list;
  // An empty list has no default row at all.
  EXPECT_EQ(list.DefaultIndex(), -1);
  list.SetOnlyDefault(1);  // empty list: nothing happens
  for (int i = 0; i < 3; ++i) {
    AccountCoverRow row;
    row.IsDefault = 1;
    list.Append(row);
  }
  // With all three rows default, SetOnlyDefault(2) leaves exactly one, the second row (index 1),
  // so its argument is not a zero-based row index.
  list.SetOnlyDefault(2);
  EXPECT_EQ(list.Row(0).IsDefault + list.Row(1).IsDefault + list.Row(2).IsDefault, 1);
  EXPECT_EQ(list.Row(1).IsDefault, 1);
}

// The file-system branches of the start-up's choice of the account set.
TEST_F(AccountSetFiles, FreshFolderCreatesDataListAndDefaultDatabase) {
  AccountCoverList list;
  const QString path = ChooseAccountSet(list);
  EXPECT_TRUE(QFileInfo(dir.File("Data")).isDir());
  EXPECT_EQ(path, dir.File("Data/默认账套.MDB"));
  // The new database is a byte-for-byte copy of the template file.
  EXPECT_EQ(ReadAll(path), ReadAll(TemplateDBFile()));
  // Neither group nor others may read the new database.
  EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Row(0).AccountCoverName, "默认账套");
  EXPECT_EQ(saved.Row(0).IsDefault, 1);
  EXPECT_EQ(saved.Row(0).UserName, "Admin");
  EXPECT_EQ(saved.Row(0).CreateDate, QDate(2024, 3, 5));
  EXPECT_EQ(list.CurrentIndex(), 0);
}

TEST_F(AccountSetFiles, LegacyDatabaseTakenOverOnceAndEarlierDefaultSetAside) {
  // The legacy database in the program folder, an existing default set and a backup that already
  // holds the first backup name.
  WriteFile(dir.File("Varlo.MDB"), "legacy");
  WriteFile(dir.File("Data/默认账套.MDB"), "earlier default");
  WriteFile(dir.File("Data/默认账套_bak.MDB"), "older backup");

  AccountCoverList list;
  const QString path = ChooseAccountSet(list);
  // The legacy file is copied into the default set's path and also stays in place.
  EXPECT_EQ(ReadAll(path), "legacy");
  EXPECT_EQ(ReadAll(dir.File("Varlo.MDB")), "legacy");
  EXPECT_EQ(ReadAll(dir.File("Data/默认账套_bak.MDB")), "older backup");
  // The earlier default set moves to the first free backup name: _bak is taken, so _bak1.
  EXPECT_EQ(ReadAll(dir.File("Data/默认账套_bak1.MDB")), "earlier default");

  // Once the list exists the legacy file is left alone.
  WriteFile(path, "in use");
  AccountCoverList again;
  EXPECT_EQ(ChooseAccountSet(again), path);
  EXPECT_EQ(ReadAll(path), "in use");
  EXPECT_FALSE(QFileInfo::exists(dir.File("Data/默认账套_bak2.MDB")));
}

// A listed set whose file is missing is never replaced by an empty one: its books may lie elsewhere.
TEST_F(AccountSetFiles, RowWhoseFolderVanishedOpensTheSameNameUnderData) {
  struct Case {
    bool fileUnderData;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    // Each case starts without a Data folder, so only the case's own file can be there.
    QDir(dir.File("Data")).removeRecursively();
    AccountCoverList list;
    AccountCoverRow row;
    row.AccountCoverName = "搬走的账套";
    row.FilePath = "/nonexistent-folder/搬走的账套.MDB";
    row.IsDefault = 1;
    list.Append(row);
    ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
    if (c.fileUnderData) WriteFile(dir.File("Data/搬走的账套.MDB"), "kept");

    AccountCoverList loaded;
    const QString path = ChooseAccountSet(loaded);
    // Either way the path is the listed name under Data; when that file is absent none is created
    // in its place.
    EXPECT_EQ(path, dir.File("Data/搬走的账套.MDB"));
    EXPECT_EQ(QFileInfo::exists(path), c.fileUnderData);
    if (c.fileUnderData) {
      EXPECT_EQ(ReadAll(path), "kept");
    }
    // The row keeps its stored path; only the path returned is moved under Data.
    EXPECT_EQ(loaded.Current()->FilePath, "/nonexistent-folder/搬走的账套.MDB");
  }
}

TEST_F(AccountSetFiles, MissingTemplateLeavesNoDatabase) {
  SetTemplateDBFile(dir.File("no-template.mdb"));
  AccountCoverList list;
  const QString path = ChooseAccountSet(list);
  EXPECT_FALSE(QFileInfo::exists(path));
  // Even without a template the list gets its one default row, though no database file exists for
  // it.
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(AccountSetFiles, UnreadableListIsKeptAsideWithAMessageAndTheSetsStayAsTheyAre) {
  WriteFile(AccountCoverFileName(), "garbage");
  WriteFile(dir.File("AccountCover_bak.DB"), "an older one");
  WriteFile(dir.File("Data/默认账套.MDB"), "the default set");
  WriteFile(dir.File("Data/分店.MDB"), "another set");
  AccountCoverList list;
  // The recorder is created before the call so it captures the warning that ChooseAccountSet
  // shows.
  MessageRecorder messages;
  const QString path = ChooseAccountSet(list);

  // The unreadable list moves to _bak1 because _bak already exists; the older backup is untouched.
  EXPECT_EQ(ReadAll(dir.File("AccountCover_bak1.DB")), "garbage");
  EXPECT_EQ(ReadAll(dir.File("AccountCover_bak.DB")), "an older one");
  // The new list keeps using the default set's file; no database is moved or changed.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(path, dir.File("Data/默认账套.MDB"));
  EXPECT_EQ(ReadAll(path), "the default set");
  EXPECT_EQ(ReadAll(dir.File("Data/分店.MDB")), "another set");
  EXPECT_FALSE(QFileInfo::exists(dir.File("Data/默认账套_bak.MDB")));

  // The user is told which file was set aside, that the sets are untouched and how to add them.
  ASSERT_EQ(messages.Texts(MsgKind::Warning).size(), 1);
  const QString text = messages.Texts(MsgKind::Warning)[0];
  EXPECT_TRUE(text.contains(dir.File("AccountCover_bak1.DB"))) << text.toStdString();
  EXPECT_TRUE(text.contains("帐套列表文件无法读取（不是帐套列表文件）")) << text.toStdString();
  EXPECT_TRUE(text.contains("没有任何改动"));
  EXPECT_TRUE(text.contains("选择账套"));
  EXPECT_TRUE(text.contains("管理帐套"));

  // The caller may show it itself, later.
  WriteFile(AccountCoverFileName(), "garbage again");
  QString notice;
  AccountCoverList again;
  ChooseAccountSet(again, &notice);
  EXPECT_TRUE(notice.contains(dir.File("AccountCover_bak2.DB")));
  EXPECT_EQ(messages.Texts(MsgKind::Warning).size(), 1);
}

TEST_F(AccountSetFiles, TheListIsPrivateToTheUser) {
  AccountCoverList list;
  ChooseAccountSet(list);
  // Group and others may neither read nor write the list.
  EXPECT_EQ(QFile::permissions(AccountCoverFileName()) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            0);
}

TEST(AccountSetNames, UnsafeNamesAreRefusedAndMadeSafe) {
  // Names with a path separator, ".." or nothing at all are refused; a dot inside a name is
  // allowed.
  for (const char* bad : {"../x", "a/b", "a\\b", "..", ""}) EXPECT_FALSE(IsSafeAccountCoverName(bad)) << bad;
  for (const char* good : {"默认账套", "Shop 2024", "a.b"}) EXPECT_TRUE(IsSafeAccountCoverName(good)) << good;
  EXPECT_EQ(SafeFileNamePart("../a/b\\c"), "__a_b_c");
}

TEST(AccountSetNames, FirstFreeFileNameCountsUp) {
  TempFolder dir;
  // The file name is folder, base, stamp and extension; when taken, 1, 2 and so on are added after
  // the stamp, so with A2024 and A20241 present the result is A20242.
  EXPECT_EQ(FirstFreeFileName(dir.Path(), "A", "2024", ".MDB"), dir.File("A2024.MDB"));
  WriteFile(dir.File("A2024.MDB"), "1");
  WriteFile(dir.File("A20241.MDB"), "2");
  EXPECT_EQ(FirstFreeFileName(dir.Path(), "A", "2024", ".MDB"), dir.File("A20242.MDB"));
}

// Sets inside the list's folder are stored relative to it, so a copied data folder finds its own.
TEST_F(AccountSetFiles, SetsInsideTheFolderAreStoredRelativeAndFoundInACopy) {
  AccountCoverList list;
  AccountCoverRow inside;
  inside.AccountCoverName = "内";
  inside.FilePath = dir.File("Data/内.MDB");
  list.Append(inside);
  AccountCoverRow outside;
  outside.AccountCoverName = "外";
  outside.FilePath = "/srv/shared/外.MDB";
  list.Append(outside);
  ASSERT_TRUE(list.SaveToFile(AccountCoverFileName()));
  const QByteArray bytes = ReadAll(AccountCoverFileName());
  // The set inside the folder is stored relative, so the temporary folder's own path never appears
  // in the file.
  EXPECT_FALSE(bytes.contains(dir.Path().toUtf8())) << "the folder itself is not stored";

  TempFolder copy;
  ASSERT_TRUE(QFile::copy(AccountCoverFileName(), copy.File("AccountCover.DB")));
  AccountCoverList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(copy.File("AccountCover.DB")));
  // Loaded from the copy, the relative path resolves against the copy's folder, while the outside
  // path stays as stored.
  EXPECT_EQ(loaded.Row(0).FilePath, copy.File("Data/内.MDB"));
  EXPECT_EQ(loaded.Row(1).FilePath, "/srv/shared/外.MDB");
  EXPECT_FALSE(loaded.LoadedFullPathsInside());

  // A typed relative path is taken inside the folder; ".." leaves it and stays full.
  EXPECT_EQ(ResolvedSetPath("Data/x.MDB", dir.Path()), dir.File("Data/x.MDB"));
  // A path that climbs out with ".." is stored in full, not relative.
  EXPECT_EQ(StoredSetPath(dir.File("Data/../../x.MDB"), dir.Path()), dir.File("Data/../../x.MDB"));
}

// A list written with full paths (an earlier version) is rewritten relative once; a listed file
// that exists is used where it is, even in another data folder (the user chose it): no set is
// re-pointed at a file of the same name.
TEST_F(AccountSetFiles, FullPathsOfAnEarlierListAreRewrittenAndAListedFileIsNeverReplaced) {
  WriteFile(dir.File("Data/默认账套.MDB"), "own books");
  AccountCoverList list;
  AccountCoverRow row;
  row.AccountCoverName = "默认账套";
  row.IsDefault = 1;
  list.Append(row);
  // Written as an earlier version did, with the full path: saved from outside the folder.
  const QString listFile = AccountCoverFileName();
  {
    TempFolder elsewhere;
    // Saved from another folder, the set's path is outside that folder and so is written in full,
    // as an earlier list held it.
    AccountCoverList earlier = list;
    earlier.Row(0).FilePath = dir.File("Data/默认账套.MDB");
    ASSERT_TRUE(earlier.SaveToFile(elsewhere.File("AccountCover.DB")));
    QFile::remove(listFile);
    ASSERT_TRUE(QFile::copy(elsewhere.File("AccountCover.DB"), listFile));
  }
  // Encodes each character high byte first, the form searched for in the list file's bytes.
  const auto utf16 = [](const QString& s) {
    QByteArray out;
    for (QChar c : s) out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return out;
  };
  const QByteArray relative = utf16("Data/默认账套.MDB");
  const QByteArray full = utf16(dir.File("Data/默认账套.MDB"));
  ASSERT_TRUE(ReadAll(listFile).contains(full));

  // Another data folder whose list names this folder's file, as 选择账套 adds it.
  TempFolder other;
  ASSERT_TRUE(QDir().mkpath(other.File("Data")));
  // The other folder's list is copied while it still holds the full path to this folder's set.
  ASSERT_TRUE(QFile::copy(listFile, other.File("AccountCover.DB")));
  WriteFile(other.File("Data/默认账套.MDB"), "the other company's books");

  AccountCoverList here;
  EXPECT_EQ(ChooseAccountSet(here), dir.File("Data/默认账套.MDB"));
  // Choosing the set rewrites this folder's list with the relative path.
  EXPECT_FALSE(ReadAll(listFile).contains(full)) << "rewritten relative";
  EXPECT_TRUE(ReadAll(listFile).contains(relative));

  InitAppPaths(other.Path());
  const QByteArray otherList = ReadAll(other.File("AccountCover.DB"));
  QString notice;
  AccountCoverList there;
  // The listed file exists, so it is used where it is and not the other folder's file of the same
  // name; no notice is given and the other list stays unchanged, since that path lies outside its
  // folder.
  EXPECT_EQ(ChooseAccountSet(there, &notice), dir.File("Data/默认账套.MDB"));
  EXPECT_EQ(there.Row(0).FilePath, dir.File("Data/默认账套.MDB"));
  EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
  EXPECT_EQ(ReadAll(other.File("AccountCover.DB")), otherList);
  EXPECT_EQ(ReadAll(other.File("Data/默认账套.MDB")), "the other company's books");
}
