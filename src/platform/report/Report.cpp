/*
 * Loads stored templates into the held layout and prints the laid-out report to PDF.
 */
#include "platform/report/Report.h"

bool Report::LoadTemplate(const QByteArray& content, QString* error) {
  return LoadReportTemplate(content, &layout_, error);
}

bool Report::PrintToPdf(const QString& fileName, QString* error) const {
  return Run().SaveAsPdf(fileName, error);
}
