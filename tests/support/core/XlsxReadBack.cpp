/*
 * Runs an inline Python script that uses openpyxl on a workbook, and turns the JSON it prints into
 * an XlsxReadBack. The result holds the active sheet's title, each cell's value and formatting,
 * the column widths and the merged ranges. ReadXlsxBack fills the struct and sets ok only after
 * Python exited with code 0. Text then reads single cells from the filled rows.
 */
#include "support/core/XlsxReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The script prints one JSON object on stdout. default=str turns values that JSON cannot hold into
// strings, so they arrive here as text, and a missing font size becomes 0.
const char* const Script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
rows = []
for row in ws.iter_rows():
    rows.append([{"v": c.value, "f": c.number_format, "h": c.alignment.horizontal or "",
                  "font": c.font.name or "", "size": float(c.font.sz or 0)} for c in row])
widths = {k: v.width for k, v in ws.column_dimensions.items()}
merged = sorted(str(r) for r in ws.merged_cells.ranges)
sys.stdout.write(json.dumps({"title": ws.title, "rows": rows, "widths": widths, "merged": merged}, default=str))
)PY";

}  // namespace

QString XlsxReadBack::Text(int row, int column) const {
  // A row or column outside the rows read gives an empty string instead of failing, so ragged rows
  // can be probed freely.
  if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size()) return {};
  const QVariant& v = rows[row][column].value;
  if (v.isNull()) return {};
  // Fifteen significant digits in 'g' form print 3.0 as "3" and 0.1 as "0.1".
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

XlsxReadBack ReadXlsxBack(const QString& fileName) {
  XlsxReadBack result;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), fileName});
  // A run longer than 60 seconds or a nonzero exit code leaves ok false, with Python's stderr as
  // the error.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    result.error = QString::fromUtf8(python.readAllStandardError());
    return result;
  }
  const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  result.sheetTitle = root.value(QStringLiteral("title")).toString();
  for (const QJsonValue& rowValue : root.value(QStringLiteral("rows")).toArray()) {
    QList<XlsxCellReadBack> row;
    for (const QJsonValue& cellValue : rowValue.toArray()) {
      const QJsonObject cell = cellValue.toObject();
      XlsxCellReadBack c;
      const QJsonValue v = cell.value(QStringLiteral("v"));
      // Qt reads every JSON number as a double, so integers land here too; null leaves value as a
      // null QVariant, which Text shows as "".
      if (v.isDouble()) c.value = v.toDouble();
      else if (v.isString()) c.value = v.toString();
      else if (v.isBool()) c.value = v.toBool();
      c.numberFormat = cell.value(QStringLiteral("f")).toString();
      c.horizontal = cell.value(QStringLiteral("h")).toString();
      c.fontName = cell.value(QStringLiteral("font")).toString();
      c.fontSize = cell.value(QStringLiteral("size")).toDouble();
      row.append(c);
    }
    result.rows.append(row);
  }
  const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
  for (auto it = widths.begin(); it != widths.end(); ++it) result.columnWidths.insert(it.key(), it.value().toDouble());
  for (const QJsonValue& range : root.value(QStringLiteral("merged")).toArray()) result.mergedRanges << range.toString();
  result.ok = true;
  return result;
}
