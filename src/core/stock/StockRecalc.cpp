// The recalculation of stock from the documents. Built on the lot helpers of StockEngine.cpp.

#include "core/stock/StockEngine.h"

bool TStockEngine::RecalcStockOfStockInBill(qint64 stockBillId) {
  Q_UNUSED(stockBillId);
  lastError_ = QStringLiteral("库存重算尚不可用,无法重新入库已取消的单据。");
  return false;
}

bool TStockEngine::RecalcStockOfShipmentBill(qint64 shipmentBillId) {
  Q_UNUSED(shipmentBillId);
  lastError_ = QStringLiteral("库存重算尚不可用,无法重新出库已取消的单据。");
  return false;
}
