#pragma once
// The statements of the report windows: fixed fragments from the code joined in order, every value
// from outside bound (period bounds, text filters, ids, thresholds), and the rows read once into
// memory so that the computed columns (totals, gains, per-row prices) are filled in C++ beside the
// statement's own. Purchase, customer, requisition, production and handler reports build theirs the
// same way (docs/ARCHITECTURE.md, "Report windows").

#include <QDate>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class ReportQuery {
 public:
  explicit ReportQuery(const QString& head = QString()) : sql_(head) {}

  // Fixed text written in the code.
  ReportQuery& Add(const QString& fragment);
  // Fixed text holding "?" placeholders, with the values they bind, in order.
  ReportQuery& Add(const QString& fragment, const QVariantList& values);
  // " AND " + the period of the column, both days inclusive (a date-time on the last day counts);
  // an empty date sets no bound, two empty dates none at all.
  ReportQuery& AddPeriod(const QString& column, const QDate& from, const QDate& to);
  // " AND column LIKE '%text%'" with the text trimmed and bound (taken literally: a quote or a
  // percent sign is found as typed); an empty text adds nothing. The column comes from the code.
  ReportQuery& AddContains(const QString& column, const QString& text);

  const QString& Sql() const { return sql_; }
  const QVariantList& Values() const { return values_; }

 private:
  QString sql_;
  QVariantList values_;
};

// A report's records in memory: the statement's fields, then the computed ones (empty until the
// window's own code fills them).
struct ReportTable {
  QStringList fields;
  QList<QVariantList> records;

  // The index of a field, matched without regard to case; -1 when none.
  int Index(const QString& field) const;
  QVariant Value(int row, const QString& field) const;
  int RowCount() const { return static_cast<int>(records.size()); }
};

// Runs the statement (DbError on failure) and reads every row; computedFields are appended empty.
ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields = {});

// Reading and writing the computed columns: a number that is empty or not a number reads as
// nullopt, and an empty optional writes an empty cell.
std::optional<double> ReportNumber(const QVariant& value);
QVariant ReportCell(const std::optional<double>& value);
