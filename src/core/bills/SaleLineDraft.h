#pragma once
// The stock-out line dialog without its window: one line being confirmed, in the unit the user
// chose, with the room's stock, the base price of the 1 % steps and the last price to the bill's
// customer. Nothing reaches the line until Confirm succeeds: the stock tests run on the quantity
// computed in the base unit aside, and only an accepted line is converted, so a second "确定(&O)"
// after a refusal converts once. A line without a room gets its room chosen here.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/bills/GoodsPicker.h"
#include "core/bills/OpenBill.h"

class TSaleLineDraft {
 public:
  // What the dialog reads besides the line; Load fills it from the database.
  struct Facts {
    double stock = 0;                  // the room's stock (RoomStock)
    double basePrice = 0;              // BasePriceOf
    std::optional<double> lastPrice;   // LastPriceToCustomerName
    QVector<TRoomStock> rooms;         // a line without a room: the rooms it may go out of
  };

  // A line in its base unit. The unit may be chosen only when the line is being inserted (a fresh
  // pick) and the goods has a usable sub unit.
  TSaleLineDraft(const TBillLine& line, bool inserting, const QVariant& hasSubUnit, const Facts& facts);
  // The same with the facts read for the line's goods and room and the customer name. Raises
  // DbError.
  static TSaleLineDraft Load(const TBillLine& line, bool inserting, const QVariant& hasSubUnit,
                             const QString& customerName);

  // The line as the dialog shows it: quantity and price in the chosen unit.
  const TBillLine& Shown() const { return shown_; }
  void SetAmount(double amount) { shown_.amount = amount; }
  void SetUnitPrice(double price) { shown_.unitPrice = price; }
  void SetRemark(const QString& remark) { shown_.remark = remark; }

  // ---- Units ----
  // The unit box: the base unit, and the sub unit when it may be chosen.
  QStringList Units() const;
  bool UnitChoice() const { return unitChoice_; }
  bool SubUnitChosen() const { return subUnitChosen_; }
  // Chooses the base unit (0) or the sub unit (1); the price follows the unit (× or ÷ the rate).
  void ChooseUnit(int index);

  // ---- Prices ----
  const Facts& GoodsFacts() const { return facts_; }
  // Moves the price by steps of 1 % of the base price (nothing when the base price is 0).
  void StepPrice(int steps);
  // PriceChangeHint of the price shown.
  QString PriceHint() const;
  // Sets a price per base unit (a price rule, the last price), shown in the chosen unit.
  void SetBaseUnitPrice(double price);
  // The last-price tip; empty when there is no last price.
  QString LastPriceTipText() const;
  // Double-click on the tip: the last price becomes the price. False when there is none.
  bool UseLastPrice();

  // ---- Room ----
  // A line that came without a room (a formula's material without stock) has its room chosen
  // here from every room; a line with a room keeps it.
  bool RoomChoice() const { return roomChoice_; }
  const QVector<TRoomStock>& Rooms() const { return facts_.rooms; }
  // The room of that index becomes the line's; the stock shown and tested is its stock there.
  void ChooseRoom(int index);

  // ---- Stock ----
  // The quantity in the base unit.
  double BaseAmount() const;
  // The red warning under the amount: "出库数量大于了库存数量", or empty.
  QString AmountWarning() const;

  // ---- "确定(&O)" ----
  enum class Outcome {
    Accepted,  // Line() holds the line in the base unit
    Stopped,   // the question was not answered with "是"; the dialog stays
    Refused,   // "出库数量大于了库存数量!" was shown; the dialog stays
  };
  // Unless askedNever (ini OverStockAmountAlert), a quantity above stock asks (ask returns 1 to go
  // on; a failure of the question goes on as if within stock). With refuseOverStock (ini
  // ShipmentAmount) a quantity above stock by more than the tolerance is refused. Both compare in
  // the base unit.
  Outcome Confirm(bool askedNever, bool refuseOverStock, const std::function<int()>& ask);
  // The same with the two switches read from the ini file.
  Outcome Confirm(const std::function<int()>& ask);
  // The accepted line, in the base unit.
  const TBillLine& Line() const { return line_; }

 private:
  double Rate() const { return shown_.subUnitRate; }

  TBillLine shown_;
  TBillLine line_;
  Facts facts_;
  bool unitChoice_ = false;
  bool subUnitChosen_ = false;
  bool roomChoice_ = false;
};
