#pragma once
// Writes every record of a grid, in the grid's order, to an Excel workbook (.xlsx) or an HTML
// table (.htm): a header row of captions, then one row per record.

#include <QList>
#include <QString>

#include "core/controls/GridLayout.h"
#include "core/controls/NumberFormatRules.h"

class GridDataModel;

struct GridExportColumn {
  QString caption;
  int sourceColumn = -1;    // column of the model
  DisplayFormat format;     // display format of numbers; empty: values as they are
  GridAlignment alignment = GridAlignment::Left;
  bool number = false;      // a number column: numbers go into the workbook as numbers
  int widthPixels = 80;
};

enum class GridExportKind { Xlsx, Html };

// The kind a file name asks for by its extension (".xlsx", ".htm", ".html", any case); the
// fallback otherwise.
GridExportKind ExportKindOfFile(const QString& fileName, GridExportKind fallback);

// Writes every record of the model as it is read (the records it has not loaded are not kept).
// False with the reason in *error.
bool ExportGridRecords(const QString& fileName, GridExportKind kind, const QList<GridExportColumn>& columns,
                       GridDataModel& model, QString* error);
