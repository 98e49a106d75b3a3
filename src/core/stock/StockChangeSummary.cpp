/*
 * Builds the stock change summary: per listed goods the opening quantity before the period, the
 * quantity in and out within it, an average price and the end quantity. BuildStockChangeSummary
 * reads the goods, then runs one grouped statement per kind of document line and part of the
 * period (ReadGroupedSums over a LineSource), and combines each goods' sums through OpeningStock,
 * PeriodIn and PeriodOut. A room filter adds each source's room column; over all rooms transfers
 * are left out before the period and one statement serves as both in and out within it.
 * StockChangeFields and StockChangeRecord give a row's columns in one order.
 */
#include "core/stock/StockChangeSummary.h"

#include <QHash>
#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"

// ---- One goods' figures ----

TStockFigure OpeningStock(const TOpeningSums& s) {
  TStockFigure opening;
  // Shipments, transfers and counts are quantities only here; they carry the received average
  // price through the scaling below.
  opening.amount = s.initAmount + s.stockInAmount - s.shipmentAmount - s.moveOutAmount + s.moveInAmount + s.checkAmount;
  // Each kind at its own average price times its quantity: the value itself, or 0 when the
  // quantities add up to 0.
  const double initValue = IsZeroAmount(s.initAmount) ? 0 : s.initValue;
  const double stockInValue = IsZeroAmount(s.stockInAmount) ? 0 : s.stockInValue;
  const double received = s.initAmount + s.stockInAmount;
  // Example: init 10 valued 50 and stock-in 10 valued 70, then 5 shipped: amount 15, value 120 x
  // 15 / 20 = 90; with nothing received the value is left unset.
  if (!IsZeroAmount(received)) opening.value = (initValue + stockInValue) * opening.amount / received;
  return opening;
}

TStockFigure PeriodIn(const TPeriodInSums& s) {
  // Count differences can be negative, so the period's in can be lowered by a count.
  return {s.initAmount + s.stockInAmount + s.moveInAmount + s.checkAmount,
          s.initValue + s.stockInValue + s.moveInValue + s.checkValue};
}

// Only quantities: ShipmentSource values every shipment line at 0.
double PeriodOut(const TPeriodOutSums& s) { return s.shipmentAmount + s.moveOutAmount; }

// ---- Records ----

QStringList StockChangeFields() {
  // Must stay in the order StockChangeRecord gives its values.
  return {QStringLiteral("GoodsID"),       QStringLiteral("GoodsName"),     QStringLiteral("GoodCode"),
          QStringLiteral("Spec"),          QStringLiteral("Model"),         QStringLiteral("GoodsTypeName"),
          QStringLiteral("GoodsUnitName"), QStringLiteral("UnitPrice"),     QStringLiteral("Price"),
          QStringLiteral("StartAmount"),   QStringLiteral("InAmount"),      QStringLiteral("OutAmount"),
          QStringLiteral("EndAmount")};
}

QVariantList StockChangeRecord(const TStockChangeRow& row) {
  return {row.goodsId,   row.goodsName,   row.goodCode,    row.spec,       row.model,
          row.goodsTypeName, row.goodsUnitName, row.unitPrice, row.price,  row.startAmount,
          row.inAmount,  row.outAmount,   row.endAmount};
}

// ---- The grouped statements ----

namespace {

// A kind of document line: where its goods, quantity, value, state, date and room are. Names come
// only from this table.
struct LineSource {
  // SQL fragments pasted into the statement text; the lines must be aliased B, since the statement
  // groups on B.GoodsID.
  const char* from;
  const char* quantity;
  const char* value;
  const char* posted;
  const char* date;
  const char* room;
};

// Opening stock has no header table, so its posted flag and date sit on the line.
const LineSource InitSource{"StockInit B", "B.Amount", "B.Amount * B.Price", "B.IsImport = 1 AND B.Amount <> 0",
                            "B.InitDate", "B.StorageID"};
const LineSource StockInSource{"StockBill A JOIN StockDetail B ON B.StockBillID = A.StockBillID", "B.Amount",
                               "B.Amount * B.UnitPrice", "A.IsSent = 1 AND B.Amount <> 0", "A.StockDate",
                               "B.StorageID"};
// The value is the constant 0; shipments are not valued in this summary.
const LineSource ShipmentSource{"ShipmentBill A JOIN ShipmentDetail B ON B.ShipmentBillID = A.ShipmentBillID",
                                "B.Amount", "0", "A.IsSent = 1 AND B.Amount <> 0", "A.ShipmentDate", "B.StorageID"};
// The same lines as MoveInSource; only the room column differs, the source room here and the
// destination room there.
const LineSource MoveOutSource{"GoodsMove A JOIN GoodsMoveDetail B ON B.MoveID = A.MoveID", "B.MoveAmount",
                               "B.MoveAmount * B.Price", "A.IsExec = 1 AND B.MoveAmount <> 0", "A.MoveDate",
                               "A.SourceStorageID"};
const LineSource MoveInSource{"GoodsMove A JOIN GoodsMoveDetail B ON B.MoveID = A.MoveID", "B.MoveAmount",
                              "B.MoveAmount * B.Price", "A.IsExec = 1 AND B.MoveAmount <> 0", "A.MoveDate",
                              "A.DestStorageID"};
// The quantity is the counted difference; a line whose count equals its stock is not posted for
// this summary.
const LineSource CheckSource{"StockCheck A JOIN StockCheckDetail B ON B.CheckID = A.CheckID",
                             "B.CheckAmount - B.Amount", "(B.CheckAmount - B.Amount) * B.Price",
                             "A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0", "A.CheckDate", "B.StorageID"};

// Quantity and value of one goods.
struct GroupSums {
  double quantity = 0;
  double value = 0;
};
using SumsByGoods = QHash<qint64, GroupSums>;

enum class PeriodPart { Before, Within };

// The statement's sums per goods over the part of the period, in the room when it is not 0.
SumsByGoods ReadGroupedSums(const LineSource& source, PeriodPart part, const TStockChangeFilter& filter,
                            bool byRoom) {
  const QString date = QLatin1String(source.date);
  // Before ends at beginDate.addDays(-1), so a line dated on beginDate counts as within, not
  // before.
  const PeriodFilter period = part == PeriodPart::Before
                                  ? PeriodFilter(date, QDate(), filter.beginDate.addDays(-1))
                                  : PeriodFilter(date, filter.beginDate, filter.endDate);
  // SQLite's TOTAL gives 0.0 rather than NULL when every summed value is NULL.
  QString sql = QStringLiteral("SELECT B.GoodsID, TOTAL(%1), TOTAL(%2) FROM %3 WHERE %4")
                    .arg(QLatin1String(source.quantity), QLatin1String(source.value), QLatin1String(source.from),
                         QLatin1String(source.posted)) +
                period.AndSql();
  // The room is a named placeholder so it cannot clash with the placeholders the period filter
  // binds.
  if (byRoom) sql += QStringLiteral(" AND %1 = :room").arg(QLatin1String(source.room));
  sql += QStringLiteral(" GROUP BY B.GoodsID");
  QSqlQuery query = PrepareQuery(sql);
  period.Bind(query);
  if (byRoom) query.bindValue(QStringLiteral(":room"), filter.storageId);
  ExecQuery(query);
  SumsByGoods sums;
  while (query.next()) sums.insert(query.value(0).toLongLong(), {query.value(1).toDouble(), query.value(2).toDouble()});
  return sums;
}

// The goods listed: valid, with a lot (in the room), the word found in one of their texts.
std::vector<TStockChangeRow> ReadSummaryGoods(const TStockChangeFilter& filter) {
  // A storageId of 0 or below means all rooms.
  const bool byRoom = filter.storageId > 0;
  QString sql = QStringLiteral(
      "SELECT A.GoodsID, A.GoodsName, A.GoodCode, A.Spec, A.Model, A.UnitPrice, B.GoodsTypeName, C.GoodsUnitName "
      "FROM GoodsInfo A LEFT JOIN GoodsType B ON B.GoodsTypeID = A.GoodsTypeID "
      "LEFT JOIN GoodsUnit C ON C.GoodsUnitID = A.GoodsUnitID "
      "WHERE A.IsValid = 1 AND EXISTS (SELECT 1 FROM GoodsStockDetail S WHERE S.GoodsID = A.GoodsID");
  sql += byRoom ? QStringLiteral(" AND S.StorageID = :room)") : QStringLiteral(")");
  const QString word = filter.searchWord.trimmed();
  if (!word.isEmpty()) {
    QStringList terms;
    // Every term uses the one :word placeholder, so a single bindValue below serves all eight
    // columns.
    for (const char* column : {"GoodsName", "GoodCode", "Spec", "Model", "Manufacturer", "ProducingArea", "Color", "Brand"})
      terms << QStringLiteral("A.%1 LIKE :word").arg(QLatin1String(column)) + QLatin1String(LikeEscape);
    sql += QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }
  sql += QStringLiteral(" ORDER BY A.GoodsID");
  QSqlQuery query = PrepareQuery(sql);
  if (byRoom) query.bindValue(QStringLiteral(":room"), filter.storageId);
  if (!word.isEmpty()) query.bindValue(QStringLiteral(":word"), LikeContainsPattern(word));
  ExecQuery(query);
  std::vector<TStockChangeRow> rows;
  while (query.next()) {
    TStockChangeRow row;
    row.goodsId = query.value(0).toLongLong();
    row.goodsName = query.value(1).toString();
    row.goodCode = query.value(2).toString();
    row.spec = query.value(3).toString();
    row.model = query.value(4).toString();
    row.unitPrice = query.value(5);
    row.goodsTypeName = query.value(6).toString();
    row.goodsUnitName = query.value(7).toString();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Quantities are shown and summed at 4 decimals at most; this drops the noise of adding doubles.
double Figure(double value) { return RoundCurrency(value); }

}  // namespace

std::vector<TStockChangeRow> BuildStockChangeSummary(const TStockChangeFilter& filter, const TSummaryProgress& progress) {
  std::vector<TStockChangeRow> rows = ReadSummaryGoods(filter);
  const int total = static_cast<int>(rows.size());
  // progress may be unset, and report then does nothing.
  const auto report = [&](int done) {
    if (progress) progress(done, total);
  };
  // Reported before any statement runs, and again (still 0) after each statement, before the
  // per-goods loop counts up.
  report(0);
  // No goods listed: no grouped statement is run.
  if (rows.empty()) return rows;

  const bool byRoom = filter.storageId > 0;
  const auto read = [&](const LineSource& source, PeriodPart part) {
    SumsByGoods sums = ReadGroupedSums(source, part, filter, byRoom);
    report(0);
    return sums;
  };
  // Before the period. Over all rooms every transfer leaves one room and enters another: the two
  // sums are equal and cancel, so neither is read.
  const SumsByGoods initBefore = read(InitSource, PeriodPart::Before);
  const SumsByGoods stockInBefore = read(StockInSource, PeriodPart::Before);
  const SumsByGoods shipmentBefore = read(ShipmentSource, PeriodPart::Before);
  // Over all rooms these are empty hashes, so every goods reads 0 for transfers before the period.
  const SumsByGoods moveOutBefore = byRoom ? read(MoveOutSource, PeriodPart::Before) : SumsByGoods();
  const SumsByGoods moveInBefore = byRoom ? read(MoveInSource, PeriodPart::Before) : SumsByGoods();
  const SumsByGoods checkBefore = read(CheckSource, PeriodPart::Before);
  // Within the period. Over all rooms a transfer counts as in and as out: one statement serves both.
  const SumsByGoods initWithin = read(InitSource, PeriodPart::Within);
  const SumsByGoods stockInWithin = read(StockInSource, PeriodPart::Within);
  const SumsByGoods moveInWithin = read(MoveInSource, PeriodPart::Within);
  const SumsByGoods checkWithin = read(CheckSource, PeriodPart::Within);
  const SumsByGoods shipmentWithin = read(ShipmentSource, PeriodPart::Within);
  // Over all rooms MoveInSource has no room condition and reads the same lines and MoveAmount as
  // MoveOutSource would.
  const SumsByGoods moveOutWithin = byRoom ? read(MoveOutSource, PeriodPart::Within) : moveInWithin;

  for (int i = 0; i < total; ++i) {
    TStockChangeRow& row = rows[static_cast<size_t>(i)];
    const qint64 id = row.goodsId;
    TOpeningSums before;
    before.initAmount = initBefore.value(id).quantity;
    before.initValue = initBefore.value(id).value;
    before.stockInAmount = stockInBefore.value(id).quantity;
    before.stockInValue = stockInBefore.value(id).value;
    before.shipmentAmount = shipmentBefore.value(id).quantity;
    before.moveOutAmount = moveOutBefore.value(id).quantity;
    before.moveInAmount = moveInBefore.value(id).quantity;
    before.checkAmount = checkBefore.value(id).quantity;
    TPeriodInSums within;
    within.initAmount = initWithin.value(id).quantity;
    within.initValue = initWithin.value(id).value;
    within.stockInAmount = stockInWithin.value(id).quantity;
    within.stockInValue = stockInWithin.value(id).value;
    within.moveInAmount = moveInWithin.value(id).quantity;
    within.moveInValue = moveInWithin.value(id).value;
    within.checkAmount = checkWithin.value(id).quantity;
    within.checkValue = checkWithin.value(id).value;
    const TStockFigure opening = OpeningStock(before);
    const TStockFigure in = PeriodIn(within);
    const double out = PeriodOut({shipmentWithin.value(id).quantity, moveOutWithin.value(id).quantity});
    const double received = opening.amount + in.amount;
    // Example: opening 15 valued 90 and 5 in valued 40 give (90 + 40) / 20 = 6.5; a received
    // quantity of 0 or below leaves the price unset.
    if (received > 0 && !IsZeroAmount(received)) row.price = RoundCurrency((opening.value + in.value) / received);
    row.startAmount = Figure(opening.amount);
    row.inAmount = Figure(in.amount);
    row.outAmount = Figure(out);
    // Worked from the unrounded figures and rounded once, so the shown start, in and out need not
    // add up exactly to the shown end.
    row.endAmount = Figure(opening.amount + in.amount - out);
    report(i + 1);
  }
  return rows;
}
