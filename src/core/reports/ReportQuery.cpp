#include "core/reports/ReportQuery.h"


#include "core/base/CommandGuard.h"
#include "core/base/DirectQuery.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"

ReportQuery& ReportQuery::Add(const QString& fragment) {
  sql_ += fragment;
  return *this;
}

ReportQuery& ReportQuery::Add(const QString& fragment, const QVariantList& values) {
  sql_ += fragment;
  values_ += values;
  return *this;
}

ReportQuery& ReportQuery::AddPeriod(const QString& column, const QDate& from, const QDate& to) {
  PeriodFilter(column, from, to).AppendPositional(sql_, values_);
  return *this;
}

ReportQuery& ReportQuery::AddContains(const QString& column, const QString& text) {
  if (!IsPlainColumnName(column)) throw VarloError(QStringLiteral("Not a column name: %1").arg(column));
  const QString word = text.trimmed();
  if (word.isEmpty()) return *this;
  sql_ += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?") + QLatin1String(LikeEscape);
  values_.append(LikeContainsPattern(word));
  return *this;
}

void ReportRecords::append(const QVariantList& record) {
  if (rows_ == 0 && width_ == 0) width_ = static_cast<int>(record.size());
  QVariant* row = AppendEmpty();
  const int n = qMin(width_, static_cast<int>(record.size()));
  for (int i = 0; i < n; ++i) row[i] = record[i];
}

QVariant* ReportRecords::AppendEmpty() {
  if (rows_ % BlockRows == 0) {
    blocks_.emplace_back();
    blocks_.back().reserve(static_cast<size_t>(BlockRows) * static_cast<size_t>(width_));
  }
  std::vector<QVariant>& block = blocks_.back();
  block.resize(block.size() + static_cast<size_t>(width_));  // within the block's room: nothing moves
  return Row(rows_++);
}

ReportRecords::operator QList<QVariantList>() const {
  QList<QVariantList> records;
  records.reserve(rows_);
  for (int r = 0; r < rows_; ++r) records.append(QVariantList(Row(r), Row(r) + width_));
  return records;
}

int ReportTable::Index(const QString& field) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ReportTable::Value(int row, const QString& field) const {
  const int column = Index(field);
  if (row < 0 || row >= RowCount() || column < 0 || column >= records.Width()) return {};
  return records.At(row, column);
}

ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields) {
  // Read through SQLite's own interface straight into the table: the values are those the Qt
  // driver gives, without its per-value layer or a list per row, which cost more than the scan on
  // a large report.
  DirectQuery sql(query.Sql());
  sql.BindValues(query.Values());
  ReportTable table;
  const int stored = sql.ColumnCount();
  for (int i = 0; i < stored; ++i) table.fields << sql.ColumnName(i);
  table.fields += computedFields;
  table.records.SetWidth(static_cast<int>(table.fields.size()));
  while (sql.Next()) {
    QVariant* values = table.records.AppendEmpty();
    const int row = table.RowCount() - 1;
    sql.ReadRow(values, row > 0 ? table.records.Row(row - 1) : nullptr);
  }
  return table;
}

std::optional<double> ReportNumber(const QVariant& value) {
  // What the statements give, read without the conversion machinery.
  switch (value.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(value.constData());
    case QMetaType::LongLong: return static_cast<double>(*static_cast<const qlonglong*>(value.constData()));
    default: break;
  }
  if (value.isNull() || !value.isValid()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

QVariant ReportCell(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }
