#pragma once
// The category editor's rules without a widget: numbering, adding, ordering and deleting the
// categories of BalanceType.

#include <QList>
#include <QString>
#include <QVariant>

#include "core/base/SqlCondition.h"

struct BalanceTypeNode {
  qint64 id = 0;
  QString name;
  bool isSystem = false;
};

inline constexpr const char* BalanceTypeNewName = "新增分类";
inline constexpr const char* BalanceTypeUsedMessage = "该收支分类在收支管理中已被使用,不能被删除!";
inline constexpr const char* BalanceTypeHasChildrenMessage = "该收支分类下还有子分类,不能被删除!";
inline constexpr const char* BalanceTypeSystemMessage = "系统分类不能被删除!";
inline constexpr const char* BalanceTypeDeleteQuestion = "您确认要删除当前分类吗?";

// Gives every category without SortNum its key as SortNum.
void NumberBalanceTypes();
// The top-level categories of a kind (parent 0), by SortNum.
QList<BalanceTypeNode> TopBalanceTypes(int type);
// Every category of both kinds with its parent (0 for a top one), by key: the journal's filter tree.
struct BalanceTypeLink {
  qint64 id = 0;
  QString name;
  qint64 parentId = 0;
  int type = 0;
};
QList<BalanceTypeLink> AllBalanceTypes();
// Every category of a kind at any depth, for the grid of a root (with TypeName).
SqlStatement BalanceTypesOfKindStatement(int type);
// Adds "新增分类" of the kind under the parent (IsStat 1, IsSystem 0, SortNum = its key); its key.
qint64 AddBalanceType(int type, qint64 parentId);
// Swaps the SortNum of two categories (a missing one is skipped).
void SwapBalanceTypeOrder(qint64 first, qint64 second);
// Refuses (a warning) a category that cannot be deleted: used in the journal, a parent, a system
// category.
void CheckBalanceTypeDeletable(qint64 id);
// Deletes it when nothing refuses.
void DeleteBalanceType(qint64 id);

struct BalanceTypeRecord {
  qint64 id = 0;
  QString name;
  int type = 0;
  qint64 parentId = 0;
  bool isStat = false;
  bool isSystem = false;
  QString remark;
};
// Reads one category (VarloError when it is gone).
BalanceTypeRecord LoadBalanceType(qint64 id);
// Writes the name (not of a system category), IsStat and Remark.
void SaveBalanceType(const BalanceTypeRecord& record);
