/*
 * Holds the main window's commands as static tables and checks a command against them. The menu
 * table is flat: each entry names its parent menu. The tool-button, navigation and rights tables
 * refer to menu items by those component names, so a name must match exactly across tables. Each
 * table is a function-local static built on first call and returned by reference, so pointers from
 * FindMenuEntry stay valid for the program's life. CommandAllowed walks from a command up through
 * its parent menus, applying the signed-out list and every rule whose menu targets name a link in
 * that chain.
 */
#include "core/shell/MainCommands.h"

#include <algorithm>

#include "core/base/IniKeys.h"

namespace {

// One-letter aliases for the entry kinds keep each row of the menu table on one line.
constexpr MenuEntryKind M = MenuEntryKind::Menu;
constexpr MenuEntryKind I = MenuEntryKind::Item;
constexpr MenuEntryKind S = MenuEntryKind::Separator;

}  // namespace

// Rows are in display order, and the tree is carried by the parent field. An M row with an empty
// parent is a menu-bar menu. An M row under another menu, such as N_RptStock under MM_Report, is a
// sub-menu that rules and lists can name like an item. Several items share one show procedure and
// differ only by arg, e.g. ShowCustomerInfo with 1, 2 or 3, and ShowBalanceTypeStat with 1 or 2.
const std::vector<MenuEntry>& MainMenuEntries() {
  static const std::vector<MenuEntry> entries = {
      {M, "MM_System", "", "系统(&Y)", "", 0, ""},
      {I, "N_Login", "MM_System", "登录(&L)", "", 0, "F9"},
      {I, "M_EditPass", "MM_System", "修改口令(&E)", "ShowEditPass", 0, ""},
      {I, "N_Logout", "MM_System", "注销(&O)", "", 0, "F10"},
      {S, "", "MM_System", "", "", 0, ""},
      {I, "M_LeftBarMove", "MM_System", "工作栏切换(左/右)", "", 0, ""},
      {I, "M_LeftBar", "MM_System", "工作栏(&H)", "", 0, ""},
      {S, "", "MM_System", "", "", 0, ""},
      {I, "M_Exit", "MM_System", "退出系统(&X)", "", 0, ""},

      {M, "MM_Depot", "", "仓库管理(&D)", "", 0, ""},
      {I, "N_Stock", "MM_Depot", "入库登记", "TFm_Depositing", 0, ""},
      {I, "N_Shipment", "MM_Depot", "出库登记", "TFm_ShipmentManage", 0, ""},
      {I, "N_StockCheck", "MM_Depot", "库存盘点", "TFm_StockCheck", 0, ""},
      {I, "M_SotckMove", "MM_Depot", "仓库调拨", "TFm_GoodsMove", 0, ""},
      {I, "N_StockInit", "MM_Depot", "库存初始化", "TFM_StockInit", 0, ""},
      {S, "", "MM_Depot", "", "", 0, ""},
      {I, "N_StockQuery", "MM_Depot", "库存汇总", "TFm_GoodsStock", 0, ""},
      {I, "N_GoodsStockDetail", "MM_Depot", "库存明细", "TFm_GoodsStockDetail", 0, ""},
      {I, "N_StockForeWarn", "MM_Depot", "库存预警", "TFm_StockForeWarn", 0, ""},
      {S, "", "MM_Depot", "", "", 0, ""},
      {I, "N_ProduceFormula", "MM_Depot", "生产配方管理", "TFm_ProduceFormula", 0, ""},

      {M, "MM_Finance", "", "财务中心(&F)", "", 0, ""},
      {I, "N_Account", "MM_Finance", "帐户管理(&A)", "TFm_AccountManage", 0, ""},
      {I, "N_Income", "MM_Finance", "应收管理(&I)", "TFm_AccountReceivable", 0, ""},
      {I, "N_Payout", "MM_Finance", "应付管理(&P)", "TFm_AccountPayable", 0, ""},
      {I, "N_Balance", "MM_Finance", "收支管理(&B)", "TFm_Balance", 0, ""},

      {M, "MM_Report", "", "统计报表(&R)", "", 0, ""},
      {M, "N_RptStock", "MM_Report", "采购报表", "", 0, ""},
      {I, "N25", "N_RptStock", "采购汇总表", "TFm_ReportStockCol", 0, ""},
      {I, "N23", "N_RptStock", "采购明细表", "TFm_ReportStockDetail", 0, ""},
      {I, "M_SaleTop", "N_RptStock", "供应商排行榜", "TFm_ReportProviderTop", 0, ""},
      {I, "N41", "N_RptStock", "按分类汇总", "TFm_ReportStockTypeStat", 0, ""},
      {M, "N_RptSale", "MM_Report", "销售报表", "", 0, ""},
      {I, "M_DayReport", "N_RptSale", "销售日报", "TFm_ReportSaleDaily", 0, ""},
      {I, "N_MonthReport", "N_RptSale", "销售月报", "TFm_ReportSaleMonth", 0, ""},
      {I, "N_SaleCol", "N_RptSale", "销售汇总表", "TFm_ReportSaleCol", 0, ""},
      {I, "N_SaleDetail", "N_RptSale", "销售明细表", "TFm_ReportSaleDetail", 0, ""},
      {I, "N_GoodsSaleTop", "N_RptSale", "商品销售排行榜", "TFm_ReportSaleTop", 0, ""},
      {I, "N_UnSalableGoods", "N_RptSale", "滞销商品排行", "TFm_ReportUnSalableGoods", 0, ""},
      {I, "N_CustomerTop", "N_RptSale", "客户排行榜", "TFm_CustomerTop", 0, ""},
      {I, "N44", "N_RptSale", "按经办人员汇总", "TFm_RptManagerCol", 0, ""},
      {I, "N4", "N_RptSale", "按分类汇总", "TFm_ReportSaleTypeStat", 0, ""},
      {M, "N_Produce", "MM_Report", "生产报表", "", 0, ""},
      {I, "N26", "N_Produce", "生产汇总表", "TFm_ReportProduceCol", 0, ""},
      {I, "N29", "N_Produce", "生产明细表", "TFm_ReportProduceDetail", 0, ""},
      {M, "N_ClaimingReport", "MM_Report", "领用报表", "", 0, ""},
      {I, "N34", "N_ClaimingReport", "领用日报表", "TFm_ReportClaimingDaily", 0, ""},
      {I, "N22", "N_ClaimingReport", "领用月报表", "TFm_ReportClaimingMonth", 0, ""},
      {I, "N36", "N_ClaimingReport", "领用汇总表", "TFm_ReportClaimingCol", 0, ""},
      {I, "N37", "N_ClaimingReport", "领用明细表", "TFm_ReportClaimingDetail", 0, ""},
      {I, "N42", "N_ClaimingReport", "部门领用汇总表", "TFm_ReportClaimingDeptCol", 0, ""},
      {I, "N38", "N_ClaimingReport", "领用排行榜(按商品)", "TFm_ReportClaimingTop", 0, ""},
      {I, "N39", "N_ClaimingReport", "领用排行榜(按部门)", "TFM_ReportClaimingTopByDept", 0, ""},
      {M, "N_ColligateReport", "MM_Report", "综合报表", "", 0, ""},
      {I, "N_TermStockChangeCol", "N_ColligateReport", "出入库汇总表", "TFm_TermStockChangeCol", 0, ""},
      {M, "N_BalanceReport", "MM_Report", "财务报表", "", 0, ""},
      {I, "N_ReportShouldReceiveByCustomer", "N_BalanceReport", "应收款统计(按客户)",
       "TFm_ReportShouldReceiveByCustomer", 0, ""},
      {I, "N_ReportShouldPayByProvider", "N_BalanceReport", "应付款统计(按供应商)", "TFm_ReportShouldPayByProvider",
       0, ""},
      {I, "N_BalanceAnalyse", "N_BalanceReport", "月收支走势分析", "ShowBalanceAnalyse", 0, ""},
      {I, "N_TypeColIncome", "N_BalanceReport", "分类汇总(收入)", "ShowBalanceTypeStat", 1, ""},
      {I, "N_TypeColPayout", "N_BalanceReport", "分类汇总(支出)", "ShowBalanceTypeStat", 2, ""},
      {S, "", "MM_Report", "", "", 0, ""},
      {I, "M_SaleAnalyse", "MM_Report", "财务分析", "TFm_ReportFinAnalyse", 0, ""},

      {M, "MM_Base", "", "基本资料(&B)", "", 0, ""},
      {I, "N_Company", "MM_Base", "公司信息", "ShowCompanyInfo", 0, ""},
      {I, "N_Dept", "MM_Base", "部门管理", "ShowDept", 0, ""},
      {I, "N_User", "MM_Base", "员工管理", "ShowUsers", 0, ""},
      {I, "N_Role", "MM_Base", "角色管理", "ShowRoles", 0, ""},
      {S, "", "MM_Base", "", "", 0, ""},
      {I, "N_Provider", "MM_Base", "供应商资料", "ShowCustomerInfo", 1, ""},
      {I, "N_Customer", "MM_Base", "客户资料", "ShowCustomerInfo", 2, ""},
      {I, "N_RelationComp", "MM_Base", "往来单位资料", "ShowCustomerInfo", 3, ""},
      {I, "N_Member", "MM_Base", "会员管理", "TFm_MemberManage", 0, ""},
      {S, "", "MM_Base", "", "", 0, ""},
      {I, "N_GoodsUnit", "MM_Base", "商品单位维护", "ShowGoodsUnit", 0, ""},
      {I, "N_Storage", "MM_Base", "库房管理", "ShowStorage", 0, ""},
      {I, "N_Brand", "MM_Base", "品牌管理", "ShowBrandList", 0, ""},
      {I, "N_Goods", "MM_Base", "商品管理", "TFm_GoodsManage", 0, ""},
      {I, "N_CustomField", "MM_Base", "自定义字段维护", "ShowCustomField", 0, ""},
      {I, "N_GoodFieldCustom", "MM_Base", "商品字段名称维护", "ShowGoodFieldCustom", 0, ""},
      {S, "", "MM_Base", "", "", 0, ""},
      {I, "N17", "MM_Base", "入库类别名称维护", "ShowStockTypeEdit", 0, ""},
      {I, "N21", "MM_Base", "出库类别名称维护", "ShowShipmentTypeEdit", 0, ""},

      {M, "MM_Function", "", "系统功能(&G)", "", 0, ""},
      {I, "M_DBBackup", "MM_Function", "数据库备份(&B)", "ShowBackup", 0, ""},
      {I, "M_DBRestore", "MM_Function", "数据库恢复(&R)", "ShowRestore", 0, ""},
      {I, "N_DBZip", "MM_Function", "数据库压缩(&Z)", "", 0, ""},
      {I, "N_DBUpSet", "MM_Function", "数据库自动上传备份设置", "ShowDBUpSet", 0, ""},
      {I, "N_DataInit", "MM_Function", "数据初始化", "ShowDataInit", 0, ""},
      {S, "", "MM_Function", "", "", 0, ""},
      {I, "M_Calc", "MM_Function", "计算器", "", 0, ""},
      {I, "M_NotePad", "MM_Function", "记事本", "", 0, ""},
      {S, "", "MM_Function", "", "", 0, ""},
      {I, "M_Option", "MM_Function", "选项(&O)", "ShowOption", 0, ""},
      {I, "N_Skin", "MM_Function", "使用皮肤", "", 0, ""},
      {I, "NExecSQL", "MM_Function", "执行SQL", "TFm_ExecSQL", 0, ""},

      {M, "MM_Window", "", "窗口(&W)", "", 0, ""},
      {I, "N5", "MM_Window", "层叠", "", 0, ""},
      {I, "N19", "MM_Window", "水平", "", 0, ""},
      {I, "N20", "MM_Window", "垂直", "", 0, ""},

      {M, "MM_Help", "", "帮助(&H)", "", 0, ""},
      {I, "M_Help2", "MM_Help", "帮助", "", 0, "F1"},
      {I, "N14", "MM_Help", "在线升级", "ShowOnlineUpdate", 0, ""},
      {S, "", "MM_Help", "", "", 0, ""},
      {I, "M_About", "MM_Help", "关于(&A)", "ShowAbout", 0, ""},
  };
  return entries;
}

// Linear scan returning the first match. Separators are skipped, so an empty name never matches.
// This is what ends the parent walk in CommandAllowed: a menu-bar menu's parent is empty, and
// FindMenuEntry("") returns nullptr.
const MenuEntry* FindMenuEntry(const QString& name) {
  for (const MenuEntry& entry : MainMenuEntries())
    if (entry.kind != MenuEntryKind::Separator && name == QLatin1String(entry.name)) return &entry;
  return nullptr;
}

// A row of four empty strings is a separator between groups. Each command names a menu item, so a
// button runs the same action as that item.
const std::vector<ToolButtonEntry>& MainToolButtons() {
  static const std::vector<ToolButtonEntry> buttons = {
      {"TB_Stock", "入库登记", "采购进货", "N_Stock"},
      {"TB_Sale", "出库登记", "商品销售", "N_Shipment"},
      {"TB_StockCol", "库存汇总", "库存查询", "N_StockQuery"},
      {"TB_StockDetail", "库存明细", "", "N_GoodsStockDetail"},
      {"", "", "", ""},
      {"TB_Income", "应收管理", "", "N_Income"},
      {"TB_Payout", "应付管理", "", "N_Payout"},
      {"TB_Balance", "收支管理", "", "N_Balance"},
      {"", "", "", ""},
      {"TB_ProduceFormula", "生产配方", "", "N_ProduceFormula"},
      {"", "", "", ""},
      {"TB_Provider", "供应商资料", "供应商资料", "N_Provider"},
      {"TB_Customer", "客户资料", "客户信息", "N_Customer"},
      {"TB_Goods", "商品管理", "商品管理", "N_Goods"},
      {"", "", "", ""},
      {"TB_Update", "在线升级", "", "N14"},
      {"TB_Exit", "退出系统", "退出系统", "M_Exit"},
  };
  return buttons;
}

// The same twelve names as MainToolButtons, in the same order, leaving out its separators and
// TB_Exit.
const QStringList& ToolBarConfigButtons() {
  static const QStringList names = {"TB_Stock",  "TB_Sale",    "TB_StockCol",       "TB_StockDetail",
                                    "TB_Income", "TB_Payout",  "TB_Balance",        "TB_ProduceFormula",
                                    "TB_Provider", "TB_Customer", "TB_Goods",       "TB_Update"};
  return names;
}

// Each item's command is a menu item name and doubles as its key, which is what Nav targets in
// MainRightRules name. Three groups start open; GroupBase starts closed.
const std::vector<NavGroupEntry>& MainNavGroups() {
  static const std::vector<NavGroupEntry> groups = {
      {"GroupDepot", "仓库管理", true,
       {{"入库登记", "N_Stock"},
        {"出库登记", "N_Shipment"},
        {"库存盘点", "N_StockCheck"},
        {"仓库调拨", "M_SotckMove"},
        {"库存汇总", "N_StockQuery"},
        {"库存明细", "N_GoodsStockDetail"},
        {"库存预警", "N_StockForeWarn"}}},
      {"GroupFinance", "财务中心", true,
       {{"帐户管理", "N_Account"}, {"应收管理", "N_Income"}, {"应付管理", "N_Payout"}, {"收支管理 ", "N_Balance"}}},
      {"GroupReport", "统计报表", true,
       {{"采购汇总表", "N25"},
        {"采购明细表", "N23"},
        {"供应商排行榜", "M_SaleTop"},
        {"销售日报", "M_DayReport"},
        {"销售月报", "N_MonthReport"},
        {"销售汇总表", "N_SaleCol"},
        {"销售明细表", "N_SaleDetail"},
        {"商品销售排行榜", "N_GoodsSaleTop"}}},
      {"GroupBase", "基本资料", false,
       {{"公司信息", "N_Company"},
        {"部门信息", "N_Dept"},
        {"员工信息", "N_User"},
        {"供应商资料", "N_Provider"},
        {"客户资料", "N_Customer"},
        {"往来单位资料", "N_RelationComp"},
        {"商品单位维护", "N_GoodsUnit"},
        {"库房管理", "N_Storage"},
        {"商品管理", "N_Goods"}}},
  };
  return groups;
}

namespace {

// Short aliases for target kinds and effects, used only by the rules table below.
constexpr EntryKind Menu = EntryKind::Menu;
constexpr EntryKind Tool = EntryKind::Tool;
constexpr EntryKind Nav = EntryKind::Nav;
constexpr RightEffect En = RightEffect::Enabled;
constexpr RightEffect Vis = RightEffect::Visible;

// R makes a rule that passes when any listed right is held. UserOne makes one with no rights that
// passes only through its userOne flag. An R with an empty list would never pass, since any_of
// over nothing is false.
RightRule R(std::vector<int> anyOf, std::vector<RightTarget> targets) { return {std::move(anyOf), false, std::move(targets)}; }
RightRule UserOne(std::vector<RightTarget> targets) { return {{}, true, std::move(targets)}; }

}  // namespace

// Each rule lists the rights that satisfy it and the entries it governs, and each target says
// whether the rule drives its enabled or its visible state. A report item accepts either the group
// right or its own, e.g. N25 passes for a user holding 131 without 13. An entry can also be
// governed through a menu above it: N_TypeColIncome has no rule, but its menu N_BalanceReport
// needs right 17. Only Menu targets are consulted by CommandAllowed.
const std::vector<RightRule>& MainRightRules() {
  static const std::vector<RightRule> rules = {
      R({1}, {{Menu, "N_Stock", En}, {Menu, "N_StockInit", En}, {Tool, "TB_Stock", Vis}, {Nav, "N_Stock", Vis}}),
      R({2}, {{Menu, "N_Shipment", En}, {Tool, "TB_Sale", Vis}, {Nav, "N_Shipment", Vis}}),
      R({3}, {{Menu, "N_StockCheck", En}, {Nav, "N_StockCheck", Vis}}),
      R({4}, {{Menu, "M_SotckMove", En}, {Nav, "M_SotckMove", Vis}}),
      R({6}, {{Menu, "N_StockQuery", En}, {Tool, "TB_StockCol", Vis}, {Nav, "N_StockQuery", Vis}}),
      R({7}, {{Menu, "N_GoodsStockDetail", En}, {Tool, "TB_StockDetail", Vis}, {Nav, "N_GoodsStockDetail", Vis}}),
      R({8}, {{Menu, "N_StockForeWarn", Vis}, {Nav, "N_StockForeWarn", Vis}}),
      R({13, 131}, {{Menu, "N25", En}, {Nav, "N25", Vis}}),
      R({13, 132}, {{Menu, "N23", En}, {Nav, "N23", Vis}}),
      R({13, 133}, {{Menu, "M_SaleTop", En}, {Nav, "M_SaleTop", Vis}}),
      R({13, 134}, {{Menu, "N41", En}}),
      R({14, 141}, {{Menu, "M_DayReport", En}, {Nav, "M_DayReport", Vis}}),
      R({14, 142}, {{Menu, "N_MonthReport", En}, {Nav, "N_MonthReport", Vis}}),
      R({14, 143}, {{Menu, "N_SaleCol", En}, {Nav, "N_SaleCol", Vis}}),
      R({14, 144}, {{Menu, "N_SaleDetail", En}, {Nav, "N_SaleDetail", Vis}}),
      R({14, 145}, {{Menu, "N_GoodsSaleTop", En}, {Nav, "N_GoodsSaleTop", Vis}}),
      R({14, 146}, {{Menu, "N_UnSalableGoods", En}}),
      R({14, 147}, {{Menu, "N_CustomerTop", En}}),
      R({14}, {{Menu, "N44", En}, {Menu, "N4", En}}),
      R({15}, {{Menu, "N_Produce", En}}),
      R({16}, {{Menu, "M_SaleAnalyse", En}}),
      R({32}, {{Menu, "N_ClaimingReport", En}}),
      R({33}, {{Menu, "N_ColligateReport", En}}),
      R({18}, {{Menu, "N_Company", En}, {Nav, "N_Company", Vis}}),
      R({19}, {{Menu, "N_Dept", En}, {Nav, "N_Dept", Vis}}),
      R({20}, {{Menu, "N_User", En}, {Nav, "N_User", Vis}}),
      R({21}, {{Menu, "N_Role", En}}),
      R({22}, {{Menu, "N_Provider", En}, {Tool, "TB_Provider", Vis}, {Nav, "N_Provider", Vis}}),
      R({23}, {{Menu, "N_Customer", En}, {Tool, "TB_Customer", Vis}, {Nav, "N_Customer", Vis}}),
      R({24}, {{Menu, "N_RelationComp", En}, {Nav, "N_RelationComp", Vis}}),
      R({25}, {{Menu, "N_Member", En}}),
      R({26}, {{Menu, "N_GoodsUnit", En}, {Nav, "N_GoodsUnit", Vis}}),
      R({27}, {{Menu, "N_Storage", En}, {Nav, "N_Storage", Vis}}),
      R({28, 40}, {{Menu, "N_Goods", En}, {Tool, "TB_Goods", Vis}, {Nav, "N_Goods", Vis}}),
      R({28}, {{Menu, "N_Brand", En}, {Menu, "N_CustomField", En}, {Menu, "N_GoodFieldCustom", En}}),
      UserOne({{Menu, "N17", En}, {Menu, "N21", En}}),
      R({29}, {{Menu, "M_DBBackup", En}, {Menu, "N_DBUpSet", En}}),
      R({30}, {{Menu, "M_DBRestore", En}}),
      R({9}, {{Menu, "N_Account", En}, {Nav, "N_Account", Vis}}),
      R({10}, {{Menu, "N_Income", En}, {Tool, "TB_Income", En}, {Nav, "N_Income", Vis}}),
      R({11}, {{Menu, "N_Payout", En}, {Tool, "TB_Payout", En}, {Nav, "N_Payout", Vis}}),
      R({12}, {{Menu, "N_Balance", En}, {Tool, "TB_Balance", En}, {Nav, "N_Balance", Vis}}),
      R({17}, {{Menu, "N_BalanceReport", En}}),
      R({34}, {{Menu, "N_ProduceFormula", En}, {Tool, "TB_ProduceFormula", En}}),
      UserOne({{Menu, "N_DataInit", En}}),
  };
  return rules;
}

// A userOne rule is decided by isUserOne alone and never calls hasRight. Otherwise hasRight is
// called on each listed right in order until one is held.
bool RulePasses(const RightRule& rule, const RightTest& hasRight, bool isUserOne) {
  if (rule.userOne) return isUserOne;
  return std::any_of(rule.anyOf.begin(), rule.anyOf.end(), [&](int right) { return hasRight(right); });
}

// Sub-menus here, such as N_RptStock, block every item beneath them while signed out, because
// CommandAllowed checks each link of the chain: N25's chain (N25, N_RptStock, MM_Report) meets
// N_RptStock.
const QStringList& LoggedOutDisabledMenus() {
  static const QStringList names = {
      // the design's list
      "N_Stock", "N_StockInit", "N_Shipment", "N_StockCheck", "M_SotckMove", "N_StockQuery", "N_GoodsStockDetail",
      "N_RptStock", "N_RptSale", "N_Produce", "M_SaleAnalyse", "N_Company", "N_Dept", "N_User", "N_Role",
      "N_Provider", "N_Customer", "N_RelationComp", "N_GoodsUnit", "N_Storage", "N_Goods", "N_Brand", "M_DBBackup",
      "M_DBRestore", "N_Logout", "M_EditPass", "N_DataInit", "N_ClaimingReport", "N_ColligateReport",
      "N_ProduceFormula", "N_Account", "N_Income", "N_Payout", "N_Balance", "N_Member", "N_BalanceReport", "N_DBZip",
      "N_CustomField", "N_GoodFieldCustom", "N17", "N21",
      // the mailed-backup settings show and change where the database is mailed
      "N_DBUpSet",
      // the SQL console
      "NExecSQL"};
  return names;
}

// A button whose command is on the menu list, such as TB_Stock running N_Stock, is still refused
// signed out by CommandAllowed even though it is not listed here.
const QStringList& LoggedOutDisabledTools() {
  static const QStringList names = {"TB_Income", "TB_Payout", "TB_Balance"};
  return names;
}

// NExecSQL is both hidden and disabled while signed out. N_StockForeWarn is hidden but not
// disabled; since the right-8 rule governs it, CommandAllowed still refuses it signed out.
const QStringList& LoggedOutHiddenMenus() {
  static const QStringList names = {"N_StockForeWarn", "NExecSQL"};
  return names;
}

// None of these has a rule of its own except N_DBUpSet, which the right-29 rule governs, so the
// table applied afterwards can still disable it.
const QStringList& SignInEnabledMenus() {
  static const QStringList names = {"N_Logout", "M_EditPass", "N_DBZip", "N_RptStock", "N_RptSale", "N_DBUpSet"};
  return names;
}

// Refuses an unknown command, whose chain is empty. Signed out, any link on the disabled list or
// governed by any rule refuses, whatever the rights. Signed in, every rule with a Menu target
// naming a link must pass. NExecSQL needs SqlConsoleAllowed on top of all that.
bool CommandAllowed(const QString& command, bool loggedIn, int userType, const RightTest& hasRight,
                    bool isUserOne) {
  // The command and the menus it sits in.
  QStringList chain;
  // For N_TypeColIncome the chain is N_TypeColIncome, N_BalanceReport, MM_Report. The walk ends
  // when MM_Report's empty parent finds no entry, and a parent naming no entry ends it the same
  // way.
  for (const MenuEntry* entry = FindMenuEntry(command); entry; entry = FindMenuEntry(QLatin1String(entry->parent)))
    chain << QLatin1String(entry->name);
  if (chain.isEmpty()) return false;

  for (const QString& name : chain) {
    if (!loggedIn && LoggedOutDisabledMenus().contains(name)) return false;
    for (const RightRule& rule : MainRightRules()) {
      const bool governs = std::any_of(rule.targets.begin(), rule.targets.end(), [&](const RightTarget& t) {
        return t.kind == EntryKind::Menu && name == QLatin1String(t.name);
      });
      if (!governs) continue;
      // Testing loggedIn here refuses a governed entry signed out even when the disabled list
      // omits it. For N_TypeColIncome signed in, this is where the right-17 rule decides.
      if (!loggedIn || !RulePasses(rule, hasRight, isUserOne)) return false;
    }
  }
  if (command == QStringLiteral("NExecSQL")) return SqlConsoleAllowed(loggedIn, userType);
  return true;
}

// All three must hold: signed in, userType exactly 0, and the AllowSQLConsole flag on. Any other
// userType refuses.
bool SqlConsoleAllowed(bool loggedIn, int userType) {
  return loggedIn && userType == 0 && IniFlagOn(IniKeys::AllowSQLConsole);
}
