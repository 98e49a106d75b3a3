/*
 * Specializes TGoodsPickerBase for stock-out bills. The base is given "RecID" as its key column,
 * not GoodsID. The constructor defines the goods grid and the picked grid, then Assemble lays them
 * out with the picked fields. The overrides supply the SQL for a type or for search words, and
 * turn a listed row into a picked line priced by the sale price rule. They also run
 * TFm_ConfirmSaleSelGoods for a line and turn a picked line into the picked grid's values.
 */
#include "gui/bills/SaleSelGoods.h"

#include <QApplication>

#include "core/base/Common.h"
#include "core/bills/PriceRules.h"
#include "core/bills/SaleLineDraft.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridDataModel.h"
#include "core/shell/DataModule.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"

// Modal, parented to the active window. The picker lives on the stack and is destroyed when exec
// returns.
void ShowSaleSelGoods(TOpenBill& bill) {
  TFm_SaleSelGoods picker(bill, QApplication::activeWindow());
  picker.exec();
}

TFm_SaleSelGoods::TFm_SaleSelGoods(TOpenBill& bill, QWidget* parent)
    : TGoodsPickerBase(bill, QStringLiteral("Fm_SaleSelGoods"), QStringLiteral("RecID"), parent) {
  // The goods with stock.
  DataGrid* grid = GoodsGrid();
  AddGoodsColumns(grid);
  AddReportColumns(grid, {GoodsCol("Color", 40), GoodsCol("ProducingArea", 60)});
  grid->AddColumn(QStringLiteral("AvePrice"), QStringLiteral("平均进价"), 70, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat));
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在库房"), 70);
  grid->AddColumn(QStringLiteral("Amount"), QStringLiteral("库存数量"), 70, GridColumnKind::Number);
  AddReportColumns(grid, {GoodsCol("Brand", 60), GoodsCol("SalePrice", 70), GoodsCol("Manufacturer", 80),
                          GoodsCol("Remark", 80)});
  // These columns stay in the model without being shown.
  AddHiddenColumns(grid, {"IsValid", "GoodsUnitID", "GoodsID", "SalePrice1", "SalePrice2", "SalePrice3", "SalePrice4",
                             "SalePrice5", "AddDate", "GoodsTypeID", "ProviderID", "LowerStorage", "TopStorage"});

  // The picked lines.
  DataGrid* picked = PickedGrid();
  AddGoodsColumns(picked);
  // Amount and TotalPrice get a summed footer in the picked grid.
  picked->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  picked->AddColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  picked->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  picked->AddColumn(QStringLiteral("StorageName"), QStringLiteral("出货仓库"), 70);
  picked->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 100);
  AddHiddenColumns(picked, {"GoodsID", "StorageID", "StockPrice", "RetainAmount"});
  // These names must stay in the same order as the values PickedRecord returns; changing one list
  // means changing the other.
  Assemble({"GoodsName", "GoodCode", "Spec", "Model", "GoodsUnitName", "Amount", "UnitPrice", "TotalPrice",
            "StorageName", "Remark", "GoodsID", "StorageID", "StockPrice", "RetainAmount"},
           true);
}

SqlStatement TFm_SaleSelGoods::TypeStatement(int goodsTypeId) const { return SalePickerTypeStatement(goodsTypeId); }

SqlStatement TFm_SaleSelGoods::SearchStatement(const QStringList& words) const {
  return SalePickerSearchStatement(words);
}

// The sale price rule is read from the system parameters on every pick, with sprSalePrice as the
// fallback. The line is priced for the bill's current counterpart.
TPickedLine TFm_SaleSelGoods::NewLine(const GridDataModel& list, int row) const {
  TSalePickerRow listed;
  // Assigns only the TPickerGoodsRow base part of listed. The room, stock and average price fields
  // are filled from the same row after it.
  static_cast<TPickerGoodsRow&>(listed) = GoodsRowOf(list, row);
  listed.storageId = list.Value(row, QStringLiteral("StorageID")).toInt();
  listed.storageName = list.Value(row, QStringLiteral("StorageName")).toString();
  listed.amount = list.Value(row, QStringLiteral("Amount")).toDouble();
  listed.avePrice = list.Value(row, QStringLiteral("AvePrice")).toDouble();
  const int rule = DM_Main->GetSysParamInt(QString::fromLatin1(SalePriceTypeParam), sprSalePrice);
  return NewPickedLine(listed, rule, bill_.CounterpartID());
}

// The draft carries the counterpart's name and whether the line is being inserted. The dialog's
// callback copies the accepted line into confirmed. The picked line is replaced only when the
// dialog is accepted; on cancel it stays as it was and false is returned.
bool TFm_SaleSelGoods::ConfirmLine(TPickedLine& line, bool inserting) {
  const TSaleLineDraft draft = TSaleLineDraft::Load(line.line, inserting, line.hasSubUnit, bill_.CounterpartName());
  TBillLine confirmed;
  TFm_ConfirmSaleSelGoods dialog(draft, bill_.CounterpartID(), [&](const TBillLine& accepted) { confirmed = accepted; },
                                 this);
  if (dialog.exec() != QDialog::Accepted) return false;
  line.line = confirmed;
  return true;
}

QVariantList TFm_SaleSelGoods::PickedRecord(const TPickedLine& picked) const {
  const TBillLine& l = picked.line;
  // The name is cut to PickedNameLength characters. retainAmount comes from the picked line
  // itself, not from its bill line.
  return {l.goodsName.left(PickedNameLength), l.goodCode, l.spec, l.model, l.goodsUnitName, l.amount, l.unitPrice,
          l.TotalPrice(), l.storageName, l.remark, l.goodsId, l.storageId, l.stockPrice, picked.retainAmount};
}
