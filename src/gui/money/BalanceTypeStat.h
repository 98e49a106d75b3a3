#pragma once
// "分类汇总" (TFm_BalanceTypeStat): one month's income or expense per category name with each
// one's share (core/money/BalanceStat.h), as a table and as a pie or bars each in its own colour.
// Modal; the table lives while the window is open.

#include "gui/controls/ChartTools.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

// kind: 1 income, 2 expense.
void ShowBalanceTypeStat(int kind);

class TFm_BalanceTypeStat : public TChartWindow {
  Q_OBJECT
 public:
  TFm_BalanceTypeStat(int kind, QWidget* parent = nullptr);

  QSpinBox* YearBox() const { return seYear_; }
  QSpinBox* MonthBox() const { return seMonth_; }
  QComboBox* KindBox() const { return cbKind_; }
  QRadioButton* BarsButton() const { return SecondKind(); }

  // "统计(&S)".
  void Stat() override;
  void DrawChart() override;

 protected:
  // This month, then a Stat.
  void FirstShow() override;

 private:
  QSpinBox* seYear_;
  QSpinBox* seMonth_;
  QComboBox* cbKind_;
};
