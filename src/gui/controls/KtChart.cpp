#include "gui/controls/KtChart.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTransform>
#include <QtMath>

#include "core/reports/ChartPageGeometry.h"

namespace {

// An angle of the 3D view as a tilt: 0..360 read as -180..180, held within 45 degrees.
qreal TiltOf(int degrees) {
  int a = degrees % 360;
  if (a > 180) a -= 360;
  return qBound(-45, a, 45);
}

}  // namespace

TKtChart::TKtChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("ChartStat"));
  setRenderHint(QPainter::Antialiasing);
  chart()->legend()->setAlignment(Qt::AlignRight);
  ApplyBackground();
}

QFont TKtChart::LabelFont() {
  QString family = QStringLiteral("宋体");
  if (!QFontDatabase::hasFamily(family)) {
    for (const QString& other : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")})
      if (QFontDatabase::hasFamily(other)) {
        family = other;
        break;
      }
  }
  QFont font(family);
  font.setPixelSize(12);
  return font;
}

void TKtChart::ClearSeries() {
  QChart* c = chart();
  c->removeAllSeries();
  for (QAbstractAxis* axis : c->axes()) {
    c->removeAxis(axis);
    delete axis;
  }
}

void TKtChart::SetBackColor(const QColor& color) {
  backColor_ = color;
  ApplyBackground();
}

void TKtChart::SetGradientVisible(bool on) {
  gradientVisible_ = on;
  ApplyBackground();
}

void TKtChart::SetGradientStart(const QColor& color) {
  gradientStart_ = color;
  ApplyBackground();
}

void TKtChart::SetGradientEnd(const QColor& color) {
  gradientEnd_ = color;
  ApplyBackground();
}

bool TKtChart::LegendVisible() const { return chart()->legend()->isVisible(); }
void TKtChart::SetLegendVisible(bool on) { chart()->legend()->setVisible(on); }

void TKtChart::SetView3D(bool on) {
  view3D_ = on;
  ApplyTransform();
}
void TKtChart::SetZoom3D(int percent) {
  zoom_ = qBound(0, percent, 200);
  ApplyTransform();
}
void TKtChart::SetHorizOffset(int percent) {
  horizOffset_ = percent;
  ApplyTransform();
}
void TKtChart::SetVertOffset(int percent) {
  vertOffset_ = percent;
  ApplyTransform();
}
void TKtChart::SetElevation(int degrees) {
  elevation_ = degrees;
  ApplyTransform();
}
void TKtChart::SetRotation(int degrees) {
  rotation_ = degrees;
  ApplyTransform();
}

void TKtChart::ApplyBackground() {
  chart()->setBackgroundRoundness(0);
  if (gradientVisible_) {
    // Top to bottom, as the settings show it.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, gradientStart_);
    gradient.setColorAt(1, gradientEnd_);
    chart()->setBackgroundBrush(gradient);
  } else {
    chart()->setBackgroundBrush(backColor_);
  }
  setBackgroundBrush(backColor_);
}

void TKtChart::ApplyTransform() {
  QChart* c = chart();
  if (!view3D_) {
    c->setTransform(QTransform());
    return;
  }
  // The tilt about the chart's centre widens one edge in perspective; scaled back until the tilted
  // chart lies inside the chart area again and centred there, so no title or axis label is cut.
  // The zoom and the offsets then act on that fitted picture, as the user sets them.
  const QRectF r = c->rect();
  if (r.isEmpty()) return;
  QTransform tilt;
  tilt.rotate(TiltOf(elevation_), Qt::XAxis);
  tilt.rotate(TiltOf(rotation_), Qt::YAxis);
  const QRectF tilted = tilt.mapRect(QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()));
  const qreal fit = qMin<qreal>(1, qMin(r.width() / tilted.width(), r.height() / tilted.height()));
  const qreal scale = fit * zoom_ / 100.0;
  const QPointF centre = r.center();
  c->setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * tilt *
                  QTransform::fromTranslate(-tilted.center().x(), -tilted.center().y()) *
                  QTransform::fromScale(scale, scale) *
                  QTransform::fromTranslate(centre.x() + r.width() * horizOffset_ / 100.0,
                                            centre.y() + r.height() * vertOffset_ / 100.0));
}

void TKtChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The tilt is worked out from the chart's size.
  if (view3D_) ApplyTransform();
}

void TKtChart::RenderTo(QPainter& painter, const QRectF& target, int resolution, qreal devicePixelsPerPixel) {
  const qreal factor = 1 + qAbs(qBound(-100, resolution, 0)) / 100.0;
  const qreal scale = devicePixelsPerPixel > 0 ? devicePixelsPerPixel : 1;
  const QSize logical = (target.size() / scale * factor).toSize().expandedTo(QSize(1, 1));
  // Lay the chart out at the logical size in a scene of its own and draw it scaled into the target.
  const QRectF rect = chart()->geometry();
  chart()->resize(logical);
  LayoutNow();
  ApplyTransform();
  QGraphicsScene* s = scene();
  painter.save();
  s->render(&painter, target, QRectF(QPointF(0, 0), QSizeF(logical)));
  painter.restore();
  chart()->setGeometry(rect);
  LayoutNow();
  ApplyTransform();
}

void TKtChart::LayoutNow() {
  // The chart lays itself out on a posted request; drawing at another size needs it at once.
  QCoreApplication::sendPostedEvents(chart(), QEvent::LayoutRequest);
  if (QGraphicsLayout* layout = chart()->layout()) layout->activate();
}

void TKtChart::Print(QPrinter& printer) {
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  QMargins margins = printMargins_;
  if (printProportional_) margins = ProportionalMargins(page.size(), margins, size());
  const TPageRect full{0, 0, page.width(), page.height()};
  const TPageRect r = ChartRectFromMargins(full, margins);
  QPainter painter(&printer);
  // Laid out in screen pixels, so fonts and lines keep their size on the paper.
  RenderTo(painter, QRectF(r.Left, r.Top, r.Width(), r.Height()), printResolution_, printer.resolution() / 96.0);
}

bool TKtChart::SaveToFile(const QString& fileName) {
  const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
  const QSize shown = size().expandedTo(QSize(200, 150));
  if (suffix == QLatin1String("pdf")) {
    QPdfWriter writer(fileName);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QSizeF(shown), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    const QRect target = writer.pageLayout().paintRectPixels(writer.resolution());
    RenderTo(painter, QRectF(QPointF(0, 0), QSizeF(target.size())));
    return painter.end();
  }
  QImage image(shown, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderTo(painter, QRectF(QPointF(0, 0), QSizeF(shown)));
  }
  return image.save(fileName, suffix == QLatin1String("bmp") ? "BMP" : "PNG");
}

void TKtChart::ZoomIn() {
  chart()->zoom(1.1);
  zoomed_ = true;
}
void TKtChart::ZoomOut() {
  chart()->zoom(0.9);
  zoomed_ = true;
}
void TKtChart::ZoomReset() {
  chart()->zoomReset();
  zoomed_ = false;
}
