/*
 * Turns a DataGrid's displayed columns into a ListReportSpec, then builds a Report from that spec.
 * The report's data pipeline reads the grid's model.
 */
#include "gui/controls/GridReport.h"

#include "gui/controls/DataGrid.h"

namespace {

// Right and Center map across; Left and any other value fall back to Left.
ReportHAlign PrintAlignment(GridAlignment alignment) {
  switch (alignment) {
    case GridAlignment::Right: return ReportHAlign::Right;
    case GridAlignment::Center: return ReportHAlign::Center;
    case GridAlignment::Left: break;
  }
  return ReportHAlign::Left;
}

}  // namespace

ListReportSpec ListReportOfGrid(const DataGrid& grid, const QString& title, const QString& subTitle) {
  ListReportSpec spec;
  spec.title = title;
  spec.subTitle = subTitle;
  // Columns are taken in the order DisplayedColumns gives them. Only those whose summary is Sum
  // are summed.
  for (const GridColumn* column : grid.DisplayedColumns()) {
    ListReportColumn printed;
    printed.field = column->FieldName();
    printed.caption = column->Caption();
    printed.width = column->Width();
    printed.align = PrintAlignment(column->Alignment());
    printed.displayFormat = column->DisplayFormatText();
    printed.sum = column->Summary() == GridSummaryKind::Sum;
    spec.columns.push_back(printed);
  }
  return spec;
}

Report GridListReport(const DataGrid& grid, const ListReportSpec& spec) {
  Report report(BuildListReport(spec));
  // A grid without a model gives a report with no data pipeline added.
  if (grid.Model()) report.Data().Add(std::make_shared<ModelPipeline>(spec.pipeline, grid.Model()));
  return report;
}

Report GridListReport(const DataGrid& grid, const QString& title, const QString& subTitle) {
  return GridListReport(grid, ListReportOfGrid(grid, title, subTitle));
}
