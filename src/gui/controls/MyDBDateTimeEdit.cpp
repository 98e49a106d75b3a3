/*
 * Keeps one date, date_, behind a masked line edit and keeps text and value in step both ways:
 * SetDate and the calendar write date_ and then the text through ShowDate, while typed text
 * reaches date_ through TextEdited. Revert restores the text from date_ when the box is left
 * holding an invalid date. The drop button is painted over the right text margin, and a click on
 * it, F4 or Alt+Down opens the calendar popup.
 */
#include "gui/controls/MyDBDateTimeEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/controls/DateBoxText.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "gui/controls/DropButton.h"

TMyDBDateTimeEdit::TMyDBDateTimeEdit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QString::fromLatin1(DateBoxInputMask));
  // Reserves room on the right so the text never runs under the drop button that paintEvent draws
  // there.
  setTextMargins(0, 0, DropButtonWidth(this), 0);
  // textChanged also fires for setText, so ShowDate's own writes arrive here too; showing_ keeps
  // them from being parsed again.
  connect(this, &QLineEdit::textChanged, this, &TMyDBDateTimeEdit::TextEdited);
  connect(this, &QLineEdit::editingFinished, this, &TMyDBDateTimeEdit::Revert);

  popup_ = new TDropPopup(this);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(1, 1, 1, 1);
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setObjectName(QStringLiteral("Calendar"));
  calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  calendar_->setFirstDayOfWeek(Qt::Monday);
  layout->addWidget(calendar_);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
    popup_->hide();
    SetDate(date);
    // The edit takes the focus back with the popup reason, so focusInEvent does not select the
    // whole text.
    setFocus(Qt::PopupFocusReason);
  });
  connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& date) {
    popup_->hide();
    SetDate(date);
    setFocus(Qt::PopupFocusReason);
  });
}

void TMyDBDateTimeEdit::SetDate(const QDate& date) {
  // An invalid date is stored as null, so SetDate(QDate(2024, 2, 30)) empties the box.
  const QDate value = date.isValid() ? date : QDate();
  const bool changed = value != date_;
  date_ = value;
  ShowDate();
  if (changed) emit DateChanged(date_);
}

void TMyDBDateTimeEdit::ShowDate() {
  showing_ = true;
  setText(date_.isNull() ? QString() : date_.toString(QString::fromLatin1(ShortDateFormat)));
  showing_ = false;
}

void TMyDBDateTimeEdit::TextEdited(const QString& text) {
  // Follows the typing: a complete date or an emptied box counts at once; a half-typed date waits.
  if (showing_) return;
  switch (DateBoxTextState(text)) {
    case TDateTextState::Empty:
      if (!date_.isNull()) {
        date_ = QDate();
        emit DateChanged(date_);
      }
      break;
    case TDateTextState::Valid: {
      const QDate date = ParseDateBoxText(text);
      if (date != date_) {
        date_ = date;
        emit DateChanged(date_);
      }
      break;
    }
    case TDateTextState::Invalid:
      break;
  }
}

void TMyDBDateTimeEdit::Revert() {
  // Only invalid text is rewritten; an emptied box or a complete date was already taken over by
  // TextEdited.
  if (DateBoxTextState(displayText()) == TDateTextState::Invalid) ShowDate();
}

QVariant TMyDBDateTimeEdit::StoredValue() const { return DateToDb(date_); }

void TMyDBDateTimeEdit::SetStoredValue(const QVariant& value) { SetDate(DbToDate(value)); }

bool TMyDBDateTimeEdit::DroppedDown() const { return popup_->isVisible(); }

void TMyDBDateTimeEdit::DropDown() {
  if (isReadOnly() || DroppedDown()) return;
  // An empty box opens the calendar on today's month.
  const QDate shown = date_.isValid() ? date_ : Clock::Today();
  calendar_->setSelectedDate(shown);
  calendar_->setCurrentPage(shown.year(), shown.month());
  popup_->setFont(font());
  const QSize size = popup_->sizeHint();
  popup_->setGeometry(QRect(PopupPosition(this, size), size));
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
  update();
}

void TMyDBDateTimeEdit::keyPressEvent(QKeyEvent* event) {
  const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
  // F4 opens the calendar under any modifiers; Alt+Down only with Alt alone.
  if (event->key() == Qt::Key_F4 || altDown) {
    DropDown();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TMyDBDateTimeEdit::mousePressEvent(QMouseEvent* event) {
  // A press on the button takes the focus first and is not passed on, so the caret does not move.
  if (event->button() == Qt::LeftButton && DropButtonRect(this).contains(event->position().toPoint())) {
    setFocus(Qt::MouseFocusReason);
    DropDown();
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void TMyDBDateTimeEdit::mouseMoveEvent(QMouseEvent* event) {
  // Only while no mouse button is held, so a drag selection keeps its cursor.
  if (event->buttons() == Qt::NoButton)
    setCursor(DropButtonRect(this).contains(event->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
  QLineEdit::mouseMoveEvent(event);
}

void TMyDBDateTimeEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Typing starts over the whole date, as in the other edits.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
      reason == Qt::OtherFocusReason)
    selectAll();
}

void TMyDBDateTimeEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A focus loss with the popup reason leaves the typed text alone; any other loss puts an invalid
  // text back.
  if (event->reason() != Qt::PopupFocusReason) Revert();
}

void TMyDBDateTimeEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  PaintDropButton(this, DroppedDown());
}

void TMyDBDateTimeEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // DropButtonWidth is measured from the widget, so the margin is taken again after a style or
  // font change.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
    setTextMargins(0, 0, DropButtonWidth(this), 0);
}
