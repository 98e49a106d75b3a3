#pragma once
// The show procedures of the master data (goods, partners, members, small lists), the one header
// of gui/masterdata that other subsystems include. Each is registered in
// RegisterMasterDataWindows(); a command whose procedure is not registered stays disabled.

#include <QString>

#include "core/base/SqlCondition.h"
#include "core/masterdata/GoodsRecord.h"
#include "gui/controls/ShowRegistry.h"

class GridDataModel;
class TFm_GoodsManage;

// ---- Choosers for the editors of other subsystems ----
// A partner of the kind (TCustomerKind): the chosen CustomerID with its name in customerName, or -1
// and an empty name when the window is closed without "选择(&S)". Voided partners can be chosen.
inline const ShowProcedureName<int(int kind, QString& customerName)> SelectCustomerProcedure{"SelectCustomer"};
// A department: the chosen DeptID with its name in deptName, or -1 and an empty name.
inline const ShowProcedureName<int(QString& deptName)> SelectDeptProcedure{"SelectDept"};
// A goods added on the spot under the picker's type, or copied from a listed goods (the goods
// pickers of bills and stock).
inline const ShowProcedureName<void(int goodsTypeId)> QuickAddGoodsProcedure{"QuickAddGoods"};
inline const ShowProcedureName<void(int goodsId)> QuickCopyGoodsProcedure{"QuickCopyGoods"};
// The purchase lines of a customer (the member list and the customer ranking).
inline const ShowProcedureName<void(int customerId)> CustomerDetailProcedure{"TFm_CustomerDetail"};

// ---- The windows the goods list opens ----

enum class GoodsEditMode { Add, CopyAdd, Edit };

struct GoodsEditRequest {
  GoodsEditMode mode = GoodsEditMode::Edit;
  // Add: the presets of a new goods; CopyAdd: every column of the source but GoodsID; Edit: the
  // stored goods (the list's current row).
  TGoodsRecord record;
  // The list the editor was opened from: its current row moves with the editor's previous and next
  // buttons (MoveCurrentGoods), and it reloads by itself when goods are saved (GoodsChanged).
  TFm_GoodsManage* list = nullptr;
};

// The goods editor, run modally; returns the key of the goods last saved, 0 when nothing was.
inline const ShowProcedureName<int(GoodsEditRequest& request)> EditGoodsProcedure{"ShowGoodsInfo"};
// "查找(&P)": the search dialog; an empty condition leaves the list as it is.
inline const ShowProcedureName<SqlCondition()> SearchGoodsProcedure{"TFm_GoodsSearch"};
// "商品查重(&R)": the duplicate finder; an empty condition leaves the list as it is.
inline const ShowProcedureName<SqlCondition()> CheckRepeatProcedure{"TFm_CheckRepeat"};
// "设置(&S)": the goods settings.
inline const ShowProcedureName<void()> GoodsSettingsProcedure{"TFm_GoodsSet"};
// "商品分类合并": the type merge (it refreshes the open list's tree itself).
inline const ShowProcedureName<void()> MergeGoodsTypeProcedure{"TFm_MergeGoodsType"};
// "合并": the goods merge of the first and the second selected goods.
inline const ShowProcedureName<void(int goodsId1, int goodsId2)> MergeGoodsProcedure{"ShowMergeGoods"};
// "导入(&I)": the goods import of a workbook into the type; true when it created goods types.
inline const ShowProcedureName<bool(const QString& fileName, int goodsTypeId)> ImportGoodsProcedure{"ShowGoodMapField"};

// ---- The windows the partner list opens ----
// Rows they append show in the list once they announce a partner change.
// "导入Excel文件(*.Xls)": the partner import of a workbook into the kind and the group.
inline const ShowProcedureName<void(const QString& fileName, int kind, int groupId)> ImportPartnersProcedure{"ShowMapField"};
// "导入vCard文件(*.vcf)": the address-book import (it asks for its file) into the kind and the group.
inline const ShowProcedureName<void(int kind, int groupId)> ImportAddressBookProcedure{"ImportWabFile"};
// "导出(&O)": the address export wizard over the partners listed, in the grid's order, and the
// current one.
inline const ShowProcedureName<void(GridDataModel& partners, int currentId)> ExportAddressProcedure{"TFm_ExportAddress"};
// The read-only view of one partner (the member list opens it).
inline const ShowProcedureName<void(int customerId)> CustomerInfoViewProcedure{"ShowCustomerInfoView"};

// ---- The score windows the member list opens (ScoreWindows.h builds them) ----
inline const ShowProcedureName<void(int memberId, const QString& customerName)> ScoreConsumeProcedure{"ShowScoreConsume"};
inline const ShowProcedureName<void()> ScoreConsumeDetailProcedure{"ShowScoreConsumeDetail"};
inline const ShowProcedureName<void(int customerId)> ScoreChangeProcedure{"ShowScoreChange"};
inline const ShowProcedureName<void(int customerId)> AddScoreProcedure{"ShowAddScore"};
