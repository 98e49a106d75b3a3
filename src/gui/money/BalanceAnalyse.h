#pragma once
// "月收支走势分析" (TFm_BalanceAnalyse): income and expense per month over a range of months, of
// the journal's categories counted in statistics (core/money/BalanceStat.h), as a table and as
// bars or lines. Modal; the table lives while the window is open.

#include <QDialog>

class DataGrid;
class MemoryGridModel;
class TChartTable;
class QComboBox;
class QRadioButton;
class QTabWidget;
class TChartTools;
class TKtChart;

void ShowBalanceAnalyse();

class TFm_BalanceAnalyse : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_BalanceAnalyse(QWidget* parent = nullptr);

  QComboBox* StartYear() const { return cbYear1_; }
  QComboBox* StartMonth() const { return cbMonth1_; }
  QComboBox* EndYear() const { return cbYear2_; }
  QComboBox* EndMonth() const { return cbMonth2_; }
  MemoryGridModel* Table() const;
  DataGrid* Grid() const;
  TKtChart* Chart() const { return chart_; }
  TChartTools* Tools() const { return tools_; }
  QTabWidget* Pages() const { return pages_; }
  QRadioButton* LinesButton() const { return rbLines_; }

  // "统计": the table and the chart of the chosen months.
  void Stat();
  // "导出(&E)".
  void Export();
  // The chart from the table: bars or lines by the choice.
  void DrawChart();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TChartTable* table_;
  QTabWidget* pages_;
  QComboBox* cbYear1_;
  QComboBox* cbMonth1_;
  QComboBox* cbYear2_;
  QComboBox* cbMonth2_;
  TKtChart* chart_;
  TChartTools* tools_;
  QRadioButton* rbBars_;
  QRadioButton* rbLines_;
  bool shown_ = false;
};
