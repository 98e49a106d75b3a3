/*
 * Builds statement text and its bound values side by side, then reads the rows into ReportRecords.
 * ReportRecords is a cell store in blocks of 256 rows taken from a BulkArena, with one kind byte
 * and 8 value bytes per cell. RunReportQuery fixes the width to the statement's columns plus the
 * computed ones. It then appends an empty row per result and fills each stored column by the kind
 * SQLite reports. The computed columns are later read and written through Number and SetNumber,
 * which follow ReportNumber and ReportCell.
 */
#include "core/reports/ReportQuery.h"

#include <bit>
#include <cstring>
#include <utility>

#include "core/base/CommandGuard.h"
#include "core/base/DirectQuery.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"

// No value is appended, so this fragment must hold no "?". Otherwise every later placeholder binds
// the wrong value.
ReportQuery& ReportQuery::Add(const QString& fragment) {
  sql_ += fragment;
  return *this;
}

// The text and the values grow in the same call order, so across all Adds the n-th "?" binds the
// n-th value.
ReportQuery& ReportQuery::Add(const QString& fragment, const QVariantList& values) {
  sql_ += fragment;
  values_ += values;
  return *this;
}

ReportQuery& ReportQuery::AddPeriod(const QString& column, const QDate& from, const QDate& to) {
  // PeriodFilter appends its own text and values together, which keeps the placeholder order
  // intact.
  PeriodFilter(column, from, to).AppendPositional(sql_, values_);
  return *this;
}

ReportQuery& ReportQuery::AddContains(const QString& column, const QString& text) {
  // The column is written into the text, not bound, so anything but a plain column name throws
  // instead.
  if (!IsPlainColumnName(column)) throw VarloError(QStringLiteral("Not a column name: %1").arg(column));
  const QString word = text.trimmed();
  if (word.isEmpty()) return *this;
  // The pattern from LikeContainsPattern is bound, and the LikeEscape text follows the
  // placeholder. A text of only spaces was already turned away above.
  sql_ += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?") + QLatin1String(LikeEscape);
  values_.append(LikeContainsPattern(word));
  return *this;
}

void ReportRecords::append(const QVariantList& record) {
  // The width is taken only when no width was set and no row exists. If the first record has 5
  // values, a later 7-value record loses its last 2, and a 3-value record leaves columns 3 and 4
  // Empty.
  if (rows_ == 0 && width_ == 0) width_ = static_cast<int>(record.size());
  const int row = AppendEmpty();
  const int n = qMin(width_, static_cast<int>(record.size()));
  for (int i = 0; i < n; ++i) Set(row, i, record[i]);
}

// Blocks and text addresses point into the arena, so they are taken together with it. The source
// is left with no rows and a width of 0.
ReportRecords& ReportRecords::operator=(ReportRecords&& other) noexcept {
  if (this != &other) {
    arena_ = std::move(other.arena_);
    blocks_ = std::exchange(other.blocks_, {});
    others_ = std::exchange(other.others_, {});
    width_ = std::exchange(other.width_, 0);
    rows_ = std::exchange(other.rows_, 0);
  }
  return *this;
}

int ReportRecords::AppendEmpty() {
  // A block is taken at rows 0, 256, 512 and so on. At width 10 that is 2560 eight-byte values
  // plus 2560 kind bytes. The width must therefore be fixed before the first row.
  if (rows_ % BlockRows == 0) {
    const size_t cells = static_cast<size_t>(BlockRows) * static_cast<size_t>(width_);
    Block block{static_cast<quint64*>(arena_.Take(cells * sizeof(quint64))), static_cast<quint8*>(arena_.Take(cells))};
    blocks_.push_back(block);
  }
  // Only the kind bytes are cleared. A value slot is read only after its kind says how, so an
  // Empty cell's old bits are never read.
  if (width_ > 0) std::memset(BlockOf(rows_).kinds + Cell(rows_, 0), Empty, static_cast<size_t>(width_));
  return rows_++;
}

// The place is the address of a 4-byte length followed by that many bytes, as SetUtf8 writes them.
// memcpy reads the length whatever the address's alignment.
std::string_view ReportRecords::TextAt(quint64 place) {
  const char* at = reinterpret_cast<const char*>(static_cast<quintptr>(place));
  quint32 bytes = 0;
  std::memcpy(&bytes, at, sizeof bytes);
  return {at + sizeof bytes, bytes};
}

QVariant ReportRecords::At(int row, int column) const {
  const Block& block = BlockOf(row);
  const size_t cell = Cell(row, column);
  const quint64 value = block.values[cell];
  switch (static_cast<Kind>(block.kinds[cell])) {
    case Empty: return {};
    case NullText: return QVariant(QMetaType::fromType<QString>());
    case Integer: return QVariant(static_cast<qlonglong>(value));
    case Real: return QVariant(std::bit_cast<double>(value));
    case Text: {
      const std::string_view text = TextAt(value);
      return QVariant(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    case Other: break;
  }
  // For Other, the value is the index of the QVariant kept in others_.
  return others_[static_cast<size_t>(value)];
}

void ReportRecords::Set(int row, int column, const QVariant& value) {
  if (!value.isValid()) return Store(row, column, Empty, 0);
  switch (value.typeId()) {
    // Only exact LongLong and Double values are kept inline. An int, a non-null QString or any
    // other type goes to others_.
    case QMetaType::LongLong: return SetInteger(row, column, *static_cast<const qlonglong*>(value.constData()));
    case QMetaType::Double: return SetReal(row, column, *static_cast<const double*>(value.constData()));
    case QMetaType::QString:
      if (value.isNull()) return SetNullText(row, column);
      break;
    default: break;
  }
  // Anything else is kept as given (a text from the code too: UTF-8 would not keep a lone surrogate).
  const Block& block = BlockOf(row);
  const size_t cell = Cell(row, column);
  // A cell that already holds an Other reuses its slot, so setting the same cell again does not
  // grow others_.
  if (block.kinds[cell] == Other) {
    others_[static_cast<size_t>(block.values[cell])] = value;
    return;
  }
  others_.push_back(value);
  Store(row, column, Other, others_.size() - 1);
}

std::optional<double> ReportRecords::Number(int row, int column) const {
  const Block& block = BlockOf(row);
  const size_t cell = Cell(row, column);
  const quint64 value = block.values[cell];
  // Inline kinds are answered from their bits. Text and Other go through a QVariant and
  // ReportNumber, so a text "12.5" reads as 12.5.
  switch (static_cast<Kind>(block.kinds[cell])) {
    case Empty:
    case NullText: return std::nullopt;
    // The cast through qint64 keeps the sign: −3 is stored as 2^64−3 and reads back as −3.0.
    case Integer: return static_cast<double>(static_cast<qint64>(value));
    case Real: return std::bit_cast<double>(value);
    case Text:
    case Other: break;
  }
  return ReportNumber(At(row, column));
}

// A number is always stored as Real, even a whole one, so At then gives a double.
void ReportRecords::SetNumber(int row, int column, std::optional<double> value) {
  if (value)
    SetReal(row, column, *value);
  else
    Store(row, column, Empty, 0);
}

void ReportRecords::SetInteger(int row, int column, qint64 value) { Store(row, column, Integer, static_cast<quint64>(value)); }

void ReportRecords::SetReal(int row, int column, double value) { Store(row, column, Real, std::bit_cast<quint64>(value)); }

void ReportRecords::SetNullText(int row, int column) { Store(row, column, NullText, 0); }

void ReportRecords::SetUtf8(int row, int column, std::string_view text) {
  // The length must fit the 4-byte prefix. A longer text is kept as a QString among the Others.
  if (text.size() > 0xffffffffU - sizeof(quint32)) {
    Set(row, column, QVariant(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    return;
  }
  // A report's names repeat row after row: the same text as the row above's is kept once.
  if (row > 0) {
    const Block& above = BlockOf(row - 1);
    const size_t cell = Cell(row - 1, column);
    if (above.kinds[cell] == Text && TextAt(above.values[cell]) == text)
      return Store(row, column, Text, above.values[cell]);
  }
  // The layout is a 4-byte length and then the bytes, with no terminator. An empty text takes only
  // the length.
  const auto bytes = static_cast<quint32>(text.size());
  char* at = static_cast<char*>(arena_.Take(sizeof bytes + text.size()));
  std::memcpy(at, &bytes, sizeof bytes);
  if (!text.empty()) std::memcpy(at + sizeof bytes, text.data(), text.size());
  // The address itself becomes the cell's value. It stays valid as long as the arena that holds
  // the bytes.
  const auto place = static_cast<quint64>(reinterpret_cast<quintptr>(at));
  Store(row, column, Text, place);
}

// Every cell goes through At, so texts become QStrings and the per-value cost the blocks avoid is
// paid here.
ReportRecords::operator QList<QVariantList>() const {
  QList<QVariantList> records;
  records.reserve(rows_);
  for (int r = 0; r < rows_; ++r) {
    QVariantList record;
    record.reserve(width_);
    for (int c = 0; c < width_; ++c) record.append(At(r, c));
    records.append(std::move(record));
  }
  return records;
}

// This is a linear search. With duplicate names the first match wins, so a computed field named
// like a stored one is never found by name.
int ReportTable::Index(const QString& field) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ReportTable::Value(int row, const QString& field) const {
  const int column = Index(field);
  // An unknown field or a row out of range gives an invalid QVariant instead of failing.
  if (row < 0 || row >= RowCount() || column < 0 || column >= records.Width()) return {};
  return records.At(row, column);
}

ReportTable RunReportQuery(const ReportQuery& query, const QStringList& computedFields) {
  // Read through SQLite's own interface straight into the table: the values are those the Qt
  // driver gives, without its per-value layer or a value object per cell, which cost more than the
  // scan on a large report.
  DirectQuery sql(query.Sql());
  sql.BindValues(query.Values());
  ReportTable table;
  // Stored columns come first, so for c below stored the same index fits the statement, the fields
  // and the records.
  const int stored = sql.ColumnCount();
  for (int i = 0; i < stored; ++i) table.fields << sql.ColumnName(i);
  table.fields += computedFields;
  // The width must be set before the first AppendEmpty, whose block size depends on it.
  table.records.SetWidth(static_cast<int>(table.fields.size()));
  while (sql.Next()) {
    // Computed columns stay Empty here until the window's code fills them.
    const int row = table.records.AppendEmpty();
    for (int c = 0; c < stored; ++c) {
      switch (sql.KindOf(c)) {
        case DirectQuery::Kind::Integer: table.records.SetInteger(row, c, sql.Int(c)); break;
        case DirectQuery::Kind::Real: table.records.SetReal(row, c, sql.Double(c)); break;
        // SQL NULL is stored as NullText, so At gives a null QString, not an invalid value.
        case DirectQuery::Kind::Null: table.records.SetNullText(row, c); break;
        case DirectQuery::Kind::Text: table.records.SetUtf8(row, c, sql.Utf8(c)); break;
        // A blob goes through Set and is kept as its QVariant among the Others.
        case DirectQuery::Kind::Blob: table.records.Set(row, c, sql.Value(c)); break;
      }
    }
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

// nullopt becomes an invalid QVariant, which Set stores as Empty.
QVariant ReportCell(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }
