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
#include <vector>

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

// The values of a report's records, row after row in blocks of rows: a long report holds no list
// per record, and growing never moves what it holds. Every record has Width() values; rows and
// columns count from 0.
class ReportRecords {
 public:
  int Width() const { return width_; }
  // Set before the first record; a table built record by record takes the first record's size.
  void SetWidth(int width) { width_ = width; }
  int size() const { return rows_; }
  bool isEmpty() const { return rows_ == 0; }
  void reserve(int rows) { blocks_.reserve(static_cast<size_t>(rows / BlockRows + 1)); }
  // Appends a record: missing values are empty, values past the width are dropped.
  void append(const QVariantList& record);
  // Appends a record of empty values and gives its first value (valid while the table lives).
  QVariant* AppendEmpty();

  const QVariant* Row(int row) const { return blocks_[Block(row)].data() + Offset(row); }
  QVariant* Row(int row) { return blocks_[Block(row)].data() + Offset(row); }
  const QVariant& At(int row, int column) const { return Row(row)[column]; }
  QVariant& At(int row, int column) { return Row(row)[column]; }

  // The records as lists, for code that wants them so.
  operator QList<QVariantList>() const;  // NOLINT: reads as the list it once was

 private:
  // Blocks of this many rows: a few hundred kilobytes each, taken again from the heap report after
  // report instead of fresh pages of memory for one large array.
  static constexpr int BlockRows = 256;
  static size_t Block(int row) { return static_cast<size_t>(row / BlockRows); }
  size_t Offset(int row) const { return static_cast<size_t>(row % BlockRows) * static_cast<size_t>(width_); }

  std::vector<std::vector<QVariant>> blocks_;
  int width_ = 0;
  int rows_ = 0;
};

// A report's records in memory: the statement's fields, then the computed ones (empty until the
// window's own code fills them).
struct ReportTable {
  QStringList fields;
  ReportRecords records;

  // The index of a field, matched without regard to case; -1 when none.
  int Index(const QString& field) const;
  QVariant Value(int row, const QString& field) const;
  int RowCount() const { return records.size(); }
  const QVariant& At(int row, int column) const { return records.At(row, column); }
  QVariant& At(int row, int column) { return records.At(row, column); }
};

// Runs the statement (DbError on failure) and reads every row; computedFields are appended empty.
ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields = {});

// Reading and writing the computed columns: a number that is empty or not a number reads as
// nullopt, and an empty optional writes an empty cell.
std::optional<double> ReportNumber(const QVariant& value);
QVariant ReportCell(const std::optional<double>& value);
