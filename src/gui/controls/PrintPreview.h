#pragma once
// The report preview "报表预览": every print to the screen opens here (InstallReportPreviewer
// registers it at start). A maximised window with a tool bar (print, three zoom modes, page
// navigation, close), the page viewer and a status line. When shown it gives the report's data
// fields the display formats of their field names and tagged labels the goods field captions;
// printing a bill counts the print once the print dialog was accepted.

#include <QDialog>
#include <functional>
#include <optional>

#include "core/shell/PrintCount.h"
#include "platform/report/Report.h"

class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TReportViewer;

class TrbPrintPreview : public QDialog {
  Q_OBJECT

 public:
  TrbPrintPreview(Report& report, const std::optional<PrintCountTarget>& printCount, QWidget* parent = nullptr);
  ~TrbPrintPreview() override;

  TReportViewer* Viewer() const { return viewer_; }
  QStatusBar* StatusBar() const { return statusBar_; }
  QToolButton* Button(const char* objectName) const;

  // "打 印": asks the print dialog, prints, and counts the print of a bill.
  void PrintReport();
  // Sets each zoom button down exactly when its mode is the viewer's.
  void UpdateZoomButtons();
  // Esc and the close commands do nothing in the middle of a print.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QToolButton* AddButton(const char* objectName, const QString& caption, const QString& hint, int image);
  void Prepare();
  void SetBusy(bool busy);

  Report& report_;
  std::optional<PrintCountTarget> printCount_;
  QToolBar* toolBar_;
  TReportViewer* viewer_;
  QStatusBar* statusBar_;
};

// Shows the preview of the report modally and frees it when it closes.
void ShowPrintPreview(Report& report, const std::optional<PrintCountTarget>& printCount);
// Registers the preview as the previewer of every print to the screen (core/reports/ReportPrint.h).
void InstallReportPreviewer();

// The print dialog: sets up the printer and says whether to print. Tests replace it.
using PrintDialogRunner = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
// Installs a replacement; an empty one restores the real dialog. Returns the one replaced.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);
