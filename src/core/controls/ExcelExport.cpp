#include "core/controls/ExcelExport.h"

#include <QDir>
#include <QFileInfo>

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

ExcelExportResult WriteExcelExport(const QString& fileName, const QList<ExcelExportField>& fields,
                                   GridDataModel& model, const ExcelExportProgress& progress, QString* error,
                                   bool allText) {
  auto fail = [error](ExcelExportResult result, const QString& reason) {
    if (error) *error = reason;
    return result;
  };
  // Every field is looked up before anything is written, so a wrong name leaves no half a workbook.
  QList<int> sources;
  for (const ExcelExportField& field : fields) {
    const int column = model.FieldIndex(field.fieldName);
    if (column < 0) return fail(ExcelExportResult::NotStarted, QStringLiteral("数据中没有字段") + field.fieldName);
    sources.append(column);
  }
  if (fields.size() > XlsxWriter::MaxColumn + 1)
    return fail(ExcelExportResult::NotStarted, QStringLiteral("数据超出Excel工作表的大小"));

  XlsxWriter writer;
  writer.SetRowByRow(true);
  if (!writer.Open(fileName)) return fail(ExcelExportResult::NotStarted, writer.Error());
  if (progress.started) progress.started();

  XlsxCellStyle header = SheetStyle();
  header.align = XlsxCellStyle::Align::Center;
  QList<XlsxCellStyle> styles;
  QList<bool> textColumns;
  for (int c = 0; c < fields.size(); ++c) {
    writer.SetColumnWidth(c, ColumnWidth, SheetStyle());
    writer.WriteText(0, c, fields[c].caption, header);
    XlsxCellStyle style = SheetStyle();
    // The list's row number ("序号") counts records: a whole number, not a text.
    const bool rowNumber = !model.RowNumberField().isEmpty() &&
                           fields[c].fieldName.compare(model.RowNumberField(), Qt::CaseInsensitive) == 0;
    style.numberFormat = allText     ? QStringLiteral("@")
                         : rowNumber ? QStringLiteral("0")
                                     : ExcelExportNumberFormat(fields[c].fieldName);
    textColumns.append(style.numberFormat == QLatin1String("@"));
    styles.append(style);
  }

  // Records go to the sheet as they are read: a long list is never held whole.
  bool tooLong = false;
  const bool read = model.VisitRecords([&](int r, const QVariant* values) {
    if (r + 1 > XlsxWriter::MaxRow) {
      tooLong = true;
      return false;
    }
    for (int c = 0; c < fields.size(); ++c) {
      const QVariant value = model.VisitedValue(r, values, sources[c]);
      double number = 0;
      // The column's format decides the cell's type: text columns keep every value as typed
      // (codes keep their leading zeros), the others hold numbers.
      if (!textColumns[c] && CellNumber(value, &number))
        writer.WriteNumber(r + 1, c, number, styles[c]);
      else
        writer.WriteText(r + 1, c, FormatCellValue(value, DisplayFormat()), styles[c]);
    }
    if (progress.recordDone) progress.recordDone(r + 1);
    return true;
  });
  if (tooLong) {
    writer.Discard();
    return fail(ExcelExportResult::Failed, QStringLiteral("数据超出Excel工作表的大小"));
  }
  if (!read) {
    writer.Discard();
    return fail(ExcelExportResult::Failed, QStringLiteral("读取数据时出错"));
  }
  if (!writer.Close()) return fail(ExcelExportResult::Failed, writer.Error());
  return ExcelExportResult::Written;
}
