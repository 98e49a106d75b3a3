#pragma once
// A grid's records read from one SELECT statement. Records are loaded in chunks as the view
// scrolls; the order is given to the database (ORDER BY on the result columns), so sorting never
// runs a query per record; count and sums come from one aggregate over the same statement.

#include <QSqlDatabase>
#include <QVariantList>
#include <memory>
#include <vector>

#include "core/controls/GridDataModel.h"
#include "core/base/Storage.h"

class QSqlQuery;

class SqlGridModel : public GridDataModel {
  Q_OBJECT
 public:
  explicit SqlGridModel(QObject* parent = nullptr);
  ~SqlGridModel() override;

  // Runs the statement on the connection (the data module's by default), its "?" bound to the
  // values in turn, and loads the first records. The statement is one SELECT (no trailing ORDER BY
  // is needed: the grid orders). On failure the model is empty and false is returned, with the
  // reason in LastError(). Before the data module closes its connection the statement is ended
  // (the records loaded stay until the window reloads).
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

  // Ends the open read statement of every model (the records loaded stay; loading resumes later by
  // running the statement again and skipping what is loaded). A database with an open read
  // statement refuses VACUUM, so run this before taking a snapshot.
  static void SuspendAll();

 protected:
  QVariant StoredValue(int row, int column) const override;

 private:
  bool Run();
  bool Resume(int skip);
  void Suspend();
  void FetchRows(int maxRows, bool notify = true);
  QString OrderedSql() const;
  QString QuotedField(int column) const;
  QSqlDatabase Database() const;

  QString sql_;
  QVariantList values_;
  QString connectionName_;
  QString lastError_;
  std::unique_ptr<QSqlQuery> query_;
  std::vector<QVariant> cells_;  // row after row, StoredFieldCount() values each
  int rows_ = 0;
  bool atEnd_ = true;
  bool suspended_ = false;
  bool watchesDataModule_ = false;
  int countCache_ = -1;
  QHash<int, double> sumCache_;
};
