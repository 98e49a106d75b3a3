#pragma once
// The default prices of bill lines. Each database keeps its rule in SysParam ("SalePriceType" for
// stock-out lines, "StockPriceType" for stock-in lines, 1 when unset); the pickers read the rule and
// ask for the price of a goods. Both operations read and never write; the data module offers them
// under the same names (DM_Main->GetDefaultSalePrice).

#include <QString>
#include <QVector>

// Values of "SalePriceType".
enum TSalePriceRule : int {
  sprSalePrice = 1,       // 预设售价: GoodsInfo.SalePrice (also every value below 1)
  sprSalePrice2 = 2,      // 预设售价2 to 预设售价5: SalePrice2 to SalePrice5
  sprSalePrice3 = 3,
  sprSalePrice4 = 4,
  sprSalePrice5 = 5,
  sprAverageSale = 6,     // 平均售价: over the lines of every posted sale
  sprAverageCost = 7,     // 平均进价: receipts of the goods in its first room
  sprLastToCustomer = 8,  // 上次对该客户的售价: the latest posted sale to the customer
  sprUnitPrice = 9,       // 单价: GoodsInfo.UnitPrice
};

// Values of "StockPriceType".
enum TStockPriceRule : int {
  stprStockPrice = 1,        // 参考进价: GoodsInfo.StockPrice
  stprAverageCost = 2,       // 平均进价: as sale rule 7
  stprAverageSale = 3,       // 平均售价: as sale rule 6
  stprLastFromProvider = 4,  // 上次对该供应商的进价: the latest posted purchase from the provider
  stprUnitPrice = 5,         // 单价: GoodsInfo.UnitPrice
};

// SysParam names of the rules and of the focus of the line dialogs (1 the price, 2 the quantity).
inline constexpr const char* SalePriceTypeParam = "SalePriceType";
inline constexpr const char* StockPriceTypeParam = "StockPriceType";
inline constexpr const char* ShipmentBillFocusIndexParam = "ShipmentBillFocusIndex";
inline constexpr const char* StockBillFocusIndexParam = "StockBillFocusIndex";

struct PriceRuleItem {
  int rule;
  QString caption;
};
// The rules in value order with their captions: the items of the bill settings dialogs.
const QVector<PriceRuleItem>& SalePriceRuleItems();   // 1 to 9
const QVector<PriceRuleItem>& StockPriceRuleItems();  // 1 to 5
// The price menu of the stock-out line dialogs: sale rules 1 to 8.
QVector<PriceRuleItem> SalePriceMenuItems();

// The proposed price of a stock-out line of the goods for the customer (used by rule 8 only). A
// missing value, an empty result and a rule the tables do not know (no statement runs) give 0.
// Rule 7 averages the receipts of the goods' room with the smallest StorageID; on equal latest
// dates rule 8 takes the latest bill, then the latest line. A customer key of 0 or less names no
// customer: rule 8 gives 0. Raises DbError when the database refuses the statement.
double GetDefaultSalePrice(int rule, int goodsId, int customerId);
// The proposed price of a stock-in line; provider as customer above (used by rule 4 only).
double GetDefaultStockPrice(int rule, int goodsId, int providerId);
