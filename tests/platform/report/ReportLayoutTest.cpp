// Pagination: bands at their moments, sums and their resets, groups, stretching, pipelines.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "platform/report/Report.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/TestSupport.h"

namespace {

// A small report over "Rows" (field Value): a page header, a detail line per row showing the value,
// and a page footer whose sums the tests choose.
ReportTemplate SmallReport(double detailHeight = 10) {
  ReportTemplate t;
  // The margin of 10 gives the 20 mm of top and bottom margin used in the page arithmetic below.
  t.page = PageSetup::A4(PageOrientation::Portrait, 10);
  t.dataPipeline = QStringLiteral("Rows");
  t.AddBand(BandKind::PageHeader, 10).AddLabel(QRectF(0, 0, 50, 5), QStringLiteral("HEAD"));
  t.AddBand(BandKind::Detail, detailHeight).AddField(QRectF(0, 0, 50, 5), QStringLiteral("Rows"), QStringLiteral("Value"));
  t.AddBand(BandKind::PageFooter, 10);
  return t;
}

// The pipeline declares both Value and Kind, but each row here fills only Value. The group test
// builds its own pipeline with both fields.
std::shared_ptr<MemoryPipeline> Rows(const QVariantList& values) {
  auto rows = std::make_shared<MemoryPipeline>(QStringLiteral("Rows"), QStringList{"Value", "Kind"});
  for (const QVariant& v : values) rows->AppendRow({v});
  return rows;
}

// The page index is zero-based. The first item with the name wins, and nullptr means the name is
// not on that page.
const PlacedItem* FindPlaced(const ReportDocument& doc, int page, const QString& name) {
  for (const PlacedItem& placed : doc.pages[static_cast<size_t>(page)].items)
    if (placed.item.name == name) return &placed;
  return nullptr;
}

QString Shown(const ReportDocument& doc, int page, const QString& name) {
  const PlacedItem* placed = FindPlaced(doc, page, name);
  return placed ? placed->lines.join(QLatin1Char('\n')) : QStringLiteral("<none>");
}

}  // namespace

TEST(ReportLayout, SumsResetPerPageOrReportAndFlaggedOnesRestartWhenThePrintAsks) {
  // 297 - 20 margins - 10 header - 10 footer = 257 mm of body: 25 rows of 10 mm a page.
  ReportTemplate t = SmallReport();
  ReportBand& footer = t.Band(BandKind::PageFooter);
  footer.AddSum(QRectF(0, 0, 40, 5), "Rows", "Value", "0", SumReset::Page).SetName("page");
  footer.AddSum(QRectF(40, 0, 40, 5), "Rows", "Value", "0", SumReset::Report).SetName("running");
  footer.AddSum(QRectF(80, 0, 40, 5), "Rows", "Value", "0", SumReset::Report).SetName("flagged").SetRestartEachPage();
  QVariantList values;
  // Sixty rows of value 1 at 25 rows a page give 25, 25 and 10 on the pages. The running report
  // sum shows 25, 50 and 60.
  for (int i = 1; i <= 60; ++i) values << 1;
  ReportData data;
  data.Add(Rows(values));

  const ReportDocument honoured = LayoutReport(t, data);
  ASSERT_EQ(honoured.PageCount(), 3);
  const char* pageSums[] = {"25", "25", "10"};
  const char* running[] = {"25", "50", "60"};
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(Shown(honoured, page, "page"), pageSums[page]) << page;
    EXPECT_EQ(Shown(honoured, page, "running"), running[page]) << page;
    EXPECT_EQ(Shown(honoured, page, "flagged"), pageSums[page]) << page;
  }
  ReportRenderOptions options;
  options.restartFlaggedSums = false;
  // With restarting turned off, the flagged sum behaves as its Report reset says. It shows the
  // running totals instead of the page sums.
  const ReportDocument ignored = LayoutReport(t, data, options);
  for (int page = 0; page < 3; ++page) EXPECT_EQ(Shown(ignored, page, "flagged"), running[page]) << page;
}

TEST(ReportLayout, GroupsPrintHeadersAndFootersWithTheirOwnSums) {
  ReportTemplate t = SmallReport(5);
  // The group header, footer and detail are all 5 mm high, so the five rows and their bands fit on
  // one page.
  const int group = t.AddGroup(QStringLiteral("Kind"), 5, 5);
  t.Band(BandKind::GroupHeader, group).AddField(QRectF(0, 0, 50, 5), "Rows", "Kind");
  t.Band(BandKind::GroupFooter, group).AddSum(QRectF(0, 0, 50, 5), "Rows", "Value", "0", SumReset::Group, group);
  t.AddBand(BandKind::Summary, 5).AddSum(QRectF(0, 0, 50, 5), "Rows", "Value", "0");
  auto rows = std::make_shared<MemoryPipeline>(QStringLiteral("Rows"), QStringList{"Value", "Kind"});
  rows->AppendRow({1, "a"});
  rows->AppendRow({2, "A"});  // text keys match without regard to case
  rows->AppendRow({3, "b"});
  rows->AppendRow({4, "c"});
  rows->AppendRow({5, "c"});
  ReportData data;
  data.Add(rows);
  const ReportDocument doc = LayoutReport(t, data);
  ASSERT_EQ(doc.PageCount(), 1);
  // "a" and "A" form one group whose header shows the first row's key, and its footer sums 1 + 2 =
  // 3. Group "b" sums 3, group "c" sums 4 + 5 = 9, and the summary sums all rows to 15.
  EXPECT_EQ(doc.PageTexts(0), (QStringList{"HEAD", "a", "1", "2", "3", "b", "3", "3", "c", "4", "5", "9", "15"}));
}

TEST(ReportLayout, WrappedTextStretchesItsRowAndTheRowsFramesStayLevel) {
  ReportTemplate t = SmallReport(6);
  ReportBand& detail = t.Band(BandKind::Detail);
  detail.items.clear();
  // Only this field wraps. The frames on it and on "cell" let the test compare the rows' outer
  // edges.
  detail.AddField(QRectF(0, 0, 20, 6), "Rows", "Value").SetName("text").SetWordWrap().SetStretch().SetFrame(FrameAll, 0.8);
  detail.AddLabel(QRectF(20, 0, 20, 6), "x").SetName("cell").SetStretch().SetFrame(FrameAll, 0.8);
  detail.AddLabel(QRectF(40, 0, 20, 6), "y").SetName("fixed");
  ReportData data;
  data.Add(Rows({QStringLiteral("短"), QStringLiteral("一段很长很长的文字，在二十毫米宽的格子里要折成好几行才能放下"),
                 QStringLiteral("尾")}));
  const ReportDocument doc = LayoutReport(t, data);
  ASSERT_EQ(doc.PageCount(), 1);
  std::vector<const PlacedItem*> texts, cells, fixed;
  for (const PlacedItem& placed : doc.pages[0].items) {
    if (placed.item.name == "text") texts.push_back(&placed);
    if (placed.item.name == "cell") cells.push_back(&placed);
    if (placed.item.name == "fixed") fixed.push_back(&placed);
  }
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->lines.size(), 1);
  EXPECT_GE(texts[1]->lines.size(), 3);
  EXPECT_EQ(texts[1]->lines.join(QString()), QStringLiteral("一段很长很长的文字，在二十毫米宽的格子里要折成好几行才能放下"));
  EXPECT_DOUBLE_EQ(texts[0]->rect.height(), 6);
  // At least three wrapped lines cannot fit in two 6 mm rows of text, so the stretched row must
  // exceed 12 mm.
  EXPECT_GT(texts[1]->rect.height(), 12);
  EXPECT_DOUBLE_EQ(cells[1]->rect.bottom(), texts[1]->rect.bottom()) << "a stretching neighbour grows with the row";
  EXPECT_DOUBLE_EQ(fixed[1]->rect.height(), 6) << "an item without stretch keeps its size";
  EXPECT_DOUBLE_EQ(texts[2]->rect.top(), texts[1]->rect.bottom()) << "the next row starts below the tall one";
}

TEST(ReportLayout, DataSourcesAndEdgeCases) {
  // A header pipeline is read at its first row on every page; the data pipeline drives the detail.
  ReportTemplate t = SmallReport();
  t.Band(BandKind::PageHeader).AddField(QRectF(50, 0, 50, 5), "Header", "BillCode");
  auto header = std::make_shared<MemoryPipeline>(QStringLiteral("Header"), QStringList{"BillCode"});
  header->AppendRow({"CK-0220240105-000001"});
  QVariantList values;
  // Thirty 10 mm rows against a 257 mm body give 25 rows on page 1 and 5 on page 2. The header
  // value must appear on both pages.
  for (int i = 0; i < 30; ++i) values << i;
  ReportData data;
  data.Add(header);
  data.Add(Rows(values));
  ReportDocument doc = LayoutReport(t, data);
  ASSERT_EQ(doc.PageCount(), 2);
  for (int page = 0; page < 2; ++page) EXPECT_TRUE(doc.PageTexts(page).contains("CK-0220240105-000001")) << page;

  // No rows: one page with the frame of the report and a zero total.
  t.AddBand(BandKind::Summary, 5).AddSum(QRectF(0, 0, 50, 5), "Rows", "Value", ",0.00").SetName("total");
  // The test expects this empty pipeline, added under the name already used, to be the one the
  // layout reads. The result is a single page whose summary shows 0.00.
  data.Add(Rows({}));
  doc = LayoutReport(t, data);
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(Shown(doc, 0, "total"), "0.00");

  // A pipeline the print does not supply has no rows; no data pipeline prints the detail once.
  t.dataPipeline = QStringLiteral("Missing");
  // A data pipeline that is not supplied prints no detail lines. With no data pipeline at all, the
  // detail prints once, and its field from the empty pipeline shows "".
  EXPECT_EQ(LayoutReport(t, data).PageTexts(0), (QStringList{"HEAD", "CK-0220240105-000001", "0.00"}));
  t.dataPipeline.clear();
  EXPECT_EQ(LayoutReport(t, data).PageTexts(0), (QStringList{"HEAD", "CK-0220240105-000001", "", "0.00"}));

  // A row taller than a page prints one to a page instead of looping.
  ReportTemplate tall = SmallReport(400);
  ReportData three;
  three.Add(Rows({1, 2, 3}));
  EXPECT_EQ(LayoutReport(tall, three).PageCount(), 3);
}

TEST(ReportLayout, PageNumbersPrintDateAndImages) {
  // A 200 mm detail leaves no room for a second row on a page, so the two rows make two pages.
  ReportTemplate t = SmallReport(200);
  ReportBand& footer = t.Band(BandKind::PageFooter);
  // The 0 in the format stands for the number, so page 2 prints "第 2 页".
  footer.AddSystemValue(QRectF(0, 0, 30, 5), SystemValueKind::PageNumber, QStringLiteral("第 0 页")).SetName("no");
  footer.AddSystemValue(QRectF(30, 0, 30, 5), SystemValueKind::PageCount).SetName("count");
  footer.AddSystemValue(QRectF(60, 0, 60, 5), SystemValueKind::PrintDateTime).SetName("when");
  QImage picture(8, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  t.Band(BandKind::Detail).AddImage(QRectF(0, 10, 40, 20), png).SetName("logo");
  ReportData data;
  data.Add(Rows({1, 2}));
  Report report(t);
  report.Data() = data;
  // The print time is fixed so that the PrintDateTime text can be compared exactly.
  report.Options().printTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
  const ReportDocument doc = report.Run();
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.PageTexts(1), (QStringList{"HEAD", "2", "第 2 页", "2", "2024-05-06 07:08:09"}));
  ASSERT_NE(FindPlaced(doc, 0, "logo"), nullptr);
  EXPECT_EQ(FindPlaced(doc, 0, "logo")->image.size(), QSize(8, 4));

  // Drawn: the picture keeps its aspect inside its box (40 x 20 mm holds 40 x 20 of it).
  const QImage page = doc.RenderPage(0, 254);  // 10 dots a millimetre
  EXPECT_EQ(page.pixelColor(300, 400), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(300, 550), QColor(Qt::white));
}
