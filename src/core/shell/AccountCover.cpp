/*
 * Keeps the account-set list in memory, reads and writes its binary file, and picks the set's
 * database at start-up. LoadFromFile reads a header (magic, version, next key, row count) and then
 * each row's fields in a fixed order. SaveToFile writes the same order through QSaveFile, so the
 * two must change together. Set paths inside the list file's folder are stored relative and made
 * full again on load. ChooseAccountSet loads the list, sets an unreadable file aside, creates the
 * default set when the list is empty, rewrites paths once, and returns the default row's file.
 */
#include "core/shell/AccountCover.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/MessageService.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"

namespace {

// "VACL", then a format version; fields follow in the designed order.
constexpr quint32 ListMagic = 0x5641434C;
// LoadFromFile accepts only this exact value, so any change to the field order needs a new one.
constexpr quint16 ListVersion = 1;
// A fixed stream version keeps the encoding of QString and QDate identical for the writer and
// every later reader.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

// Cut truncates text to the field's size in characters and leaves shorter text as it is.
QString Cut(const QString& text, int size) { return text.left(size); }

// When empty, TemplateDBFile falls back to the file beside the executable.
QString g_templateOverride;

// Both sides of a comparison or join use this absolute, cleaned form, so "." and ".." pieces do
// not hide a match.
QString CleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

// Example: with folder "/app", "/app/Data/默认账套.MDB" becomes "Data/默认账套.MDB", and "/other/a.mdb" is
// returned unchanged. The appended '/' keeps "/app2/x" from counting as inside "/app".
QString StoredSetPath(const QString& path, const QString& folder) {
  if (path.isEmpty() || QDir::isRelativePath(path)) return path;
  const QString base = CleanFolder(folder);
  const QString cleaned = QDir::cleanPath(path);
  if (!cleaned.startsWith(base + QLatin1Char('/'))) return path;
  return cleaned.mid(base.size() + 1);
}

// This is the inverse of StoredSetPath: "Data/x.MDB" with "/app" gives "/app/Data/x.MDB", while
// empty or absolute input is returned as it is.
QString ResolvedSetPath(const QString& stored, const QString& folder) {
  if (stored.isEmpty() || !QDir::isRelativePath(stored)) return stored;
  return QDir::cleanPath(CleanFolder(folder) + QLatin1Char('/') + stored);
}

// The result is 0 when the path is empty or names a folder rather than a regular file.
int AccountCoverRow::IsValid() const {
  return !FilePath.isEmpty() && QFileInfo(FilePath).isFile() ? 1 : 0;
}

void AccountCoverList::SetCurrentIndex(int index) {
  // Example with 3 rows: 7 gives 2 and -1 gives 0. An empty list always gives -1.
  current_ = rows_.empty() ? -1 : qBound(0, index, Count() - 1);
}

AccountCoverRow* AccountCoverList::Current() {
  if (current_ < 0 || current_ >= Count()) return nullptr;
  return &rows_[static_cast<size_t>(current_)];
}

int AccountCoverList::IndexOfID(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (rows_[static_cast<size_t>(i)].AccountCoverID == id) return i;
  return -1;
}

bool AccountCoverList::LocateID(int id) {
  const int index = IndexOfID(id);
  if (index < 0) return false;
  current_ = index;
  return true;
}

// Any key the row brought is replaced. nextID_ never goes down here, and it is saved and reloaded,
// so a removed key is not handed out again.
int AccountCoverList::Append(AccountCoverRow row) {
  row.AccountCoverID = nextID_++;
  rows_.push_back(std::move(row));
  current_ = Count() - 1;
  return rows_.back().AccountCoverID;
}

// The current index moves only when it now points past the end, so it may then name the row that
// followed the removed one.
void AccountCoverList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  rows_.erase(rows_.begin() + index);
  if (rows_.empty()) {
    current_ = -1;
  } else if (current_ >= Count()) {
    current_ = Count() - 1;
  }
}

void AccountCoverList::Clear() {
  rows_.clear();
  current_ = -1;
}

// When several rows are flagged, the first one wins; when none is, row 0 is the default.
int AccountCoverList::DefaultIndex() const {
  if (rows_.empty()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (rows_[static_cast<size_t>(i)].IsDefault == 1) return i;
  return 0;
}

// An unknown id leaves no row flagged, and DefaultIndex then falls back to row 0.
void AccountCoverList::SetOnlyDefault(int id) {
  for (auto& row : rows_) row.IsDefault = 0;
  const int index = IndexOfID(id);
  if (index >= 0) rows_[static_cast<size_t>(index)].IsDefault = 1;
}

bool AccountCoverList::LoadFromFile(const QString& fileName, QString* error) {
  // The reset comes first, so every early return, missing file included, leaves an empty list
  // whose next key is 1.
  Clear();
  nextID_ = 1;
  loadedFullPathsInside_ = false;
  // Relative paths in the file are resolved against the list file's own folder.
  const QString folder = QFileInfo(fileName).absolutePath();
  QFile file(fileName);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("无法打开该文件");
    return false;
  }
  QDataStream in(&file);
  in.setVersion(StreamVersion);
  quint32 magic = 0;
  quint16 version = 0;
  qint32 nextID = 0;
  qint32 count = 0;
  in >> magic >> version >> nextID >> count;
  // A read error, a wrong magic or version, a negative count or a next key below 1 all reject the
  // whole file.
  if (in.status() != QDataStream::Ok || magic != ListMagic || version != ListVersion || count < 0 ||
      nextID < 1) {
    if (error) *error = QStringLiteral("不是帐套列表文件");
    return false;
  }
  // Rows go into a local vector and move in only after all of them have been read, so a failure
  // partway leaves the list empty.
  std::vector<AccountCoverRow> rows;
  int highest = 0;
  for (qint32 i = 0; i < count; ++i) {
    AccountCoverRow row;
    qint32 id = 0;
    qint32 isDefault = 0;
    // The password is read only to keep the stream in step, then dropped.
    QString password;
    in >> id >> row.AccountCoverName >> row.CreateDate >> row.FilePath >> row.CorpName >> row.UserName >>
        row.StartDate >> isDefault >> password >> row.Remark;
    if (in.status() != QDataStream::Ok) {
      if (error) *error = QStringLiteral("帐套列表文件不完整");
      return false;
    }
    row.AccountCoverID = id;
    row.IsDefault = isDefault;
    // When a path would now be stored differently from how it was read, it was a full path inside
    // the folder, and ChooseAccountSet writes the list again.
    if (StoredSetPath(row.FilePath, folder) != row.FilePath) loadedFullPathsInside_ = true;
    row.FilePath = ResolvedSetPath(row.FilePath, folder);
    highest = qMax(highest, static_cast<int>(id));
    rows.push_back(std::move(row));
  }
  rows_ = std::move(rows);
  // Example: a stored next key of 3 with a row keyed 5 gives 6, so Append never repeats a loaded
  // key.
  nextID_ = qMax(static_cast<int>(nextID), highest + 1);
  current_ = rows_.empty() ? -1 : 0;
  return true;
}

bool AccountCoverList::SaveToFile(const QString& fileName, QString* error) const {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old list in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("无法写入该文件");
    return false;
  }
  // Private to the user, like the sets it lists.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDataStream out(&file);
  out.setVersion(StreamVersion);
  const QString folder = QFileInfo(fileName).absolutePath();
  // This header order must match what LoadFromFile reads.
  out << ListMagic << ListVersion << static_cast<qint32>(nextID_) << static_cast<qint32>(rows_.size());
  for (const auto& row : rows_) {
    // The password field stays in the layout but is never written.
    out << static_cast<qint32>(row.AccountCoverID) << Cut(row.AccountCoverName, AccountCoverSizes::AccountCoverName)
        << row.CreateDate << Cut(StoredSetPath(row.FilePath, folder), AccountCoverSizes::FilePath)
        << Cut(row.CorpName, AccountCoverSizes::CorpName) << Cut(row.UserName, AccountCoverSizes::UserName)
        << row.StartDate << static_cast<qint32>(row.IsDefault) << QString()
        << Cut(row.Remark, AccountCoverSizes::Remark);
  }
  // Without commit, QSaveFile discards the temporary file, so a stream error never reaches the
  // list file.
  if (out.status() != QDataStream::Ok || !file.commit()) {
    if (error) *error = QStringLiteral("无法写入该文件");
    return false;
  }
  return true;
}

// ---- Files of account sets ----

QString AccountCoverFileName() { return AppPath + QStringLiteral("AccountCover.DB"); }

QString TemplateDBFile() {
  if (!g_templateOverride.isEmpty()) return g_templateOverride;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/VarloNull.mdb");
}

void SetTemplateDBFile(const QString& fileName) { g_templateOverride = fileName; }

QString DataFolder() { return AppPath + QStringLiteral("Data/"); }

// An existing path is never overwritten: the result is true only when it is a regular file. A
// missing template gives false.
bool CopyTemplateTo(const QString& path) {
  if (QFileInfo::exists(path)) return QFileInfo(path).isFile();
  const QString source = TemplateDBFile();
  if (!QFileInfo(source).isFile()) return false;
  // Private from the first byte and whole when it appears: the set's books go into it.
  QString error;
  // The error text is dropped; callers see only success or failure.
  return CopyFileAtomically(source, path, &error);
}

QString LiveSetFileOf(const QString& chosen, QString* notice, QString* error) {
  const QString file = QFileInfo(chosen).absoluteFilePath();
  // Files outside backup folders are returned as absolute paths, with no copy made.
  if (!IsInBackupFolder(file)) return file;
  const QFileInfo info(file);
  MakePrivateFolder(DataFolder());
  // The chosen file's extension is kept; ".MDB" is used when it has none.
  const QString ext = info.suffix().isEmpty() ? QStringLiteral(".MDB") : QLatin1Char('.') + info.suffix();
  const QString copy = FirstFreeFileName(DataFolder(), info.completeBaseName(), QString(), ext);
  // The journal first: the copy must never appear without what its pages still need.
  const QString journal = file + QStringLiteral("-journal");
  // Only a non-empty journal is copied.
  const bool withJournal = QFileInfo(journal).size() > 0;
  if (withJournal && !CopyIntoPrivateFile(journal, copy + QStringLiteral("-journal"), error)) {
    QFile::remove(copy + QStringLiteral("-journal"));
    return QString();
  }
  // When the database copy fails, the journal copy already made is removed, so nothing is left
  // behind.
  if (!CopyFileAtomically(file, copy, error)) {
    if (withJournal) QFile::remove(copy + QStringLiteral("-journal"));
    return QString();
  }
  *notice = QStringLiteral("所选文件是一个备份:\n%1\n备份不能直接作为账套使用,否则以后的每次记账都会改动它。"
                           "已把它复制为:\n%2\n账套使用这个副本,备份保持不变。")
                .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(copy));
  return copy;
}

bool IsSafeAccountCoverName(const QString& name) { return IsSafeFileName(name); }

// Example: "a/../b" first becomes "a_.._b" and then "a___b". The loop repeats until no ".."
// remains, so "..." ends as "_.".
QString SafeFileNamePart(const QString& name) {
  QString safe = name;
  safe.replace(QLatin1Char('/'), QLatin1Char('_'));
  safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
  safe.replace(QChar(0), QLatin1Char('_'));
  while (safe.contains(QStringLiteral(".."))) safe.replace(QStringLiteral(".."), QStringLiteral("_"));
  return safe;
}

QString FirstFreeFileName(const QString& folder, const QString& base, const QString& suffix, const QString& ext) {
  const QString dir = WithTrailingSlash(folder);
  QString name = dir + base + suffix + ext;
  // Example: base 默认账套, suffix "_bak", ext ".MDB" tries 默认账套_bak.MDB, then 默认账套_bak1.MDB, and so
  // on.
  for (int n = 1; QFileInfo::exists(name); ++n) name = dir + base + suffix + QString::number(n) + ext;
  return name;
}

namespace {

const QString DefaultSetName = QStringLiteral("默认账套");

// The legacy single database beside the program; the extension in any case.
QString FindLegacyDatabase() {
  // Only files directly in AppPath are searched, and the first match in entryList order is taken.
  const QDir dir(AppPath);
  const QStringList entries = dir.entryList(QDir::Files);
  for (const QString& entry : entries) {
    const QFileInfo info(entry);
    if (info.completeBaseName() == QStringLiteral("Varlo") && info.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0)
      return dir.filePath(entry);
  }
  return QString();
}

}  // namespace

// The row is appended and saved before any existing default database is moved aside. The legacy
// file is copied only when no default file remains, so a kept default database is never replaced.
void CreateDefaultAccountSet(AccountCoverList& list, const QString& listFileName, bool keepDefaultDatabase) {
  const QDate today = Clock::Today();
  const QString defaultFile = DataFolder() + DefaultSetName + QStringLiteral(".MDB");
  AccountCoverRow row;
  row.AccountCoverName = DefaultSetName;
  row.FilePath = defaultFile;
  row.CreateDate = today;
  row.StartDate = today;
  row.UserName = QStringLiteral("Admin");
  row.IsDefault = 1;
  list.Append(row);
  // An empty list file name means the list is only kept in memory.
  if (!listFileName.isEmpty()) list.SaveToFile(listFileName);

  // An earlier default database is set aside under the first free "_bak" name, so none is lost.
  if (!keepDefaultDatabase && QFileInfo::exists(defaultFile)) {
    const QString aside = FirstFreeFileName(DataFolder(), DefaultSetName, QStringLiteral("_bak"), QStringLiteral(".MDB"));
    QFile::rename(defaultFile, aside);
  }
  const QString legacy = FindLegacyDatabase();
  if (!legacy.isEmpty() && !QFileInfo::exists(defaultFile)) {
    QString error;
    // The result is not checked; if the copy fails, ChooseAccountSet finds no default file and,
    // for a set it just created, copies the template instead.
    CopyFileAtomically(legacy, defaultFile, &error);
  }
}

QString ChooseAccountSet(AccountCoverList& list, QString* notice) {
  MakePrivateFolder(DataFolder());
  QString listFile = AccountCoverFileName();
  QString error;
  bool unreadable = false;
  // A missing list file loads as an empty list and returns true, so a first start goes straight to
  // creation without a warning.
  if (!list.LoadFromFile(listFile, &error)) {
    // Keep an unreadable list instead of writing over it; the sets' files stay as they are.
    unreadable = true;
    const QString aside = FirstFreeFileName(AppPath, QStringLiteral("AccountCover"), QStringLiteral("_bak"), QStringLiteral(".DB"));
    const bool setAside = QFile::rename(listFile, aside);
    const QString howBack = QStringLiteral(
        "各帐套的数据库文件（在 %1 中）没有任何改动，“默认账套”仍使用原来的文件。"
        "其他帐套可以在登录窗口帐套框的“选择账套”中选中它们的数据库文件重新加入，"
        "再用“管理帐套”修改名称和默认帐套。").arg(QDir::toNativeSeparators(DataFolder()));
    const QString text = setAside ? QStringLiteral("帐套列表文件无法读取（%1）：\n%2\n它已改名保存为：\n%3\n\n%4")
                                        .arg(error, listFile, aside, howBack)
                                  : QStringLiteral("帐套列表文件无法读取（%1），也无法改名保存：\n%2\n它没有被改写。\n\n%3")
                                        .arg(error, listFile, howBack);
    if (notice)
      *notice = text;
    else
      ShowWarning(text);
    // A list that could not be set aside is never written over.
    if (!setAside) listFile.clear();
  }
  const bool created = list.IsEmpty();
  // After an unreadable list, the existing default database is kept so that the new list goes on
  // using it.
  if (created) CreateDefaultAccountSet(list, listFile, unreadable);
  // Paths inside the data folder are kept relative from now on: the list is written again once.
  // A listed file that exists is used where it is, in whatever folder: the user chose it.
  if (list.LoadedFullPathsInside() && !listFile.isEmpty()) list.SaveToFile(listFile);

  list.SetCurrentIndex(list.DefaultIndex());
  const AccountCoverRow* row = list.Current();
  if (!row) return QString();
  QString path = row->FilePath;
  // The fallback looks under Data/ for the same file name, while the row's FilePath stays as it
  // was.
  if (!QFileInfo(path).isFile()) {
    path = DataFolder() + QFileInfo(row->FilePath).fileName();
    // Only a set this start created gets the empty template; a listed set whose file is missing
    // is never silently replaced by an empty one (its books may lie elsewhere).
    if (created) CopyTemplateTo(path);
  }
  return path;
}
