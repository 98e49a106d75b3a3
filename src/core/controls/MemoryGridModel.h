#pragma once
// A grid's records built in code (the lists that are computed rather than read by one query, and
// the lines a grid edits in place).

#include <QVariantList>
#include <vector>

#include "core/controls/GridDataModel.h"

class MemoryGridModel : public GridDataModel {
  Q_OBJECT
 public:
  explicit MemoryGridModel(const QStringList& fields, QObject* parent = nullptr);

  // Adds a record at the end of the natural order; missing values are empty.
  void AppendRecord(const QVariantList& values);
  void SetValue(int row, int column, const QVariant& value);
  void RemoveRecord(int row);
  void Clear();
  // Many records at once (one reset instead of a signal per record).
  void SetRecords(const QList<QVariantList>& records);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The stored cells take edits (a grid's editable columns write through setData).
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  void SetSortKeys(const QList<GridSortKey>& keys) override;
  void FetchAll() override {}
  bool AllFetched() const override { return true; }
  int RecordCount() override { return rowCount(); }
  QList<double> Sums(const QList<int>& columns) override;

 protected:
  QVariant StoredValue(int row, int column) const override;

 private:
  void Reorder();

  std::vector<QVariantList> records_;  // natural order
  std::vector<int> order_;             // present order: indexes into records_
};
