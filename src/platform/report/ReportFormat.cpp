/*
 * Turns report values into display text. FormatReportValue picks a path by the value's type.
 * Numbers go to FormatReportNumber, which splits the format into sections, parses each into a
 * NumberSection and writes the rounded, unsigned digits through the section it chooses. Dates and
 * date texts go through Qt's date formatting. IsNumberFormat tells the two kinds of format apart
 * by looking for date letters outside quotes.
 */
#include "platform/report/ReportFormat.h"

#include "platform/DecimalRounding.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// One section of a number format, parsed.
struct NumberSection {
  // Literal text before the first and after the last digit placeholder; a section with no
  // placeholders keeps all its literal text in prefix.
  QString prefix;
  QString suffix;
  // minInteger counts the '0's before the point. maxDecimals counts every placeholder after it.
  // minDecimals counts the '0's after the point up to the first '#'.
  int minInteger = 0;
  int minDecimals = 0;
  int maxDecimals = 0;
  bool grouped = false;
  bool hasDigits = false;
};

// Splits at semicolons outside quotes and keeps the quote characters in each section, so
// ParseSection can read them again. "0.0;'a;b'0" gives two sections, and there is always at least
// one.
QStringList SplitSections(const QString& format) {
  QStringList sections;
  QString current;
  QChar quote;
  for (const QChar ch : format) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
    } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
      quote = ch;
    } else if (ch == QLatin1Char(';')) {
      sections << current;
      current.clear();
      continue;
    }
    current += ch;
  }
  sections << current;
  return sections;
}

// "$#,##0.00 USD" gives prefix "$", minInteger 1, grouping, two decimals both shown and suffix "
// USD". In "0.0#0" the last '0' follows a '#', so minDecimals is 1 and maxDecimals 3. A second '.'
// is kept as literal text.
NumberSection ParseSection(const QString& text) {
  NumberSection s;
  bool afterPoint = false;
  bool optionalSeen = false;
  QChar quote;
  QString literal;  // literal text since the last digit placeholder
  for (const QChar ch : text) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      else literal += ch;
      continue;
    }
    if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
      quote = ch;
    } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
      if (!s.hasDigits) s.prefix = literal;
      literal.clear();  // text between placeholders is not printed
      s.hasDigits = true;
      if (afterPoint) {
        ++s.maxDecimals;
        if (ch == QLatin1Char('#')) optionalSeen = true;
        else if (!optionalSeen) ++s.minDecimals;
      } else if (ch == QLatin1Char('0')) {
        ++s.minInteger;
      }
    } else if (ch == QLatin1Char('.') && !afterPoint) {
      afterPoint = true;
    } else if (ch == QLatin1Char(',')) {
      s.grouped = true;
    } else {
      literal += ch;
    }
  }
  if (s.hasDigits) s.suffix = literal;
  else s.prefix = literal;
  return s;
}

// True when the rounded text has no nonzero digit, so "0.00" counts as zero and "0.01" does not.
bool IsZeroText(const QString& digits) {
  for (const QChar ch : digits)
    if (ch != QLatin1Char('0') && ch != QLatin1Char('.')) return false;
  return true;
}

// Works on the unsigned rounded text. With "0.##", "0.50" prints "0.5". With "#.##" the leading
// zero is stripped and not put back, so it prints ".5".
QString ApplySection(const NumberSection& s, const QString& rounded) {
  if (!s.hasDigits) return s.prefix;
  const int point = static_cast<int>(rounded.indexOf(QLatin1Char('.')));
  QString integer = point < 0 ? rounded : rounded.left(point);
  QString fraction = point < 0 ? QString() : rounded.mid(point + 1);
  while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  // Leading zeros only as far as the format asks for them.
  while (integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
  while (integer.size() < s.minInteger) integer.prepend(QLatin1Char('0'));
  // Inserts a comma every three digits from the right, so "1234567" becomes "1,234,567".
  if (s.grouped)
    for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3) integer.insert(i, QLatin1Char(','));
  QString text = s.prefix + integer;
  if (!fraction.isEmpty()) text += QLatin1Char('.') + fraction;
  return text + s.suffix;
}

bool IsNumberType(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
  }
}

// Fifteen significant digits in Qt's 'g' form; the zero test also catches negative zero.
QString GeneralNumber(double value) {
  if (value == 0) return QStringLiteral("0");  // never "-0"
  return QString::number(value, 'g', 15);
}

}  // namespace

// A literal word such as "pcs" must be quoted, or its letters make the format a date format.
bool IsNumberFormat(const QString& format) {
  static const QString dateLetters = QStringLiteral("dMyhHmszapAPt");
  QChar quote;
  for (const QChar ch : format) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
    } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
      quote = ch;
    } else if (dateLetters.contains(ch)) {
      return false;
    }
  }
  return true;
}

QString FormatReportNumber(double value, const QString& format) {
  if (format.isEmpty() || !std::isfinite(value)) return GeneralNumber(value);
  const QStringList texts = SplitSections(format);
  const NumberSection positive = ParseSection(texts.value(0));
  const QString rounded = RoundedDecimalDigits(std::fabs(value), positive.maxDecimals);
  if (IsZeroText(rounded)) {
    if (texts.size() >= 3 && !texts[2].isEmpty()) {
      const NumberSection zero = ParseSection(texts[2]);
      return ApplySection(zero, RoundedDecimalDigits(0, zero.maxDecimals));
    }
    return ApplySection(positive, rounded);
  }
  if (value > 0) return ApplySection(positive, rounded);
  if (texts.size() >= 2 && !texts[1].isEmpty()) {
    const NumberSection negative = ParseSection(texts[1]);
    const QString negativeRounded = RoundedDecimalDigits(std::fabs(value), negative.maxDecimals);
    if (!IsZeroText(negativeRounded)) return ApplySection(negative, negativeRounded);
    return ApplySection(positive, rounded);
  }
  return QLatin1Char('-') + ApplySection(positive, rounded);
}

// Only integer and floating types and texts count, and a text must read wholly as a number after
// trimming. For a text that does not, *number is still written (0) while false is returned.
bool ReportValueAsNumber(const QVariant& value, double* number) {
  if (IsNumberType(value)) {
    *number = value.toDouble();
    return true;
  }
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return false;
    bool ok = false;
    *number = text.toDouble(&ok);
    return ok;
  }
  return false;
}

// A text of the right shape that names no real day gives an invalid value. hasTime is set only for
// a time other than midnight.
QDateTime ReportValueAsDateTime(const QVariant& value, bool* hasTime) {
  if (hasTime) *hasTime = false;
  switch (value.typeId()) {
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      if (hasTime) *hasTime = dt.time() != QTime(0, 0);
      return dt;
    }
    case QMetaType::QString: {
      static const QRegularExpression pattern(
          QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
      const QString text = value.toString();
      if (!pattern.match(text).hasMatch()) return {};
      const QDateTime dt = text.size() == 10
                               ? QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0))
                               : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (hasTime && dt.isValid()) *hasTime = dt.time() != QTime(0, 0);
      return dt;
    }
    default: return {};
  }
}

// Order matters here. Number types come first, so a date format on a number is ignored. A
// date-shaped text is taken as a date before any number reading. A number text is reformatted only
// when a number format is given; otherwise it prints as stored.
QString FormatReportValue(const QVariant& value, const QString& format) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() == QMetaType::QByteArray) return {};  // pictures and other bytes print nothing
  const bool numberFormat = IsNumberFormat(format);
  double number = 0;
  if (IsNumberType(value)) return FormatReportNumber(value.toDouble(), numberFormat ? format : QString());
  bool hasTime = false;
  const QDateTime dt = ReportValueAsDateTime(value, &hasTime);
  if (dt.isValid()) {
    if (!format.isEmpty() && !numberFormat) return dt.toString(format);
    // A stored date text with no date format prints unchanged rather than being rewritten.
    if (value.typeId() == QMetaType::QString) return value.toString();
    return dt.toString(QLatin1String(hasTime ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd"));
  }
  if (!format.isEmpty() && numberFormat && ReportValueAsNumber(value, &number))
    return FormatReportNumber(number, format);
  return value.toString();
}
