// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/masterdata/AddressBookImport.h"
#include "gui/masterdata/CompanySettings.h"
#include "gui/masterdata/CustomerEdit.h"
#include "gui/masterdata/CustomerInfo.h"
#include "gui/masterdata/ExportAddress.h"
#include "gui/masterdata/GoodsInfo.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/masterdata/GoodsSearch.h"
#include "gui/masterdata/MapField.h"
#include "gui/masterdata/MemberManage.h"
#include "gui/masterdata/MergeGoods.h"
#include "gui/masterdata/MergeGoodsType.h"
#include "gui/masterdata/QuickAddGoods.h"
#include "gui/masterdata/ScoreWindows.h"
#include "gui/masterdata/SmallLists.h"

// Each line pairs a procedure, named by a constant or a string literal, with a lambda that passes
// its arguments on to a show function of this subsystem. The lambda's parameters and return value
// differ from one procedure to the next, so each registration fixes what that procedure takes and
// gives back.
void RegisterMasterDataWindows() {
  // The goods list and the member list are registered as child windows rather than as show
  // procedures.
  RegisterChildWindow<TFm_GoodsManage>();
  // Procedures whose lambda returns something pass back the show function's result; the others
  // return nothing.
  RegisterShowProcedure(EditGoodsProcedure, [](GoodsEditRequest& request) { return ShowGoodsInfo(request); });
  RegisterShowProcedure(SearchGoodsProcedure, [] { return ShowGoodsSearch(); });
  RegisterShowProcedure(CheckRepeatProcedure, [] { return ShowCheckRepeat(); });
  RegisterShowProcedure(GoodsSettingsProcedure, [] { ShowGoodsSet(); });
  RegisterShowProcedure(MergeGoodsProcedure, [](int goodsId1, int goodsId2) { ShowMergeGoods(goodsId1, goodsId2); });
  RegisterShowProcedure(MergeGoodsTypeProcedure, [] { ShowMergeGoodsType(); });
  // These string-named procedures take an int and ignore it, except ShowCustomerInfo, which passes
  // it on as the kind.
  RegisterShowProcedure("ShowDept", [](int) { ShowDept(); });
  RegisterShowProcedure("ShowStorage", [](int) { ShowStorage(); });
  RegisterShowProcedure("ShowGoodsUnit", [](int) { ShowGoodsUnit(); });
  RegisterShowProcedure("ShowBrandList", [](int) { ShowBrandList(); });
  RegisterShowProcedure("ShowCustomerInfo", [](int kind) { ShowCustomerInfo(kind); });
  // SelectCustomer and SelectDept get the name by non-const reference, so the chosen name can come
  // back to the caller along with the result.
  RegisterShowProcedure(SelectCustomerProcedure, [](int kind, QString& name) { return SelectCustomer(kind, name); });
  RegisterShowProcedure(SelectDeptProcedure, [](QString& name) { return SelectDept(name); });
  RegisterShowProcedure(CustomerInfoViewProcedure, [](int customerId) { ShowCustomerInfoView(customerId); });
  RegisterShowProcedure(ImportAddressBookProcedure, [](int kind, int groupId) { ImportWabFile(kind, groupId); });
  // Partner import and goods import both take a file name; only the goods import returns a result,
  // ShowGoodMapField's.
  RegisterShowProcedure(ImportPartnersProcedure, [](const QString& file, int kind, int groupId) { ShowMapField(file, kind, groupId); });
  RegisterShowProcedure(ImportGoodsProcedure, [](const QString& file, int goodsTypeId) { return ShowGoodMapField(file, goodsTypeId); });
  // The export gets the partner grid model itself, by reference, together with the current
  // partner's ID.
  RegisterShowProcedure(ExportAddressProcedure,
                        [](GridDataModel& partners, int currentId) { ShowExportAddress(partners, currentId); });
  RegisterShowProcedure("ShowCompanyInfo", [](int) { ShowCompanyInfo(); });
  RegisterShowProcedure("ShowCustomField", [](int) { ShowCustomField(); });
  RegisterShowProcedure("ShowGoodFieldCustom", [](int) { ShowGoodFieldCustom(); });
  RegisterShowProcedure("ShowStockTypeEdit", [](int) { ShowStockTypeEdit(); });
  RegisterChildWindow<TFm_MemberManage>();
  RegisterShowProcedure(ScoreConsumeProcedure, [](int memberId, const QString& name) { ShowScoreConsume(memberId, name); });
  RegisterShowProcedure(ScoreConsumeDetailProcedure, [] { ShowScoreConsumeDetail(); });
  RegisterShowProcedure(ScoreChangeProcedure, [](int customerId) { ShowScoreChange(customerId); });
  RegisterShowProcedure(AddScoreProcedure, [](int customerId) { ShowAddScore(customerId); });
  RegisterShowProcedure(CustomerDetailProcedure, [](int customerId) { ShowCustomerDetail(customerId); });
  // Quick add takes a goods type ID and quick copy a goods ID; neither returns anything, so a
  // picker gets no result from them.
  RegisterShowProcedure(QuickAddGoodsProcedure, [](int goodsTypeId) { QuickAddGoods(goodsTypeId); });
  RegisterShowProcedure(QuickCopyGoodsProcedure, [](int goodsId) { QuickCopyGoods(goodsId); });
}
