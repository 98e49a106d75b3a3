/*
 * Builds WHERE conditions in which typed text reaches SQL only as bound values. LIKE patterns
 * escape their wildcards, And() joins conditions while keeping the values in placeholder order,
 * and the search helpers blank control characters and check the length and word limits.
 */
#include "core/base/SqlCondition.h"

namespace {

QString Bracketed(const SqlCondition& condition) {
  // A conjunction stays bare: joining "(a) AND (b)" with c gives "(a) AND (b) AND (c)", one level
  // deep however many are joined.
  return condition.conjunction ? condition.sql : QLatin1Char('(') + condition.sql + QLatin1Char(')');
}

bool IsControl(QChar ch) { return ch.category() == QChar::Other_Control; }

}  // namespace

SqlCondition SqlCondition::And(const SqlCondition& other) const {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return other;
  // The values are joined in the same order as the two sql halves, so each "?" keeps its value.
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
    // Each wildcard or backslash gets a backslash before it, so "a_b" becomes "%a\_b%".
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) escaped += QLatin1Char('\\');
    escaped += ch;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

namespace {

QString ContainsTerm(const QString& column) { return column + QStringLiteral(" LIKE ?") + QLatin1String(LikeEscape); }

}  // namespace

QString Placeholders(qsizetype count) {
  QString marks;
  marks.reserve(count * 3);
  // For a count of 3 this gives "?, ?, ?"; a count of zero gives empty text.
  for (qsizetype i = 0; i < count; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  return marks;
}

SqlCondition ContainsInAnyColumn(const QStringList& columns, const QString& text) {
  const QString pattern = LikeContainsPattern(text);
  SqlCondition condition;
  QStringList terms;
  for (const QString& column : columns) {
    terms.append(ContainsTerm(column));
    condition.values.append(pattern);
  }
  // The condition is not marked as a conjunction, so a later And() brackets this OR list and the
  // AND cannot bind into it. An empty column list gives an empty condition.
  condition.sql = terms.join(QStringLiteral(" OR "));
  return condition;
}

SqlCondition ContainsInEachColumn(const QVector<QPair<QString, QString>>& boxes) {
  SqlCondition all;
  for (const auto& [column, text] : boxes) {
    if (text.isEmpty()) continue;
    // The first filled box is taken as it is, because And() with an empty condition returns the
    // other one.
    all = all.And({ContainsTerm(column), {LikeContainsPattern(text)}});
  }
  return all;
}

QString SearchText(const QString& typed) {
  QString text = typed;
  for (QChar& ch : text)
    if (IsControl(ch)) ch = QLatin1Char(' ');
  return text;
}

QString SearchLimitMessage(const QString& text, int wordCount) {
  if (wordCount > MaxSearchWords) return QStringLiteral("查询关键字太多,不能超过%1个!").arg(MaxSearchWords);
  // The trimmed length is measured, so blanks at the ends do not count; the word limit is checked
  // first.
  if (text.trimmed().size() > MaxSearchLength)
    return QStringLiteral("查询内容太长,不能超过%1个字!").arg(MaxSearchLength);
  return QString();
}
