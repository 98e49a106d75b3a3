#pragma once
// The address export wizard "导出地址本" of the partner list: the export wizard over the twelve
// address fields of the partners listed, every cell a text so that "010…" keeps its zero.

#include <QStringList>

#include "gui/controls/ExportToExcel.h"

class GridDataModel;

// The fields offered, in their order, and their captions.
const QStringList& AddressExportFields();
const QStringList& AddressExportCaptions();

class TFm_ExportAddress : public TFm_ExportToExcel {
  Q_OBJECT
 public:
  explicit TFm_ExportAddress(GridDataModel& partners, QWidget* parent = nullptr);
};

// Runs the wizard modally over the partner list's records (the list's current partner stays
// current: the wizard reads the records and moves nothing).
void ShowExportAddress(GridDataModel& partners, int currentId);
