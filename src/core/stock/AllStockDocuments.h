#pragma once
// What a rebuild of all stock reads (StockRecalc.cpp), held in memory as plain numbers: every
// lot, posted stock-out line, applied count line, executed transfer line and stock row, and the
// sums of the posted stock-in lines per goods and room. Each table is read once in the order it is
// stored, which costs far less than reading it in goods order through an index (a look-up of the
// row, and for a line of its bill, for every entry), and sorted here by goods and room, and within
// a pair in the order the rebuild walks it. Dates are compared as the database compares them.
// The lots are sorted as one number each (goods, room, date and their place as stored, which
// orders them as DetailID does) by radix; where those do not fit in one, or a lot's goods, room or
// date is stored as something else than the database orders alike, the rebuild reads the lots in
// goods order itself.
//
// Memory grows with the lots (about 64 bytes each), the stock-out lines (about 64) and the goods
// and rooms (about 100), all in huge pages (platform/BulkArena.h), since fresh small pages cost
// more to touch than their rows cost to read: some 125 MB at 1,000,000 lots, 300,000 lines and
// 190,000 pairs.

#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/stock/LotRebuild.h"
#include "core/stock/StockEngine.h"
#include "platform/BulkArena.h"

// A GoodsStock row as stored.
struct TStoredStockRow {
  std::optional<double> amount;
  std::optional<double> avePrice;
};

class TAllStockDocuments {
 public:
  // Reads everything, calling the pump between tables. Without the batch columns every batch is
  // empty; without the cost column every stored cost is empty.
  TAllStockDocuments(bool lotBatches, bool lineBatches, bool lineCosts, const std::function<void()>& pump = {});

  // Whether the lots are held here. They are not where a lot's goods, room or date is stored as
  // something the database orders otherwise than these keys (a goods number stored as text), or
  // where the keys lie too far apart to be sorted as one number: the rebuild reads them in goods
  // order itself then.
  bool HasLots() const { return lotsHeld_; }
  // The next goods and room that has lots, none after the last.
  std::optional<TGoodsRoom> NextLotPair() const;

  // The documents (the lots only when held here, else docs.lots is emptied) and stock rows of a
  // pair, and the sums of its posted stock-in lines (quantity, quantity x price). Pairs are taken
  // in ascending order; whatever lies before the pair is passed over.
  void Take(const TGoodsRoom& pair, TPairDocuments& docs, std::vector<TStoredStockRow>& rows);
  std::pair<double, double> TakeStockIn(const TGoodsRoom& pair);

  struct Line {
    qint64 goods, room, bill, id;
    double amount, listCost, storedCost;
    qint32 date;
    quint8 flags;
  };
  struct Count {
    qint64 goods, room, order;
    TRebuildCount count;
  };
  struct TransferOut {
    qint64 goods, room, order;
    TRebuildTransferOut line;
  };
  struct Row {
    qint64 goods, room;
    TStoredStockRow row;
  };
  struct StockIn {
    qint64 goods, room;
    double quantity, value;
  };
  struct Lot {
    qint64 id, stockBill;
    double amount, retain, price;
    qint32 date;
    quint8 flags;
  };

 private:
  void ReadStockIn();
  void ReadLines(bool batches, bool costs);
  void ReadCounts();
  void ReadTransfersOut();
  void ReadRows();
  bool ReadLots(bool batches);
  TGoodsRoom PairOf(quint64 key) const;

  BulkVector<Line> lines_;
  std::vector<Count> counts_;
  std::vector<TransferOut> transfersOut_;
  BulkVector<Row> rows_;
  BulkVector<StockIn> stockIn_;
  // Batch numbers of the few lines that have one, by DetailID.
  std::unordered_map<qint64, QString> lineBatches_;
  // The lots in the order they are stored, and their keys in the order the rebuild walks them.
  BulkVector<Lot> lots_;
  // While they are read, each lot's goods and room; then one number per lot, goods, room, date
  // and the lot's place, in order.
  BulkVector<quint64> lotKeys_;
  std::unordered_map<size_t, QString> lotBatches_;  // by place, of the lots that have one
  bool lotsHeld_ = false;
  qint64 lotGoodsBase_ = 0, lotRoomBase_ = 0;
  int lotGoodsShift_ = 0, lotRoomShift_ = 0;  // the bits below goods and below room in a key
  quint64 lotRoomMask_ = 0, lotIndexMask_ = 0;
  size_t line_ = 0, count_ = 0, transfer_ = 0, row_ = 0, stockInAt_ = 0, lot_ = 0;
};
