#pragma once
// The kinds of stock-in and stock-out bills: what each kind is called, where its counterpart comes
// from and whether posting it touches money. The display name of a kind may be renamed by the user
// (tables StockType and ShipmentType); the built-in name stands in when the table has no row.

#include <QString>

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

  // CustomerInfo.CustomerKind of the counterpart rows; 0 for departments.
  int CustomerKind() const;
  bool CounterpartIsDepartment() const { return counterpart == TCounterpartSource::Departments; }
};

bool IsStockBillKind(int kind);
bool IsShipmentBillKind(int kind);  // 1 to 5: the kinds a bill may carry

// The fixed facts of a kind. An unknown kind raises VarloError.
const TBillKindInfo& StockBillKindInfo(int kind);
const TBillKindInfo& ShipmentBillKindInfo(int kind);

// The name shown for a kind: the table's name when it has a non-empty row of that number, else the
// built-in name. The delivery note (6) is always "送货单". A database failure gives the built-in name.
QString StockBillKindName(int kind);
QString ShipmentBillKindName(int kind);
