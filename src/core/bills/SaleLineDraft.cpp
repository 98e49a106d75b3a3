/*
 * The draft keeps two copies of the line. shown_ follows the dialog in the chosen unit; line_ is
 * written only by an accepted Confirm, in the base unit. facts_ holds the stock, base price and
 * last price read by Load, and ChooseRoom swaps in a room's stock. Switching units converts the
 * shown price at once, while the shown quantity stays as typed and is converted only by BaseAmount
 * and Confirm.
 */
#include "core/bills/SaleLineDraft.h"

#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"

TSaleLineDraft::TSaleLineDraft(const TBillLine& line, bool inserting, const QVariant& hasSubUnit, const Facts& facts)
    : shown_(line), line_(line), facts_(facts) {
  unitChoice_ = inserting && HasUsableSubUnit(hasSubUnit, line.subUnitRate);
  // A storageId of 0 or less is a line without a room. Only then does Load read the rooms, so
  // otherwise the room list is empty.
  roomChoice_ = line.storageId <= 0;
}

TSaleLineDraft TSaleLineDraft::Load(const TBillLine& line, bool inserting, const QVariant& hasSubUnit,
                                    const QString& customerName) {
  Facts facts;
  facts.stock = RoomStock(line.goodsId, line.storageId);
  facts.basePrice = BasePriceOf(line.goodsId);
  facts.lastPrice = LastPriceToCustomerName(customerName, line.goodsId);
  if (line.storageId <= 0) facts.rooms = RoomsWithStockOf(line.goodsId);
  return TSaleLineDraft(line, inserting, hasSubUnit, facts);
}

QStringList TSaleLineDraft::Units() const {
  QStringList units{shown_.goodsUnitName};
  if (unitChoice_) units.append(shown_.subUnitName);
  return units;
}

void TSaleLineDraft::ChooseUnit(int index) {
  const bool sub = unitChoice_ && index == 1;
  // Choosing the same unit again returns here, so the price is not converted twice. Base price 6,
  // rate 12: choosing the sub unit twice gives 0.50, not about 0.04.
  if (sub == subUnitChosen_) return;
  subUnitChosen_ = sub;
  shown_.unitPrice = sub ? BaseToSubUnitPrice(shown_.unitPrice, Rate()) : SubToBaseUnitPrice(shown_.unitPrice, Rate());
}

void TSaleLineDraft::ChooseRoom(int index) {
  // An index outside the room list, or a line that keeps its room, changes nothing.
  if (!roomChoice_ || index < 0 || index >= facts_.rooms.size()) return;
  const TRoomStock& room = facts_.rooms[index];
  shown_.storageId = room.storageId;
  shown_.storageName = room.storageName;
  facts_.stock = room.stock;
}

void TSaleLineDraft::StepPrice(int steps) { shown_.unitPrice = SteppedPrice(shown_.unitPrice, facts_.basePrice, steps); }

QString TSaleLineDraft::PriceHint() const { return PriceChangeHint(shown_.unitPrice, facts_.basePrice); }

void TSaleLineDraft::SetBaseUnitPrice(double price) {
  // With the sub unit chosen at rate 12, a base price of 6 shows as 0.50.
  shown_.unitPrice = subUnitChosen_ ? BaseToSubUnitPrice(price, Rate()) : price;
}

QString TSaleLineDraft::LastPriceTipText() const {
  return facts_.lastPrice ? LastPriceTip(*facts_.lastPrice) : QString();
}

bool TSaleLineDraft::UseLastPrice() {
  if (!facts_.lastPrice) return false;
  SetBaseUnitPrice(*facts_.lastPrice);
  return true;
}

// The sub unit chosen, 24 at rate 12 gives 2.
double TSaleLineDraft::BaseAmount() const { return subUnitChosen_ ? shown_.amount / Rate() : shown_.amount; }

QString TSaleLineDraft::AmountWarning() const {
  return ExceedsStockBeyondTolerance(BaseAmount(), facts_.stock) ? QString::fromUtf8(OverStockWarning) : QString();
}

TSaleLineDraft::Outcome TSaleLineDraft::Confirm(bool askedNever, bool refuseOverStock, const std::function<int()>& ask) {
  const double amount = BaseAmount();
  // The question has no tolerance and the refusal has one. Stock 10 and quantity 10.000005 asks
  // but is not refused.
  if (!askedNever && ExceedsStock(amount, facts_.stock)) {
    int answer = 1;
    try {
      answer = ask();
    } catch (...) {
      answer = 1;  // a question that cannot be asked does not stop the line
    }
    if (answer != 1) return Outcome::Stopped;
  }
  if (refuseOverStock && ExceedsStockBeyondTolerance(amount, facts_.stock)) {
    ShowInfo(QString::fromUtf8(OverStockRefusal));
    return Outcome::Refused;
  }
  // shown_ itself is never converted, so after a refusal the next Confirm converts the shown
  // values again, once.
  line_ = shown_;
  if (subUnitChosen_) {
    const TLineQuantity base = SubToBaseUnit({shown_.amount, shown_.unitPrice}, Rate());
    line_.amount = base.amount;
    line_.unitPrice = base.unitPrice;
  }
  return Outcome::Accepted;
}

TSaleLineDraft::Outcome TSaleLineDraft::Confirm(const std::function<int()>& ask) {
  // OverStockAmountAlert feeds askedNever, and ShipmentAmount feeds refuseOverStock.
  return Confirm(IniReadBool(IniKeys::OverStockAmountAlert), IniReadBool(IniKeys::ShipmentAmount), ask);
}
