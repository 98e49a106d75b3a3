#pragma once
// One report's or list's columns, described once. Each row names a field of the report's records and says
// how the grid shows it, whether and under which caption the export writes it, and whether and how
// the print lays it out. The records' fields, the grid's columns, the export's pairs, the print's
// columns and the fields a report source publishes to its templates are all read from the one
// table, so a caption changed in a row changes wherever that row is shown. Captions that differ by
// design (the grid's "商品单位名称", the print's "单位") stay cells of the same row.
//
//   static const ReportColumns columns{
//       Col("RecID", "序号", 40).Number().Export().Print(8),
//       Col("GoodsName", "商品名称", 160).Export().Print(30),
//       Col("Amount", "销售数量", 80).Number().Sum().Export().Print("数量", 12).TwoDecimals(),
//       DataField("GoodsID"),                              // read, not shown
//   };
//
// The grid lists the columns with a caption in the table's order, the records hold every field
// but the row number ("序号", RecID). The export and the print follow the table's order unless
// every one of their columns gives its place (ExportAt, PrintAt). Rows several tables share come
// as one block among the rows (the goods' columns, core/controls/GoodsColumns.h).

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>
#include <vector>

#include "platform/report/ListReport.h"

struct ReportColumn {
  QString field;
  // The grid: a caption (empty: a field of the records the grid does not show), the width, whether
  // it holds numbers, whether it starts hidden (in the column chooser), a footer sum, a display
  // format, and whether that format stays after the grid's number formats by field name.
  QString caption;
  int width = 0;
  bool number = false;
  bool date = false;
  bool check = false;
  bool hidden = false;
  bool footerSum = false;
  bool footerCount = false;
  QString countFormat;
  QString format;
  bool keepFormat = false;
  // The caption stays when the grid is set up: the column only shares a goods field's name.
  bool ownCaption = false;
  // The goods field whose user caption the column shows when its records name it otherwise
  // (empty: the field itself).
  QString captionField;
  // The export: its caption (empty: not exported) and place (0: the table's order).
  QString exportCaption;
  int exportAt = 0;
  // The print: its caption (empty: not printed), width, alignment, MoneyFormat, a sum, a place.
  QString printCaption;
  double printWidth = 0;
  bool printLeft = false;
  bool twoDecimals = false;
  bool printSum = false;
  int printAt = 0;

  ReportColumn Number() const;
  // A date, edited and shown as the grid's date columns are.
  ReportColumn Date() const;
  // A check box, ticked when the value is "1".
  ReportColumn Check() const;
  ReportColumn Hidden() const;
  ReportColumn Sum() const;
  ReportColumn Count() const;
  // The footer counts the records in a text of its own ("合计：0").
  ReportColumn Count(const char* format) const;
  ReportColumn Format(const char* format) const;
  // The format stays when the grid is set up (which formats money by field name otherwise).
  ReportColumn KeptFormat(const char* format) const;
  // Exported under the grid's caption, or under its own.
  ReportColumn Export() const;
  ReportColumn Export(const char* caption) const;
  ReportColumn ExportAt(int place) const;
  // Printed under the grid's caption, or under its own, in a width of the print's proportions.
  ReportColumn Print(double width) const;
  ReportColumn Print(const char* caption, double width) const;
  ReportColumn TwoDecimals() const;
  ReportColumn PrintSum() const;
  // Printed on the left although the grid shows a number.
  ReportColumn PrintLeft() const;
  ReportColumn PrintAt(int place) const;
  // The grid keeps the caption where the user has renamed the goods field of the same name.
  ReportColumn OwnCaption() const;

  bool InGrid() const { return !caption.isEmpty(); }
  bool Exported() const { return !exportCaption.isEmpty(); }
  bool Printed() const { return !printCaption.isEmpty(); }
};

// A column of the grid (a text unless made a Number).
ReportColumn Col(const char* field, const char* caption, int width);
ReportColumn Col(const QString& field, const QString& caption, int width);
// A field of the records that the grid does not show.
ReportColumn DataField(const char* field);

// Rows given together in a table's list: one row, or a block that several tables share. Both
// convert on their own, so a table lists rows and blocks alike.
class ReportColumnBlock {
 public:
  ReportColumnBlock(ReportColumn row) : rows_{std::move(row)} {}
  ReportColumnBlock(QVector<ReportColumn> rows) : rows_(std::move(rows)) {}
  const QVector<ReportColumn>& Rows() const { return rows_; }

 protected:
  QVector<ReportColumn> rows_;
};

class ReportColumns {
 public:
  ReportColumns() = default;
  ReportColumns(std::initializer_list<ReportColumnBlock> blocks);
  explicit ReportColumns(QVector<ReportColumn> columns);

  const QVector<ReportColumn>& All() const { return columns_; }
  // The columns the grid shows, in order.
  QVector<ReportColumn> GridColumns() const;
  // The row number's field as the table spells it ("RecID"); empty when the table has none.
  QString RowNumberField() const;
  // Every field but the row number, in the table's order: the records a window holds.
  QStringList RecordFields() const;
  // The fields a report source publishes to its templates: the row number first, then the records'.
  QStringList PublishedFields() const;
  // The fields summed in the grid's footer.
  QStringList FooterSums() const;
  // The export: fields with their captions, in the export's order.
  QVector<QPair<QString, QString>> ExportColumns() const;
  // The print's columns, in the print's order.
  std::vector<ListReportColumn> PrintColumns() const;
  // Adjusts a print made from the grid's shown columns (as the user arranged them): a column the
  // table does not print is left out, the others take the print's caption and number format.
  void AdjustGridPrint(std::vector<ListReportColumn>& columns) const;
  // The row of a field (matched without regard to case); null when none.
  const ReportColumn* Find(const QString& field) const;

 private:
  QVector<ReportColumn> columns_;
};

