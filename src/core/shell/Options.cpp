/*
 * Moves option values between the options dialog and storage. ReadOptions gathers settings-file
 * keys and, when connected, the account set's SysParam row and first DecimaLengthSet row.
 * WriteOptions checks its input, writes the account set inside one transaction when allowed, and
 * only then writes the settings file. The OptionAccess from CurrentOptionAccess decides which
 * parts each call touches.
 */
#include "core/shell/Options.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"

namespace {

const QString AutoBackPathParam = QStringLiteral("AutoBackPath");
const QString ShowGainParam = QStringLiteral("ShipmentDetailListShowGain");

// Inclusive: 0 and 8 pass, while -1 and 9 fail.
bool DecimalsInRange(int value) { return value >= MinDecimals && value <= MaxDecimals; }

}  // namespace

OptionAccess CurrentOptionAccess() {
  OptionAccess access;
  // DM_Main is tested before use, so a missing data module reads as not connected.
  access.connected = DM_Main && DM_Main->IsConnected();
  access.loggedIn = LoggedIn;
  access.userOne = IsUserOne();
  return access;
}

// Only plain digits count: " 3 " trims to 3, while "-1", "+2" and "4" all give -1. A digit run too
// long for int fails toInt and also gives -1.
int WallpaperModeOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return -1;
  for (const QChar c : trimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
  bool ok = false;
  const int mode = trimmed.toInt(&ok);
  return ok && mode >= 0 && mode <= 3 ? mode : -1;
}

OptionValues ReadOptions(const OptionAccess& access) {
  OptionValues v;
  v.exitTip = IniReadBool(IniKeys::ExitTip);
  v.trayOn = IniReadBool(IniKeys::TrayOn);
  v.shipmentAmount = IniReadBool(IniKeys::ShipmentAmount);
  v.autoBack = IniReadBool(IniKeys::AutoBack);
  v.backByMail = IniReadBool(IniKeys::BackByMail);
  v.preAlert = IniReadBool(IniKeys::PreAlert);
  v.programName = IniRead(IniKeys::ProgramName);
  v.autoBackPath = AutoBackPath;
  v.backGroundFile = ResolvedDataPath(IniRead(IniKeys::BackGroundFile));
  v.backGroundMode = WallpaperModeOf(IniRead(IniKeys::BackGroundMode));
  // Without a connection, showGain and the three decimals keep their defaults of false and 2.
  if (!access.connected) return v;
  // Read without creating the setting's row: the dialog may be open while nobody is signed in.
  v.showGain = ParseIniTruth(DM_Main->LookupValue(QStringLiteral("SELECT ParamValue FROM SysParam WHERE ParamName = ? "
                                                                 "ORDER BY InitID LIMIT 1"),
                                                  {ShowGainParam}),
                             false);
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT AmountLength, PriceLength, MoneyLength FROM DecimaLengthSet ORDER BY rowid LIMIT 1"));
  // An empty DecimaLengthSet leaves the defaults of 2. Only the first row by rowid is read, the
  // same row WriteOptions updates.
  if (query.next()) {
    v.amountLength = query.value(0).toInt();
    v.priceLength = query.value(1).toInt();
    v.moneyLength = query.value(2).toInt();
  }
  return v;
}

// Empty and relative picks pass unchecked. A pick inside another data folder is refused unless
// that folder is this one under another name; both sides go through canonicalFilePath, which
// resolves links.
void CheckBackupFolderPick(const QString& folder) {
  const QString path = QDir::fromNativeSeparators(folder.trimmed());
  if (path.isEmpty() || QDir::isRelativePath(path)) return;
  const QString other = OtherDataFolderOf(path);
  // This data folder named through a link is no other.
  if (other.isEmpty() || QFileInfo(other).canonicalFilePath() == QFileInfo(AppPath).canonicalFilePath()) return;
  throw Refusal(QStringLiteral("所选文件夹\n%1\n在另一个数据文件夹\n%2\n之中,不能作为自动备份路径。请选择别的文件夹。")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(other)));
}

void WriteOptions(const OptionValues& v, const OptionAccess& access) {
  const bool writeDecimals = access.DecimalsEditable();
  // The range check runs before anything is written, and only when the decimals are editable.
  if (writeDecimals && !(DecimalsInRange(v.amountLength) && DecimalsInRange(v.priceLength) && DecimalsInRange(v.moneyLength)))
    throw VarloError(QString::fromUtf8(DecimalsRangeMessage));
  const QString backupFolder = StoredPickedBackupFolder(v.autoBackPath);

  if (access.DatabaseWritable()) {
    // Checked before the transaction starts, so a refused pick writes nothing, the settings file
    // included.
    CheckBackupFolderPick(v.autoBackPath);
    TransactionGuard guard;
    // The setting's row is made when missing; SetSysParam writes only existing rows.
    DM_Main->GetSysParam(AutoBackPathParam);
    DM_Main->SetSysParam(AutoBackPathParam, backupFolder);
    if (access.ShowGainEditable()) {
      DM_Main->GetSysParam(ShowGainParam);
      DM_Main->SetSysParam(ShowGainParam, v.showGain ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QSqlQuery update = ExecSql(
        QStringLiteral("UPDATE DecimaLengthSet SET AmountLength = ?, PriceLength = ?, MoneyLength = ? "
                       "WHERE rowid = (SELECT rowid FROM DecimaLengthSet ORDER BY rowid LIMIT 1)"),
        {v.amountLength, v.priceLength, v.moneyLength});
    // No first row to update means the table is empty, so one row is inserted instead.
    if (update.numRowsAffected() == 0)
      ExecSql(QStringLiteral("INSERT INTO DecimaLengthSet (AmountLength, PriceLength, MoneyLength) VALUES (?, ?, ?)"),
              {v.amountLength, v.priceLength, v.moneyLength});
    guard.CommitOrThrow();
    // The globals change only after the commit, so a failed commit leaves them matching the
    // database.
    AmountLength = v.amountLength;
    PriceLength = v.priceLength;
    MoneyLength = v.moneyLength;
  }

  IniWriteBool(IniKeys::ExitTip, v.exitTip);
  IniWrite(IniKeys::ProgramName, v.programName);
  IniWriteBool(IniKeys::TrayOn, v.trayOn);
  IniWriteBool(IniKeys::ShipmentAmount, v.shipmentAmount);
  // The backup folder is the set's: while none can be written it is not taken at all (the next
  // sign-in would put the set's own back without a word).
  if (access.DatabaseWritable()) {
    IniWrite(IniKeys::AutoBackPath, backupFolder);
    AutoBackPath = ResolvedBackupFolder(backupFolder);
  }
  IniWriteBool(IniKeys::AutoBack, v.autoBack);
  IniWriteBool(IniKeys::BackByMail, v.backByMail);
  IniWriteBool(IniKeys::PreAlert, v.preAlert);
  // ReadOptions passes this value back through ResolvedDataPath.
  IniWrite(IniKeys::BackGroundFile, StoredDataPath(v.backGroundFile));
  IniWrite(IniKeys::BackGroundMode, QString::number(v.backGroundMode));
}

// "-1" reads back through WallpaperModeOf as -1, since the minus sign fails its digit check.
void ClearWallpaperSettings() {
  IniWrite(IniKeys::BackGroundFile, QString());
  IniWrite(IniKeys::BackGroundMode, QStringLiteral("-1"));
}
