/*
 * Holds the fixed facts of each stock-in and stock-out bill kind in two static tables read at kind
 * minus one. Range checks, the department kinds, SQL fragments, money and print-label answers, and
 * display names all derive from these tables. The Info lookups throw VarloError for a kind outside
 * a table, while the predicates check the range first so they can answer false instead. Display
 * names come from the StockType or ShipmentType table through KindName, which falls back to the
 * built-in name.
 */
#include "core/base/BillKinds.h"

#include <QStringList>
#include <array>

#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"

namespace {

// Entry order must match the enum values 1 to 6, since StockBillKindInfo reads entry kind - 1.
const std::array<TBillKindInfo, 6>& StockKinds() {
  static const std::array<TBillKindInfo, 6> kinds = {{
      {sbkPurchase, QStringLiteral("采购收货入库"), QStringLiteral("供货商"), TCounterpartSource::Providers,
       TBillMoney::Payable, QStringLiteral("供货商:")},
      {sbkSaleReturn, QStringLiteral("销售退货入库"), QStringLiteral("客户名称"), TCounterpartSource::Customers,
       TBillMoney::Payable, QStringLiteral("客户名称:")},
      {sbkProduction, QStringLiteral("生产产品入库"), QStringLiteral("生产部门"), TCounterpartSource::Departments,
       TBillMoney::None, QStringLiteral("生产部门:")},
      {sbkRequisitionReturn, QStringLiteral("领用退货入库"), QStringLiteral("领用部门"),
       TCounterpartSource::Departments, TBillMoney::None, QStringLiteral("领用部门:")},
      {sbkBorrowIn, QStringLiteral("借货入库"), QStringLiteral("对方单位"), TCounterpartSource::RelatedCompanies,
       TBillMoney::None, QStringLiteral("对方单位:")},
      {sbkLendReturn, QStringLiteral("借出还入"), QStringLiteral("对方单位"), TCounterpartSource::RelatedCompanies,
       TBillMoney::None, QStringLiteral("对方单位:")},
  }};
  return kinds;
}

// This table has six entries even though bills carry only 1 to 5. The sixth, the delivery note, is
// reached only by the print-label and name lookups, and its print label is "对方单位:" while its
// counterpart label is "客户名称".
const std::array<TBillKindInfo, 6>& ShipmentKinds() {
  static const std::array<TBillKindInfo, 6> kinds = {{
      {shkPurchaseReturn, QStringLiteral("采购退货出库"), QStringLiteral("供货商"), TCounterpartSource::Providers,
       TBillMoney::Receivable, QStringLiteral("供货商:")},
      {shkSale, QStringLiteral("销售提货出库"), QStringLiteral("客户名称"), TCounterpartSource::Customers,
       TBillMoney::Receivable, QStringLiteral("客户名称:")},
      {shkRequisition, QStringLiteral("领用出库"), QStringLiteral("生产部门"), TCounterpartSource::Departments,
       TBillMoney::None, QStringLiteral("生产部门:")},
      {shkLendOut, QStringLiteral("借货出库"), QStringLiteral("对方单位"), TCounterpartSource::RelatedCompanies,
       TBillMoney::None, QStringLiteral("对方单位:")},
      {shkBorrowReturn, QStringLiteral("借入还出"), QStringLiteral("对方单位"), TCounterpartSource::RelatedCompanies,
       TBillMoney::None, QStringLiteral("对方单位:")},
      {shkDeliveryNote, QStringLiteral("送货单"), QStringLiteral("客户名称"), TCounterpartSource::Customers,
       TBillMoney::None, QStringLiteral("对方单位:")},
  }};
  return kinds;
}

// The user's name of a kind, or the built-in one. Table and column names come from the callers.
QString KindName(const char* sql, const TBillKindInfo& info) {
  // Only a DbError is swallowed here; any other exception from the query reaches the caller, and a
  // name of only spaces counts as none.
  try {
    const QString name = ScalarSql(QString::fromLatin1(sql), {info.kind}).toString();
    if (!name.trimmed().isEmpty()) return name;
  } catch (const DbError&) {
    // The built-in name is always right to show.
  }
  return info.builtInName;
}

}  // namespace

int TBillKindInfo::CustomerKind() const {
  switch (counterpart) {
    case TCounterpartSource::Providers: return 1;
    case TCounterpartSource::Customers: return 2;
    case TCounterpartSource::RelatedCompanies: return 3;
    case TCounterpartSource::Departments: return 0;
  }
  return 0;
}

bool IsStockBillKind(int kind) { return kind >= FirstStockBillKind && kind <= LastStockBillKind; }

bool IsShipmentBillKind(int kind) { return kind >= FirstShipmentBillKind && kind <= LastShipmentBillKind; }

const TBillKindInfo& StockBillKindInfo(int kind) {
  if (!IsStockBillKind(kind)) throw VarloError(QStringLiteral("未知的入库类型: %1").arg(kind));
  return StockKinds()[static_cast<size_t>(kind - 1)];
}

const TBillKindInfo& ShipmentBillKindInfo(int kind) {
  // This also accepts 6, unlike IsShipmentBillKind, so the delivery note has an entry; 0 or 7
  // throws.
  if (kind < FirstShipmentBillKind || kind > shkDeliveryNote)
    throw VarloError(QStringLiteral("未知的出库类型: %1").arg(kind));
  return ShipmentKinds()[static_cast<size_t>(kind - 1)];
}

const TBillKindInfo& BillKindInfo(TBillSide side, int kind) {
  return side == TBillSide::StockOut ? ShipmentBillKindInfo(kind) : StockBillKindInfo(kind);
}

int LastBillKind(TBillSide side) { return side == TBillSide::StockOut ? LastShipmentBillKind : LastStockBillKind; }

const QVector<int>& DepartmentKinds(TBillSide side) {
  // The list is built once per side on first call and then kept: stock-in gives {3, 4}
  // (production, requisition return) and stock-out gives {3} (requisition), while the delivery
  // note lies beyond LastBillKind and is never listed.
  static const auto collect = [](TBillSide s) {
    QVector<int> kinds;
    for (int kind = 1; kind <= LastBillKind(s); ++kind)
      if (BillKindInfo(s, kind).CounterpartIsDepartment()) kinds.append(kind);
    return kinds;
  };
  static const QVector<int> in = collect(TBillSide::StockIn);
  static const QVector<int> out = collect(TBillSide::StockOut);
  return side == TBillSide::StockOut ? out : in;
}

QString DepartmentKindList(TBillSide side) {
  QStringList kinds;
  for (int kind : DepartmentKinds(side)) kinds << QString::number(kind);
  return kinds.join(QStringLiteral(", "));
}

QString CounterpartNameSql(TBillSide side, const QString& kindColumn, const QString& departmentName,
                           const QString& partnerName) {
  // For StockOut with kindColumn "b.ShipmentTypeID", this gives "CASE WHEN b.ShipmentTypeID IN (3)
  // THEN <departmentName> ELSE <partnerName> END".
  return QStringLiteral("CASE WHEN %1 IN (%2) THEN %3 ELSE %4 END")
      .arg(kindColumn, DepartmentKindList(side), departmentName, partnerName);
}

bool KindRecordsMoney(TBillSide side, int kind) {
  // The range test runs first, so an unknown kind gives false instead of the VarloError
  // BillKindInfo would raise; on the stock-out side 6 is out of range and gives false.
  return kind >= 1 && kind <= LastBillKind(side) && BillKindInfo(side, kind).RecordsMoney();
}

QString CounterpartPrintLabel(TBillSide side, int kind) {
  // The stock-out range here runs to 6, so the delivery note uses its own table entry; any kind
  // outside the range gets the fallback caption.
  const bool known = side == TBillSide::StockOut ? kind >= FirstShipmentBillKind && kind <= shkDeliveryNote
                                                 : IsStockBillKind(kind);
  return known ? BillKindInfo(side, kind).printLabel : QStringLiteral("对方单位:");
}

QString StockBillKindName(int kind) {
  // StockBillKindInfo runs first, so an unknown kind throws before any query.
  return KindName("SELECT StockTypeName FROM StockType WHERE StockTypeID = ?", StockBillKindInfo(kind));
}

QString ShipmentBillKindName(int kind) {
  const TBillKindInfo& info = ShipmentBillKindInfo(kind);
  // The delivery note has no row to read, so its built-in name is returned without a query.
  if (kind == shkDeliveryNote) return info.builtInName;
  return KindName("SELECT ShipmentTypeName FROM ShipmentType WHERE ShipmentTypeID = ?", info);
}
