#pragma once
// Tables of columns, fields and export pairs written compactly in the report windows.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>
#include <utility>

#include "gui/controls/DataGrid.h"

struct ReportGridColumn {
  const char* field;
  const char* caption;
  int width;
  bool number = false;
};

inline void AddReportColumns(DataGrid* grid, std::initializer_list<ReportGridColumn> columns) {
  for (const ReportGridColumn& column : columns)
    grid->AddColumn(QString::fromLatin1(column.field), QString::fromUtf8(column.caption), column.width,
                    column.number ? GridColumnKind::Number : GridColumnKind::Text);
}

inline QStringList ReportFields(std::initializer_list<const char*> names) {
  QStringList fields;
  for (const char* name : names) fields << QString::fromLatin1(name);
  return fields;
}

// Field names with their export captions.
inline QVector<QPair<QString, QString>> ReportPairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  QVector<QPair<QString, QString>> result;
  for (const auto& [field, caption] : pairs) result.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
  return result;
}

// The grid's columns as they stand, in order: field names with their captions.
inline QVector<QPair<QString, QString>> ReportGridPairs(const DataGrid* grid) {
  QVector<QPair<QString, QString>> result;
  for (const GridColumn* column : grid->Columns()) result.append({column->FieldName(), column->Caption()});
  return result;
}
