#pragma once
// The stock engine: turns posted documents into stock lots (GoodsStockDetail) and keeps the derived
// stock rows (GoodsStock). Reached from the data module (DM_Main->StockEngine()).
//
// Lots are consumed first in, first out in (AddDate, DetailID) order; a lot made by a posting is
// dated the posting day. Stock on hand of a goods in a room is the sum of its lots' RetainAmount.
//
// Every operation runs inside one TransactionGuard: called inside the caller's transaction it
// joins it and never commits on its own, so a failure anywhere undoes the whole action. Every
// failure is raised: VarloError with a text for the user for a refusal, DbError for the database;
// the engine shows nothing. The engine never changes a document's state column (IsSent, IsUpdate,
// IsExec): the caller sets it in the same transaction. The engine writes stock only: the money of
// a bill (its payable or receivable, journal row and scores) is the bill service's (core/bills).
// Changes are announced through AnnounceChange (after the commit).
//
// Quantities are stored rounded to four decimals (RoundCurrency) wherever they are computed, and
// compared through IsZeroAmount, so that binary dust never keeps a used-up lot open.

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

// Origin of a lot, by the sign of GoodsStockDetail.StockBillID.
enum class TLotOrigin {
  StockBill,     // > 0: a posted stock-in bill (transfer lots keep their source's value)
  InitialStock,  // < 0: minus StockInit.InitID
  NegativeLot,   // 0: left by a stock-out line that found no lot
};
TLotOrigin LotOriginOf(qint64 stockBillId);

// Values of GoodsStockDetail.StockType (set by the schema upgrade; transfer lots copy it).
enum TLotStockType : int { lstReceipt = 1, lstInitialStock = 2 };

// A goods and a storage room: (GoodsID, StorageID).
using TGoodsRoom = std::pair<qint64, qint64>;

// Points of a bill posting where a test may inject a failure (the hook raises).
enum class TPostingStage {
  LotsWritten,       // the lots, stock rows and line costs are written; the money posting comes next
  MoneyPosted,       // the money posting is done (the bill service's)
  StockRecalculated, // a bill's goods and rooms are rebuilt (re-posting); its money comes next
};
using TPostingHook = std::function<void(TPostingStage stage, qint64 billId)>;
// Installs a hook called at each stage (empty removes it); returns the old one. For tests.
TPostingHook SetPostingHook(TPostingHook hook);
// Calls the hook of the stage (the engine's postings and recalculations).
void RunPostingHook(TPostingStage stage, qint64 billId);

class TStockEngine : public QObject {
 public:
  // A child of the data module, which creates it on first use.
  explicit TStockEngine(QObject* parent = nullptr);

  // ---- Postings (designed operations) ----
  // The stock side of the bills' postings, which the bill service runs (TBillService::PostStockIn,
  // PostStockOut): it checks the bill's state once, before all parts of the posting.
  // Stock-in: replaces the bill's own lots (those without SubDetailID) by one lot per line dated
  // today; each line's GoodsStock row moves by the line's quantity to the room's stock on hand
  // (made when missing), its AvePrice the received-weighted average price.
  void PostStockInLines(qint64 stockBillId);
  // Stock-out: every line consumes the lots of its goods in its own room first in, first out and
  // gets its cost (StockPrice2); the GoodsStock row of each goods and room the bill takes from
  // moves by what its lines took (rooms the bill does not touch are left alone; the rebuild below
  // is the check). Statements stay prepared for the life of the connection.
  void PostShipmentLines(qint64 shipmentBillId);
  // Applies a count: each counted lot's RetainAmount becomes the counted quantity and the line's
  // GoodsStock row moves by the difference. Refuses an applied count, a line without a counted
  // quantity and a line whose lot is gone.
  void PostStockCheck(qint64 checkId);
  // Executes a transfer: each line lowers its source lot and appends the destination lot with the
  // line's origin, date and price. GoodsStock is left to the rebuild of both rooms. Refuses an
  // executed transfer and a line whose source lot is gone.
  void PostGoodsMove(qint64 moveId);
  // Adds the missing GoodsStock rows (goods and room only) for the rooms in which the goods has lots.
  void EnsureGoodsStockRows(qint64 goodsId);
  // The same for the given pairs only (those with lots), in one statement: a document adds rows
  // only for the pairs it then rebuilds, so no row it adds stays empty and its other rooms are
  // left alone.
  void EnsureStockRowsOfPairs(const std::vector<TGoodsRoom>& pairs);

  // ---- Recalculation (core/stock/StockRecalc.cpp) ----
  // Stock is rebuilt from the documents in their posted state: imported initial stock, posted
  // stock-in and stock-out bills, applied counts and executed transfers. A rebuild changes only
  // what differs, so running it again changes nothing. Each operation is one transaction (joining
  // the caller's) and announces a stock change; the whole-table deletion of orphan lots (lots of
  // stock-in bills or initial-stock records that no longer exist, transfer lots excepted) runs
  // once per operation, and the pairs that lost lots to it are rebuilt as well.
  //
  // The GoodsStock row of the pair (when it exists): Amount := initial + in - out - transfers
  // out + transfers in + count differences, AvePrice := their value over that quantity (the
  // stock-out lines at their stored cost), rounded to 3 decimals. Orphan lots go first.
  void RecalcStock(qint64 goodsId, qint64 storageId);
  // RetainAmount of the pair's lots and StockPrice2 of its stock-out lines (core/stock/LotRebuild.h).
  void RebuildRetainAmount(qint64 goodsId, qint64 storageId);
  // Both, for many pairs in one transaction, reading the documents of many goods per query; the
  // lots first, so the stock rows value the lines at their new cost. Prefer it to the two calls
  // above: the orphan check runs once, and a second run changes nothing at all.
  // `pump` is called between groups of goods (a splash or progress window repaints).
  void RecalcStockOfPairs(std::vector<TGoodsRoom> pairs, const std::function<void()>& pump = {});
  // Both, for every goods and room that has lots.
  void RecalcAllStock(const std::function<void()>& pump = {});
  // The missing GoodsStock rows of the goods, then both for every room in which it has lots.
  void RecalcStockAllStorages(qint64 goodsId);
  // The idle lots of the pairs (RebuildIgnoresLot, core/stock/LotRebuild.h): those their rebuild
  // deletes without walking them. Writes nothing.
  std::vector<qint64> IdleLotsOfPairs(std::vector<TGoodsRoom> pairs);
  // Both for every goods and room of a bill's lines (a bill posted again after a cancellation:
  // its caller has marked it posted, and records its money afterwards).
  void RecalcStockOfStockInBill(qint64 stockBillId);
  void RecalcStockOfShipmentBill(qint64 shipmentBillId);

  // ---- Clean-ups of lots (core/stock/LotCleanup.cpp) ----
  // A clean-up (the connect's, the lots window's) deletes of the lots it names only the idle ones:
  // the rebuild deletes them too and comes out the same without them. It rebuilds nothing, so it
  // changes no other lot, no stock row and no cost of a posted line, and a clean-up followed by a
  // rebuild ends where the rebuild alone ends. The others are the rebuild's to delete or keep.
  // Of the lots, the idle ones; reads only.
  std::vector<qint64> IdleLots(const std::vector<qint64>& lotIds);
  // Deletes the idle ones of the lots (one transaction); returns how many went.
  int DropLots(const std::vector<qint64>& lotIds);

  // ---- Repairs of transfer lots (core/stock/MoveInLots.cpp), run once by the schema upgrade ----
  // Executed transfer lines whose goods has no lot at all in the destination room get their
  // destination lot (AddMoveInLot), one line per goods and room; then both rooms are rebuilt.
  void RebuildMoveInLots();
  // Lowers the first lot of the goods in the source room by the line's moved quantity and appends
  // the destination lot, a copy of it that takes the line's transfer keys, origin, date and price
  // (as PostGoodsMove does). A line that moves nothing is left alone.
  void AddMoveInLot(qint64 moveDetailId, qint64 goodsId, qint64 sourceStorageId, qint64 destStorageId);
  // Executed transfer lines that have no destination lot get one (from the moved lot, else the
  // first lot of the source room, else from the line alone); then the destination rooms are rebuilt.
  void AddMissingMoveInLots();

  // ---- Lot helpers shared with the recalculation ----
  // The first lot of a goods in a room in first-in, first-out order, whatever it holds; 0 when the
  // room has none.
  static qint64 FirstLotOf(qint64 goodsId, qint64 storageId);
  // Appends a lot that received nothing (Amount 0, Price 0, StockBillID 0, the given day) holding
  // retainAmount (rounded): the negative lot of a shortage, or a return into a room without lots.
  // Returns its id.
  static qint64 AppendUnreceivedLot(qint64 goodsId, qint64 storageId, double retainAmount, const QDate& day);
  // The (goods, room) pairs of a query's first two columns; rows without goods or room are left out.
  static std::vector<TGoodsRoom> GoodsRoomsOf(const QString& sql, const QVariantList& values = {});
  // The name of a goods for messages ("#id" when it has none).
  static QString GoodsNameOf(qint64 goodsId);
};
