/*
 * Records one print of a stock or shipment bill. The bill's PrintNum goes up by one, and a
 * PrintHistory row records the table name, today's date, the bill key and the user, both inside
 * one transaction.
 */
#include "core/shell/PrintCount.h"

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"

// Any value other than StockBill, out-of-range ones included, gives ShipmentBill.
QString PrintCountTableName(PrintCountTable table) {
  switch (table) {
    case PrintCountTable::StockBill: return QStringLiteral("StockBill");
    case PrintCountTable::ShipmentBill: break;
  }
  return QStringLiteral("ShipmentBill");
}

void RecordPrint(const PrintCountTarget& target) {
  // Table and key column come from this fixed pair; only the key value is bound.
  const bool stock = target.table == PrintCountTable::StockBill;
  const QString table = PrintCountTableName(target.table);
  const QString update = stock
      ? QStringLiteral("UPDATE StockBill SET PrintNum = IFNULL(PrintNum, 0) + 1 WHERE StockBillID = ?")
      : QStringLiteral("UPDATE ShipmentBill SET PrintNum = IFNULL(PrintNum, 0) + 1 WHERE ShipmentBillID = ?");
  TransactionGuard guard;
  ExecSql(update, {target.key});
  ExecSql(QStringLiteral("INSERT INTO PrintHistory (PrintContentCode, PrintDate, PriKeyID, PrintUserNum) "
                         "VALUES (?, ?, ?, ?)"),
          {table, DateToDb(Clock::Today()), target.key, UserID});
  AnnounceChange(ChangeKind::Bills);  // the lists show the count
  guard.CommitOrThrow();
}
