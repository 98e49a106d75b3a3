#pragma once
// A condition of a WHERE clause with the values bound to its "?" placeholders, in order. Search
// dialogs and quick searches hand one back instead of SQL text: the text comes only from the code,
// everything typed is a value.

#include <QString>
#include <QVariantList>

struct SqlCondition {
  QString sql;          // e.g. "G.GoodsName LIKE ? ESCAPE '\\'"; empty: no condition
  QVariantList values;  // one per "?" of sql, in order

  bool IsEmpty() const { return sql.trimmed().isEmpty(); }
  // Both conditions must hold; an empty one adds nothing.
  SqlCondition And(const SqlCondition& other) const;
  // " AND (sql)", or empty text for an empty condition.
  QString AndSql() const;
};

// A statement with its values, ready for ExecSql or SqlGridModel::SetQuery.
struct SqlStatement {
  QString sql;
  QVariantList values;
};

// The LIKE pattern that finds the text anywhere in a value: "%", "_" and "\" of the text are
// taken literally, so the pattern needs LikeEscape after it.
QString LikeContainsPattern(const QString& text);
inline constexpr const char* LikeEscape = " ESCAPE '\\'";
