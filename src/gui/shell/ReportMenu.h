#pragma once
// Print menus built from the report templates of the database (table ReportList).

#include <functional>

class QMenu;

// Appends "默认报表" (the built-in layout, data 0), then one item per template of the report kind
// (ReportTypeID, TwoTypeID), captioned with its name and carrying its ReportID as data. Every item
// calls onClick with that number. Callers clear the menu first with FreeMenuSubItems.
void BuildReportMenu(QMenu* menu, int reportTypeId, int twoTypeId, const std::function<void(int reportId)>& onClick);
// Frees the items of a menu, sub-menus depth first, from the last to the first; the menu itself
// too when freeSelf is true.
void FreeMenuSubItems(QMenu* menu, bool freeSelf);
