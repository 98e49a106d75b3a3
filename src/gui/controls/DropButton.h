#pragma once
// The drop button drawn at the right end of the own combo boxes and the date box, and the placing
// of their pop-ups.

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>

class QLineEdit;
class QWidget;

// Width of the drop button in the edit's style.
int DropButtonWidth(const QWidget* edit);
// The button's rectangle inside the edit's frame, at its right end.
QRect DropButtonRect(const QLineEdit* edit);
// Draws the button (pushed while its pop-up is open) over what the edit has painted.
void PaintDropButton(QLineEdit* edit, bool pushed);
// Where a pop-up of that size goes: below the anchor, left-aligned with it, kept on the anchor's
// screen (above the anchor when there is no room below).
QPoint PopupPosition(const QWidget* anchor, const QSize& size);

// A pop-up owned by an edit with a drop button: a press on that button while the pop-up is open
// only closes it, and the edit is repainted (its button no longer pushed) when it hides.
class TDropPopup : public QFrame {
  Q_OBJECT
 public:
  explicit TDropPopup(QLineEdit* owner);

 signals:
  void Hidden();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLineEdit* owner_;
};
