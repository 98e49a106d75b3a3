#include "core/controls/SqlGridModel.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString TrimStatement(QString sql) {
  sql = sql.trimmed();
  while (sql.endsWith(QLatin1Char(';'))) sql = sql.chopped(1).trimmed();
  return sql;
}

}  // namespace

SqlGridModel::SqlGridModel(QObject* parent) : GridDataModel(parent) {}

SqlGridModel::~SqlGridModel() = default;

QSqlDatabase SqlGridModel::Database() const { return QSqlDatabase::database(connectionName_, false); }

bool SqlGridModel::SetQuery(const QString& sql, const QVariantList& values, const QString& connectionName) {
  sql_ = TrimStatement(sql);
  values_ = values;
  connectionName_ = connectionName;
  return Requery();
}

bool SqlGridModel::Requery() {
  beginResetModel();
  cells_.clear();
  rows_ = 0;
  atEnd_ = true;
  countCache_ = -1;
  sumCache_.clear();
  lastError_.clear();
  // An order names its columns by position, so it needs them before the first chunk; without one
  // the first chunk's own statement gives them, saving a statement on every open.
  fieldsFromChunk_ = sortKeys_.isEmpty();
  if (fieldsFromChunk_) atEnd_ = false;
  const bool ok = !sql_.isEmpty() && (fieldsFromChunk_ || ReadFields()) && ReadChunk(ChunkSize);
  fieldsFromChunk_ = false;
  if (ok) {
    rows_ = pending_;
  } else {
    cells_.clear();
    SetStoredFields({});
    atEnd_ = true;
  }
  pending_ = 0;
  endResetModel();
  return ok;
}

QSqlQuery SqlGridModel::RunStatement(const QString& text) {
  QSqlQuery query(Database());
  query.setForwardOnly(true);
  bool ok = query.prepare(text);
  if (ok) {
    for (const QVariant& value : values_) query.addBindValue(value);
    ok = query.exec();
  }
  if (!ok) lastError_ = query.lastError().text();
  return query;
}

bool SqlGridModel::ReadFields() {
  if (!Database().isOpen()) {
    lastError_ = QStringLiteral("数据库未连接");
    return false;
  }
  // The columns of the statement, without reading a record: the order needs their number.
  QSqlQuery query = RunStatement(QStringLiteral("SELECT * FROM (") + sql_ + QStringLiteral(") LIMIT 0"));
  if (!query.isActive()) return false;
  TakeFields(query);
  atEnd_ = false;
  return true;
}

void SqlGridModel::TakeFields(const QSqlQuery& query) {
  const QSqlRecord record = query.record();
  QStringList fields;
  for (int i = 0; i < record.count(); ++i) fields.append(record.fieldName(i));
  SetStoredFields(fields);
  sortKeys_ = StoredKeys(sortKeys_);
}

void SqlGridModel::Close() {
  beginResetModel();
  cells_.clear();
  cells_.shrink_to_fit();
  rows_ = 0;
  atEnd_ = true;
  countCache_ = -1;
  sumCache_.clear();
  endResetModel();
}

QString SqlGridModel::QuotedField(int column) const {
  QString name = FieldName(column);
  name.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + name + QLatin1Char('"');
}

QString SqlGridModel::OrderedSql() const {
  // Wrapped, so that the result columns keep the same names with and without an order, and the
  // order refers to result columns by position (names of joined tables may repeat).
  QString text = QStringLiteral("SELECT * FROM (") + sql_ + QLatin1Char(')');
  QStringList terms;
  QSet<int> keyed;
  for (const GridSortKey& key : sortKeys_) {
    terms.append(QString::number(key.column + 1) +
                 (key.order == Qt::DescendingOrder ? QLatin1String(" DESC") : QLatin1String("")));
    keyed.insert(key.column);
  }
  // Records equal in the keys are ordered by the other columns, so that every chunk's statement
  // sees one order (the plan, and with it the order of ties, may change with the LIMIT).
  if (!terms.isEmpty())
    for (int column = 0; column < StoredFieldCount(); ++column)
      if (!keyed.contains(column)) terms.append(QString::number(column + 1));
  if (!terms.isEmpty()) text += QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
  return text;
}

bool SqlGridModel::ReadChunk(int maxRows) {
  if (!Database().isOpen()) {
    lastError_ = QStringLiteral("数据库未连接");
    return false;
  }
  // One statement per chunk, ended before control returns: an open read statement holds SQLite's
  // read lock, and another program could then not commit until the list closed. The next chunk
  // resumes by position (the order is total, see OrderedSql); an extra record tells whether more
  // follow.
  const bool unlimited = maxRows == std::numeric_limits<int>::max();
  QString text = OrderedSql();
  if (!unlimited || rows_ > 0)
    text += QStringLiteral(" LIMIT %1 OFFSET %2").arg(unlimited ? -1 : qint64(maxRows) + 1).arg(rows_);
  QSqlQuery query = RunStatement(text);
  if (!query.isActive()) return false;
  if (fieldsFromChunk_) TakeFields(query);
  const int width = StoredFieldCount();
  if (!unlimited) {
    // Room for the chunk at once, still growing geometrically over many chunks.
    const size_t needed = cells_.size() + static_cast<size_t>(maxRows) * width;
    if (needed > cells_.capacity()) cells_.reserve(std::max(needed, cells_.capacity() * 2));
  }
  // Values go straight behind the loaded ones; views learn of them (rows_) only afterwards.
  pending_ = 0;
  atEnd_ = true;
  while (query.next()) {
    if (pending_ == maxRows) {
      atEnd_ = false;
      break;
    }
    for (int c = 0; c < width; ++c) cells_.push_back(query.value(c));
    ++pending_;
  }
  if (query.lastError().isValid()) {
    lastError_ = QStringLiteral("读取数据时出错");
    atEnd_ = true;
  }
  return true;
}

void SqlGridModel::FetchRows(int maxRows, bool notify) {
  if (atEnd_) return;
  if (!ReadChunk(maxRows)) {
    atEnd_ = true;
    return;
  }
  const int fetched = pending_;
  pending_ = 0;
  if (fetched == 0) return;
  if (notify) beginInsertRows(QModelIndex(), rows_, rows_ + fetched - 1);
  rows_ += fetched;
  if (notify) endInsertRows();
}

int SqlGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

bool SqlGridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void SqlGridModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) FetchRows(ChunkSize);
}

void SqlGridModel::FetchAll() {
  if (atEnd_) return;
  // One allocation for what is left, when the count is known.
  const int total = RecordCount();
  if (total > rows_) cells_.reserve(static_cast<size_t>(total) * StoredFieldCount());
  FetchRows(std::numeric_limits<int>::max());
}

void SqlGridModel::EnsureFetched(int row) {
  if (row >= rows_ && !atEnd_) FetchRows(row - rows_ + ChunkSize);
}

QVariant SqlGridModel::StoredValue(int row, int column) const {
  return cells_[static_cast<size_t>(row) * StoredFieldCount() + column];
}

void SqlGridModel::SetSortKeys(const QList<GridSortKey>& keys) {
  const QList<GridSortKey> stored = StoredKeys(keys);
  if (stored == sortKeys_) return;
  sortKeys_ = stored;
  if (!sql_.isEmpty()) Requery();
}

int SqlGridModel::RecordCount() {
  if (atEnd_) return rows_;
  if (countCache_ < 0) Sums({});
  return countCache_ < 0 ? rows_ : countCache_;
}

QList<double> SqlGridModel::Sums(const QList<int>& columns) {
  QList<double> result;
  if (atEnd_) {
    // Everything is loaded: add up what is here.
    for (int column : columns) {
      double sum = 0;
      if (column >= 0 && column < StoredFieldCount())
        for (int r = 0; r < rows_; ++r) sum += StoredValue(r, column).toDouble();
      result.append(sum);
    }
    return result;
  }
  QList<int> missing;
  for (int column : columns)
    if (column >= 0 && column < StoredFieldCount() && !sumCache_.contains(column) && !missing.contains(column))
      missing.append(column);
  if (!missing.isEmpty() || countCache_ < 0) {
    QString text = QStringLiteral("SELECT COUNT(*)");
    for (int column : missing) text += QStringLiteral(", TOTAL(") + QuotedField(column) + QLatin1Char(')');
    text += QStringLiteral(" FROM (") + sql_ + QLatin1Char(')');
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (q.prepare(text)) {
      for (const QVariant& value : values_) q.addBindValue(value);
      if (q.exec() && q.next()) {
        countCache_ = q.value(0).toInt();
        for (int i = 0; i < missing.size(); ++i) sumCache_.insert(missing[i], q.value(i + 1).toDouble());
      }
    }
  }
  for (int column : columns) result.append(sumCache_.value(column, 0.0));
  return result;
}

QList<GridGroupCount> SqlGridModel::GroupCounts(const QList<int>& columns) {
  if (atEnd_ || columns.isEmpty()) return GridDataModel::GroupCounts(columns);
  QStringList terms;
  QStringList order;
  for (int i = 0; i < columns.size(); ++i) {
    const int column = columns[i];
    if (column < 0 || column >= StoredFieldCount()) return GridDataModel::GroupCounts(columns);
    terms.append(QuotedField(column));
    // The same direction as the records' order, so that the groups come as the records do.
    bool descending = false;
    for (const GridSortKey& key : sortKeys_)
      if (key.column == column) descending = key.order == Qt::DescendingOrder;
    order.append(QString::number(i + 1) + (descending ? QLatin1String(" DESC") : QLatin1String("")));
  }
  QStringList positions;
  for (int i = 1; i <= columns.size(); ++i) positions.append(QString::number(i));
  const QString text = QStringLiteral("SELECT ") + terms.join(QLatin1String(", ")) + QStringLiteral(", COUNT(*) FROM (") +
                       sql_ + QStringLiteral(") GROUP BY ") + positions.join(QLatin1String(", ")) +
                       QStringLiteral(" ORDER BY ") + order.join(QLatin1String(", "));
  QSqlQuery q(Database());
  q.setForwardOnly(true);
  bool ok = q.prepare(text);
  if (ok) {
    for (const QVariant& value : values_) q.addBindValue(value);
    ok = q.exec();
  }
  if (!ok) return GridDataModel::GroupCounts(columns);
  QList<GridGroupCount> groups;
  while (q.next()) {
    GridGroupCount group;
    for (int i = 0; i < columns.size(); ++i) group.values.append(q.value(i));
    group.count = q.value(columns.size()).toInt();
    groups.append(group);
  }
  return groups;
}
