#pragma once
// The requisition reports over stock-out bills of kind 3 (领用出库): the department is the name
// written on the bill (CustomerName), lines are valued at their undiscounted UnitPrice, only posted
// bills count, every value is bound and nothing is written. An average over quantities that add
// up to 0 is empty.

#include <QDate>
#include <QString>

#include "core/controls/ReportColumns.h"
#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// One day's posted requisitions per goods: Amount, AvePrice, TotalMoney (Brand and Model beside
// the goods' name).
ReportTable ClaimingDailyRows(const QDate& day);
// A month's, the same way (the month ends before the first day of the next).
ReportTable ClaimingMonthRows(int year, int month);
// Requisitions per goods in the period (empty dates: no bound): Amount, Price (average),
// TotalPrice.
ReportTable ClaimingColRows(const QDate& from, const QDate& to);
ReportQuery ClaimingColQuery(const QDate& from, const QDate& to);
// The posted stock-out lines of one goods of every kind in the period: Price, TotalPrice.
ReportTable ClaimingColLines(int goodsId, const QDate& from, const QDate& to);
// Requisition lines in the period whose goods name contains the text: Price, TotalPrice,
// CustomerName (the department).
ReportTable ClaimingDetailRows(const QDate& from, const QDate& to, const QString& goodsName);
// Per department (bills without one form a row with an empty name), whose name contains the text:
// Amount, TotalPrice.
ReportTable ClaimingDeptRows(const QDate& from, const QDate& to, const QString& department);
ReportQuery ClaimingDeptQuery(const QDate& from, const QDate& to, const QString& department);
// Per goods, lines with a quantity only, largest money first: Amount, SalePrice, TotalMoney.
ReportTable ClaimingTopRows(const QDate& from, const QDate& to);
// Per department, the bills' ShouldReceive, largest first: CustomerID (always 1), CustomerName,
// ShouldReceive, Percent (empty when the total is not above 0).
ReportTable ClaimingTopByDeptRows(const QDate& from, const QDate& to);

// The windows' columns and the built-in print layouts made from them (pipeline "List").
enum class ClaimingReport { Daily, Month, Col, Detail, Dept, Top, TopByDept };
const ReportColumns& ClaimingReportColumns(ClaimingReport report);
ListReportSpec ClaimingReportPrintSpec(ClaimingReport report, const QString& subTitle);
