#pragma once
// Merging two goods into one, and one goods type into another. Each merge is one transaction:
// a failure anywhere leaves the database as it was.

#include <QString>
#include <QStringList>
#include <functional>

class TStockEngine;

// ---- Goods ----
// The tables whose GoodsID the goods merge moves from the dropped goods to the kept one, in
// order: every document line, lot, stock row, initial stock, score row and picture, then the
// production formulas (as product and as material).
const QStringList& GoodsMergeTables();

// Merges the dropped goods into the kept one: every row of GoodsMergeTables() moves to the kept
// goods; the kept goods then has one GoodsStock row per room (the lowest key stays, a room with
// lots and no row gets one), and every room in which it now has lots, document lines or stock
// rows is rebuilt from the documents (the stock engine's RecalcStockOfPairs); the dropped goods
// gets IsValid 0. Raises VarloError when the two are the same or one of them no longer exists,
// DbError for the database. Announces a goods change (the rebuild a stock change).
void MergeGoods(int keptId, int droppedId, TStockEngine& stock);

// Tests: called after each table of the merge was moved (a hook that raises makes it fail there).
using GoodsMergeHook = std::function<void(const QString& table)>;
GoodsMergeHook SetGoodsMergeHook(GoodsMergeHook hook);

// ---- Goods types ----
inline constexpr const char* NoMergeSourceMessage = "请选择要合并的分类！";
inline constexpr const char* NoMergeTargetMessage = "请选择合并到的分类！";
inline constexpr const char* SameMergeTypesMessage = "两个分类不能相同!";
inline constexpr const char* MergeIntoSubTypeMessage = "不能合并到本分类的下级分类!";
inline constexpr const char* ConfirmTypeMergeMessage = "您确认要合并所选分类吗?";

// Why the source type (0: none chosen) cannot be merged into the target, as stored now: a type
// not chosen or no longer there, the same type twice, or a target below the source (it would
// become its own parent and drop out of the tree): refused as information. Nothing when the merge
// may run.
void CheckGoodsTypeMerge(int sourceId, int targetId);
// The children of the source move under the target (keeping their SortNum), every goods of the
// source, valid or not, moves to the target, and the source is deleted. Checks the refusal again
// inside the transaction and raises it as VarloError. Announces a goods change.
void MergeGoodsType(int sourceId, int targetId);
