/*
 * Builds the goods-import mapping dialogs. The base class hands ownership of the importer to
 * TMapFieldDialog but keeps a typed pointer, so that BeforeImport can pass the ticked goods
 * criteria to it. The two subclasses supply an initial-stock or a formula importer, each with a
 * right check. The free functions check the user's right, then run the dialog over the workbook.
 */
#include "gui/stock/StockMapField.h"

#include "core/base/MessageService.h"
#include "core/shell/Rights.h"

// The dialog owns the importer at once; the window keeps its typed address for the criteria.
TGoodsMapFieldDialog::TGoodsMapFieldDialog(TGoodsRowImporter* importer, const QString& title, QWidget* parent)
    : TMapFieldDialog(std::unique_ptr<TExcelImporter>(importer), ExcelMapFieldCaptions(title), parent), goods_(importer) {
  // The criteria ticks are shown as soon as the dialog is built.
  ShowGoodsCriteria();
}

// Runs just before importing, so the importer receives the ticks as they are at that moment.
void TGoodsMapFieldDialog::BeforeImport() { goods_->SetGoodsCriteria(GoodsCriteria()); }

TFm_StockMapField::TFm_StockMapField(QWidget* parent)
    : TGoodsMapFieldDialog(new TStockInitImporter([] { return HasUserRight(RightStockBill); }), QStringLiteral("库存导入"), parent) {
  setObjectName(QStringLiteral("Fm_StockMapField"));
}

TFm_ImportFormula::TFm_ImportFormula(qint64 formulaId, QWidget* parent)
    : TGoodsMapFieldDialog(new TFormulaImporter(formulaId, [] { return HasUserRight(RightProduceFormula); }),
                           QStringLiteral("导入配方"), parent) {
  setObjectName(QStringLiteral("Fm_ImportFormula"));
}

void ShowStockMapField(const QString& fileName) {
  // Without the right, the function returns without any message.
  if (!HasUserRight(RightStockBill)) return;
  TFm_StockMapField dialog;
  dialog.ReadAndRun(fileName);
}

void ImportFormula(const QString& fileName, int formulaId) {
  if (!HasUserRight(RightProduceFormula)) return;
  // The formula is checked before the dialog reads the workbook.
  if (!TFormulaImporter::FormulaExists(formulaId)) {
    ShowInfo(QStringLiteral("请先选择配方!"));
    return;
  }
  TFm_ImportFormula dialog(formulaId);
  dialog.ReadAndRun(fileName);
}
