/*
 * Writes grid records to an .xlsx workbook or an HTML file by streaming them through the model's
 * VisitRecords, so only the current record and a bounded text buffer are held. Both writers put
 * the captions in a header row, then one row per record in the model's present order. When reading
 * fails, both drop the partial file. ExportGridRecords picks the writer by kind and hands the
 * reason back.
 */
#include "core/controls/GridExport.h"

#include <QSaveFile>

#include "core/controls/GridDataModel.h"
#include "platform/XlsxWriter.h"

namespace {

const QString TooLarge = QStringLiteral("数据超出Excel工作表的大小");
const QString ReadFailed = QStringLiteral("读取数据时出错");

// The records go out as they are read: a long list is never held whole.
bool WriteXlsx(const QString& fileName, const QList<GridExportColumn>& columns, GridDataModel& model, QString* error) {
  // The sheet's column limit is checked before any file is opened.
  if (columns.size() > XlsxWriter::MaxColumn + 1) {
    *error = TooLarge;
    return false;
  }
  XlsxWriter writer;
  writer.SetRowByRow(true);
  if (!writer.Open(fileName)) {
    *error = writer.Error();
    return false;
  }
  XlsxCellStyle header;
  header.align = XlsxCellStyle::Align::Center;
  QList<XlsxCellStyle> styles;
  for (int c = 0; c < columns.size(); ++c) {
    const GridExportColumn& column = columns[c];
    // Pixel widths become character widths at 7 pixels each, kept between 4 and 100: 80 pixels
    // gives about 11.4.
    writer.SetColumnWidth(c, qBound(4.0, column.widthPixels / 7.0, 100.0));
    writer.WriteText(0, c, column.caption, header);
    XlsxCellStyle style;
    style.numberFormat = column.format.ExcelFormat();
    switch (column.alignment) {
      case GridAlignment::Left: style.align = XlsxCellStyle::Align::Left; break;
      case GridAlignment::Right: style.align = XlsxCellStyle::Align::Right; break;
      case GridAlignment::Center: style.align = XlsxCellStyle::Align::Center; break;
    }
    styles.append(style);
  }
  // Text cells keep each column's alignment but drop its number format.
  QList<XlsxCellStyle> textStyles = styles;
  for (XlsxCellStyle& text : textStyles) text.numberFormat.clear();
  bool tooLong = false;
  const bool read = model.VisitRecords([&](int r, const QVariant* values) {
    // Row 0 holds the captions, so record r goes to row r + 1. A record past the last row stops
    // the visit and fails the whole export.
    if (r + 1 > XlsxWriter::MaxRow) {
      tooLong = true;
      return false;
    }
    for (int c = 0; c < columns.size(); ++c) {
      const GridExportColumn& column = columns[c];
      const QVariant value = model.VisitedValue(r, values, column.sourceColumn);
      double number = 0;
      // Non-text values, and texts in a number column, go in as numbers when CellNumber converts
      // them. Everything else goes in as text formatted with an empty DisplayFormat.
      const bool isNumber = value.typeId() != QMetaType::QString || column.number;
      if (isNumber && CellNumber(value, &number))
        writer.WriteNumber(r + 1, c, number, styles[c]);
      else
        writer.WriteText(r + 1, c, FormatCellValue(value, DisplayFormat()), textStyles[c]);
    }
    return true;
  });
  if (tooLong || !read) {
    // The workbook is discarded instead of closed, so no partial file is kept.
    writer.Discard();
    *error = tooLong ? TooLarge : ReadFailed;
    return false;
  }
  if (!writer.Close()) {
    *error = writer.Error();
    return false;
  }
  return true;
}

QString HtmlAlign(GridAlignment alignment) {
  switch (alignment) {
    case GridAlignment::Left: return QString();
    case GridAlignment::Right: return QStringLiteral(" align=\"right\"");
    case GridAlignment::Center: return QStringLiteral(" align=\"center\"");
  }
  return QString();
}

bool WriteHtml(const QString& fileName, const QList<GridExportColumn>& columns, GridDataModel& model, QString* error) {
  // QSaveFile writes elsewhere until commit, so a cancelled export leaves any existing file as it
  // was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    *error = file.errorString();
    return false;
  }
  QString html;
  html += QStringLiteral(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Data</title>\n</head>\n<body>\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
  for (const GridExportColumn& column : columns)
    html += QStringLiteral("<th>") + column.caption.toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>\n");
  const bool read = model.VisitRecords([&](int r, const QVariant* values) {
    html += QStringLiteral("<tr>");
    for (const GridExportColumn& column : columns) {
      const QString text = FormatCellValue(model.VisitedValue(r, values, column.sourceColumn), column.format);
      html += QStringLiteral("<td") + HtmlAlign(column.alignment) + QLatin1Char('>') + text.toHtmlEscaped() +
              QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>\n");
    // The text goes to the file once it passes 1<<20 characters, which bounds memory for long
    // lists.
    if (html.size() > (1 << 20)) {
      file.write(html.toUtf8());
      html.clear();
    }
    return true;
  });
  if (!read) {
    file.cancelWriting();
    *error = ReadFailed;
    return false;
  }
  html += QStringLiteral("</table>\n</body>\n</html>\n");
  file.write(html.toUtf8());
  if (!file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace

// Matching ignores case, so "Report.HTML" is Html.
GridExportKind ExportKindOfFile(const QString& fileName, GridExportKind fallback) {
  const QString lower = fileName.toLower();
  if (lower.endsWith(QLatin1String(".xlsx"))) return GridExportKind::Xlsx;
  if (lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html"))) return GridExportKind::Html;
  return fallback;
}

bool ExportGridRecords(const QString& fileName, GridExportKind kind, const QList<GridExportColumn>& columns,
                       GridDataModel& model, QString* error) {
  // A local reason lets the writers always set one, even when the caller passes a null error.
  QString reason;
  const bool ok = kind == GridExportKind::Xlsx ? WriteXlsx(fileName, columns, model, &reason)
                                               : WriteHtml(fileName, columns, model, &reason);
  if (!ok && error) *error = reason;
  return ok;
}
