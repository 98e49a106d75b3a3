// The chart preview page as pure geometry: the paper in the widget, margins to a rectangle and
// back, hit-testing, dragging and the proportional margins.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/reports/ChartPageGeometry.h"

namespace {

TEST(ChartPageGeometry, PaperRect) {
  struct Case { QSize client; int w, h; TPageRect paper; };
  const Case cases[] = {
      {{400, 300}, 2100, 2970, {(400 - 190) / 2, 15, (400 - 190) / 2 + 190, 285}},  // portrait: 270 high
      {{400, 300}, 2970, 2100, {20, (300 - 254) / 2, 380, (300 - 254) / 2 + 254}},  // landscape: 360 wide
      {{400, 300}, 1000, 1000, {20, -30, 380, 330}},                                 // square as landscape
      {{400, 300}, 2100, 0, {20, 0, 380, 0}},                                        // H 0: no paper
      {{400, 300}, 0, 2970, {200, 15, 200, 285}},                                    // W 0: no paper
      {{0, 0}, 2100, 2970, {}},
      {{400, 0}, 2970, 2100, {}},
  };
  for (const Case& c : cases) {
    const TPageRect p = CalcPaperRect(c.client, c.w, c.h);
    const TPageRect expected = c.paper.IsEmpty() ? TPageRect{} : c.paper;
    EXPECT_EQ(p, expected) << c.client.width() << "x" << c.client.height() << " page " << c.w << "x" << c.h
                           << " got " << p.Left << "," << p.Top << "," << p.Right << "," << p.Bottom;
  }
}

TEST(ChartPageGeometry, MarginsRoundTrip) {
  const TPageRect paper = CalcPaperRect({400, 300}, 2970, 2100);
  for (const QMargins& m : {QMargins(10, 10, 10, 10), QMargins(0, 0, 0, 0), QMargins(33, 7, 21, 45),
                            QMargins(59, 1, 40, 98)}) {
    const TPageRect chart = ChartRectFromMargins(paper, m);
    QMargins back;
    ASSERT_TRUE(MarginsFromChartRect(paper, chart, &back));
    // Integer multiply-divide both ways loses at most one per cent on each side.
    EXPECT_LE(std::abs(back.left() - m.left()), 1);
    EXPECT_LE(std::abs(back.top() - m.top()), 1);
    EXPECT_LE(std::abs(back.right() - m.right()), 1);
    EXPECT_LE(std::abs(back.bottom() - m.bottom()), 1);
  }
  const TPageRect chart = ChartRectFromMargins(paper, QMargins(10, 10, 10, 10));
  EXPECT_EQ(chart.Left, paper.Left + 36);
  EXPECT_EQ(chart.Right, paper.Right - 36);
  QMargins untouched(1, 2, 3, 4);
  EXPECT_FALSE(MarginsFromChartRect(TPageRect{}, chart, &untouched));
  EXPECT_EQ(untouched, QMargins(1, 2, 3, 4));
}

TEST(ChartPageGeometry, HitTestAndDrag) {
  const TPageRect r{100, 100, 300, 200};
  struct Case { QPoint p; bool resize, move; TPreviewDrag mode; };
  const Case cases[] = {
      {{103, 104}, true, true, pdTopLeft},   // near two edges: the corner wins
      {{297, 98}, true, true, pdTopRight},   {{95, 205}, true, true, pdBottomLeft},
      {{305, 195}, true, true, pdBottomRight}, {{96, 150}, true, true, pdLeft},
      {{304, 150}, true, true, pdRight},     {{200, 102}, true, true, pdTop},
      {{200, 199}, true, true, pdBottom},    {{200, 150}, true, true, pdMove},
      {{200, 150}, true, false, pdNone},     {{96, 150}, false, true, pdNone},  {{104, 150}, false, true, pdMove},
      {{96, 150}, false, false, pdNone},     {{50, 50}, true, true, pdNone},
      {{103, 104}, false, true, pdMove},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTest(r, c.p, c.resize, c.move), c.mode) << c.p.x() << "," << c.p.y();

  const TPageRect paper{50, 50, 350, 250};
  EXPECT_EQ(DragChartRect(pdLeft, paper, r, r, {100, 150}, {80, 150}).Left, 80);
  EXPECT_EQ(DragChartRect(pdLeft, paper, r, r, {100, 150}, {310, 150}), r);  // past the right edge
  EXPECT_EQ(DragChartRect(pdLeft, paper, r, r, {100, 150}, {20, 150}), r);   // outside the paper
  const TPageRect corner = DragChartRect(pdBottomRight, paper, r, r, {300, 200}, {320, 240});
  EXPECT_EQ(corner, (TPageRect{100, 100, 320, 240}));
  // A move is held inside the paper.
  EXPECT_EQ(DragChartRect(pdMove, paper, r, r, {200, 150}, {340, 160}), (TPageRect{150, 110, 350, 210}));
  EXPECT_EQ(DragChartRect(pdMove, paper, r, r, {200, 150}, {180, 140}), (TPageRect{80, 90, 280, 190}));
}

TEST(ChartPageGeometry, MarginEntriesAndProportion) {
  EXPECT_FALSE(MarginPairAllowed(60, 40));
  EXPECT_TRUE(MarginPairAllowed(59, 40));
  EXPECT_FALSE(MarginPairAllowed(-1, 0));
  // A 2:1 chart on a 300x200 page with no margins: full width, 150 high, centred.
  EXPECT_EQ(ProportionalMargins({300, 200}, QMargins(0, 0, 0, 0), {200, 100}), QMargins(0, 13, 0, 13));
  // A 1:1 chart: full height, centred across.
  EXPECT_EQ(ProportionalMargins({300, 200}, QMargins(10, 10, 10, 10), {50, 50}), QMargins(23, 10, 23, 10));
  EXPECT_EQ(ProportionalMargins({300, 200}, QMargins(1, 2, 3, 4), {0, 50}), QMargins(1, 2, 3, 4));
}

}  // namespace
