#include "core/stock/LotRebuild.h"

#include <cmath>

#include "core/base/Storage.h"
#include "core/stock/FifoWalk.h"

namespace {

bool SameStockBill(const std::optional<qint64>& a, const std::optional<qint64>& b) { return a && b && *a == *b; }

}  // namespace

bool RebuildKeepsLot(const TRebuildLot& lot) {
  return lot.amountNull || !IsZeroAmount(lot.amount) || !IsZeroAmount(lot.retain) || lot.used;
}

bool RebuildIgnoresLot(const TRebuildLot& lot) { return !RebuildKeepsLot(lot) && !lot.touched; }

TLotRebuild::TLotRebuild(TPairDocuments& documents, const QDate& today, bool withCosts)
    : docs_(documents), lots_(documents.lots), today_(today), withCosts_(withCosts), storedLots_(lots_.size()) {}

TPairRebuildResult TLotRebuild::Run() {
  for (TRebuildLot& lot : lots_) {
    lot.retain = RoundCurrency(lot.amount);
    lot.used = false;
    lot.touched = false;
  }
  firstOpen_ = 0;
  ApplyCounts();
  ApplyTransfersOut();
  for (const TRebuildShipmentLine& line : docs_.shipmentLines)
    if (!line.batchNo.isEmpty()) ConsumeBatchLot(line);
  for (const TRebuildShipmentLine& line : docs_.shipmentLines)
    if (line.batchNo.isEmpty()) ConsumeLotsFifo(line);

  for (const TRebuildLot& lot : lots_) {
    const bool empty = !RebuildKeepsLot(lot);
    if (lot.id == 0) {
      if (!empty) result_.newLots.push_back(lot);
    } else if (empty) {
      result_.deletedLots.push_back(lot.id);
      if (RebuildIgnoresLot(lot)) result_.idleLots.push_back(lot.id);
    } else if (!lot.storedRetain || *lot.storedRetain != lot.retain) {
      result_.retainChanges.emplace_back(lot.id, lot.retain);
    }
  }
  return std::move(result_);
}

size_t TLotRebuild::AppendLot(double retain, const QDate& date) {
  TRebuildLot lot;
  lot.retain = RoundCurrency(retain);
  lot.addDate = date.isValid() ? date : today_;
  lot.stockBillId = 0;
  lots_.push_back(lot);
  return lots_.size() - 1;
}

long TLotRebuild::LotIndex(const std::optional<qint64>& lotId) {
  if (!lotId) return -1;
  // Made on first use, of the stored lots: most goods and rooms have no count or transfer line.
  if (!indexed_) {
    byId_.reserve(storedLots_);
    for (size_t i = 0; i < storedLots_; ++i) byId_.emplace(lots_[i].id, i);
    indexed_ = true;
  }
  const auto it = byId_.find(*lotId);
  return it == byId_.end() ? -1 : static_cast<long>(it->second);
}

void TLotRebuild::Reopen(size_t index) {
  if (index < firstOpen_) firstOpen_ = index;
}

void TLotRebuild::ApplyCounts() {
  for (const TRebuildCount& count : docs_.counts) {
    long index = LotIndex(count.lotId);
    // The counted lot is gone: the room's first lot takes the difference, or a lot of its own.
    if (index < 0) index = lots_.empty() ? static_cast<long>(AppendLot(0, count.date)) : 0;
    TRebuildLot& lot = lots_[static_cast<size_t>(index)];
    lot.retain = RoundCurrency(lot.retain + count.difference);
    lot.used = lot.touched = true;
  }
}

void TLotRebuild::ApplyTransfersOut() {
  for (const TRebuildTransferOut& line : docs_.transfersOut) {
    long index = LotIndex(line.lotId);
    // The moved lot is gone (a stock-in bill posted again makes new lots): a lot of the same
    // receipt in this room that is no transfer lot itself, else the room's first lot.
    if (index < 0 && line.stockBillId) {
      for (size_t i = 0; i < lots_.size(); ++i)
        if (!lots_[i].isTransferLot && SameStockBill(lots_[i].stockBillId, line.stockBillId)) {
          index = static_cast<long>(i);
          break;
        }
    }
    if (index < 0) index = lots_.empty() ? static_cast<long>(AppendLot(0, line.date)) : 0;
    TRebuildLot& lot = lots_[static_cast<size_t>(index)];
    lot.retain = RoundCurrency(lot.retain - line.moveAmount);
    lot.used = lot.touched = true;
  }
}

void TLotRebuild::ConsumeBatchLot(const TRebuildShipmentLine& line) {
  for (size_t i = 0; i < lots_.size(); ++i) {
    if (lots_[i].batchNo.isEmpty() || lots_[i].batchNo.compare(line.batchNo, Qt::CaseInsensitive) != 0) continue;
    lots_[i].retain = RoundCurrency(lots_[i].retain - line.amount);
    lots_[i].touched = true;
    Reopen(i);
    return;
  }
  // No lot of that batch in the room: the line still leaves the room.
  ConsumeLotsFifo(line);
}

void TLotRebuild::ConsumeLotsFifo(const TRebuildShipmentLine& line) {
  double remaining = line.amount;
  TFifoCost cost;
  if (lots_.empty()) {
    // A room without any lot: a lot of its own holds the shortage (or the return). Its cost is
    // written at once, so a second rebuild finds nothing to change.
    AppendLot(-remaining, today_);
    SetCost(line, 0);
    return;
  }

  size_t i = firstOpen_;
  while (i < lots_.size() && IsZeroAmount(lots_[i].retain)) ++i;
  firstOpen_ = i;
  bool done = false;
  for (; i < lots_.size(); ++i) {
    TRebuildLot& lot = lots_[i];
    if (IsZeroAmount(lot.retain)) continue;
    lot.touched = true;
    done = TakeFromLot(lot.retain, lot.price, remaining, cost);
    if (done) break;
  }

  if (!done && IsZeroAmount(remaining)) {
    // Taken whole by the lots walked.
  } else if (!done && remaining > 0) {
    // A shortage: the last lot in order carries it.
    lots_.back().retain = RoundCurrency(lots_.back().retain - remaining);
    lots_.back().touched = true;
    Reopen(lots_.size() - 1);
  } else if (!done && remaining < 0) {
    // A return into a room whose lots are all at 0: the first lot that received something
    // takes it back, else the first lot.
    size_t target = 0;
    for (size_t k = 0; k < lots_.size(); ++k)
      if (!lots_[k].amountNull && !IsZeroAmount(lots_[k].amount)) {
        target = k;
        break;
      }
    lots_[target].retain = RoundCurrency(lots_[target].retain - remaining);
    lots_[target].touched = true;
    cost.Add(remaining, lots_[target].price);
    Reopen(target);
  }
  SetCost(line, RoundCurrency(cost.Average()));
}

void TLotRebuild::SetCost(const TRebuildShipmentLine& line, double cost) {
  if (!withCosts_) return;
  if (!line.storedCost || *line.storedCost != cost) result_.costChanges.emplace_back(line.detailId, cost);
}
