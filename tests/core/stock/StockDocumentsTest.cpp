// Counts, transfers and initial stock as whole actions: their saves, their postings with the state
// checks and the rebuilds, their take-backs, and the lot pickers' statements; the document model
// (lines kept until the first save, then written at once; the save's refusals; a refusal or a
// failure leaves the document as it was). After each posting a full rebuild of stock changes nothing.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocument.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

// Drives counts, transfers and initial-stock records through TStockDocument, which holds a
// document while it is edited, and TStockDocuments, which applies, executes, posts and takes back,
// against a test database whose clock reads 2024-03-05 10:00. Fixture helpers build documents the
// way the editor does: New starts one with a fixed number, Pick loads the lot picker and appends
// the chosen lots, and SaveCount sets counted quantities and saves. Postings are judged by lots,
// stock rows and message text. Most tests end with ExpectRebuildKeeps, which requires a full
// RecalcAllStock to leave the tables named in StockTables as the posting left them.
const QStringList StockTables{"GoodsStockDetail", "GoodsStock"};

// Signs in before any data is made. db is declared before fx so that fx is built from a live
// database.
class StockDocuments : public ::testing::Test {
 protected:
  StockDocuments() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  // Docs wraps the module's stock engine in a new service on each call; tests build one per
  // action.
  TStockEngine& Engine() { return *db.Module()->StockEngine(); }
  TStockDocuments Docs() { return TStockDocuments(Engine()); }

  // The stock rows and lots as the postings leave them.
  void Settle() {
    // The fixture writes lots without matching stock rows. Ensuring the rows and rebuilding here
    // makes them agree before a posting, so ExpectRebuildKeeps afterwards judges the posting and
    // not the fixture.
    Engine().EnsureGoodsStockRows(goods);
    Engine().RecalcAllStock();
  }
  // A full rebuild of every goods and room changes nothing.
  void ExpectRebuildKeeps() {
    // Compares text dumps of lots and stock rows, so any row that the posting left different from
    // what the rebuild derives shows up as a difference.
    const QString before = fx.Dump(StockTables);
    Engine().RecalcAllStock();
    EXPECT_EQ(fx.Dump(StockTables), before);
  }

  // A count as the editor saves it: the header and lines picked from the lots.
  qint64 SaveCount(qint64 room, const QVector<qint64>& lots, const QList<double>& counted) {
    // A line given no counted quantity keeps the lot's held quantity, so an empty list counts at
    // book. The line remark stays null.
    TStockDocument count = NewCount(room, lots);
    for (int row = 0; row < counted.size(); ++row) count.UpdateLine(row, counted[row], QVariant());
    count.Save();
    return count.Id();
  }
  // A new count of the room with lines picked from the lots, not saved.
  TStockDocument NewCount(qint64 room, const QVector<qint64>& lots) {
    // Even with a room set here, Pick offers lots of every room, which is how the tests put lots
    // of rooms A and B in one count under room -99 or 0.
    TStockDocument count = New(TStockDocumentType::Count);
    count.Header().SetValue(QStringLiteral("Title"), QStringLiteral("月末盘点"));
    count.Header().SetValue(QStringLiteral("StorageID"), room);
    Pick(count, lots);
    return count;
  }
  TStockDocument New(TStockDocumentType type) {
    TStockDocument document(type, db.Module()->StockDocuments());
    // The number is fixed per type, so every count in a test carries the same number.
    document.StartNew(type == TStockDocumentType::Count ? "PD-20240305-000001" : "DB-20240305-000001");
    return document;
  }
  // Lines picked from the lots, as a picker hands them over.
  void Pick(TStockDocument& document, const QVector<qint64>& lots) {
    MemoryGridModel picked(LotPickerFields());
    // Loads the count picker with no room, word or exclusions, so every lot of every room is a
    // candidate.
    LoadPickerLots(StockCheckLotStatement(0, {}, {}, {}), picked);
    // Rows are collected in the order of lots, so lines follow that order; a lot the picker does
    // not list adds no line.
    QList<int> rows;
    for (const qint64 lot : lots)
      for (int row = 0; row < picked.rowCount(); ++row)
        if (picked.Value(row, QStringLiteral("DetailID")).toLongLong() == lot) rows.append(row);
    document.AppendLots(picked, rows);
  }
  TStockDocument NewTransfer(const QVector<qint64>& lots) {
    TStockDocument move = New(TStockDocumentType::Transfer);
    move.Header().SetValue("SourceStorageID", roomA);
    move.Header().SetValue("DestStorageID", roomB);
    Pick(move, lots);
    return move;
  }
  qint64 Sale(qint64 room, double amount) {
    // A real posting through the bill service, which consumes lots oldest first; 0 is received at
    // once.
    const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-06", {{goods, room, amount, 30}}, 0);
    EXPECT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
    return bill;
  }
  double Retain(qint64 lot) {
    return db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toDouble();
  }
  // A trigger that fails the statement it watches (a disk that fills up half-way).
  void FailOn(const QString& body) { db.Exec("CREATE TRIGGER FailHere " + body + " BEGIN SELECT RAISE(ABORT, 'disk full'); END"); }

  TestDatabase db;
  MessageRecorder messages;
  // The clock supplies the line add dates and the default InitDate, 2024-03-05.
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// ---- Counts ----

TEST_F(StockDocuments, TheFirstSaveOfACountWritesHeaderAndLinesOnce) {
  const qint64 lot = fx.AddLot(goods, roomA, 3, 2.5, 8, "2024-03-01");
  TStockDocument count = NewCount(roomA, {lot});

  // The first save inserts the header and its lines. The second, after a header change, writes
  // only the header: the single line below proves that no line was inserted twice.
  count.Save();
  count.Header().SetValue(QStringLiteral("Remark"), QStringLiteral("再存一次"));
  count.Save();

  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheck").toInt(), 1);
  QSqlQuery line = db.Exec("SELECT CheckID, DetailID, Amount, CheckAmount, Price, AddDate FROM StockCheckDetail");
  ASSERT_TRUE(line.next());
  EXPECT_EQ(line.value(0).toLongLong(), count.Id());
  EXPECT_EQ(line.value(1).toLongLong(), lot);
  // The book quantity is the lot's retain of 2.5, not its amount of 3. The counted quantity
  // defaults to it, the price is the lot's 8, and AddDate is the clock's day.
  EXPECT_EQ(line.value(2).toDouble(), 2.5);
  EXPECT_EQ(line.value(3).toDouble(), 2.5);
  EXPECT_EQ(line.value(4).toDouble(), 8);
  EXPECT_EQ(line.value(5).toString(), "2024-03-05");
  EXPECT_FALSE(line.next());
  // The in-memory line learns the key its insert produced.
  EXPECT_EQ(count.Lines()[0].lineKey, db.Scalar("SELECT CheckDetailID FROM StockCheckDetail").toLongLong());
  EXPECT_EQ(db.Scalar("SELECT Remark FROM StockCheck").toString(), "再存一次");
}

TEST_F(StockDocuments, ACountSetsTheLotToTheCountedQuantityWithItsRoundedGainOrLoss) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 2.5, 8.333, "2024-03-01");
  Settle();
  // 2.5 at 8.333 counted as 2 is a loss of 0.5 x 8.333 = 4.1665. The line keeps it unrounded,
  // while the header stores -4.17.
  const qint64 check = SaveCount(roomA, {lot}, {2});

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_EQ(Retain(lot), 2);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT (CheckAmount - Amount) * Price FROM StockCheckDetail").toDouble(), -0.5 * 8.333);
  EXPECT_EQ(db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -4.17);  // rounded to MoneyLength 2
  EXPECT_EQ(db.Scalar("SELECT IsUpdate FROM StockCheck").toInt(), 1);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 2);
  ExpectRebuildKeeps();
}

TEST_F(StockDocuments, ACountAtBookQuantitiesChangesNoStockButIsApplied) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  Settle();
  // No counted quantities are given, so every line stays at book and the count makes no
  // difference.
  const qint64 check = SaveCount(roomA, {lot}, {});
  const QString before = fx.Dump(StockTables);

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  // Lots and stock rows are unchanged, yet the count is marked applied.
  EXPECT_EQ(fx.Dump(StockTables), before);
  EXPECT_EQ(db.Scalar("SELECT IsUpdate FROM StockCheck").toInt(), 1);
}

TEST_F(StockDocuments, ACountOverSeveralRoomsChangesEachLinesRoom) {
  const qint64 lotA = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 lotB = fx.AddReceivedLot(goods, roomB, 6, 5, "2024-03-01");
  Settle();
  // -99 names no room, and each line changes its own lot's room: A from 4 to 3, B from 6 to 7.
  const qint64 check = SaveCount(-99, {lotA, lotB}, {3, 7});

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{3});
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{7});
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 3);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 7);
  ExpectRebuildKeeps();
}

TEST_F(StockDocuments, ACountIsRefusedAgainWithAVanishedLotAndAfterAFailure) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 other = fx.AddReceivedLot(goods, roomB, 4, 5, "2024-03-01");
  Settle();
  const qint64 applied = SaveCount(roomA, {lot}, {3});
  ASSERT_NO_THROW(Docs().ApplyStockCheck(applied));
  // The second lot's line is then pointed at a lot id that does not exist.
  const qint64 vanished = SaveCount(-99, {lot, other}, {1, 1});
  db.Exec("UPDATE StockCheckDetail SET DetailID = 9999 WHERE CheckID = ? AND DetailID = ?", {vanished, other});
  const qint64 failing = SaveCount(-99, {lot, other}, {1, 1});
  // Fails the count's IsUpdate write; the dump below shows that none of the apply's other changes
  // stay either.
  FailOn("BEFORE UPDATE OF IsUpdate ON StockCheck");
  // StockCheck is dumped too, so a refused count must not even end up marked.
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "StockCheck"});
  messages.Clear();

  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(applied); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(vanished); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(failing); }));

  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "StockCheck"}), before);
  const QStringList errors = messages.Texts(MsgKind::Error);
  ASSERT_EQ(errors.size(), 3);
  EXPECT_EQ(errors[0], "更新库存失败!\n该盘点单已经更新库存,不能重复更新!");
  EXPECT_EQ(errors[1], "更新库存失败!\n盘点的库存记录已不存在,不能更新库存!");
  // The third message carries the database's own error after the heading, so only the heading is
  // checked.
  EXPECT_TRUE(errors[2].startsWith("更新库存失败!"));
}

TEST_F(StockDocuments, DeletingACountRemovesItsLinesAndLeavesStockAlone) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  // open is only saved; applied has already changed stock.
  const qint64 open = SaveCount(roomA, {lot}, {1});
  const qint64 applied = SaveCount(roomA, {lot}, {3});
  ASSERT_NO_THROW(Docs().ApplyStockCheck(applied));
  const QString before = fx.Dump(StockTables);

  EXPECT_NO_THROW(Docs().DeleteStockCheck(open));
  // A count that has been applied cannot be deleted.
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteStockCheck(applied); }));

  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheckDetail WHERE CheckID = ?", {open}).toInt(), 0);
  // Only the applied count is left, and stock is as before the deletes.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheck").toInt(), 1);
  EXPECT_EQ(fx.Dump(StockTables), before);
}

TEST_F(StockDocuments, StoredLinesOfAnAppliedCountTakeNoChange) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 check = SaveCount(roomA, {lot}, {3});
  // Opened before the apply, this same object is refused after it.
  TStockDocument count(TStockDocumentType::Count, db.Module()->StockDocuments());
  count.Open(check);
  // Before the apply, an edit of a stored line is written at once.
  count.UpdateLine(0, 2.5, QVariant());
  EXPECT_EQ(db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 2.5);
  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  // After the apply, both edit and delete throw, and the stored quantity stays 2.5.
  EXPECT_THROW(count.UpdateLine(0, 1, QVariant()), VarloError);
  EXPECT_THROW(count.DeleteLine(0), VarloError);
  EXPECT_EQ(db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 2.5);
}

// ---- The document as its editor holds it ----

TEST_F(StockDocuments, ACountKeepsItsLinesUntilTheFirstSaveThenWritesEachChangeAtOnce) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 2.5, 8.333, "2024-03-01");
  const qint64 other = fx.AddReceivedLot(goods, roomB, 4, 8, "2024-03-02");
  TStockDocument count = New(TStockDocumentType::Count);
  count.Header().SetValue("Title", "月末盘点");
  // No room is set, and the picker lists every room, so lines from A and B sit in one count.
  Pick(count, {lot, other});
  ASSERT_EQ(count.LineCount(), 2);
  EXPECT_EQ(count.Lots(), (QVector<qint64>{lot, other}));
  EXPECT_EQ(count.LineValue(0, "CheckAmount").toDouble(), 2.5) << "counted as the lot holds";
  count.UpdateLine(0, 2, QVariant());
  // (2 - 2.5) x 8.333 = -4.1665, rounded by RoundCurrency as the line's balance; the document
  // total reads -4.17.
  EXPECT_EQ(count.LineValue(0, "Balance").toDouble(), RoundCurrency(-0.5 * 8.333));
  EXPECT_EQ(count.Balance(), -4.17);
  // Nothing is written before the first save, and the line has no key yet.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheckDetail").toInt(), 0) << "in memory until saved";
  EXPECT_TRUE(count.LineValue(0, "CheckDetailID").isNull());

  count.Save();

  ASSERT_TRUE(count.IsStored());
  EXPECT_EQ(db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -4.17);
  QSqlQuery line = db.Exec("SELECT CheckDetailID, CheckID, DetailID, Amount, CheckAmount, Price, AddDate "
                           "FROM StockCheckDetail ORDER BY CheckDetailID");
  ASSERT_TRUE(line.next());
  // Line keys come from the insert, and the CheckID is set on every line, the second included.
  EXPECT_EQ(line.value(0).toLongLong(), count.Lines()[0].lineKey);
  EXPECT_EQ(line.value(1).toLongLong(), count.Id());
  EXPECT_EQ(line.value(2).toLongLong(), lot);
  EXPECT_EQ(line.value(3).toDouble(), 2.5);
  EXPECT_EQ(line.value(4).toDouble(), 2);
  EXPECT_EQ(line.value(5).toDouble(), 8.333);
  EXPECT_EQ(line.value(6).toString(), "2024-03-05");
  EXPECT_EQ(count.LineValue(1, "CheckID").toLongLong(), count.Id());

  // Stored: each change at once, only what changed.
  count.UpdateLine(1, 3.5, "破损");
  // The counted 3.5 and the remark are written at once, to that lot's row only.
  EXPECT_EQ(db.Scalar("SELECT CheckAmount || ' ' || Remark FROM StockCheckDetail WHERE DetailID = ?", {other}).toString(),
            "3.5 破损");
  count.DeleteLine(0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheckDetail").toInt(), 1);
  EXPECT_EQ(count.Lots(), QVector<qint64>{other});

  // Opened again, the lines are as stored.
  TStockDocument opened(TStockDocumentType::Count, db.Module()->StockDocuments());
  opened.Open(count.Id());
  ASSERT_EQ(opened.LineCount(), 1);
  EXPECT_EQ(opened.Lines()[0].goodsName, "油漆");
  EXPECT_EQ(opened.Lines()[0].storageName, "二号库");
  // On opening, the balance is recomputed: (3.5 - 4) x 8 = -4.
  EXPECT_EQ(opened.LineValue(0, "Balance").toDouble(), -4);
  EXPECT_EQ(opened.LineValue(0, "Remark").toString(), "破损");
}

// The count list shows the stored gain or loss: a stored count's lines written at once carry it
// along, so a count edited and closed without another save, and then applied, keeps what its lines say.
TEST_F(StockDocuments, AStoredCountsGainOrLossFollowsEachLineWrittenAtOnce) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 2.5, 8.333, "2024-03-01");
  const qint64 other = fx.AddReceivedLot(goods, roomB, 4, 8, "2024-03-02");
  const qint64 third = fx.AddReceivedLot(goods, roomB, 1, 3, "2024-03-03");
  // Room 0. Lot 1, 2.5 at 8.333, counted 2, gives -4.17; lot 2, 4 at 8, counted 4, gives 0.
  const qint64 check = SaveCount(0, {lot, other}, {2, 4});
  const auto stored = [&] { return db.Scalar("SELECT Balance FROM StockCheck WHERE CheckID = ?", {check}).toDouble(); };
  ASSERT_EQ(stored(), -4.17);
  TStockDocument count(TStockDocumentType::Count, db.Module()->StockDocuments());
  count.Open(check);

  count.UpdateLine(1, 3.5, QVariant());
  EXPECT_EQ(stored(), -8.17);
  // A third lot, 1 at 3, is appended and counted at 3: +2 x 3 = 6, so the total becomes -2.17.
  Pick(count, {third});
  count.UpdateLine(2, 3, QVariant());
  EXPECT_EQ(stored(), -2.17);
  // Dropping the first line removes its -4.17, leaving -4 + 6 = 2, which equals the in-memory
  // Balance.
  count.DeleteLine(0);
  EXPECT_EQ(stored(), 2);
  EXPECT_EQ(stored(), count.Balance());

  // Applying keeps the header balance that the lines gave.
  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));
  EXPECT_EQ(stored(), 2);
}

TEST_F(StockDocuments, TheSaveRefusesWhatIsMissingAndStoresNothing) {
  struct Case {
    TStockDocumentType type;
    std::function<void(TStockDocument&)> fill;
    const char* refusal;
  };
  // room returns a filler that sets one header column. The cases below chain two with the comma
  // operator, which runs them in order.
  const auto room = [](const char* column, qint64 value) {
    return [=](TStockDocument& d) { d.Header().SetValue(column, value); };
  };
  // Each refusal is the first check the filled header fails; a title of only spaces counts as
  // missing.
  const std::vector<Case> cases = {
      {TStockDocumentType::Count, [](TStockDocument&) {}, "请输入盘点标题"},
      {TStockDocumentType::Count, [](TStockDocument& d) { d.Header().SetValue("Title", "  "); }, "请输入盘点标题"},
      {TStockDocumentType::Count, [](TStockDocument& d) { d.Header().SetValue("Title", "盘点"); }, "请选择要盘点的商品"},
      {TStockDocumentType::Transfer, [](TStockDocument&) {}, "请选择源仓库"},
      {TStockDocumentType::Transfer, room("SourceStorageID", roomA), "请选择目标仓库"},
      {TStockDocumentType::Transfer,
       [&](TStockDocument& d) { room("SourceStorageID", roomA)(d), room("DestStorageID", roomA)(d); },
       "目标仓库与源仓库不能相同!"},
      {TStockDocumentType::Transfer,
       [&](TStockDocument& d) { room("SourceStorageID", roomA)(d), room("DestStorageID", roomB)(d); },
       "请选择要调拨的商品"},
      {TStockDocumentType::InitialStock, room("StorageID", roomA), "请选择商品!"},
      {TStockDocumentType::InitialStock, room("GoodsID", goods), "请选择库房!"},
  };
  // Each case gets a new document. A save that does not throw is itself a failure, and a refused
  // save must leave the document unstored.
  for (const Case& c : cases) {
    TStockDocument document = New(c.type);
    c.fill(document);
    try {
      document.Save();
      ADD_FAILURE() << c.refusal;
    } catch (const VarloError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.refusal));
    }
    EXPECT_FALSE(document.IsStored()) << c.refusal;
  }
  // No header row of any kind was written.
  EXPECT_EQ(db.Scalar("SELECT (SELECT count(*) FROM StockCheck) + (SELECT count(*) FROM GoodsMove) + "
                      "(SELECT count(*) FROM StockInit)")
                .toInt(),
            0);
}

TEST_F(StockDocuments, AFailedFirstSaveLeavesTheDocumentNewWithItsLines) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  TStockDocument move = NewTransfer({lot});
  // Fails the line insert; the header count below shows that no header stays either.
  FailOn("BEFORE INSERT ON GoodsMoveDetail");

  EXPECT_ANY_THROW(move.Save());

  EXPECT_FALSE(move.IsStored());
  ASSERT_EQ(move.LineCount(), 1);
  // The line keeps lineKey 0, and the same document saves normally once the trigger is dropped.
  EXPECT_EQ(move.Lines()[0].lineKey, 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsMove").toInt(), 0);
  db.Exec("DROP TRIGGER FailHere");
  move.Save();
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsMoveDetail").toInt(), 1);
}

TEST_F(StockDocuments, APostedTransferTakesNoLineChangeAndUserOneTakesItBack) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  db.Module()->StockEngine()->EnsureGoodsStockRows(goods);
  db.Module()->StockEngine()->RecalcAllStock();
  TStockDocument move = NewTransfer({lot});
  // 2.5 of the lot's 4, with a remark, before any save: Post works on a document that was never
  // saved.
  move.UpdateLine(0, 2.5, "补货");

  move.Post();

  EXPECT_TRUE(move.IsPosted());
  EXPECT_EQ(fx.OnHand(goods, roomB), 2.5);
  const QString stored = fx.Dump({"GoodsMoveDetail"});
  // After posting, no line may change, be removed or be added; each attempt throws and leaves both
  // the table and the in-memory lines as they were.
  EXPECT_THROW(move.UpdateLine(0, 1, "补货"), VarloError);
  EXPECT_THROW(move.DeleteLine(0), VarloError);
  // The picker for room A supplies a row to try to append.
  MemoryGridModel picked(LotPickerFields());
  LoadPickerLots(GoodsMoveLotStatement(roomA, {}), picked);
  EXPECT_THROW(move.AppendLots(picked, {0}), VarloError);
  EXPECT_EQ(fx.Dump({"GoodsMoveDetail"}), stored);
  ASSERT_EQ(move.LineCount(), 1) << "the document as it was";
  EXPECT_EQ(move.Lines()[0].quantity.toDouble(), 2.5);

  // Taking back returns the 2.5 to A, so A holds 4 and B holds 0.
  move.TakeBack();

  EXPECT_FALSE(move.IsPosted());
  EXPECT_EQ(fx.OnHand(goods, roomB), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), 4);
}

TEST_F(StockDocuments, AnInitialStockRecordIsSavedPostedAndTakenBack) {
  TStockDocument record = New(TStockDocumentType::InitialStock);
  // A new record's InitDate defaults to the clock's day.
  EXPECT_EQ(record.Header().Value("InitDate").toDate(), QDate(2024, 3, 5));
  record.Header().SetValue("GoodsID", goods);
  record.Header().SetValue("StorageID", roomA);
  record.Header().SetValue("Amount", 10);
  record.Header().SetValue("Price", 5);

  // Post saves and posts a record that was never saved.
  record.Post();

  EXPECT_TRUE(record.IsPosted());
  EXPECT_EQ(fx.OnHand(goods, roomA), 10);
  // Changing Amount in memory after posting is refused at save with that message; the stored
  // Amount stays 10.
  record.Header().SetValue("Amount", 12);
  try {
    record.Save();
    ADD_FAILURE() << "a posted record was saved";
  } catch (const VarloError& e) {
    EXPECT_EQ(e.Message(), "已更新记录,不能再修改!");
  }
  EXPECT_EQ(db.Scalar("SELECT Amount FROM StockInit").toDouble(), 10);

  // Taking back removes the 10 from stock and unmarks the record.
  record.TakeBack();

  EXPECT_FALSE(record.IsPosted());
  EXPECT_EQ(fx.OnHand(goods, roomA), 0);
}

// ---- Lot pickers ----

TEST_F(StockDocuments, TheCountPickerListsEveryLotOfItsRoomsButThoseTheCountNames) {
  const qint64 quoted = fx.AddGoods("O'Neil 油漆");
  // Lots with nothing left (0) or short (-1) are still offered to a count.
  const qint64 a = fx.AddLot(goods, roomA, 4, 0, 5, "2024-03-01");
  const qint64 b = fx.AddLot(goods, roomA, 4, -1, 5, "2024-03-02");
  const qint64 c = fx.AddLot(quoted, roomB, 4, 4, 5, "2024-03-02");
  const auto listed = [&](const SqlStatement& statement) {
    MemoryGridModel lots(LotPickerFields());
    LoadPickerLots(statement, lots);
    QVector<qint64> ids;
    for (int row = 0; row < lots.rowCount(); ++row) ids.append(lots.Value(row, QStringLiteral("DetailID")).toLongLong());
    return ids;
  };

  // Room A shows its two lots; the quoted goods' lot in B is left out.
  EXPECT_EQ(listed(StockCheckLotStatement(roomA, {}, {}, {})), (QVector<qint64>{a, b}));
  // Room 0 lists every room; b, which the count already names, is left out.
  EXPECT_EQ(listed(StockCheckLotStatement(0, {}, {}, {b})), (QVector<qint64>{a, c}));
  // A word containing a quote finds the goods it names.
  EXPECT_EQ(listed(StockCheckLotStatement(0, QStringLiteral("O'Neil"), {}, {})), (QVector<qint64>{c}));
  // % is matched literally, and no name holds it.
  EXPECT_EQ(listed(StockCheckLotStatement(0, QStringLiteral("%"), {}, {})), QVector<qint64>{});
}

TEST_F(StockDocuments, TheTransferPickerListsTheSourceRoomsLotsWithSomethingLeft) {
  const qint64 quoted = fx.AddGoods("O'Neil 油漆");
  // The code is stored in upper case; the search for 'q-1' below still finds it.
  db.Exec("UPDATE GoodsInfo SET GoodCode = 'Q-1' WHERE GoodsID = ?", {quoted});
  // Used up, so it is not offered for a transfer.
  fx.AddLot(goods, roomA, 4, 0, 5, "2024-03-01");
  const qint64 open = fx.AddLot(goods, roomA, 4, 2, 5, "2024-03-02");
  const qint64 named = fx.AddLot(quoted, roomA, 4, 1, 5, "2024-03-02");
  // In room B, not the source, so it is not offered either.
  fx.AddLot(goods, roomB, 4, 4, 5, "2024-03-02");
  MemoryGridModel lots(LotPickerFields());

  // Only lots of room A with something left are listed: open first, then the quoted goods' lot.
  LoadPickerLots(GoodsMoveLotStatement(roomA, {}), lots);
  ASSERT_EQ(lots.rowCount(), 2);
  EXPECT_EQ(lots.Value(0, QStringLiteral("DetailID")).toLongLong(), open);
  // Each load replaces the model's rows: 2 before this load, 1 after it.
  LoadPickerLots(GoodsMoveLotStatement(roomA, QStringLiteral("O'N")), lots);
  ASSERT_EQ(lots.rowCount(), 1);
  EXPECT_EQ(lots.Value(0, QStringLiteral("DetailID")).toLongLong(), named);
  LoadPickerLots(GoodsMoveLotStatement(roomA, QStringLiteral("q-1")), lots);
  EXPECT_EQ(lots.rowCount(), 1);

  // Appending row 0 of the last load, the quoted goods' lot, starts the line at the lot's whole
  // remainder of 1, with the lot's date and price.
  TStockDocument move = New(TStockDocumentType::Transfer);
  move.AppendLots(lots, {0});
  EXPECT_EQ(move.LineValue(0, "MoveAmount").toDouble(), 1);
  EXPECT_EQ(move.LineValue(0, "StockDate").toString(), "2024-03-02");
  EXPECT_EQ(move.LineValue(0, "StockPrice").toDouble(), 5);
}

// ---- Transfers ----

class Transfers : public StockDocuments {
 protected:
  // Saves a transfer of amount from lot, from room A to room B, dated 2024-03-05 and not executed.
  qint64 Transfer(qint64 lot, double amount) {
    const qint64 move = fx.AddMove("2024-03-05", roomA, roomB, 0);
    fx.AddMoveLine(move, lot, amount);
    return move;
  }
};

TEST_F(Transfers, ExecutingMovesPartOfALotAndRebuildsBothRooms) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  Settle();
  const qint64 move = Transfer(lot, 2.5);

  // Executing takes 2.5 from the lot (4 - 2.5 = 1.5) and makes a lot of 2.5 in B. That lot keeps
  // the source lot's price 10 and date 2024-02-20 rather than the transfer's date.
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));

  EXPECT_EQ(Retain(lot), 1.5);
  const std::vector<TestLot> dest = fx.Lots(goods, roomB);
  ASSERT_EQ(dest.size(), 1u);
  EXPECT_EQ(dest[0].retain, 2.5);
  EXPECT_EQ(dest[0].price, 10);
  EXPECT_EQ(dest[0].addDate, "2024-02-20");
  EXPECT_EQ(db.Scalar("SELECT IsExec FROM GoodsMove").toInt(), 1);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 1.5);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 2.5);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, AnOversizeMoveDrivesTheSourceNegative) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  // 6 moved from a lot of 4 leaves A at 4 - 6 = -2, and B receives all 6. Without Settle, the rows
  // come from the execute alone, and the rebuild must still find them right.
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(Transfer(lot, 6)));
  EXPECT_EQ(fx.OnHand(goods, roomA), -2);
  EXPECT_EQ(fx.OnHand(goods, roomB), 6);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, TakingBackKeepsASaleFromTheDestinationAsShortage) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  Settle();
  const qint64 move = Transfer(lot, 3);
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));
  // Sells 2 of the 3 moved into B.
  Sale(roomB, 2);
  ASSERT_EQ(fx.OnHand(goods, roomB), 1);

  // Cancelling removes every lot the move made and gives A back its 4. The 2 already sold stay as
  // B's shortage of -2, in the lots and in the row.
  ASSERT_NO_THROW(Docs().CancelGoodsMove(move));

  EXPECT_EQ(db.Scalar("SELECT IsExec FROM GoodsMove").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE MoveID = ?", {move}).toInt(), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), 4);
  EXPECT_EQ(fx.OnHand(goods, roomB), -2);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), -2);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, RefusalsChangeNothing) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  const qint64 other = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-21");
  Settle();
  const qint64 executed = Transfer(lot, 1);
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(executed));
  const qint64 vanished = Transfer(other, 1);
  // The line now names a lot that does not exist.
  db.Exec("UPDATE GoodsMoveDetail SET DetailID = 9999 WHERE MoveID = ?", {vanished});
  const qint64 open = Transfer(other, 1);
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "GoodsMove"});
  messages.Clear();

  EXPECT_FALSE(RunGuarded([&] { Docs().ExecuteGoodsMove(executed); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ExecuteGoodsMove(vanished); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelGoodsMove(open); }));
  // Signing in as 2 from here on; the transfer was executed under 1.
  TestDatabase::SignIn(2, 0);
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelGoodsMove(executed); }));
  // Deleting an executed transfer is refused because it is executed, as the last message shows.
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteGoodsMove(executed); }));

  // None of the five refusals changes lots, stock rows or transfer headers, and the messages come
  // in call order.
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "GoodsMove"}), before);
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            (QStringList{"执行失败!\n该调拨单已经执行,不能重复执行!", "执行失败!\n调拨的库存记录已不存在,不能执行!",
                         "取消执行失败!\n该调拨单尚未执行,不能取消执行!", "取消执行失败!\n您没有取消执行的权限!",
                         "删除失败!\n该调拨单已经执行,不能删除!"}));
}

// ---- Initial stock ----

class InitialStock : public StockDocuments {
 protected:
  // An unposted record (last argument 0) dated 2024-03-01, in room A unless another room is given.
  qint64 Record(double amount, double price, qint64 room = 0) {
    return fx.AddInitialStock(goods, room ? room : roomA, amount, price, "2024-03-01", 0);
  }
};

TEST_F(InitialStock, TwoPostingsAverageTheReceivedCost) {
  const qint64 first = Record(10, 5);
  const qint64 second = Record(10, 7);

  ASSERT_NO_THROW(Docs().PostStockInit(first));
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 10);
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 5);
  const std::vector<TestLot> lots = fx.Lots(goods, roomA);
  ASSERT_EQ(lots.size(), 1u);
  // The record's lot holds 10, carries the negated record id as its stock bill id, and is dated
  // the posting day rather than the record's 2024-03-01.
  EXPECT_EQ(lots[0].retain, 10);
  EXPECT_EQ(lots[0].stockBillId, -first);
  EXPECT_EQ(lots[0].addDate, "2024-03-05");
  ASSERT_NO_THROW(Docs().PostStockInit(second));

  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 20);
  // (10 x 5 + 10 x 7) / 20 = 6.
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 6);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockInit WHERE IsImport = 1").toInt(), 2);
  ExpectRebuildKeeps();
}

// Received quantities that add up to nothing give no average (it reads 0, not a division by zero);
// the row holds what the room's lots hold.
TEST_F(InitialStock, ReceivedQuantitiesSummingToNothingReadAsNoAverage) {
  fx.AddLot(goods, roomA, 3, 3, 9, "2024-03-01");
  // Amounts 3 and -3 sum to 0 received while the room holds 3.
  fx.AddLot(goods, roomA, -3, 0, 9, "2024-03-01");
  fx.AddStockRow(goods, roomA, 0, 9);
  ASSERT_NO_THROW(Docs().PostStockInit(Record(4, 5)));
  // 7 = 3 + 0 + 4 held. The price of 5 agrees with an average over the lots' amounts: (27 - 27 +
  // 20) / (3 - 3 + 4).
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 7);
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 5);
}

TEST_F(InitialStock, PostedRecordsAreNeitherPostedAgainNorDeleted) {
  const qint64 posted = Record(10, 5);
  const qint64 open = Record(2, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(posted));
  const QString before = fx.Dump(StockTables);

  // A posted record can be neither posted again nor deleted, while an open one deletes without
  // touching stock.
  EXPECT_FALSE(RunGuarded([&] { Docs().PostStockInit(posted); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteStockInit(posted); }));
  EXPECT_NO_THROW(Docs().DeleteStockInit(open));

  EXPECT_EQ(fx.Dump(StockTables), before);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockInit").toInt(), 1);
}

TEST_F(InitialStock, TakingBackAfterASaleShowsTheShortage) {
  const qint64 record = Record(10, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(record));
  Sale(roomA, 4);

  // Cancelling deletes the record's lot, found by the negated id, and unmarks the record. The 4
  // sold stay as a shortage of -4, on hand and in the row.
  ASSERT_NO_THROW(Docs().CancelStockInit(record));

  EXPECT_EQ(db.Scalar("SELECT IsImport FROM StockInit").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE StockBillID = ?", {-record}).toInt(), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), -4);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), -4);
  ExpectRebuildKeeps();
}

TEST_F(InitialStock, TakingBackIsRefusedAfterATransferAndForAnotherUser) {
  const qint64 record = Record(10, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(record));
  const qint64 lot = db.Scalar("SELECT DetailID FROM GoodsStockDetail").toLongLong();
  const qint64 move = fx.AddMove("2024-03-05", roomA, roomB, 0);
  fx.AddMoveLine(move, lot, 3);
  // 3 of the record's lot are moved to B and executed.
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "StockInit"});
  messages.Clear();

  // Refused while part of the record's stock has been transferred.
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelStockInit(record); }));
  TestDatabase::SignIn(2, 0);
  // As user 2, the refusal is for the missing right.
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelStockInit(record); }));

  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "StockInit"}), before);
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            (QStringList{"取消更新失败!\n该记录的库存已被调拨,不能取消更新!", "取消更新失败!\n您没有取消更新的权限!"}));
}

TEST_F(InitialStock, AFailedPostingLeavesThatRecordUnpostedAndTheEarlierOnesPosted) {
  const qint64 first = Record(10, 5);
  const qint64 second = Record(3, 5, roomB);
  // The trigger fails only the second record's IsImport write.
  FailOn(QStringLiteral("BEFORE UPDATE OF IsImport ON StockInit WHEN NEW.InitID = %1").arg(second));

  // Each posting stands on its own: the first stays posted, while the second leaves no lot and no
  // row in room B, so the goods has only room A's stock row.
  EXPECT_NO_THROW(Docs().PostStockInit(first));
  EXPECT_FALSE(RunGuarded([&] { Docs().PostStockInit(second); }));

  EXPECT_EQ(db.Scalar("SELECT IFNULL(IsImport, 0) FROM StockInit WHERE InitID = ?", {second}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE StockBillID = ?", {-second}).toInt(), 0);
  EXPECT_EQ(fx.StockRowCount(goods), 1);
  EXPECT_EQ(db.Scalar("SELECT IsImport FROM StockInit WHERE InitID = ?", {first}).toInt(), 1);
}

}  // namespace
