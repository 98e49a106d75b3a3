#pragma once
// Helpers of the stock window tests: a column of a list's records as text, and prints caught as a
// PDF file with their first page as a picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include "core/controls/GridDataModel.h"
#include "core/reports/ReportPrint.h"
#include "core/shell/ShellHooks.h"
#include "support/core/ReportTestSupport.h"

inline QStringList Column(const GridDataModel& model, const QString& field) {
  QStringList values;
  for (int row = 0; row < model.rowCount(); ++row) values << model.Value(row, field).toString();
  return values;
}

// While it lives, the preview writes each print to the PDF file and draws its first page.
class PrintCatcher {
 public:
  explicit PrintCatcher(QString pdf) : pdf_(std::move(pdf)) {
    previous_ = SetReportPreviewer([this](Report& report, const std::optional<PrintCountTarget>&) {
      ++prints;
      QString error;
      EXPECT_TRUE(report.PrintToPdf(pdf_, &error)) << error.toStdString();
      const ReportDocument document = report.Run();
      pageCount = document.PageCount();
      firstPage = document.RenderPage(0, 110);
    });
  }
  ~PrintCatcher() { SetReportPreviewer(previous_); }
  PrintCatcher(const PrintCatcher&) = delete;
  PrintCatcher& operator=(const PrintCatcher&) = delete;
  // The text of a page of the last print (1-based).
  QString Page(int page) const { return PdfPageText(pdf_, page); }

  int prints = 0;
  int pageCount = 0;
  QImage firstPage;

 private:
  QString pdf_;
  ReportPreviewer previous_;
};

// Puts the start-up alert's hooks back as they were (RegisterStockWindows sets them).
class AlertHooksScope {
 public:
  AlertHooksScope() : start_(ShellHooks::StartForeWarnAlert), show_(ShellHooks::ShowStockForeWarnAlert) {}
  ~AlertHooksScope() {
    ShellHooks::StartForeWarnAlert = start_;
    ShellHooks::ShowStockForeWarnAlert = show_;
  }
  AlertHooksScope(const AlertHooksScope&) = delete;
  AlertHooksScope& operator=(const AlertHooksScope&) = delete;

 private:
  decltype(ShellHooks::StartForeWarnAlert) start_;
  decltype(ShellHooks::ShowStockForeWarnAlert) show_;
};
