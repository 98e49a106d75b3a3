// The period in/out summary: the figures of one goods from its documents, the room filter, the
// goods listed, and the grouped statements against the per-goods definition.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "core/base/Storage.h"
#include "core/stock/StockChangeSummary.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Checks BuildStockChangeSummary, which lists goods with their opening, incoming, outgoing and
// closing quantities over a period and an average cost over the opening and incoming value. The
// fixture adds one goods and two rooms. Build defaults to every room, no word and March 2024, and
// Row picks one goods' row from the result. The hand-worked tests come first. The last test builds
// random documents and checks every row against plain per-goods SQL sums fed through OpeningStock,
// PeriodIn and PeriodOut.
const QDate March1(2024, 3, 1);
const QDate March31(2024, 3, 31);

// db is declared before fx so that fx is built from a live database.
class StockChangeSummary : public ::testing::Test {
 protected:
  StockChangeSummary() {
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  // A room of 0 means every room, and an empty word lists every goods. The filter is handed over
  // as {begin, end, word, room}.
  std::vector<TStockChangeRow> Build(qint64 room = 0, const QString& word = QString(), QDate begin = March1,
                                     QDate end = March31) {
    return BuildStockChangeSummary({begin, end, word, room});
  }
  // A linear search by goods id. It returns nullptr when the goods is not listed, which
  // ExpectFigures turns into a failed assertion.
  const TStockChangeRow* Row(const std::vector<TStockChangeRow>& rows, qint64 id) {
    for (const TStockChangeRow& row : rows)
      if (row.goodsId == id) return &row;
    return nullptr;
  }
  // A sale of amount at price 9, marked posted; of = 0 means the fixture's own goods.
  void Sell(qint64 room, double amount, const QString& date, qint64 of = 0) {
    fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, date, {{of ? of : goods, room, amount, 9}}));
  }
  // A transfer of part of a lot, and the lot it makes in the destination room.
  void Move(qint64 from, qint64 to, qint64 lot, double amount, const QString& date, int isExec = 1) {
    fx.AddMoveLine(fx.AddMove(date, from, to, isExec), lot, amount);
    // The destination lot is added by hand at price 2, dated with the transfer, whether or not the
    // transfer is executed. The figures below still count only executed transfers.
    fx.AddLot(goods, to, amount, amount, 2, date);
  }

  TestDatabase db;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// price is a QVariant so that "no cost" can be expected as null. A number is compared with
// EXPECT_DOUBLE_EQ, so the summary must already hold it rounded: 40 / 15 = 2.666... passes as
// 2.6667 only at four decimals.
void ExpectFigures(const TStockChangeRow* row, double start, double in, double out, double end, QVariant price,
                   const char* what = "") {
  // The ASSERT returns only from this helper, so the caller's later checks still run.
  ASSERT_NE(row, nullptr) << what;
  EXPECT_DOUBLE_EQ(row->startAmount, start) << what;
  EXPECT_DOUBLE_EQ(row->inAmount, in) << what;
  EXPECT_DOUBLE_EQ(row->outAmount, out) << what;
  EXPECT_DOUBLE_EQ(row->endAmount, end) << what;
  EXPECT_EQ(row->price.isNull(), price.isNull()) << what;
  if (!price.isNull()) {
    EXPECT_DOUBLE_EQ(row->price.toDouble(), price.toDouble()) << what;
  }
}

}  // namespace

TEST_F(StockChangeSummary, OpeningInOutClosingAndTheAverageCost) {
  fx.AddReceivedLot(goods, roomA, 10, 2, "2024-02-10");
  fx.AddReceivedLot(goods, roomA, 5, 4, "2024-03-05");
  // Opening 10 (from February), in 5, out 3, closing 12. The cost is (10 x 2 + 5 x 4) / 15 =
  // 2.6667; the sale does not enter the average. Everything lies in room A, so the room filter
  // gives the same row.
  Sell(roomA, 3, "2024-03-20");
  // Not posted, or after the period: not counted.
  fx.AddStockBill(1, "2024-03-06", {{goods, roomA, 100, 50}});
  // This shipment and the stock bill above it are never marked posted, so their 100s count
  // nowhere. The April sale lies after the period.
  fx.AddShipmentBill(1, "2024-03-21", {{goods, roomA, 100, 50}});
  Sell(roomA, 7, "2024-04-01");
  ExpectFigures(Row(Build(), goods), 10, 5, 3, 12, 2.6667);
  ExpectFigures(Row(Build(roomA), goods), 10, 5, 3, 12, 2.6667, "in the room");

  // A document stored with a time on the end day belongs to the period.
  fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, "2024-03-31 18:30:00", {{goods, roomA, 1, 9}}));
  // 18:30 on March 31 still falls within a period ending March 31: out 4, closing 11.
  ExpectFigures(Row(Build(), goods), 10, 5, 4, 11, 2.6667, "time on the end day");
}

TEST_F(StockChangeSummary, InitialStockAndSalesBeforeThePeriodValueTheOpening) {
  fx.AddInitialStock(goods, roomA, 10, 3, "2024-01-02");
  fx.AddInitialStock(goods, roomA, 50, 99, "2024-01-02", 0);  // not imported
  // The lot of the imported record, marked with stock bill id -1, as initial-stock lots carry
  // negated ids.
  fx.AddLot(goods, roomA, 10, 10, 3, "2024-01-02", -1);
  fx.AddReceivedLot(goods, roomA, 10, 1, "2024-02-01");
  // Opening: 10 of initial stock + 10 received - 5 sold = 15. The record that was not imported (50
  // at 99) is left out.
  Sell(roomA, 5, "2024-02-15");
  // Opening 15 at the average of initial stock and stock-in (2.00); the sale lowers the quantity only.
  ExpectFigures(Row(Build(), goods), 15, 0, 0, 15, 2);
  // Initial stock within the period comes in at its price.
  fx.AddInitialStock(goods, roomA, 5, 4, "2024-03-02");
  // The opening is valued at its average, 15 x 2 = 30, not at the 40 of everything received before
  // it. So with 5 more at 4 the cost is (30 + 20) / 20 = 2.5.
  ExpectFigures(Row(Build(), goods), 15, 5, 0, 20, 2.5);
}

TEST_F(StockChangeSummary, TransfersCountInTheirRoomsAndOnBothSidesOverAllRooms) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 10, 2, "2024-02-01");
  Move(roomA, roomB, lot, 3, "2024-02-20");  // before the period
  Move(roomA, roomB, lot, 4, "2024-03-10");  // within it
  Move(roomA, roomB, lot, 50, "2024-03-11", 0);  // not executed
  // Room A opens at 10 - 3 = 7, sends 4 and closes at 3, at 2. Over all rooms each transfer is
  // both in and out, so the opening stays 10 with in 4 and out 4, and the cost is (10 x 2 + 4 x 2)
  // / 14 = 2.
  struct Case {
    const char* what;
    qint64 room;
    double start, in, out, end;
    QVariant price;
  };
  // Room B received nothing but transfers: its opening has no value, so its cost is 4 x 2.00 / 7.
  for (const Case& c : {Case{"out of room A", roomA, 7, 0, 4, 3, 2}, Case{"into room B", roomB, 3, 4, 0, 7, 1.1429},
                        Case{"all rooms", 0, 10, 4, 4, 10, 2}})
    ExpectFigures(Row(Build(c.room), goods), c.start, c.in, c.out, c.end, c.price, c.what);
}

TEST_F(StockChangeSummary, ACountThatFoundLessLowersTheIncoming) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 10, 2, "2024-02-01");
  const qint64 count = fx.AddCount("2024-03-15", roomA, 1);
  // Book 10, counted 8, price 2: a line of -2 worth -4.
  fx.AddCountLine(count, lot, goods, roomA, 10, 8, 2);
  const qint64 notApplied = fx.AddCount("2024-03-16", roomA, 0);
  // Book 8, counted 1: a loss of 7 that must count nowhere, because its count was never applied.
  fx.AddCountLine(notApplied, lot, goods, roomA, 8, 1, 2);
  // In -2 at 2.00: (20 - 4) / (10 - 2).
  ExpectFigures(Row(Build(), goods), 10, -2, 0, 8, 2);
  // Counted before the period it changes the opening instead.
  ExpectFigures(Row(Build(0, QString(), QDate(2024, 4, 1), QDate(2024, 4, 30)), goods), 8, 0, 0, 8, 2);
}

TEST_F(StockChangeSummary, EmptyPeriodsGiveZerosAndNoCost) {
  fx.AddReceivedLot(goods, roomA, 10, 2, "2024-04-02");
  Sell(roomA, 1, "2024-04-03");
  // The lot and the sale lie in April, so every figure is 0. The cost is null, since nothing was
  // received to divide by.
  ExpectFigures(Row(Build(), goods), 0, 0, 0, 0, QVariant(), "documents only after the period");
  const qint64 bare = fx.AddGoods("无单据");
  // A lot alone is no document: the goods is listed because it has a lot, but all its figures are
  // 0.
  fx.AddLot(bare, roomA, 5, 5, 1, "2024-03-01");
  ExpectFigures(Row(Build(), bare), 0, 0, 0, 0, QVariant(), "lots without documents");
  // Begin after the end: nothing comes in or goes out; the opening is what lies before the begin.
  fx.AddReceivedLot(goods, roomA, 4, 2, "2024-03-10");
  // From March 31 back to March 1: the opening counts what lies before March 31, which is the 4 at
  // 2 of March 10. The April documents stay out.
  ExpectFigures(Row(Build(0, QString(), March31, March1), goods), 4, 0, 0, 4, 2, "begin after end");
}

TEST_F(StockChangeSummary, ListsValidGoodsWithLotsInTheRoomThatContainTheWord) {
  fx.AddLot(goods, roomA, 1, 1, 1, "2024-03-01");
  const qint64 voided = fx.AddGoods("作废油漆");
  fx.AddLot(voided, roomA, 1, 1, 1, "2024-03-01");
  db.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {voided});
  const qint64 inB = fx.AddGoods("乙库商品");
  fx.AddLot(inB, roomB, 1, 0, 1, "2024-03-01");  // a used-up lot still counts
  const qint64 noLot = fx.AddGoods("无批次");
  const qint64 branded = fx.AddGoods("螺丝");
  // The doubled quote stores one quote; the brand ends in a literal %.
  db.Exec("UPDATE GoodsInfo SET Brand = '金''虎%', Manufacturer = 'X' WHERE GoodsID = ?", {branded});
  fx.AddLot(branded, roomA, 1, 1, 1, "2024-03-01");

  const auto ids = [](const std::vector<TStockChangeRow>& rows) {
    std::vector<qint64> out;
    for (const TStockChangeRow& row : rows) out.push_back(row.goodsId);
    return out;
  };
  // Only valid goods with at least one lot in the room are listed. The voided goods and the goods
  // without a lot never appear.
  EXPECT_EQ(ids(Build()), (std::vector<qint64>{goods, inB, branded}));
  EXPECT_EQ(ids(Build(roomA)), (std::vector<qint64>{goods, branded}));
  EXPECT_EQ(ids(Build(roomB)), (std::vector<qint64>{inB}));
  // The word is matched against the brand as well, quote included.
  EXPECT_EQ(ids(Build(0, "金'虎")), (std::vector<qint64>{branded})) << "a word found only in the brand, with a quote";
  // A % in the word matches only a literal %, not any text.
  EXPECT_EQ(ids(Build(0, "%")), (std::vector<qint64>{branded})) << "% is taken literally";
  // The surrounding spaces are trimmed. 作废油漆 also contains the word, but that goods is voided.
  EXPECT_EQ(ids(Build(0, "  油漆 ")), (std::vector<qint64>{goods}));
  // The word is taken as text: nothing matches, and all five goods rows remain afterwards.
  EXPECT_TRUE(Build(0, "'; DROP TABLE GoodsInfo; --").empty());
  EXPECT_EQ(db.Count("GoodsInfo"), 5);
  (void)noLot;

  const std::vector<TStockChangeRow> all = Build();
  const TStockChangeRow* row = Row(all, goods);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->goodsName, "油漆");
  // The record form of a row holds one value per summary field.
  EXPECT_EQ(StockChangeRecord(*row).size(), StockChangeFields().size());
}

// The grouped statements over all goods give what the per-goods statements give, for every room and
// for periods that cut the documents anywhere.
TEST_F(StockChangeSummary, GroupedFiguresEqualThePerGoodsDefinition) {
  // A fixed seed makes the 120 documents the same on every run, so a failure can be replayed.
  QRandomGenerator random(20240301);
  const std::vector<qint64> rooms = {roomA, roomB, fx.AddRoom("三号库")};
  std::vector<qint64> allGoods = {goods};
  // Six goods over three rooms.
  for (int i = 0; i < 5; ++i) allGoods.push_back(fx.AddGoods(QStringLiteral("商品%1").arg(i)));
  // pick takes a random element. day is one of the 120 days from January 1 to April 29. amount is
  // a quarter step from 0.25 to 9.75, which is exact in binary, so sums compare closely.
  const auto pick = [&random](const auto& list) { return list[random.bounded(int(list.size()))]; };
  const auto day = [&random] { return QDate(2024, 1, 1).addDays(random.bounded(120)).toString("yyyy-MM-dd"); };
  const auto amount = [&random] { return double(random.bounded(1, 40)) / 4; };
  for (int i = 0; i < 120; ++i) {
    const qint64 g = pick(allGoods);
    const qint64 room = pick(rooms);
    // One document in five is left unposted.
    const int posted = random.bounded(5) == 0 ? 0 : 1;
    switch (random.bounded(5)) {
      case 0: fx.AddInitialStock(g, room, amount(), amount(), day(), posted); break;
      case 1: {
        const qint64 bill = fx.AddStockBill(1, day(), {{g, room, amount(), amount()}});
        if (posted) fx.MarkStockBillPosted(bill);
        // A lot keeps the goods listed, since listing needs a lot. A lot without a document enters
        // no figure.
        fx.AddLot(g, room, 1, 1, 1, "2024-01-01");
        break;
      }
      case 2: {
        const qint64 bill = fx.AddShipmentBill(1, day(), {{g, room, amount(), amount()}});
        if (posted) fx.MarkShipmentBillPosted(bill);
        break;
      }
      case 3: {
        const qint64 lot = fx.AddLot(g, room, 5, 5, amount(), "2024-01-01");
        qint64 dest = pick(rooms);
        // A transfer needs two rooms: when the draw repeats the source, the next room in the list
        // is used instead.
        if (dest == room) dest = rooms[(std::find(rooms.begin(), rooms.end(), room) - rooms.begin() + 1) % 3];
        fx.AddMoveLine(fx.AddMove(day(), room, dest, posted), lot, amount());
        break;
      }
      default: {
        const qint64 lot = fx.AddLot(g, room, 5, 5, 1, "2024-01-01");
        // Book, counted and price are drawn separately, so the count's difference can go either
        // way.
        fx.AddCountLine(fx.AddCount(day(), room, posted), lot, g, room, amount(), amount(), amount());
        break;
      }
    }
  }

  // The per-goods statements, as the figures are defined.
  const auto sum = [](const QString& sql, qint64 g, qint64 room, const QString& roomColumn, const QString& dateColumn,
                          QDate from, QDate to) {
    // Each per-goods sum adds the period condition on dateColumn and, when room is above 0, a
    // condition on roomColumn. TOTAL gives 0.0 over no rows, so the aggregate always yields one
    // row and the pair reads (0, 0) when nothing matches.
    const PeriodFilter period(dateColumn, from, to);
    QString text = sql + period.AndSql() + (room > 0 ? " AND " + roomColumn + " = :room" : QString());
    QSqlQuery q = PrepareQuery(text);
    q.bindValue(":g", g);
    period.Bind(q);
    if (room > 0) q.bindValue(":room", room);
    ExecQuery(q);
    EXPECT_TRUE(q.next());
    return std::pair{q.value(0).toDouble(), q.value(1).toDouble()};
  };
  // These five statements define the figures. They take only posted, imported, executed or applied
  // documents and skip zero lines, and they pair each quantity with its value at its own price. A
  // shipment carries no value.
  const QString init = "SELECT TOTAL(Amount), TOTAL(Amount * Price) FROM StockInit WHERE IsImport = 1 AND Amount <> 0 AND GoodsID = :g";
  const QString in = "SELECT TOTAL(B.Amount), TOTAL(B.Amount * B.UnitPrice) FROM StockBill A JOIN StockDetail B ON "
                     "A.StockBillID = B.StockBillID WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = :g";
  const QString out = "SELECT TOTAL(B.Amount), 0 FROM ShipmentBill A JOIN ShipmentDetail B ON A.ShipmentBillID = "
                      "B.ShipmentBillID WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = :g";
  // One transfer statement serves both sides: filtered on the destination room it is incoming, on
  // the source room it is outgoing. With room 0 neither filter applies, so in and out each take
  // every transfer.
  const QString move = "SELECT TOTAL(B.MoveAmount), TOTAL(B.MoveAmount * B.Price) FROM GoodsMove A JOIN GoodsMoveDetail B "
                       "ON A.MoveID = B.MoveID WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID = :g";
  // A count contributes counted minus book, valued at the line's price.
  const QString check = "SELECT TOTAL(CheckAmount - B.Amount), TOTAL((CheckAmount - B.Amount) * B.Price) FROM StockCheck A "
                        "JOIN StockCheckDetail B ON A.CheckID = B.CheckID WHERE A.IsUpdate = 1 AND "
                        "(CheckAmount - B.Amount) <> 0 AND B.GoodsID = :g";
  int compared = 0;
  // February alone, then January 15 to March 20, which cuts the random documents at different
  // days.
  for (const auto& [begin, end] : {std::pair{QDate(2024, 2, 1), QDate(2024, 2, 29)},
                                   std::pair{QDate(2024, 1, 15), QDate(2024, 3, 20)}}) {
    // 0 means every room, followed by each room alone.
    for (qint64 room : {qint64(0), rooms[0], rooms[1], rooms[2]}) {
      for (const TStockChangeRow& row : Build(room, QString(), begin, end)) {
        const qint64 g = row.goodsId;
        // The opening covers the documents before begin: QDate() leaves the start open and the end
        // is the day before the period.
        const QDate before = begin.addDays(-1);
        TOpeningSums o;
        std::tie(o.initAmount, o.initValue) = sum(init, g, room, "StorageID", "InitDate", QDate(), before);
        std::tie(o.stockInAmount, o.stockInValue) = sum(in, g, room, "B.StorageID", "StockDate", QDate(), before);
        o.shipmentAmount = sum(out, g, room, "B.StorageID", "ShipmentDate", QDate(), before).first;
        o.moveOutAmount = sum(move, g, room, "A.SourceStorageID", "MoveDate", QDate(), before).first;
        o.moveInAmount = sum(move, g, room, "A.DestStorageID", "MoveDate", QDate(), before).first;
        o.checkAmount = sum(check, g, room, "B.StorageID", "CheckDate", QDate(), before).first;
        TPeriodInSums i;
        std::tie(i.initAmount, i.initValue) = sum(init, g, room, "StorageID", "InitDate", begin, end);
        std::tie(i.stockInAmount, i.stockInValue) = sum(in, g, room, "B.StorageID", "StockDate", begin, end);
        std::tie(i.moveInAmount, i.moveInValue) = sum(move, g, room, "A.DestStorageID", "MoveDate", begin, end);
        std::tie(i.checkAmount, i.checkValue) = sum(check, g, room, "B.StorageID", "CheckDate", begin, end);
        // Outgoing is the shipments plus the transfers out of the room; it carries no value.
        const double outAmount = PeriodOut({sum(out, g, room, "B.StorageID", "ShipmentDate", begin, end).first,
                                            sum(move, g, room, "A.SourceStorageID", "MoveDate", begin, end).first});
        const TStockFigure opening = OpeningStock(o);
        const TStockFigure incoming = PeriodIn(i);
        const QString what = QStringLiteral("goods %1 room %2 from %3").arg(g).arg(room).arg(begin.toString());
        EXPECT_NEAR(row.startAmount, opening.amount, 1e-9) << what.toStdString();
        EXPECT_NEAR(row.inAmount, incoming.amount, 1e-9) << what.toStdString();
        EXPECT_NEAR(row.outAmount, outAmount, 1e-9) << what.toStdString();
        EXPECT_NEAR(row.endAmount, opening.amount + incoming.amount - outAmount, 1e-9) << what.toStdString();
        const double received = opening.amount + incoming.amount;
        // A cost exists exactly when opening plus incoming exceeds AmountTolerance. It is their
        // value over that quantity, checked to 0.0001 because the row holds four decimals.
        EXPECT_EQ(row.price.isNull(), !(received > AmountTolerance)) << what.toStdString();
        if (!row.price.isNull()) {
          EXPECT_NEAR(row.price.toDouble(), (opening.value + incoming.value) / received, 0.0001) << what.toStdString();
        }
        ++compared;
      }
    }
  }
  // Makes sure the loops really compared a fair number of rows, so a summary that listed almost
  // nothing cannot pass.
  EXPECT_GT(compared, 20);
}
