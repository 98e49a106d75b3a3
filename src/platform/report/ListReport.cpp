/*
 * Builds a ReportTemplate for a plain columned list from a ListReportSpec. It produces a title
 * band with two named labels, a band of column captions and a detail row with one framed cell per
 * column. It also adds a page footer, with an optional row of page sums above the page number and
 * count, and an optional summary band of grand totals. Columns are scaled to fill the printable
 * width exactly.
 */
#include "platform/report/ListReport.h"

namespace {

constexpr double kCellPadding = 0.8;
constexpr double kRowHeight = 6;
constexpr double kHeaderHeight = 7;
constexpr double kFooterLineHeight = 5;

struct ColumnPlace {
  double left;
  double width;
};

// Scales the given widths so they sum to the printable width; negative widths count as zero.
// Example: widths 20, 30, 50 on 180 printable give widths 36, 54, 90 at lefts 0, 36, 90. When
// every width is zero or less, each column gets an equal share.
std::vector<ColumnPlace> PlaceColumns(const ListReportSpec& spec) {
  double total = 0;
  for (const ListReportColumn& column : spec.columns) total += std::max(0.0, column.width);
  const double printable = spec.page.PrintableWidth();
  const double scale = total > 0 ? printable / total : 0;
  std::vector<ColumnPlace> places;
  double left = 0;
  for (const ListReportColumn& column : spec.columns) {
    const double width = total > 0 ? std::max(0.0, column.width) * scale : printable / spec.columns.size();
    places.push_back({left, width});
    left += width;
  }
  return places;
}

// Frames all four sides with padding, wraps and stretches, so a long value makes its row taller
// and the row's other stretching cells grow with it.
ReportItem& Cell(ReportItem& item) {
  return item.SetFrame(FrameAll, kCellPadding).SetWordWrap().SetStretch();
}

// A ruled row of sums under the columns: the caption in the first column that is not summed.
void AddSumRow(ReportBand& band, double top, const ListReportSpec& spec, const std::vector<ColumnPlace>& places,
               const QString& caption, SumReset reset) {
  // Only the first column without a sum shows the caption; later ones are framed blank cells, so
  // the row stays ruled across the page.
  bool captioned = false;
  for (size_t i = 0; i < spec.columns.size(); ++i) {
    const ListReportColumn& column = spec.columns[i];
    const QRectF rect(places[i].left, top, places[i].width, kRowHeight);
    if (column.sum) {
      Cell(band.AddSum(rect, spec.pipeline, column.field, column.displayFormat, reset))
          .SetAlign(column.align, ReportVAlign::Center)
          .SetBold();
    } else {
      Cell(band.AddLabel(rect, captioned ? QString() : caption)).SetAlign(ReportHAlign::Center, ReportVAlign::Center).SetBold();
      captioned = true;
    }
  }
}

}  // namespace

ReportTemplate BuildListReport(const ListReportSpec& spec) {
  ReportTemplate t;
  t.name = spec.title;
  t.page = spec.page;
  t.dataPipeline = spec.pipeline;
  const double width = spec.page.PrintableWidth();
  const std::vector<ColumnPlace> places = PlaceColumns(spec);
  bool anySum = false;
  for (const ListReportColumn& column : spec.columns) anySum = anySum || column.sum;

  ReportBand& title = t.AddBand(BandKind::Title, 18);
  title.AddLabel(QRectF(0, 0, width, 10), spec.title)
      .SetName(QString::fromLatin1(ListReportTitleName))
      .SetFontSize(16)
      .SetBold()
      .SetAlign(ReportHAlign::Center, ReportVAlign::Center);
  title.AddLabel(QRectF(0, 10, width, 6), spec.subTitle)
      .SetName(QString::fromLatin1(ListReportSubTitleName))
      .SetFontSize(10)
      .SetAlign(ReportHAlign::Center, ReportVAlign::Center);

  ReportBand& header = t.AddBand(BandKind::ColumnHeader, kHeaderHeight);
  ReportBand& detail = t.AddBand(BandKind::Detail, kRowHeight);
  for (size_t i = 0; i < spec.columns.size(); ++i) {
    const ListReportColumn& column = spec.columns[i];
    Cell(header.AddLabel(QRectF(places[i].left, 0, places[i].width, kHeaderHeight), column.caption))
        .SetName(QStringLiteral("Caption_") + column.field)
        .SetBold()
        .SetAlign(ReportHAlign::Center, ReportVAlign::Center)
        .SetBackColor(QColor(0xE8, 0xE8, 0xE8));
    Cell(detail.AddField(QRectF(places[i].left, 0, places[i].width, kRowHeight), spec.pipeline, column.field,
                         column.displayFormat))
        .SetAlign(column.align, ReportVAlign::Center);
  }

  // The sum row is placed only when it is asked for and some column is summed. It then pushes the
  // page number down one row plus 1 of gap: the footer is 7 + 5 = 12 high instead of 1 + 5 = 6.
  const bool pageSums = spec.pageSums && anySum;
  const double numberTop = pageSums ? kRowHeight + 1 : 1;
  ReportBand& footer = t.AddBand(BandKind::PageFooter, numberTop + kFooterLineHeight);
  if (pageSums) AddSumRow(footer, 0, spec, places, spec.pageSumCaption, SumReset::Page);
  // Page number and page count split the width at its middle with a gap of 4, the number
  // right-aligned to the left of it and the count left-aligned to the right.
  footer.AddSystemValue(QRectF(0, numberTop, width / 2 - 2, kFooterLineHeight), SystemValueKind::PageNumber,
                        QStringLiteral("第 0 页"))
      .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  footer.AddSystemValue(QRectF(width / 2 + 2, numberTop, width / 2 - 2, kFooterLineHeight), SystemValueKind::PageCount,
                        QStringLiteral("共 0 页"))
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  // The print time label and its value sit at the right end of the line, over the last 62 of the
  // width.
  if (spec.printTime) {
    footer.AddLabel(QRectF(width - 62, numberTop, 16, kFooterLineHeight), QStringLiteral("打印时间:"))
        .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
    footer.AddSystemValue(QRectF(width - 46, numberTop, 46, kFooterLineHeight), SystemValueKind::PrintDateTime)
        .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  }

  // A summary band is laid out once, after the last row, so sums reset per report give grand
  // totals there.
  if (spec.totals && anySum) {
    ReportBand& summary = t.AddBand(BandKind::Summary, kRowHeight);
    AddSumRow(summary, 0, spec, places, spec.totalCaption, SumReset::Report);
  }
  return t;
}
