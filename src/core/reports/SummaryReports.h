#pragma once
// The columns of the summary windows over figures computed in core/money and core/stock: 财务分析,
// the receivable and payable summaries with their detail, 月收支走势分析, the journal's 分类汇总 and
// 出入库汇总表.

#include "core/controls/ReportColumns.h"
#include "core/money/ReceivablePayable.h"

// "财务分析": its print is the grid as the user arranged it, with the print's captions.
const ReportColumns& FinAnalyseColumns();
// "应收款统计(按客户)" / "应付款统计(按供应商)" and their "…统计详细".
const ReportColumns& DueSummaryColumns(DueSide side);
const ReportColumns& DueDetailColumns(DueSide side);
// "月收支走势分析" and "分类汇总" (their print is the chart's).
const ReportColumns& BalanceTrendColumns();
const ReportColumns& BalanceTypeStatColumns();
// "出入库汇总表": its print is the grid as the user arranged it, without the prices.
const ReportColumns& StockChangeColumns();
