#pragma once
// The production reports over stock-in bills of kind 3 (生产产品入库) and the sales per handler
// (the bill's Manager, 经办人) over posted sales (stock-out kind 2). Every value is bound and
// nothing is written.

#include <QDate>
#include <QString>

#include "core/controls/ReportColumns.h"
#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// What the posted production receipts of the period brought in, per goods: the receipts' own lots
// only (a lot copied by a transfer keeps the receipt's StockBillID but has a SubDetailID, and is
// not produced again): Amount, Price (average lot cost), TotalPrice.
ReportTable ProduceColRows(const QDate& from, const QDate& to);
ReportQuery ProduceColQuery(const QDate& from, const QDate& to);
// The posted stock-in lines of one goods of every kind in the period: Price, TotalPrice,
// StorageName, StockDate, ProduceDate.
ReportTable ProduceColLines(int goodsId, const QDate& from, const QDate& to);
// The posted production receipt lines in the period whose goods name contains the text.
ReportTable ProduceDetailRows(const QDate& from, const QDate& to, const QString& goodsName);

// Posted sales per handler, largest ShouldReceive first (bills without a handler form a row with an
// empty name): Manager, ShouldReceive, RealReceive, Percent (of ShouldReceive; empty when the
// total is not above 0).
ReportTable ManagerColRows(const QDate& from, const QDate& to);
ReportQuery ManagerColQuery(const QDate& from, const QDate& to);
// The lines of one handler's posted sales in the period (the lines behind a summary row): Amount
// and UnitPrice as stored, TotalPrice = UnitPrice x Amount.
ReportTable ManagerDetailRows(const QString& manager, const QDate& from, const QDate& to);

// The windows' columns and the built-in print layouts made from them (pipeline "List").
enum class ProductionReport { ProduceCol, ProduceDetail, ManagerCol };
const ReportColumns& ProductionReportColumns(ProductionReport report);
ListReportSpec ProductionReportPrintSpec(ProductionReport report, const QString& subTitle);
// "经办人销售明细": one handler's lines, every column exported.
const ReportColumns& ManagerDetailColumns();
