#pragma once
// One step of the first-in, first-out walk of a stock-out line over a room's lots, without the
// database, so that the posting and the recalculation walk lots by the same rule.
//
// A line still has `remaining` to take; a lot has `retain` left. When the lot covers the line
// (retain >= remaining) it keeps the difference and the line is done. Otherwise the lot goes to 0
// and the line takes its quantity and carries on: a negative lot is set to 0 and its shortage is
// added to what the following lots must give.
//
// The line's cost is the average price of what it really took: a negative lot adds nothing to it,
// so goods bought at 10 cost 10 even after a shortage. A return (a negative quantity) goes back
// into the lot at that lot's price.
//
// Quantities are rounded to four decimals after every step and compared through the amount
// tolerance, so a lot left with binary dust counts as used up.

#include "core/base/Storage.h"

struct TFifoCost {
  double quantity = 0;  // taken so far, weighted into the cost
  double value = 0;     // quantity x price of what was taken

  void Add(double takenQuantity, double price) {
    quantity += takenQuantity;
    value += takenQuantity * price;
  }
  // The average price of what was taken; 0 when nothing was.
  double Average() const { return quantity != 0 ? value / quantity : 0; }
};

// Applies the line to one lot. Changes retain, remaining and cost; true when the line is done.
inline bool TakeFromLot(double& retain, double price, double& remaining, TFifoCost& cost) {
  if (retain > remaining || IsZeroAmount(retain - remaining)) {
    retain = RoundCurrency(retain - remaining);
    cost.Add(remaining, price);
    remaining = 0;
    return true;
  }
  if (retain > 0) cost.Add(retain, price);
  remaining = RoundCurrency(remaining - retain);
  retain = 0;
  return false;
}
