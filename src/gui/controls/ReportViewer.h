#pragma once
// The page viewer of the report preview: shows a laid-out report with three zoom modes and page
// navigation, reports its status, and prints (busy while it does).

#include <QPrinter>
#include <QString>
#include <QWidget>

#include "platform/report/ReportDocument.h"

class QPrintPreviewWidget;

class TReportViewer : public QWidget {
  Q_OBJECT

 public:
  enum class ZoomMode { WholePage, PageWidth, Percent100, Other };

  explicit TReportViewer(QWidget* parent = nullptr);
  ~TReportViewer() override;

  // Shows the document from its first page.
  void SetDocument(ReportDocument document);
  const ReportDocument& Document() const { return document_; }

  int PageCount() const;
  int CurrentPage() const;  // 1-based; 0 without pages
  void SetCurrentPage(int page);
  void FirstPage();
  void PriorPage();  // nothing on the first page
  void NextPage();   // nothing on the last page
  void LastPage();

  void SetZoomMode(ZoomMode mode);
  ZoomMode CurrentZoomMode() const;

  QString StatusText() const { return status_; }
  bool Busy() const { return busy_; }

  // Prints the document on the printer (the pages of its range; full-page mode is set), busy while
  // it runs; between pages only paint events are handled. False when the printer could not be
  // painted on.
  bool Print(QPrinter* printer);

  QPrintPreviewWidget* PreviewWidget() const { return preview_; }

 signals:
  void StatusChanged(const QString& text);
  void BusyChanged(bool busy);
  // Before a page goes to the printer.
  void PagePrinting(int page);
  // The zoom or the page shown changed.
  void ViewChanged();

 private:
  void PaintRequested(QPrinter* printer);
  void SetStatus(const QString& text);
  void ShowPageStatus();

  ReportDocument document_;
  QPrinter printer_;
  QPrintPreviewWidget* preview_;
  QString status_;
  bool busy_ = false;
};
