#pragma once
// The chart of the money analyses: a Qt Charts view that also carries what the settings and the
// print preview change and Qt Charts lacks: the background gradient, a 3D look (a perspective tilt
// of the chart item from the elevation and rotation, each held within 45 degrees, fitted inside the
// chart area at a zoom of 100, scaled by the zoom and moved by the offsets), the print margins in per cent, proportional printing and
// the print resolution. Everything lasts as long as the object and is never stored.

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

class TKtChart : public QChartView {
  Q_OBJECT
 public:
  explicit TKtChart(QWidget* parent = nullptr);

  // "宋体" 12 pixels where it is installed, else the CJK font of the build.
  static QFont LabelFont();
  // Removes every series and axis (before a window draws its table again).
  void ClearSeries();

  // ---- Look (the settings dialog) ----
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor& color);
  bool GradientVisible() const { return gradientVisible_; }
  void SetGradientVisible(bool on);
  QColor GradientStart() const { return gradientStart_; }
  void SetGradientStart(const QColor& color);
  QColor GradientEnd() const { return gradientEnd_; }
  void SetGradientEnd(const QColor& color);
  bool LegendVisible() const;
  void SetLegendVisible(bool on);
  bool View3D() const { return view3D_; }
  void SetView3D(bool on);
  int Zoom3D() const { return zoom_; }  // per cent, 100 as laid out
  void SetZoom3D(int percent);
  int HorizOffset() const { return horizOffset_; }
  void SetHorizOffset(int percent);
  int VertOffset() const { return vertOffset_; }
  void SetVertOffset(int percent);
  int Elevation() const { return elevation_; }  // degrees, 0 to 360
  void SetElevation(int degrees);
  int Rotation() const { return rotation_; }
  void SetRotation(int degrees);

  // ---- Printing (the preview) ----
  QMargins PrintMargins() const { return printMargins_; }  // left, top, right, bottom in per cent
  void SetPrintMargins(const QMargins& margins) { printMargins_ = margins; }
  bool PrintProportional() const { return printProportional_; }
  void SetPrintProportional(bool on) { printProportional_ = on; }
  int PrintResolution() const { return printResolution_; }  // -100 fine to 0 normal
  void SetPrintResolution(int value) { printResolution_ = qBound(-100, value, 0); }

  // Draws the chart as shown into the target rectangle, laid out at the target's size in screen
  // pixels (devicePixelsPerPixel of the painter's device in one); a resolution below 0 lays it
  // out (1 + |r| / 100) times larger first and scales it in, so lines and fonts come out finer.
  void RenderTo(QPainter& painter, const QRectF& target, int resolution = 0, qreal devicePixelsPerPixel = 1);
  // Prints the chart on one page inside its print margins (proportional margins when asked).
  void Print(QPrinter& printer);
  // Saves the chart as shown: .bmp, .png or .pdf by the suffix; false when it cannot be written.
  bool SaveToFile(const QString& fileName);

  // The zoom tools: 110 % and 90 % of the plot, and back; Zoomed() says whether to undo.
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  bool Zoomed() const { return zoomed_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyBackground();
  void LayoutNow();
  void ApplyTransform();

  QColor backColor_ = Qt::white;
  bool gradientVisible_ = false;
  QColor gradientStart_ = Qt::white;
  QColor gradientEnd_ = QColor(0xC0, 0xC0, 0xC0);
  bool view3D_ = false;
  int zoom_ = 100;
  int horizOffset_ = 0;
  int vertOffset_ = 0;
  int elevation_ = 345;
  int rotation_ = 0;
  QMargins printMargins_{10, 10, 10, 10};
  bool printProportional_ = true;
  int printResolution_ = 0;
  bool zoomed_ = false;
};
