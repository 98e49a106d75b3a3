// The list report printed to PDF and read back: pages, page sums, totals, page numbers.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <set>

#include "platform/report/Report.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/TestSupport.h"

namespace {

// Formats with the C locale but turns on DefaultNumberOptions, so thousands separators are written
// and there are always two decimals. For example, 10890 gives "10,890.00". This matches how the
// test expects the PDF to print money.
QString Money(double value) {
  QLocale c(QLocale::C);
  c.setNumberOptions(QLocale::DefaultNumberOptions);
  return c.toString(value, 'f', 2);
}

// The numbers with two decimals on the first line of the text that holds the word.
QStringList NumbersOnLine(const QString& text, const QString& word) {
  // The pattern is an optional minus, digits and commas, a dot, then exactly two digits, so it
  // accepts Money's output. Only the first line containing the word is scanned. If no line
  // contains it, the result is an empty list, which is how a missing total line is detected.
  static const QRegularExpression number(QStringLiteral("-?[\\d,]+\\.\\d{2}"));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.contains(word)) continue;
    QStringList numbers;
    for (auto it = number.globalMatch(line); it.hasNext();) numbers << it.next().captured();
    return numbers;
  }
  return {};
}

}  // namespace

// With 120 goods rows the list must span at least three pages, so that a first, a middle and a
// last page are all checked.
TEST(ListReportPdf, EveryPageCarriesItsOwnSumsAndTheLastTheTotal) {
  TempFolder folder;
  Report report(BuildListReport(GoodsListSpec()));
  report.Data().Add(GoodsRows(120));
  const ReportDocument document = report.Run();
  ASSERT_GE(document.PageCount(), 3);

  const QString file = folder.File(QStringLiteral("list.pdf"));
  QString error;
  ASSERT_TRUE(document.SaveAsPdf(file, &error)) << error.toStdString();
  // The PDF is copied out only when the variable is set. Otherwise the file dies with the
  // temporary folder.
  const QString keep = qEnvironmentVariable("VARLO_SCREENSHOT_DIR");
  if (!keep.isEmpty()) QFile::copy(file, QDir(keep).filePath(QStringLiteral("list-report.pdf")));
  const int pages = PdfPageCount(file);
  ASSERT_EQ(pages, document.PageCount());

  // The goods codes on a page give the row numbers printed there. The test expects row n to carry
  // 1.5·n as its amount and 10.25·n as its money. For example, rows 1 and 2 alone would give page
  // sums "4.50" and "30.75".
  static const QRegularExpression code(QStringLiteral("\\bG(\\d{3})\\b"));
  std::vector<int> printed;
  for (int page = 1; page <= pages; ++page) {
    const QString text = PdfPageText(file, page);
    ASSERT_FALSE(text.isEmpty()) << page;
    double amount = 0, money = 0;
    for (auto it = code.globalMatch(text); it.hasNext();) {
      const int row = it.next().captured(1).toInt();
      printed.push_back(row);
      amount += row * 1.5;
      money += row * 10.25;
    }
    EXPECT_EQ(NumbersOnLine(text, QStringLiteral("本页小计")), (QStringList{Money(amount), Money(money)})) << page;
    // pdftotext drops the narrow blanks between Chinese glyphs and digits.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*%1\\s*页").arg(page)))) << page;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("共\\s*%1\\s*页").arg(pages)))) << page;
    EXPECT_EQ(text.contains(QStringLiteral("库存清单")), page == 1) << page;
    EXPECT_TRUE(text.contains(QStringLiteral("商品编码"))) << "captions on every page: " << page;
    const QStringList total = NumbersOnLine(text, QStringLiteral("合计"));
    // 7260 is 1 + 2 + … + 120, so the grand total is 10,890.00 and 74,415.00. It may appear only
    // on the last page.
    if (page == pages) EXPECT_EQ(total, (QStringList{Money(7260 * 1.5), Money(7260 * 10.25)}));
    else EXPECT_TRUE(total.isEmpty()) << page;
  }
  std::vector<int> expected;
  for (int i = 1; i <= 120; ++i) expected.push_back(i);
  // The codes are collected across all pages in reading order. A row split, repeated or dropped at
  // a page break makes this comparison fail.
  EXPECT_EQ(printed, expected) << "every row once, in order";
}

TEST(ListReportPdf, AnUnwritableFileFailsWithAReason) {
  TempFolder folder;
  Report report(BuildListReport(GoodsListSpec()));
  report.Data().Add(GoodsRows(3));
  QString error;
  // The folder "missing/folder" is never created, so writing must fail. The error text must not be
  // empty.
  EXPECT_FALSE(report.PrintToPdf(folder.File(QStringLiteral("missing/folder/list.pdf")), &error));
  EXPECT_FALSE(error.isEmpty());
}
