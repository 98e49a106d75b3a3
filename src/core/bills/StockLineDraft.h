#pragma once
// The stock-in line dialog without its window: one line being confirmed, in the unit the user
// chose, with the goods' stock over all rooms. The unit may be chosen for a fresh pick and for a
// line opened again alike; the price follows the unit. A complete production date gives the end
// of validity when the goods has a keeping term. Nothing reaches the line until Confirm, which
// hands it over in the base unit.

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/bills/OpenBill.h"

class TStockLineDraft {
 public:
  // What the dialog reads besides the line; Load fills it from the database.
  struct Facts {
    double stock = 0;         // TotalStockOf
    int keepQualityTerm = 0;  // KeepQualityTermOf
  };

  // A line in its base unit; the sub unit may be chosen when the goods has a usable one.
  TStockLineDraft(const TBillLine& line, const QVariant& hasSubUnit, const Facts& facts);
  // The same with the facts read for the line's goods. Raises DbError.
  static TStockLineDraft Load(const TBillLine& line, const QVariant& hasSubUnit);

  // The line as the dialog shows it: quantity and price in the chosen unit.
  const TBillLine& Shown() const { return shown_; }
  const Facts& GoodsFacts() const { return facts_; }
  void SetAmount(double amount) { shown_.amount = amount; }
  void SetUnitPrice(double price) { shown_.unitPrice = price; }
  void SetRemark(const QString& remark) { shown_.remark = remark; }
  // An end of validity typed by hand (a null date empties it).
  void SetPeriodOfValidity(const QDate& date);
  // A production date (a null date empties it); a complete date with a keeping term above 0 sets
  // the end of validity, overwriting one typed before.
  void SetProduceDate(const QDate& date);

  // The unit box: the base unit, and the sub unit when it may be chosen.
  QStringList Units() const;
  bool UnitChoice() const { return unitChoice_; }
  bool SubUnitChosen() const { return subUnitChosen_; }
  // Chooses the base unit (0) or the sub unit (1); the price follows the unit (× or ÷ the rate).
  void ChooseUnit(int index);

  // "确定(&O)": the line in the base unit.
  TBillLine Confirm() const;

 private:
  TBillLine shown_;
  Facts facts_;
  bool unitChoice_ = false;
  bool subUnitChosen_ = false;
};
