#pragma once
// The purchase reports over posted stock-in bills of kind 1 and the two rankings: one statement
// each, every value bound, the computed columns filled here, nothing written. Purchases are valued
// at the lines' UnitPrice; the rankings rank the bills' ShouldPay and ShouldReceive.

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/controls/ReportColumns.h"
#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// The template kind of the purchase detail (ReportTypeID 8, TwoTypeID 2).
inline constexpr int PurchaseReportFamily = 8;
inline constexpr int StockDetailReportKind = 2;

// Purchases per goods in the period: GoodsID, GoodsName, GoodCode, Spec, Model, GoodsTypeName,
// Amount, Price (the average; 0 when the quantities add up to 0), GoodsUnitName, SalePrice,
// TotalPrice.
ReportTable StockColRows(const QDate& from, const QDate& to);
ReportQuery StockColQuery(const QDate& from, const QDate& to);
// The posted stock-in lines of one goods, of every kind and room, in the period: ... Price,
// StorageName, StockDate, ProduceDate, Remark, TotalPrice (when quantity and price are non-zero).
ReportTable StockColLines(int goodsId, const QDate& from, const QDate& to);

// The purchase detail's filters (each a part of the name, taken literally; empty adds nothing).
struct StockDetailFilter {
  QDate from;
  QDate to;
  QString goodsName;
  QString brand;
  QString providerName;
};
// The posted purchase lines that pass every filter, by date: CustomerName (the supplier),
// StorageName, Brand, ..., TotalPrice.
ReportTable StockDetailRows(const StockDetailFilter& filter);
ReportQuery StockDetailQuery(const StockDetailFilter& filter);
// The drop-down lists of the detail: the names of goods that were ever stocked in, of suppliers of
// stock-in bills, and every non-empty brand; sorted.
QStringList StockedGoodsNames();
QStringList StockInProviderNames();
QStringList GoodsBrands();

// Posted purchases per supplier, largest first: ProviderID, CustomerName, ShouldPay, Percent.
ReportTable ProviderTopRows(const QDate& from, const QDate& to);
// Posted sales per name written on the bill (bills without a name form one row with an empty
// name), largest first: CustomerID (the largest among the bills), CustomerName, ShouldReceive, the
// partner's ContactMan, ContactPhone, MobilePhone, Address, and Percent.
ReportTable CustomerTopRows(const QDate& from, const QDate& to);
ReportQuery CustomerTopQuery(const QDate& from, const QDate& to);

// The windows' columns and the built-in print layouts made from them.
enum class PurchaseReport { StockCol, StockDetail, ProviderTop, CustomerTop };
const ReportColumns& PurchaseReportColumns(PurchaseReport report);
ListReportSpec PurchaseReportPrintSpec(PurchaseReport report, const QString& subTitle);

// Publishes the report source of kind (8, 2) (called by ReportSource.cpp).
void RegisterPurchaseReportSources();
