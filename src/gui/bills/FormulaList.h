#pragma once
// The formula picker TFm_FormulaList "选择配方" of the stock-out editor's "从配方中选择(&T)": the
// formulas and a number of sets; "选择(&S)" hands the materials of the current formula, times the
// sets, to the open bill as lines and closes.

#include <QDialog>

class ListWindow;
class QSpinBox;
class TOpenBill;

// Shows the picker modally over the open bill.
void ShowFormulaList(TOpenBill& bill);

class TFm_FormulaList : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_FormulaList(TOpenBill& bill, QWidget* parent = nullptr);

  ListWindow* Formulas() const { return list_; }
  QSpinBox* SetsBox() const { return seAmount_; }
  // "选择(&S)": the lines handed over, then the picker closes (also when there is no formula).
  void Choose();

 private:
  TOpenBill& bill_;
  ListWindow* list_;
  QSpinBox* seAmount_;
};
