/*
 * Holds one bill line as the dialog shows it, together with the goods' stock and keeping term that
 * Load reads once. The setters change only that shown copy. ChooseUnit converts the price by the
 * sub unit rate, and Confirm converts quantity and price back to the base unit when the sub unit
 * is chosen.
 */
#include "core/bills/StockLineDraft.h"

#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/LineRules.h"

TStockLineDraft::TStockLineDraft(const TBillLine& line, const QVariant& hasSubUnit, const Facts& facts)
    : shown_(line), facts_(facts), unitChoice_(HasUsableSubUnit(hasSubUnit, line.subUnitRate)) {}

TStockLineDraft TStockLineDraft::Load(const TBillLine& line, const QVariant& hasSubUnit) {
  Facts facts;
  facts.stock = TotalStockOf(line.goodsId);
  facts.keepQualityTerm = KeepQualityTermOf(line.goodsId);
  return TStockLineDraft(line, hasSubUnit, facts);
}

void TStockLineDraft::SetPeriodOfValidity(const QDate& date) {
  shown_.periodOfValidity = date.isValid() ? QVariant(date) : QVariant();
}

void TStockLineDraft::SetProduceDate(const QDate& date) {
  shown_.produceDate = date.isValid() ? QVariant(date) : QVariant();
  shown_.periodOfValidity = PeriodOfValidityAfter(date, facts_.keepQualityTerm, shown_.periodOfValidity);
}

QStringList TStockLineDraft::Units() const {
  QStringList units{shown_.goodsUnitName};
  if (unitChoice_) units.append(shown_.subUnitName);
  return units;
}

void TStockLineDraft::ChooseUnit(int index) {
  // Any index but 1, or a goods without a usable sub unit, means the base unit.
  const bool sub = unitChoice_ && index == 1;
  // Choosing the unit already chosen returns here, so the price is never converted twice.
  if (sub == subUnitChosen_) return;
  subUnitChosen_ = sub;
  const double rate = shown_.subUnitRate;
  shown_.unitPrice = sub ? BaseToSubUnitPrice(shown_.unitPrice, rate) : SubToBaseUnitPrice(shown_.unitPrice, rate);
}

TBillLine TStockLineDraft::Confirm() const {
  // In the base unit the shown line is already what the bill stores.
  if (!subUnitChosen_) return shown_;
  TBillLine line = shown_;
  const TLineQuantity base = SubToBaseUnit({shown_.amount, shown_.unitPrice}, shown_.subUnitRate);
  line.amount = base.amount;
  line.unitPrice = base.unitPrice;
  return line;
}
