/*
 * Keeps one process-wide set of printer hooks that chart printing goes through. By default the
 * hooks use the system's printer list, printer selection and page-setup dialog. SetChartPrinters
 * replaces the hooks, and ChartPrinters fills any hook left empty before handing them out.
 */
#include "gui/controls/ChartPrinters.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrinterInfo>

namespace {

ChartPrinterSeam& Seam() {
  static ChartPrinterSeam seam;
  return seam;
}

ChartPrinterSeam SystemPrinters() {
  ChartPrinterSeam s;
  s.names = [] { return QPrinterInfo::availablePrinterNames(); };
  s.select = [](QPrinter& printer, const QString& name) { printer.setPrinterName(name); };
  s.setup = [](QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };
  return s;
}

}  // namespace

const ChartPrinterSeam& ChartPrinters() {
  ChartPrinterSeam& seam = Seam();
  // Only the empty members are filled, so a caller may replace just one hook and keep the system's
  // others.
  if (!seam.names || !seam.select || !seam.setup) {
    const ChartPrinterSeam system = SystemPrinters();
    if (!seam.names) seam.names = system.names;
    if (!seam.select) seam.select = system.select;
    if (!seam.setup) seam.setup = system.setup;
  }
  return seam;
}

void SetChartPrinters(ChartPrinterSeam seam) { Seam() = std::move(seam); }

bool ChartPrinterInstalled() { return !ChartPrinters().names().isEmpty(); }
