#pragma once
// Number formats chosen from a column's field name. Every output that formats numbers by name (the
// grid preparation, the Excel export, the print preview) keeps its rules as one named table here,
// so the tables can be read side by side.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QStringView>
#include <vector>

// What a field name asks for.
enum class FieldNumberKind {
  None,      // no format: the column keeps what it was given
  Text,      // written as text (the Excel export's "@")
  Quantity,  // decimals of quantities (AmountLength)
  Price,     // decimals of prices (PriceLength)
  Money,     // decimals of money amounts (MoneyLength)
};

// One rule: the lower-cased field name contains one of `containsAny`. A name that is exactly one of
// `exceptExact` matches the rule too, but gets FieldNumberKind::None (later rules are not tried).
struct NumberFormatRule {
  QStringList containsAny;
  QStringList exceptExact;
  FieldNumberKind kind = FieldNumberKind::None;
};

// Rules tried in order, first match wins; `otherwise` when none matches.
struct NumberFormatRuleTable {
  const char* name;
  std::vector<NumberFormatRule> rules;
  FieldNumberKind otherwise = FieldNumberKind::None;
};

// The rules of SetupGrid: display and footer formats of grid columns.
const NumberFormatRuleTable& GridSetupFormatRules();
// The rules of the print preview: display formats of a report's data fields.
const NumberFormatRuleTable& PreviewFormatRules();
// The rules of the Excel export wizard: the number format of each data cell ("@" for Text).
const NumberFormatRuleTable& ExcelExportFormatRules();

FieldNumberKind ClassifyFieldName(const NumberFormatRuleTable& table, QStringView fieldName);

// Decimals of a kind under the current settings (AmountLength, PriceLength, MoneyLength); -1 for
// None and Text.
int DecimalsOfKind(FieldNumberKind kind);

// A display format of the ",0.00;-,0.00" family (GetDisplayFormat) or "0" (the count), parsed once
// and applied to many values. Text before the number in the first section ("入库合计：,0.00;-,0.00")
// is shown before values that section formats: values of 0 and above, or all values when there is no
// second section.
class DisplayFormat {
 public:
  DisplayFormat() = default;
  explicit DisplayFormat(const QString& format);

  bool IsEmpty() const { return text_.isEmpty(); }
  const QString& Text() const { return text_; }
  int Decimals() const { return decimals_; }
  bool Grouped() const { return grouped_; }
  // The value as the format shows it (rounded half away from zero).
  QString Format(double value) const;
  // The Excel number format that shows numbers the same way.
  QString ExcelFormat() const;

 private:
  QString text_;
  QString prefix_;
  bool negativeSection_ = false;
  int decimals_ = 0;
  bool grouped_ = false;
};

// The text a grid cell shows for a value: numbers through the format when there is one, dates as
// "yyyy-MM-dd" (with the time when there is one), empty for null.
QString FormatCellValue(const QVariant& value, const DisplayFormat& format);
// A value that is a number, or a text that reads as one.
bool CellNumber(const QVariant& value, double* number);
