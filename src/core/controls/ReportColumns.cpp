/*
 * Builds and reads the shared column table. Each builder method copies the row and sets one field,
 * so a row is composed by chaining calls on temporaries. ReportColumns flattens its blocks into
 * one vector in the given order. Each view (grid columns, record fields, published fields, footer
 * sums, export pairs, print columns) is a filter over that vector. Export and print go through
 * InViewOrder, which sorts by place only when every chosen column has one. Find matches fields
 * without regard to case, and AdjustGridPrint uses it to bring a user-arranged grid print in line
 * with the table.
 */
#include "core/controls/ReportColumns.h"

#include <algorithm>

#include "core/base/Common.h"

namespace {

// Case is ignored, so "recid" is taken as the row number too.
bool IsRowNumber(const QString& field) { return field.compare(QLatin1String("RecID"), Qt::CaseInsensitive) == 0; }

// The columns of one view in its order: the places when every column gives one, else the table's.
template <class Has, class Place>
QVector<const ReportColumn*> InViewOrder(const QVector<ReportColumn>& columns, Has has, Place place) {
  QVector<const ReportColumn*> view;
  for (const ReportColumn& column : columns)
    if (has(column)) view.append(&column);
  // Places must all be positive. For exported places 2, 1, 0 the table's order stays; for 2, 1, 3
  // the columns are sorted. An empty view is left as it is.
  const bool placed = !view.isEmpty() && std::all_of(view.cbegin(), view.cend(), [&](const ReportColumn* c) {
    return place(*c) > 0;
  });
  if (placed)
    std::stable_sort(view.begin(), view.end(),
                     [&](const ReportColumn* a, const ReportColumn* b) { return place(*a) < place(*b); });
  return view;
}

}  // namespace

ReportColumn ReportColumn::Number() const {
  // Every builder changes only the copy, so a row held in a shared block can be reused unchanged.
  ReportColumn c = *this;
  c.number = true;
  return c;
}

ReportColumn ReportColumn::Date() const {
  ReportColumn c = *this;
  c.date = true;
  return c;
}

ReportColumn ReportColumn::Check() const {
  ReportColumn c = *this;
  c.check = true;
  return c;
}

ReportColumn ReportColumn::Hidden() const {
  ReportColumn c = *this;
  c.hidden = true;
  return c;
}

ReportColumn ReportColumn::Sum() const {
  ReportColumn c = *this;
  c.footerSum = true;
  return c;
}

ReportColumn ReportColumn::Count() const {
  ReportColumn c = *this;
  c.footerCount = true;
  return c;
}

ReportColumn ReportColumn::Count(const char* format) const {
  // Going through Count() also sets footerCount.
  ReportColumn c = Count();
  c.countFormat = QString::fromUtf8(format);
  return c;
}

ReportColumn ReportColumn::Format(const char* text) const {
  ReportColumn c = *this;
  c.format = QString::fromLatin1(text);
  return c;
}

ReportColumn ReportColumn::KeptFormat(const char* text) const {
  ReportColumn c = Format(text);
  c.keepFormat = true;
  return c;
}

ReportColumn ReportColumn::Export() const {
  ReportColumn c = *this;
  // The caption is copied when called, so a row without a grid caption (a DataField) stays
  // unexported.
  c.exportCaption = caption;
  return c;
}

ReportColumn ReportColumn::Export(const char* text) const {
  ReportColumn c = *this;
  c.exportCaption = QString::fromUtf8(text);
  return c;
}

ReportColumn ReportColumn::ExportAt(int place) const {
  ReportColumn c = *this;
  c.exportAt = place;
  return c;
}

ReportColumn ReportColumn::Print(double width) const {
  ReportColumn c = *this;
  // As with Export(), a row with an empty caption stays unprinted.
  c.printCaption = caption;
  c.printWidth = width;
  return c;
}

ReportColumn ReportColumn::Print(const char* text, double width) const {
  ReportColumn c = Print(width);
  c.printCaption = QString::fromUtf8(text);
  return c;
}

ReportColumn ReportColumn::TwoDecimals() const {
  ReportColumn c = *this;
  c.twoDecimals = true;
  return c;
}

ReportColumn ReportColumn::PrintSum() const {
  ReportColumn c = *this;
  c.printSum = true;
  return c;
}

ReportColumn ReportColumn::PrintLeft() const {
  ReportColumn c = *this;
  c.printLeft = true;
  return c;
}

ReportColumn ReportColumn::PrintAt(int place) const {
  ReportColumn c = *this;
  c.printAt = place;
  return c;
}

ReportColumn ReportColumn::OwnCaption() const {
  ReportColumn c = *this;
  c.ownCaption = true;
  return c;
}

ReportColumn Col(const QString& field, const QString& caption, int width) {
  ReportColumn c;
  c.field = field;
  c.caption = caption;
  c.width = width;
  return c;
}

ReportColumn Col(const char* field, const char* caption, int width) {
  // Field names are read as Latin-1 and captions as UTF-8.
  return Col(QString::fromLatin1(field), QString::fromUtf8(caption), width);
}

ReportColumn DataField(const char* field) {
  // With no caption, the field is left out of the grid, the export and the print, but it is still
  // among RecordFields.
  ReportColumn c;
  c.field = QString::fromLatin1(field);
  return c;
}

ReportColumns::ReportColumns(std::initializer_list<ReportColumnBlock> blocks) {
  // A single row converts to a one-row block, so rows and shared blocks are concatenated alike.
  for (const ReportColumnBlock& block : blocks) columns_ += block.Rows();
}

ReportColumns::ReportColumns(QVector<ReportColumn> columns) : columns_(std::move(columns)) {}

QVector<ReportColumn> ReportColumns::GridColumns() const {
  QVector<ReportColumn> grid;
  for (const ReportColumn& column : columns_)
    if (column.InGrid()) grid.append(column);
  return grid;
}

QString ReportColumns::RowNumberField() const {
  for (const ReportColumn& column : columns_)
    if (IsRowNumber(column.field)) return column.field;
  return QString();
}

QStringList ReportColumns::RecordFields() const {
  QStringList fields;
  for (const ReportColumn& column : columns_)
    if (!IsRowNumber(column.field)) fields << column.field;
  return fields;
}

QStringList ReportColumns::PublishedFields() const {
  // When the table has no row number, "RecID" is still published first. Example: GoodsName and
  // GoodsID give RecID, GoodsName, GoodsID.
  return QStringList{RowNumberField().isEmpty() ? QStringLiteral("RecID") : RowNumberField()} + RecordFields();
}

QStringList ReportColumns::FooterSums() const {
  QStringList fields;
  // Count-only footers are not included; only footerSum rows are.
  for (const ReportColumn& column : columns_)
    if (column.footerSum) fields << column.field;
  return fields;
}

QVector<QPair<QString, QString>> ReportColumns::ExportColumns() const {
  QVector<QPair<QString, QString>> pairs;
  for (const ReportColumn* column : InViewOrder(
           columns_, [](const ReportColumn& c) { return c.Exported(); }, [](const ReportColumn& c) { return c.exportAt; }))
    pairs.append({column->field, column->exportCaption});
  return pairs;
}

std::vector<ListReportColumn> ReportColumns::PrintColumns() const {
  std::vector<ListReportColumn> printed;
  for (const ReportColumn* column : InViewOrder(
           columns_, [](const ReportColumn& c) { return c.Printed(); }, [](const ReportColumn& c) { return c.printAt; })) {
    ListReportColumn p;
    p.field = column->field;
    p.caption = column->printCaption;
    p.width = column->printWidth;
    // Only number columns not marked PrintLeft align right, so date and text columns print on the
    // left.
    p.align = column->number && !column->printLeft ? ReportHAlign::Right : ReportHAlign::Left;
    // Without TwoDecimals, displayFormat keeps ListReportColumn's default.
    if (column->twoDecimals) p.displayFormat = QString::fromLatin1(MoneyFormat);
    p.sum = column->printSum;
    printed.push_back(p);
  }
  return printed;
}

void ReportColumns::AdjustGridPrint(std::vector<ListReportColumn>& columns) const {
  std::vector<ListReportColumn> kept;
  for (ListReportColumn column : columns) {
    const ReportColumn* row = Find(column.field);
    // A field the table does not know is kept unchanged; a known one without a print caption is
    // dropped.
    if (row && !row->Printed()) continue;
    if (row) {
      // The grid's caption may be the user's name of a goods field; only a caption the print
      // gives of its own replaces it.
      if (row->printCaption != row->caption) column.caption = row->printCaption;
      // The money format replaces whatever format the grid column carried.
      if (row->twoDecimals) column.displayFormat = QString::fromLatin1(MoneyFormat);
    }
    kept.push_back(column);
  }
  columns = kept;
}

const ReportColumn* ReportColumns::Find(const QString& field) const {
  // The pointer points into columns_ and stays valid only while this table lives unchanged.
  for (const ReportColumn& column : columns_)
    if (column.field.compare(field, Qt::CaseInsensitive) == 0) return &column;
  return nullptr;
}
