#pragma once
// The kinds of stock-in and stock-out bills, stated once: what each kind is called, where its
// counterpart comes from, whether posting it touches money, and what follows from that for the
// statements of every floor. The display name of a kind may be renamed by the user (tables
// StockType and ShipmentType); the built-in name stands in when the table has no row.

#include <QString>
#include <QVector>

enum class TBillSide { StockIn, StockOut };

// Values of StockBill.StockTypeID.
enum TStockBillKind : int {
  sbkPurchase = 1,           // 采购收货入库
  sbkSaleReturn = 2,         // 销售退货入库
  sbkProduction = 3,         // 生产产品入库
  sbkRequisitionReturn = 4,  // 领用退货入库
  sbkBorrowIn = 5,           // 借货入库
  sbkLendReturn = 6,         // 借出还入
};
inline constexpr int FirstStockBillKind = sbkPurchase;
inline constexpr int LastStockBillKind = sbkLendReturn;

// Values of ShipmentBill.ShipmentTypeID; 6 exists only as a print kind (the delivery note).
enum TShipmentBillKind : int {
  shkPurchaseReturn = 1,  // 采购退货出库
  shkSale = 2,            // 销售提货出库
  shkRequisition = 3,     // 领用出库
  shkLendOut = 4,         // 借货出库
  shkBorrowReturn = 5,    // 借入还出
  shkDeliveryNote = 6,    // 送货单 (print only, no bill carries it)
};
inline constexpr int FirstShipmentBillKind = shkPurchaseReturn;
inline constexpr int LastShipmentBillKind = shkBorrowReturn;

// Where the counterpart of a bill comes from.
enum class TCounterpartSource {
  Providers,         // CustomerInfo with CustomerKind 1
  Customers,         // CustomerInfo with CustomerKind 2
  RelatedCompanies,  // CustomerInfo with CustomerKind 3
  Departments,       // DeptInfo
};

// What posting a bill of a kind records in money.
enum class TBillMoney { None, Payable, Receivable };

struct TBillKindInfo {
  int kind = 0;
  QString builtInName;           // "采购收货入库"
  QString counterpartLabel;      // "供货商"
  TCounterpartSource counterpart = TCounterpartSource::Providers;
  TBillMoney money = TBillMoney::None;
  QString printLabel;            // the counterpart's caption on a printed bill, "供货商:"

  // CustomerInfo.CustomerKind of the counterpart rows; 0 for departments.
  int CustomerKind() const;
  bool CounterpartIsDepartment() const { return counterpart == TCounterpartSource::Departments; }
  bool RecordsMoney() const { return money != TBillMoney::None; }
};

bool IsStockBillKind(int kind);
bool IsShipmentBillKind(int kind);  // 1 to 5: the kinds a bill may carry
// The last kind a bill of the side may carry (the kinds are 1 to it).
int LastBillKind(TBillSide side);

// The fixed facts of a kind. An unknown kind raises VarloError.
const TBillKindInfo& StockBillKindInfo(int kind);
const TBillKindInfo& ShipmentBillKindInfo(int kind);
const TBillKindInfo& BillKindInfo(TBillSide side, int kind);

// The kinds of a side whose counterpart column holds a DeptID instead of a partner's key.
const QVector<int>& DepartmentKinds(TBillSide side);
// The same as SQL text for an IN list, "3, 4": numbers from this table only, never a value typed.
QString DepartmentKindList(TBillSide side);
// The counterpart's name in a statement over a bill table: "CASE WHEN <kindColumn> IN (3, 4) THEN
// <departmentName> ELSE <partnerName> END". The names come from the caller's code.
QString CounterpartNameSql(TBillSide side, const QString& kindColumn, const QString& departmentName,
                           const QString& partnerName);
// Whether posting a bill of the kind records money (a purchase or a sale and their returns); a
// bill without a known kind records none.
bool KindRecordsMoney(TBillSide side, int kind);

// The caption of the counterpart on a printed bill of the kind: the kind's own, "对方单位:" for
// any other kind (the delivery note included).
QString CounterpartPrintLabel(TBillSide side, int kind);

// The name shown for a kind: the table's name when it has a non-empty row of that number, else the
// built-in name. The delivery note (6) is always "送货单". A database failure gives the built-in name.
QString StockBillKindName(int kind);
QString ShipmentBillKindName(int kind);
