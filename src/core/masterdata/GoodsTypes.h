#pragma once
// The tree of goods types (table GoodsType) and the rules of its maintenance: adding, renaming,
// deleting, moving among siblings and one level up, and the defaults the goods list creates.
// Every write that touches more than one row runs in one transaction.

#include <QHash>
#include <QString>
#include <QVector>

#include "core/masterdata/ParentTree.h"

// Name of a type the user adds.
inline constexpr const char* NewGoodsTypeName = "新类别";

struct GoodsTypeRow {
  int id = 0;
  int parentId = 0;  // ParentGoodsTypeID; 0 for a top-level type
  QString name;
  int sortNum = 0;
};

// The types nested by ParentGoodsTypeID, siblings in SortNum order (ties by key). Every type has
// exactly one place: a type whose parent is missing, or that sits in a cycle of parents, is shown
// at the top level, so walking the tree always ends.
class GoodsTypeTree {
 public:
  GoodsTypeTree() = default;
  explicit GoodsTypeTree(QVector<GoodsTypeRow> rows);
  // Every row of GoodsType, read with one query; raises DbError.
  static GoodsTypeTree Load();

  bool IsEmpty() const { return rows_.isEmpty(); }
  int Count() const { return rows_.size(); }
  const GoodsTypeRow* Find(int id) const;
  QString Name(int id) const;
  // The types shown under this one (0: the top level), in display order.
  QVector<int> Children(int id) const { return shape_.Children(id); }
  // Every type below this one at any depth, depth first (a child, then its own descendants), each
  // once.
  QVector<int> Descendants(int id) const { return shape_.Descendants(id); }
  // The type shown above this one (0 for the top level).
  int ShownParent(int id) const { return shape_.ShownParent(id); }
  const ParentTree& Shape() const { return shape_; }

 private:
  QVector<GoodsTypeRow> rows_;
  QHash<int, int> index_;  // key -> position in rows_
  ParentTree shape_;
};

// Every descendant of the type (depth first), from the stored tree; a cycle ends the walk.
QVector<int> CollectSubTypeIDs(int typeId);

// ---- Defaults the goods list makes when it is created ----
// Empty IsWarn and IsScoreGood become 1 (0 stays 0). Probes first, through the partial index the
// schema upgrade makes on exactly this condition, and writes only when a goods lacks them.
inline constexpr const char* GoodsSwitchesMissing = "IsWarn IS NULL OR IsScoreGood IS NULL";
void RepairGoodsFlags();
// A first top-level type "新类别" (SortNum 1) when GoodsType is empty; true when it was added.
bool EnsureDefaultGoodsType();
// The units "支", "包", "个", "件", "套", in this order, when GoodsUnit is empty; true when added.
bool InitGoodsUnits();

// ---- Maintenance ----
// Adds "新类别" under the parent (0: top level) and gives it its own key as SortNum, so it comes
// last among its siblings. Returns the new key.
int AddGoodsType(int parentId);
// Stores a new name. False, and nothing written, for a blank name or an unknown type.
bool RenameGoodsType(int typeId, const QString& name);

// Deletes the type when no valid goods uses it and no type is under it; refused (information,
// "该类别不为空，不能删除！", "该类别下有下级分类，不能删除！") otherwise. A type that is gone is left.
void DeleteGoodsType(int typeId);

enum class TypeMoveDirection { Up = 1, Down = 2 };
// Swaps SortNum with the sibling just before (Up) or after (Down). The first sibling moved up or
// the last moved down stays, and nothing is written; false then.
bool MoveTypeNode(int typeId, TypeMoveDirection direction);
// The parent's parent becomes the parent (SortNum stays). A top-level type stays; false then. A
// type whose parent is missing, or that would become its own ancestor, becomes top-level.
bool MoveTypeUpLevel(int typeId);
