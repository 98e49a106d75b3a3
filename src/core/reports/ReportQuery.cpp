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

int ReportTable::Index(const QString& field) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ReportTable::Value(int row, const QString& field) const {
  const int column = Index(field);
  if (row < 0 || row >= records.size() || column < 0) return {};
  return records[row].value(column);
}

ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields) {
  // Read through SQLite's own interface: the values are those the Qt driver gives, without its
  // per-value layer, which costs more than the scan on a large report.
  DirectQuery sql(query.Sql());
  sql.BindValues(query.Values());
  ReportTable table;
  const int stored = sql.ColumnCount();
  for (int i = 0; i < stored; ++i) table.fields << sql.ColumnName(i);
  table.fields += computedFields;
  const int width = table.fields.size();
  while (sql.Next()) {
    QVariantList record;
    record.reserve(width);
    for (int i = 0; i < stored; ++i) record.append(sql.Value(i));
    for (int i = stored; i < width; ++i) record.append(QVariant());
    table.records.append(std::move(record));
  }
  return table;
}

std::optional<double> ReportNumber(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

QVariant ReportCell(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }
