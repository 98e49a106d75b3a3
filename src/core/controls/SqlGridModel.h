#pragma once
// A grid's records read from one SELECT statement. Records are loaded in chunks as the view
// scrolls; the order is given to the database (ORDER BY on the result columns), so sorting never
// runs a query per record; count and sums come from one aggregate over the same statement. No
// statement stays open between chunks (each chunk is read by a statement of its own), so an open
// list never holds SQLite's read lock while the user looks at it. A chunk resumes after the last
// record loaded (its values in the order's columns), so a chunk far down a long list costs what
// the first one costs; a list whose statement orders by its key field is read in steps of the key
// (as is one that the database reads in key order anyway), else by position. The records are kept
// in blocks, so a long list grows without moving what it holds. The footer's count and sums are
// worked out on a thread of their own over a read connection of their own (FiguresAtHand).

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "core/controls/GridDataModel.h"
#include "core/base/Storage.h"

struct SqlGridFigureJob;
struct SqlGridFigureResult;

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
  // Stops the count and sums being worked out in the background and closes their connection.
  void StopFigures();
  // StopFigures of every model: the data module's connection is closing (or compacting).
  static void StopAllFigures();
  // Tests: called on the background thread before each read of the count and sums.
  static void SetFigureStepHook(std::function<void()> hook);

  // The field that keys the records (a list's key, "GoodsID"). Set it before SetQuery.
  void SetKeyField(const QString& fieldName) { keyField_ = fieldName; }
  // For a statement that sums many rows into a few (a summary): each listing runs it once into a
  // temporary table of the connection, and the chunks, orders, count, sums and groups read that
  // table instead of summing again. Set it before SetQuery.
  void SetAggregateOnce(bool on) { aggregateOnce_ = on; }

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
  // Count and sums over a statement of the file are read on a thread with a connection of its own,
  // in steps of the key where the list is read in key order (each step a short read, so that no
  // write of the program waits for long); a result that comes after the list was listed again is
  // dropped. Inside a transaction, over the aggregate's table or in memory they are read at once.
  bool FiguresAtHand(const QList<int>& columns) override;
  // From one GROUP BY over the statement, nothing loaded.
  QList<GridGroupCount> GroupCounts(const QList<int>& columns) override;
  // The records read are kept while the model holds at most KeptCellsWhileVisiting values; the
  // rest are read by one statement and not kept.
  bool VisitRecords(const RecordVisitor& visit) override;
  static constexpr qint64 KeptCellsWhileVisiting = 262144;

 protected:
  QVariant StoredValue(int row, int column) const override;

 private:
  // One statement of a continuation: its text and the values bound after the list's own.
  struct Step {
    QString text;
    QVariantList values;
  };
  // The records read, row after row, in blocks of BlockRows rows: growing never moves a value.
  class Cells {
   public:
    void Reset(int width);
    int Rows() const { return rows_; }
    // Forgets the rows from `rows` on.
    void Truncate(int rows);
    // Room for one more row's values (width of them), at the end.
    QVariant* Append();
    const QVariant* Row(int row) const;
    const QVariant& At(int row, int column) const { return Row(row)[column]; }

   private:
    static constexpr int BlockRows = 256;
    int width_ = 0;
    int rows_ = 0;
    std::vector<std::vector<QVariant>> blocks_;
  };

  // Reads the records again; runAgain also runs the aggregate again (a new order keeps its table).
  bool Reload(bool runAgain);
  // Runs a statement over Source(): the list's values bound first (when it reads the statement),
  // then `extra`. Inactive on failure.
  QSqlQuery RunStatement(const QString& text, const QVariantList& extra = {});
  QVariantList SourceValues() const;
  // Learns the columns of the statement (fields and the order's keys) without reading a record.
  bool ReadFields();
  // Takes the columns from a statement that ran (the first chunk of an unordered list).
  void TakeFields(const QSqlQuery& query);
  // Runs the aggregate into the temporary table; false (nothing made) when it cannot.
  bool MakeTable();
  void DropTable();
  // Whether the list is read in the order of the key field: its statement orders by the key, or
  // the database reads the unordered statement in that order anyway.
  bool ReadsInKeyOrder();
  // Starts the background count and sums of these columns; false when they cannot run there.
  bool StartFigures(const QList<int>& columns);
  void TakeFigures(const std::shared_ptr<SqlGridFigureJob>& job, const SqlGridFigureResult& result);
  // The statements that read the records after the loaded ones, in the present order, at most
  // `limit` rows each (-1: all).
  std::vector<Step> Continuation(qint64 limit) const;
  // The loaded records at the end that may come again at the start of the continuation (those
  // equal to the last one in the order's columns); the continuation skips its copies of them.
  std::vector<int> TailTies() const;
  // Reads records after the loaded ones: up to maxRows (-1: all) go to `take`; *more tells
  // whether more follow. False when a statement failed.
  // `take` returns false to stop.
  bool ReadOn(int maxRows, const std::function<bool(QSqlQuery&)>& take, bool* more);
  // Reads up to maxRows records after the loaded ones into cells_ (their number in pending_);
  // false when the statement failed.
  bool ReadChunk(int maxRows);
  void FetchRows(int maxRows, bool notify = true);
  // FROM of every statement: the list's statement, or the aggregate's table.
  QString Source() const;
  QList<GridSortKey> OrderColumns() const;
  QString OrderBy() const;
  QString QuotedField(int column) const;
  QSqlDatabase Database() const;

  QString sql_;
  // sql_ without its own ORDER BY where that orders by the key or ends in it (the chunks order by
  // it); the FROM of every statement.
  QString source_;
  bool ordersByKey_ = false;
  // The statement's own order ending in its key, as result columns (its ORDER BY is then left out
  // of source_ and the chunks order by these), and the length of its select list.
  QList<GridSortKey> ownOrder_;
  int ownOrderItems_ = 0;
  QVariantList values_;
  QString connectionName_;
  QString lastError_;
  QString keyField_;
  bool aggregateOnce_ = false;
  QString table_;  // the aggregate's temporary table while one is made
  bool keyOrder_ = false;       // an unordered list read in the key's order
  bool keyOrderKnown_ = false;  // keyOrder_ was found for this statement
  Cells cells_;  // rows_ records and the chunk being read
  int rows_ = 0;
  int pending_ = 0;  // records read by ReadChunk that rows_ does not count yet
  bool atEnd_ = true;
  bool fieldsFromChunk_ = false;  // the next chunk's statement gives the columns
  int countCache_ = -1;
  QHash<int, double> sumCache_;
  quint64 listing_ = 0;  // counts the listings: a background result of an earlier one is dropped
  std::shared_ptr<SqlGridFigureJob> figures_;
  bool figuresFailed_ = false;  // in the background this listing: read at once
};
