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
#include <string_view>
#include <vector>

#include "platform/BulkArena.h"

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
// per record, and growing never moves what it holds. A value takes 8 bytes and a byte for its kind:
// numbers as they are, a text read from a statement as its UTF-8 bytes (a text equal to the same
// column's in the row above is kept once), anything else as a QVariant beside. The values live in
// the table's own arena (BulkArena), freed with it; a table is moved, not copied. Every record has
// Width() values; rows and columns count from 0.
class ReportRecords {
 public:
  int Width() const { return width_; }
  // Set before the first record; a table built record by record takes the first record's size.
  void SetWidth(int width) { width_ = width; }
  int size() const { return rows_; }
  bool isEmpty() const { return rows_ == 0; }
  void reserve(int rows) { blocks_.reserve(static_cast<size_t>(rows / BlockRows + 1)); }
  ReportRecords() = default;
  ReportRecords(ReportRecords&& other) noexcept { *this = std::move(other); }
  ReportRecords& operator=(ReportRecords&& other) noexcept;
  // Appends a record: missing values are empty, values past the width are dropped.
  void append(const QVariantList& record);
  // Appends a record of empty values and gives its row.
  int AppendEmpty();

  // The value as it was stored (a text read from a statement as QString::fromUtf8 gives it).
  QVariant At(int row, int column) const;
  void Set(int row, int column, const QVariant& value);
  // What ReportNumber(At(row, column)) gives, without making the value.
  std::optional<double> Number(int row, int column) const;
  // What Set(row, column, ReportCell(value)) stores.
  void SetNumber(int row, int column, std::optional<double> value);
  // The values a statement gives (see DirectQuery::Value): integers, reals, a NULL (a null text),
  // texts as their UTF-8 bytes.
  void SetInteger(int row, int column, qint64 value);
  void SetReal(int row, int column, double value);
  void SetNullText(int row, int column);
  void SetUtf8(int row, int column, std::string_view text);

  // The records as lists, for code that wants them so.
  operator QList<QVariantList>() const;  // NOLINT: reads as the list it once was

 private:
  enum Kind : quint8 { Empty, NullText, Integer, Real, Text, Other };
  static constexpr int BlockRows = 256;
  struct Block {
    quint64* values;  // a number's bits, a text's address, an Other's index
    quint8* kinds;
  };
  size_t Cell(int row, int column) const {
    return static_cast<size_t>(row % BlockRows) * static_cast<size_t>(width_) + static_cast<size_t>(column);
  }
  const Block& BlockOf(int row) const { return blocks_[static_cast<size_t>(row / BlockRows)]; }
  void Store(int row, int column, Kind kind, quint64 value) {
    const Block& block = BlockOf(row);
    block.kinds[Cell(row, column)] = kind;
    block.values[Cell(row, column)] = value;
  }
  static std::string_view TextAt(quint64 place);

  BulkArena arena_;
  std::vector<Block> blocks_;
  std::vector<QVariant> others_;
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
  QVariant At(int row, int column) const { return records.At(row, column); }
  void Set(int row, int column, const QVariant& value) { records.Set(row, column, value); }
  std::optional<double> Number(int row, int column) const { return records.Number(row, column); }
  void SetNumber(int row, int column, std::optional<double> value) { records.SetNumber(row, column, value); }
};

// Runs the statement (DbError on failure) and reads every row; computedFields are appended empty.
ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields = {});

// Reading and writing the computed columns: a number that is empty or not a number reads as
// nullopt, and an empty optional writes an empty cell.
std::optional<double> ReportNumber(const QVariant& value);
QVariant ReportCell(const std::optional<double>& value);
