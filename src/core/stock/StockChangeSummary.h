#pragma once
// The period in/out summary: for every valid goods with lots (in the chosen room) its opening
// quantity before a period, what came in and went out within it, the closing quantity and an
// average cost. Computed from the posted documents (imported initial stock, posted stock-in and
// stock-out bills, executed transfers, applied counts; lines with a quantity), not from the lots.
// Nothing is written.
//
// The figures are read with one grouped statement per kind of document and period part over all
// goods at once; OpeningStock, PeriodIn and PeriodOut turn one goods' sums into its figures.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// ---- One goods' figures from its sums ----

// Everything dated strictly before the period (in the room, when one is chosen).
struct TOpeningSums {
  double initAmount = 0;      // imported initial stock
  double initValue = 0;       // its quantity x price
  double stockInAmount = 0;   // posted stock-in lines
  double stockInValue = 0;    // their quantity x unit price
  double shipmentAmount = 0;  // posted stock-out lines
  double moveOutAmount = 0;   // executed transfers out of the room (over all rooms: every transfer)
  double moveInAmount = 0;    // executed transfers into the room (over all rooms: every transfer)
  double checkAmount = 0;     // applied counts: counted less book quantity
};

// A quantity with its value.
struct TStockFigure {
  double amount = 0;
  double value = 0;
};

// Opening = initial + in - out - transfers out + transfers in + count differences. Its value is
// the opening quantity at the average cost of the initial stock and stock-in lines before the
// period (each kind's average is 0 when its quantities add up to 0); 0 when those quantities add
// up to 0.
TStockFigure OpeningStock(const TOpeningSums& sums);

// Everything dated within the period, both days included.
struct TPeriodInSums {
  double initAmount = 0;
  double initValue = 0;
  double stockInAmount = 0;
  double stockInValue = 0;
  double moveInAmount = 0;  // transfers into the room (over all rooms: every transfer)
  double moveInValue = 0;   // their quantity x price
  double checkAmount = 0;   // counted less book quantity (a count that found less lowers it)
  double checkValue = 0;    // that difference x price
};
// Incoming quantity and value: the four sums added up.
TStockFigure PeriodIn(const TPeriodInSums& sums);

struct TPeriodOutSums {
  double shipmentAmount = 0;
  double moveOutAmount = 0;  // transfers out of the room (over all rooms: every transfer)
};
// Outgoing quantity.
double PeriodOut(const TPeriodOutSums& sums);

// ---- The summary ----

struct TStockChangeFilter {
  QDate beginDate;
  QDate endDate;
  QString searchWord;  // found in name, code, 规格, model, manufacturer, area, colour or brand
  qint64 storageId = 0;  // 0: all rooms
};

struct TStockChangeRow {
  qint64 goodsId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString goodsTypeName;
  QString goodsUnitName;
  QVariant unitPrice;   // GoodsInfo.UnitPrice
  QVariant price;       // average cost, rounded to 4 decimals; null when opening + in is not positive
  double startAmount = 0;
  double inAmount = 0;
  double outAmount = 0;
  double endAmount = 0;  // start + in - out
};

// Fields of the summary's records, in the order of StockChangeRecord.
QStringList StockChangeFields();
QVariantList StockChangeRecord(const TStockChangeRow& row);

// Called while the summary is built: goods done of the goods listed (0 while the statements run).
using TSummaryProgress = std::function<void(int done, int total)>;

// Lists the goods and computes their figures, in GoodsID order. Both dates must be valid; a begin
// after the end gives no in and out. Raises DbError on failure.
std::vector<TStockChangeRow> BuildStockChangeSummary(const TStockChangeFilter& filter,
                                                     const TSummaryProgress& progress = {});
