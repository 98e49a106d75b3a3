#pragma once
// One row of one table being added or changed, as a record editor or a bill header holds it: the
// values of named columns (from a fixed list in the code), loaded by key, the columns changed since,
// and the write: a bound INSERT for a new row, an UPDATE of the changed columns only for a stored
// one. What the user did not change is never written, so a change made meanwhile by another action
// (a brand's data written into its goods) survives.
//
//   static const EditTable table{"DeptInfo", "DeptID", {"DeptName", "DeptCode", "Remark"}};
//   EditRecord record(table);
//   record.Load(id);                        // or a new row: leave it unloaded
//   record.SetValue("DeptName", name);      // false for a column the table does not list
//   record.Save();                          // writes DeptName only, when it differs

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The description of an edited table; one static instance per table, kept for the program's life.
struct EditTable {
  QString table;      // "GoodsInfo"
  QString keyColumn;  // "GoodsID": an INTEGER PRIMARY KEY AUTOINCREMENT
  QStringList columns;          // the columns edited, key not included
  QStringList currencyColumns;  // rounded to 4 decimals when written (RoundCurrency)
  QString missingMessage = QStringLiteral("该记录已不存在!");  // Load finds no row
};

class EditRecord {
 public:
  // A new row of the table, every column empty.
  explicit EditRecord(const EditTable& table);

  const EditTable& Table() const { return *table_; }
  int Key() const { return key_; }
  bool IsNew() const { return key_ <= 0; }

  // Reads the stored row of the key; raises VarloError (the table's missing message) when there is
  // none. Nothing is changed afterwards.
  void Load(int key);
  // Reads the table's first row (the lowest key) for a table used as one row; stays a new row when
  // the table has none.
  void LoadFirst();
  // Makes the record a new row holding its present values (copy-add): the key goes, every column
  // holding a value counts as changed.
  void MakeNew();

  bool HasColumn(const QString& column) const { return ColumnIndex(column) >= 0; }
  // A column's value (names ignore case): as set, else as stored. The key column gives the key
  // (invalid for a new row); an unknown column an invalid value.
  QVariant Value(const QString& column) const;
  // Sets a column (names ignore case). Refused (false, nothing changes) for a column the table
  // does not list and for the key.
  bool SetValue(const QString& column, const QVariant& value);

  // The value as it is written: NULL for an empty value or an empty text, dates and date-times as
  // their stored text, currency rounded.
  QVariant DbValue(const QString& column) const;
  // Columns whose written value differs from the stored one; for a new row every column holding a
  // value. Empty text and NULL are the same; numbers compare by value, texts exactly.
  QStringList ChangedColumns() const;
  bool IsChanged(const QString& column) const;
  bool IsModified() const { return !ChangedColumns().isEmpty(); }

  // Writes the record: a new row is inserted with the columns holding a value (it gets its key), a
  // stored row is updated in its changed columns only; an unchanged row is not written. The values
  // written then count as stored, so inside a transaction save a copy and keep it only after the
  // commit. True when a statement ran. Raises DbError, and VarloError (the missing message) when
  // the stored row is gone.
  bool Save();
  // Writes only the named columns of a stored row where they changed: a part of the edit that is
  // stored at once (a bill's totals with its lines) while the rest waits for Save. False for a new
  // row or when none changed; raises as Save.
  bool SaveColumns(const QStringList& columns);

 private:
  bool UpdateColumns(const QVector<int>& indexes);
  int ColumnIndex(const QString& column) const;
  QVariant DbValueAt(int index) const;
  bool ChangedAt(int index) const;

  const EditTable* table_;
  int key_ = 0;
  QVector<QVariant> values_;  // by position in the table's columns
  QVector<QVariant> stored_;  // as written, for a stored row; empty for a new one
};
