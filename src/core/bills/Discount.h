#pragma once
// The discount of a stock-out bill as its drop-down under 应收 sets it: Rebate is a per cent of
// OriginalPrice and ShouldReceive the amount due after it. The functions work on the editor's
// header (the bill editing service); the totals rule then keeps a discount applying when the lines
// change. Texts are read as numbers only, never put into SQL.

#include <QString>
#include <optional>

class TBillEditor;

// The 折扣 box's text of a per cent: "%10.2f" with the blanks trimmed ("90.00").
QString RebateText(double rebate);
// A typed number (blanks around it allowed; with dropCommas every "," removed first); empty when
// the text is not a number.
std::optional<double> ReadDiscountNumber(const QString& text, bool dropCommas = false);

// Opening the drop-down: an empty Rebate becomes 100, then UpdateRebate. The 折扣 box's text.
QString OpenRebate(TBillEditor& bill);
// Rebate := ShouldReceive x 100 / OriginalPrice; left as it is while OriginalPrice is 0.
void UpdateRebate(TBillEditor& bill);
// 折扣 left with a per cent (or stepped by its buttons): ShouldReceive := OriginalPrice x r %, to
// four decimals, then UpdateRebate.
void ApplyRebate(TBillEditor& bill, double rebate);
// 折后金额 left with an amount: ShouldReceive := amount, then UpdateRebate. The 折扣 box's new
// text (amount x 100 / OriginalPrice), or empty while OriginalPrice is 0 (the box keeps its text).
std::optional<QString> ApplyReceive(TBillEditor& bill, double amount);
