/*
 * Classifies column field names into number kinds through three fixed rule tables, and parses
 * display-format strings into a DisplayFormat that renders cell values and yields a matching Excel
 * number format. Each table is a function-local static, built on first call and returned by
 * reference. ClassifyFieldName tries a table's rules in order, and DecimalsOfKind turns the kind
 * into a decimal count. FormatCellValue uses CellNumber to decide whether a value goes through a
 * DisplayFormat, and otherwise falls back to date or plain text.
 */
#include "core/controls/NumberFormatRules.h"

#include <QDateTime>
#include <QLocale>

#include "core/base/Common.h"

// "BalanceDate" lowers to "balancedate", which contains "balance", so it hits the money rule;
// listing it in the exceptions gives it None instead.
const NumberFormatRuleTable& GridSetupFormatRules() {
  static const NumberFormatRuleTable table{
      "SetupGrid",
      {
          {{"totalprice", "totalmoney", "cost", "shouldreceive", "shouldpay", "realpay", "gain",
            "realreceive", "balance", "income", "payout"},
           {"balancedate", "balancetypename", "incomescore", "payoutscore"},
           FieldNumberKind::Money},
          {{"price"}, {}, FieldNumberKind::Price},
          {{"charge"}, {"chargetype"}, FieldNumberKind::Price},
          {{"amount", "lowerstorage", "topstorage"}, {}, FieldNumberKind::Quantity},
      },
      FieldNumberKind::None};
  return table;
}

// Unlike the grid's table, there is no "charge" rule, and "incomescore" and "payoutscore" are not
// excepted, so here they classify as Money.
const NumberFormatRuleTable& PreviewFormatRules() {
  static const NumberFormatRuleTable table{
      "PrintPreview",
      {
          {{"totalprice", "totalmoney", "cost", "balance", "shouldreceive", "shouldpay", "realpay", "gain",
            "realreceive", "income", "payout"},
           {"balancedate", "balancetypename"},
           FieldNumberKind::Money},
          {{"price"}, {}, FieldNumberKind::Price},
          {{"amount", "lowerstorage", "topstorage"}, {}, FieldNumberKind::Quantity},
      },
      FieldNumberKind::None};
  return table;
}

const NumberFormatRuleTable& ExcelExportFormatRules() {
  // First match wins: "balance" before the money words, "totalprice" before "price".
  static const NumberFormatRuleTable table{
      "ExportToExcel",
      {
          {{"balance"}, {}, FieldNumberKind::Text},
          {{"totalprice", "cost", "shouldpay", "shouldreceive", "gain", "income", "payout"}, {}, FieldNumberKind::Money},
          {{"price"}, {}, FieldNumberKind::Price},
          {{"amount", "lowerstorage", "topstorage"}, {}, FieldNumberKind::Quantity},
      },
      FieldNumberKind::Text};
  return table;
}

FieldNumberKind ClassifyFieldName(const NumberFormatRuleTable& table, QStringView fieldName) {
  // The whole name is lower-cased, and each keyword is a plain substring test against it. Keywords
  // are compared as written, so they must be lower case.
  const QString f = fieldName.toString().toLower();
  for (const NumberFormatRule& rule : table.rules) {
    bool hit = false;
    for (const QString& word : rule.containsAny) {
      if (f.contains(word)) {
        hit = true;
        break;
      }
    }
    if (!hit) continue;
    // The exceptions are compared with the whole lowered name. An excepted name ends the search
    // with None, even if a later rule would match it.
    return rule.exceptExact.contains(f) ? FieldNumberKind::None : rule.kind;
  }
  return table.otherwise;
}

int DecimalsOfKind(FieldNumberKind kind) {
  switch (kind) {
    case FieldNumberKind::Quantity: return AmountLength;
    case FieldNumberKind::Price: return PriceLength;
    case FieldNumberKind::Money: return MoneyLength;
    case FieldNumberKind::None:
    case FieldNumberKind::Text: break;
  }
  // This also covers any value outside the listed cases.
  return -1;
}

// Example: ",0.00;-,0.00" with the text "入库合计：" in front. The positive section keeps that text;
// the scan stops at the first ','; the prefix is "入库合计："; the rest ",0.00" is grouped with 2
// decimals; and negativeSection_ is true.
DisplayFormat::DisplayFormat(const QString& format) : text_(format) {
  // Only the positive section matters: the negative one of these formats is the same with a sign.
  QString positive = format.section(QLatin1Char(';'), 0, 0);
  // Only the presence of a second section is kept; its text is never parsed.
  negativeSection_ = format.contains(QLatin1Char(';'));
  int start = 0;
  while (start < positive.size() && !QStringLiteral("0#,.").contains(positive[start])) ++start;
  prefix_ = positive.left(start);
  positive = positive.mid(start);
  grouped_ = positive.contains(QLatin1Char(','));
  const int point = positive.indexOf(QLatin1Char('.'));
  // Decimals are the run of '0' or '#' right after the first '.'; "0" gives 0.
  if (point >= 0) {
    for (int i = point + 1; i < positive.size() && (positive[i] == QLatin1Char('0') || positive[i] == QLatin1Char('#')); ++i)
      ++decimals_;
  }
}

QString DisplayFormat::Format(double value) const {
  QString number;
  if (grouped_) {
    number = FormatDisplayNumber(value, decimals_);
  } else {
    // The C locale without a group separator keeps the text free of the user's locale, for example
    // "1234.50".
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    number = c.toString(RoundTo(value, decimals_), 'f', decimals_);
  }
  // With a second section, negative values lose the prefix; without one, every value gets it.
  return value < 0 && negativeSection_ ? number : prefix_ + number;
}

QString DisplayFormat::ExcelFormat() const {
  if (text_.isEmpty()) return {};
  if (grouped_) return GetExcelNumberFormat(decimals_);
  // An ungrouped format with 3 decimals gives "0.000", and with 0 decimals gives "0".
  return decimals_ > 0 ? QStringLiteral("0.") + QString(decimals_, QLatin1Char('0')) : QStringLiteral("0");
}

bool CellNumber(const QVariant& value, double* number) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      *number = value.toDouble();
      return true;
    case QMetaType::QString: {
      bool ok = false;
      const QString text = value.toString().trimmed();
      *number = text.toDouble(&ok);
      // Surrounding spaces are ignored, and a blank text is not a number.
      return ok && !text.isEmpty();
    }
    default:
      return false;
  }
}

QString FormatCellValue(const QVariant& value, const DisplayFormat& format) {
  if (value.isNull() || !value.isValid()) return {};
  double number = 0;
  // A text that reads as a number is formatted too, so "12.5" under ",0.00" shows with 2 decimals.
  if (!format.IsEmpty() && CellNumber(value, &number)) return format.Format(number);
  switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QLatin1String(ShortDateFormat));
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      // A date-time at exactly midnight is shown as a date alone.
      return dt.time() == QTime(0, 0) ? dt.toString(QLatin1String(ShortDateFormat))
                                       : dt.toString(QLatin1String(DateTimeFormat));
    }
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as "0.3".
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
  }
}
