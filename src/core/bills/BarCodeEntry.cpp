#include "core/bills/BarCodeEntry.h"

#include <QSqlQuery>

#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/bills/PriceRules.h"

namespace {

// The goods columns both lookups read, in the order RowOf takes them.
const char* const GoodsColumns =
    "G.GoodsID, G.GoodsName, G.GoodCode, G.Spec, G.Model, G.BarCode, U.GoodsUnitName, S.GoodsUnitName, "
    "G.SubUnitRate, G.SalePrice";
const char* const UnitJoins =
    "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID LEFT JOIN GoodsUnit S ON S.GoodsUnitID = G.SubUnitID";

TBarCodeRow RowOf(const QSqlQuery& query, bool withRoom) {
  TBarCodeRow row;
  row.goodsId = query.value(0).toInt();
  row.goodsName = query.value(1).toString();
  row.goodCode = query.value(2).toString();
  row.spec = query.value(3).toString();
  row.model = query.value(4).toString();
  row.barCode = query.value(5).toString();
  row.goodsUnitName = query.value(6).toString();
  row.subUnitName = query.value(7).toString();
  row.subUnitRate = query.value(8).toDouble();
  row.salePrice = query.value(9).toDouble();
  if (withRoom) {
    row.storageId = query.value(10).toInt();
    row.storageName = query.value(11).toString();
    row.amount = query.value(12).toDouble();
  }
  return row;
}

QVector<TBarCodeRoom> AllRooms() {
  QVector<TBarCodeRoom> rooms;
  for (const KeyName& room : StorageRooms()) rooms.append({static_cast<int>(room.key), room.name, 0});
  return rooms;
}

}  // namespace

SqlStatement BarCodeStockStatement(const QString& code) {
  // One grouped statement: the matching goods by their code indexes, their lots by the index of
  // goods and room. A deleted goods with lots is found too, so that what is left of it can be sold.
  return {QStringLiteral("SELECT %1, L.StorageID, R.StorageName, ROUND(SUM(L.RetainAmount), 4) "
                         "FROM GoodsInfo G JOIN GoodsStockDetail L ON L.GoodsID = G.GoodsID %2 "
                         "LEFT JOIN StorageInfo R ON R.StorageID = L.StorageID "
                         "WHERE G.BarCode = ? OR G.GoodCode = ? "
                         "GROUP BY G.GoodsID, L.StorageID ORDER BY G.GoodsID, L.StorageID")
              .arg(QLatin1String(GoodsColumns), QLatin1String(UnitJoins)),
          {code, code}};
}

SqlStatement BarCodeGoodsStatement(const QString& code) {
  return {QStringLiteral("SELECT %1 FROM GoodsInfo G %2 WHERE G.IsValid = 1 AND (G.BarCode = ? OR G.GoodCode = ?) "
                         "ORDER BY G.GoodsID")
              .arg(QLatin1String(GoodsColumns), QLatin1String(UnitJoins)),
          {code, code}};
}

QVector<TBarCodeRow> BarCodeLookup(TBillSide side, const QString& code) {
  QVector<TBarCodeRow> rows;
  // An empty box names no code (it would find every goods without one).
  if (code.isEmpty()) return rows;
  const bool out = side == TBillSide::StockOut;
  const SqlStatement statement = out ? BarCodeStockStatement(code) : BarCodeGoodsStatement(code);
  QSqlQuery query = ExecSql(statement.sql, statement.values);
  while (query.next()) rows.append(RowOf(query, out));
  return rows;
}

int TBarCodeProposal::RoomIndex(int storageId) const {
  for (int i = 0; i < rooms.size(); ++i)
    if (rooms[i].storageId == storageId) return i;
  return -1;
}

double TBarCodeProposal::RoomAmount(int storageId) const {
  const int index = RoomIndex(storageId);
  return index >= 0 ? rooms[index].amount : 0;
}

TBarCodeProposal ProposeBarCodeLine(const TOpenBill& bill, const QVector<TBarCodeRow>& rows, int priceRule) {
  TBarCodeProposal p;
  if (rows.isEmpty()) return p;
  const TBarCodeRow& first = rows.first();
  TBillLine& line = p.line;
  line.goodsId = first.goodsId;
  line.goodsName = first.goodsName;
  line.goodCode = first.goodCode;
  line.spec = first.spec;
  line.model = first.model;
  line.goodsUnitName = first.goodsUnitName;
  line.subUnitName = first.subUnitName;
  line.subUnitRate = first.subUnitRate;
  line.amount = 1;
  p.barCode = first.barCode;

  if (bill.Side() == TBillSide::StockOut) {
    // Only the proposed goods' rooms: another goods with the same code has its own stock.
    for (const TBarCodeRow& row : rows)
      if (row.goodsId == first.goodsId) p.rooms.append({row.storageId, row.storageName, row.amount});
    line.storageId = first.storageId;
    line.storageName = first.storageName;
    p.retainAmount = first.amount;
    const double price = GetDefaultSalePrice(priceRule, first.goodsId, bill.CounterpartID());
    line.unitPrice = IsZeroAmount(price) ? first.salePrice : price;
  } else {
    p.rooms = AllRooms();
    // "多个仓库" (-99) or no header room: the user chooses the line's room.
    const int headerRoom = bill.HeaderRoom();
    const int index = headerRoom > 0 ? p.RoomIndex(headerRoom) : -1;
    if (index >= 0) {
      line.storageId = headerRoom;
      line.storageName = p.rooms[index].storageName;
    }
    line.unitPrice = GetDefaultStockPrice(priceRule, first.goodsId, bill.CounterpartID());
  }
  return p;
}

TBarCodeFocus BarCodeFocus(TBillSide side, int focusIndex) {
  if (focusIndex == 1) return TBarCodeFocus::Price;
  if (focusIndex == 2 || side == TBillSide::StockIn) return TBarCodeFocus::Amount;
  return TBarCodeFocus::None;
}

bool ConfirmBarCodeLine(TOpenBill& bill, const TBillLine& line) {
  const bool out = bill.Side() == TBillSide::StockOut;
  if (!out && line.storageId <= 0) {
    ShowInfo(QStringLiteral("请选择收入仓库"));
    return false;
  }
  // Only a stock-out line of a new bill proposes its delivery price; a stored bill's row gets none.
  const QVariant deliverPrice =
      out && bill.Mode() == TBillEditMode::Add ? QVariant(RoundCurrency(line.unitPrice)) : QVariant();
  bill.MergeLine(line, deliverPrice);
  return true;
}
