/*
 * Keeps a stock-out bill's Rebate (a per cent) and ShouldReceive in step with OriginalPrice on the
 * editor's header. Each setter writes one column and then calls UpdateRebate, so the stored Rebate
 * always follows the rounded ShouldReceive rather than the per cent that was typed.
 */
#include "core/bills/Discount.h"

#include <cmath>

#include "core/base/Storage.h"
#include "core/bills/BillEditor.h"

namespace {

// A NULL or missing header value reads as 0, which UpdateRebate relies on to skip an empty
// OriginalPrice.
double Header(const TBillEditor& bill, const char* column) {
  return bill.Header().Value(QString::fromLatin1(column)).toDouble();
}

}  // namespace

QString RebateText(double rebate) { return QString::asprintf("%10.2f", rebate).trimmed(); }

std::optional<double> ReadDiscountNumber(const QString& text, bool dropCommas) {
  QString plain = text.trimmed();
  if (dropCommas) plain.remove(QLatin1Char(','));
  bool ok = false;
  const double value = plain.toDouble(&ok);
  // Infinite and NaN results are refused as well as unreadable text.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString OpenRebate(TBillEditor& bill) {
  if (bill.Header().Value(QStringLiteral("Rebate")).isNull()) bill.SetHeaderValue(QStringLiteral("Rebate"), 100);
  const QString text = RebateText(bill.Header().Value(QStringLiteral("Rebate")).toDouble());
  UpdateRebate(bill);
  return text;
}

void UpdateRebate(TBillEditor& bill) {
  const double original = Header(bill, "OriginalPrice");
  // Guards the division; Rebate keeps its old value.
  if (original == 0) return;
  bill.SetHeaderValue(QStringLiteral("Rebate"), Header(bill, "ShouldReceive") * 100 / original);
}

void ApplyRebate(TBillEditor& bill, double rebate) {
  // Example: OriginalPrice 200 and rebate 90 give ShouldReceive 180, and UpdateRebate then stores
  // 180 × 100 / 200 = 90.
  bill.SetHeaderValue(QStringLiteral("ShouldReceive"), RoundCurrency(Header(bill, "OriginalPrice") * rebate * 0.01));
  UpdateRebate(bill);
}

std::optional<QString> ApplyReceive(TBillEditor& bill, double amount) {
  bill.SetHeaderValue(QStringLiteral("ShouldReceive"), RoundCurrency(amount));
  const double original = Header(bill, "OriginalPrice");
  UpdateRebate(bill);
  if (original == 0) return std::nullopt;
  // The text uses the unrounded amount, while Rebate uses the rounded ShouldReceive: an amount of
  // 150 against 200 gives "75.00".
  return RebateText(amount * 100 / original);
}
