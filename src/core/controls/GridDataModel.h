#pragma once
// The data behind a grid: a table of records whose columns are known by field name. The grid sorts,
// groups, sums and exports through this interface; SqlGridModel reads a query lazily,
// MemoryGridModel holds records built in code.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct GridSortKey {
  int column = -1;
  Qt::SortOrder order = Qt::AscendingOrder;
  bool operator==(const GridSortKey& other) const = default;
};

// One group of records: the values of the grouped columns and how many records share them.
struct GridGroupCount {
  QVariantList values;
  int count = 0;
};

// True for a value held as a number (not a text that reads as one).
bool IsNumberValue(const QVariant& value);

// Order of two values as the grid sorts them: empty first, numbers by value, texts ignoring case.
int CompareGridValues(const QVariant& a, const QVariant& b);

class GridDataModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridDataModel(QObject* parent = nullptr);

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  QStringList FieldNames() const { return fields_; }
  QString FieldName(int column) const;
  // Column of a field, ignoring case; -1 when there is none.
  int FieldIndex(const QString& fieldName) const;

  // Adds a calculated column of that name numbering the records from 1 in their present order
  // (the "序号" column of the lists). Set it before the data is loaded.
  void SetRowNumberField(const QString& fieldName);
  QString RowNumberField() const { return rowNumberField_; }
  bool IsCalculated(int column) const { return column >= storedFieldCount_ && column < fields_.size(); }

  // The value of a record as stored (no display format); null when out of range.
  QVariant Value(int row, int column) const;
  QVariant Value(int row, const QString& fieldName) const;

  // Orders the records by the keys in turn; no keys is the natural order. Keys on calculated
  // columns are ignored. Views see a reset.
  virtual void SetSortKeys(const QList<GridSortKey>& keys) = 0;
  QList<GridSortKey> SortKeys() const { return sortKeys_; }

  // Loads every record now (a lazy model otherwise loads as views scroll).
  virtual void FetchAll() = 0;
  virtual bool AllFetched() const = 0;
  // Loads records up to and including this row, when the model loads lazily.
  virtual void EnsureFetched(int row) { Q_UNUSED(row); }
  // Number of all records and sums of columns over all records, loaded or not.
  virtual int RecordCount() = 0;
  virtual QList<double> Sums(const QList<int>& columns) = 0;
  // Whether RecordCount and Sums of these columns answer now without reading every record. When
  // not, the model works them out away from the GUI thread and emits FiguresReady once they do
  // (a window shows them then); calling RecordCount or Sums meanwhile reads them at once.
  virtual bool FiguresAtHand(const QList<int>& columns) {
    Q_UNUSED(columns);
    return true;
  }
  // The groups that runs of equal values in the columns form, in the present order (which must
  // begin with these columns). This one loads every record and counts the runs.
  virtual QList<GridGroupCount> GroupCounts(const QList<int>& columns);

  // Hands every record, in the present order from the first, to `visit`: its row and its stored
  // values (read them with VisitedValue); `visit` returns false to stop. A lazy model reads the
  // records it has not loaded without keeping them, so an export of a long list holds one record
  // at a time. False when reading failed.
  using RecordVisitor = std::function<bool(int row, const QVariant* values)>;
  virtual bool VisitRecords(const RecordVisitor& visit);
  // A column's value of a visited record (the row number counts from 1).
  QVariant VisitedValue(int row, const QVariant* values, int column) const;

 signals:
  // The count and sums asked for through FiguresAtHand are at hand.
  void FiguresReady();

 protected:
  // Fields of the stored columns; the calculated column follows them.
  void SetStoredFields(const QStringList& fields);
  int StoredFieldCount() const { return storedFieldCount_; }
  virtual QVariant StoredValue(int row, int column) const = 0;
  // The keys that a model can apply (calculated columns dropped).
  QList<GridSortKey> StoredKeys(const QList<GridSortKey>& keys) const;

  QList<GridSortKey> sortKeys_;

 private:
  void RebuildFieldIndex();

  QStringList fields_;
  QHash<QString, int> fieldIndex_;
  int storedFieldCount_ = 0;
  QString rowNumberField_;
};
