#pragma once
// The stock engine: turns posted documents into stock lots (GoodsStockDetail) and keeps the derived
// stock rows (GoodsStock). Reached from the data module (DM_Main->StockEngine()).
//
// Lots are consumed first in, first out in (AddDate, DetailID) order; a lot made by a posting is
// dated the posting day. Stock on hand of a goods in a room is the sum of its lots' RetainAmount.
//
// Every operation runs inside one TransactionGuard: called inside the caller's transaction it
// joins it and never commits on its own, so a failure anywhere undoes the whole action. The engine
// never changes a document's state column (IsSent, IsUpdate, IsExec): the caller sets it in the same
// transaction. It does re-check that state and refuses a document that is already posted.
// Changes are announced through the data module's change notifier (after the commit).

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class TDM_Main;

// Origin of a lot, by the sign of GoodsStockDetail.StockBillID.
enum class TLotOrigin {
  StockBill,     // > 0: a posted stock-in bill (transfer lots keep their source's value)
  InitialStock,  // < 0: minus StockInit.InitID
  NegativeLot,   // 0: left by a stock-out line that found no lot
};
TLotOrigin LotOriginOf(qint64 stockBillId);

// Values of GoodsStockDetail.StockType (set by the schema upgrade; transfer lots copy it).
enum TLotStockType : int { lstReceipt = 1, lstInitialStock = 2 };

// Points of a bill posting where a test may inject a failure (the hook raises).
enum class TPostingStage {
  LotsWritten,  // the lots, stock rows and line costs are written; the money posting comes next
  MoneyPosted,  // the money posting is done
};
using TPostingHook = std::function<void(TPostingStage stage, qint64 billId)>;
// Installs a hook called at each stage (empty removes it); returns the old one. For tests.
TPostingHook SetPostingHook(TPostingHook hook);

class TStockEngine : public QObject {
 public:
  // A child of the data module, which creates it on first use.
  explicit TStockEngine(TDM_Main* module);

  // ---- Postings (designed operations) ----
  // Posts a stock-in bill: replaces the bill's own lots (those without SubDetailID) by one lot per
  // line dated today, sets each line's GoodsStock row to the total received into the room with the
  // received-weighted average price, then records the payable. Refuses a posted bill.
  // True when everything ran. On false the action is marked failed (the outermost guard rolls it
  // back) and LastError() says why; nothing is shown.
  bool PostStockInBill(qint64 stockBillId);
  // Posts a stock-out bill: every line consumes the lots of its goods in its own room first in,
  // first out and gets its cost (StockPrice2); every GoodsStock row of the goods gets the sum of its
  // room's lots; then the receivable and the member scores. Refuses a posted bill and a bill whose
  // posting was cancelled (it is posted again through the recalculation, never consumed twice).
  // Result as PostStockInBill.
  bool PostShipmentBill(qint64 shipmentBillId);
  // Applies a count: each counted lot's RetainAmount becomes the counted quantity and the line's
  // GoodsStock row moves by the difference. Refuses an applied count and a line without a counted
  // quantity. Raises on failure (VarloError for a refusal, DbError for the database); true.
  bool PostStockCheck(qint64 checkId);
  // Executes a transfer: each line lowers its source lot (or, when that lot is gone, the first lot
  // of the goods in the source room) and appends the destination lot with the line's origin, date
  // and price. GoodsStock is left to the rebuild of both rooms. Refuses an executed transfer and a
  // line that finds no lot at all. Raises on failure; true.
  bool PostGoodsMove(qint64 moveId);
  // Adds the missing GoodsStock rows (goods and room only) for the rooms in which the goods has lots.
  void EnsureGoodsStockRows(qint64 goodsId);

  // ---- Recalculation (core/stock/StockRecalc.cpp) ----
  // Rebuild the stock of every goods and room of a bill's lines from all posted documents; the
  // stock-out one then records the bill's receivable and member scores again. Result as the
  // postings. Until the recalculation is built they refuse (false), so that no re-posting of a
  // cancelled bill is reported as done.
  bool RecalcStockOfStockInBill(qint64 stockBillId);
  bool RecalcStockOfShipmentBill(qint64 shipmentBillId);

  // Why the last bill posting or bill recalculation returned false (empty after a success).
  QString LastError() const { return lastError_; }

  // ---- Lot helpers shared with the recalculation ----
  // The first lot of a goods in a room in first-in, first-out order, whatever it holds; 0 when the
  // room has none.
  static qint64 FirstLotOf(qint64 goodsId, qint64 storageId);
  // Appends a lot that received nothing (Amount 0, Price 0, StockBillID 0, the given day) holding
  // retainAmount: the negative lot of a shortage, or a return into a room without lots. Returns its id.
  static qint64 AppendUnreceivedLot(qint64 goodsId, qint64 storageId, double retainAmount, const QDate& day);
  // Sets Amount of every GoodsStock row of the goods to the sum of RetainAmount of its room's lots
  // (0 for a room without lots); AvePrice stays. Rooms without a row get none.
  static void SetStockRowsFromLots(qint64 goodsId);
  // The name of a goods for messages ("#id" when it has none).
  static QString GoodsNameOf(qint64 goodsId);

 private:
  void PostStockInLines(qint64 stockBillId);
  void PostShipmentLines(qint64 shipmentBillId);
  // The money side of bill postings: the ledger's operations, inside the posting's transaction.
  void PostMoneyOfStockBill(qint64 stockBillId);
  void PostMoneyOfShipmentBill(qint64 shipmentBillId);

  TDM_Main* module_;
  QString lastError_;
};
