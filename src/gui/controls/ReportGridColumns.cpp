/*
 * Turns a report's column table into grid columns. After the grid's own setup, it puts back the
 * formats the table marks as kept.
 */
#include "gui/controls/ReportGridColumns.h"

#include "gui/controls/DataGrid.h"

void AddReportColumns(DataGrid* grid, const ReportColumns& columns) {
  for (const ReportColumn& column : columns.All()) {
    if (!column.InGrid()) continue;
    // The first flag that is set wins, in the order number, date, check. A column flagged both
    // number and date becomes a Number column, and one with none set is Text.
    const GridColumnKind kind = column.number  ? GridColumnKind::Number
                                : column.date  ? GridColumnKind::Date
                                : column.check ? GridColumnKind::Check
                                               : GridColumnKind::Text;
    GridColumn& added = grid->AddColumn(column.field, column.caption, column.width, kind);
    if (column.hidden) added.SetVisible(false);
    if (column.ownCaption) added.SetOwnCaption(true);
    if (!column.captionField.isEmpty()) added.SetCaptionField(column.captionField);
    if (column.footerSum) added.SetSummary(GridSummaryKind::Sum);
    if (column.footerCount) added.SetSummary(GridSummaryKind::Count, column.countFormat);
    if (!column.format.isEmpty()) {
      added.SetDisplayFormat(column.format);
      // Only a kept format also goes to the footer summary, and KeepReportFormats restores both of
      // these.
      if (column.keepFormat) added.SetSummaryFormat(column.format);
    }
  }
}

// Looks up each kept column by field name and skips any field that has no column in the grid.
void KeepReportFormats(DataGrid* grid, const ReportColumns& columns) {
  for (const ReportColumn& column : columns.All()) {
    if (!column.keepFormat) continue;
    if (GridColumn* shown = grid->Column(column.field)) {
      shown->SetDisplayFormat(column.format);
      shown->SetSummaryFormat(column.format);
    }
  }
}
