#pragma once
// Reads a workbook the program wrote with openpyxl (the Debian /usr/bin/python3), so that tests
// check what a real reader sees.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

struct XlsxCellReadBack {
  QVariant value;        // number (double), text, or null
  QString numberFormat;  // "General" when none
  QString horizontal;    // alignment: "" (general), "left", "center", "right"
  QString fontName;
  double fontSize = 0;
};

struct XlsxReadBack {
  bool ok = false;
  QString error;
  QString sheetTitle;
  QList<QList<XlsxCellReadBack>> rows;  // the used range, row by row
  QMap<QString, double> columnWidths;   // by column letter
  QStringList mergedRanges;             // "A1:F1", sorted
  // The value of a cell as text ("" for null; numbers in their shortest form).
  QString Text(int row, int column) const;
};

XlsxReadBack ReadXlsxBack(const QString& fileName);
