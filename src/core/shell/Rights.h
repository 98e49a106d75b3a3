#pragma once
// Right numbers (values of SysRight.RightID) that the program tests. They are fixed and stored in
// every database.

inline constexpr int RightStockBill = 1;         // 入库登记, 库存初始化
inline constexpr int RightShipmentBill = 2;      // 出库登记
inline constexpr int RightStockCheck = 3;        // 库存盘点
inline constexpr int RightGoodsMove = 4;         // 仓库调拨
inline constexpr int RightStockCol = 6;          // 库存汇总
inline constexpr int RightStockDetail = 7;       // 库存明细
inline constexpr int RightStockForeWarn = 8;     // 库存预警
inline constexpr int RightAccountManage = 9;     // 帐户管理
inline constexpr int RightReceivable = 10;       // 应收管理
inline constexpr int RightPayable = 11;          // 应付管理
inline constexpr int RightBalance = 12;          // 收支管理
inline constexpr int RightStockReport = 13;      // 采购报表
inline constexpr int RightSaleReport = 14;       // 销售报表
inline constexpr int RightProduceReport = 15;    // 生产报表
inline constexpr int RightFinanceAnalysis = 16;  // 财务分析
inline constexpr int RightFinanceReport = 17;    // 财务报表
inline constexpr int RightCompanyInfo = 18;      // 公司信息
inline constexpr int RightDeptManage = 19;       // 部门管理
inline constexpr int RightEmployeeManage = 20;   // 员工管理
inline constexpr int RightRoleManage = 21;       // 角色管理
inline constexpr int RightProvider = 22;         // 供应商资料
inline constexpr int RightCustomer = 23;         // 客户资料
inline constexpr int RightRelatedCompany = 24;   // 往来单位资料
inline constexpr int RightMemberManage = 25;     // 会员管理
inline constexpr int RightGoodsUnit = 26;        // 商品单位维护
inline constexpr int RightStorageManage = 27;    // 库房管理
inline constexpr int RightGoodsManage = 28;      // 商品管理
inline constexpr int RightBackup = 29;           // 数据库备份
inline constexpr int RightRestore = 30;          // 数据库恢复
inline constexpr int RightClaimingReport = 32;   // 领用报表
inline constexpr int RightSynthesisReport = 33;  // 综合报表
inline constexpr int RightProduceFormula = 34;   // 生产配方管理
inline constexpr int RightGoodsView = 40;        // 商品查看
inline constexpr int RightStockColReport = 131;      // 采购汇总报表
inline constexpr int RightStockDetailReport = 132;   // 采购明细报表
inline constexpr int RightProviderTopReport = 133;   // 供应商排行报表
inline constexpr int RightStockTypeStatReport = 134; // 采购分类汇总报表
inline constexpr int RightSaleDailyReport = 141;     // 销售日报
inline constexpr int RightSaleMonthReport = 142;     // 销售月报
inline constexpr int RightSaleColReport = 143;       // 销售汇总
inline constexpr int RightSaleDetailReport = 144;    // 销售明细
inline constexpr int RightSaleTopReport = 145;       // 商品销售排行榜
inline constexpr int RightUnSalableReport = 146;     // 滞销商品排行
inline constexpr int RightCustomerTopReport = 147;   // 客户排行

// Whether the signed-in user has the right (an administrator has every one); false while nobody is
// signed in or no set is open. The one test of a right: commands are enabled by it (the window
// kit's ListWindow::RequireRight, the main window's rules) and check it again when they run.
bool HasUserRight(int right);
