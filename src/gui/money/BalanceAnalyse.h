#pragma once
// "月收支走势分析" (TFm_BalanceAnalyse): income and expense per month over a range of months, of
// the journal's categories counted in statistics (core/money/BalanceStat.h), as a table and as
// bars or lines. Modal; the table lives while the window is open.

#include "gui/controls/ChartTools.h"

class QComboBox;
class QRadioButton;

void ShowBalanceAnalyse();

class TFm_BalanceAnalyse : public TChartWindow {
  Q_OBJECT
 public:
  explicit TFm_BalanceAnalyse(QWidget* parent = nullptr);

  QComboBox* StartYear() const { return cbYear1_; }
  QComboBox* StartMonth() const { return cbMonth1_; }
  QComboBox* EndYear() const { return cbYear2_; }
  QComboBox* EndMonth() const { return cbMonth2_; }
  QRadioButton* LinesButton() const { return SecondKind(); }

  // "统计": the table and the chart of the chosen months.
  void Stat() override;
  // The chart from the table: bars or lines by the choice.
  void DrawChart() override;

 private:
  QComboBox* cbYear1_;
  QComboBox* cbMonth1_;
  QComboBox* cbYear2_;
  QComboBox* cbMonth2_;
};
