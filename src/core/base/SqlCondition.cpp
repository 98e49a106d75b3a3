#include "core/base/SqlCondition.h"

namespace {

QString Bracketed(const SqlCondition& condition) {
  return condition.conjunction ? condition.sql : QLatin1Char('(') + condition.sql + QLatin1Char(')');
}

bool IsControl(QChar ch) { return ch.category() == QChar::Other_Control; }

}  // namespace

SqlCondition SqlCondition::And(const SqlCondition& other) const {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return other;
  return {Bracketed(*this) + QStringLiteral(" AND ") + Bracketed(other), values + other.values, true};
}

QString SqlCondition::AndSql() const {
  return IsEmpty() ? QString() : QStringLiteral(" AND (") + sql + QLatin1Char(')');
}

QString LikeContainsPattern(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar ch : text) {
    if (IsControl(ch)) continue;
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) escaped += QLatin1Char('\\');
    escaped += ch;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

QString SearchText(const QString& typed) {
  QString text = typed;
  for (QChar& ch : text)
    if (IsControl(ch)) ch = QLatin1Char(' ');
  return text;
}

QString SearchLimitMessage(const QString& text, int wordCount) {
  if (wordCount > MaxSearchWords) return QStringLiteral("查询关键字太多,不能超过%1个!").arg(MaxSearchWords);
  if (text.trimmed().size() > MaxSearchLength)
    return QStringLiteral("查询内容太长,不能超过%1个字!").arg(MaxSearchLength);
  return QString();
}
