/*
 * Keeps records as value lists in records_ in the order they were added, and order_ as indexes
 * into records_ giving the present row order; every row-based access maps through order_. Reorder
 * rebuilds order_ from scratch and sorts it by the sort keys. Each change that can move rows, such
 * as a sort-key edit, a removal, an append while sorted or a new sort, runs inside a model reset.
 */
#include "core/controls/MemoryGridModel.h"

#include <algorithm>
#include <numeric>

MemoryGridModel::MemoryGridModel(const QStringList& fields, QObject* parent) : GridDataModel(parent) {
  SetStoredFields(fields);
}

int MemoryGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant MemoryGridModel::StoredValue(int row, int column) const {
  const QVariantList& record = records_[static_cast<size_t>(order_[row])];
  // A record may be shorter than the field list; a missing cell reads as an invalid QVariant.
  return column < record.size() ? record[column] : QVariant();
}

void MemoryGridModel::AppendRecord(const QVariantList& values) {
  if (!sortKeys_.isEmpty()) {
    // Keeping the order means the new record may land anywhere: views see a reset.
    beginResetModel();
    records_.push_back(values);
    Reorder();
    endResetModel();
    return;
  }
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  records_.push_back(values);
  // Unsorted, the new record is also the last row, so a plain row insertion can be announced.
  order_.push_back(static_cast<int>(records_.size()) - 1);
  endInsertRows();
}

void MemoryGridModel::SetValue(int row, int column, const QVariant& value) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= StoredFieldCount()) return;
  const int stored = order_[row];
  QVariantList& record = records_[static_cast<size_t>(stored)];
  while (record.size() <= column) record.append(QVariant());
  for (const GridSortKey& key : sortKeys_) {
    if (key.column == column) {
      // The record may have to move to keep the order; the change is still announced, at the
      // record's new row, so that what follows a cell (a line's total) follows this one too.
      beginResetModel();
      record[column] = value;
      Reorder();
      endResetModel();
      // The record is found by its index into records_, which a reorder does not change.
      const int moved = static_cast<int>(std::find(order_.begin(), order_.end(), stored) - order_.begin());
      emit dataChanged(index(moved, column), index(moved, column));
      return;
    }
  }
  record[column] = value;
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed);
}

Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = GridDataModel::flags(index);
  if (index.isValid() && index.column() < StoredFieldCount()) flags |= Qt::ItemIsEditable;
  return flags;
}

bool MemoryGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || index.column() >= StoredFieldCount())
    return false;
  SetValue(index.row(), index.column(), value);
  return true;
}

void MemoryGridModel::RemoveRecord(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginResetModel();
  // Erasing shifts the indexes of later records, so order_ is rebuilt rather than patched.
  records_.erase(records_.begin() + order_[row]);
  Reorder();
  endResetModel();
}

void MemoryGridModel::Clear() { SetRecords({}); }

void MemoryGridModel::SetRecords(const QList<QVariantList>& records) {
  beginResetModel();
  records_.assign(records.begin(), records.end());
  Reorder();
  endResetModel();
}

void MemoryGridModel::SetSortKeys(const QList<GridSortKey>& keys) {
  const QList<GridSortKey> stored = StoredKeys(keys);
  // The keys go through StoredKeys first; an equal list skips the reset.
  if (stored == sortKeys_) return;
  beginResetModel();
  sortKeys_ = stored;
  Reorder();
  endResetModel();
}

void MemoryGridModel::Reorder() {
  order_.resize(records_.size());
  std::iota(order_.begin(), order_.end(), 0);
  if (sortKeys_.isEmpty()) return;
  auto value = [this](int record, int column) {
    const QVariantList& r = records_[static_cast<size_t>(record)];
    return column < r.size() ? r[column] : QVariant();
  };
  // Stable, so records equal on every key keep their natural order. The first key where
  // CompareGridValues is nonzero decides; a descending key inverts it.
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    for (const GridSortKey& key : sortKeys_) {
      const int c = CompareGridValues(value(a, key.column), value(b, key.column));
      if (c != 0) return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;
  });
}

QList<double> MemoryGridModel::Sums(const QList<int>& columns) {
  QList<double> result;
  for (int column : columns) {
    double sum = 0;
    if (column >= 0 && column < StoredFieldCount())
      for (const QVariantList& record : records_)
        if (column < record.size()) sum += record[column].toDouble();
    result.append(sum);
  }
  return result;
}
