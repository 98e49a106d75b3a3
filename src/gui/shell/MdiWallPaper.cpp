/*
 * Serves as the main window's MDI area, which paints a picture over its grey background and behind
 * the child windows, and lays those windows out as rows or columns. The setters store the picture
 * or the mode and repaint the viewport, and paintEvent reads both on each repaint. Tiling works on
 * the visible, non-minimized windows in creation order.
 */
#include "gui/shell/MdiWallPaper.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QPaintEvent>

TMDIWallPaper::TMDIWallPaper(QWidget* parent) : QMdiArea(parent) {
  setObjectName(QStringLiteral("MDIWallPaper1"));
  setBackground(QColor(0xAB, 0xAB, 0xAB));
}

void TMDIWallPaper::SetWallpaperMode(Mode mode) {
  mode_ = mode;
  viewport()->update();
}

void TMDIWallPaper::SetPicture(const QImage& picture) {
  picture_ = picture;
  viewport()->update();
}

void TMDIWallPaper::ClearPicture() { SetPicture(QImage()); }

void TMDIWallPaper::paintEvent(QPaintEvent* event) {
  QMdiArea::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter p(viewport());
  const QRect area = viewport()->rect();
  switch (mode_) {
    case Center: {
      QRect target(QPoint(0, 0), picture_.size());
      // Centering can push the corner negative: an 800x600 area with a 1000x400 picture gives the
      // top-left corner (-100, 100), so both sides are clipped.
      target.moveCenter(area.center());
      p.drawImage(target.topLeft(), picture_);
      break;
    }
    case Tile:
      p.drawTiledPixmap(area, QPixmap::fromImage(picture_));
      break;
    case Stretch:
      p.drawImage(area, picture_);
      break;
    case TopLeft:
      p.drawImage(QPoint(0, 0), picture_);
      break;
  }
}

namespace {
QList<QMdiSubWindow*> TileableWindows(const QMdiArea* area) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
    if (w->isVisible() && !w->isMinimized()) windows << w;
  return windows;
}
}  // namespace

void TMDIWallPaper::TileHorizontally() { TileAlong(Qt::Vertical); }

void TMDIWallPaper::TileVertically() { TileAlong(Qt::Horizontal); }

void TMDIWallPaper::TileAlong(Qt::Orientation along) {
  const QList<QMdiSubWindow*> windows = TileableWindows(this);
  if (windows.isEmpty()) return;
  const QRect area = viewport()->rect();
  const int count = static_cast<int>(windows.size());
  // Integer division leaves the remainder unused: 1000 pixels over 3 windows gives 333 each at
  // offsets 0, 333 and 666, with one pixel free at the end.
  const int step = (along == Qt::Horizontal ? area.width() : area.height()) / count;
  int offset = 0;
  for (QMdiSubWindow* w : windows) {
    // Restores a maximized window first so the new geometry takes effect.
    w->showNormal();
    if (along == Qt::Horizontal) {
      w->setGeometry(offset, 0, step, area.height());
    } else {
      w->setGeometry(0, offset, area.width(), step);
    }
    offset += step;
  }
}
