#pragma once
// What the Excel export wizard does without a window: the number format of each column, the name
// the workbook is saved under, and writing the ticked columns of every record of a list.

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"

class GridDataModel;

// One column of the workbook: the model's field and the caption of the header row.
struct ExcelExportField {
  QString fieldName;
  QString caption;
};

// Number format of the data cells of a field (ExcelExportFormatRules): "@" for text, else
// GetExcelNumberFormat of the decimals of money, prices or quantities.
QString ExcelExportNumberFormat(QStringView fieldName);

// The file a name from the wizard's file box is written to: a workbook is always .xlsx, so ".xls"
// becomes ".xlsx" and a name without ".xlsx" gets it; a relative name is taken inside `folder`.
QString ExcelExportFileName(const QString& typedName, const QString& folder);

enum class ExcelExportResult {
  Written,     // the file is in place
  NotStarted,  // the workbook could not be started; nothing was written
  Failed,      // writing or saving failed; no file was left behind
};

struct ExcelExportProgress {
  std::function<void()> started;            // the workbook is open; records follow
  std::function<void(int done)> recordDone;  // after each record
};

// Header row of captions (width 12, centred), then one row per record of the model in its present
// order (the model's row-number field as whole numbers, the others by ExcelExportNumberFormat), the fields packed left in the order given; every cell in 宋体 10. The records the model
// has not loaded are read and written one at a time, not kept, and nothing of the model changes.
// On a result other than Written, *error holds the reason. With allText every data cell is a text, whatever its field's name.
ExcelExportResult WriteExcelExport(const QString& fileName, const QList<ExcelExportField>& fields,
                                   GridDataModel& model, const ExcelExportProgress& progress, QString* error,
                                   bool allText = false);

// The records an export reads once from one statement, through SQLite's own interface, and writes
// as they come: a list's export of many records reads nothing twice and holds one record at a time.
struct ExcelExportStatement {
  SqlStatement records;    // its columns named as the fields, in the order written
  QString rowNumberField;  // a field the statement lacks that numbers the records from 1 ("序号"), or empty
  int recordCount = 0;     // how many records it gives: the progress's end
  QString connection = QString::fromLatin1(MainConnectionName);
};

// The same workbook as WriteExcelExport of a model holding the statement's records in its order,
// with rowNumberField as the model's row-number field. A statement that fails gives Failed.
ExcelExportResult WriteExcelExport(const QString& fileName, const QList<ExcelExportField>& fields,
                                   const ExcelExportStatement& source, const ExcelExportProgress& progress,
                                   QString* error, bool allText = false);
