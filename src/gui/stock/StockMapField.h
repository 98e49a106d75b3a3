#pragma once
// The initial-stock import "库存导入" and the formula import "导入配方": the column-mapping dialog
// with the duplicate criteria of goods, over the importers of core/bills/StockImports.h.

#include <QString>

#include "core/bills/StockImports.h"
#include "gui/controls/MapFieldDialog.h"

// The mapping dialog of an importer that names goods: shows "商品判重条件" and hands the ticks to
// the importer when "导入" is pressed.
class TGoodsMapFieldDialog : public TMapFieldDialog {
  Q_OBJECT
 public:
  TGoodsMapFieldDialog(TGoodsRowImporter* importer, const QString& title, QWidget* parent);

 protected:
  void BeforeImport() override;

 private:
  TGoodsRowImporter* goods_;  // owned by the dialog
};

class TFm_StockMapField : public TGoodsMapFieldDialog {
  Q_OBJECT
 public:
  explicit TFm_StockMapField(QWidget* parent = nullptr);
};

class TFm_ImportFormula : public TGoodsMapFieldDialog {
  Q_OBJECT
 public:
  explicit TFm_ImportFormula(qint64 formulaId, QWidget* parent = nullptr);
};

// Reads the workbook, shows the mapping and imports initial-stock records (right 1).
void ShowStockMapField(const QString& fileName);
// The same for lines of the formula (right 34); a formula that is not stored is refused with
// "请先选择配方!" before the workbook is read.
void ImportFormula(const QString& fileName, int formulaId);
