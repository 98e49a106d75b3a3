/*
 * Pure arithmetic on doubles for one bill line. Each conversion and step first checks its rate or
 * base price, and when the check fails it hands the input back unchanged instead of dividing by
 * zero or stepping from nothing.
 */
#include "core/bills/LineRules.h"

#include <cmath>

#include "core/base/Storage.h"

bool HasUsableSubUnit(const QVariant& hasSubUnit, double subUnitRate) {
  return hasSubUnit.toInt() == 1 && subUnitRate > 0;
}

TLineQuantity SubToBaseUnit(const TLineQuantity& inSubUnit, double subUnitRate) {
  if (subUnitRate <= 0) return inSubUnit;
  // Rate 12: 24 sub units at 0.50 become 2 base units at 6.00, so the total of 12.00 stays the
  // same in both units.
  return {inSubUnit.amount / subUnitRate, inSubUnit.unitPrice * subUnitRate};
}

double BaseToSubUnitPrice(double basePrice, double subUnitRate) {
  return subUnitRate > 0 ? basePrice / subUnitRate : basePrice;
}

double SubToBaseUnitPrice(double subPrice, double subUnitRate) {
  return subUnitRate > 0 ? subPrice * subUnitRate : subPrice;
}

QVariant PeriodOfValidityAfter(const QDate& produceDate, int keepQualityTerm, const QVariant& current) {
  // An invalid date or a term of 0 or less leaves the end of validity as given. Otherwise a term
  // of 30 gives the production date plus 30 days.
  if (!produceDate.isValid() || keepQualityTerm <= 0) return current;
  return produceDate.addDays(keepQualityTerm);
}

bool CanStepPrice(double basePrice) { return basePrice > 0.001; }

double SteppedPrice(double price, double basePrice, int steps) {
  if (!CanStepPrice(basePrice)) return price;
  // Every step is 1 % of the base price, not of the current price, so steps add and do not
  // compound. Base 100 and price 100: +3 gives 103, then −3 gives 100.
  return price + steps * 0.01 * basePrice;
}

QString PriceChangeHint(double price, double basePrice) {
  // Prices equal to the cent's hundredth count as equal: steps up and down again land on the base
  // price only up to rounding.
  if (!CanStepPrice(basePrice) || IsZeroAmount(price - basePrice)) return QString();
  const bool up = price > basePrice;
  // Price 101.90 on base 100: 1.9 % is cut to 1, so the hint reads 上调 1%.
  const double percent = std::trunc(std::abs(price - basePrice) * 100 / basePrice);
  return QStringLiteral("商品原价:") + QString::number(basePrice, 'f', 2) +
         (up ? QStringLiteral(",价格已上调:") : QStringLiteral(",价格已下调:")) +
         QString::number(static_cast<qint64>(percent)) + QLatin1Char('%');
}

bool ExceedsStock(double baseAmount, double stock) { return stock < baseAmount; }

bool ExceedsStockBeyondTolerance(double baseAmount, double stock) {
  // Stock 10 and quantity 10.000005 exceed the stock but stay within the tolerance.
  return stock < baseAmount && baseAmount - stock > StockOutTolerance;
}
