/*
 * Rounds by printing the value with as many fraction digits as 15 significant digits leave,
 * cutting to the wanted decimals, and adding one to the last kept digit when the first dropped
 * digit is 5 or more.
 */
#include "platform/DecimalRounding.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

QString RoundedDecimalDigits(double magnitude, int decimals) {
  if (!std::isfinite(magnitude) || magnitude >= 1e15)
    return QString::number(magnitude, 'f', decimals);
  const int integerDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  const int fractionDigits = std::max(0, 15 - integerDigits);
  if (fractionDigits <= decimals) return QString::number(magnitude, 'f', decimals);
  const QByteArray text = QByteArray::number(magnitude, 'f', fractionDigits);
  const int point = static_cast<int>(text.indexOf('.'));
  QByteArray digits = text.left(point) + text.mid(point + 1, decimals);
  // Example with 2 decimals: 2.675 prints as "2.67500000000000", giving digits "267" and a dropped
  // '5', so the result is "2.68". For 9.995 the digits "999" carry over to "1000", giving "10.00".
  if (text.at(point + 1 + decimals) >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        digits[i] = static_cast<char>(digits[i] + 1);
        break;
      }
    }
    if (i < 0) digits.prepend('1');
  }
  const int integerLength = static_cast<int>(digits.size()) - decimals;
  QString result = QString::fromLatin1(digits.left(integerLength));
  if (decimals > 0) result += QLatin1Char('.') + QString::fromLatin1(digits.mid(integerLength));
  return result;
}
