#pragma once
// Writes one .xlsx workbook with one sheet (libxlsxwriter). Cells are addressed from 0; the file
// is written by Close(), first to a temporary name beside it and then renamed over the target,
// so a failed export never leaves a half-written file in place of an old one.

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

struct XlsxCellStyle {
  enum class Align { General, Left, Center, Right };
  QString numberFormat;  // Excel number format; empty for General, "@" for text
  QString fontName;      // empty: the workbook's default font
  double fontSize = 0;   // 0: the default size
  bool bold = false;
  Align align = Align::General;
  bool operator==(const XlsxCellStyle& other) const = default;
};

class XlsxWriter {
 public:
  XlsxWriter() = default;
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // Rows are then written out as they are finished, so a long sheet is never held whole: cells
  // must come row after row (a cell of an earlier row is then dropped), and merged ranges are not
  // available. Call it before Open().
  void SetRowByRow(bool on) { rowByRow_ = on; }
  // Starts a workbook that Close() writes to fileName. False (with Error()) when it cannot start.
  bool Open(const QString& fileName, const QString& sheetName = QStringLiteral("Sheet1"));
  // Width of a column in characters of the default font; the style, when given, is that of the
  // column's cells that have none of their own (empty ones included).
  void SetColumnWidth(int column, double width, const XlsxCellStyle& style = {});
  void WriteText(int row, int column, const QString& text, const XlsxCellStyle& style = {});
  void WriteNumber(int row, int column, double value, const XlsxCellStyle& style = {});
  // A cell with a style and no value.
  void WriteBlank(int row, int column, const XlsxCellStyle& style);

  // A style looked up once, for writing many cells in it (valid until Close or Discard).
  class Style {
    friend class XlsxWriter;
    lxw_format* format_ = nullptr;
  };
  Style StyleOf(const XlsxCellStyle& style);
  void WriteText(int row, int column, const QString& text, Style style);
  // A text already in UTF-8, as WriteText would write it: the caller has checked that it is valid
  // UTF-8 of at most MaxCellText characters (FitsCellAsIs).
  void WriteUtf8(int row, int column, std::string_view utf8, Style style);
  void WriteNumber(int row, int column, double value, Style style);
  void WriteBlank(int row, int column, Style style);
  // Whether UTF-8 bytes are written as they are: well formed (read into a text of the program and
  // turned into UTF-8 again they stay byte for byte) and within the characters a cell keeps.
  static bool FitsCellAsIs(std::string_view utf8);
  static constexpr int MaxCellText = 32767;  // characters Excel keeps in a cell
  // One cell over the range (inclusive) holding the text, every cell of it in the style.
  void MergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                  const XlsxCellStyle& style = {});
  // Writes the file. False when anything failed (the first reason in Error()); the target is then
  // left as it was.
  bool Close();
  // Drops the workbook without writing anything.
  void Discard();

  QString Error() const { return error_; }
  // The largest row and column a sheet has (0-based).
  static constexpr int MaxRow = 1048575;
  static constexpr int MaxColumn = 16383;

 private:
  lxw_format* Format(const XlsxCellStyle& style);
  void Check(int result);

  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  QString fileName_;
  QString tempName_;
  QString error_;
  bool rowByRow_ = false;
  std::vector<std::pair<XlsxCellStyle, lxw_format*>> formats_;  // a handful: found by comparing
};
