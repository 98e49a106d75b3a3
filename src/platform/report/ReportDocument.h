#pragma once
// A report laid out into pages, and its drawing. LayoutReport paginates a template over its data
// pipelines once; the pages then draw the same on the screen, a printer and a PDF file (text is
// measured on fonts sized in millimetres, never on the device).

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/report/ReportPipeline.h"
#include "platform/report/ReportTemplate.h"

class QPagedPaintDevice;
class QPainter;

struct ReportRenderOptions {
  // The moment the print date and time items show; invalid: now.
  QDateTime printTime;
  // Sums marked restartEachPage start again at the top of each page.
  bool restartFlaggedSums = true;
};

// An item as placed on a page: a copy of the template item at its place on the sheet (mm from the
// sheet's top-left corner), with its text broken into lines or its picture.
struct PlacedItem {
  ReportItem item;
  QRectF rect;
  QStringList lines;  // text items; page number and page count are filled when drawn
  QImage image;
};

struct ReportPage {
  std::vector<PlacedItem> items;
};

class ReportDocument {
 public:
  PageSetup page;
  QString title;
  std::vector<ReportPage> pages;

  int PageCount() const { return static_cast<int>(pages.size()); }
  // Paper, orientation and no margins (the layout keeps its own margins).
  QPageLayout PageLayout() const;

  // Draws a page (0-based) with the painter's origin at the sheet's top-left corner, scaled for
  // the resolution of the painter's device.
  void PaintPage(QPainter& painter, int index) const;
  // The page as a picture at that resolution (white paper).
  QImage RenderPage(int index, double dotsPerInch) const;
  // The texts of a page as drawn, in placing order.
  QStringList PageTexts(int index) const;

  // Prints the pages from..to (1-based, 0 for the first or the last) on a paged device (a printer
  // in full-page mode, a PDF writer), giving it the page layout first. beforePage runs before each
  // page with its number; returning false stops. False when the device cannot be painted on or a
  // page was stopped.
  bool Print(QPagedPaintDevice& device, int fromPage = 0, int toPage = 0,
             const std::function<bool(int page)>& beforePage = {}) const;
  // Writes every page to a PDF file; false with the reason when it cannot be written.
  bool SaveAsPdf(const QString& fileName, QString* error = nullptr) const;
};

// Paginates the template over the data.
ReportDocument LayoutReport(const ReportTemplate& layout, const ReportData& data,
                            const ReportRenderOptions& options = {});
