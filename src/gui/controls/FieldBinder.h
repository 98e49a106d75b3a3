#pragma once
// Binds the controls of a record editor to the columns of an EditRecord (core/controls/
// EditRecord.h): shows a record in them, tells whether the user changed something since, and copies
// back into the record only what the user changed, so that an untouched column keeps its stored
// value exactly (NULL stays NULL, 5.50 stays 5.50) and is not written.
//
//   binder_.Bind("GoodsName", FieldKind::Text, edtName, "商品名称");
//   binder_.Bind("GoodsUnitID", FieldKind::Item, cbxUnit, "基本单位");   // items carry the keys
//   binder_.Show(record_);                       // when the record is loaded or replaced
//   if (!binder_.Read(record_)) return;          // a bad number was named; nothing was taken
//   record_.Save();

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class EditRecord;
class QLabel;
class QWidget;

enum class FieldKind {
  Text,     // TKtEdit, TKtComboBox (its text) or TMemoEdit; an empty text is stored as NULL
  Integer,  // TStyleEdit holding a whole number; empty is NULL
  Number,   // TStyleEdit; empty is NULL
  Date,     // TMyDBDateTimeEdit; an empty box is NULL
  Item,     // TKtComboBox whose items carry the stored values (AddItem(text, value)); none is NULL
  Check,    // QCheckBox: 1 when checked, else 0
};

class FieldBinder {
 public:
  // Binds a control to a column; the caption names the column in messages.
  void Bind(const QString& column, FieldKind kind, QWidget* control, const QString& caption = QString());
  // The label of a column: when it shows a text, messages name the column by it (captions the
  // user renamed). Set before or after the binding.
  void SetLabel(const QString& column, QLabel* label) { labels_.insert(column.toLower(), label); }
  // A column without a control of the form (edited in a dialog of its own): its text is kept here.
  void BindText(const QString& column, FieldKind kind, const QString& caption);

  // The control of a column (names ignore case); null when none.
  QWidget* Control(const QString& column) const;
  // What the control shows as text: Check "1"/"0", Item the chosen item's value, Date yyyy-MM-dd.
  QString Text(const QString& column) const;
  // Sets the kept text of a column bound with BindText.
  void SetText(const QString& column, const QString& text);

  // Shows the record's values; what is shown now is what Modified() compares with.
  void Show(const EditRecord& record);
  // Puts one value in a control without changing what Modified() compares with (a list refilled).
  void ShowValue(const QString& column, const QVariant& value);
  // True while values are being put into the controls (change handlers ignore those changes).
  bool Showing() const { return showing_; }
  // True when a control shows something else than what Show put there.
  bool Modified() const;

  // Copies the columns the user changed into the record. A number that does not read (or is not
  // whole for Integer) is named in a message, its control shown and focused, and false returned
  // with the record untouched.
  bool Read(EditRecord& record) const;

 private:
  struct Binding {
    QString column;
    FieldKind kind;
    QWidget* control = nullptr;  // null for BindText
    QString caption;
    QString text;  // BindText only
  };

  const Binding* Find(const QString& column) const;
  QString TextOf(const Binding& binding) const;
  void Put(Binding& binding, const QVariant& value);
  QStringList Snapshot() const;

  QVector<Binding> bindings_;
  QHash<QString, QLabel*> labels_;  // by lower-case column
  QStringList shown_;
  bool showing_ = false;
};
