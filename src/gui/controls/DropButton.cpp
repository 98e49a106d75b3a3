/*
 * Sizes, draws and places the drop button of a line edit and the pop-up it opens. DropButtonRect
 * takes its width from the style's scroll-bar extent, inside the edit's frame. PaintDropButton
 * draws a bevel and a down arrow over that rectangle. PopupPosition keeps a pop-up on the anchor's
 * screen. TDropPopup closes on a press on its owner's button without that press reopening it.
 */
#include "gui/controls/DropButton.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>

int DropButtonWidth(const QWidget* edit) {
  return edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
}

QRect DropButtonRect(const QLineEdit* edit) {
  const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
  const QRect inner = edit->rect().adjusted(frame, frame, -frame, -frame);
  // The width is capped to the inner width, so a narrow edit gets a button no wider than itself.
  // The rectangle ends at inner.right(), because QRect's right() is inclusive.
  const int width = std::min(DropButtonWidth(edit), inner.width());
  return QRect(inner.right() - width + 1, inner.top(), width, inner.height());
}

void PaintDropButton(QLineEdit* edit, bool pushed) {
  QPainter painter(edit);
  QStyleOptionButton option;
  option.initFrom(edit);
  option.rect = DropButtonRect(edit);
  option.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
  edit->style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, edit);
  QStyleOption arrow = option;
  // The arrow is a square half the button's shorter side, but at least 5 pixels: a 17 by 20 button
  // gives 8. It shifts one pixel down and right while pushed.
  const int side = std::max(5, std::min(option.rect.width(), option.rect.height()) / 2);
  arrow.rect = QRect(0, 0, side, side);
  arrow.rect.moveCenter(option.rect.center() + (pushed ? QPoint(1, 1) : QPoint()));
  edit->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, edit);
}

QPoint PopupPosition(const QWidget* anchor, const QSize& size) {
  const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
  QPoint pos(std::max(0, below.x()), below.y());
  const QScreen* screen = anchor->screen();
  if (!screen) return pos;
  const QRect area = screen->availableGeometry();
  // area.right() + 1 is the exclusive right edge. A pop-up that would cross it moves left until
  // its right edge meets the screen's, but never past area.left().
  if (pos.x() + size.width() > area.right() + 1) pos.setX(std::max(area.left(), area.right() + 1 - size.width()));
  if (pos.x() < area.left()) pos.setX(area.left());
  // With no room below, it goes above the anchor when that fits; otherwise it goes as low as it
  // fits, bottom-aligned to the screen.
  if (pos.y() + size.height() > area.bottom() + 1) {
    const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - size.height();
    pos.setY(above >= area.top() ? above : std::max(area.top(), area.bottom() + 1 - size.height()));
  }
  return pos;
}

TDropPopup::TDropPopup(QLineEdit* owner) : QFrame(owner, Qt::Popup), owner_(owner) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void TDropPopup::mousePressEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) {
    const QRect button = DropButtonRect(owner_);
    const QRect global(owner_->mapToGlobal(button.topLeft()), button.size());
    // A press outside the pop-up closes it. When that press lies on the owner's drop button,
    // WA_NoMouseReplay keeps Qt from replaying it to the edit, so it does not open the pop-up
    // again.
    setAttribute(Qt::WA_NoMouseReplay, global.contains(event->globalPosition().toPoint()));
  }
  QFrame::mousePressEvent(event);
}

void TDropPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  owner_->update();
  emit Hidden();
}
