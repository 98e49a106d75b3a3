/*
 * Puts a QPrintPreviewWidget on the viewer's own high-resolution, full-page printer. SetDocument
 * stores the document and refreshes the preview, which then asks PaintRequested to paint every
 * page. Navigation and zoom go straight to the preview widget, and each page change becomes a
 * status text that is emitted only when it differs. Print sends the document to another printer
 * while busy_ is set, and busy_ stops the preview's change signal from overwriting the per-page
 * progress text.
 */
#include "gui/controls/ReportViewer.h"

#include "gui/controls/Progress.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QVBoxLayout>
#include <cmath>

TReportViewer::TReportViewer(QWidget* parent)
    : QWidget(parent), printer_(QPrinter::HighResolution), preview_(nullptr) {
  setObjectName(QStringLiteral("ppViewer1"));
  printer_.setFullPage(true);
  preview_ = new QPrintPreviewWidget(&printer_, this);
  preview_->setObjectName(QStringLiteral("PreviewWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(preview_);
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, &TReportViewer::PaintRequested);
  // While printing, the status holds the progress text, so the page status is shown only when not
  // busy. ViewChanged is emitted either way.
  connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this]() {
    if (!busy_) ShowPageStatus();
    emit ViewChanged();
  });
  preview_->fitInView();
}

TReportViewer::~TReportViewer() = default;

void TReportViewer::SetDocument(ReportDocument document) {
  document_ = std::move(document);
  printer_.setPageLayout(document_.PageLayout());
  printer_.setDocName(document_.title);
  preview_->updatePreview();
  preview_->setCurrentPage(1);
  ShowPageStatus();
}

void TReportViewer::PaintRequested(QPrinter* printer) {
  QPainter painter;
  if (!painter.begin(printer)) return;
  for (int i = 0; i < document_.PageCount(); ++i) {
    // The painter's begin already opened the first page, so newPage is called only before the
    // second and later pages.
    if (i > 0) printer->newPage();
    document_.PaintPage(painter, i);
  }
  painter.end();
}

int TReportViewer::PageCount() const { return document_.PageCount(); }

int TReportViewer::CurrentPage() const { return PageCount() > 0 ? preview_->currentPage() : 0; }

void TReportViewer::SetCurrentPage(int page) {
  // Out-of-range pages and the page already shown are ignored. PriorPage on page 1 asks for 0 and
  // NextPage on the last page asks past it, so both do nothing, and with no pages every request
  // fails.
  if (page < 1 || page > PageCount() || page == CurrentPage()) return;
  preview_->setCurrentPage(page);
  ShowPageStatus();
}

void TReportViewer::FirstPage() { SetCurrentPage(1); }
void TReportViewer::PriorPage() { SetCurrentPage(CurrentPage() - 1); }
void TReportViewer::NextPage() { SetCurrentPage(CurrentPage() + 1); }
void TReportViewer::LastPage() { SetCurrentPage(PageCount()); }

void TReportViewer::SetZoomMode(ZoomMode mode) {
  switch (mode) {
    case ZoomMode::WholePage: preview_->fitInView(); break;
    case ZoomMode::PageWidth: preview_->fitToWidth(); break;
    case ZoomMode::Percent100:
      preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
      preview_->setZoomFactor(1.0);
      break;
    case ZoomMode::Other: break;
  }
}

// Custom zoom counts as Percent100 only when the factor is 1.0 within 1e-9; a factor of 1.5 reads
// back as Other.
TReportViewer::ZoomMode TReportViewer::CurrentZoomMode() const {
  switch (preview_->zoomMode()) {
    case QPrintPreviewWidget::FitInView: return ZoomMode::WholePage;
    case QPrintPreviewWidget::FitToWidth: return ZoomMode::PageWidth;
    case QPrintPreviewWidget::CustomZoom: break;
  }
  return std::abs(preview_->zoomFactor() - 1.0) < 1e-9 ? ZoomMode::Percent100 : ZoomMode::Other;
}

bool TReportViewer::Print(QPrinter* printer) {
  if (busy_ || !printer) return false;
  busy_ = true;
  emit BusyChanged(true);
  printer->setFullPage(true);
  // This is the page count shown in the progress text. A range with no upper bound (toPage 0)
  // means every page, and toPage 12 on an 8-page document gives 8.
  const int last = printer->toPage() > 0 ? std::min(printer->toPage(), PageCount()) : PageCount();
  const bool printed = document_.Print(*printer, printer->fromPage(), printer->toPage(), [&](int page) {
    SetStatus(QStringLiteral("正在打印第 %1 页，共 %2 页").arg(page).arg(last));
    emit PagePrinting(page);
    // Let the window repaint, and nothing else: no command may run in the middle of a print.
    ProcessPaintEvents();
    return true;
  });
  busy_ = false;
  emit BusyChanged(false);
  if (printed) SetStatus(QStringLiteral("打印完毕"));
  else ShowPageStatus();
  return printed;
}

void TReportViewer::SetStatus(const QString& text) {
  if (text == status_) return;
  status_ = text;
  emit StatusChanged(text);
}

void TReportViewer::ShowPageStatus() {
  SetStatus(PageCount() > 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(CurrentPage()).arg(PageCount())
                            : QStringLiteral("没有可打印的页"));
}
