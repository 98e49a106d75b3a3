#pragma once
// The formula manager TFm_ProduceFormula "生产配方管理": the formulas above, the lines of the
// current one below; search by formula or product name, the header dialog "配方编辑", the line
// dialog "配方明细维护", the material budget, the import of lines and the two exports.

#include <QDialog>
#include <QWidget>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"

class DataGrid;
class ListWindow;
class QCheckBox;
class QPushButton;
class TKtEdit;
class TStyleEdit;

class TFm_ProduceFormula : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_ProduceFormula(QWidget* parent = nullptr);

  ListWindow* Formulas() const { return formulas_; }
  ListWindow* Lines() const { return lines_; }
  TKtEdit* KeyEdit() const { return edtKey_; }

  // The commands, for the buttons and for tests.
  void Search();            // "检索(&S)", Enter in the key box
  void AddFormula();        // "新增(&A) "
  void EditFormula();       // "修改(&E)", double click
  void DeleteFormula();     // "删除(&D)"
  void Budget();            // "物料预算"
  void ExportFormula();     // "导出单个配方"
  void ExportAll();         // "导出所有配方"
  void AddLine();           // "新增" of the lines
  void EditLine();          // "修改" of the lines
  void DeleteLine();        // "删除" of the lines
  void ImportLines();       // "导入(&I)"
  // Lists the lines of the current formula; none while no formula is current.
  void LoadLines();

 private:
  void FirstShown();
  void Export(int formulaId, const QString& title);

  ListWindow* formulas_;
  ListWindow* lines_;
  TKtEdit* edtKey_;
  int linesOf_ = 0;  // the formula whose lines are listed; 0: none
};

// The header dialog "配方编辑" over a formula row (new or stored); OK writes it in one statement.
class TFm_U_ProduceFormulaEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_U_ProduceFormulaEdit(const EditRecord& record, QWidget* parent = nullptr);

  const EditRecord& Record() const { return record_; }
  TKtEdit* NameEdit() const { return edtName_; }
  QPushButton* GoodsButton() const { return btnGoods_; }
  void SelectGoods();  // "…"
  // "确定(&O)": checks and writes; false (the dialog stays) when refused.
  bool Save();

 private:
  void ShowGoods(int goodsId);

  EditRecord record_;
  FieldBinder binder_;
  TKtEdit* edtName_;
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodsCode_;
  TKtEdit* edtGoodsSpec_;
  QPushButton* btnGoods_;
};

// The line dialog "配方明细维护" over a line row (new or stored); OK writes it in one statement.
class TFm_ProduceFormulaDetailEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_ProduceFormulaDetailEdit(const EditRecord& record, QWidget* parent = nullptr);

  const EditRecord& Record() const { return record_; }
  TStyleEdit* AmountEdit() const { return edtAmount_; }
  TStyleEdit* PercentEdit() const { return edtPercent_; }
  QCheckBox* PrintBox() const { return cbxPrint_; }
  QPushButton* GoodsButton() const { return btnGoods_; }
  void SelectGoods();  // "…"
  bool Save();         // "确定"

 private:
  void ShowGoods(int goodsId);

  EditRecord record_;
  FieldBinder binder_;
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodsCode_;
  TKtEdit* edtGoodsSpec_;
  TStyleEdit* edtAmount_;
  TStyleEdit* edtPercent_;
  QCheckBox* cbxPrint_;
  bool printShown_ = true;  // what the box showed on opening
  QPushButton* btnGoods_;
};
