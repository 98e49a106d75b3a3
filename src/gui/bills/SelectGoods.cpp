/*
 * Specializes TGoodsPickerBase for stock-in bills, keyed by GoodsID. The constructor defines the
 * two grids and two extra buttons, which are enabled only when the master-data procedures they
 * call are registered. Assemble places those buttons with the grids. The overrides give the stock
 * picker's SQL and a line priced by the stock price rule through NewStockPickedLine. A line is
 * confirmed through TFm_ConfirmSelGoods, and its picked record has no room. AddNewGoods and
 * CopyNewGoods call the registered procedures, then list the goods again so the new goods appear.
 */
#include "gui/bills/SelectGoods.h"

#include <QApplication>
#include <QPushButton>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/bills/PriceRules.h"
#include "core/bills/StockLineDraft.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridDataModel.h"
#include "core/shell/DataModule.h"
#include "gui/bills/ConfirmSelGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/masterdata/MasterDataProcedures.h"

void ShowSelectGoods(TOpenBill& bill) {
  TFm_SelectGoods picker(bill, QApplication::activeWindow());
  picker.exec();
}

TFm_SelectGoods::TFm_SelectGoods(TOpenBill& bill, QWidget* parent)
    : TGoodsPickerBase(bill, QStringLiteral("Fm_SelectGoods"), QStringLiteral("GoodsID"), parent) {
  // The valid goods, without stock figures.
  DataGrid* grid = GoodsGrid();
  AddGoodsColumns(grid);
  AddReportColumns(grid, {GoodsCol("Color", 40), GoodsCol("ProducingArea", 60), GoodsCol("ProduceDate", 80),
                          GoodsCol("KeepQualityTerm", 50), GoodsCol("LowerStorage", 60), GoodsCol("StockPrice", 70),
                          GoodsCol("Brand", 60), GoodsCol("SalePrice", 70), GoodsCol("Manufacturer", 80),
                          GoodsCol("Remark", 80)});
  AddHiddenColumns(grid, {"IsValid", "GoodsUnitID", "GoodsID", "SalePrice1", "SalePrice2", "SalePrice3", "SalePrice4",
                             "SalePrice5", "AddDate", "GoodsTypeID", "ProviderID"});

  // The picked lines: no footer, no room.
  DataGrid* picked = PickedGrid();
  AddGoodsColumns(picked);
  picked->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number);
  picked->AddColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  picked->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number);
  AddHiddenColumns(picked, {"GoodsID"});

  // Goods made on the spot; the buttons stay disabled while their procedures are missing.
  addGoods_ = new QPushButton(QStringLiteral("添加新商品"), this);
  addGoods_->setObjectName(QStringLiteral("Btn_AddGoods"));
  addGoods_->setAutoDefault(false);
  // Each procedure is looked up once, here; one registered after the picker is built does not
  // enable its button.
  addGoods_->setEnabled(static_cast<bool>(ShowProcedureOf(QuickAddGoodsProcedure)));
  connect(addGoods_, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddNewGoods(); }); });
  copyGoods_ = new QPushButton(QStringLiteral("复制添加新商品"), this);
  copyGoods_->setObjectName(QStringLiteral("Btn_CopyGoods"));
  copyGoods_->setAutoDefault(false);
  copyGoods_->setEnabled(static_cast<bool>(ShowProcedureOf(QuickCopyGoodsProcedure)));
  connect(copyGoods_, &QPushButton::clicked, this, [this] { RunGuarded([this] { CopyNewGoods(); }); });

  // These names must stay in the same order as the values PickedRecord returns.
  Assemble({"GoodsName", "GoodCode", "Spec", "Model", "GoodsUnitName", "Amount", "Price", "TotalPrice", "GoodsID"},
           false, {addGoods_, copyGoods_});
}

SqlStatement TFm_SelectGoods::TypeStatement(int goodsTypeId) const { return StockPickerTypeStatement(goodsTypeId); }

SqlStatement TFm_SelectGoods::SearchStatement(const QStringList& words) const {
  return StockPickerSearchStatement(words);
}

// The stock price rule is read on every pick, with stprStockPrice as the fallback, and priced for
// the bill's counterpart.
TPickedLine TFm_SelectGoods::NewLine(const GridDataModel& list, int row) const {
  const int rule = DM_Main->GetSysParamInt(QString::fromLatin1(StockPriceTypeParam), stprStockPrice);
  return NewStockPickedLine(GoodsRowOf(list, row), rule, bill_.CounterpartID());
}

// The draft also carries the line's stock amount and the goods' keep-quality term.
bool TFm_SelectGoods::ConfirmLine(TPickedLine& line, bool /*inserting*/) {
  // The unit may be chosen again on a line opened a second time; it is handed back in the base unit.
  TStockLineDraft draft(line.line, line.hasSubUnit, {line.stockAmount, KeepQualityTermOf(line.line.goodsId)});
  TBillLine confirmed;
  // The accepted line is copied out by the callback and used only when the dialog ends Accepted.
  TFm_ConfirmSelGoods dialog(draft, [&](const TBillLine& accepted) { confirmed = accepted; }, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  line.line = confirmed;
  return true;
}

QVariantList TFm_SelectGoods::PickedRecord(const TPickedLine& picked) const {
  const TBillLine& l = picked.line;
  // The line's unitPrice fills the "Price" column.
  return {l.goodsName.left(PickedNameLength), l.goodCode, l.spec, l.model, l.goodsUnitName, l.amount, l.unitPrice,
          l.TotalPrice(), l.goodsId};
}

// Returns silently when the procedure is not registered, and with a message when the type tree is
// empty. Example: with no type chosen and the first tree row keyed 3, the tree selects 3,
// quickAdd(3) runs and type 3 is listed, so the new goods show without being picked.
void TFm_SelectGoods::AddNewGoods() {
  const auto quickAdd = ShowProcedureOf(QuickAddGoodsProcedure);
  if (!quickAdd) return;
  KeyTree* tree = TypeTree();
  if (tree->IsEmpty()) {
    ShowInfo(QStringLiteral("请先到商品管理处添加商品分类!"));
    return;
  }
  // Without a chosen type the first one is meant, as the tree's first row.
  if (tree->CurrentKey() <= 0) tree->Select(tree->KeyOf(tree->model()->index(0, 0)));
  const int typeId = tree->CurrentKey();
  quickAdd(typeId);
  ListType(typeId);
}

// Needs the procedure, a non-empty list and a current record. The copy is made from that record's
// GoodsID.
void TFm_SelectGoods::CopyNewGoods() {
  const auto quickCopy = ShowProcedureOf(QuickCopyGoodsProcedure);
  const int row = GoodsGrid()->CurrentRecord();
  if (!quickCopy || !GoodsList()->HasRecords() || row < 0) return;
  quickCopy(GoodsGrid()->Model()->Value(row, QStringLiteral("GoodsID")).toInt());
  ListAgain();
}

// A chosen type (key > 0) is listed again; otherwise the list's current query is run again.
void TFm_SelectGoods::ListAgain() {
  const int typeId = TypeTree()->CurrentKey();
  if (typeId > 0)
    ListType(typeId);
  else
    GoodsList()->Requery();
}
