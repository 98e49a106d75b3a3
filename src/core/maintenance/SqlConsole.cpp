#include "core/maintenance/SqlConsole.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <memory>

#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"

namespace {

const QString OneStatementText = QStringLiteral("一次只能执行一条SQL语句!");

sqlite3* MainHandle() {
  const QVariant handle = MainDatabase().driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) throw DbError(QStringLiteral("数据库未连接"));
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  if (!db) throw DbError(QStringLiteral("数据库未连接"));
  return db;
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

}  // namespace

TSqlStatementInfo InspectStatement(const QString& sql) {
  sqlite3* db = MainHandle();
  const QByteArray text = sql.toUtf8();
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &raw, &tail) != SQLITE_OK)
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
  Statement statement(raw);
  TSqlStatementInfo info;
  if (!statement) {
    info.empty = true;
    return info;
  }
  // Whatever follows must be blank or comments: the driver would run the first statement alone
  // and drop the rest without a word.
  const char* end = text.constData() + text.size();
  if (tail && tail < end) {
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
    Statement second(next);
    if (rc != SQLITE_OK || second) throw VarloError(OneStatementText);
  }
  info.readsOnly = sqlite3_stmt_readonly(statement.get()) != 0;
  info.returnsRows = sqlite3_column_count(statement.get()) > 0;
  info.sql = QString::fromUtf8(sqlite3_sql(statement.get()));
  return info;
}

QSqlQuery OpenConsoleQuery(const QString& sql) {
  const TSqlStatementInfo info = InspectStatement(sql);
  if (info.empty) return QSqlQuery(MainDatabase());
  // Only what reads and gives rows: transaction control, ATTACH and the like change the connection.
  if (!info.readsOnly || !info.returnsRows) throw VarloError(QStringLiteral("该语句会修改数据,请用BitBtn4执行。"));
  QSqlQuery query(MainDatabase());
  if (!query.exec(info.sql)) throw DbError(query.lastError().text());
  return query;
}

int ExecConsoleCommand(const QString& sql) {
  const TSqlStatementInfo info = InspectStatement(sql);
  if (info.empty) return 0;
  TransactionGuard guard;
  QSqlQuery query(MainDatabase());
  if (!query.exec(info.sql)) throw DbError(query.lastError().text());
  const int changed = query.numRowsAffected();
  query.finish();
  DM_Main->Changes()->Announce(ChangeKind::Stock);
  guard.CommitOrThrow();
  return changed;
}

void RecalcConsolePair(const QString& goodsIdText, const QString& storageIdText) {
  bool goodsOk = false, storageOk = false;
  const qint64 goodsId = goodsIdText.trimmed().toLongLong(&goodsOk);
  const qint64 storageId = storageIdText.trimmed().toLongLong(&storageOk);
  if (!goodsOk || !storageOk) throw VarloError(QStringLiteral("商品ID和仓库ID必须是整数!"));
  DM_Main->StockEngine()->RecalcStockOfPairs({{goodsId, storageId}});
}

void RepairStock(const std::function<void()>& pump) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE GoodsID IS NULL"));
  // The lowest key, so the repair gives the same room every time.
  const QVariant room = ScalarSql(QStringLiteral("SELECT MIN(StorageID) FROM StorageInfo"));
  if (room.isValid() && !room.isNull()) {
    for (const char* table : {"GoodsStock", "StockDetail", "GoodsStockDetail"})
      ExecSql(QStringLiteral("UPDATE %1 SET StorageID = ? WHERE StorageID IS NULL OR StorageID = 0")
                  .arg(QLatin1String(table)),
              {room});
  }
  DM_Main->StockEngine()->RecalcAllStock(pump);
  DM_Main->Changes()->Announce(ChangeKind::Stock);
  guard.CommitOrThrow();
}
