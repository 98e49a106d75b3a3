/*
 * Moves values between an EditRecord and an ordered list of bindings, each holding either a form
 * control or a kept text. Show passes every column's value through Put and then stores a Snapshot,
 * which is each binding's TextOf in binding order. Modified and Read compare the current texts
 * with that snapshot position by position, so bindings must not be reordered between Show and
 * Read. Read turns only the changed texts back into values by kind and writes them only after all
 * of them have been checked. showing_ is raised while Put runs, so change handlers can tell these
 * changes from the user's.
 */
#include "gui/controls/FieldBinder.h"

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/EditRecord.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"

namespace {

// A stored number as the edits show it: empty for none, else its shortest text.
QString NumberText(const QVariant& value) {
  // An invalid value, a null value and a value whose text is empty all give an empty text, which
  // reads back as NULL.
  if (!value.isValid() || value.isNull() || value.toString().isEmpty()) return QString();
  bool ok = false;
  const double number = value.toDouble(&ok);
  // 'g' with 15 digits drops trailing zeros, so 5.50 shows as "5.5" and 12.0 as "12". A text that
  // does not parse as a number, such as "abc", is shown unchanged.
  return ok ? QString::number(number, 'g', 15) : value.toString();
}

// Brings the page holding the control to the front (tabs and stacks) and focuses it.
void ShowAndFocus(QWidget* control) {
  // Walks from the control up to the top. Each ancestor that is a page of a QStackedWidget is made
  // current. When that stack belongs to a QTabWidget, the tab widget selects the page so its tab
  // bar follows. Nested pages are all opened, from the inner one to the outer one.
  for (QWidget* child = control; child && child->parentWidget(); child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
      tabs->setCurrentWidget(child);
    else
      stack->setCurrentWidget(child);
  }
  control->setFocus();
}

}  // namespace

void FieldBinder::Bind(const QString& column, FieldKind kind, QWidget* control, const QString& caption) {
  // Appends without checking the column, so for a duplicate column Find returns the first binding.
  // Later duplicates are still shown and compared.
  bindings_.append({column, kind, control, caption, QString()});
}

void FieldBinder::BindText(const QString& column, FieldKind kind, const QString& caption) {
  bindings_.append({column, kind, nullptr, caption, QString()});
}

// Linear search that ignores case; the first match wins.
const FieldBinder::Binding* FieldBinder::Find(const QString& column) const {
  for (const Binding& binding : bindings_)
    if (binding.column.compare(column, Qt::CaseInsensitive) == 0) return &binding;
  return nullptr;
}

QWidget* FieldBinder::Control(const QString& column) const {
  const Binding* binding = Find(column);
  return binding ? binding->control : nullptr;
}

QString FieldBinder::Text(const QString& column) const {
  const Binding* binding = Find(column);
  return binding ? TextOf(*binding) : QString();
}

void FieldBinder::SetText(const QString& column, const QString& text) {
  auto* binding = const_cast<Binding*>(Find(column));
  // Only a binding without a control keeps a text, so calls for a column that has a control are
  // ignored.
  if (binding && !binding->control) binding->text = text;
}

QString FieldBinder::TextOf(const Binding& binding) const {
  QWidget* control = binding.control;
  if (!control) return binding.text;
  switch (binding.kind) {
    case FieldKind::Text:
      if (auto* memo = qobject_cast<TMemoEdit*>(control)) return memo->Text();
      // Any Text control that is not a TMemoEdit is taken as a TKtEdit.
      return static_cast<TKtEdit*>(control)->Text();
    case FieldKind::Integer:
    case FieldKind::Number: return static_cast<TStyleEdit*>(control)->text();
    case FieldKind::Date: {
      const QDate date = static_cast<TMyDBDateTimeEdit*>(control)->Date();
      // An invalid date gives an empty text, so an empty box compares and reads as NULL.
      return date.isValid() ? date.toString(QString::fromLatin1(DbDateFormat)) : QString();
    }
    case FieldKind::Item: {
      auto* combo = static_cast<TKtCustomComboBox*>(control);
      // The text of the chosen item's data, not its caption; empty when nothing is chosen.
      return combo->ItemIndex() >= 0 ? combo->ItemData(combo->ItemIndex()).toString() : QString();
    }
    case FieldKind::Check: return static_cast<QCheckBox*>(control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  }
  return QString();
}

void FieldBinder::Put(Binding& binding, const QVariant& value) {
  const bool none = !value.isValid() || value.isNull();
  QWidget* control = binding.control;
  if (!control) {
    // Number texts are normalised by NumberText, so a kept text matches what a number edit would
    // show.
    binding.text = binding.kind == FieldKind::Integer || binding.kind == FieldKind::Number ? NumberText(value) : value.toString();
    return;
  }
  switch (binding.kind) {
    case FieldKind::Text:
      if (auto* memo = qobject_cast<TMemoEdit*>(control))
        memo->SetText(value.toString());
      else
        static_cast<TKtEdit*>(control)->SetText(value.toString());
      break;
    case FieldKind::Integer:
    case FieldKind::Number: static_cast<TStyleEdit*>(control)->setText(NumberText(value)); break;
    case FieldKind::Date: static_cast<TMyDBDateTimeEdit*>(control)->SetDate(DbToDate(value)); break;
    case FieldKind::Item: {
      auto* combo = static_cast<TKtCustomComboBox*>(control);
      int index = -1;
      // Matches on the data's text and does not stop at the first hit, so the last matching item
      // wins. A NULL value or no match leaves -1, which clears the choice.
      for (int i = 0; !none && i < combo->ItemCount(); ++i)
        if (combo->ItemData(i).toString() == value.toString()) index = i;
      if (combo->ItemIndex() != index) combo->SetItemIndex(index);
      break;
    }
    // Checked only for a non-null value whose text is "1". Values such as "0", "2" or NULL leave
    // the box unchecked.
    case FieldKind::Check: static_cast<QCheckBox*>(control)->setChecked(!none && value.toString() == QLatin1String("1")); break;
  }
}

void FieldBinder::ShowValue(const QString& column, const QVariant& value) {
  auto* binding = const_cast<Binding*>(Find(column));
  if (!binding) return;
  // Restores the previous flag rather than clearing it, so a call made while Show runs keeps
  // showing_ raised.
  const bool was = showing_;
  showing_ = true;
  Put(*binding, value);
  showing_ = was;
}

void FieldBinder::Show(const EditRecord& record) {
  const bool was = showing_;
  showing_ = true;
  for (Binding& binding : bindings_) Put(binding, record.Value(binding.column));
  showing_ = was;
  // Taken after the flag is restored; this is the baseline for Modified and Read.
  shown_ = Snapshot();
}

QStringList FieldBinder::Snapshot() const {
  QStringList texts;
  for (const Binding& binding : bindings_) texts.append(TextOf(binding));
  return texts;
}

// Kept texts of BindText columns count as well.
bool FieldBinder::Modified() const { return Snapshot() != shown_; }

bool FieldBinder::Read(EditRecord& record) const {
  // Changes are collected first, so a bad number found later returns before any SetValue reaches
  // the record.
  QVector<QPair<QString, QVariant>> changes;
  for (int i = 0; i < bindings_.size(); ++i) {
    const Binding& binding = bindings_[i];
    // shown_.value(i) gives an empty string when the binding was added after Show. Such a binding
    // counts as unchanged while its text is empty.
    const QString text = TextOf(binding);
    // What was not touched keeps its stored value exactly.
    if (text == shown_.value(i)) continue;
    QVariant value;
    switch (binding.kind) {
      case FieldKind::Text: value = text.isEmpty() ? QVariant() : QVariant(text); break;
      case FieldKind::Date: value = text.isEmpty() ? QVariant() : QVariant(QDate::fromString(text, QString::fromLatin1(DbDateFormat))); break;
      // Stores the item's data itself rather than its text, so the stored value keeps its own
      // type.
      case FieldKind::Item: value = text.isEmpty() ? QVariant() : static_cast<TKtCustomComboBox*>(binding.control)->ItemData(
                                                                      static_cast<TKtCustomComboBox*>(binding.control)->ItemIndex());
        break;
      // Reads "1" or "0" as 1 or 0.
      case FieldKind::Check: value = text.toInt(); break;
      case FieldKind::Integer:
      case FieldKind::Number: {
        const QString trimmed = text.trimmed();
        // A blank text leaves value invalid, so NULL is written.
        if (trimmed.isEmpty()) break;
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        const bool integer = binding.kind == FieldKind::Integer;
        // A whole number must survive a cast to long long. For example, "3.0" gives 3 and is
        // accepted, while "3.5" gives 3, differs from 3.5 and is refused.
        if (!ok || (integer && number != static_cast<double>(static_cast<long long>(number)))) {
          const QLabel* label = labels_.value(binding.column.toLower());
          // A label showing a text is preferred over the caption given at binding time.
          const QString caption = label && !label->text().isEmpty() ? label->text() : binding.caption;
          ShowInfo(QStringLiteral("“%1”不是有效的数值,请重新输入!").arg(caption));
          if (binding.control) ShowAndFocus(binding.control);
          return false;
        }
        value = integer ? QVariant(static_cast<long long>(number)) : QVariant(number);
        break;
      }
    }
    changes.append({binding.column, value});
  }
  // Reached only when every changed column converted.
  for (const auto& [column, value] : changes) record.SetValue(column, value);
  return true;
}
