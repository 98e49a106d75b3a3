#pragma once
// A picture of a worksheet drawn by the program: the sheet an import expects, with its captions in
// row 1 and a few example rows below, as a spreadsheet program shows it.

#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

struct ExcelSheetExample {
  QStringList columns;       // row 1, from column A on
  QList<QStringList> rows;   // example records below it
};

// The sheet of a bill-line import: 商品名称, 商品编码, 商品规格, 商品型号, 单位, 收入仓库, 数量,
// 单价, 总价, 备注, with example goods.
const ExcelSheetExample& BillImportSheetExample();

// The picture of the example at that size: column letters, row numbers, grid lines, the captions
// bold, numbers right-aligned, empty rows and columns to the edges and the sheet tab below.
QImage DrawExcelSheetPicture(const ExcelSheetExample& example, const QSize& size);
