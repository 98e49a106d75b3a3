/*
 * Copies a GoodsTypeTree into a QStandardItemModel by depth-first recursion from parent 0. Each
 * item stores its type id under GoodsTypeIdRole, and GoodsTypeIdOf reads that id back from an
 * index.
 */
#include "gui/masterdata/GoodsTypeModel.h"

#include <QStandardItemModel>

namespace {

void AddChildren(QStandardItem* parentItem, const GoodsTypeTree& tree, int parentId, bool leavesOnly) {
  for (int id : tree.Children(parentId)) {
    auto* item = new QStandardItem(tree.Name(id));
    item->setData(id, GoodsTypeIdRole);
    item->setEditable(false);
    const bool leaf = tree.Children(id).isEmpty();
    // With leavesOnly, a parent type stays visible for navigation but cannot be selected. A type
    // counts as a leaf only when it has no children.
    if (leavesOnly && !leaf) item->setSelectable(false);
    parentItem->appendRow(item);
    AddChildren(item, tree, id, leavesOnly);
  }
}

}  // namespace

void FillGoodsTypeModel(QStandardItemModel* model, const GoodsTypeTree& tree, bool leavesOnly) {
  model->clear();
  AddChildren(model->invisibleRootItem(), tree, 0, leavesOnly);
}

// An invalid index gives 0, the value the tree uses for "no type".
int GoodsTypeIdOf(const QModelIndex& index) { return index.isValid() ? index.data(GoodsTypeIdRole).toInt() : 0; }
