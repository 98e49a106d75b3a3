#pragma once
// The common list report that most list windows print as their built-in layout: a title and a
// sub-title (the period) on the first page, a ruled row of column captions on every page, one ruled
// line per record, the sums of the summed columns for each page at its foot and for the whole list
// after the last line, and "第 n 页" / "共 m 页" at the foot of every page.

#include <QString>
#include <vector>

#include "platform/report/ReportTemplate.h"

struct ListReportColumn {
  QString field;
  QString caption;
  double width = 20;  // any unit: the columns share the printable width in these proportions
  ReportHAlign align = ReportHAlign::Left;
  QString displayFormat;
  bool sum = false;   // summed per page and for the whole list
};

struct ListReportSpec {
  QString title;
  QString subTitle;   // the period, "2024-01-01至2024-01-31"; empty: no line
  QString pipeline = QStringLiteral("List");
  std::vector<ListReportColumn> columns;
  PageSetup page = PageSetup::A4();
  bool pageSums = true;
  bool totals = true;
  QString pageSumCaption = QStringLiteral("本页小计");
  QString totalCaption = QStringLiteral("合计");
  bool printTime = false;  // "打印时间:" and the moment of the print at the foot of every page
};

// Names of the items a window may set after building: the title and the sub-title labels.
inline constexpr const char* ListReportTitleName = "ppLblTitle";
inline constexpr const char* ListReportSubTitleName = "ppLblSubTitle";

ReportTemplate BuildListReport(const ListReportSpec& spec);
