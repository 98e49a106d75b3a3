#include "core/shell/AccountSetCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>

#include "core/base/Common.h"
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

QString SessionMarkerPath(const QString& databasePath) {
  const QString key = QFileInfo(databasePath).absoluteFilePath();
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // Never the working folder: without a data folder (a tool, a test) the user's own one.
  const QString home = AppPath.isEmpty()
                           ? WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                           : AppPath;
  return home + QStringLiteral("Temp/Open-") + QString::fromLatin1(hash) + QStringLiteral(".marker");
}

bool SessionMarkerExists(const QString& databasePath) { return QFileInfo::exists(SessionMarkerPath(databasePath)); }

void SetSessionMarker(const QString& databasePath) {
  const QString path = SessionMarkerPath(databasePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile marker(path);
  // The set's path inside, for whoever looks into the folder.
  if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) marker.write(QFileInfo(databasePath).absoluteFilePath().toUtf8());
}

void ClearSessionMarker(const QString& databasePath) { QFile::remove(SessionMarkerPath(databasePath)); }

// ---- Reasons ----

QString MissingFileReason(const QString& path) { return QStringLiteral("账套文件不存在:%1").arg(QDir::toNativeSeparators(path)); }

QString LockedReason() { return QString::fromUtf8(SetInUseMessage); }

QString NotAccountSetReason(qint64 fileSize, const QStringList& missingTables) {
  if (fileSize == 0) return QStringLiteral("该文件是空的,不是账套文件。");
  if (missingTables.size() == AccountSetBaseTables().size()) return QStringLiteral("该文件不是账套文件。");
  return QStringLiteral("该文件不是完整的账套文件,缺少数据表:%1。").arg(missingTables.join(QStringLiteral(", ")));
}

namespace {

QString BackupsFolder() { return AutoBackPath.isEmpty() ? AppPath + QStringLiteral("Backup/") : AutoBackPath; }

}  // namespace

QString DamagedReason(const QString& problem) {
  return QStringLiteral("账套文件已损坏(%1)。\n请用备份恢复账套,备份在:%2").arg(problem, QDir::toNativeSeparators(BackupsFolder()));
}

QString RestoreHint(const QString& databasePath) {
  // The backup dialog's folder; the automatic copies of the set signed in last may lie elsewhere.
  QString folders = QDir::toNativeSeparators(AppPath + QStringLiteral("Backup/"));
  if (!AutoBackPath.isEmpty() && QDir(AutoBackPath) != QDir(AppPath + QStringLiteral("Backup")))
    folders += QStringLiteral(" 或 ") + QDir::toNativeSeparators(AutoBackPath);
  return QStringLiteral("账套的备份在:%1\n恢复方法:在登录窗口点“选择账套”,选中其中一个备份文件,把它加为账套后登录;"
                        "或者关闭程序,把备份文件复制为 %2 后再启动。")
      .arg(folders, QDir::toNativeSeparators(databasePath));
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
