#pragma once
// The bodies of the schema-upgrade steps (listed in order in SchemaUpgrade.cpp), grouped by area:
// UpgradeStepsSettings.cpp (settings, rights, logs, report tables), UpgradeStepsGoods.cpp (goods,
// members, money), UpgradeStepsStock.cpp (stock tables), UpgradeStepsBills.cpp (bills, formulas).

#include <initializer_list>

#include "core/shell/SchemaUpgrade.h"

void Step01StockInit(UpgradeContext& ctx);
void Step02DecimalSettings(UpgradeContext& ctx);
void Step03TransferLinks(UpgradeContext& ctx);
void Step04GoodsCustomFields(UpgradeContext& ctx);
void Step05CustomFieldCaptions(UpgradeContext& ctx);
void Step06GoodFieldCaptions(UpgradeContext& ctx);
void Step07ReopenGoodFieldCaptions(UpgradeContext& ctx);
void Step08BatchNumbers(UpgradeContext& ctx);
void Step09ShipmentLineRooms(UpgradeContext& ctx);
void Step10EmptyReceipts(UpgradeContext& ctx);
void Step11ReceiptKind(UpgradeContext& ctx);
void Step12ReportTables(UpgradeContext& ctx);
void Step13ShipmentLineCosts(UpgradeContext& ctx);
void Step14DeliveryAddress(UpgradeContext& ctx);
void Step15SignatureNames(UpgradeContext& ctx);
void Step16DeliveryData(UpgradeContext& ctx);
void Step17MemberScoreColumns(UpgradeContext& ctx);
void Step18ScoreHistory(UpgradeContext& ctx);
void Step19GoodsSwitches(UpgradeContext& ctx);
void Step20RoomsFromBills(UpgradeContext& ctx);
void Step21CostColumns(UpgradeContext& ctx);
void Step22CancelFlags(UpgradeContext& ctx);
void Step23WiderKeys(UpgradeContext& ctx);
void Step24PartnerNames(UpgradeContext& ctx);
void Step25TransferReceipts(UpgradeContext& ctx);
void Step26ManagerAndOddment(UpgradeContext& ctx);
void Step27GoodsValidity(UpgradeContext& ctx);
void Step28RightOrder(UpgradeContext& ctx);
void Step29Brands(UpgradeContext& ctx);
void Step30ProduceFormulas(UpgradeContext& ctx);
void Step31PrintSwitches(UpgradeContext& ctx);
void Step32DeptNames(UpgradeContext& ctx);
void Step33SysParam(UpgradeContext& ctx);
void Step34Right40(UpgradeContext& ctx);
void Step35SubUnitRate(UpgradeContext& ctx);
void Step36PrintLog(UpgradeContext& ctx);
void Step37GoodsTypeSort(UpgradeContext& ctx);
void Step38StockHistory(UpgradeContext& ctx);
void Step39BalanceKey(UpgradeContext& ctx);
void Step40DBUpSet(UpgradeContext& ctx);
void Step41ReportRights(UpgradeContext& ctx);
void Step42ToolBarConfig(UpgradeContext& ctx);
void Step43LookupIndexes(UpgradeContext& ctx);
void Step44RoundStockQuantities(UpgradeContext& ctx);

// Shared by the steps of several areas.

// Appends each of these rights that SysRight lacks (names and sort numbers from the catalogue of
// rights added by the upgrade).
void EnsureRights(UpgradeContext& ctx, std::initializer_list<int> rightIds);
