#include "gui/controls/WindowFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

#include "gui/controls/DataGrid.h"

namespace {

// The frame's icon and its three buttons, each about a title bar's height, on either side.
constexpr int FrameButtons = 3;
constexpr int TitlePadding = 24;

}  // namespace

int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  // Title bars often use a larger face than the application's.
  font.setPointSizeF(font.pointSizeF() * 1.2);
  const int button = std::max(28, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
  return QFontMetrics(font).horizontalAdvance(title) + 2 * FrameButtons * button + TitlePadding;
}

int WidthShowingContent(const QWidget* window) {
  int missing = 0;
  for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
    if (!grid->isVisible()) continue;
    const QTreeView* view = grid->View();
    // A list not queried yet shows no header: its columns as declared.
    int columns = view->header()->count() > 0 ? view->header()->length() : 0;
    if (columns == 0)
      for (const GridColumn* column : grid->Columns())
        if (column->Visible()) columns += column->Width();
    missing = std::max(missing, columns - view->viewport()->width());
  }
  for (const QStatusBar* status : window->findChildren<QStatusBar*>()) {
    if (!status->isVisible() || status->currentMessage().isEmpty()) continue;
    // The message is drawn with a few pixels of margin on either side.
    missing = std::max(missing, status->fontMetrics().horizontalAdvance(status->currentMessage()) + 12 - status->width());
  }
  return window->width() + std::max(missing, 0);
}

void FitToContent(QWidget* window, const QSize& room) {
  const int width = std::min(WidthShowingContent(window), room.width());
  if (width > window->width()) window->resize(width, window->height());
}
