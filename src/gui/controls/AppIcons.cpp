/*
 * Draws the program's icons in code instead of loading image files. Tile paints a rounded square
 * shaded from a top colour to a bottom colour, with an optional bold white character centred on
 * it, and the public functions call it with their own sizes and colours. AppIcon bundles four
 * sizes into one icon, and each tool button gets a 32-pixel tile coloured by its position.
 * Navigation groups get a small triangle instead of a tile.
 */
#include "gui/controls/AppIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The square is inset by one pixel so its one-pixel outline stays inside the pixmap. The corner
// radius is a fifth of the size, e.g. 6.4 at 32. glyphScale sets the character's pixel height as a
// share of the size: 32 × 0.56 = 17.92, rounded to 18.
QPixmap Tile(int size, const QColor& top, const QColor& bottom, const QString& glyph, qreal glyphScale) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  QPainterPath path;
  path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
  p.fillPath(path, g);
  p.setPen(QPen(bottom.darker(130), 1));
  p.drawPath(path);
  if (!glyph.isEmpty()) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(qRound(size * glyphScale));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
  }
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  // Each size is added as its own pixmap, so QIcon can hand out the nearest one for each place it
  // is drawn.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(Tile(size, QColor(0x4A, 0x8E, 0xE8), QColor(0x1D, 0x4E, 0x9E), QStringLiteral("进"), 0.62));
  return icon;
}

QIcon ToolButtonIcon(int index, const QString& caption) {
  static const QColor colours[] = {QColor(0x2E, 0x9E, 0x5B), QColor(0xE0, 0x7A, 0x1F), QColor(0x2F, 0x7D, 0xD1),
                                   QColor(0x5B, 0x6B, 0xC9), QColor(0xC8, 0x4B, 0x4B), QColor(0x9C, 0x5C, 0xC4),
                                   QColor(0x1F, 0x9E, 0xA8), QColor(0x8A, 0x7A, 0x2A), QColor(0x3E, 0x8E, 0x3E),
                                   QColor(0xD0, 0x62, 0x8C), QColor(0x44, 0x6E, 0x9B), QColor(0x27, 0x9B, 0xD6),
                                   QColor(0x80, 0x80, 0x80)};
  // The index wraps over the thirteen colours, so index 13 takes the first colour again.
  const QColor base = colours[static_cast<size_t>(index) % (sizeof colours / sizeof colours[0])];
  return QIcon(Tile(32, base.lighter(125), base.darker(115), caption.left(1), 0.56));
}

QIcon NavItemIcon() {
  return QIcon(Tile(16, QColor(0x7F, 0xB2, 0xF0), QColor(0x3D, 0x7E, 0xD6), QString(), 0));
}

QIcon NavGroupIcon(bool open) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x3D, 0x95, 0xFF));
  const QPolygonF down({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)});
  const QPolygonF right({QPointF(5, 3), QPointF(11, 8), QPointF(5, 13)});
  // Points down when the group is open and right when it is closed.
  p.drawPolygon(open ? down : right);
  return QIcon(pixmap);
}
