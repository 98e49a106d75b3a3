#pragma once
// Reads the first worksheet of an Excel workbook into memory, every cell as the text a user sees
// in it: .xlsx (a zip package of XML parts, read with libzip and QXmlStreamReader) and legacy .xls
// (libfreexl), told apart by the file's first bytes, not by its extension.
//
// Cell texts: a number is its shortest exact text ("12", "12.5", "0.1", "100080"); a cell formatted
// as a date is "yyyy-MM-dd" (1900 and 1904 date systems); a formula gives its cached result; a
// boolean is "TRUE" or "FALSE"; shared, inline and rich strings give their whole text.
// The used range ends at the last row and column that hold a value (formatted empty cells do not
// count). The whole file is read at once and nothing is written anywhere; sizes are capped, and a
// damaged file is reported as an error with its reason.
//
// The program never calls ReadWorkbook itself: a damaged file can crash the libraries under it,
// so it runs in the helper process of platform/WorkbookHelper.h, under that process's time and
// memory limits.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

// Limits that keep a hostile or damaged file from taking the machine's memory.
struct WorkbookLimits {
  qint64 maxFileBytes = 512LL * 1024 * 1024;   // the workbook file itself
  qint64 maxEntryBytes = 256LL * 1024 * 1024;  // one unpacked part of an .xlsx package
  int maxRows = 1048576;                       // the format's own sheet limits
  int maxColumns = 16384;
  int maxCellChars = 32767;                    // the longest text a cell holds in Excel
  qint64 maxCells = 2000000;                   // cells that hold a value, all rows together
  // Kept by the helper process that runs the reader (platform/WorkbookHelper.h).
  int maxSeconds = 60;                         // wall-clock time of the whole reading
  qint64 maxMemoryBytes = 2048LL * 1024 * 1024;  // the helper's address space
};

struct WorkbookCell {
  int column = 0;  // from 0
  QString text;
};

// Cells kept as UTF-8 texts inside one buffer (the helper's answer), turned into texts when read:
// a sheet of many cells then costs one block instead of a string per cell.
struct WorkbookPackedCells {
  struct Cell {
    qsizetype offset = 0;  // of the text in `bytes`
    int column = 0;
    int length = 0;        // bytes
  };
  QByteArray bytes;
  std::vector<Cell> cells;     // by row, then column; no repeats, no empty texts
  std::vector<int> rowStarts;  // where each row's cells start, one more than the rows
};

class WorkbookSheet {
 public:
  // Rows and columns of the used range (0 when the sheet holds no value).
  int RowCount() const { return packed_ ? static_cast<int>(packed_->rowStarts.size()) - 1 : static_cast<int>(rows_.size()); }
  int ColumnCount() const { return columnCount_; }
  // The text of a cell, from 0; "" outside the used range or for an empty cell.
  QString Cell(int row, int column) const;
  // The cells of a row that hold a value, by column.
  const QVector<WorkbookCell>& Row(int row) const;
  QString Name() const { return name_; }

  // Building (the readers): cells may come in any order; empty texts are not kept.
  void SetName(const QString& name) { name_ = name; }
  void SetCell(int row, int column, const QString& text);
  // All rows at once: each row's cells in column order, without repeats or empty texts.
  void SetRows(QVector<QVector<WorkbookCell>> rows);
  // All cells at once as packed texts (the last row holds a cell); Row() unpacks them.
  void SetPacked(WorkbookPackedCells packed, int columnCount);

 private:
  void Unpack() const;

  QString name_;
  // Unpacked from `packed_` when a row is asked for as cells.
  mutable QVector<QVector<WorkbookCell>> rows_;
  mutable std::shared_ptr<const WorkbookPackedCells> packed_;
  int columnCount_ = 0;
};

struct WorkbookReadResult {
  bool ok = false;
  QString error;  // why the file could not be read, for the user
  WorkbookSheet sheet;
  bool cancelled = false;  // the caller stopped the reading (ReadWorkbookApart); no sheet, no error
};

WorkbookReadResult ReadWorkbook(const QString& fileName, const WorkbookLimits& limits = {});

// Every later reading of this process uses one set of threads, started now and kept until the
// process ends (the helper, which reads a workbook of its own before the user's): a reading then
// neither waits for its threads to start nor for them to end.
void KeepWorkbookReadingThreads();
// The kept threads end (without being waited for) after what they run; later readings start their own.
void EndWorkbookReadingThreads();

// The column's letters as in a cell reference: 0 → "A", 26 → "AA".
QString WorkbookColumnName(int column);
// Text of a number as a cell shows it without format: the shortest text that reads back exactly.
QString WorkbookNumberText(double value);
