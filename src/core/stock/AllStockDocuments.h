#pragma once
// What a rebuild of all stock reads besides the lots (StockRecalc.cpp), held in memory as plain
// numbers: every posted stock-out line, applied count line, executed transfer line and stock row,
// and the sums of the posted stock-in lines per goods and room. Each table is read once in the
// order it is stored, which costs far less than reading it in goods order through an index (a
// look-up of the row, and for a line of its bill, for every entry), and sorted here by goods and
// room, and within a pair in the order the rebuild walks it. Dates are compared as the database
// compares them. The lots, far more and bigger, are read in goods order by the rebuild itself:
// held in memory they cost more to place than the look-ups they save.
//
// Memory grows with the stock-out lines (about 64 bytes each) and the goods and rooms (about 80):
// some 40 MB at 300,000 lines and 190,000 pairs.

#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/stock/LotRebuild.h"
#include "core/stock/StockEngine.h"

// A GoodsStock row as stored.
struct TStoredStockRow {
  std::optional<double> amount;
  std::optional<double> avePrice;
};

class TAllStockDocuments {
 public:
  // Reads everything. Without the batch columns every batch is empty; without the cost column
  // every stored cost is empty.
  TAllStockDocuments(bool lineBatches, bool lineCosts);

  // The documents but the lots (docs.lots is emptied) and stock rows of a pair, and the sums of its posted stock-in lines (quantity,
  // quantity x price). Pairs are taken in ascending order; whatever lies before the pair is passed over.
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

 private:
  void ReadStockIn();
  void ReadLines(bool batches, bool costs);
  void ReadCounts();
  void ReadTransfersOut();
  void ReadRows();

  std::vector<Line> lines_;
  std::vector<Count> counts_;
  std::vector<TransferOut> transfersOut_;
  std::vector<Row> rows_;
  std::vector<StockIn> stockIn_;
  // Batch numbers of the few lines that have one, by DetailID.
  std::unordered_map<qint64, QString> lineBatches_;
  size_t line_ = 0, count_ = 0, transfer_ = 0, row_ = 0, stockInAt_ = 0;
};
