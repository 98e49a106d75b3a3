#pragma once
// Printing a stock-out or stock-in bill: the bill's data as the pipelines "DBPipeline1" (header)
// and "DBPipeline2" (lines) with their calculated fields, the built-in layouts, the template choice
// with its blank-row padding, and the print to the preview, which counts the print once the print
// dialog was accepted (gui/reports registers the print procedures). The field names are the contract stored templates rely on.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/reports/ReportSource.h"
#include "platform/report/Report.h"

inline constexpr const char* BillHeaderPipeline = "DBPipeline1";
inline constexpr const char* BillLinePipeline = "DBPipeline2";

// The published fields of the four pipelines.
const QStringList& ShipmentHeaderFields();
const QStringList& ShipmentLineFields();
const QStringList& StockHeaderFields();
const QStringList& StockLineFields();

// The data of one print. A bill id that does not exist gives no header row and no lines.
struct BillPrintData {
  std::shared_ptr<MemoryPipeline> header;
  std::shared_ptr<MemoryPipeline> lines;
  int billKind = 0;  // the bill's own kind (0 without a bill)
};

// The header of the bill (stock-out: CorpName, BigMoney of ShouldReceive, the counterpart's whole
// open receivable TotleShouldReceive; stock-in: CName, BigMoney of ShouldPay).
std::shared_ptr<MemoryPipeline> ShipmentHeaderData(qint64 shipmentBillId);
std::shared_ptr<MemoryPipeline> StockHeaderData(qint64 stockBillId);
// The printed lines in their order (stock-out: only those with IsPrint 1 or empty) with their
// calculated fields; rebate is the bill's effective discount (EffectiveRebate). padded: lines bound
// for blank-row padding compute their totals also when a factor is zero.
std::shared_ptr<MemoryPipeline> ShipmentLineData(qint64 shipmentBillId, double rebate, bool padded = false);
std::shared_ptr<MemoryPipeline> StockLineData(qint64 stockBillId, bool padded = false);
// Appends empty rows up to printRowCount lines; nothing when there are as many lines or more.
void PadWithBlankRows(MemoryPipeline& lines, int printRowCount);

// The whole data of a print; printRowCount above 0 (a template row's) pads the lines.
BillPrintData ShipmentBillPrintData(qint64 shipmentBillId, int printRowCount = 0);
BillPrintData StockBillPrintData(qint64 stockBillId, int printRowCount = 0);

// The statements the data is read with (one bound bill id each), for measuring beside them.
QString ShipmentHeaderStatement();
QString ShipmentLineStatement();
QString StockHeaderStatement();
QString StockLineStatement();

// Built-in layouts: A4, 6.35 mm margins; header, lines 商品名称 to 备注, "合计:" with the sums of
// Amount and TotalPrice, 经办人 and 制单人. Labels the print fills: ppLblCorpName,
// ppLblStockTypeName, ppLblCustomerName.
ReportTemplate ShipmentBillLayout();
ReportTemplate StockBillLayout();

// The report sources of the twelve bill kinds (families 2 and 1); their layout has the labels
// filled for the kind.
ReportSource ShipmentBillReportSource(int kind);
ReportSource StockBillReportSource(int kind);

// The report of one print: the chosen template (reportId above 0, else the default of the kind,
// else the built-in layout with its labels filled), the data and the options. kind is the bill's
// kind or 6 for the delivery note. Raises VarloError when the template cannot be used.
Report ShipmentBillReport(qint64 shipmentBillId, int kind, qint64 reportId);
Report StockBillReport(qint64 stockBillId, qint64 reportId);
