#include "core/controls/DateBoxText.h"

#include <QDateTime>

#include "core/shell/Common.h"

TDateTextState DateBoxTextState(const QString& text) {
  QString rest = text;
  rest.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
  if (rest.isEmpty() || IsEmptyDateText(text)) return TDateTextState::Empty;
  return ParseDateBoxText(text).isValid() ? TDateTextState::Valid : TDateTextState::Invalid;
}

QDate ParseDateBoxText(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() != 10) return {};
  return QDate::fromString(t, QString::fromLatin1(ShortDateFormat));
}

QDate DateFromStoredValue(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  if (value.typeId() == QMetaType::QDate) return value.toDate();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
  const QString text = value.toString().trimmed();
  if (text.size() == 10) return QDate::fromString(text, QString::fromLatin1(ShortDateFormat));
  const QDateTime dateTime = QDateTime::fromString(text, QString::fromLatin1(DateTimeFormat));
  return dateTime.isValid() ? dateTime.date() : QDate();
}

QVariant StoredValueFromDate(const QDate& date) {
  if (!date.isValid()) return QVariant(QMetaType(QMetaType::QString));
  return date.toString(QString::fromLatin1(ShortDateFormat));
}
