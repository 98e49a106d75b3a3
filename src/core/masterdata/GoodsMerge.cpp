/*
 * Merges a dropped goods into a kept one, and a source goods type into a target, each inside one
 * TransactionGuard. MergeGoods repoints every table of GoodsMergeTables and calls the test hook
 * after each one. It then collapses duplicate stock rows, has the stock engine create and
 * recompute the kept goods' stock in every room it touches, and marks the dropped goods invalid.
 * The type merge shares MergeRefusalText between the dialog's pre-check, which raises Refusal, and
 * the write, which checks again inside the transaction and raises VarloError.
 */
#include "core/masterdata/GoodsMerge.h"

#include <QSqlQuery>
#include <vector>

#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

GoodsMergeHook& MergeHook() {
  // A function-local static, empty until a hook is set. An empty hook is skipped by MergeGoods.
  static GoodsMergeHook hook;
  return hook;
}

bool GoodsRowExists(int goodsId) {
  // IsValid is not looked at, so a goods already marked invalid still counts as existing.
  return ScalarSql(QStringLiteral("SELECT 1 FROM GoodsInfo WHERE GoodsID = ?"), {goodsId}).isValid();
}

bool TypeExists(int typeId) {
  // Keys of 0 or below, such as 0 for "none chosen", are rejected without a query.
  return typeId > 0 && ScalarSql(QStringLiteral("SELECT 1 FROM GoodsType WHERE GoodsTypeID = ?"), {typeId}).isValid();
}

// Every room in which the goods has lots, stock rows or document lines (transfers: both rooms).
std::vector<TGoodsRoom> RoomsOfGoods(int goodsId) {
  // The first placeholder repeats the goods key on every output row, so each row is a (goods,
  // room) pair. UNION removes duplicate rooms, and nine values bind the nine placeholders in
  // order.
  return TStockEngine::GoodsRoomsOf(
      QStringLiteral("SELECT ?, StorageID FROM ("
                     "SELECT StorageID FROM GoodsStockDetail WHERE GoodsID = ? "
                     "UNION SELECT StorageID FROM GoodsStock WHERE GoodsID = ? "
                     "UNION SELECT StorageID FROM StockDetail WHERE GoodsID = ? "
                     "UNION SELECT StorageID FROM ShipmentDetail WHERE GoodsID = ? "
                     "UNION SELECT StorageID FROM StockInit WHERE GoodsID = ? "
                     "UNION SELECT StorageID FROM StockCheckDetail WHERE GoodsID = ? "
                     "UNION SELECT M.SourceStorageID FROM GoodsMoveDetail D INNER JOIN GoodsMove M ON M.MoveID = D.MoveID "
                     "WHERE D.GoodsID = ? "
                     "UNION SELECT M.DestStorageID FROM GoodsMoveDetail D INNER JOIN GoodsMove M ON M.MoveID = D.MoveID "
                     "WHERE D.GoodsID = ?) WHERE StorageID IS NOT NULL ORDER BY StorageID"),
      {goodsId, goodsId, goodsId, goodsId, goodsId, goodsId, goodsId, goodsId, goodsId});
}

}  // namespace

// ---- Goods ----

const QStringList& GoodsMergeTables() {
  static const QStringList tables{"BackDetail",       "GoodsCheckDetail",  "GoodsMoveDetail", "GoodsStock",
                                  "GoodsStockDetail", "GoodsTransterDetail", "ScoreHistory",  "ShipmentDetail",
                                  "StockCheckDetail", "StockDetail",       "StockInit",       "TBGoodsPicture",
                                  "ProduceFormula",   "ProduceFormulaDetail"};
  return tables;
}

GoodsMergeHook SetGoodsMergeHook(GoodsMergeHook hook) {
  // The previous hook is handed back so that a test can restore it.
  GoodsMergeHook old = std::move(MergeHook());
  MergeHook() = std::move(hook);
  return old;
}

void MergeGoods(int keptId, int droppedId, TStockEngine& stock) {
  // Checked before the transaction opens, so this case never touches the database.
  if (keptId == droppedId) throw VarloError(QStringLiteral("不能把商品合并到它自己!"));
  TransactionGuard guard;
  // Existence is checked inside the transaction, so both rows are known to be present while the
  // tables are moved.
  if (!GoodsRowExists(keptId) || !GoodsRowExists(droppedId)) throw VarloError(QStringLiteral("该商品不存在!"));
  // Table names come from the fixed list above.
  for (const QString& table : GoodsMergeTables()) {
    // Table names cannot be bound, so they are put into the text. The keys stay bound values.
    ExecSql(QStringLiteral("UPDATE %1 SET GoodsID = ? WHERE GoodsID = ?").arg(table), {keptId, droppedId});
    // Runs after each table's update, so a hook that throws stops the merge there, before the
    // commit.
    if (MergeHook()) MergeHook()(table);
  }
  // Both goods had a stock row in a room: the lowest key stays, its amounts come from the rebuild.
  ExecSql(QStringLiteral("DELETE FROM GoodsStock WHERE GoodsID = ? AND GoodsStockID NOT IN "
                         "(SELECT MIN(GoodsStockID) FROM GoodsStock WHERE GoodsID = ? GROUP BY StorageID)"),
          {keptId, keptId});
  // After the DELETE, rows 10 and 25 that both belong to room 1 leave only row 10.
  // EnsureGoodsStockRows then adds rows for rooms that have none, before the recompute runs.
  stock.EnsureGoodsStockRows(keptId);
  // The rooms are collected after the moves, so they include every room the dropped goods had.
  stock.RecalcStockOfPairs(RoomsOfGoods(keptId));
  // The dropped goods' GoodsInfo row stays in place and is only marked invalid.
  ExecSql(QStringLiteral("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?"), {droppedId});
  AnnounceChange(ChangeKind::Goods);
  guard.CommitOrThrow();
}

// ---- Goods types ----

namespace {

// Why the merge may not run, or empty text.
QString MergeRefusalText(int sourceId, int targetId) {
  // The checks run in a fixed order. With both keys 0, the source message is the one returned.
  if (!TypeExists(sourceId)) return QString::fromUtf8(NoMergeSourceMessage);
  if (!TypeExists(targetId)) return QString::fromUtf8(NoMergeTargetMessage);
  if (sourceId == targetId) return QString::fromUtf8(SameMergeTypesMessage);
  // The target's stored ancestors; UNION ends the walk on a cycle of parents.
  const bool below = ScalarSql(QStringLiteral("WITH RECURSIVE up(id) AS ("
                                              "SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = ? "
                                              "UNION SELECT T.ParentGoodsTypeID FROM GoodsType T INNER JOIN up ON T.GoodsTypeID = up.id) "
                                              "SELECT 1 FROM up WHERE id = ?"),
                               {targetId, sourceId})
                         .isValid();
  // For parents 3→2→1 (type 3 under 2, 2 under 1), merging 1 into 3 walks up from 3 to 2 and then
  // 1, finds 1, and refuses.
  return below ? QString::fromUtf8(MergeIntoSubTypeMessage) : QString();
}

}  // namespace

void CheckGoodsTypeMerge(int sourceId, int targetId) {
  const QString refusal = MergeRefusalText(sourceId, targetId);
  // Empty text means the merge may run.
  if (!refusal.isEmpty()) throw Refusal(refusal);
}

void MergeGoodsType(int sourceId, int targetId) {
  TransactionGuard guard;
  // Checked again under the lock: a type changed since the dialog asked is an error.
  const QString refusal = MergeRefusalText(sourceId, targetId);
  if (!refusal.isEmpty()) throw VarloError(refusal);
  // Children and goods are moved to the target before the source row is deleted, so no row is left
  // pointing at a deleted type.
  ExecSql(QStringLiteral("UPDATE GoodsType SET ParentGoodsTypeID = ? WHERE ParentGoodsTypeID = ?"), {targetId, sourceId});
  // There is no IsValid filter, so invalid goods move as well.
  ExecSql(QStringLiteral("UPDATE GoodsInfo SET GoodsTypeID = ? WHERE GoodsTypeID = ?"), {targetId, sourceId});
  ExecSql(QStringLiteral("DELETE FROM GoodsType WHERE GoodsTypeID = ?"), {sourceId});
  AnnounceChange(ChangeKind::Goods);
  guard.CommitOrThrow();
}
