#include "core/controls/SqlGridModel.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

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

// The models whose count and sums are being read in the background (GUI thread only).
QSet<SqlGridModel*>& RunningFigures() {
  static QSet<SqlGridModel*> models;
  return models;
}

// The statement's own ORDER BY (the last one outside brackets, strings and comments): where it
// starts, its terms up to a LIMIT, and whether a LIMIT follows. No terms when it has none.
struct OwnOrder {
  int at = -1;
  QString terms;
  bool limited = false;
};

// Visits the statement's characters outside strings, quoted names and comments, with the depth of
// brackets they are at; `visit` returns false to stop. False when a string or name is left open.
bool ScanOutside(const QString& sql, const std::function<bool(int at, int depth)>& visit) {
  int depth = 0;
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      const int end = sql.indexOf(close, i + 1);
      if (end < 0) return false;
      i = end;
    } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
      const int end = sql.indexOf(QLatin1Char('\n'), i);
      if (end < 0) break;
      i = end;
    } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
      const int end = sql.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) break;
      i = end + 1;
    } else {
      if (c == QLatin1Char('(')) ++depth;
      if (!visit(i, c == QLatin1Char('(') ? depth - 1 : depth)) return true;
      if (c == QLatin1Char(')')) --depth;
    }
  }
  return true;
}

// Whether the word (a keyword) starts at i.
bool WordAt(const QString& sql, int i, QLatin1String word) {
  if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_'))) return false;
  const int end = i + int(word.size());
  return sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
         (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')));
}

OwnOrder OwnOrderOf(const QString& sql) {
  int orderAt = -1;
  int limitAt = -1;
  const bool closed = ScanOutside(sql, [&](int i, int depth) {
    if (depth == 0 && WordAt(sql, i, QLatin1String("ORDER"))) {
      static const QRegularExpression by(QStringLiteral("^ORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
      if (by.match(sql.mid(i, 40)).hasMatch()) {
        orderAt = i;
        limitAt = -1;
      }
    } else if (depth == 0 && orderAt >= 0 && WordAt(sql, i, QLatin1String("LIMIT"))) {
      limitAt = i;
    }
    return true;
  });
  if (!closed || orderAt < 0) return {};
  QString terms = sql.mid(orderAt, limitAt < 0 ? -1 : limitAt - orderAt);
  terms.remove(QRegularExpression(QStringLiteral("^ORDER\\s+BY\\s*"), QRegularExpression::CaseInsensitiveOption));
  return {orderAt, terms.trimmed(), limitAt >= 0};
}

// The parts of `text` between commas outside brackets, strings and comments, trimmed.
QStringList SplitAtCommas(const QString& text) {
  QStringList parts;
  int from = 0;
  ScanOutside(text, [&](int i, int depth) {
    if (depth == 0 && text[i] == QLatin1Char(',')) {
      parts.append(text.mid(from, i - from).trimmed());
      from = i + 1;
    }
    return true;
  });
  parts.append(text.mid(from).trimmed());
  return parts;
}

// The statement's own order as positions of its result columns, where that is plainly the same
// order: one SELECT (no compound, no WITH, no "*" in its list), each term a qualified column
// ("A.BalanceDate", ASC or DESC) that its select list holds as such (under a name of its own or
// none) exactly once, and the last term the key field, so that the order is the records' own.
// Empty otherwise. `items`: the select list's length.
QList<GridSortKey> OwnOrderColumns(const QString& sql, const OwnOrder& own, const QString& keyField, int* items) {
  *items = 0;
  if (keyField.isEmpty() || own.terms.isEmpty() || own.limited) return {};
  static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+(?:(?:DISTINCT|ALL)\\s+)?"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch start = head.match(sql);
  if (!start.hasMatch()) return {};
  int fromAt = -1;
  bool compound = false;
  ScanOutside(sql, [&](int i, int depth) {
    if (depth != 0) return true;
    if (fromAt < 0 && WordAt(sql, i, QLatin1String("FROM"))) fromAt = i;
    for (const char* word : {"UNION", "INTERSECT", "EXCEPT"})
      if (WordAt(sql, i, QLatin1String(word))) compound = true;
    return true;
  });
  if (compound || fromAt < start.capturedEnd()) return {};
  const QStringList list = SplitAtCommas(sql.mid(start.capturedEnd(), fromAt - start.capturedEnd()));
  for (const QString& item : list)
    if (item == QLatin1String("*") || item.endsWith(QLatin1String(".*"))) return {};
  static const QRegularExpression termForm(QStringLiteral("^(\\w+\\.(\\w+))(?:\\s+(ASC|DESC))?$"), QRegularExpression::CaseInsensitiveOption);
  const QStringList terms = SplitAtCommas(own.terms);
  QList<GridSortKey> columns;
  for (int t = 0; t < terms.size(); ++t) {
    const QRegularExpressionMatch term = termForm.match(terms[t]);
    if (!term.hasMatch()) return {};
    if (t == terms.size() - 1 && term.captured(2).compare(keyField, Qt::CaseInsensitive) != 0) return {};
    const QRegularExpression itemForm(QStringLiteral("^%1(?:\\s+(?:AS\\s+)?\\w+)?$").arg(QRegularExpression::escape(term.captured(1))),
                                      QRegularExpression::CaseInsensitiveOption);
    int found = -1;
    for (int i = 0; i < list.size(); ++i) {
      if (!itemForm.match(list[i]).hasMatch()) continue;
      if (found >= 0) return {};
      found = i;
    }
    if (found < 0) return {};
    const bool descending = term.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    columns.append({found, descending ? Qt::DescendingOrder : Qt::AscendingOrder});
  }
  *items = int(list.size());
  return columns;
}

// Whether ORDER BY terms are the key field alone, ascending ("A.DetailID").
bool OrdersByKeyAlone(const QString& terms, const QString& keyField) {
  if (keyField.isEmpty()) return false;
  const QRegularExpression byKey(QStringLiteral("^(?:\\w+\\.)?(?:%1|\"%1\"|\\[%1\\])(?:\\s+ASC)?$")
                                     .arg(QRegularExpression::escape(keyField)),
                                 QRegularExpression::CaseInsensitiveOption);
  return byKey.match(terms).hasMatch();
}

}  // namespace

// ---- Records ----

void SqlGridModel::Cells::Reset(int width) {
  width_ = width;
  rows_ = 0;
  blocks_.clear();
}

void SqlGridModel::Cells::Truncate(int rows) {
  if (rows >= rows_) return;
  rows_ = std::max(rows, 0);
  const size_t blocks = (static_cast<size_t>(rows_) + BlockRows - 1) / BlockRows;
  blocks_.resize(blocks);
  if (!blocks_.empty()) blocks_.back().resize(static_cast<size_t>(rows_ - (int(blocks) - 1) * BlockRows) * width_);
}

QVariant* SqlGridModel::Cells::Append() {
  const int inBlock = rows_ % BlockRows;
  ++rows_;
  if (width_ == 0) return nullptr;
  if (inBlock == 0) blocks_.emplace_back().reserve(static_cast<size_t>(BlockRows) * width_);
  std::vector<QVariant>& block = blocks_.back();
  // Within the block's reserved room: nothing before it moves.
  block.resize(block.size() + static_cast<size_t>(width_));
  return block.data() + block.size() - width_;
}

const QVariant* SqlGridModel::Cells::Row(int row) const {
  if (width_ == 0) return nullptr;
  return blocks_[static_cast<size_t>(row / BlockRows)].data() + static_cast<size_t>(row % BlockRows) * width_;
}

SqlGridModel::SqlGridModel(QObject* parent) : GridDataModel(parent) {}

SqlGridModel::~SqlGridModel() {
  StopFigures();
  DropTable();
}

QSqlDatabase SqlGridModel::Database() const { return QSqlDatabase::database(connectionName_, false); }

bool SqlGridModel::SetQuery(const QString& sql, const QVariantList& values, const QString& connectionName) {
  DropTable();
  sql_ = TrimStatement(sql);
  // A statement that orders by its key is read in steps of the key whatever plan the database
  // chooses. The steps order by the key themselves: without the statement's own ORDER BY their
  // range of keys reaches the key's table (a subquery with an order of its own would be read
  // apart, and every step would sort the rest of the list).
  const OwnOrder own = OwnOrderOf(sql_);
  ordersByKey_ = !own.limited && OrdersByKeyAlone(own.terms, keyField_);
  // A statement ordered by columns of its own ending in its key is read on from the last record's
  // values in them, as an order the grid gives is (by position, it would read past every record
  // before the chunk).
  ownOrder_.clear();
  if (!ordersByKey_ && !aggregateOnce_) ownOrder_ = OwnOrderColumns(sql_, own, keyField_, &ownOrderItems_);
  source_ = ordersByKey_ || !ownOrder_.isEmpty() ? sql_.left(own.at).trimmed() : sql_;
  values_ = values;
  connectionName_ = connectionName;
  keyOrderKnown_ = false;
  return Requery();
}

bool SqlGridModel::Requery() { return Reload(true); }

bool SqlGridModel::Reload(bool runAgain) {
  beginResetModel();
  StopFigures();
  ++listing_;
  figuresFailed_ = false;
  cells_.Reset(StoredFieldCount());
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
      if (ok && !ownOrder_.isEmpty() && StoredFieldCount() != ownOrderItems_) {
        // The select list was not read right: the statement keeps its own order, read by position.
        ownOrder_.clear();
        source_ = sql_;
      }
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
    SetStoredFields({});
    cells_.Reset(0);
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
  return table_.isEmpty() ? QLatin1Char('(') + source_ + QLatin1Char(')') : QStringLiteral("temp.") + Quoted(table_);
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
  cells_.Reset(StoredFieldCount());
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
  if (ordersByKey_) return true;
  // Any other order of the statement's own stays its order.
  if (!OwnOrderOf(sql_).terms.isEmpty()) return false;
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
  StopFigures();
  ++listing_;
  DropTable();
  cells_.Reset(StoredFieldCount());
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
  if (keys.isEmpty()) keys = ownOrder_;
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
  if (sortKeys_.isEmpty() && keyOrder_) {
    // In the key's order a chunk reads the last key's records again (whichever of them are
    // loaded): those loaded with that key.
    const int key = FieldIndex(keyField_);
    for (int r = last; r >= 0 && CompareGridValues(StoredValue(r, key), StoredValue(last, key)) == 0; --r) ties.push_back(r);
    return ties;
  }
  if (sortKeys_.isEmpty() && !ownOrder_.isEmpty()) {
    // In the statement's own order likewise: those loaded with the last one's values in it.
    const auto same = [&](int r) {
      for (const GridSortKey& key : ownOrder_)
        if (CompareGridValues(StoredValue(r, key.column), StoredValue(last, key.column)) != 0) return false;
      return true;
    };
    for (int r = last; r >= 0 && same(r); --r) ties.push_back(r);
    return ties;
  }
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
  if (sortKeys_.isEmpty() && keyOrder_) {
    // In the key's order the key's range is all a chunk needs: the records of the last key (those
    // loaded are skipped: TailTies), then those after it.
    const int key = FieldIndex(keyField_);
    const QVariant last = StoredValue(rows_ - 1, key);
    if (!last.isNull() && last.isValid()) {
      const QString column = QuotedField(key);
      return {{select + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?") + orderBy + limitText, {last}},
              {select + QStringLiteral(" WHERE ") + column + QStringLiteral(" > ?") + orderBy + limitText, {last}}};
    }
  }

  // Each order column's conditions at the last record's value: equal to it, or after it; empty
  // values come first in an ascending order and last in a descending one.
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

  if (sortKeys_.isEmpty() && !ownOrder_.isEmpty()) {
    // The statement's own order, ending in the key: the records of the last one's values in its
    // columns (those loaded are skipped: TailTies), then, from its last column to its first, those
    // after the value there with the columns before it equal, each statement a range of an index
    // on those columns (ties of the key follow in the other columns' order).
    const size_t own = static_cast<size_t>(ownOrder_.size());
    // A value in the last column reads its records and those after it in one statement.
    const Term& lastTerm = terms[own - 1];
    const QString lastColumn = QuotedField(ownOrder_.constLast().column);
    const QString atOrAfter = lastTerm.empty ? QString()
                              : ownOrder_.constLast().order == Qt::DescendingOrder
                                  ? QStringLiteral("(") + lastColumn + QStringLiteral(" <= ? OR ") + lastColumn + QStringLiteral(" IS NULL)")
                                  : lastColumn + QStringLiteral(" >= ?");
    std::vector<Step> steps;
    for (size_t j = atOrAfter.isEmpty() ? own + 1 : own; j-- > 0;) {
      if (j < own && terms[j].after.isEmpty()) continue;
      QStringList parts;
      QVariantList binds;
      for (size_t k = 0; k < std::min(j, own); ++k) {
        parts.append(terms[k].equal);
        if (!terms[k].empty) binds << terms[k].value;
      }
      if (j < own) {
        parts.append(j == own - 1 && !atOrAfter.isEmpty() ? atOrAfter : terms[j].after);
        if (!terms[j].empty) binds << terms[j].value;
      }
      steps.push_back({select + QStringLiteral(" WHERE ") + parts.join(QLatin1String(" AND ")) + orderBy + limitText, binds});
    }
    return steps;
  }

  // After the last record: the records whose order values come after its values, or equal them
  // (the ties: the continuation skips those already loaded). Written flat, one alternative per
  // column (equal up to it, after it there), since nesting would outgrow SQLite's parser. The
  // first column is also a plain range, so an index on it is used; its empty values are read by a
  // second statement where they follow.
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
  // Values go straight behind the loaded ones; views learn of them (rows_) only afterwards.
  pending_ = 0;
  cells_.Truncate(rows_);
  bool more = false;
  const bool ok = ReadOn(maxRows, [this](QSqlQuery& query) {
    const int columns = StoredFieldCount();
    QVariant* row = cells_.Append();
    for (int c = 0; c < columns; ++c) row[c] = query.value(c);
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
  FetchRows(-1);
}

void SqlGridModel::EnsureFetched(int row) {
  if (row >= rows_ && !atEnd_) FetchRows(row - rows_ + ChunkSize);
}

QVariant SqlGridModel::StoredValue(int row, int column) const { return cells_.At(row, column); }

bool SqlGridModel::VisitRecords(const RecordVisitor& visit) {
  const int width = StoredFieldCount();
  for (int r = 0; r < rows_; ++r)
    if (!visit(r, cells_.Row(r))) return true;
  if (atEnd_) return lastError_.isEmpty();
  // The rest in one statement. While the model stays small the records read are kept, as
  // scrolling would load them; past that each is handed on and dropped.
  std::vector<QVariant> values(static_cast<size_t>(width));
  int row = rows_;
  int kept = 0;
  bool keeping = true;
  bool stopped = false;
  bool more = false;
  cells_.Truncate(rows_);
  const bool ok = ReadOn(-1, [&](QSqlQuery& query) {
    keeping = keeping && (qint64(rows_) + kept + 1) * width <= KeptCellsWhileVisiting;
    const QVariant* record = values.data();
    if (keeping) {
      QVariant* row = cells_.Append();
      for (int c = 0; c < width; ++c) row[c] = query.value(c);
      record = row;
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

// ---- Count and sums in the background ----

struct SqlGridFigureResult {
  bool ok = false;
  qint64 count = 0;
  std::vector<double> sums;
};

struct SqlGridFigureJob {
  quint64 listing = 0;
  QList<int> columns;
  std::atomic<bool> cancelled{false};
  std::mutex handleLock;
  sqlite3* handle = nullptr;  // while open, for an interrupt from the GUI thread
  std::thread thread;

  void Cancel() {
    cancelled = true;
    std::lock_guard<std::mutex> lock(handleLock);
    if (handle) sqlite3_interrupt(handle);
  }
};

namespace {

// What the background read needs, copied on the GUI thread.
struct FigureRequest {
  QByteArray file;
  QByteArray steps;    // the key and the summed columns in key order from a key on (keyed)
  QByteArray first;    // ... from the first record (keyed)
  QByteArray whole;    // the count and sums in one statement (not keyed)
  QVariantList values;
  int sums = 0;
  int busyMs = 0;
};

// Binds a value as Qt's SQLite driver binds it.
void BindFigureValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (value.isNull() || !value.isValid()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
      return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(stmt, index, value.toDouble());
      return;
    case QMetaType::QDateTime: {
      const QByteArray text = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
      sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QTime: {
      const QByteArray text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
      sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray text = value.toString().toUtf8();
      sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

// A key value read back, compared as the database compares keys of one column.
struct StepKey {
  int type = SQLITE_NULL;
  qint64 number = 0;
  double real = 0;
  QByteArray bytes;

  static StepKey Of(sqlite3_stmt* stmt, int column) {
    StepKey key;
    key.type = sqlite3_column_type(stmt, column);
    if (key.type == SQLITE_INTEGER) {
      key.number = sqlite3_column_int64(stmt, column);
    } else if (key.type == SQLITE_FLOAT) {
      key.real = sqlite3_column_double(stmt, column);
    } else if (key.type != SQLITE_NULL) {
      const void* data = key.type == SQLITE_BLOB ? sqlite3_column_blob(stmt, column) : sqlite3_column_text(stmt, column);
      key.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
    }
    return key;
  }
  bool operator==(const StepKey& other) const {
    if (type != other.type) return false;
    if (type == SQLITE_INTEGER) return number == other.number;
    if (type == SQLITE_FLOAT) return real == other.real;
    return bytes == other.bytes;
  }
  void Bind(sqlite3_stmt* stmt, int index) const {
    if (type == SQLITE_INTEGER)
      sqlite3_bind_int64(stmt, index, number);
    else if (type == SQLITE_FLOAT)
      sqlite3_bind_double(stmt, index, real);
    else if (type == SQLITE_TEXT)
      sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    else if (type == SQLITE_BLOB)
      sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(stmt, index);
  }
};

// Waits for another connection's lock in short sleeps, giving up once cancelled or after the
// program's busy timeout.
struct BusyWait {
  const std::atomic<bool>* cancelled;
  int limitMs;
};

int WaitWhileBusy(void* data, int attempt) {
  const auto* wait = static_cast<const BusyWait*>(data);
  if (*wait->cancelled || attempt * 5 >= wait->limitMs) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return 1;
}

std::function<void()>& FigureStepHook() {
  static std::function<void()> hook;
  return hook;
}

// Rows per step at first; steps then grow or shrink so that each reads for about StepMs.
constexpr int FirstStepRows = 2048;
constexpr int MaxStepRows = 1 << 17;
constexpr qint64 StepMs = 20;


// The count and sums in steps of the key: each step reads the next rows in key order and ends
// (and with it its read of the file) before the next begins, so a write of the program waits at
// most one step. The rows of the last key of a step are read again by the next one (a key may
// repeat in a join), and the values are added in the order one statement over the list reads
// them, so the figures are those of that statement.
bool ReadFigures(sqlite3* db, const FigureRequest& request, const std::atomic<bool>& cancelled,
                 SqlGridFigureResult& result) {
  result.sums.assign(static_cast<size_t>(request.sums), 0.0);
  const auto prepare = [db](const QByteArray& text) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return static_cast<sqlite3_stmt*>(nullptr);
    }
    return stmt;
  };
  const int values = int(request.values.size());
  if (request.steps.isEmpty()) {
    if (FigureStepHook()) FigureStepHook()();
    sqlite3_stmt* whole = prepare(request.whole);
    if (!whole) return false;
    for (int i = 0; i < values; ++i) BindFigureValue(whole, i + 1, request.values[i]);
    const bool ok = sqlite3_step(whole) == SQLITE_ROW;
    if (ok) {
      result.count = sqlite3_column_int64(whole, 0);
      for (int c = 0; c < request.sums; ++c) result.sums[size_t(c)] = sqlite3_column_double(whole, c + 1);
    }
    sqlite3_finalize(whole);
    return ok;
  }
  sqlite3_stmt* first = prepare(request.first);
  sqlite3_stmt* next = prepare(request.steps);
  const auto finish = [&](bool ok) {
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    return ok;
  };
  if (!first || !next) return finish(false);
  std::vector<double> group(static_cast<size_t>(request.sums), 0.0);  // the rows of the last key
  qint64 groupRows = 0;
  std::optional<StepKey> from;
  int limit = FirstStepRows;
  for (;;) {
    if (FigureStepHook()) FigureStepHook()();
    if (cancelled) return finish(false);
    sqlite3_stmt* stmt = from ? next : first;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (int i = 0; i < values; ++i) BindFigureValue(stmt, i + 1, request.values[i]);
    if (from) from->Bind(stmt, values + 1);
    sqlite3_bind_int64(stmt, values + (from ? 2 : 1), limit);
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    std::optional<StepKey> last;
    std::vector<double> sums = result.sums;
    qint64 count = result.count;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      ++rows;
      StepKey key = StepKey::Of(stmt, 0);
      if (!last || !(key == *last)) {
        // A new key: the rows of the one before are all read.
        for (size_t c = 0; c < sums.size(); ++c) sums[c] += group[c];
        count += groupRows;
        std::fill(group.begin(), group.end(), 0.0);
        groupRows = 0;
        last = std::move(key);
      }
      // Added as TOTAL() adds: empty values are left out.
      for (int c = 0; c < request.sums; ++c)
        if (sqlite3_column_type(stmt, c + 1) != SQLITE_NULL) group[size_t(c)] += sqlite3_column_double(stmt, c + 1);
      ++groupRows;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return finish(false);
    if (rows < limit) {
      // The end: the last key's rows are whole.
      for (size_t c = 0; c < sums.size(); ++c) sums[c] += group[c];
      result.sums = std::move(sums);
      result.count = count + groupRows;
      return finish(true);
    }
    // Empty keys come first and no step can start after one: read at once instead.
    if (!last || last->type == SQLITE_NULL) return finish(false);
    if (from && *last == *from) {
      // One key fills the whole step: a longer step takes it whole.
      if (limit >= MaxStepRows * 64) return finish(false);
      limit *= 2;
    } else {
      // The next step starts again at the last key; what came before it is added.
      result.sums = std::move(sums);
      result.count = count;
      from = std::move(last);
      const qint64 ms = timer.elapsed();
      if (ms < StepMs / 2 && limit < MaxStepRows) limit *= 2;
      else if (ms > StepMs * 2 && limit > 256) limit /= 2;
    }
    std::fill(group.begin(), group.end(), 0.0);
    groupRows = 0;
  }
}

}  // namespace

bool SqlGridModel::FiguresAtHand(const QList<int>& columns) {
  if (atEnd_ || figuresFailed_) return true;
  QList<int> wanted;
  bool missing = countCache_ < 0;
  for (int column : columns) {
    if (column < 0 || column >= StoredFieldCount() || wanted.contains(column)) continue;
    wanted.append(column);
    if (!sumCache_.contains(column)) missing = true;
  }
  if (!missing) return true;
  if (figures_) {
    bool covered = true;
    for (int column : wanted) covered = covered && figures_->columns.contains(column);
    if (covered) return false;
    StopFigures();
  }
  return !StartFigures(wanted);
}

bool SqlGridModel::StartFigures(const QList<int>& columns) {
  // The aggregate's table is the main connection's own; inside a transaction another connection
  // would not see what it wrote.
  if (!table_.isEmpty()) return false;
  sqlite3* handle = HandleOf(Database());
  if (!handle || !sqlite3_get_autocommit(handle)) return false;
  const char* file = sqlite3_db_filename(handle, "main");
  if (!file || !*file) return false;

  FigureRequest request;
  request.file = QByteArray(file);
  request.values = SourceValues();
  request.sums = int(columns.size());
  request.busyMs = BusyTimeoutMs();
  QStringList summed;
  for (int column : columns) summed.append(QuotedField(column));
  if (keyOrder_ && FieldIndex(keyField_) >= 0) {
    const QString key = QuotedField(FieldIndex(keyField_));
    const QString select = QStringLiteral("SELECT ") + QStringList(QStringList{key} + summed).join(QLatin1String(", ")) +
                           QStringLiteral(" FROM ") + Source();
    request.first = (select + QStringLiteral(" ORDER BY 1 LIMIT ?")).toUtf8();
    request.steps = (select + QStringLiteral(" WHERE ") + key + QStringLiteral(" >= ? ORDER BY 1 LIMIT ?")).toUtf8();
  } else {
    QString text = QStringLiteral("SELECT COUNT(*)");
    for (const QString& column : summed) text += QStringLiteral(", TOTAL(") + column + QLatin1Char(')');
    request.whole = (text + QStringLiteral(" FROM ") + Source()).toUtf8();
  }

  auto job = std::make_shared<SqlGridFigureJob>();
  job->listing = listing_;
  job->columns = columns;
  figures_ = job;
  RunningFigures().insert(this);
  job->thread = std::thread([this, job, request] {
    SqlGridFigureResult result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(request.file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      {
        std::lock_guard<std::mutex> lock(job->handleLock);
        job->handle = db;
      }
      BusyWait wait{&job->cancelled, request.busyMs};
      sqlite3_busy_handler(db, WaitWhileBusy, &wait);
      result.ok = !job->cancelled && ReadFigures(db, request, job->cancelled, result);
      std::lock_guard<std::mutex> lock(job->handleLock);
      job->handle = nullptr;
    }
    sqlite3_close(db);
    if (job->cancelled) return;
    QMetaObject::invokeMethod(this, [this, job, result] { TakeFigures(job, result); }, Qt::QueuedConnection);
  });
  return true;
}

void SqlGridModel::TakeFigures(const std::shared_ptr<SqlGridFigureJob>& job, const SqlGridFigureResult& result) {
  if (job != figures_) return;
  figures_->thread.join();
  figures_.reset();
  RunningFigures().remove(this);
  if (job->listing != listing_) return;
  if (!result.ok) {
    // Read at once when next asked.
    figuresFailed_ = true;
  } else {
    countCache_ = int(result.count);
    for (int i = 0; i < job->columns.size(); ++i) sumCache_.insert(job->columns[i], result.sums[size_t(i)]);
  }
  emit FiguresReady();
}

void SqlGridModel::StopFigures() {
  if (!figures_) return;
  // The thread notices at once (its statement is interrupted, a wait for a lock ends) and closes
  // its connection; what it posted is dropped with the job.
  std::shared_ptr<SqlGridFigureJob> job = std::move(figures_);
  job->Cancel();
  if (job->thread.joinable()) job->thread.join();
  RunningFigures().remove(this);
}

void SqlGridModel::SetFigureStepHook(std::function<void()> hook) { FigureStepHook() = std::move(hook); }

void SqlGridModel::StopAllFigures() {
  const QSet<SqlGridModel*> models = RunningFigures();
  for (SqlGridModel* model : models) model->StopFigures();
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
