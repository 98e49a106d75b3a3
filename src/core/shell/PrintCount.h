#pragma once
// Print counting of bills: each print of a stock-out or stock-in bill raises the bill's PrintNum and
// leaves a row in PrintHistory.

#include <QString>
#include <QtGlobal>

// The two tables whose prints are counted.
enum class PrintCountTable { ShipmentBill, StockBill };

// What a bill print counts: the bill's table and key. Reports of other windows carry none.
struct PrintCountTarget {
  PrintCountTable table = PrintCountTable::ShipmentBill;
  qint64 key = 0;
};

// The table's name ("ShipmentBill", "StockBill"), also the PrintContentCode of the history row.
QString PrintCountTableName(PrintCountTable table);

// Counts one print of the bill: PrintNum + 1 (from 0 when empty) and a PrintHistory row with the
// table name, the key, today and the signed-in user, in one transaction. Raises DbError.
void RecordPrint(const PrintCountTarget& target);
