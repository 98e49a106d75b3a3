#pragma once
// "打印" (TFM4ChartPreview): the print preview of a chart on a page of the chosen printer, with
// margins typed or dragged on the page (TTeePreviewPage), the paper orientation (landscape when
// it opens), proportional printing and the print resolution, and printing. It works on a printer
// of its own, so the system's printer settings stay as they were.

#include <QDialog>
#include <QMargins>
#include <QPicture>
#include <QPrinter>
#include <QStringList>
#include <functional>

#include "core/reports/ChartPageGeometry.h"
#include "gui/controls/ChartPrinters.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class TKtChart;


// Shows the preview for the chart modally, then redraws the chart. Callers check first that a
// printer is installed.
void ShowChartPreview(QWidget* owner, TKtChart* chart);

class TTeePreviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit TTeePreviewPage(QWidget* parent = nullptr);

  void SetImage(TKtChart* chart);
  TKtChart* Image() const { return chart_; }
  void SetShowMargins(bool on);
  bool ShowMargins() const { return showMargins_; }
  // The page's size in printer pixels, asked on every paint.
  void SetPageSize(std::function<QSize()> pageSize) { pageSize_ = std::move(pageSize); }
  // Called with (switch proportional printing off, new margins) when a drag changed the margins.
  void SetMarginsChanged(std::function<void(bool, const QMargins&)> handler) { marginsChanged_ = std::move(handler); }

  TPageRect PaperRect() const;
  TPageRect ChartRect() const;
  TPreviewDrag DragMode() const { return dragMode_; }
  // Prints the chart on the printer with its margins, proportional flag and resolution.
  void PrintChart(QPrinter& printer);
  // A fresh picture of the chart (after its look changed).
  void RefreshImage();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TKtChart* chart_ = nullptr;
  QPicture picture_;
  QSize pictureSize_;
  bool showMargins_ = true;
  bool showImage_ = true;
  bool allowResize_ = true;
  bool allowMove_ = true;
  QColor paperColour_ = Qt::white;
  TPreviewDrag dragMode_ = pdNone;
  QPoint downPoint_;
  TPageRect downRect_;
  TPageRect dragRect_;
  std::function<QSize()> pageSize_;
  std::function<void(bool, const QMargins&)> marginsChanged_;
};

class TFM4ChartPreview : public QDialog {
  Q_OBJECT
 public:
  TFM4ChartPreview(QWidget* owner, TKtChart* chart);

  TTeePreviewPage* Page() const { return page_; }
  QPrinter& Printer() { return printer_; }
  QComboBox* PrinterBox() const { return cbPrinters_; }
  QRadioButton* PortraitButton() const { return rbPortrait_; }
  QRadioButton* LandscapeButton() const { return rbLandscape_; }
  // 0 top, 1 left, 2 bottom, 3 right.
  QSpinBox* MarginBox(int i) const { return boxes_[i]; }
  QPushButton* RestoreMarginsButton() const { return btnRestore_; }
  QCheckBox* ProportionalBox() const { return cbProportional_; }
  QScrollBar* ResolutionBar() const { return sbResolution_; }
  QMargins SavedMargins() const { return saved_; }

  // "打印": the chart on the chosen printer.
  void PrintNow();
  // "恢复边距".
  void RestoreMargins();
  // The margins shown and the page redrawn; the page calls it when the user drags.
  void ChangeMargins(bool switchProportionalOff, const QMargins& margins);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillPrinters();
  void SetOrientation(bool landscape);
  void ApplyProportional();
  void MarginBoxChanged(int box);
  void RefreshPreview();
  void ShowMarginsInBoxes(const QMargins& m);
  QSize PageSize() const;

  TKtChart* chart_;
  QPrinter printer_;
  QMargins saved_;
  bool initialising_ = true;
  bool changingMargins_ = false;
  bool changingProportional_ = false;
  TTeePreviewPage* page_;
  QComboBox* cbPrinters_;
  QRadioButton* rbPortrait_;
  QRadioButton* rbLandscape_;
  QSpinBox* boxes_[4];
  QCheckBox* cbShowMargins_;
  QPushButton* btnRestore_;
  QScrollBar* sbResolution_;
  QCheckBox* cbProportional_;
};
