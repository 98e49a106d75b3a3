/*
 * Tests RecordPrint, which adds one to the PrintNum of the bill picked by table and ID. It logs a
 * PrintHistory row with the signed-in user and the clock's date and announces BillsChanged through
 * the notifier. BillChanges counts those announcements. The second test drops the log table and
 * expects the counter to stay and nothing to be announced.
 */
#include <gtest/gtest.h>

#include "core/base/ChangeNotifier.h"
#include "core/base/Common.h"
#include "core/shell/PrintCount.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

namespace {

// Counts the bill changes the notifier sends.
struct BillChanges {
  int count = 0;
  // The receiver is the connection's context, so the connection ends when the struct dies and the
  // lambda never touches a destroyed this.
  BillChanges() {
    QObject::connect(CurrentChangeNotifier(), &TChangeNotifier::BillsChanged, &receiver, [this] { ++count; });
  }
  QObject receiver;
};

}  // namespace

TEST(RecordPrint, CountsOnlyTheBillOfItsTableAndLogsEachPrint) {
  TestDatabase db;
  FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(16, 45)));
  // User 7 is the one expected in PrintUserNum below.
  TestDatabase::SignIn(7, 1);
  db.Exec("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode) VALUES (5, 'CK-02-1'), (6, 'CK-02-2')");
  // Same ID 5 as the shipment bill but a different table and a count of 3: only the named table's
  // bill may change, giving 3 + 1 = 4.
  db.Exec("INSERT INTO StockBill (StockBillID, StockBillCode, PrintNum) VALUES (5, 'RK-01-1', 3)");

  BillChanges bills;
  RecordPrint({PrintCountTable::ShipmentBill, 5});
  RecordPrint({PrintCountTable::ShipmentBill, 5});
  RecordPrint({PrintCountTable::StockBill, 5});
  EXPECT_EQ(bills.count, 3) << "each print counted is announced, so the open lists show it";

  // Two prints of bill 5 from a NULL counter give 2.
  EXPECT_EQ(db.Scalar("SELECT PrintNum FROM ShipmentBill WHERE ShipmentBillID = 5").toInt(), 2)
      << "an empty counter starts from 0";
  // Bill 6 is never printed, so its counter stays NULL rather than becoming 0.
  EXPECT_TRUE(db.Scalar("SELECT PrintNum FROM ShipmentBill WHERE ShipmentBillID = 6").isNull());
  EXPECT_EQ(db.Scalar("SELECT PrintNum FROM StockBill WHERE StockBillID = 5").toInt(), 4);
  QSqlQuery history = db.Exec(
      "SELECT PrintContentCode, PriKeyID, PrintUserNum, PrintDate FROM PrintHistory ORDER BY PrintID");
  const QStringList expected = {"ShipmentBill|5|7|2024-02-29", "ShipmentBill|5|7|2024-02-29", "StockBill|5|7|2024-02-29"};
  QStringList rows;
  while (history.next())
    rows << QStringList{history.value(0).toString(), history.value(1).toString(), history.value(2).toString(),
                        history.value(3).toString()}
                .join('|');
  EXPECT_EQ(rows, expected);
}

TEST(RecordPrint, ACountThatCannotBeLoggedChangesNothing) {
  TestDatabase db;
  db.Exec("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, PrintNum) VALUES (1, 'CK-02-1', 1)");
  // Without the log table the history insert fails, which must undo the counter update made in the
  // same call.
  db.Exec("DROP TABLE PrintHistory");
  BillChanges bills;
  EXPECT_THROW(RecordPrint({PrintCountTable::ShipmentBill, 1}), DbError);
  EXPECT_EQ(bills.count, 0) << "nothing stored, nothing announced";
  EXPECT_EQ(db.Scalar("SELECT PrintNum FROM ShipmentBill").toInt(), 1) << "the counter and the log go together";
}
