#include "core/shell/DataModule.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "core/bills/BillService.h"
#include "core/money/Ledger.h"
#include "core/money/MemberScore.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/WaitCursor.h"
#include "core/bills/PriceRules.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/MailPasswordStore.h"
#include "core/shell/SchemaUpgrade.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"

TDM_Main* DM_Main = nullptr;

namespace {

const QString kMainConnection = QString::fromLatin1(MainConnectionName);
const QString kTestConnection = QStringLiteral("ADOCTest");

}  // namespace

TDM_Main::TDM_Main(QObject* parent)
    : QObject(parent), goodFieldCustom_(new TGoodFieldCaptions(this)), changes_(new TChangeNotifier(this)) {
  if (!QSqlDatabase::contains(kMainConnection))
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kMainConnection);
  DM_Main = this;
  SetChangeNotifier(changes_);
  // The lists' background figures read the file over connections of their own: they end before
  // the main connection closes or compacts the file.
  connect(this, &TDM_Main::ConnectionClosing, this, [] { SqlGridModel::StopAllFigures(); });
}

TDM_Main::~TDM_Main() {
  SqlGridModel::StopAllFigures();
  if (DM_Main == this) DM_Main = nullptr;
  {
    QSqlDatabase db = ADOC_NSM();
    if (db.isOpen()) db.close();
  }
  EndSession();
  if (CurrentChangeNotifier() == changes_) SetChangeNotifier(nullptr);
  RemoveConnection(kMainConnection);
}

QSqlDatabase TDM_Main::ADOC_NSM() const { return QSqlDatabase::database(kMainConnection, false); }

bool TDM_Main::IsConnected() const { return ADOC_NSM().isOpen(); }

QString TDM_Main::GetConnectionString() const { return DBPath; }

void TDM_Main::CloseMain() {
  QSqlDatabase db = ADOC_NSM();
  if (!db.isOpen()) return;
  emit ConnectionClosing();
  db.close();
  goodFieldCustom_->Clear();
  EndSession();
  readOnly_ = false;
}

void TDM_Main::EndSession() {
  // A clean close: the file as it is now needs no check at the next connect, unless the session
  // met a damaged page (then nothing vouches for it, not even an earlier clean close).
  if (!openedPath_.isEmpty()) {
    if (DamageReports() == damageReportsAtOpen_) RememberCleanClose(openedPath_);
    else QFile::remove(CleanCloseRecordPath(openedPath_));
  }
  openedPath_.clear();
  if (!markedPath_.isEmpty()) ClearSessionMarker(markedPath_);
  markedPath_.clear();
}

void TDM_Main::Disconnect() { CloseMain(); }

bool TDM_Main::Connect() {
  CloseMain();
  QString reason;
  if (!OpenChecked(&reason)) {
    qWarning().noquote() << "Connect" << DBPath << "failed:" << reason;
    QString text = QString::fromUtf8(ConnectFailedText) + QLatin1Char('\n') + reason;
    // A set that stays unusable can be had back from a backup; the message says where and how.
    if (ReasonCallsForBackup(reason)) text += QLatin1Char('\n') + RestoreHint(DBPath);
    ShowInfo(text);
    return false;
  }
  ReopenGoodFieldCustom();
  // A mail password an older version kept inside the set leaves it.
  if (!readOnly_) MoveOlderMailPasswords();
  emit ConnectionReopened();
  if (readOnly_) ShowInfo(QString::fromUtf8(ReadOnlyNotice));
  return true;
}

bool TDM_Main::OpenChecked(QString* reason) {
  const QFileInfo file(DBPath);
  // SQLite would create a missing file; opening never does.
  if (DBPath.isEmpty() || !file.isFile()) {
    *reason = MissingFileReason(DBPath);
    return false;
  }
  // Decided on the file as found: opening may play a journal back, which changes it.
  const bool checkSoundness = NeedsSoundnessCheck(DBPath);
  const bool readOnly = IsReadOnlyDatabaseFile(DBPath);
  QString error;
  int code = 0;
  if (!OpenDatabaseFile(kMainConnection, DBPath, readOnly, &error, &code)) {
    *reason = ReasonOfCode(code, error);
    return false;
  }
  // Until the upgrade starts nothing has been written: a refused file is closed untouched.
  const auto refuse = [&](const QString& text) {
    *reason = text;
    ADOC_NSM().close();
    return false;
  };
  try {
    const QStringList missing = MissingBaseTables(kMainConnection);
    if (!missing.isEmpty()) return refuse(NotAccountSetReason(file.size(), missing));
    if (checkSoundness) {
      const QString problems = QuickCheckDatabase(kMainConnection);
      if (!problems.isEmpty()) return refuse(DamagedReason(problems));
    }
  } catch (const DbError& e) {
    return refuse(ReasonOfCode(e.Code(), e.DriverText()));
  }
  readOnly_ = readOnly;
  openedPath_ = DBPath;
  damageReportsAtOpen_ = DamageReports();
  if (!readOnly) {
    SetSessionMarker(DBPath);
    markedPath_ = DBPath;
  }
  try {
    UpgradeDatabase();
  } catch (const UpgradeError& e) {
    if (readOnly && e.Code() == SqliteReadOnly) return refuse(ReadOnlyUpgradeReason(e.Step(), e.What()));
    *reason = UpgradeFailedReason(e.Step(), e.What(), ReasonOfCode(e.Code(), e.Failure()));
    // Nothing is to be posted into a damaged set; after another failure the connection stays as
    // the upgrade left it, and the next connect runs the failed step again.
    if (e.Code() == SqliteCorrupt) {
      ADOC_NSM().close();
      openedPath_.clear();
    }
    return false;
  } catch (...) {
    *reason = DescribeCurrentException();
    return false;
  }
  return true;
}

bool TDM_Main::UpgradeDatabase() {
  UpgradeServices services;
  services.progress = upgradeProgress_;
  services.reopenGoodFieldCustom = [this] { ReopenGoodFieldCustom(); };
  services.recalcMemberScore = [this](const QString& customerId) { RecalcMemberScore(customerId); };
  TStockEngine* stock = StockEngine();
  services.recalcStock = [stock](int goodsId, int storageId) { stock->RecalcStock(goodsId, storageId); };
  services.rebuildRetainAmount = [stock](int goodsId, int storageId) { stock->RebuildRetainAmount(goodsId, storageId); };
  services.recalcStockPairs = [stock](const std::vector<std::pair<int, int>>& pairs, const std::function<void()>& pump) {
    stock->RecalcStockOfPairs(std::vector<TGoodsRoom>(pairs.begin(), pairs.end()), pump);
  };
  services.idleLots = [stock](const std::vector<qint64>& lotIds) { return stock->IdleLots(lotIds); };
  services.rebuildMoveInLots = [stock] { stock->RebuildMoveInLots(); };
  services.addMissingMoveInLots = [stock] { stock->AddMissingMoveInLots(); };
  RunSchemaUpgrade(kMainConnection, services);
  return true;
}

void TDM_Main::SetUpgradeProgress(std::function<void(const QString& tip)> progress) {
  upgradeProgress_ = std::move(progress);
}

void TDM_Main::RecalcMemberScore(const QString& customerId) { ::RecalcMemberScore(customerId, kMainConnection); }

// ---- Engines ----

TLedger* TDM_Main::Ledger() {
  if (ledgerOverride_) return ledgerOverride_;
  if (!ledger_) ledger_ = new TLedger(this);
  return ledger_;
}

TLedger* TDM_Main::OverrideLedger(TLedger* ledger) {
  TLedger* previous = ledgerOverride_;
  ledgerOverride_ = ledger;
  if (bills_) bills_->UseLedger(Ledger());
  return previous;
}

TStockEngine* TDM_Main::StockEngine() {
  if (!stockEngine_) stockEngine_ = new TStockEngine(this);
  return stockEngine_;
}

TBillService* TDM_Main::Bills() {
  if (!bills_) bills_ = new TBillService(StockEngine(), Ledger(), this);
  return bills_;
}

TStockDocuments* TDM_Main::StockDocuments() {
  if (!stockDocuments_) stockDocuments_ = std::make_unique<TStockDocuments>(*StockEngine());
  return stockDocuments_.get();
}

void TDM_Main::ReopenGoodFieldCustom() { goodFieldCustom_->Reload(kMainConnection); }

// ---- Test connection ----

bool TDM_Main::TestConnect(const QString& fileName) {
  QString reason;
  // A set about to be listed or restored is checked whatever the last close vouched for: a page
  // may have changed on the disk since, with the file's size and time as they were.
  if (CheckAccountSetFile(fileName, &reason, TSoundnessCheck::Always, kTestConnection)) return true;
  qWarning().noquote() << "TestConnect" << fileName << "failed:" << reason;
  ShowInfo(QStringLiteral("该数据库无法正确连接!") + QLatin1Char('\n') + reason);
  return false;
}

// ---- Compaction ----

bool TDM_Main::CompactDatabase() {
  const auto fail = [](const QString& why) {
    ShowInfo(QStringLiteral("数据库压缩失败!") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    return false;
  };
  // VACUUM cannot run inside a transaction, and would end this program's own action.
  if (TransactionGuard::Active()) return fail(QString());
  if (!IsConnected()) return fail(QStringLiteral("数据库未连接!"));
  if (readOnly_) return fail(QString::fromUtf8(DbReadOnlyMessage));
  WaitCursor wait;
  // Compacting copies every page; a damaged set would be rewritten from what can still be read.
  const QString problems = QuickCheckDatabase(kMainConnection);
  if (!problems.isEmpty()) return fail(DamagedReason(problems));

  // In place, under SQLite's own locking: a second program on the file either finishes first or
  // waits, and reads the compacted file afterwards. While it holds a lock longer than the busy
  // timeout, VACUUM gives up and changes nothing. Open windows drop their statements first (VACUUM
  // refuses to run beside one) and reload afterwards.
  emit ConnectionClosing();
  QSqlError error;
  {
    QSqlQuery vacuum(ADOC_NSM());
    if (!vacuum.exec(QStringLiteral("VACUUM"))) error = vacuum.lastError();
  }
  ReopenGoodFieldCustom();
  emit ConnectionReopened();
  if (error.isValid()) {
    qWarning().noquote() << "Compaction of" << DBPath << "failed:" << error.text();
    return fail(ReasonOfCode(SqliteCodeOf(error), error.text()));
  }
  return true;
}

// ---- Rights ----

bool TDM_Main::HasRight(int rightId) const {
  if (!LoggedIn) return false;
  if (UserType == 0) return true;
  const QVariant found = ScalarSql(
      QStringLiteral("SELECT RightID FROM RoleRight WHERE RoleID IN (SELECT T2.RoleID FROM UserInfo T1, "
                     "UserRole T2 WHERE T1.UserID = T2.UserID AND T1.UserID = ?) AND RightID = ? LIMIT 1"),
      {UserID, rightId});
  return found.isValid();
}

// ---- Lookups ----

int TDM_Main::GetCustomerID(const QString& customerName) const {
  return ScalarSql(QStringLiteral("SELECT CustomerID FROM CustomerInfo WHERE CustomerName = ? ORDER BY CustomerID LIMIT 1"),
                   {customerName})
      .toInt();
}

QString TDM_Main::GetCustomerName(int customerId) const {
  return ScalarSql(QStringLiteral("SELECT CustomerName FROM CustomerInfo WHERE CustomerID = ?"), {customerId}).toString();
}

QString TDM_Main::GetDeptName(int deptId) const {
  return ScalarSql(QStringLiteral("SELECT DeptName FROM DeptInfo WHERE DeptID = ?"), {deptId}).toString();
}

QString TDM_Main::LookupValue(const QString& sql, const QVariantList& values) const {
  return ScalarSql(sql, values).toString();
}

// ---- Settings of the database ----

QString TDM_Main::GetSysParam(const QString& name) const {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT ParamValue FROM SysParam WHERE ParamName = ? LIMIT 1"), {name});
  if (query.next()) return query.value(0).toString();
  query.finish();
  TransactionGuard guard;
  ExecSql(QStringLiteral("INSERT INTO SysParam (ParamName) VALUES (?)"), {name});
  guard.CommitOrThrow();
  return QString();
}

int TDM_Main::GetSysParamInt(const QString& name, int defaultValue) const {
  try {
    const QString value = GetSysParam(name).trimmed();
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
  } catch (...) {
    return defaultValue;
  }
}

bool TDM_Main::SetSysParam(const QString& name, const QString& value) const {
  TransactionGuard guard;
  QSqlQuery query = ExecSql(QStringLiteral("UPDATE SysParam SET ParamValue = ? WHERE ParamName = ?"), {value, name});
  const bool stored = query.numRowsAffected() > 0;
  guard.CommitOrThrow();
  return stored;
}

// ---- Default prices of bill lines ----

double TDM_Main::GetDefaultSalePrice(int rule, int goodsId, int customerId) const {
  return ::GetDefaultSalePrice(rule, goodsId, customerId);
}

double TDM_Main::GetDefaultStockPrice(int rule, int goodsId, int providerId) const {
  return ::GetDefaultStockPrice(rule, goodsId, providerId);
}

