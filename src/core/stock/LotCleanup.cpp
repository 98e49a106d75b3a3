// The clean-ups of empty lots go through the rebuild: they never delete a lot themselves.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>
#include <unordered_map>

#include "core/base/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

QString JsonList(const std::vector<qint64>& ids) {
  QJsonArray list;
  for (qint64 id : ids) list.append(id);
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}  // namespace

std::vector<TGoodsRoom> TStockEngine::PairsDroppingLots(const std::vector<qint64>& lotIds) {
  if (lotIds.empty()) return {};
  // The rebuild passes over lots without goods or room, and so does the clean-up.
  std::unordered_map<qint64, TGoodsRoom> pairOfLot;
  std::vector<TGoodsRoom> pairs;
  QSqlQuery q = ExecSql(QStringLiteral("SELECT DetailID, GoodsID, StorageID FROM GoodsStockDetail "
                                       "WHERE DetailID IN (SELECT value FROM json_each(?)) "
                                       "AND GoodsID IS NOT NULL AND StorageID IS NOT NULL"),
                        {JsonList(lotIds)});
  while (q.next()) {
    const TGoodsRoom pair{q.value(1).toLongLong(), q.value(2).toLongLong()};
    pairOfLot.emplace(q.value(0).toLongLong(), pair);
    pairs.push_back(pair);
  }
  q.finish();
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  if (pairs.empty()) return {};
  std::vector<TGoodsRoom> dropping;
  for (qint64 lot : LotsTheRebuildDeletes(pairs)) {
    const auto found = pairOfLot.find(lot);
    if (found != pairOfLot.end()) dropping.push_back(found->second);
  }
  std::sort(dropping.begin(), dropping.end());
  dropping.erase(std::unique(dropping.begin(), dropping.end()), dropping.end());
  return dropping;
}

int TStockEngine::DropLots(const std::vector<qint64>& lotIds) {
  // Asked without the write lock: mostly the rebuild keeps them all. Whatever changes meanwhile,
  // the rebuild of a pair is right for the pair as it then is.
  const std::vector<TGoodsRoom> pairs = PairsDroppingLots(lotIds);
  if (pairs.empty()) return 0;
  TransactionGuard guard;
  RecalcStockOfPairs(pairs);
  const int left = ScalarSql(QStringLiteral("SELECT COUNT(*) FROM GoodsStockDetail "
                                            "WHERE DetailID IN (SELECT value FROM json_each(?))"),
                             {JsonList(lotIds)})
                       .toInt();
  guard.CommitOrThrow();
  return static_cast<int>(lotIds.size()) - left;
}
