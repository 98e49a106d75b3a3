#pragma once
// The rebuild of the lots of one goods in one room from the posted documents, in memory. The
// stock recalculation (StockRecalc.cpp) reads a pair's lots and documents, runs this, and writes
// back only what changed, so that a rebuild of a consistent pair writes nothing.
//
// Order of work, whatever the documents' dates:
//  1. every lot starts from what it received (RetainAmount := Amount);
//  2. applied counts add their difference to the counted lot;
//  3. executed transfers out subtract the moved quantity from the moved lot;
//  4. posted stock-out lines that name a batch lower that batch's lot;
//  5. the other posted stock-out lines, in bill-date order, consume lots first in, first out
//     (ConsumeLotsFifo) and get their cost;
//  6. lots that received nothing and hold nothing go, unless a count or transfer line used them
//     (RebuildKeepsLot).
// A document whose lot is gone falls back to another lot of the room, and to a new lot when the
// room has none, so that the stock on hand always equals what the documents give.
//
// RebuildKeepsLot is the one rule for which lots stay. The clean-ups of empty lots (on connect,
// when the lots window opens) rebuild nothing: they delete only idle lots (RebuildIgnoresLot),
// those the rebuild deletes without walking them. Without such a lot the rebuild of its pair comes
// out the same, so a clean-up never changes a posted cost, and a clean-up followed by a rebuild
// ends where the rebuild alone ends.

#include <QDate>
#include <QString>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/BulkArena.h"

struct TRebuildLot {
  qint64 id = 0;               // 0 for a lot appended by the rebuild
  double amount = 0;           // received; an empty Amount reads as 0
  bool amountNull = false;     // such a lot is never deleted as empty
  std::optional<double> storedRetain;  // RetainAmount as stored (none when empty)
  double price = 0;
  std::optional<qint64> stockBillId;
  bool isTransferLot = false;  // MoveID set
  QString batchNo;
  // Filled by the rebuild.
  double retain = 0;
  QDate addDate;               // of an appended lot
  bool used = false;           // a count or transfer line was applied to it
  bool touched = false;        // the walk changed it or applied a document to it
};

// An applied count line: CheckAmount - Amount of the counted lot.
struct TRebuildCount {
  std::optional<qint64> lotId;
  double difference = 0;
  QDate date;
  double price = 0;  // values the difference in the stock row
};

// An executed transfer line out of the room.
struct TRebuildTransferOut {
  std::optional<qint64> lotId;
  std::optional<qint64> stockBillId;
  double moveAmount = 0;
  QDate date;
  double price = 0;  // values the moved quantity in the stock row
};

// A posted stock-out line of the room (quantity not 0).
struct TRebuildShipmentLine {
  qint64 detailId = 0;
  double amount = 0;
  QString batchNo;
  std::optional<double> storedCost;  // StockPrice2 as stored
  double listCost = 0;               // StockPrice: the line's value where it has no StockPrice2
};

// A pair's lots: one goods may have a hundred thousand in one room.
using TRebuildLots = std::vector<TRebuildLot, BulkAllocator<TRebuildLot>>;

// What a pair's rebuild reads. Lots in first-in, first-out order (AddDate, DetailID); stock-out
// lines in (bill date, bill, line) order.
struct TPairDocuments {
  TRebuildLots lots;
  std::vector<TRebuildCount> counts;
  std::vector<TRebuildTransferOut> transfersOut;
  std::vector<TRebuildShipmentLine> shipmentLines;
};

// What a pair's rebuild writes.
struct TPairRebuildResult {
  std::vector<std::pair<qint64, double>> retainChanges;  // existing lots whose RetainAmount changes
  std::vector<qint64> deletedLots;
  std::vector<qint64> idleLots;                          // the deleted lots the walk never touched
  std::vector<TRebuildLot> newLots;                      // lots to append (retain, addDate)
  std::vector<std::pair<qint64, double>> costChanges;    // StockPrice2 of stock-out lines
};

// After the walk: whether the lot stays. A lot that received nothing (Amount 0) and holds nothing
// goes, unless a count or transfer line was applied to it, also as the fallback for a lot that is
// gone (without it the next rebuild would move that line to another lot and change the cost of
// posted lines). A lot whose Amount is empty is never deleted.
bool RebuildKeepsLot(const TRebuildLot& lot);
// After the walk: the lot goes and the walk never touched it. Such a lot only ever held 0 and was
// never the last lot of a shortage, the lot of a return or the fallback of a gone lot, so the
// rebuild of its pair without it changes every other lot and cost alike.
bool RebuildIgnoresLot(const TRebuildLot& lot);

class TLotRebuild {
 public:
  // `today` dates a negative lot appended for a shortage in a room without lots. Without
  // `withCosts` no line cost is computed (a database whose lines have no cost column yet).
  TLotRebuild(TPairDocuments& documents, const QDate& today, bool withCosts);

  TPairRebuildResult Run();

 private:
  void ApplyCounts();
  void ApplyTransfersOut();
  // A line with a batch number lowers the first lot of that batch in the room; without one it is
  // consumed first in, first out.
  void ConsumeBatchLot(const TRebuildShipmentLine& line);
  // One stock-out line over the room's lots, as the posting walks them.
  void ConsumeLotsFifo(const TRebuildShipmentLine& line);
  void SetCost(const TRebuildShipmentLine& line, double cost);

  size_t AppendLot(double retain, const QDate& date);
  // Index of the lot with that id in this room, or -1.
  long LotIndex(const std::optional<qint64>& lotId);
  void Reopen(size_t index);

  TPairDocuments& docs_;
  TRebuildLots& lots_;
  QDate today_;
  bool withCosts_;
  // Every lot before this index holds exactly 0, so the walk starts here.
  size_t firstOpen_ = 0;
  size_t storedLots_;  // the lots read, before any the rebuild appends
  bool indexed_ = false;
  std::unordered_map<qint64, size_t> byId_;
  TPairRebuildResult result_;
};
