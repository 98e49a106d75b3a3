#pragma once
// Geometry of the chart print preview's page, as pure functions: where the paper lies in the page
// widget, where the chart lies on the paper for print margins in per cent, the margins of a chart
// rectangle, what a mouse point hits, how a drag moves the rectangle and the proportional margins.
// Rectangles here use exclusive right and bottom edges (Right = Left + width), as the margins do.

#include <QMargins>
#include <QPoint>
#include <QSize>

struct TPageRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
  bool Contains(QPoint p) const { return p.x() >= Left && p.x() <= Right && p.y() >= Top && p.y() <= Bottom; }
  bool operator==(const TPageRect&) const = default;
};

// Drag modes of the page (and what HitTest answers).
enum TPreviewDrag : int {
  pdNone = 0, pdLeft = 1, pdTop = 2, pdRight = 3, pdBottom = 4, pdMove = 5,
  pdTopLeft = 6, pdTopRight = 7, pdBottomLeft = 8, pdBottomRight = 9,
};

// The paper in a client of the given size for a page of pageWidth x pageHeight printer pixels:
// a portrait page takes 90 % of the client height, a landscape or square one 90 % of its width,
// the other side by the page's aspect, centred. Empty when the client or the paper has no area.
TPageRect CalcPaperRect(QSize client, int pageWidth, int pageHeight);
// The chart rectangle on the paper for margins in per cent (QMargins: left, top, right, bottom).
TPageRect ChartRectFromMargins(const TPageRect& paper, const QMargins& margins);
// The margins in per cent of a chart rectangle; false (margins untouched) when the paper is empty.
bool MarginsFromChartRect(const TPageRect& paper, const TPageRect& chart, QMargins* margins);
// Corners within 5 pixels first, then edges, only when resizing is allowed; inside the rectangle
// a move when moving is allowed; else none.
TPreviewDrag HitTest(const TPageRect& chart, QPoint point, bool allowResize, bool allowMove);
// The chart rectangle after dragging from downPoint (with the rectangle atDown) to point. The
// mouse outside the paper changes nothing; an edge moves only where it stays inside the paper and
// before its opposite edge; a move is limited to the paper.
TPageRect DragChartRect(TPreviewDrag mode, const TPageRect& paper, const TPageRect& current,
                        const TPageRect& atDown, QPoint downPoint, QPoint point);
// A margin entry is taken only while it and the opposite margin leave room between them.
inline bool MarginPairAllowed(int value, int opposite) { return value >= 0 && value + opposite < 100; }
// The largest rectangle of the chart's aspect centred inside the margins of a page of the given
// size, as margins in per cent. Unchanged when a size is empty.
QMargins ProportionalMargins(QSize page, const QMargins& margins, QSize chart);
