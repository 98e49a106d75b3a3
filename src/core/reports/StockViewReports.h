#pragma once
// The prints of the stock summary (report kind 5/1) and the stock lots (6/1): their built-in list
// layouts "库存清单" and "库存明细", the sources the template manager designs against, and the
// report a print uses (the kind's default template, else the built-in layout). The records come
// from the window's grid as the pipeline "List".

#include <QString>
#include <QStringList>
#include <optional>

#include "core/reports/ReportSource.h"
#include "platform/report/Report.h"

inline constexpr int GoodsStockReportFamily = 5;
inline constexpr int StockLotsReportFamily = 6;

// A4 landscape, "选择仓库:" and the room, sums of 数量, 总价 and 预售总值, page count and number,
// the print time.
ReportTemplate GoodsStockLayout(const QString& storageName = QString());
ReportTemplate StockLotsLayout();
// What the pipeline "List" publishes.
QStringList GoodsStockReportFields();
QStringList StockLotsReportFields();

ReportSource GoodsStockReportSource();
ReportSource StockLotsReportSource();
// Registers both sources (called by ReportSource.cpp).
void RegisterStockViewReportSources();

// The layout a print uses: the default template of the kind when there is one, else the built-in
// one. Raises VarloError when the template cannot be used: nothing is printed.
Report GoodsStockReport(const QString& storageName);
Report StockLotsReport();
