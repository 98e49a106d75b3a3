#pragma once
// The built-in print of a list window: the common list report over a grid's visible columns
// (caption, width, alignment, display format; the columns with a footer sum are summed per page
// and for the whole list) and its records in the grid's order.

#include <QString>

#include "platform/report/ListReport.h"
#include "platform/report/Report.h"

class DataGrid;

// The list report's description from the grid; a window may change it (paper, captions) before
// building the layout.
ListReportSpec ListReportOfGrid(const DataGrid& grid, const QString& title, const QString& subTitle = QString());

// A report over the grid's records (pipeline "List") with the layout of the description.
Report GridListReport(const DataGrid& grid, const ListReportSpec& spec);
Report GridListReport(const DataGrid& grid, const QString& title, const QString& subTitle = QString());
