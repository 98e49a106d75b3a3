#pragma once
// The shape of a tree stored as rows with a parent key (goods types, partner groups). Every row has
// exactly one place: a row whose parent is missing, is itself, or that sits in a cycle of parents
// is shown at the top level, so walking the tree always ends, whatever the table holds.

#include <QHash>
#include <QPair>
#include <QVector>

class ParentTree {
 public:
  ParentTree() = default;
  // (key, parent) of every row in display order; parent 0 is the top level.
  explicit ParentTree(const QVector<QPair<int, int>>& rows);

  // The rows shown under this one (0: the top level), in display order.
  QVector<int> Children(int id) const { return children_.value(id); }
  // Every row below this one at any depth, depth first (a child, then its own descendants), each
  // once.
  QVector<int> Descendants(int id) const;
  // The row shown above this one (0 for the top level).
  int ShownParent(int id) const { return shownParent_.value(id, 0); }
  // Whether the row is shown somewhere below the ancestor (a row, not the top level).
  bool IsBelow(int id, int ancestor) const;

 private:
  QHash<int, QVector<int>> children_;
  QHash<int, int> shownParent_;
};
