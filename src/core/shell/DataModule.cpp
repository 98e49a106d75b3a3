#include "core/shell/DataModule.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "core/money/MemberScore.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/shell/SchemaUpgrade.h"
#include "core/stock/StockEngine.h"

TDM_Main* DM_Main = nullptr;

namespace {

const QString kMainConnection = QString::fromLatin1(MainConnectionName);
const QString kTestConnection = QStringLiteral("ADOCTest");

// The tables a filter combo box may be filled from, with the columns a condition may test.
struct ComboSource {
  const char* table;
  const char* idField;
  const char* nameField;
  QStringList conditionColumns;
};

const QVector<ComboSource>& ComboSources() {
  static const QVector<ComboSource> sources = {
      {"StorageInfo", "StorageID", "StorageName", {}},
      {"StockType", "StockTypeID", "StockTypeName", {}},
      {"ShipmentType", "ShipmentTypeID", "ShipmentTypeName", {}},
      {"CustomerInfo", "CustomerID", "CustomerName", {"CustomerKind", "IsValid"}},
      {"DeptInfo", "DeptID", "DeptName", {}},
      {"GoodsUnit", "GoodsUnitID", "GoodsUnitName", {}},
      {"UserInfo", "UserID", "UserName", {"IsValid"}},
  };
  return sources;
}

bool SameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

TDM_Main::TDM_Main(QObject* parent)
    : QObject(parent), goodFieldCustom_(new TGoodFieldCaptions(this)), changes_(new TChangeNotifier(this)) {
  if (!QSqlDatabase::contains(kMainConnection))
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kMainConnection);
  DM_Main = this;
  SetChangeNotifier(changes_);
}

TDM_Main::~TDM_Main() {
  if (DM_Main == this) DM_Main = nullptr;
  if (CurrentChangeNotifier() == changes_) SetChangeNotifier(nullptr);
  RemoveConnection(kMainConnection);
}

QSqlDatabase TDM_Main::ADOC_NSM() const { return QSqlDatabase::database(kMainConnection, false); }

bool TDM_Main::IsConnected() const { return ADOC_NSM().isOpen(); }

QString TDM_Main::GetConnectionString() const { return DBPath; }

bool TDM_Main::OpenMain(QString* error) {
  return OpenDatabaseFile(kMainConnection, DBPath, false, error);
}

void TDM_Main::CloseMain() {
  QSqlDatabase db = ADOC_NSM();
  if (!db.isOpen()) return;
  emit ConnectionClosing();
  db.close();
  goodFieldCustom_->Clear();
}

void TDM_Main::Disconnect() { CloseMain(); }

bool TDM_Main::Connect() {
  CloseMain();
  QString error;
  bool ok = OpenMain(&error);
  if (ok) {
    try {
      ok = UpgradeDatabase();
    } catch (...) {
      error = DescribeCurrentException();
      ok = false;
    }
  }
  if (!ok) {
    if (!error.isEmpty()) qWarning().noquote() << "Connect" << DBPath << "failed:" << error;
    ShowInfo(QStringLiteral("数据库无法连接!"));
    return false;
  }
  ReopenGoodFieldCustom();
  emit ConnectionReopened();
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
  services.rebuildMoveInLots = [stock] { stock->RebuildMoveInLots(); };
  services.addMissingMoveInLots = [stock] { stock->AddMissingMoveInLots(); };
  RunSchemaUpgrade(kMainConnection, services);
  return true;
}

void TDM_Main::SetUpgradeProgress(std::function<void(const QString& tip)> progress) {
  upgradeProgress_ = std::move(progress);
}

void TDM_Main::RecalcMemberScore(const QString& customerId) { ::RecalcMemberScore(customerId, kMainConnection); }

void TDM_Main::ReopenGoodFieldCustom() { goodFieldCustom_->Reload(kMainConnection); }

// ---- Test connection ----

bool TDM_Main::TestConnect(const QString& fileName) {
  QString error;
  bool ok = OpenDatabaseFile(kTestConnection, fileName, true, &error);
  if (ok) {
    QSqlQuery probe(QSqlDatabase::database(kTestConnection, false));
    ok = probe.exec(QStringLiteral("SELECT * FROM GoodsInfo LIMIT 1"));
    if (!ok) error = probe.lastError().text();
  }
  // Closed again, so that no handle stays on a file a restore may replace.
  RemoveConnection(kTestConnection);
  if (!ok) {
    qWarning().noquote() << "TestConnect" << fileName << "failed:" << error;
    ShowInfo(QStringLiteral("该数据库无法正确连接!"));
  }
  return ok;
}

// ---- Compaction ----

bool TDM_Main::CompactDatabase() {
  return CompactTo(QStringLiteral("Corvane") + Clock::Today().toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral(".Mdb"));
}

bool TDM_Main::CompactTo(const QString& tempName) {
  if (!IsSafeFileName(tempName)) return false;
  if (TransactionGuard::Active()) {
    ShowInfo(QStringLiteral("数据库压缩失败!"));
    return false;
  }
  const QFileInfo dbFile(DBPath);
  const QString tempPath = dbFile.absolutePath() + QLatin1Char('/') + tempName;

  // 1. A compacted copy beside the database, read from a connection of its own.
  QFile::remove(tempPath);
  QString error;
  if (!SnapshotDatabase(DBPath, tempPath, &error)) {
    qWarning().noquote() << "Compaction of" << DBPath << "failed:" << error;
    ShowInfo(error);
    return false;
  }

  // 2. Close, replace in one step, reopen. The original stays whole until the rename succeeds.
  const bool wasOpen = IsConnected();
  CloseMain();
  QString renameError;
  const bool replaced = ReplaceFileAtomically(tempPath, dbFile.absoluteFilePath(), &renameError);
  if (!replaced) QFile::remove(tempPath);
  bool reopened = true;
  if (wasOpen) {
    QString openError;
    reopened = OpenMain(&openError);
    if (reopened) {
      ReopenGoodFieldCustom();
      emit ConnectionReopened();
    } else {
      qWarning().noquote() << "Reopen after compaction failed:" << openError;
    }
  }
  if (!replaced) {
    qWarning().noquote() << "Compaction could not replace" << DBPath << ":" << renameError;
    ShowInfo(QStringLiteral("数据库压缩失败!") + QLatin1Char('\n') + renameError);
    return false;
  }
  if (!reopened) {
    ShowInfo(QStringLiteral("数据库无法连接!"));
    return false;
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
  ExecSql(QStringLiteral("INSERT INTO SysParam (ParamName) VALUES (?)"), {name});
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
  QSqlQuery query = ExecSql(QStringLiteral("UPDATE SysParam SET ParamValue = ? WHERE ParamName = ?"), {value, name});
  return query.numRowsAffected() > 0;
}

// ---- Filter combo boxes ----

QVector<ComboRow> TDM_Main::ComboRowsFromTable(const QString& tableName, const QString& idField,
                                               const QString& nameField, const QString& condition) const {
  QVector<ComboRow> rows;
  const ComboSource* source = nullptr;
  for (const auto& s : ComboSources())
    if (SameName(tableName, s.table) && SameName(idField, s.idField) && SameName(nameField, s.nameField)) source = &s;
  if (!source) {
    qWarning().noquote() << "No combo rows from" << tableName << idField << nameField;
    return rows;
  }
  QString sql = QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(QLatin1String(source->idField), QLatin1String(source->nameField), QLatin1String(source->table));
  QVariantList values;
  if (!condition.trimmed().isEmpty()) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(condition);
    QString column;
    if (match.hasMatch()) {
      for (const QString& c : source->conditionColumns)
        if (c.compare(match.captured(1), Qt::CaseInsensitive) == 0) column = c;
    }
    if (column.isEmpty()) {
      qWarning().noquote() << "Combo condition refused:" << condition;
      return rows;
    }
    sql += QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
    values << match.captured(2).toLongLong();
  }
  sql += QStringLiteral(" ORDER BY ") + QLatin1String(source->idField);
  try {
    QSqlQuery query = ExecSql(sql, values);
    while (query.next()) rows.append({query.value(0).toString(), query.value(1).toString()});
  } catch (const DbError& e) {
    // A missing table leaves the combo with its "all" item only.
    qWarning().noquote() << "Combo rows from" << tableName << "failed:" << e.Message();
    rows.clear();
  }
  return rows;
}
