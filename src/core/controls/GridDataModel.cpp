/*
 * Holds the shared part of the grid data model: the field list and its case-insensitive index, a
 * row-number column calculated after the stored fields, value lookup, group counts built from runs
 * of equal values, and the record visit that exports use. Subclasses supply stored values, loading
 * and sorting, and everything here reads records through StoredValue and rowCount.
 */
#include "core/controls/GridDataModel.h"

#include <vector>

// Only the held type counts, so a QString "12" is not a number. Bool counts and compares as 0 or
// 1.
bool IsNumberValue(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

int CompareGridValues(const QVariant& a, const QVariant& b) {
  const bool aNull = a.isNull() || !a.isValid();
  const bool bNull = b.isNull() || !b.isValid();
  // Null and invalid values sort before everything else and are equal to each other.
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
  // Different numeric types compare as doubles: Int 2 against Double 10.5 gives -1.
  if (IsNumberValue(a) && IsNumberValue(b)) {
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // As the database orders mixed values: numbers before texts.
  if (IsNumberValue(a) != IsNumberValue(b)) return IsNumberValue(a) ? -1 : 1;
  // Texts compare character by character, so "10" sorts before "9".
  const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

GridDataModel::GridDataModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridDataModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant GridDataModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return Value(index.row(), index.column());
}

QVariant GridDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return FieldName(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

QString GridDataModel::FieldName(int column) const {
  return column >= 0 && column < fields_.size() ? fields_[column] : QString();
}

int GridDataModel::FieldIndex(const QString& fieldName) const {
  return fieldIndex_.value(fieldName.toLower(), -1);
}

void GridDataModel::SetRowNumberField(const QString& fieldName) {
  // Setting the same name again, in any case, causes no reset.
  if (fieldName.compare(rowNumberField_, Qt::CaseInsensitive) == 0) return;
  beginResetModel();
  rowNumberField_ = fieldName;
  RebuildFieldIndex();
  endResetModel();
}

QVariant GridDataModel::Value(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= fields_.size()) return {};
  // Columns past the stored ones are the row-number column, which gives 1 for row 0.
  if (column >= storedFieldCount_) return row + 1;
  return StoredValue(row, column);
}

QVariant GridDataModel::Value(int row, const QString& fieldName) const {
  return Value(row, FieldIndex(fieldName));
}

void GridDataModel::SetStoredFields(const QStringList& fields) {
  fields_ = fields;
  storedFieldCount_ = static_cast<int>(fields.size());
  RebuildFieldIndex();
}

QList<GridSortKey> GridDataModel::StoredKeys(const QList<GridSortKey>& keys) const {
  QList<GridSortKey> result;
  for (const GridSortKey& key : keys)
    if (key.column >= 0 && key.column < storedFieldCount_) result.append(key);
  return result;
}

void GridDataModel::RebuildFieldIndex() {
  // Trims back to the stored fields first, so later rebuilds never append the row-number field
  // twice.
  fields_ = fields_.mid(0, storedFieldCount_);
  if (!rowNumberField_.isEmpty()) fields_.append(rowNumberField_);
  fieldIndex_.clear();
  for (int i = 0; i < fields_.size(); ++i) {
    const QString key = fields_[i].toLower();
    // When names differ only in case, the first column keeps the key.
    if (!fieldIndex_.contains(key)) fieldIndex_.insert(key, i);
  }
}

QList<GridGroupCount> GridDataModel::GroupCounts(const QList<int>& columns) {
  FetchAll();
  QList<GridGroupCount> groups;
  const int rows = rowCount();
  for (int r = 0; r < rows; ++r) {
    // Only neighbouring records with equal values join a group, so the present order must already
    // keep them together. With no columns, every record falls into one group.
    bool same = !groups.isEmpty();
    for (int i = 0; same && i < columns.size(); ++i)
      same = CompareGridValues(groups.last().values[i], Value(r, columns[i])) == 0;
    if (same) {
      ++groups.last().count;
      continue;
    }
    GridGroupCount group;
    for (int column : columns) group.values.append(Value(r, column));
    group.count = 1;
    groups.append(group);
  }
  return groups;
}

bool GridDataModel::VisitRecords(const RecordVisitor& visit) {
  // One buffer is refilled for each record, so the pointer handed to visit is valid only during
  // that call.
  std::vector<QVariant> values(static_cast<size_t>(storedFieldCount_));
  for (int r = 0;; ++r) {
    // The fetch comes before the count check, so a lazy model can grow rowCount here. This base
    // version returns true both when the records run out and when visit stops.
    EnsureFetched(r);
    if (r >= rowCount()) return true;
    for (int c = 0; c < storedFieldCount_; ++c) values[static_cast<size_t>(c)] = StoredValue(r, c);
    if (!visit(r, values.data())) return true;
  }
}

QVariant GridDataModel::VisitedValue(int row, const QVariant* values, int column) const {
  if (column < 0 || column >= fields_.size()) return {};
  // The same mapping as Value, but the stored values come from the visited buffer.
  if (column >= storedFieldCount_) return row + 1;
  return values[column];
}
