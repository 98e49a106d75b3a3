// The clean-ups of empty lots delete only idle lots, those the rebuild deletes without walking
// them, and rebuild nothing: a posted cost, a kept lot or a stock row never changes by them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>
#include <unordered_set>

#include "core/base/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

QString JsonList(const std::vector<qint64>& ids) {
  QJsonArray list;
  for (qint64 id : ids) list.append(id);
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}  // namespace

std::vector<qint64> TStockEngine::IdleLots(const std::vector<qint64>& lotIds) {
  if (lotIds.empty()) return {};
  // The rebuild passes over lots without goods or room, and so does the clean-up.
  std::unordered_set<qint64> asked;
  std::vector<TGoodsRoom> pairs;
  QSqlQuery q = ExecSql(QStringLiteral("SELECT DetailID, GoodsID, StorageID FROM GoodsStockDetail "
                                       "WHERE DetailID IN (SELECT value FROM json_each(?)) "
                                       "AND GoodsID IS NOT NULL AND StorageID IS NOT NULL"),
                        {JsonList(lotIds)});
  while (q.next()) {
    asked.insert(q.value(0).toLongLong());
    pairs.emplace_back(q.value(1).toLongLong(), q.value(2).toLongLong());
  }
  q.finish();
  if (pairs.empty()) return {};
  std::vector<qint64> idle;
  for (qint64 lot : IdleLotsOfPairs(std::move(pairs)))
    if (asked.count(lot)) idle.push_back(lot);
  std::sort(idle.begin(), idle.end());
  return idle;
}

int TStockEngine::DropLots(const std::vector<qint64>& lotIds) {
  // Asked first without the write lock: mostly there is nothing to delete. Under the lock the
  // answer is asked again, so a lot that another program's posting has just walked stays.
  if (IdleLots(lotIds).empty()) return 0;
  TransactionGuard guard;
  const std::vector<qint64> idle = IdleLots(lotIds);
  if (!idle.empty())
    ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE DetailID IN (SELECT value FROM json_each(?))"),
            {JsonList(idle)});
  guard.CommitOrThrow();
  return static_cast<int>(idle.size());
}
