#pragma once
// What the stock-out list "出库登记" and the stock-in list "入库管理" need without a window: their
// periods, the list and line statements with every filter bound, the export rows of all listed
// bills in one statement, and the deletion of an unposted bill.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/base/SqlCondition.h"
#include "core/controls/ExcelExport.h"
#include "core/bills/OpenBill.h"

// ---- Periods ----
// The period commands of the search button's drop-down, numbered as the ini key stores them.
enum class TBillListPeriod : int {
  All = 1,        // 显示所有记录
  OneWeek = 2,    // 显示近一周记录
  OneMonth = 3,   // 显示近一月记录
  OneYear = 4,    // 显示近一年记录
  ThisWeek = 5,   // 显示本周记录
  ThisMonth = 6,  // 显示本月记录
  ThisYear = 7,   // 显示本年记录
};
inline constexpr int FirstBillListPeriod = 1;
inline constexpr int LastBillListPeriod = 7;

struct TBillListRange {
  QDate from;  // invalid: no lower bound
  QDate to;    // invalid: no upper bound (the whole day of a valid one is included)
};

// The bounds of a period command on the day given. "显示所有记录" has no bound at all.
TBillListRange BillListPeriodRange(TBillListPeriod period, const QDate& today);
// The command of a stored index ("6"); false for a text that names none.
bool BillListPeriodOf(const QString& stored, TBillListPeriod* period);

// ---- Filters ----
enum class TBillStateFilter : int { All = 0, Posted = 1, NotPosted = 2 };

struct TBillListFilter {
  int kind = 0;           // 0: every kind
  QString paperCode;      // 原始单号, found anywhere, as typed
  QString partner;        // 客户 / 供货商: the name shown (stock-out: or the partner's phone)
  QString goodsName;      // bills with a line of such goods
  QString goodCode;
  TBillStateFilter state = TBillStateFilter::All;
  QString receiver;       // stock-out only: 收货人, trimmed
};

// The list's statement: one row per bill with the names of its user, room, kind and counterpart
// ("CName" on the stock-in list: the department of kinds 3 and 4, else the partner). It carries no
// order: the list orders it (newest bill first, by BillListKeyField descending), so that the count
// and the footer sums over it need no sort. With a range the bills of the range only, and (stock-out) the receiver filter; without
// one (the search by Enter) every date and no receiver filter.
SqlStatement BillListStatement(TBillSide side, const TBillListFilter& filter, const TBillListRange* range);
// The list's statement without rows: the fields of the list before the user searched.
SqlStatement EmptyBillListStatement(TBillSide side);
// The key of the list's records: "ShipmentBillID" / "StockBillID".
QString BillListKeyField(TBillSide side);

// The lines of one bill with their goods, unit and room names, the total (empty when the quantity
// or the price is 0) and, stock-out, the sub-unit quantity and the profit from the posted cost.
SqlStatement BillLinesStatement(TBillSide side, int billId);

// ---- Export ----
// The export's fields in order (the memory table numbers its rows in "RecId"), with the captions.
QStringList BillExportFields(TBillSide side);
QStringList BillExportCaptions(TBillSide side);
// One row per line of every bill the list statement gives, newest bill first, lines in entry
// order, read by one statement; values in BillExportFields order without
// "RecId".
QList<QVariantList> BillExportRows(TBillSide side, const SqlStatement& list);
// The statement BillExportRows reads; its columns are named as BillExportFields (a list model
// over it gives the export's records).
SqlStatement BillExportStatement(TBillSide side, const SqlStatement& list);
// The export's records as the wizard writes them: BillExportStatement's rows as they are read,
// numbered in "RecId", their number counted first (DbError when the list's statement fails).
ExcelExportStatement BillExportRecords(TBillSide side, const SqlStatement& list);

// ---- Delete ----
// Deletes an unposted bill with its lines, in one transaction, and announces a bills change. A
// posted bill is refused (VarloError), whatever the window showed; a bill already gone does nothing.
void DeleteListedBill(TBillSide side, int billId);

// The texts of the two lists.
inline constexpr const char* ShipmentPostedMessage = "出库操作完成!";
inline constexpr const char* ShipmentCancelledMessage = "取消出库操作完成!";
