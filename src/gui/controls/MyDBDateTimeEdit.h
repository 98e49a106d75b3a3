#pragma once
// TMyDBDateTimeEdit: the date box of every window with a date. It may be empty: an empty box sets no
// bound. It shows "yyyy-MM-dd" behind an input mask; empty it reads "    -  -  " (trimmed "-  -",
// which IsEmptyDateText takes as empty). The drop button (or F4, Alt+Down) opens a calendar.
// A half-typed or impossible date is put back to the last good value when the box is left.
//
// A record editor binds the box with FieldBinder (FieldKind::Date) through Date() and SetDate().
// StoredValue is the date as stored, "yyyy-MM-dd" (a stored "yyyy-MM-dd HH:mm:ss" is read as its
// date); an empty box gives a null value.

#include <QDate>
#include <QLineEdit>
#include <QVariant>

class QCalendarWidget;
class TDropPopup;

class TMyDBDateTimeEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QVariant StoredValue READ StoredValue WRITE SetStoredValue NOTIFY DateChanged USER true)
 public:
  explicit TMyDBDateTimeEdit(QWidget* parent = nullptr);

  // The date shown; a null date when the box is empty.
  QDate Date() const { return date_; }
  // A null date empties the box.
  void SetDate(const QDate& date);
  bool IsEmpty() const { return date_.isNull(); }
  void Clear() { SetDate(QDate()); }
  // The box's text as shown: "2024-03-05", or "    -  -  " when empty (QLineEdit::text() drops the
  // blanks; use this one).
  QString Text() const { return displayText(); }

  QVariant StoredValue() const;
  void SetStoredValue(const QVariant& value);

  void DropDown();
  bool DroppedDown() const;
  QCalendarWidget* Calendar() const { return calendar_; }

 signals:
  void DateChanged(const QDate& date);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void TextEdited(const QString& text);
  void ShowDate();
  void Revert();

  QDate date_;
  TDropPopup* popup_;
  QCalendarWidget* calendar_;
  bool showing_ = false;
};
