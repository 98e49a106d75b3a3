/*
 * Tells empty, complete and half-typed texts of the masked date box apart, and parses the complete
 * ones.
 */
#include "core/controls/DateBoxText.h"

#include "core/base/Common.h"

TDateTextState DateBoxTextState(const QString& text) {
  QString rest = text;
  // Once blanks and separators are stripped, the mask's untouched text leaves nothing and counts
  // as Empty.
  rest.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
  if (rest.isEmpty() || IsEmptyDateText(text)) return TDateTextState::Empty;
  return ParseDateBoxText(text).isValid() ? TDateTextState::Valid : TDateTextState::Invalid;
}

QDate ParseDateBoxText(const QString& text) {
  const QString t = text.trimmed();
  // A text missing a digit is shorter than ten characters and gives a null date.
  if (t.size() != 10) return {};
  return QDate::fromString(t, QString::fromLatin1(ShortDateFormat));
}
