// Upgrade steps for the bill tables and the production-formula tables: batch numbers, delivery
// data, signature names, cancel flags and print switches of bills, the repairs of partner and
// department names on stock-out bills, and the formula tables.

#include "core/base/BillKinds.h"
#include "core/shell/UpgradeSteps.h"

namespace {

const TableDef ProduceFormulaTable{"ProduceFormula",
                                   {{"FormulaID", ColType::AutoKey},
                                    {"GoodsID", ColType::Integer},
                                    {"Amount", ColType::Real},
                                    {"FormulaName", ColType::Text},
                                    {"UserID", ColType::Integer},
                                    {"AddDate", ColType::Date},
                                    {"Remark", ColType::Text}},
                                   {{"IX_ProduceFormula_GoodsID", "GoodsID"}}};

const TableDef ProduceFormulaDetailTable{"ProduceFormulaDetail",
                                         {{"DetailID", ColType::AutoKey},
                                          {"GoodsID", ColType::Integer},
                                          {"FormulaID", ColType::Integer},
                                          {"Amount", ColType::Real},
                                          {"Percentage", ColType::Real},
                                          {"Remark", ColType::Text}},
                                         {{"IX_ProduceFormulaDetail_FormulaID", "FormulaID"},
                                          {"IX_ProduceFormulaDetail_GoodsID", "GoodsID"}}};

}  // namespace

void Step08BatchNumbers(UpgradeContext& ctx) {
  // Probed on the stock-in lines only: a database that has their batch number has all of them.
  if (ctx.ColumnExists(QStringLiteral("StockDetail"), QStringLiteral("BatchNo"))) return;
  ctx.AddColumnIfMissing(QStringLiteral("StockDetail"), {"BatchNo", ColType::Text});
  ctx.AddMissingColumns(QStringLiteral("ShipmentDetail"), {{"OutType", ColType::Integer}, {"BatchNo", ColType::Text}});
  ctx.AddColumnIfMissing(QStringLiteral("StockInit"), {"BatchNo", ColType::Text});
  ctx.AddColumnIfMissing(QStringLiteral("GoodsStockDetail"), {"BatchNo", ColType::Text});
}

void Step14DeliveryAddress(UpgradeContext& ctx) {
  const QString bills = QStringLiteral("ShipmentBill");
  if (ctx.ColumnExists(bills, QStringLiteral("DeliverAddress"))) return;
  ctx.AddMissingColumns(bills, {{"DeliverAddress", ColType::Text}, {"OriginalPrice", ColType::Real}});
}

void Step15SignatureNames(UpgradeContext& ctx) {
  const QString stockBills = QStringLiteral("StockBill");
  if (!ctx.ColumnExists(stockBills, QStringLiteral("Director")))
    ctx.AddMissingColumns(stockBills, {{"Director", ColType::Text},
                                       {"FinanceStaff", ColType::Text},
                                       {"BookKeeper", ColType::Text},
                                       {"StoreKeeper", ColType::Text}});
  const QString shipmentBills = QStringLiteral("ShipmentBill");
  if (!ctx.ColumnExists(shipmentBills, QStringLiteral("Director")))
    ctx.AddMissingColumns(shipmentBills, {{"Director", ColType::Text},
                                          {"FinanceStaff", ColType::Text},
                                          {"BookKeeper", ColType::Text},
                                          {"StoreKeeper", ColType::Text},
                                          {"Receiver", ColType::Text}});
}

void Step16DeliveryData(UpgradeContext& ctx) {
  const QString lines = QStringLiteral("ShipmentDetail");
  if (ctx.ColumnExists(lines, QStringLiteral("DeliverPrice"))) return;
  ctx.AddMissingColumns(lines, {{"DeliverPrice", ColType::Real},
                                {"DeliverDate", ColType::Date},
                                {"OtherCharge", ColType::Real},
                                {"Title", ColType::Text}});
}

void Step22CancelFlags(UpgradeContext& ctx) {
  if (!ctx.AddColumnIfMissing(QStringLiteral("StockBill"), {"IsCancelImport", ColType::Integer})) return;
  ctx.Exec(QStringLiteral("UPDATE StockBill SET IsCancelImport = 0"));
  // Existing flags are kept.
  if (ctx.AddColumnIfMissing(QStringLiteral("ShipmentBill"), {"IsCancelUpdate", ColType::Integer}))
    ctx.Exec(QStringLiteral("UPDATE ShipmentBill SET IsCancelUpdate = 0"));
}

void Step24PartnerNames(UpgradeContext& ctx) {
  ctx.RunOnce(QStringLiteral("2009091902"), QStringLiteral("更新客户名称"), [&ctx] {
    // A requisition names a department whose key may equal a partner's: its name stays.
    ctx.Exec(QStringLiteral(
                 "UPDATE ShipmentBill SET CustomerName = (SELECT C.CustomerName FROM CustomerInfo C "
                 "WHERE C.CustomerID = ShipmentBill.CustomerID) "
                 "WHERE COALESCE(ShipmentTypeID, 0) <> ? AND COALESCE((SELECT C.CustomerName FROM CustomerInfo C "
                 "WHERE C.CustomerID = ShipmentBill.CustomerID), '') <> ''"),
             {shkRequisition});
    // The widening of the transfer line key needs no statement in SQLite.
  });
}

void Step30ProduceFormulas(UpgradeContext& ctx) {
  ctx.CreateTableIfMissing(ProduceFormulaTable);
  ctx.CreateTableIfMissing(ProduceFormulaDetailTable);
  EnsureRights(ctx, {34});
}

void Step31PrintSwitches(UpgradeContext& ctx) {
  const QString formulaLines = QStringLiteral("ProduceFormulaDetail");
  if (ctx.ColumnExists(formulaLines, QStringLiteral("IsPrint"))) return;
  ctx.AddColumnIfMissing(formulaLines, {"IsPrint", ColType::Integer});
  ctx.AddColumnIfMissing(QStringLiteral("StockDetail"), {"IsPrint", ColType::Integer});
  ctx.AddColumnIfMissing(QStringLiteral("ShipmentDetail"), {"IsPrint", ColType::Integer});
  ctx.Exec(QStringLiteral("UPDATE ProduceFormulaDetail SET IsPrint = 1"));
}

void Step32DeptNames(UpgradeContext& ctx) {
  ctx.RunOnce(QStringLiteral("2010060601"), QStringLiteral("更新部门名称"), [&ctx] {
    // A requisition whose name is the partner name of its key got it from the partner-name
    // repair: it gets its department's name back. Names compare exactly, an empty name equal to
    // a missing one.
    ctx.Exec(QStringLiteral(
                 "UPDATE ShipmentBill SET CustomerName = COALESCE((SELECT D.DeptName FROM DeptInfo D "
                 "WHERE D.DeptID = ShipmentBill.CustomerID), '') "
                 "WHERE ShipmentTypeID = ? AND CustomerID IS NOT NULL "
                 "AND COALESCE(CustomerName, '') = COALESCE((SELECT C.CustomerName FROM CustomerInfo C "
                 "WHERE C.CustomerID = ShipmentBill.CustomerID), '') COLLATE BINARY"),
             {shkRequisition});
  });
}
