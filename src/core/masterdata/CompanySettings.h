#pragma once
// The own company (the one row of CompanyInfo) and the names of the stock-in and stock-out bill
// kinds (StockType, ShipmentType), as the basic-data menu edits them. The captions of the goods fields are in
// core/shell/GoodFieldCaptions.h.

#include <QString>

#include "core/controls/EditRecord.h"

inline constexpr const char* CompanyShortNameRequiredMessage = "请输入公司简称!";

// ---- Company ----
// CompanyInfo has no key column of its own: its rowid stands in.
const EditTable& CompanyInfoTable();
// The first company row; a new one when the table has none.
EditRecord CompanyRecord();
// Refuses an empty short name (VarloError); otherwise writes the row (the first save of a database
// without one creates it) and sets CompanyShortName at once.
void SaveCompanyRecord(EditRecord& company);

// ---- Stock-in kind names ----
QString StockTypeStatement();  // StockTypeID, StockTypeName by StockTypeID
// Stores a kind's name (an empty one as the empty text); rows are never added or removed.
void RenameStockType(int stockTypeId, const QString& name);

// ---- Stock-out kind names ----
QString ShipmentTypeStatement();  // ShipmentTypeID, ShipmentTypeName by ShipmentTypeID
void RenameShipmentType(int shipmentTypeId, const QString& name);
