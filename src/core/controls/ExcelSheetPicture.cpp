/*
 * Paints a picture of a spreadsheet that shows an example import sheet. `BillImportSheetExample`
 * supplies the captions and records of a bill's lines, and `DrawExcelSheetPicture` paints any such
 * example onto an image of the given size. The drawing first sizes the columns from the texts,
 * then paints the grid, the strips of column letters and row numbers, the example's texts and a
 * "Sheet1" tab, in that order. The colours and sizes are fixed pixel values, so the picture looks
 * the same whatever screen it is drawn for.
 */
#include "core/controls/ExcelSheetPicture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "core/base/Common.h"

namespace {

constexpr int RowHeight = 22;
constexpr int HeaderHeight = 22;     // the strip of column letters
constexpr int RowNumberWidth = 36;   // the strip of row numbers
constexpr int TabHeight = 26;        // the sheet tab below the cells
constexpr int MinColumnWidth = 56;
constexpr int EmptyColumnWidth = 64;
constexpr int CellPadding = 7;

const QColor GridLine(0xD4, 0xD4, 0xD4);
const QColor StripFill(0xEE, 0xEE, 0xEE);
const QColor StripLine(0xB8, 0xB8, 0xB8);
const QColor StripText(0x44, 0x44, 0x44);

// Column letters as a sheet names them: A..Z, AA, AB ...
QString ColumnLetters(int column) {
  QString letters;
  // Bijective base 26, with no zero digit. For column 26, n = 27 gives 'A' from 26 % 26, then n =
  // 26 / 26 = 1 gives another 'A', so the result is "AA". Column 25 gives n = 26, hence 'Z' alone.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

}  // namespace

const ExcelSheetExample& BillImportSheetExample() {
  // Built on the first call and returned by reference afterwards. Each record lists its texts in
  // the caption order, and an empty text leaves its cell blank.
  static const ExcelSheetExample example{
      {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("商品规格"), QStringLiteral("商品型号"),
       QStringLiteral("单位"), QStringLiteral("收入仓库"), QStringLiteral("数量"), QStringLiteral("单价"),
       QStringLiteral("总价"), QStringLiteral("备注")},
      {
          {QStringLiteral("A4复印纸"), QStringLiteral("BG-001"), QStringLiteral("70g 500张"), QStringLiteral("A4"),
           QStringLiteral("包"), QStringLiteral("总仓库"), QStringLiteral("20"), QStringLiteral("22.50"),
           QStringLiteral("450.00"), QString()},
          {QStringLiteral("中性笔"), QStringLiteral("BG-002"), QStringLiteral("0.5mm"), QStringLiteral("黑色"),
           QStringLiteral("支"), QStringLiteral("总仓库"), QStringLiteral("200"), QStringLiteral("1.20"),
           QStringLiteral("240.00"), QString()},
          {QStringLiteral("订书机"), QStringLiteral("BG-003"), QStringLiteral("12号"), QStringLiteral("标准型"),
           QStringLiteral("个"), QStringLiteral("总仓库"), QStringLiteral("10"), QStringLiteral("15.00"),
           QStringLiteral("150.00"), QString()},
          {QStringLiteral("文件夹"), QStringLiteral("BG-004"), QStringLiteral("A4 双夹"), QStringLiteral("蓝色"),
           QStringLiteral("个"), QStringLiteral("二号仓库"), QStringLiteral("50"), QStringLiteral("4.80"),
           QStringLiteral("240.00"), QStringLiteral("急用")},
          {QStringLiteral("计算器"), QStringLiteral("BG-005"), QStringLiteral("12位"), QStringLiteral("桌面型"),
           QStringLiteral("台"), QStringLiteral("二号仓库"), QStringLiteral("5"), QStringLiteral("38.00"),
           QStringLiteral("190.00"), QString()},
      }};
  return example;
}

QImage DrawExcelSheetPicture(const ExcelSheetExample& example, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font = QGuiApplication::font();
  // A pixel size rather than a point size keeps the text in step with the fixed pixel heights of
  // rows and strips.
  font.setPixelSize(13);
  QFont bold = font;
  bold.setBold(true);
  // The bold metrics are used for every width, so a column fits both its bold caption and its
  // regular records.
  const QFontMetrics fm(bold);

  const int cellsBottom = size.height() - TabHeight;
  // Widths: each example column as wide as its widest text, further columns at the minimum.
  QList<int> widths;
  for (int c = 0; c < example.columns.size(); ++c) {
    int w = fm.horizontalAdvance(example.columns[c]);
    for (const QStringList& row : example.rows)
      if (c < row.size()) w = qMax(w, fm.horizontalAdvance(row[c]));
    // A column is its widest text plus padding on both sides, but never narrower than the minimum.
    // A 30-pixel text gives 44, which is raised to 56.
    widths.append(qMax(MinColumnWidth, w + 2 * CellPadding));
  }
  int used = RowNumberWidth;
  for (int w : widths) used += w;
  // Empty columns are added until the image is covered; the last one may run past the right edge
  // and is clipped.
  for (; used < size.width(); used += EmptyColumnWidth) widths.append(EmptyColumnWidth);
  // The count rounds up so that a partly visible bottom row still counts. A height of 200 leaves
  // 152 pixels, 6.9 rows, which gives 7.
  const int rowCount = (cellsBottom - HeaderHeight + RowHeight - 1) / RowHeight;

  // Cell grid.
  p.setPen(GridLine);
  for (int r = 1; r <= rowCount; ++r) {
    // The minus one puts the line on the row's last pixel, inside the row, not on the next row's
    // first.
    const int y = HeaderHeight + r * RowHeight - 1;
    p.drawLine(RowNumberWidth, y, size.width(), y);
  }
  int x = RowNumberWidth;
  for (int w : widths) {
    x += w;
    p.drawLine(x - 1, HeaderHeight, x - 1, cellsBottom);
  }

  // Strips of column letters and row numbers.
  p.fillRect(0, 0, size.width(), HeaderHeight, StripFill);
  // This strip is painted after the grid, and the grid lines start right of it and below the
  // letter strip, so no grid line is covered.
  p.fillRect(0, 0, RowNumberWidth, cellsBottom, StripFill);
  p.setFont(font);
  x = RowNumberWidth;
  for (int c = 0; c < widths.size(); ++c) {
    const QRect cell(x, 0, widths[c], HeaderHeight);
    p.setPen(StripLine);
    p.drawLine(cell.right(), 0, cell.right(), HeaderHeight - 1);
    p.setPen(StripText);
    p.drawText(cell, Qt::AlignCenter, ColumnLetters(c));
    x += widths[c];
  }
  for (int r = 0; r < rowCount; ++r) {
    const QRect cell(0, HeaderHeight + r * RowHeight, RowNumberWidth, RowHeight);
    p.setPen(StripLine);
    p.drawLine(0, cell.bottom(), RowNumberWidth - 1, cell.bottom());
    p.setPen(StripText);
    p.drawText(cell, Qt::AlignCenter, QString::number(r + 1));
  }
  p.setPen(StripLine);
  // The dividing lines come after both strip fills, which would otherwise paint over them.
  p.drawLine(0, HeaderHeight - 1, size.width(), HeaderHeight - 1);
  p.drawLine(RowNumberWidth - 1, 0, RowNumberWidth - 1, cellsBottom);

  // The example: captions in row 1, records below, numbers to the right as a sheet shows them.
  p.setPen(Qt::black);
  auto drawRow = [&](int r, const QStringList& texts) {
    int left = RowNumberWidth;
    for (int c = 0; c < texts.size() && c < widths.size(); ++c) {
      const QRect cell =
          QRect(left, HeaderHeight + r * RowHeight, widths[c], RowHeight).adjusted(CellPadding, 0, -CellPadding, 0);
      // Texts such as "20" and "22.50" are right-aligned, while "A4" and "BG-001" stay
      // left-aligned.
      const Qt::Alignment align = IsNumberText(texts[c]) ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(cell, align | Qt::AlignVCenter, texts[c]);
      left += widths[c];
    }
  };
  p.setFont(bold);
  drawRow(0, example.columns);
  p.setFont(font);
  // Row 0 holds the captions. A record that would land on or past the last counted row is not
  // drawn.
  for (int r = 0; r < example.rows.size() && r + 1 < rowCount; ++r) drawRow(r + 1, example.rows[r]);

  // The sheet tab.
  p.fillRect(0, cellsBottom, size.width(), TabHeight, StripFill);
  p.setPen(StripLine);
  p.drawLine(0, cellsBottom, size.width(), cellsBottom);
  const QRect tab(RowNumberWidth + 8, cellsBottom, 72, TabHeight - 4);
  p.fillRect(tab, Qt::white);
  // The outline is raised one pixel so its top edge sits just above the strip's line at the tab's
  // top.
  p.drawRect(tab.adjusted(0, -1, 0, 0));
  p.setPen(Qt::black);
  p.drawText(tab, Qt::AlignCenter, QStringLiteral("Sheet1"));
  return image;
}
