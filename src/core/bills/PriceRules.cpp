#include "core/bills/PriceRules.h"

#include "core/base/BillKinds.h"
#include "core/base/Storage.h"

namespace {

// One value of one goods column (from the fixed list below).
double GoodsColumn(const char* column, int goodsId) {
  return ScalarSql(QStringLiteral("SELECT %1 FROM GoodsInfo WHERE GoodsID = ?").arg(QLatin1String(column)), {goodsId})
      .toDouble();
}

// Sum of amount times price over the sum of amounts of the goods' lines on posted sales.
double AverageSalePrice(int goodsId) {
  return ScalarSql(QStringLiteral("SELECT CASE WHEN SUM(D.Amount) = 0 THEN 0 "
                                  "ELSE SUM(D.Amount * D.UnitPrice) / SUM(D.Amount) END "
                                  "FROM ShipmentDetail D JOIN ShipmentBill B ON B.ShipmentBillID = D.ShipmentBillID "
                                  "WHERE D.GoodsID = ? AND B.IsSent = 1 AND B.ShipmentTypeID = %1")
                       .arg(shkSale),
                   {goodsId})
      .toDouble();
}

// The cost of the goods' receipts weighed by what was received (not by what is left), in the room
// with the smallest key: the design takes whichever room the database returns first, which is no
// rule at all.
double AverageReceiptCost(int goodsId) {
  return ScalarSql(QStringLiteral("SELECT CASE WHEN SUM(L.Amount) = 0 THEN 0 "
                                  "ELSE SUM(L.Amount * L.Price) / SUM(L.Amount) END "
                                  "FROM GoodsStockDetail L WHERE L.GoodsID = ? "
                                  "AND EXISTS (SELECT 1 FROM GoodsInfo G WHERE G.GoodsID = L.GoodsID) "
                                  "GROUP BY L.StorageID ORDER BY L.StorageID LIMIT 1"),
                   {goodsId})
      .toDouble();
}

// The unit price of the goods on the latest posted sale to the customer; ties on the date go to the
// latest bill, then the latest line.
double LastSalePrice(int goodsId, int customerId) {
  if (customerId <= 0) return 0;
  return ScalarSql(QStringLiteral("SELECT D.UnitPrice FROM ShipmentDetail D "
                                  "JOIN ShipmentBill B ON B.ShipmentBillID = D.ShipmentBillID "
                                  "WHERE D.GoodsID = ? AND B.CustomerID = ? AND B.IsSent = 1 AND B.ShipmentTypeID = %1 "
                                  "ORDER BY B.ShipmentDate DESC, B.ShipmentBillID DESC, D.DetailID DESC LIMIT 1")
                       .arg(shkSale),
                   {goodsId, customerId})
      .toDouble();
}

// The same for the latest posted purchase from the provider.
double LastPurchasePrice(int goodsId, int providerId) {
  if (providerId <= 0) return 0;
  return ScalarSql(QStringLiteral("SELECT D.UnitPrice FROM StockDetail D "
                                  "JOIN StockBill B ON B.StockBillID = D.StockBillID "
                                  "WHERE D.GoodsID = ? AND B.ProviderID = ? AND B.IsSent = 1 AND B.StockTypeID = %1 "
                                  "ORDER BY B.StockDate DESC, B.StockBillID DESC, D.DetailID DESC LIMIT 1")
                       .arg(sbkPurchase),
                   {goodsId, providerId})
      .toDouble();
}

}  // namespace

const QVector<PriceRuleItem>& SalePriceRuleItems() {
  static const QVector<PriceRuleItem> items{
      {sprSalePrice, QStringLiteral("预设售价")},      {sprSalePrice2, QStringLiteral("预设售价2")},
      {sprSalePrice3, QStringLiteral("预设售价3")},    {sprSalePrice4, QStringLiteral("预设售价4")},
      {sprSalePrice5, QStringLiteral("预设售价5")},    {sprAverageSale, QStringLiteral("平均售价")},
      {sprAverageCost, QStringLiteral("平均进价")},    {sprLastToCustomer, QStringLiteral("上次对该客户的售价")},
      {sprUnitPrice, QStringLiteral("单价")},
  };
  return items;
}

const QVector<PriceRuleItem>& StockPriceRuleItems() {
  static const QVector<PriceRuleItem> items{
      {stprStockPrice, QStringLiteral("参考进价")},
      {stprAverageCost, QStringLiteral("平均进价")},
      {stprAverageSale, QStringLiteral("平均售价")},
      {stprLastFromProvider, QStringLiteral("上次对该供应商的进价")},
      {stprUnitPrice, QStringLiteral("单价")},
  };
  return items;
}

QVector<PriceRuleItem> SalePriceMenuItems() { return SalePriceRuleItems().mid(0, sprLastToCustomer); }

double GetDefaultSalePrice(int rule, int goodsId, int customerId) {
  switch (rule) {
    case sprSalePrice2: return GoodsColumn("SalePrice2", goodsId);
    case sprSalePrice3: return GoodsColumn("SalePrice3", goodsId);
    case sprSalePrice4: return GoodsColumn("SalePrice4", goodsId);
    case sprSalePrice5: return GoodsColumn("SalePrice5", goodsId);
    case sprAverageSale: return AverageSalePrice(goodsId);
    case sprAverageCost: return AverageReceiptCost(goodsId);
    case sprLastToCustomer: return LastSalePrice(goodsId, customerId);
    case sprUnitPrice: return GoodsColumn("UnitPrice", goodsId);
    default: break;
  }
  return rule <= sprSalePrice ? GoodsColumn("SalePrice", goodsId) : 0;
}

double GetDefaultStockPrice(int rule, int goodsId, int providerId) {
  switch (rule) {
    case stprStockPrice: return GoodsColumn("StockPrice", goodsId);
    case stprAverageCost: return AverageReceiptCost(goodsId);
    case stprAverageSale: return AverageSalePrice(goodsId);
    case stprLastFromProvider: return LastPurchasePrice(goodsId, providerId);
    case stprUnitPrice: return GoodsColumn("UnitPrice", goodsId);
    default: return 0;
  }
}
