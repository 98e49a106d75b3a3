#pragma once
// The material budget TFm_GoodsRequireBudget "物料需求预算": for a formula and a planned quantity of
// its product, each material's need, its stock over all rooms, what remains and whether it
// suffices. Reads only; nothing is computed before "计算(&C)".

#include <QDialog>

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QLabel;
class TStyleEdit;

// Shows the budget modally (the formula manager's "物料预算").
void ShowGoodsRequireBudget(int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode);

class TFm_GoodsRequireBudget : public QDialog {
  Q_OBJECT
 public:
  TFm_GoodsRequireBudget(int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode,
                         QWidget* parent = nullptr);

  TStyleEdit* QuantityEdit() const { return edtAmount_; }
  QLabel* GoodsLabel() const { return lblGoods_; }
  MemoryGridModel* Result() const { return result_; }
  DataGrid* Grid() const;

  // "计算(&C)": the result rebuilt from the database; a quantity that is not a number is refused.
  void CalcBudget();
  void ExportBudget();  // "导出(&P)"

 private:
  int formulaId_;
  QString goodsName_;
  QString goodsCode_;
  ListWindow* list_;
  MemoryGridModel* result_;
  TStyleEdit* edtAmount_;
  QLabel* lblGoods_;
};
