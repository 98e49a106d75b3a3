#pragma once
// The printers a chart is printed on: the chart tools check that one is installed before the print
// preview opens, the preview offers them.

#include <QPrinter>
#include <QStringList>
#include <functional>

class QWidget;

// The printers the preview offers and how one is made the printer: the system's by default;
// tests put a PDF file in their place.
struct ChartPrinterSeam {
  std::function<QStringList()> names;
  std::function<void(QPrinter&, const QString&)> select;
  std::function<bool(QPrinter&, QWidget*)> setup;  // "打印设置"; false when cancelled
};
const ChartPrinterSeam& ChartPrinters();
void SetChartPrinters(ChartPrinterSeam seam);  // empty members take the system's
bool ChartPrinterInstalled();
