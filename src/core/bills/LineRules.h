#pragma once
// Rules of one bill line as the line dialogs apply them: the sub unit, the 1 % price steps and the
// two tests of a stock-out quantity against the room's stock. Plain functions, shared by the
// stock-out and stock-in pickers and the bar-code dialogs.

#include <QDate>
#include <QString>
#include <QVariant>

// ---- Units ----
// Whether a goods may be entered in its sub unit: HasSubUnit 1 and a rate above 0 (how many sub
// units make one base unit). A rate of 0 or less counts as no sub unit.
bool HasUsableSubUnit(const QVariant& hasSubUnit, double subUnitRate);

// A quantity and price in one unit.
struct TLineQuantity {
  double amount = 0;
  double unitPrice = 0;
};
// The line in the base unit, given in the sub unit: quantity ÷ rate, price × rate.
TLineQuantity SubToBaseUnit(const TLineQuantity& inSubUnit, double subUnitRate);
// A price per base unit as a price per sub unit (÷ rate), and back (× rate).
double BaseToSubUnitPrice(double basePrice, double subUnitRate);
double SubToBaseUnitPrice(double subPrice, double subUnitRate);

// ---- Dates of a stock-in line ----
// The end of validity that a production date gives: the date plus the goods' keeping term in days,
// when the date is complete and the term is above 0; otherwise the end of validity stays as it
// was (given as current).
QVariant PeriodOfValidityAfter(const QDate& produceDate, int keepQualityTerm, const QVariant& current);

// ---- Price steps of 1 % ----
// The up-down control beside the price: its range and start; each change of its position is one
// step of 1 % of the goods' base price.
inline constexpr int PriceStepLowest = 0;
inline constexpr int PriceStepHighest = 500;
inline constexpr int PriceStepStart = 100;
inline constexpr const char* PriceStepHint = "调整价格,在本身售价基础上上调1%或下调1%";
// Steps move the price only when the base price is above 0.001.
bool CanStepPrice(double basePrice);
// The price after steps (positive up, negative down) of 1 % of the base price.
double SteppedPrice(double price, double basePrice, int steps);
// "商品原价:100.00,价格已上调:1%" / "...已下调:2%" (whole per cent, cut toward zero); empty text when
// the price equals the base price.
QString PriceChangeHint(double price, double basePrice);

// ---- Stock tests of a stock-out quantity (in the base unit) ----
// Above the room's stock by more than this, a quantity is refused (when the option is on) and the
// dialog warns.
inline constexpr double StockOutTolerance = 0.00001;
inline constexpr const char* OverStockWarning = "出库数量大于了库存数量";
inline constexpr const char* OverStockRefusal = "出库数量大于了库存数量!";
inline constexpr const char* OverStockQuestion = "出库数量大于了库存数量,是否继续出库?";
// The question's test: any quantity above the stock (no tolerance).
bool ExceedsStock(double baseAmount, double stock);
// The warning's and the refusal's test: above the stock by more than the tolerance.
bool ExceedsStockBeyondTolerance(double baseAmount, double stock);
