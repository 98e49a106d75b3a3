// Upgrade steps for the settings tables, the rights catalogue, the print log, the tool buttons
// and the report-template tables.

#include <QSqlQuery>
#include <QSet>

#include "core/base/Common.h"
#include "core/shell/UpgradeSteps.h"

namespace {

// One SysRight row that an upgrade step may insert.
struct AddedRight {
  int id;
  const char* name;
  int orderNo;  // sorts the right next to the right it belongs with
};

// Rights the upgrade adds to the rows that come with the template.
const AddedRight AddedRights[] = {
    {32, "领用报表", 15},        {33, "综合报表", 15},      {34, "生产配方管理", 7},
    {40, "商品查看", 28},        {131, "采购汇总报表", 13}, {132, "采购明细报表", 13},
    {133, "供应商排行报表", 13}, {134, "采购分类汇总报表", 13}, {141, "销售日报", 14},
    {142, "销售月报", 14},       {143, "销售汇总", 14},     {144, "销售明细", 14},
    {145, "商品销售排行榜", 14}, {146, "滞销商品排行", 14}, {147, "客户排行", 14},
};

// A linear search over AddedRights. An id that is not listed throws DbError, so any id passed to
// EnsureRights must appear there. It is only looked up when SysRight lacks it.
const AddedRight& FindAddedRight(int id) {
  for (const AddedRight& right : AddedRights)
    if (right.id == id) return right;
  throw DbError(QStringLiteral("Unknown right %1").arg(id));
}

// Holds the decimal places for amounts, prices and money. Step02DecimalSettings reads only the
// first row by rowid.
const TableDef DecimaLengthSetTable{"DecimaLengthSet",
                                    {{"SetID", ColType::AutoKey},
                                     {"AmountLength", ColType::Integer},
                                     {"PriceLength", ColType::Integer},
                                     {"MoneyLength", ColType::Integer}},
                                    {}};

// Step12ReportTables seeds one row when it creates this table.
const TableDef ReportTypeTable{"ReportType",
                               {{"RecordID", ColType::AutoKey},
                                {"ReportTypeID", ColType::Integer},
                                {"ParentReportTypeID", ColType::Integer},
                                {"ReportTypeName", ColType::Text},
                                {"ReportContent", ColType::Blob},
                                {"DefaultReport", ColType::Integer},
                                {"TwoTypeID", ColType::Integer},
                                {"OrderNo", ColType::Integer},
                                {"Remark", ColType::Text}},
                               {{"IX_ReportType_ReportTypeID_TwoTypeID", "ReportTypeID, TwoTypeID"}}};

// PrintRowCount is not part of this definition. Step12ReportTables adds it afterwards, to new and
// old tables alike.
const TableDef ReportListTable{"ReportList",
                               {{"ReportID", ColType::AutoKey},
                                {"ReportTypeID", ColType::Integer},
                                {"TwoTypeID", ColType::Integer},
                                {"ReportName", ColType::Text},
                                {"ReportFilePath", ColType::Text},
                                {"AddDate", ColType::Date},
                                {"ReportContent", ColType::Blob},
                                {"IsDefault", ColType::Integer},
                                {"OrderNo", ColType::Integer},
                                {"Remark", ColType::Text}},
                               {{"IX_ReportList_ReportTypeID_TwoTypeID", "ReportTypeID, TwoTypeID"}}};

// Created when missing by Step33SysParam, with no seed rows. It is indexed on ParamName.
const TableDef SysParamTable{"SysParam",
                             {{"InitID", ColType::AutoKey},
                              {"ParamName", ColType::Text},
                              {"ParamValue", ColType::Text},
                              {"Flag", ColType::Integer},
                              {"Remark", ColType::Text}},
                             {{"IX_SysParam_ParamName", "ParamName"}}};

// Created by Step36PrintLog in the same pass that adds the PrintNum columns.
const TableDef PrintHistoryTable{"PrintHistory",
                                 {{"PrintID", ColType::AutoKey},
                                  {"PrintContentCode", ColType::Text},
                                  {"PrintContentName", ColType::Text},
                                  {"PrintDate", ColType::Date},
                                  {"PriKeyID", ColType::Integer},
                                  {"ReportType", ColType::Integer},
                                  {"ReportTwoType", ColType::Integer},
                                  {"PrintUserNum", ColType::Integer},
                                  {"Remark", ColType::Text}},
                                 {}};

// Created when missing by Step40DBUpSet, with no seed row.
const TableDef DBUpSetTable{"DBUpSet",
                            {{"SetID", ColType::AutoKey},
                             {"SenderName", ColType::Text},
                             {"MailServer", ColType::Text},
                             {"MailUser", ColType::Text},
                             {"MailPass", ColType::Text},
                             {"MailAddress", ColType::Text},
                             {"ReceiveMailAddress", ColType::Text},
                             {"UpTimeType", ColType::Integer},
                             {"BackField1", ColType::Text},
                             {"BackField2", ColType::Text},
                             {"Flag1", ColType::Integer},
                             {"Flag2", ColType::Integer},
                             {"Remark", ColType::Text}},
                            {}};

// CfgID is an IntKey: Step42ToolBarConfig writes the ids itself from ToolButtonRows.
const TableDef ToolBarConfigTable{"ToolBarConfig",
                                  {{"CfgID", ColType::IntKey},
                                   {"ButtonName", ColType::Text},
                                   {"ButtonTitle", ColType::Text},
                                   {"Visible", ColType::Integer},
                                   {"OrderNo", ColType::Integer},
                                   {"UserNum", ColType::Integer},
                                   {"NewNo", ColType::Integer},
                                   {"Remark", ColType::Text}},
                                  {}};

// One default tool button. Its cfgId becomes the CfgID.
struct ToolButtonRow {
  int cfgId;
  const char* buttonName;
  const char* buttonTitle;
  int orderNo;
};

// Twelve buttons with ids 1 to 12 and order numbers 10 apart, so a button can later be placed
// between two of them.
const ToolButtonRow ToolButtonRows[] = {
    {1, "TB_Stock", "入库登记", 10},           {2, "TB_Sale", "出库登记", 20},
    {3, "TB_StockCol", "库存汇总", 30},        {4, "TB_StockDetail", "库存明细", 40},
    {5, "TB_Income", "应收管理", 50},          {6, "TB_Payout", "应付管理", 60},
    {7, "TB_Balance", "收支管理", 70},         {8, "TB_ProduceFormula", "生产配方", 80},
    {9, "TB_Provider", "供应商资料", 90},      {10, "TB_Customer", "客户资料", 100},
    {11, "TB_Goods", "商品管理", 110},         {12, "TB_Update", "在线升级", 120},
};

// Stores 2, 2, 2 and sets the globals to the same values, so the settings in memory match the row
// just written.
void InsertDefaultDecimals(UpgradeContext& ctx) {
  ctx.Exec(QStringLiteral(
      "INSERT INTO DecimaLengthSet (AmountLength, PriceLength, MoneyLength) VALUES (2, 2, 2)"));
  AmountLength = 2;
  PriceLength = 2;
  MoneyLength = 2;
}

}  // namespace

// All requested ids are checked in one SELECT: for example {32, 33} becomes `IN (32,33)`. Only the
// ids not found are inserted, so repeated calls add nothing twice.
void EnsureRights(UpgradeContext& ctx, std::initializer_list<int> rightIds) {
  QStringList idTexts;
  for (int id : rightIds) idTexts << QString::number(id);
  QSet<int> present;
  QSqlQuery query = ctx.Exec(QStringLiteral("SELECT RightID FROM SysRight WHERE RightID IN (%1)")
                                 .arg(idTexts.join(QLatin1Char(','))));
  while (query.next()) present.insert(query.value(0).toInt());
  // The read is finished before any INSERT runs on SysRight.
  query.finish();
  for (int id : rightIds) {
    if (present.contains(id)) continue;
    // Reached only for a missing id, so an unlisted id throws only when SysRight lacks it.
    const AddedRight& right = FindAddedRight(id);
    ctx.Exec(QStringLiteral("INSERT INTO SysRight (RightID, RightName, OrderNo) VALUES (?, ?, ?)"),
             {right.id, QString::fromUtf8(right.name), right.orderNo});
  }
}

// Three cases are handled: a new table gets the default row, an existing table with a row loads it
// into the globals, and an existing empty table also gets the default row.
void Step02DecimalSettings(UpgradeContext& ctx) {
  if (ctx.CreateTableIfMissing(DecimaLengthSetTable)) {
    InsertDefaultDecimals(ctx);
    return;
  }
  QSqlQuery query = ctx.Exec(QStringLiteral(
      "SELECT AmountLength, PriceLength, MoneyLength FROM DecimaLengthSet ORDER BY rowid LIMIT 1"));
  if (!query.next()) {
    // A table without its row would show every number without decimals: treat it as new.
    query.finish();
    InsertDefaultDecimals(ctx);
    return;
  }
  // The globals come from the first row by rowid. Any later rows are ignored.
  AmountLength = query.value(0).toInt();
  PriceLength = query.value(1).toInt();
  MoneyLength = query.value(2).toInt();
}

// The seed row of ReportType is written only by the call that creates the table.
void Step12ReportTables(UpgradeContext& ctx) {
  if (ctx.CreateTableIfMissing(ReportTypeTable))
    ctx.Exec(QStringLiteral("INSERT INTO ReportType (ReportTypeID, ParentReportTypeID, TwoTypeID, OrderNo, "
                            "ReportTypeName) VALUES (2, 2, 2, 8, ?)"),
             {QStringLiteral("销售提货出库报表")});
  // Each table by itself: a database that lost one of them gets it back instead of failing.
  ctx.CreateTableIfMissing(ReportListTable);
  // Checked on every connect, so an older ReportList also gets the column.
  ctx.AddColumnIfMissing(QStringLiteral("ReportList"), {"PrintRowCount", ColType::Integer});
}

// OrderNo starts as RightID only in the call that adds the column: right 15 gets order 15. The
// added rights then bring their own order numbers.
void Step28RightOrder(UpgradeContext& ctx) {
  if (ctx.AddColumnIfMissing(QStringLiteral("SysRight"), {"OrderNo", ColType::Integer}))
    ctx.Exec(QStringLiteral("UPDATE SysRight SET OrderNo = RightID"));
  // Probed one by one, so that a right lost on its own comes back and can be granted again.
  EnsureRights(ctx, {32, 33});
}

// Creates the parameter table only when it is missing.
void Step33SysParam(UpgradeContext& ctx) { ctx.CreateTableIfMissing(SysParamTable); }

// Restores right 40 whenever it is missing from SysRight.
void Step34Right40(UpgradeContext& ctx) { EnsureRights(ctx, {40}); }

// Probed on ShipmentBill.PrintNum alone: when that column exists, StockBill and the print log are
// not checked.
void Step36PrintLog(UpgradeContext& ctx) {
  if (ctx.ColumnExists(QStringLiteral("ShipmentBill"), QStringLiteral("PrintNum"))) return;
  ctx.AddColumnIfMissing(QStringLiteral("ShipmentBill"), {"PrintNum", ColType::Integer});
  ctx.AddColumnIfMissing(QStringLiteral("StockBill"), {"PrintNum", ColType::Integer});
  ctx.CreateTableIfMissing(PrintHistoryTable);
}

// Creates the table only when it is missing.
void Step40DBUpSet(UpgradeContext& ctx) { ctx.CreateTableIfMissing(DBUpSetTable); }

// The eleven report rights are checked together, and each missing one is inserted.
void Step41ReportRights(UpgradeContext& ctx) {
  EnsureRights(ctx, {131, 132, 133, 134, 141, 142, 143, 144, 145, 146, 147});
}

// The twelve buttons are written only by the call that creates the table. Visible is fixed at 1,
// while UserNum and NewNo stay empty. One prepared statement is rebound for each row.
void Step42ToolBarConfig(UpgradeContext& ctx) {
  if (!ctx.CreateTableIfMissing(ToolBarConfigTable)) return;
  QSqlQuery insert = ctx.Prepare(QStringLiteral(
      "INSERT INTO ToolBarConfig (CfgID, ButtonName, ButtonTitle, Visible, OrderNo) VALUES (?, ?, ?, 1, ?)"));
  for (const ToolButtonRow& row : ToolButtonRows) {
    insert.bindValue(0, row.cfgId);
    insert.bindValue(1, QString::fromUtf8(row.buttonName));
    insert.bindValue(2, QString::fromUtf8(row.buttonTitle));
    insert.bindValue(3, row.orderNo);
    ctx.Run(insert);
  }
}
