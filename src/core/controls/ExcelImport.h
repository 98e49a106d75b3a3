#pragma once
// The column-mapping import of Excel workbooks, without widgets. Every importer (partners, goods,
// stock, formulas, bills) follows one scheme:
//   1. the workbook is read whole (`ReadHeader`); each sheet column becomes a mapping row whose
//      proposed field is the one whose caption equals the text in row 1 exactly;
//   2. the user may change the mapping (`SetMapping`; the mapping dialog in gui/controls);
//   3. `Import` walks rows 2 to the last used row, skips a row whose mapped cells are all empty,
//      converts and checks every mapped cell, and hands the row to the importer. The rows (or,
//      for an importer that groups rows, the units of rows) are committed in chunks of a few
//      hundred or about a second's work. The first failure stops: units before it stay (their
//      chunk is committed), the failing one leaves nothing. A unit of one row takes no savepoint:
//      when it fails, its chunk goes back to its start and the units kept in it are written again
//      from the sheet; a unit of several rows is a savepoint of its own.
// An importer gives its field list and what it writes per row (`TExcelImporter`).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "core/base/CommandGuard.h"
#include "platform/WorkbookReader.h"

// The file chooser of an import: the workbook reader is started while the user chooses, so that
// reading the chosen file does not wait for it to load; it is ended when nothing was chosen.
QString ChooseWorkbookFile(const QString& caption, const QStringList& filters);

// How the scheme converts a mapped cell before the importer sees it.
enum class ImportFieldKind {
  Text,    // the cell's text; NULL when empty
  Number,  // a plain number (IsNumberText after trimming blanks), else the cell stops the import; NULL when empty
  Money,   // as Number, rounded to four decimals
  Custom,  // the importer converts the text itself (a unit name, a price with its own rule)
};

// One system field (a row of `dxMInnerField`): number from 1, the column it fills, its caption.
struct TImportField {
  int number = 0;        // InnerFieldNum
  QString name;          // InnerEnFieldName
  QString caption;       // InnerFieldName, matched against row 1
  ImportFieldKind kind = ImportFieldKind::Text;
  int width = 0;         // the longest text the column takes, in characters; 0: no limit
};

// One sheet column (a row of `dxMMap`).
struct TImportMapRow {
  int recId = 0;             // sheet column, from 1
  QString outFieldName;      // the text in row 1
  int innerFieldNum = 0;     // the chosen field; 0 = "不导入"
};

// A cell that the column cannot take; its message names the cell ("第3行C列(单价)：...").
class ImportCellError : public VarloError {
 public:
  using VarloError::VarloError;
};

// True when a cell's text holds nothing but blanks and control characters (a row an importer skips).
bool IsBlankImportText(const QString& text);

// One sheet row as the importer sees it: the mapped fields' converted values.
class TImportRow {
 public:
  int SheetRow() const { return sheetRow_; }  // from 1, as Excel numbers it
  bool Has(int field) const;                  // the field is mapped
  // Text: QString; Number and Money: double; Custom: the text; NULL for an empty cell or an
  // unmapped field.
  const QVariant& Value(int field) const;
  QString Text(int field) const;  // the cell's text ("" when unmapped)
  // Raises ImportCellError for the field's cell: "第r行X列(caption)：" + reason.
  [[noreturn]] void Fail(int field, const QString& reason) const;

 private:
  friend class TImportScheme;
  struct Slot {
    int column = -1;  // sheet column from 0; -1 unmapped
    QString text;
    QVariant value;
  };
  const TImportField& FieldOf(int field) const;

  int sheetRow_ = 0;
  QVector<Slot> slots_;  // by field number
  const QList<TImportField>* fields_ = nullptr;
};

class TExcelImporter {
 public:
  virtual ~TExcelImporter() = default;
  // The system fields, numbered from 1 in list order (the row "不导入" is the scheme's).
  virtual QList<TImportField> Fields() const = 0;
  // Before the first row: the mapped field numbers (ascending), to prepare statements once.
  virtual void BeginImport(const QVector<int>& mappedFields) = 0;
  // Writes one row; runs inside the row's transaction. Raise to stop the import (VarloError,
  // DbError, or row.Fail for a cell). A row of a one-row unit may be written again after a later
  // row failed (its chunk went back to its start): it must then write the same, so it depends
  // only on the row and on what the database holds.
  virtual void ImportRow(const TImportRow& row) = 0;
  // Whether a unit may span several rows (a bill and its lines): each unit is then a savepoint of
  // its own and StartsUnit decides where units begin; otherwise every row is a unit.
  virtual bool UnitsSpanRows() const { return false; }
  // Whether the row begins a unit of work of its own (asked only when units span rows). A row
  // that does not joins the transaction of the rows before it, and a failure rolls the whole unit
  // back. Asked for every row that is not empty, on its texts (Text) before its cells are
  // converted; the first row begins a unit whatever the answer.
  virtual bool StartsUnit(const TImportRow& row) {
    (void)row;
    return true;
  }
  // Inside a unit's transaction, after its last row and before the commit (a bill's total).
  virtual void EndUnit() {}
  // After the row's unit: kept (its chunk is committed later) or rolled back (once per unit).
  // False also follows a chunk whose commit was refused or that went back to its start: what its
  // units made is gone, so keys remembered from them must be dropped; units written again are
  // kept again.
  virtual void RowEnded(bool committed) { (void)committed; }
  // Whether each unit is committed on its own before the next begins: for an importer that shows
  // each unit as soon as it is written (the lines of a bill open in its editor).
  virtual bool CommitsEachUnit() const { return false; }
  // After the last row (also after a failure), with the number of rows imported.
  virtual void EndImport(int imported) { (void)imported; }
};

struct TImportResult {
  int imported = 0;
  int skipped = 0;     // rows whose mapped cells were all empty
  bool failed = false;
  QString message;     // "导入出错" and, on a second line, the reason; empty on success
};

class TImportScheme {
 public:
  explicit TImportScheme(TExcelImporter& importer);

  // `dxMInnerField`: row 0 "不导入" (`None`), then the importer's fields.
  const QList<TImportField>& InnerFields() const { return innerFields_; }
  // `dxMMap`: one row per sheet column of the used range.
  const QVector<TImportMapRow>& Map() const { return map_; }
  void SetMapping(int recId, int innerFieldNum);

  // Reads the whole first sheet (in the helper process, platform/WorkbookHelper.h) and proposes
  // the mapping. False when the file cannot be read: ReadError() says why, the mapping stays empty
  // and Import() imports nothing. `keepWaiting` is called while the helper reads; its false stops
  // the reading at once (ReadCancelled(), no error, nothing to import).
  bool ReadHeader(const QString& fileName, const WorkbookLimits& limits = {},
                  const std::function<bool()>& keepWaiting = {});
  QString ReadError() const { return readError_; }
  bool ReadCancelled() const { return readCancelled_; }
  bool HasSheet() const { return hasSheet_; }
  // Data rows to walk (rows 2 to the last used row).
  int DataRowCount() const;

  // The field whose caption equals the header text exactly (case and blanks count), else 0.
  static int ProposeField(const QList<TImportField>& fields, const QString& header);

  using Progress = std::function<void(int done, int total)>;
  TImportResult Import(const Progress& progress = {});

  // The text of the import's failure box.
  static QString FailureMessage(const QString& reason);

 private:
  bool ReadRow(int sheetRow, TImportRow& row) const;  // the texts; false: all mapped cells empty
  void ConvertRow(TImportRow& row) const;             // the values; raises for a cell they refuse

  TExcelImporter& importer_;
  QList<TImportField> innerFields_;
  QVector<TImportMapRow> map_;
  WorkbookSheet sheet_;
  int maxField_ = 0;  // the highest field number, the size of a row's slots
  bool hasSheet_ = false;
  bool readCancelled_ = false;
  QString readError_;
};
