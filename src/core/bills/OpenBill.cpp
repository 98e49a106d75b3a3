/*
 * Maps the edit mode to the text the design uses.
 */
#include "core/bills/OpenBill.h"

QString BillEditModeText(TBillEditMode mode) {
  return mode == TBillEditMode::Add ? QStringLiteral("Add") : QStringLiteral("Edit");
}
