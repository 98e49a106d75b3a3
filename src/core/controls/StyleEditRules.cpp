/*
 * Filters one typed character at a time against the edit's current text, so the caret position
 * plays no part in the decision.
 */
#include "core/controls/StyleEditRules.h"

namespace {
constexpr QChar Backspace = QChar(8);
constexpr QChar Point = QLatin1Char('.');

bool IsAsciiDigit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }
}  // namespace

bool StyleEditAcceptsChar(TSetInputStyles style, const QString& text, QChar ch) {
  if (style == TSetInputStyles::stString || ch == Backspace) return true;
  if (style == TSetInputStyles::stInteger) return IsAsciiDigit(ch);
  if (!IsAsciiDigit(ch) && ch != Point) return false;
  const int point = text.indexOf(Point);
  // A second point is refused.
  if (ch == Point && point >= 0) return false;
  // For "12.50" the point is at 2, so 5-3=2 digits follow it and the character is refused; "12.5"
  // leaves 1 and passes.
  if (style == TSetInputStyles::stMoney && point >= 0 && text.size() - (point + 1) >= 2) return false;
  return true;
}
