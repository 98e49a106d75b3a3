#pragma once
// The goods types as an item model for the trees of the pickers and the type choosers: nested as
// GoodsTypeTree shows them, each item carrying its GoodsTypeID.

#include <QModelIndex>

#include "core/masterdata/GoodsTypes.h"
#include "gui/controls/TreeComboBox.h"

class QStandardItemModel;

inline constexpr int GoodsTypeIdRole = TTreeComboBox::KeyRole;

// Fills the model (cleared first). With leavesOnly, only types without children can be chosen.
void FillGoodsTypeModel(QStandardItemModel* model, const GoodsTypeTree& tree, bool leavesOnly = false);
// The GoodsTypeID of an item; 0 for none.
int GoodsTypeIdOf(const QModelIndex& index);
