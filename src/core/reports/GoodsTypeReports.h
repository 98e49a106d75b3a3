#pragma once
// Sales and purchases per goods type, over posted bills only (a draft deleted later must never
// have been reported): the sales of all customers, of one customer or of one handler, and the
// purchases, each with its lines per type. Lines are valued at their undiscounted UnitPrice.
// The percentage of a row is its TotalPrice over the total of all rows (FillReportPercent).

#include <QDate>
#include <QString>
#include <optional>

#include "core/controls/ReportColumns.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// Whose sales a one-person summary reads: the bills naming the customer, or the handler.
enum class SaleTypeBy { Customer, Manager };

struct SaleTypeFilter {
  QDate from;  // an empty date sets no bound
  QDate to;
  // None: every sale. Otherwise the bills whose name (customer or handler) is `name` as the
  // database compares it (ignoring case); an empty name finds the bills that carry none.
  std::optional<SaleTypeBy> by;
  QString name;
};

// Posted sales (stock-out bills of kind 2) per goods type, in type order: GoodsTypeID,
// GoodsTypeName, Amount, TotalPrice, Percent.
ReportTable SaleTypeRows(const SaleTypeFilter& filter, PercentForm form);
ReportQuery SaleTypeQuery(const SaleTypeFilter& filter);
// The posted sale lines of goods of one type in the period (both days inclusive): GoodsName,
// GoodCode, Spec, Model, GoodsTypeName, Amount, Price, DetailID, StorageID, Remark, ShipmentDate,
// GoodsUnitID, GoodsUnitName, TotalPrice.
ReportTable SaleTypeLines(int goodsTypeId, const QDate& from, const QDate& to);

// Posted purchases (stock-in bills of kind 1) per goods type: as SaleTypeRows, Percent exact.
ReportTable StockTypeRows(const QDate& from, const QDate& to);
ReportQuery StockTypeQuery(const QDate& from, const QDate& to);
// The posted purchase lines of one type in the period; the bill's StockDate is ShipmentDate.
ReportTable StockTypeLines(int goodsTypeId, const QDate& from, const QDate& to);

// The goods-type summaries' columns: the sales and purchase windows and the one-person dialog;
// their lines (the purchases' dated by the stock-in).
enum class GoodsTypeReport { Sales, Purchases, OnePerson };
const ReportColumns& GoodsTypeColumns(GoodsTypeReport report);
const ReportColumns& GoodsTypeLineColumns(bool purchases);
// The built-in print of a goods-type summary: 序号, 商品分类, 销售额 (采购额), 百分比(%); no
// sub-title.
ListReportSpec GoodsTypePrintSpec(GoodsTypeReport report);

