#pragma once
// A condition of a WHERE clause with the values bound to its "?" placeholders, in order. Search
// dialogs and quick searches hand one back instead of SQL text: the text comes only from the code,
// everything typed is a value.

#include <QString>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <QVariantList>

struct SqlCondition {
  QString sql;          // e.g. "G.GoodsName LIKE ? ESCAPE '\\'"; empty: no condition
  QVariantList values;  // one per "?" of sql, in order
  // Set by And(): sql is "(a) AND (b) AND ...", so a further And() appends instead of nesting
  // (SQLite's parser refuses deeply nested brackets).
  bool conjunction = false;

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

// "?, ?, ?": one placeholder per value, for an IN list or the VALUES of an insert.
QString Placeholders(qsizetype count);

// The LIKE pattern that finds the text anywhere in a value: "%", "_" and "\" of the text are
// taken literally, so the pattern needs LikeEscape after it. Control characters are dropped (a NUL
// would end the pattern, which would then find every value).
QString LikeContainsPattern(const QString& text);
inline constexpr const char* LikeEscape = " ESCAPE '\\'";

// The text found anywhere in any of the columns ("a LIKE ? ESCAPE '\' OR b LIKE ? ..."). Column
// names come from the code.
SqlCondition ContainsInAnyColumn(const QStringList& columns, const QString& text);
// The boxes of a search dialog: every (column, text) with a non-empty text must hold its text
// anywhere in its column, the text as typed. No filled box: an empty condition.
SqlCondition ContainsInEachColumn(const QVector<QPair<QString, QString>>& boxes);

// ---- Search boxes ----
// What one search takes: more words give a statement no one means, a longer text a pattern
// SQLite refuses.
inline constexpr int MaxSearchWords = 20;
inline constexpr int MaxSearchLength = 200;
// The typed text with each control character (tab, line break, NUL) read as a blank.
QString SearchText(const QString& typed);
// The message for a search that goes beyond the limits (its text, and its words when it is split
// into words), or empty text when the search may run.
QString SearchLimitMessage(const QString& text, int wordCount = 1);
