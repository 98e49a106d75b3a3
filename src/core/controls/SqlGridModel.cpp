#include "core/controls/SqlGridModel.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace {

QString TrimStatement(QString sql) {
  sql = sql.trimmed();
  while (sql.endsWith(QLatin1Char(';'))) sql = sql.chopped(1).trimmed();
  return sql;
}

sqlite3* HandleOf(const QSqlDatabase& db) {
  if (!db.isOpen() || !db.driver()) return nullptr;
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

QString Quoted(QString name) {
  name.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + name + QLatin1Char('"');
}

// Two stored values are the same record value: both empty, or equal numbers, or equal texts
// (case counts), or equal bytes.
bool SameValue(const QVariant& a, const QVariant& b) {
  const bool aNull = a.isNull() || !a.isValid();
  const bool bNull = b.isNull() || !b.isValid();
  if (aNull || bNull) return aNull == bNull;
  const bool aNumber = IsNumberValue(a);
  if (aNumber != IsNumberValue(b)) return false;
  if (aNumber) return a.toDouble() == b.toDouble();
  if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
    return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
  return a.toString() == b.toString();
}

// Lines of the database's plan of a statement.
QStringList PlanOf(const QSqlDatabase& db, const QString& text, const QVariantList& values) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  QStringList lines;
  if (!query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + text)) return {QStringLiteral("?")};
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) return {QStringLiteral("?")};
  while (query.next()) lines.append(query.value(3).toString());
  return lines;
}

int tableCounter = 0;

// The statement's own ORDER BY terms (the text after the last ORDER BY outside brackets, strings
// and comments, up to a LIMIT); empty when it has none.
QString OwnOrderTerms(const QString& sql) {
  int depth = 0;
  int orderAt = -1;
  int limitAt = -1;
  auto wordAt = [&](int i, QLatin1String word) {
    if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_'))) return false;
    const int end = i + int(word.size());
    return sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
           (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')));
  };
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      const int end = sql.indexOf(close, i + 1);
      if (end < 0) return {};
      i = end;
    } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
      const int end = sql.indexOf(QLatin1Char('\n'), i);
      if (end < 0) break;
      i = end;
    } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
      const int end = sql.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) break;
      i = end + 1;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (depth == 0 && wordAt(i, QLatin1String("ORDER"))) {
      static const QRegularExpression by(QStringLiteral("^ORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
      if (by.match(sql.mid(i, 40)).hasMatch()) {
        orderAt = i;
        limitAt = -1;
      }
    } else if (depth == 0 && orderAt >= 0 && wordAt(i, QLatin1String("LIMIT"))) {
      limitAt = i;
    }
  }
  if (orderAt < 0) return {};
  QString terms = sql.mid(orderAt, limitAt < 0 ? -1 : limitAt - orderAt);
  terms.remove(QRegularExpression(QStringLiteral("^ORDER\\s+BY\\s*"), QRegularExpression::CaseInsensitiveOption));
  return terms.trimmed();
}

}  // namespace

SqlGridModel::SqlGridModel(QObject* parent) : GridDataModel(parent) {}

SqlGridModel::~SqlGridModel() { DropTable(); }

QSqlDatabase SqlGridModel::Database() const { return QSqlDatabase::database(connectionName_, false); }

bool SqlGridModel::SetQuery(const QString& sql, const QVariantList& values, const QString& connectionName) {
  DropTable();
  sql_ = TrimStatement(sql);
  values_ = values;
  connectionName_ = connectionName;
  keyOrderKnown_ = false;
  return Requery();
}

bool SqlGridModel::Requery() { return Reload(true); }

bool SqlGridModel::Reload(bool runAgain) {
  beginResetModel();
  cells_.clear();
  rows_ = 0;
  atEnd_ = true;
  countCache_ = -1;
  sumCache_.clear();
  lastError_.clear();
  if (runAgain) DropTable();
  bool ok = !sql_.isEmpty();
  if (ok && aggregateOnce_ && (!table_.isEmpty() || MakeTable())) {
    // The summary's rows are in the table: every chunk reads it.
    ok = ReadFields();
  } else if (ok) {
    // An order names its columns by position and the key order needs the key's column, so both
    // need the columns before the first chunk; otherwise the first chunk's own statement gives
    // them, saving a statement on every open.
    fieldsFromChunk_ = sortKeys_.isEmpty() && keyField_.isEmpty();
    if (fieldsFromChunk_) {
      atEnd_ = false;
    } else {
      ok = ReadFields();
      if (ok && sortKeys_.isEmpty() && !keyOrderKnown_) {
        keyOrder_ = ReadsInKeyOrder();
        keyOrderKnown_ = true;
      }
    }
  }
  ok = ok && ReadChunk(ChunkSize);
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

QVariantList SqlGridModel::SourceValues() const { return table_.isEmpty() ? values_ : QVariantList(); }

QSqlQuery SqlGridModel::RunStatement(const QString& text, const QVariantList& extra) {
  QSqlQuery query(Database());
  query.setForwardOnly(true);
  bool ok = query.prepare(text);
  if (ok) {
    for (const QVariant& value : SourceValues()) query.addBindValue(value);
    for (const QVariant& value : extra) query.addBindValue(value);
    ok = query.exec();
  }
  return query;
}

QString SqlGridModel::Source() const {
  return table_.isEmpty() ? QLatin1Char('(') + sql_ + QLatin1Char(')') : QStringLiteral("temp.") + Quoted(table_);
}

bool SqlGridModel::ReadFields() {
  if (!Database().isOpen()) {
    lastError_ = QStringLiteral("数据库未连接");
    return false;
  }
  // The columns of the statement, without reading a record: the order needs their number.
  QSqlQuery query = RunStatement(QStringLiteral("SELECT * FROM ") + Source() + QStringLiteral(" LIMIT 0"));
  if (!query.isActive()) {
    lastError_ = query.lastError().text();
    return false;
  }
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

bool SqlGridModel::MakeTable() {
  QSqlDatabase db = Database();
  sqlite3* handle = HandleOf(db);
  // Inside a transaction the table would go with a rollback: the statement is read directly then.
  if (!handle || !sqlite3_get_autocommit(handle)) return false;
  // The table's columns compare as the statement's do: a column taken from a table keeps its
  // collation (texts ignoring case), and no column converts what it stores.
  sqlite3_stmt* probe = nullptr;
  const QByteArray select = (QStringLiteral("SELECT * FROM (") + sql_ + QLatin1Char(')')).toUtf8();
  if (sqlite3_prepare_v2(handle, select.constData(), int(select.size()), &probe, nullptr) != SQLITE_OK) {
    sqlite3_finalize(probe);
    return false;
  }
  QStringList columns;
  for (int c = 0, n = sqlite3_column_count(probe); c < n; ++c) {
    QString column = Quoted(QString::fromUtf8(sqlite3_column_name(probe, c)));
    const char* table = sqlite3_column_table_name(probe, c);
    const char* origin = sqlite3_column_origin_name(probe, c);
    const char* collation = nullptr;
    if (table && origin)
      sqlite3_table_column_metadata(handle, sqlite3_column_database_name(probe, c), table, origin, nullptr, &collation,
                                    nullptr, nullptr, nullptr);
    if (collation && qstrcmp(collation, "BINARY") != 0) column += QStringLiteral(" COLLATE ") + QLatin1String(collation);
    columns.append(column);
  }
  sqlite3_finalize(probe);
  if (columns.isEmpty()) return false;
  table_ = QStringLiteral("GridRows%1").arg(++tableCounter);
  QSqlQuery create(db);
  QSqlQuery fill(db);
  const bool ok =
      create.exec(QStringLiteral("CREATE TEMP TABLE ") + Quoted(table_) + QLatin1Char('(') + columns.join(QLatin1String(", ")) +
                  QLatin1Char(')')) &&
      fill.prepare(QStringLiteral("INSERT INTO temp.") + Quoted(table_) + QStringLiteral(" SELECT * FROM (") + sql_ +
                   QLatin1Char(')')) &&
      [&] {
        for (const QVariant& value : values_) fill.addBindValue(value);
        return fill.exec();
      }();
  if (!ok) {
    DropTable();
    return false;
  }
  return true;
}

void SqlGridModel::DropTable() {
  if (table_.isEmpty()) return;
  QSqlDatabase db = Database();
  if (db.isOpen()) QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + Quoted(table_));
  table_.clear();
}

bool SqlGridModel::ReadsInKeyOrder() {
  const int key = FieldIndex(keyField_);
  if (key < 0 || key >= StoredFieldCount()) return false;
  // An order of the statement's own must be the key's, ascending (the plans below do not show a
  // scan's direction).
  const QString own = OwnOrderTerms(sql_);
  if (!own.isEmpty()) {
    const QRegularExpression byKey(QStringLiteral("^(?:\\w+\\.)?(?:%1|\"%1\"|\\[%1\\])(?:\\s+ASC)?$")
                                       .arg(QRegularExpression::escape(keyField_)),
                                   QRegularExpression::CaseInsensitiveOption);
    if (!byKey.match(own).hasMatch()) return false;
  }
  // The list is read in key order only where the database would read it so anyway: the plan with
  // the key's order is the plan without it, apart from ordering records that share a key.
  const QStringList plain = PlanOf(Database(), QStringLiteral("SELECT * FROM ") + Source(), SourceValues());
  keyOrder_ = true;
  QStringList keyed = PlanOf(Database(), QStringLiteral("SELECT * FROM ") + Source() + OrderBy(), SourceValues());
  keyOrder_ = false;
  keyed.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("USE TEMP B-TREE FOR ")) && line.endsWith(QLatin1String(" OF ORDER BY"));
  });
  return keyed == plain;
}

void SqlGridModel::Close() {
  beginResetModel();
  DropTable();
  cells_.clear();
  cells_.shrink_to_fit();
  rows_ = 0;
  atEnd_ = true;
  countCache_ = -1;
  sumCache_.clear();
  endResetModel();
}

QString SqlGridModel::QuotedField(int column) const { return Quoted(FieldName(column)); }

QList<GridSortKey> SqlGridModel::OrderColumns() const {
  QList<GridSortKey> keys = sortKeys_;
  if (keys.isEmpty() && keyOrder_) keys.append({FieldIndex(keyField_), Qt::AscendingOrder});
  // Records equal in the keys are ordered by the other columns, so that every chunk's statement
  // sees one order (the plan, and with it the order of ties, may change with the LIMIT).
  if (!keys.isEmpty()) {
    QSet<int> keyed;
    for (const GridSortKey& key : keys) keyed.insert(key.column);
    for (int column = 0; column < StoredFieldCount(); ++column)
      if (!keyed.contains(column)) keys.append({column, Qt::AscendingOrder});
  }
  return keys;
}

QString SqlGridModel::OrderBy() const {
  // The order refers to result columns by position (names of joined tables may repeat).
  QStringList terms;
  for (const GridSortKey& key : OrderColumns())
    terms.append(QString::number(key.column + 1) +
                 (key.order == Qt::DescendingOrder ? QLatin1String(" DESC") : QLatin1String("")));
  return terms.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
}

std::vector<int> SqlGridModel::TailTies() const {
  std::vector<int> ties;
  const QList<GridSortKey> order = OrderColumns();
  if (order.isEmpty() || rows_ == 0) return ties;
  // Values equal as the grid compares them (case ignored) may be equal for the database too; a
  // record kept here that the continuation does not bring again does no harm.
  const int last = rows_ - 1;
  for (int r = last; r >= 0; --r) {
    bool equal = true;
    for (const GridSortKey& key : order)
      if (CompareGridValues(StoredValue(r, key.column), StoredValue(last, key.column)) != 0) {
        equal = false;
        break;
      }
    if (!equal) break;
    ties.push_back(r);
  }
  return ties;
}

std::vector<SqlGridModel::Step> SqlGridModel::Continuation(qint64 limit) const {
  const QString select = QStringLiteral("SELECT * FROM ") + Source();
  const QString limitText = limit < 0 ? QString() : QStringLiteral(" LIMIT %1").arg(limit);
  const QList<GridSortKey> order = OrderColumns();
  if (order.isEmpty()) {
    // The aggregate's table numbers its rows in the order they came; a statement in the
    // database's own order is resumed by position.
    if (!table_.isEmpty())
      return {{select + QStringLiteral(" WHERE rowid > ? ORDER BY rowid") + limitText, {rows_}}};
    QString text = select;
    if (limit >= 0 || rows_ > 0) text += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(rows_);
    return {{text, {}}};
  }
  const QString orderBy = OrderBy();
  if (rows_ == 0) return {{select + orderBy + limitText, {}}};

  // After the last record: the records whose order values come after its values, or equal them
  // (the ties: the continuation skips those already loaded). Written flat, one alternative per
  // column (equal up to it, after it there), since nesting would outgrow SQLite's parser. The
  // first column is also a plain range, so an index on it is used; empty values come first in an
  // ascending order and last in a descending one, and are read by a second statement where they
  // follow.
  const int last = rows_ - 1;
  struct Term {
    QString equal, after;  // after is empty when nothing can come after the value
    QVariant value;
    bool empty = false;
  };
  std::vector<Term> terms;
  for (const GridSortKey& key : order) {
    Term term;
    const QString column = QuotedField(key.column);
    term.value = StoredValue(last, key.column);
    term.empty = term.value.isNull() || !term.value.isValid();
    const bool descending = key.order == Qt::DescendingOrder;
    term.equal = column + (term.empty ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
    if (term.empty)
      term.after = descending ? QString() : column + QStringLiteral(" IS NOT NULL");
    else
      term.after = descending ? QStringLiteral("(") + column + QStringLiteral(" < ? OR ") + column + QStringLiteral(" IS NULL)")
                              : column + QStringLiteral(" > ?");
    terms.push_back(term);
  }
  // The records from column i on at or after the last record's values there.
  const auto from = [&](size_t i, QVariantList& binds) {
    QStringList alternatives;
    for (size_t j = i; j <= terms.size(); ++j) {
      if (j < terms.size() && terms[j].after.isEmpty()) continue;
      QStringList parts;
      for (size_t k = i; k < j; ++k) {
        parts.append(terms[k].equal);
        if (!terms[k].empty) binds << terms[k].value;
      }
      if (j < terms.size()) {
        parts.append(terms[j].after);
        if (!terms[j].empty) binds << terms[j].value;
      }
      alternatives.append(parts.isEmpty() ? QStringLiteral("1") : QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')'));
    }
    return QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
  };
  const QString first = QuotedField(order[0].column);
  const Term& head = terms.front();
  const bool descending = order[0].order == Qt::DescendingOrder;
  std::vector<Step> steps;
  QVariantList binds;
  if (head.empty) {
    const QString rest = from(1, binds);
    steps.push_back({select + QStringLiteral(" WHERE ") + first + QStringLiteral(" IS NULL AND ") + rest + orderBy + limitText,
                     binds});
    if (!descending)
      steps.push_back({select + QStringLiteral(" WHERE ") + first + QStringLiteral(" IS NOT NULL") + orderBy + limitText, {}});
  } else {
    binds << head.value;
    const QString rest = from(0, binds);
    steps.push_back({select + QStringLiteral(" WHERE ") + first + (descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?")) +
                         QStringLiteral(" AND ") + rest + orderBy + limitText,
                     binds});
    if (descending)
      steps.push_back({select + QStringLiteral(" WHERE ") + first + QStringLiteral(" IS NULL") + orderBy + limitText, {}});
  }
  return steps;
}

bool SqlGridModel::ReadOn(int maxRows, const std::function<bool(QSqlQuery&)>& take, bool* more) {
  *more = false;
  if (!Database().isOpen()) {
    lastError_ = QStringLiteral("数据库未连接");
    return false;
  }
  // Each statement is ended before control returns: an open read statement holds SQLite's read
  // lock, and another program could then not commit until the list closed.
  std::vector<int> ties = TailTies();
  const int width = StoredFieldCount();
  const qint64 limit = maxRows < 0 ? -1 : qint64(maxRows) + qint64(ties.size()) + 1;
  int taken = 0;
  bool stopped = false;
  for (const Step& step : Continuation(limit)) {
    QSqlQuery query = RunStatement(step.text, step.values);
    if (!query.isActive()) {
      lastError_ = query.lastError().text();
      return false;
    }
    if (fieldsFromChunk_) {
      TakeFields(query);
      fieldsFromChunk_ = false;
    }
    while (!stopped && query.next()) {
      if (!ties.empty()) {
        // A loaded record coming again: skip it once.
        const auto again = std::find_if(ties.begin(), ties.end(), [&](int row) {
          for (int c = 0; c < width; ++c)
            if (!SameValue(query.value(c), StoredValue(row, c))) return false;
          return true;
        });
        if (again != ties.end()) {
          ties.erase(again);
          continue;
        }
      }
      if (maxRows >= 0 && taken == maxRows) {
        *more = true;
        stopped = true;
        break;
      }
      ++taken;
      if (!take(query)) stopped = true;
    }
    if (query.lastError().isValid()) {
      lastError_ = QStringLiteral("读取数据时出错");
      return true;
    }
    if (stopped) break;
  }
  return true;
}

bool SqlGridModel::ReadChunk(int maxRows) {
  if (maxRows >= 0) {
    // Room for the chunk at once, still growing geometrically over many chunks.
    const size_t needed = cells_.size() + static_cast<size_t>(maxRows) * StoredFieldCount();
    if (needed > cells_.capacity()) cells_.reserve(std::max(needed, cells_.capacity() * 2));
  }
  // Values go straight behind the loaded ones; views learn of them (rows_) only afterwards.
  pending_ = 0;
  bool more = false;
  const bool ok = ReadOn(maxRows, [this](QSqlQuery& query) {
    const int columns = StoredFieldCount();
    for (int c = 0; c < columns; ++c) cells_.push_back(query.value(c));
    ++pending_;
    return true;
  }, &more);
  atEnd_ = !ok || !more;
  return ok;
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
  FetchRows(-1);
}

void SqlGridModel::EnsureFetched(int row) {
  if (row >= rows_ && !atEnd_) FetchRows(row - rows_ + ChunkSize);
}

QVariant SqlGridModel::StoredValue(int row, int column) const {
  return cells_[static_cast<size_t>(row) * StoredFieldCount() + column];
}

bool SqlGridModel::VisitRecords(const RecordVisitor& visit) {
  const int width = StoredFieldCount();
  for (int r = 0; r < rows_; ++r)
    if (!visit(r, width ? &cells_[static_cast<size_t>(r) * width] : nullptr)) return true;
  if (atEnd_) return lastError_.isEmpty();
  // The rest in one statement. While the model stays small the records read are kept, as
  // scrolling would load them; past that each is handed on and dropped.
  std::vector<QVariant> values(static_cast<size_t>(width));
  int row = rows_;
  int kept = 0;
  bool keeping = true;
  bool stopped = false;
  bool more = false;
  const bool ok = ReadOn(-1, [&](QSqlQuery& query) {
    keeping = keeping && (qint64(rows_) + kept + 1) * width <= KeptCellsWhileVisiting;
    const QVariant* record = values.data();
    if (keeping) {
      for (int c = 0; c < width; ++c) cells_.push_back(query.value(c));
      record = &cells_[static_cast<size_t>(rows_ + kept) * width];
      ++kept;
    } else {
      for (int c = 0; c < width; ++c) values[static_cast<size_t>(c)] = query.value(c);
    }
    stopped = !visit(row++, record);
    return !stopped;
  }, &more);
  if (kept > 0) {
    beginInsertRows(QModelIndex(), rows_, rows_ + kept - 1);
    rows_ += kept;
    endInsertRows();
  }
  if (ok && keeping && !stopped && lastError_.isEmpty()) atEnd_ = true;
  return ok && lastError_.isEmpty();
}

void SqlGridModel::SetSortKeys(const QList<GridSortKey>& keys) {
  const QList<GridSortKey> stored = StoredKeys(keys);
  if (stored == sortKeys_) return;
  sortKeys_ = stored;
  // A new order of the same records: the aggregate's table stays.
  if (!sql_.isEmpty()) Reload(false);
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
    text += QStringLiteral(" FROM ") + Source();
    QSqlQuery q = RunStatement(text);
    if (q.isActive() && q.next()) {
      countCache_ = q.value(0).toInt();
      for (int i = 0; i < missing.size(); ++i) sumCache_.insert(missing[i], q.value(i + 1).toDouble());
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
  const QString text = QStringLiteral("SELECT ") + terms.join(QLatin1String(", ")) + QStringLiteral(", COUNT(*) FROM ") +
                       Source() + QStringLiteral(" GROUP BY ") + positions.join(QLatin1String(", ")) +
                       QStringLiteral(" ORDER BY ") + order.join(QLatin1String(", "));
  QSqlQuery q = RunStatement(text);
  if (!q.isActive()) return GridDataModel::GroupCounts(columns);
  QList<GridGroupCount> groups;
  while (q.next()) {
    GridGroupCount group;
    for (int i = 0; i < columns.size(); ++i) group.values.append(q.value(i));
    group.count = q.value(columns.size()).toInt();
    groups.append(group);
  }
  return groups;
}
