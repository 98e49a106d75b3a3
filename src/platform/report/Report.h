#pragma once
// A report as a printing window holds it: a layout (its built-in one written in code, or a stored
// template loaded over it), the data pipelines of this print, and the render options. Printing to
// the screen goes through the preview (core/reports/ReportPrint.h); the same report prints to a
// printer or a PDF file.

#include <QByteArray>
#include <QString>

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportJson.h"
#include "platform/report/ReportPipeline.h"
#include "platform/report/ReportTemplate.h"

class Report {
 public:
  Report() = default;
  explicit Report(const ReportTemplate& layout) : layout_(layout) {}

  ReportTemplate& Layout() { return layout_; }
  const ReportTemplate& Layout() const { return layout_; }
  void SetLayout(const ReportTemplate& layout) { layout_ = layout; }

  ReportData& Data() { return data_; }
  const ReportData& Data() const { return data_; }

  ReportRenderOptions& Options() { return options_; }
  const ReportRenderOptions& Options() const { return options_; }

  // Replaces the layout by a stored template (ReportList.ReportContent). On failure the layout
  // stays as it was and *error holds the message for the user; the print must then stop.
  bool LoadTemplate(const QByteArray& content, QString* error);
  // The layout as a template to store.
  QByteArray SaveTemplate() const { return SaveReportTemplate(layout_); }

  // Sets the text of the label of that name; false when the layout has none (a template without
  // that label simply does not show it).
  bool SetLabelText(const QString& itemName, const QString& text) { return layout_.SetLabelText(itemName, text); }

  // Lays the report out into pages.
  ReportDocument Run() const { return LayoutReport(layout_, data_, options_); }
  // Lays it out and writes it to a PDF file; false with the reason.
  bool PrintToPdf(const QString& fileName, QString* error = nullptr) const;

 private:
  ReportTemplate layout_;
  ReportData data_;
  ReportRenderOptions options_;
};
