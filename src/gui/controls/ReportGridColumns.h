#pragma once
// A report's or list's grid made from its one description (core/controls/ReportColumns.h): the
// columns with their captions, widths, kinds, footer sums and formats.

#include "core/controls/ReportColumns.h"

class DataGrid;

// Adds the table's grid columns in order (a window's own columns may come before and after them:
// AddReportColumns(grid, {GoodsColumns(GoodsLineWidths(130))})).
void AddReportColumns(DataGrid* grid, const ReportColumns& columns);
// Gives back the formats the table keeps after SetupGrid formatted the numbers by field name.
void KeepReportFormats(DataGrid* grid, const ReportColumns& columns);
