#pragma once
// A grid's records read from one SELECT statement. Records are loaded in chunks as the view
// scrolls; the order is given to the database (ORDER BY on the result columns), so sorting never
// runs a query per record; count and sums come from one aggregate over the same statement. No
// statement stays open between chunks (each chunk is read by a statement of its own, resumed by
// position), so an open list never holds SQLite's read lock while the user looks at it.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <vector>

#include "core/controls/GridDataModel.h"
#include "core/base/Storage.h"

class SqlGridModel : public GridDataModel {
  Q_OBJECT
 public:
  explicit SqlGridModel(QObject* parent = nullptr);
  ~SqlGridModel() override;

  // Runs the statement on the connection (the data module's by default), its "?" bound to the
  // values in turn, and loads the first records. The statement is one SELECT (no trailing ORDER BY
  // is needed: the grid orders). On failure the model is empty and false is returned, with the
  // reason in LastError(). The records loaded stay until the window reloads.
  bool SetQuery(const QString& sql, const QVariantList& values = {},
                const QString& connectionName = QString::fromLatin1(MainConnectionName));
  // Runs the statement again (same order) and reloads from the first record.
  bool Requery();
  // Drops the records and the statement; run before the connection closes.
  void Close();

  QString Sql() const { return sql_; }
  QString LastError() const { return lastError_; }
  // Records loaded per step while views scroll.
  static constexpr int ChunkSize = 256;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  void SetSortKeys(const QList<GridSortKey>& keys) override;
  void FetchAll() override;
  bool AllFetched() const override { return atEnd_; }
  void EnsureFetched(int row) override;
  int RecordCount() override;
  QList<double> Sums(const QList<int>& columns) override;
  // From one GROUP BY over the statement, nothing loaded.
  QList<GridGroupCount> GroupCounts(const QList<int>& columns) override;

 protected:
  QVariant StoredValue(int row, int column) const override;

 private:
  QSqlQuery RunStatement(const QString& text);
  // Learns the columns of the statement (fields and the order's keys) without reading a record.
  bool ReadFields();
  // Takes the columns from a statement that ran (the first chunk of an unordered list).
  void TakeFields(const QSqlQuery& query);
  // Reads up to maxRows records after the loaded ones into cells_ (their number in pending_);
  // false when the statement failed.
  bool ReadChunk(int maxRows);
  void FetchRows(int maxRows, bool notify = true);
  QString OrderedSql() const;
  QString QuotedField(int column) const;
  QSqlDatabase Database() const;

  QString sql_;
  QVariantList values_;
  QString connectionName_;
  QString lastError_;
  std::vector<QVariant> cells_;  // row after row, StoredFieldCount() values each
  int rows_ = 0;
  int pending_ = 0;  // records read by ReadChunk that rows_ does not count yet
  bool atEnd_ = true;
  bool fieldsFromChunk_ = false;  // the next chunk's statement gives the columns
  int countCache_ = -1;
  QHash<int, double> sumCache_;
};
