#include "core/base/SqlCondition.h"

SqlCondition SqlCondition::And(const SqlCondition& other) const {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return other;
  return {QLatin1Char('(') + sql + QStringLiteral(") AND (") + other.sql + QLatin1Char(')'), values + other.values};
}

QString SqlCondition::AndSql() const {
  return IsEmpty() ? QString() : QStringLiteral(" AND (") + sql + QLatin1Char(')');
}

QString LikeContainsPattern(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar ch : text) {
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) escaped += QLatin1Char('\\');
    escaped += ch;
  }
  escaped += QLatin1Char('%');
  return escaped;
}
