#include "core/controls/ExcelExport.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"
#include "core/controls/GridDataModel.h"
#include "core/controls/NumberFormatRules.h"
#include "core/base/Common.h"
#include "platform/XlsxWriter.h"

namespace {

constexpr double ColumnWidth = 12;
const QString SheetFont = QStringLiteral("宋体");
constexpr double SheetFontSize = 10;

XlsxCellStyle SheetStyle() {
  XlsxCellStyle style;
  style.fontName = SheetFont;
  style.fontSize = SheetFontSize;
  return style;
}

}  // namespace

QString ExcelExportNumberFormat(QStringView fieldName) {
  const int decimals = DecimalsOfKind(ClassifyFieldName(ExcelExportFormatRules(), fieldName));
  return decimals < 0 ? QStringLiteral("@") : GetExcelNumberFormat(decimals);
}

QString ExcelExportFileName(const QString& typedName, const QString& folder) {
  QString name = typedName.trimmed();
  if (name.isEmpty()) return name;
  if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
    name.chop(4);
    name += QLatin1String(".xlsx");
  } else if (!name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
    name += QLatin1String(".xlsx");
  if (QFileInfo(name).isRelative()) name = QDir(folder).filePath(name);
  return QDir::cleanPath(name);
}

namespace {

const QString TooLarge = QStringLiteral("数据超出Excel工作表的大小");
const QString ReadFailed = QStringLiteral("读取数据时出错");

// One export's sheet: the header row of captions, then the data cells by the columns' formats.
class ExportSheet {
 public:
  ExportSheet(const QList<ExcelExportField>& fields, const QString& rowNumberField, bool allText) {
    for (const ExcelExportField& field : fields) {
      XlsxCellStyle style = SheetStyle();
      // The list's row number ("序号") counts records: a whole number, not a text.
      const bool rowNumber =
          !rowNumberField.isEmpty() && field.fieldName.compare(rowNumberField, Qt::CaseInsensitive) == 0;
      style.numberFormat = allText     ? QStringLiteral("@")
                           : rowNumber ? QStringLiteral("0")
                                       : ExcelExportNumberFormat(field.fieldName);
      textColumns_.append(style.numberFormat == QLatin1String("@"));
      styles_.append(style);
    }
  }

  XlsxWriter& Writer() { return writer_; }

  // Opens the workbook and writes the header row.
  bool Open(const QString& fileName, const QList<ExcelExportField>& fields) {
    writer_.SetRowByRow(true);
    if (!writer_.Open(fileName)) return false;
    XlsxCellStyle header = SheetStyle();
    header.align = XlsxCellStyle::Align::Center;
    for (int c = 0; c < fields.size(); ++c) {
      writer_.SetColumnWidth(c, ColumnWidth, SheetStyle());
      writer_.WriteText(0, c, fields[c].caption, header);
    }
    return true;
  }

  // A data cell from a value of a model. The column's format decides the cell's type: text
  // columns keep every value as typed (codes keep their leading zeros), the others hold numbers.
  void Write(int row, int c, const QVariant& value) {
    double number = 0;
    if (!textColumns_[c] && CellNumber(value, &number))
      writer_.WriteNumber(row, c, number, Style(c));
    else
      writer_.WriteText(row, c, FormatCellValue(value, DisplayFormat()), Style(c));
  }

  // The same cell from a statement's column, without a value in between where the result is
  // plainly the same: numbers in number columns, well-formed texts in text columns, empty cells.
  void Write(int row, int c, const DirectQuery& query, int column) {
    switch (query.KindOf(column)) {
      case DirectQuery::Kind::Null:
        writer_.WriteBlank(row, c, Style(c));
        return;
      case DirectQuery::Kind::Integer:
      case DirectQuery::Kind::Real:
        if (!textColumns_[c]) {
          writer_.WriteNumber(row, c, query.Double(column), Style(c));
          return;
        }
        break;
      case DirectQuery::Kind::Text:
        if (textColumns_[c]) {
          const std::string_view utf8 = query.Utf8(column);
          if (XlsxWriter::FitsCellAsIs(utf8)) {
            writer_.WriteUtf8(row, c, utf8, Style(c));
            return;
          }
        }
        // The text as a list reads it (through the Qt driver), whatever its bytes.
        Write(row, c, QVariant(query.DriverText(column)));
        return;
      case DirectQuery::Kind::Blob:
        break;
    }
    Write(row, c, query.Value(column));
  }

 private:
  // A column's style is made when its first cell is written, as the cells ask for them.
  XlsxWriter::Style Style(int c) {
    if (resolved_.size() <= c) {
      for (int i = static_cast<int>(resolved_.size()); i < styles_.size(); ++i) resolved_.append(std::nullopt);
    }
    if (!resolved_[c]) resolved_[c] = writer_.StyleOf(styles_[c]);
    return *resolved_[c];
  }

  XlsxWriter writer_;
  QList<XlsxCellStyle> styles_;
  QList<bool> textColumns_;
  QList<std::optional<XlsxWriter::Style>> resolved_;
};

ExcelExportResult Fail(QString* error, ExcelExportResult result, const QString& reason) {
  if (error) *error = reason;
  return result;
}

// Closes the workbook after the records were written (or not).
ExcelExportResult Finish(ExportSheet& sheet, bool tooLong, bool read, QString* error) {
  if (tooLong) {
    sheet.Writer().Discard();
    return Fail(error, ExcelExportResult::Failed, TooLarge);
  }
  if (!read) {
    sheet.Writer().Discard();
    return Fail(error, ExcelExportResult::Failed, ReadFailed);
  }
  if (!sheet.Writer().Close()) return Fail(error, ExcelExportResult::Failed, sheet.Writer().Error());
  return ExcelExportResult::Written;
}

}  // namespace

ExcelExportResult WriteExcelExport(const QString& fileName, const QList<ExcelExportField>& fields,
                                   GridDataModel& model, const ExcelExportProgress& progress, QString* error,
                                   bool allText) {
  // Every field is looked up before anything is written, so a wrong name leaves no half a workbook.
  QList<int> sources;
  for (const ExcelExportField& field : fields) {
    const int column = model.FieldIndex(field.fieldName);
    if (column < 0) return Fail(error, ExcelExportResult::NotStarted, QStringLiteral("数据中没有字段") + field.fieldName);
    sources.append(column);
  }
  if (fields.size() > XlsxWriter::MaxColumn + 1) return Fail(error, ExcelExportResult::NotStarted, TooLarge);

  ExportSheet sheet(fields, model.RowNumberField(), allText);
  if (!sheet.Open(fileName, fields)) return Fail(error, ExcelExportResult::NotStarted, sheet.Writer().Error());
  if (progress.started) progress.started();

  // Records go to the sheet as they are read: a long list is never held whole.
  bool tooLong = false;
  const bool read = model.VisitRecords([&](int r, const QVariant* values) {
    if (r + 1 > XlsxWriter::MaxRow) {
      tooLong = true;
      return false;
    }
    for (int c = 0; c < fields.size(); ++c) sheet.Write(r + 1, c, model.VisitedValue(r, values, sources[c]));
    if (progress.recordDone) progress.recordDone(r + 1);
    return true;
  });
  return Finish(sheet, tooLong, read, error);
}

ExcelExportResult WriteExcelExport(const QString& fileName, const QList<ExcelExportField>& fields,
                                   const ExcelExportStatement& source, const ExcelExportProgress& progress,
                                   QString* error, bool allText) {
  std::optional<DirectQuery> query;
  try {
    query.emplace(source.records.sql, source.connection);
    query->BindValues(source.records.values);
  } catch (const DbError& failure) {
    return Fail(error, ExcelExportResult::NotStarted, failure.Message());
  }
  // The fields' columns in the statement (-1: the row number), looked up before anything is written.
  QStringList names;
  for (int i = 0; i < query->ColumnCount(); ++i) names << query->ColumnName(i);
  QList<int> sources;
  for (const ExcelExportField& field : fields) {
    int column = -1;
    for (int i = 0; i < names.size() && column < 0; ++i)
      if (names[i].compare(field.fieldName, Qt::CaseInsensitive) == 0) column = i;
    const bool rowNumber =
        !source.rowNumberField.isEmpty() && field.fieldName.compare(source.rowNumberField, Qt::CaseInsensitive) == 0;
    if (column < 0 && !rowNumber)
      return Fail(error, ExcelExportResult::NotStarted, QStringLiteral("数据中没有字段") + field.fieldName);
    sources.append(rowNumber ? -1 : column);
  }
  if (fields.size() > XlsxWriter::MaxColumn + 1) return Fail(error, ExcelExportResult::NotStarted, TooLarge);

  ExportSheet sheet(fields, source.rowNumberField, allText);
  if (!sheet.Open(fileName, fields)) return Fail(error, ExcelExportResult::NotStarted, sheet.Writer().Error());
  if (progress.started) progress.started();

  bool tooLong = false;
  bool read = true;
  try {
    for (int r = 0; query->Next(); ++r) {
      if (r + 1 > XlsxWriter::MaxRow) {
        tooLong = true;
        query->Reset();
        break;
      }
      for (int c = 0; c < fields.size(); ++c) {
        if (sources[c] < 0)
          sheet.Write(r + 1, c, QVariant(r + 1));
        else
          sheet.Write(r + 1, c, *query, sources[c]);
      }
      if (progress.recordDone) progress.recordDone(r + 1);
    }
  } catch (const DbError&) {
    read = false;
  }
  return Finish(sheet, tooLong, read, error);
}
