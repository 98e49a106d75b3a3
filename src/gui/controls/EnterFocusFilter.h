#pragma once
// Moves the focus between a form's edit controls with the keyboard: Enter goes on to the next
// control as Tab does (and never presses the default button from an edit), Down and Up go to the
// next and the previous control from a single-line edit. A form creates one, once:
//
//     new TEnterFocusFilter(this);
//
// Buttons, multi-line texts and lists keep their own Enter; combo boxes and spin boxes keep their
// own arrow keys. Exclude a control whose Enter does something of its own.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class TEnterFocusFilter : public QObject {
  Q_OBJECT
 public:
  // Owned by the form; watches the key presses of the form's controls.
  explicit TEnterFocusFilter(QWidget* form);
  ~TEnterFocusFilter() override;

  // The control (and what lies inside it) keeps every key to itself.
  void Exclude(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsExcluded(const QWidget* control) const;

  QWidget* form_;
  QList<QPointer<QWidget>> excluded_;
};
