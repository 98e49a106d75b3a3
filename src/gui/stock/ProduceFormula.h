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
class QGridLayout;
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
};

// The goods part of both dialogs: 商品名称 with "…" (the single-goods picker), 商品编码 and 商品规格,
// read-only.
class TFormulaGoodsBoxes {
 public:
  explicit TFormulaGoodsBoxes(QWidget* parent);
  // The three rows from the row given; the next free row.
  int LayOut(QGridLayout* form, int row);
  // The goods' texts; empty for no goods or one gone.
  void Show(int goodsId);
  // The picker: the chosen goods into the record's GoodsID and the boxes.
  void Pick(EditRecord& record);
  QPushButton* Button() const { return button_; }

 private:
  TKtEdit* name_;
  TKtEdit* code_;
  TKtEdit* spec_;
  QPushButton* button_;
};

// The header dialog "配方编辑" over a formula row (new or stored); OK writes it in one statement.
class TFm_U_ProduceFormulaEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_U_ProduceFormulaEdit(const EditRecord& record, QWidget* parent = nullptr);

  const EditRecord& Record() const { return record_; }
  TKtEdit* NameEdit() const { return edtName_; }
  QPushButton* GoodsButton() const { return goods_.Button(); }
  // "确定(&O)": checks and writes; false (the dialog stays) when refused.
  bool Save();

 private:
  EditRecord record_;
  FieldBinder binder_;
  TKtEdit* edtName_;
  TFormulaGoodsBoxes goods_;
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
  QPushButton* GoodsButton() const { return goods_.Button(); }
  bool Save();  // "确定"

 private:
  EditRecord record_;
  FieldBinder binder_;
  TFormulaGoodsBoxes goods_;
  TStyleEdit* edtAmount_;
  TStyleEdit* edtPercent_;
  QCheckBox* cbxPrint_;
  bool printShown_ = true;  // what the box showed on opening
};
