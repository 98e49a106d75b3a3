#pragma once
// Single rows and fixed rows the basic-data menu edits: the own company (CompanyInfo), the captions
// of the ten custom goods fields (CustomField), the captions of the standard goods fields
// (GoodFieldCustom) and the names of the stock-in bill kinds (StockType).

#include <QString>
#include <QVector>

#include "core/controls/EditRecord.h"

inline constexpr const char* CompanyShortNameRequiredMessage = "请输入公司简称!";

// ---- Company ----
// The first row (CompanyInfo has no key column of its own: its rowid stands in).
const EditTable& CompanyInfoTable();
// The company row; a new one when the table has none.
EditRecord CompanyRecord();
// Refuses an empty short name (VarloError); otherwise writes the row (the first save of a database
// without one creates it) and sets CompanyShortName at once.
void SaveCompanyRecord(EditRecord& company);

// ---- Captions ----
const EditTable& CustomFieldTable();     // FieldName1..FieldName10
const EditTable& GoodFieldCustomTable(); // the captioned goods columns
// The one row of each; a new one when the table has none.
EditRecord CustomFieldRecord();
EditRecord GoodFieldCaptionRecord();
// Writes the row. The goods captions are read again at once (DM_Main->ReopenGoodFieldCustom), so
// open goods editors relabel themselves; grids show them when they are next set up.
void SaveCustomFieldRecord(EditRecord& captions);
void SaveGoodFieldCaptionRecord(EditRecord& captions);

// ---- Stock-in kind names ----
QString StockTypeStatement();  // StockTypeID, StockTypeName by StockTypeID
// Stores a kind's name (an empty one as the empty text); rows are never added or removed.
void RenameStockType(int stockTypeId, const QString& name);
