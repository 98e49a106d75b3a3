#pragma once
// The lines behind a summary row that several reports show in their lower grid.

#include "core/controls/ReportColumns.h"

// The goods' columns (core/controls/GoodsColumns.h) of the reports that export and print them:
// 商品名称, 商品编码, 商品规格 (printed as 规格), 商品型号 (exported only), the goods type read but not
// shown, 单位.
QVector<ReportColumn> ExportedGoodsColumns();
// Posted stock-out lines of one goods (销售汇总表, 生产领用汇总表).
const ReportColumns& ShipmentLineColumns();
// Posted stock-in lines (采购汇总表 and 生产汇总表 below, 生产明细表 as its list, which exports
// every column and prints its own), the room column as wide as the window gives it.
ReportColumns StockInLineColumns(int roomWidth);
