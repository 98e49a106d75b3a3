#pragma once
// A report's grid made from its one description (core/reports/ReportColumns.h): the columns with
// their captions, widths, kinds, footer sums and formats.

#include "core/reports/ReportColumns.h"

class DataGrid;

// Adds the table's grid columns in order.
void AddReportColumns(DataGrid* grid, const ReportColumns& columns);
// Gives back the formats the table keeps after SetupGrid formatted the numbers by field name.
void KeepReportFormats(DataGrid* grid, const ReportColumns& columns);
