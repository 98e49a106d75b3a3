/*
 * Keeps a row's values by column position beside stored_, the same columns in their written form
 * as last loaded or saved. ChangedAt compares the two, so Save and SaveColumns write only the
 * differences: an INSERT of the non-empty columns for a new row, or an UPDATE through
 * UpdateColumns for a stored one. stored_ moves only after a commit succeeds. MakeNew keeps the
 * values and drops stored_ and the key, so every non-empty column then counts as changed.
 */
#include "core/controls/EditRecord.h"

#include <QSqlQuery>

#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/GridDataModel.h"

namespace {

// NULL equals only NULL. Two numbers compare as doubles, so the integer 5 and the real 5.0 match.
// A number never equals a text, not even "5". Anything else compares as exact text.
bool SameDbValue(const QVariant& a, const QVariant& b) {
  const bool aNull = a.isNull();
  const bool bNull = b.isNull();
  if (aNull || bNull) return aNull == bNull;
  if (IsNumberValue(a) && IsNumberValue(b)) return a.toDouble() == b.toDouble();
  if (IsNumberValue(a) != IsNumberValue(b)) return false;
  return a.toString() == b.toString();
}

QString Joined(const QStringList& parts) { return parts.join(QLatin1Char(',')); }

}  // namespace

// Every value starts invalid and the key starts at 0, so the record is a new row.
EditRecord::EditRecord(const EditTable& table) : table_(&table), values_(static_cast<int>(table.columns.size())) {}

// The key column is not in the columns list, so it gives -1 here, which is why SetValue refuses
// it.
int EditRecord::ColumnIndex(const QString& column) const {
  for (int i = 0; i < table_->columns.size(); ++i)
    if (table_->columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void EditRecord::Load(int key) {
  // The SELECT lists the columns in the table's order, so result column i fills values_[i].
  QSqlQuery query = ExecSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(Joined(table_->columns), table_->table, table_->keyColumn),
                            {key});
  if (!query.next()) throw VarloError(table_->missingMessage);
  key_ = key;
  stored_.resize(values_.size());
  for (int i = 0; i < values_.size(); ++i) {
    values_[i] = query.isNull(i) ? QVariant() : query.value(i);
    // stored_ holds the written form, so a loaded record that nobody touched reports no change.
    stored_[i] = DbValueAt(i);
  }
}

void EditRecord::LoadFirst() {
  const QVariant key =
      ScalarSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(table_->keyColumn, table_->table));
  // With no row, or a NULL key, the record stays as it was.
  if (key.isValid() && !key.isNull()) Load(key.toInt());
}

void EditRecord::MakeNew() {
  key_ = 0;
  stored_.clear();
}

QVariant EditRecord::Value(const QString& column) const {
  if (column.compare(table_->keyColumn, Qt::CaseInsensitive) == 0) return IsNew() ? QVariant() : QVariant(key_);
  const int at = ColumnIndex(column);
  return at < 0 ? QVariant() : values_[at];
}

bool EditRecord::SetValue(const QString& column, const QVariant& value) {
  const int at = ColumnIndex(column);
  if (at < 0) return false;
  values_[at] = value;
  return true;
}

QVariant EditRecord::DbValue(const QString& column) const {
  const int at = ColumnIndex(column);
  return at < 0 ? QVariant() : DbValueAt(at);
}

QVariant EditRecord::DbValueAt(int index) const {
  const QVariant& value = values_[index];
  // The checks run in order: NULL first, then dates turned into their stored text, then empty text
  // turned into NULL; only after that is a currency column rounded.
  if (!value.isValid() || value.isNull()) return QVariant();
  switch (value.typeId()) {
    case QMetaType::QDate: return DateToDb(value.toDate());
    case QMetaType::QDateTime: return DateTimeToDb(value.toDateTime());
    case QMetaType::QString:
      if (value.toString().isEmpty()) return QVariant();
      break;
    default: break;
  }
  if (table_->currencyColumns.contains(table_->columns[index], Qt::CaseInsensitive)) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value in a currency column that does not convert to a number is written as it is.
    if (ok) return RoundCurrency(number);
  }
  return value;
}

bool EditRecord::ChangedAt(int index) const {
  const QVariant written = DbValueAt(index);
  if (IsNew()) return !written.isNull();
  // For a stored row, stored_.value gives an invalid value past its end, which counts as NULL.
  return !SameDbValue(written, stored_.value(index));
}

QStringList EditRecord::ChangedColumns() const {
  QStringList changed;
  for (int i = 0; i < values_.size(); ++i)
    if (ChangedAt(i)) changed.append(table_->columns[i]);
  return changed;
}

bool EditRecord::IsChanged(const QString& column) const {
  const int at = ColumnIndex(column);
  return at >= 0 && ChangedAt(at);
}

bool EditRecord::Save() {
  if (!IsNew()) {
    // Every column is offered; UpdateColumns itself skips the unchanged ones.
    QVector<int> all(values_.size());
    for (int i = 0; i < all.size(); ++i) all[i] = i;
    return UpdateColumns(all);
  }
  QStringList names;
  QVariantList values;
  for (int i = 0; i < values_.size(); ++i) {
    if (!ChangedAt(i)) continue;
    names.append(table_->columns[i]);
    values.append(DbValueAt(i));
  }
  // A new row with no values still gets a key from DEFAULT VALUES.
  const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_->table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_->table, Joined(names), Placeholders(names.size()));
  // One write of its own, or a part of the caller's transaction.
  TransactionGuard guard;
  const QSqlQuery insert = ExecSql(sql, values);
  const int key = insert.lastInsertId().toInt();
  guard.CommitOrThrow();
  // The key and stored_ are set only after the commit succeeds; a failed commit throws and leaves
  // the record new.
  key_ = key;
  stored_.resize(values_.size());
  for (int i = 0; i < values_.size(); ++i) stored_[i] = DbValueAt(i);
  return true;
}

bool EditRecord::SaveColumns(const QStringList& columns) {
  if (IsNew()) return false;
  QVector<int> indexes;
  for (const QString& column : columns)
    if (const int at = ColumnIndex(column); at >= 0) indexes.append(at);
  return UpdateColumns(indexes);
}

bool EditRecord::UpdateColumns(const QVector<int>& indexes) {
  QStringList sets;
  QVariantList values;
  QVector<int> written;
  for (int i : indexes) {
    if (!ChangedAt(i)) continue;
    sets.append(table_->columns[i] + QStringLiteral(" = ?"));
    values.append(DbValueAt(i));
    written.append(i);
  }
  // Nothing changed, so no statement runs and false is returned.
  if (sets.isEmpty()) return false;
  // The key is bound last because its placeholder in the WHERE clause follows every SET
  // placeholder.
  values.append(key_);
  int changed = 0;
  {
    TransactionGuard guard;
    const QSqlQuery update =
        ExecSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table_->table, Joined(sets), table_->keyColumn), values);
    changed = update.numRowsAffected();
    guard.CommitOrThrow();
  }
  // A row deleted meanwhile is not reported as saved (the statement changed nothing).
  if (changed == 0) throw VarloError(table_->missingMessage);
  // Only the written columns count as stored; the other columns stay changed for a later Save.
  for (int i : written) stored_[i] = DbValueAt(i);
  return true;
}
