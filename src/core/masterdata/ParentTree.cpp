#include "core/masterdata/ParentTree.h"

#include <QSet>

ParentTree::ParentTree(const QVector<QPair<int, int>>& rows) {
  QSet<int> keys;
  for (const auto& row : rows) keys.insert(row.first);

  // Children as stored, in display order.
  QHash<int, QVector<int>> stored;
  QVector<int> roots;
  for (const auto& [id, parent] : rows) {
    if (parent == 0 || parent == id || !keys.contains(parent))
      roots.append(id);
    else
      stored[parent].append(id);
  }

  // Walk from the top level; what the walk cannot reach hangs in a cycle of parents. The first such
  // row in display order is shown at the top level, which breaks the cycle, and so on until every
  // row has its place.
  QSet<int> placed;
  const auto place = [&](int rootId) {
    QVector<int> stack{rootId};
    placed.insert(rootId);
    while (!stack.isEmpty()) {
      const int id = stack.takeLast();
      for (int child : stored.value(id)) {
        if (placed.contains(child)) continue;
        placed.insert(child);
        children_[id].append(child);
        shownParent_.insert(child, id);
        stack.append(child);
      }
    }
  };
  for (int id : roots) {
    children_[0].append(id);
    place(id);
  }
  for (const auto& row : rows) {
    if (placed.contains(row.first)) continue;
    children_[0].append(row.first);
    place(row.first);
  }
}

QVector<int> ParentTree::Descendants(int id) const {
  // The shown tree has no cycle, so a plain depth-first walk ends.
  QVector<int> result;
  const auto walk = [&](const auto& self, int parent) -> void {
    for (int child : children_.value(parent)) {
      result.append(child);
      self(self, child);
    }
  };
  walk(walk, id);
  return result;
}

bool ParentTree::IsBelow(int id, int ancestor) const {
  for (int up = shownParent_.value(id, 0); up != 0; up = shownParent_.value(up, 0))
    if (up == ancestor) return true;
  return false;
}
