/*
 * Computes integer geometry for a chart print preview. It fits a page of given proportions into a
 * client area and converts between a chart rectangle and margins given as whole percentages of the
 * paper. HitTest finds which edge, corner or body a point grabs. DragChartRect applies that mode
 * using the rectangle and point saved at mouse-down, keeping the chart on the paper.
 * ProportionalMargins re-centres a chart of fixed aspect inside the margin box.
 */
#include "core/reports/ChartPageGeometry.h"

#include <QtGlobal>
#include <cstdlib>

namespace {

constexpr int HitDistance = 5;

// A point counts as on a line within 5 pixels on either side.
bool Near(int a, int b) { return std::abs(a - b) <= HitDistance; }

}  // namespace

// For example, client 800×600 and page 210×297 (portrait) give height 540 and width 381, with top
// at 30 and left at 209.
TPageRect CalcPaperRect(QSize client, int pageWidth, int pageHeight) {
  TPageRect paper;
  const int cw = client.width();
  const int ch = client.height();
  if (cw <= 0 || ch <= 0) return paper;
  if (pageWidth < pageHeight) {
    const int height = ch - qRound(ch * 0.1);
    // The 64-bit product keeps large sizes from overflowing, and the zero check avoids dividing by
    // zero.
    const int width = pageHeight == 0 ? cw : int(qint64(height) * pageWidth / pageHeight);
    paper.Top = qRound(ch * 0.05);
    paper.Bottom = paper.Top + height;
    paper.Left = (cw - width) / 2;
    paper.Right = paper.Left + width;
  } else {
    const int width = cw - qRound(cw * 0.1);
    const int height = pageWidth == 0 ? ch : int(qint64(width) * pageHeight / pageWidth);
    paper.Left = qRound(cw * 0.05);
    paper.Right = paper.Left + width;
    paper.Top = (ch - height) / 2;
    paper.Bottom = paper.Top + height;
  }
  if (paper.IsEmpty()) return {};
  return paper;
}

// Integer division truncates. For example, width 381 at 10% gives 38.
TPageRect ChartRectFromMargins(const TPageRect& paper, const QMargins& m) {
  const int w = paper.Width();
  const int h = paper.Height();
  return {paper.Left + m.left() * w / 100, paper.Top + m.top() * h / 100, paper.Right - m.right() * w / 100,
          paper.Bottom - m.bottom() * h / 100};
}

// Division truncates, so a round trip through ChartRectFromMargins can drift by one percent. Empty
// paper leaves margins untouched.
bool MarginsFromChartRect(const TPageRect& paper, const TPageRect& chart, QMargins* margins) {
  if (paper.IsEmpty()) return false;
  const int w = paper.Width();
  const int h = paper.Height();
  *margins = QMargins((chart.Left - paper.Left) * 100 / w, (chart.Top - paper.Top) * 100 / h,
                      (paper.Right - chart.Right) * 100 / w, (paper.Bottom - chart.Bottom) * 100 / h);
  return true;
}

TPreviewDrag HitTest(const TPageRect& r, QPoint p, bool allowResize, bool allowMove) {
  const int x = p.x();
  const int y = p.y();
  if (allowResize) {
    // Corners are tested before edges, so near a corner the corner wins.
    if (Near(x, r.Left) && Near(y, r.Top)) return pdTopLeft;
    if (Near(x, r.Right) && Near(y, r.Top)) return pdTopRight;
    if (Near(x, r.Left) && Near(y, r.Bottom)) return pdBottomLeft;
    if (Near(x, r.Right) && Near(y, r.Bottom)) return pdBottomRight;
    const bool acrossY = y >= r.Top && y <= r.Bottom;
    const bool acrossX = x >= r.Left && x <= r.Right;
    if (acrossY && Near(x, r.Left)) return pdLeft;
    if (acrossY && Near(x, r.Right)) return pdRight;
    if (acrossX && Near(y, r.Top)) return pdTop;
    if (acrossX && Near(y, r.Bottom)) return pdBottom;
  }
  if (allowMove && r.Contains(p)) return pdMove;
  return pdNone;
}

TPageRect DragChartRect(TPreviewDrag mode, const TPageRect& paper, const TPageRect& current,
                        const TPageRect& atDown, QPoint downPoint, QPoint point) {
  if (paper.IsEmpty() || !paper.Contains(point)) return current;
  TPageRect r = current;
  const int x = point.x();
  const int y = point.y();
  const bool left = mode == pdLeft || mode == pdTopLeft || mode == pdBottomLeft;
  const bool right = mode == pdRight || mode == pdTopRight || mode == pdBottomRight;
  const bool top = mode == pdTop || mode == pdTopLeft || mode == pdTopRight;
  const bool bottom = mode == pdBottom || mode == pdBottomLeft || mode == pdBottomRight;
  // Each edge moves only if the new position stays on the paper and does not cross the opposite
  // edge.
  if (left && x >= paper.Left && x < r.Right) r.Left = x;
  if (right && x <= paper.Right && x > r.Left) r.Right = x;
  if (top && y >= paper.Top && y < r.Bottom) r.Top = y;
  if (bottom && y <= paper.Bottom && y > r.Top) r.Bottom = y;
  if (mode == pdMove) {
    int dx = x - downPoint.x();
    int dy = y - downPoint.y();
    // Measured from atDown, not from current, so the move never accumulates error. For example,
    // paper left 100 and atDown left 150 limit dx to at least -50.
    dx = qBound(paper.Left - atDown.Left, dx, paper.Right - atDown.Right);
    dy = qBound(paper.Top - atDown.Top, dy, paper.Bottom - atDown.Bottom);
    const TPageRect moved{atDown.Left + dx, atDown.Top + dy, atDown.Right + dx, atDown.Bottom + dy};
    if (paper.Contains({moved.Left, moved.Top}) && paper.Contains({moved.Right, moved.Bottom})) r = moved;
  }
  return r;
}

QMargins ProportionalMargins(QSize page, const QMargins& m, QSize chart) {
  if (page.isEmpty() || chart.isEmpty()) return m;
  const double pw = page.width();
  const double ph = page.height();
  const double left = pw * m.left() / 100.0;
  const double top = ph * m.top() / 100.0;
  const double availW = pw - left - pw * m.right() / 100.0;
  const double availH = ph - top - ph * m.bottom() / 100.0;
  if (availW <= 0 || availH <= 0) return m;
  // For example, page 200×100, all margins 10 and a 4:3 chart give a height limited to 80 and a
  // width of 106.67, so the margins become 23, 10, 23, 10.
  const double aspect = double(chart.width()) / chart.height();
  double w = availW;
  double h = w / aspect;
  if (h > availH) {
    h = availH;
    w = h * aspect;
  }
  const double l = left + (availW - w) / 2;
  const double t = top + (availH - h) / 2;
  const int ml = qRound(l * 100 / pw);
  const int mt = qRound(t * 100 / ph);
  const int mr = qRound((pw - l - w) * 100 / pw);
  const int mb = qRound((ph - t - h) * 100 / ph);
  return QMargins(ml, mt, mr, mb);
}
