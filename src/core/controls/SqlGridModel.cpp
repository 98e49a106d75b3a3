#include "core/controls/SqlGridModel.h"

#include "core/shell/DataModule.h"

#include <QSet>
#include <limits>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Models with state to suspend; main thread only.
QSet<SqlGridModel*>& LiveModels() {
  static QSet<SqlGridModel*> models;
  return models;
}

QString TrimStatement(QString sql) {
  sql = sql.trimmed();
  while (sql.endsWith(QLatin1Char(';'))) sql = sql.chopped(1).trimmed();
  return sql;
}

}  // namespace

SqlGridModel::SqlGridModel(QObject* parent) : GridDataModel(parent) { LiveModels().insert(this); }

SqlGridModel::~SqlGridModel() { LiveModels().remove(this); }

QSqlDatabase SqlGridModel::Database() const { return QSqlDatabase::database(connectionName_, false); }

bool SqlGridModel::SetQuery(const QString& sql, const QVariantList& values, const QString& connectionName) {
  sql_ = TrimStatement(sql);
  values_ = values;
  connectionName_ = connectionName;
  if (DM_Main && !watchesDataModule_ && connectionName_ == QLatin1String(MainConnectionName)) {
    watchesDataModule_ = true;
    connect(DM_Main, &TDM_Main::ConnectionClosing, this, [this]() { Suspend(); });
  }
  return Requery();
}

bool SqlGridModel::Requery() {
  beginResetModel();
  query_.reset();
  cells_.clear();
  rows_ = 0;
  atEnd_ = true;
  suspended_ = false;
  countCache_ = -1;
  sumCache_.clear();
  lastError_.clear();
  bool ok = !sql_.isEmpty() && Run();
  if (ok) {
    QSqlRecord record = query_->record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i) fields.append(record.fieldName(i));
    SetStoredFields(fields);
    atEnd_ = false;
    FetchRows(ChunkSize, false);
  } else {
    SetStoredFields({});
  }
  endResetModel();
  return ok;
}

void SqlGridModel::Close() {
  beginResetModel();
  query_.reset();
  cells_.clear();
  cells_.shrink_to_fit();
  rows_ = 0;
  atEnd_ = true;
  suspended_ = false;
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
  for (const GridSortKey& key : sortKeys_)
    terms.append(QString::number(key.column + 1) +
                 (key.order == Qt::DescendingOrder ? QLatin1String(" DESC") : QLatin1String("")));
  if (!terms.isEmpty()) text += QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
  return text;
}

bool SqlGridModel::Run() {
  QSqlDatabase db = Database();
  if (!db.isOpen()) {
    lastError_ = QStringLiteral("数据库未连接");
    query_.reset();
    return false;
  }
  query_ = std::make_unique<QSqlQuery>(db);
  query_->setForwardOnly(true);
  bool ok = query_->prepare(OrderedSql());
  if (ok) {
    for (const QVariant& value : values_) query_->addBindValue(value);
    ok = query_->exec();
  }
  if (!ok) {
    lastError_ = query_->lastError().text();
    query_.reset();
  }
  return ok;
}

bool SqlGridModel::Resume(int skip) {
  suspended_ = false;
  if (!Run()) return false;
  // Step over the records already loaded without reading them.
  for (int i = 0; i < skip; ++i) {
    if (!query_->next()) {
      query_.reset();
      return false;
    }
  }
  return true;
}

void SqlGridModel::Suspend() {
  if (!query_ || atEnd_) return;
  query_.reset();
  suspended_ = true;
}

void SqlGridModel::SuspendAll() {
  for (SqlGridModel* model : LiveModels()) model->Suspend();
}

void SqlGridModel::FetchRows(int maxRows, bool notify) {
  if (atEnd_) return;
  if (suspended_ && !Resume(rows_)) {
    atEnd_ = true;
    return;
  }
  if (!query_) {
    atEnd_ = true;
    return;
  }
  const int width = StoredFieldCount();
  // Values go straight behind the loaded ones; views learn of them (rows_) only afterwards.
  int fetched = 0;
  bool retried = false;
  while (fetched < maxRows) {
    if (query_->next()) {
      for (int c = 0; c < width; ++c) cells_.push_back(query_->value(c));
      ++fetched;
      continue;
    }
    if (query_->lastError().isValid() && !retried) {
      // The statement was ended under us (a rollback of the shared connection): run it again and
      // continue after the records already read.
      retried = true;
      if (Resume(rows_ + fetched)) continue;
      lastError_ = QStringLiteral("读取数据时出错");
    }
    atEnd_ = true;
    query_.reset();
    break;
  }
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
