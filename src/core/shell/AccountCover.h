#pragma once
// The account-set list "AccountCover.DB": one row per account set (one database file each). The
// list lives in memory while the program runs and is written back whole after every change. The
// file is the program's own small format; it never holds a password.

#include <QDate>
#include <QString>
#include <vector>

struct AccountCoverRow {
  int AccountCoverID = 0;      // assigned by the list when the row is appended
  QString AccountCoverName;    // 100
  QDate CreateDate;
  QString FilePath;            // 255, full path of the database file (stored relative to the
                               // list's folder when the file lies inside it)
  QString CorpName;            // 120
  QString UserName;            // 30, operator given when the set was created
  QDate StartDate;
  int IsDefault = 0;
  QString PassWord;            // 20, never written to the file (always empty there)
  QString Remark;              // 200

  // Calculated, not stored: 1 when a file exists at FilePath.
  int IsValid() const;
};

// Field sizes, in characters; editors use them as maximum lengths and the file keeps no more.
namespace AccountCoverSizes {
inline constexpr int AccountCoverName = 100;
inline constexpr int FilePath = 255;
inline constexpr int CorpName = 120;
inline constexpr int UserName = 30;
inline constexpr int PassWord = 20;
inline constexpr int Remark = 200;
}  // namespace AccountCoverSizes

class AccountCoverList {
 public:
  const std::vector<AccountCoverRow>& Rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }
  bool IsEmpty() const { return rows_.empty(); }
  AccountCoverRow& Row(int index) { return rows_.at(static_cast<size_t>(index)); }
  const AccountCoverRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }

  // The current row (-1 when the list is empty), as the dialogs move it.
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index);
  AccountCoverRow* Current();
  // Moves to the row with that key; false (and no move) when there is none.
  bool LocateID(int id);
  int IndexOfID(int id) const;

  // Appends the row with the next key and makes it current; returns that key.
  int Append(AccountCoverRow row);
  void Remove(int index);
  void Clear();

  // First row with IsDefault 1, else the first row; -1 when empty.
  int DefaultIndex() const;
  // Clears IsDefault on every row, then sets it on the row with that key.
  void SetOnlyDefault(int id);

  // Reads the whole list. A missing file is an empty list (true). A file that is not a list in
  // this format gives false with the reason, and leaves the list empty. Paths stored relative are
  // made full against the list file's folder, so a copied data folder uses its own sets.
  bool LoadFromFile(const QString& fileName, QString* error = nullptr);
  // Writes the whole list atomically; false with the reason when it cannot. The path of a set
  // inside the list file's folder is stored relative to it ("Data/默认账套.MDB").
  bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
  // Whether the file last loaded held a full path that is now stored relative (the list is then
  // written again once).
  bool LoadedFullPathsInside() const { return loadedFullPathsInside_; }

 private:
  std::vector<AccountCoverRow> rows_;
  int current_ = -1;
  int nextID_ = 1;
  bool loadedFullPathsInside_ = false;
};

// A set's path as the list stores it: relative to the folder when the file lies inside it, else
// the full path. And back: a relative path made full against the folder.
QString StoredSetPath(const QString& path, const QString& folder);
QString ResolvedSetPath(const QString& stored, const QString& folder);

// ---- Files of account sets ----

// The list file: AppPath + "AccountCover.DB".
QString AccountCoverFileName();
// The template database beside the executable ("VarloNull.mdb"). Tests may point it elsewhere.
QString TemplateDBFile();
void SetTemplateDBFile(const QString& fileName);  // empty restores the default
// AppPath + "Data/".
QString DataFolder();

// Copies the template to the path unless a file is already there (never overwrites). The new
// file is private to the user. True when a file exists at the path afterwards.
bool CopyTemplateTo(const QString& path);

// A file chosen as a set's file (选择账套, 帐套编辑). A backup (a file in a backup folder,
// IsInBackupFolder) never becomes a live set, or every later posting would change it: it is copied,
// with a journal a crash left beside it, into Data/ under a free name of its own ("<name>.MDB",
// then "<name>1.MDB", ...) and the copy is returned; *notice then tells the user. Any other file
// is returned as it is. Empty, with the reason in *error, when the copy cannot be made (nothing is
// left behind).
QString LiveSetFileOf(const QString& chosen, QString* notice, QString* error);

// A name that may become part of a file name: refuses "/", "\" and "..".
bool IsSafeAccountCoverName(const QString& name);
// The name made safe for use inside a file name (separators and ".." become "_").
QString SafeFileNamePart(const QString& name);

// The first free name of the form folder + base + suffix + ext, then base + suffix + "1" + ext,
// "2", ... (suffix may be empty).
QString FirstFreeFileName(const QString& folder, const QString& base, const QString& suffix, const QString& ext);

// Start-up: loads (or creates) the list, makes sure a default set exists and returns the database
// file of the default set. A set whose file vanished is looked for under Data/ by its file name;
// the row keeps its old path. Only the default set this start created gets a copy of the template:
// a listed set whose file is missing stays missing (the sign-in says so). The list's current row
// is the default row afterwards.
// A list file that cannot be read is set aside under a free "_bak" name (never written over) and
// a new list is made that keeps using an existing default database; *notice then tells the user
// which file was set aside and how to add the other sets back.
QString ChooseAccountSet(AccountCoverList& list, QString* notice = nullptr);
// Appends the default row "默认账套" and saves the list (not when the name is empty); sets an
// existing default database aside under a free "_bak" name, unless told to keep it, and takes over
// a legacy "Varlo.mdb" once.
void CreateDefaultAccountSet(AccountCoverList& list, const QString& listFileName, bool keepDefaultDatabase = false);
