#include "core/shell/AccountSetCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "core/base/Common.h"
#include "core/base/ScratchFiles.h"
#include "core/base/SetLock.h"
#include "core/base/Storage.h"

const QStringList& AccountSetBaseTables() {
  static const QStringList tables = {
      "UserInfo",         "RoleInfo",          "UserRole",       "RoleRight",      "SysRight",
      "CompanyInfo",      "DeptInfo",          "StorageInfo",    "GoodsInfo",      "GoodsType",
      "GoodsUnit",        "TBGoodsPicture",    "BackDetail",     "GoodsCheckDetail", "GoodsTransterDetail",
      "CustomerInfo",     "CustomerGroup",     "MemberInfo",     "ScoreConsume",   "StockType",
      "ShipmentType",     "StockBill",         "StockDetail",    "ShipmentBill",   "ShipmentDetail",
      "GoodsStockDetail", "GoodsStock",        "StockCheck",     "StockCheckDetail", "GoodsMove",
      "GoodsMoveDetail",  "Account",           "AccountTransfer", "BalanceType",   "Balance",
      "AccountReceivable", "AccountPayable",   "ReceiveReg",     "PayReg"};
  return tables;
}

QStringList MissingBaseTables(const QString& connection) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {}, connection);
  QSet<QString> present;
  while (query.next()) present.insert(query.value(0).toString().toLower());
  QStringList missing;
  for (const QString& table : AccountSetBaseTables())
    if (!present.contains(table.toLower())) missing << table;
  return missing;
}

// ---- Session markers ----

namespace {

// A file of the data folder's Temp/ named after the set: prefix + a hash of its path + suffix.
QString FileForSet(const QString& databasePath, const char* prefix, const char* suffix) {
  const QString key = QFileInfo(databasePath).absoluteFilePath();
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // Never the working folder: without a data folder (a tool, a test) the user's own one.
  const QString home = AppPath.isEmpty()
                           ? WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                           : AppPath;
  return home + QStringLiteral("Temp/") + QLatin1String(prefix) + QString::fromLatin1(hash) + QLatin1String(suffix);
}

}  // namespace

QString SessionMarkerPath(const QString& databasePath) { return FileForSet(databasePath, "Open-", ".marker"); }

bool SessionMarkerExists(const QString& databasePath) { return QFileInfo::exists(SessionMarkerPath(databasePath)); }

void SetSessionMarker(const QString& databasePath) {
  const QString path = SessionMarkerPath(databasePath);
  MakePrivateFolder(QFileInfo(path).absolutePath());
  QFile marker(path);
  // The set's path inside, for whoever looks into the folder.
  if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && MakeFilePrivate(path))
    marker.write(QFileInfo(databasePath).absoluteFilePath().toUtf8());
}

void ClearSessionMarker(const QString& databasePath) { QFile::remove(SessionMarkerPath(databasePath)); }

// ---- Files this program closed cleanly ----

namespace {

// What identifies a state of a database file, as one line; empty when the file is missing or has
// no SQLite header.
QByteArray FileState(const QString& databasePath) {
  QFile file(databasePath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return {};
  // The change counter: bytes 24 to 27, big-endian, counted up by every transaction that writes.
  quint32 counter = 0;
  for (int i = 24; i < 28; ++i) counter = (counter << 8) | static_cast<unsigned char>(header[i]);
  const QFileInfo info(databasePath);
  return QByteArray::number(counter) + ' ' + QByteArray::number(info.size()) + ' ' +
         QByteArray::number(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

bool HasJournal(const QString& databasePath) {
  return QFileInfo(databasePath + QStringLiteral("-journal")).size() > 0 ||
         QFileInfo(databasePath + QStringLiteral("-wal")).size() > 0;
}

}  // namespace

QString CleanCloseRecordPath(const QString& databasePath) { return FileForSet(databasePath, "Closed-", ".state"); }

void RememberCleanClose(const QString& databasePath) {
  const QString path = CleanCloseRecordPath(databasePath);
  const QByteArray state = HasJournal(databasePath) ? QByteArray() : FileState(databasePath);
  if (state.isEmpty()) {
    QFile::remove(path);
    return;
  }
  MakePrivateFolder(QFileInfo(path).absolutePath());
  // Written whole under another name and renamed: a half-written record never vouches for a file.
  const QString part = path + QStringLiteral(".part");
  QFile record(part);
  if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  MakeFilePrivate(part);
  const bool written = record.write(state + '\n' + QFileInfo(databasePath).absoluteFilePath().toUtf8() + '\n') > 0;
  record.close();
  QString error;
  if (!written || !ReplaceFileAtomically(part, path, &error)) QFile::remove(part);
}

bool NeedsSoundnessCheck(const QString& databasePath) {
  if (SessionMarkerExists(databasePath) || HasJournal(databasePath)) return true;
  QFile record(CleanCloseRecordPath(databasePath));
  if (!record.open(QIODevice::ReadOnly)) return true;
  const QByteArray remembered = record.readLine().trimmed();
  return remembered.isEmpty() || remembered != FileState(databasePath);
}

namespace {

CheckCopyHook& CurrentCheckCopyHook() {
  static CheckCopyHook hook;
  return hook;
}

// A private copy of a set and the journal a crash left beside it, on which the journal can be
// played back: a scratch file in the data folder's Temp/ (removed at the next start if this run
// is killed), or in a private folder of the system's temp folder where no data folder is known.
// Null when it cannot be made.
std::unique_ptr<ScratchFile> CopyWithJournal(const QString& path, std::unique_ptr<QTemporaryDir>& privateFolder) {
  QString folder = AppPath + QStringLiteral("Temp");
  if (AppPath.isEmpty()) {
    privateFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/VarloCheck-XXXXXX"));
    if (!privateFolder->isValid()) return nullptr;
    folder = privateFolder->path();
  } else if (!MakePrivateFolder(folder)) {
    return nullptr;
  }
  auto copy = std::make_unique<ScratchFile>(folder + QLatin1Char('/') + QFileInfo(path).fileName(), QStringLiteral("check"));
  QString error;
  if (!copy->Ok() || !CopyIntoPrivateFile(path, copy->Path(), &error) ||
      !CopyIntoPrivateFile(path + QStringLiteral("-journal"), copy->Path() + QStringLiteral("-journal"), &error))
    return nullptr;
  if (CurrentCheckCopyHook()) CurrentCheckCopyHook()(copy->Path());
  return copy;
}

}  // namespace

CheckCopyHook SetCheckCopyHook(CheckCopyHook hook) {
  CheckCopyHook previous = CurrentCheckCopyHook();
  CurrentCheckCopyHook() = std::move(hook);
  return previous;
}

namespace {

// The check of CheckAccountSetFile; `damaged` words the reason of a damaged file. `whole` runs the
// integrity check instead of the quick one: a file that will be copied into place is held to what
// every backup is held to.
bool CheckFile(const QString& path, QString* reason, TSoundnessCheck check, const QString& connection,
               const std::function<QString(const QString& problem)>& damaged, bool whole = false) {
  const auto reasonOf = [&](int code, const QString& text) {
    return code == SqliteCorrupt ? damaged(text) : ReasonOfCode(code, text);
  };
  // Decided on the file as found, before a journal is played back anywhere.
  reason->clear();
  const bool checkSoundness = check == TSoundnessCheck::Always || NeedsSoundnessCheck(path);
  // Outlive the connection on the copy.
  std::unique_ptr<QTemporaryDir> privateFolder;
  std::unique_ptr<ScratchFile> copy;
  QString error;
  int code = 0;
  bool ok = QFileInfo(path).isFile();
  if (!ok) *reason = MissingFileReason(path);
  if (ok) ok = OpenDatabaseFile(connection, path, true, &error, &code);
  if (!ok && reason->isEmpty() && QFileInfo(path + QStringLiteral("-journal")).size() > 0) {
    // A read-only connection cannot play the journal back, as a connect will: the check reads a
    // private copy of both after playing it back there, so that the file itself stays as it is.
    copy = CopyWithJournal(path, privateFolder);
    ok = copy && OpenDatabaseFile(connection, copy->Path(), false, &error, &code);
  }
  if (!ok && reason->isEmpty()) *reason = reasonOf(code, error);
  if (ok) {
    try {
      const QStringList missing = MissingBaseTables(connection);
      if (!missing.isEmpty()) {
        ok = false;
        *reason = NotAccountSetReason(QFileInfo(path).size(), missing);
      } else {
        ExecSql(QStringLiteral("SELECT * FROM GoodsInfo LIMIT 1"), {}, connection);
        if (checkSoundness) {
          const QString problems = whole ? IntegrityCheckDatabase(connection) : QuickCheckDatabase(connection);
          if (!problems.isEmpty()) {
            ok = false;
            *reason = damaged(problems);
          }
        }
      }
    } catch (const DbError& e) {
      ok = false;
      *reason = reasonOf(e.Code(), e.DriverText());
    }
  }
  // Closed again, so that no handle stays on a file a restore may replace.
  RemoveConnection(connection);
  return ok;
}

}  // namespace

bool CheckAccountSetFile(const QString& path, QString* reason, TSoundnessCheck check, const QString& connection) {
  return CheckFile(path, reason, check, connection, [](const QString& problem) { return DamagedReason(problem); });
}

bool CheckBackupFile(const QString& path, QString* reason, TBackupCheck check, const QString& connection) {
  return CheckFile(path, reason, TSoundnessCheck::Always, connection,
                   [](const QString& problem) { return DamagedBackupReason(problem); }, check == TBackupCheck::Whole);
}

// ---- Reasons ----

QString MissingFileReason(const QString& path) { return QStringLiteral("账套文件不存在:%1").arg(QDir::toNativeSeparators(path)); }

QString LockedReason() { return QString::fromUtf8(SetInUseMessage); }

QString NotAccountSetReason(qint64 fileSize, const QStringList& missingTables) {
  if (fileSize == 0) return QStringLiteral("该文件是空的,不是账套文件。");
  if (missingTables.size() == AccountSetBaseTables().size()) return QStringLiteral("该文件不是账套文件。");
  return QStringLiteral("该文件不是完整的账套文件,缺少数据表:%1。").arg(missingTables.join(QStringLiteral(", ")));
}

QString DamagedReason(const QString& problem) { return DamagedSetText(problem); }

namespace {

// The backup dialog's folder; the automatic copies of the set signed in last may lie elsewhere.
QString BackupFoldersText() {
  QString folders = QDir::toNativeSeparators(AppPath + QStringLiteral("Backup/"));
  if (!AutoBackPath.isEmpty() && QDir(AutoBackPath) != QDir(AppPath + QStringLiteral("Backup")))
    folders += QStringLiteral(" 或 ") + QDir::toNativeSeparators(AutoBackPath);
  return folders;
}

}  // namespace

QString DamagedBackupReason(const QString& problem) {
  return QStringLiteral("备份文件已损坏(%1),不能使用。请选用另一个备份文件。").arg(problem);
}

QString NotBackedUpReason(const QString& problem) {
  return QStringLiteral("账套文件已损坏(%1),没有做备份,原有的备份都没有改动。\n"
                        "请不要再录入数据,用“系统功能 → 数据库恢复”从损坏前的备份恢复账套,备份在:%2")
      .arg(problem, BackupFoldersText());
}

QString RestoreHint(const QString& databasePath) {
  return QStringLiteral("账套的备份在:%1\n恢复方法:在登录窗口点“选择账套”,选中其中一个备份文件,程序把它复制到 %2 作为账套"
                        "(备份本身不变),然后登录;或者关闭程序,把备份文件复制为 %3 后再启动。")
      .arg(BackupFoldersText(), QDir::toNativeSeparators(AppPath + QStringLiteral("Data/")), QDir::toNativeSeparators(databasePath));
}

bool ReasonCallsForBackup(const QString& reason) {
  for (const QString& start : {MissingFileReason(QString()), NotAccountSetReason(0, {}),
                               NotAccountSetReason(1, AccountSetBaseTables()), QStringLiteral("该文件不是完整的账套文件")})
    if (reason.startsWith(start)) return true;
  return false;
}

QString UpgradeFailedReason(int step, const QString& what, const QString& failure) {
  return QStringLiteral("数据库升级失败(第%1步:%2):%3").arg(step).arg(what, failure);
}

QString ReadOnlyUpgradeReason(int step, const QString& what) {
  return QStringLiteral("账套文件是只读的,但需要升级(第%1步:%2)。请把账套复制到可写的位置再打开。").arg(step).arg(what);
}

QString ReasonOfCode(int code, const QString& driverText) {
  switch (code) {
    case SqliteBusy:
    case SqliteLocked: return LockedReason();
    case SqliteCorrupt: return DamagedReason(driverText);
    case SqliteNotADb: return QStringLiteral("该文件不是账套文件。");
    case SqliteFull: return QStringLiteral("磁盘已满,请腾出空间后再试。");
    case SqliteReadOnly: return QString::fromUtf8(DbReadOnlyMessage);
    case SqliteIoError: return QStringLiteral("读写账套文件出错:%1").arg(driverText);
    default: return driverText;
  }
}
